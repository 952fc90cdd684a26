// The rules of the placed device section that are not the view: the zone choice, the members each
// restore button removes, mounting, the PoE panel and thermal figures, and the library device a
// placed device is saved as.
import { translate } from "../../i18n";
import type { EffectiveDeviceType } from "../../library/deviceLibrary";
import { typeSlug } from "../../library/typeSlug";
import type { Zone } from "../../model/catalogRecords";
import type { Device, DeviceType, Port } from "../../model/records";
import type { PoeAnalysis } from "../../utils/poe";
import { deviceHeat, HEAT_SOURCES, roundTo2, wattsToBtuPerHour, type HeatLookups } from "../../utils/rackPower";
import type { LazySelectOption } from "../LazySelect";
import { candidateZonesOf, isGuestOnly, NO_ZONE_KEY, noZoneLabel, resolvedDeviceZoneKey, type ZoneFilter, type ZoneRow } from "../../utils/zones";

// Zone.

export const AMBIGUOUS_ZONE_KEY = "__ambiguous_zone__";

export interface ZoneChoice {
  value: string;
  options: LazySelectOption[];
  /** The warning under the choice when the device's zone name is shared by several zones. */
  warning: string | null;
}

/** The zone rows plus "Senza zona"; an ambiguous zone name shows as a disabled, selected entry. */
export function zoneChoiceOf(device: Device, rows: readonly ZoneRow[], zones: readonly Zone[]): ZoneChoice {
  const options: ZoneChoice["options"] = rows.filter((row) => row.key !== NO_ZONE_KEY).map((row) => ({ value: row.key, label: row.label }));
  options.push({ value: NO_ZONE_KEY, label: noZoneLabel() });
  const name = typeof device.zone === "string" ? device.zone.trim() : "";
  if (candidateZonesOf(device, zones).length >= 2) {
    options.unshift({ value: AMBIGUOUS_ZONE_KEY, label: translate("{0} (ambigua — scegli qui sotto)", [name]), disabled: true });
    return {
      value: AMBIGUOUS_ZONE_KEY,
      options,
      warning: translate("Due o più zone si chiamano \"{0}\" — scegli quella corretta qui sopra, non verrà scelta automaticamente.", [name]),
    };
  }
  return { value: resolvedDeviceZoneKey(device, zones), options, warning: null };
}

/** Whether the schematic's filter shows the device only as a guest (the lending row replaces placing). */
export const isLentHere = (device: Device, filter: ZoneFilter): boolean => isGuestOnly(device, filter);

// Name.

/** The number of devices of the same type: "Applica a tutti" is offered from two. */
export function sameTypeCount(device: Device, devices: readonly Device[]): number {
  let count = 0;
  for (const entry of devices) if (entry.typeId === device.typeId) count += 1;
  return count;
}

// Mounting and restores.

export const PROFILE_MEMBERS = [
  "customRu",
  "customPhysicalWidthMm",
  "customPhysicalHeightMm",
  "customPhysicalDepthMm",
  "customWattsMax",
  "customPoeSupplyWatts",
  "customPoeDrawWatts",
] as const;

export const APPEARANCE_MEMBERS = ["customColor", "customTextColor", "customBorderColor", "customBorderWidth", "customIcon"] as const;

/** The style patch that removes the members (the effective type then takes the library's values). */
export function removalPatch(members: readonly string[]): Record<string, undefined> {
  return Object.fromEntries(members.map((member) => [member, undefined]));
}

/** "Libero" is 0 U; "A rack" keeps the current units, or 1 from 0. */
export function mountingPatch(rack: boolean, currentRu: number): { customRu: number } {
  return { customRu: rack ? Math.max(1, Math.round(currentRu) || 0) : 0 };
}

/** The DIN width shown: the device's own, 2 while unset. */
export const dinModulesShown = (device: Device): number =>
  typeof device.dinModuleWidth === "number" && Number.isFinite(device.dinModuleWidth) && device.dinModuleWidth >= 1 ? device.dinModuleWidth : 2;

/** A whole number of at least `min`, or null for anything else. */
export function wholeAtLeast(text: string, min: number): number | null {
  const value = Number(text.trim());
  if (text.trim() === "" || !Number.isFinite(value)) return null;
  return Math.max(min, Math.round(value));
}

// PoE panel and thermal block.

export interface PoePanel {
  budget: { budget: number; used: number; available: number; exceeded: boolean } | null;
  draw: { watts: number; source: string; state: string } | null;
  noSource: boolean;
}

/** Null for a device that neither gives nor takes PoE, or whose type is unknown. */
export function poePanelOf(device: Device, analysis: PoeAnalysis, devices: readonly Device[]): PoePanel | null {
  const state = analysis.devices.get(device.id);
  if (!state || state.role === "none" || state.role === "unknown") return null;
  const noSource = analysis.warnings.some((warning) => warning.type === "POE_NO_SOURCE" && warning.deviceId === device.id);
  // Sums of class watts (12.95, 25.5) carry float noise: shown with at most two decimals.
  const budget =
    state.poeSupplyBudgetWatts > 0
      ? {
          budget: roundTo2(state.poeSupplyBudgetWatts),
          used: roundTo2(state.poeDeliveredWatts),
          available: roundTo2(state.poeSupplyBudgetWatts - state.poeDeliveredWatts),
          exceeded: state.poeDeliveredWatts > state.poeSupplyBudgetWatts,
        }
      : null;
  const source = state.poweredByDeviceId === null ? null : devices.find((entry) => entry.id === state.poweredByDeviceId);
  const draw =
    state.poeRequiredWatts > 0
      ? {
          watts: roundTo2(state.poeRequiredWatts),
          source: source?.label || "—",
          state: noSource ? translate("Nessuna sorgente") : state.poweredByDeviceId !== null ? translate("OK") : "—",
        }
      : null;
  return { budget, draw, noSource };
}

export interface Thermal {
  label: string;
  text: string;
}

export const btuPerHourRounded = (watts: number): number => Math.round(wattsToBtuPerHour(watts));

/** Own watts, else the type's, else the PoE draw (an estimate); null when nothing is known. */
export function thermalOf(device: Device, lookups?: HeatLookups): Thermal | null {
  const heat = deviceHeat(device, lookups);
  if (heat.heatWatts === null) return null;
  return {
    label: heat.source === HEAT_SOURCES.POE_DRAW_FALLBACK ? translate("Stimato da assorbimento PoE") : translate("Potenza max dispositivo"),
    text: translate("{0} W · {1} BTU/h", [String(roundTo2(heat.heatWatts)), String(btuPerHourRounded(heat.heatWatts))]),
  };
}

// Saving a placed device as a library device.

export const customTypeIdOf = (name: string, now: number): string => `custom-${typeSlug(name)}-${now.toString(36)}`;

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/** A custom library type with the effective values of the device, named `name`. */
export function libraryTypeFromDevice(effective: EffectiveDeviceType, name: string, now: number): DeviceType {
  const type: DeviceType = {
    id: customTypeIdOf(name, now),
    name,
    category: "custom",
    manufacturer: effective.manufacturer?.trim() ? effective.manufacturer : translate("Personalizzato"),
    model: effective.model ?? "",
    description: effective.description ?? "",
    partNumber: effective.partNumber ?? "",
    width: effective.width,
    height: effective.height,
    ru: Number.isFinite(effective.ru) ? effective.ru : 0,
    wattsMax: Number.isFinite(effective.wattsMax) ? effective.wattsMax : 0,
    ports: (Array.isArray(effective.ports) ? effective.ports : []).map((port: Port) => ({ ...port })),
  };
  if (effective.color !== undefined) type.color = effective.color;
  if (effective.icon !== undefined) type.icon = effective.icon;
  for (const member of ["poeSupplyWatts", "poeDrawWatts", "physicalWidthMm", "physicalHeightMm", "physicalDepthMm"] as const) {
    if (positive(effective[member])) type[member] = effective[member];
  }
  return type;
}

// Figures that do not depend on labels.

function sameButLabel(a: Device, b: Device): boolean {
  const keys = Object.keys(b);
  if (Object.keys(a).length !== keys.length) return false;
  return keys.every((key) => key === "label" || Object.is(a[key], b[key]));
}

/** Whether `next` differs from `prev` only in device labels: the PoE walk and the zone rows stay as they are. */
export function labelOnlyChange(prev: readonly Device[], next: readonly Device[]): boolean {
  if (prev === next) return true;
  if (prev.length !== next.length) return false;
  for (let i = 0; i < next.length; i += 1) {
    if (prev[i] !== next[i] && !sameButLabel(prev[i]!, next[i]!)) return false;
  }
  return true;
}
