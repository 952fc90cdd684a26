// The racks' bill of materials as CSV: per rack in catalogue order, its accessories then its
// devices, sorted by position (rows without one last).
import { translate } from "../i18n";
import { effectiveRackAccessoryType } from "../library/accessoryTypes";
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Rack } from "../model/catalogRecords";
import type { Device, DeviceType, RackAccessory } from "../model/records";
import { csvText } from "./csv";

export type DeviceTypeOf = (device: Device) => DeviceType;

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function positionText(start: unknown, ru: unknown): string {
  if (!isNumber(start)) return "";
  return isNumber(ru) && ru > 1 ? `${start}-${start + ru - 1}` : String(start);
}

const text = (value: unknown) => (typeof value === "string" ? value : isNumber(value) ? String(value) : "");

/** The rows of the bill of materials, header first. */
export function rackBomRows(racks: readonly Rack[], devices: readonly Device[], accessories: readonly RackAccessory[], typeOf: DeviceTypeOf = getEffectiveDeviceTypeCached): string[][] {
  const header = [
    translate("Rack"),
    translate("U"),
    translate("Altezza (U)"),
    translate("Tipo"),
    translate("Nome"),
    translate("Marca"),
    translate("Modello"),
    translate("Codice prodotto"),
    translate("Codice univoco"),
    translate("Watt"),
  ];
  const accessoryById = new Map(accessories.map((accessory) => [accessory.id, accessory]));
  const accessoryName = (accessory: RackAccessory) =>
    (typeof accessory.label === "string" && accessory.label.trim()) || effectiveRackAccessoryType(accessory)?.name || accessory.typeId || accessory.id;
  const rows: string[][] = [header];
  for (const rack of racks) {
    const entries: { position: number | null; row: string[] }[] = [];
    for (const accessory of accessories) {
      if (accessory.rackId !== rack.id) continue;
      entries.push({
        position: isNumber(accessory.rackPosition) ? accessory.rackPosition : null,
        row: [rack.name, positionText(accessory.rackPosition, accessory.ru), text(accessory.ru), translate("Accessorio"), accessoryName(accessory), "", "", "", "", ""],
      });
    }
    for (const device of devices) {
      const container = typeof device.containerId === "string" ? accessoryById.get(device.containerId) : undefined;
      if (device.rackId !== rack.id && container?.rackId !== rack.id) continue;
      const type = typeOf(device);
      const position = container ? translate("In {0}", [accessoryName(container)]) : positionText(device.rackPosition, (device as { ru?: unknown }).ru);
      entries.push({
        position: container ? (isNumber(container.rackPosition) ? container.rackPosition : null) : isNumber(device.rackPosition) ? device.rackPosition : null,
        row: [
          rack.name,
          position,
          isNumber(type.ru) ? String(type.ru) : "",
          translate("Dispositivo"),
          device.label,
          text(type.manufacturer),
          text(type.model),
          text(type.partNumber),
          text(device.uniqueCode),
          text(type.wattsMax),
        ],
      });
    }
    // Stable: accessories before devices at the same position, as listed.
    entries.sort((a, b) => (a.position ?? Infinity) - (b.position ?? Infinity) || 0);
    rows.push(...entries.map((entry) => entry.row));
  }
  return rows;
}

export function rackBomCsv(racks: readonly Rack[], devices: readonly Device[], accessories: readonly RackAccessory[], typeOf?: DeviceTypeOf): string {
  return csvText(rackBomRows(racks, devices, accessories, typeOf));
}
