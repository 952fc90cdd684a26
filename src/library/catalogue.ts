// The product catalogue shipped with the program: rows of DeviceType in src/data, after the
// generic built-ins in DEVICE_LIBRARY. Each row holds id, name, category, manufacturer, model,
// partNumber, width, height, color, ru, description and ports, and optionally wattsMax, isSwitch
// and poeSupplyWatts.
import catalogueText from "../data/deviceCatalogue.json?raw";
import { isRecord, type DeviceType } from "../model/records";

function isCatalogueRow(row: unknown): row is DeviceType {
  return (
    isRecord(row) &&
    typeof row.id === "string" &&
    row.id !== "" &&
    typeof row.name === "string" &&
    Array.isArray(row.ports) &&
    row.ports.every((port) => isRecord(port) && typeof port.id === "string")
  );
}

/** The rows of a catalogue file; rows that are not device types are left out. */
export function parseCatalogue(text: string): DeviceType[] {
  const parsed: unknown = JSON.parse(text);
  if (!Array.isArray(parsed)) throw new Error("the device catalogue must be a JSON array of device types");
  return parsed.filter(isCatalogueRow);
}

export const CATALOGUE_TYPES: readonly DeviceType[] = parseCatalogue(catalogueText);
