// The open project's zones. Zones name their floor by its name, not its id.
import type { Zone } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { createCatalogStore, requiredName } from "./catalogStore";

export const zoneStore = createCatalogStore<Zone>({ name: "zones", entityType: "zone" });

export const setZones = zoneStore.hydrate;
export const getZones = zoneStore.get;

/** The new zone's id, or null for an empty name. */
export function addZone(name: string, floor = "", code = ""): string | null {
  const trimmed = requiredName(name);
  if (trimmed === null) return null;
  return zoneStore.add({ id: newId("zone"), name: trimmed, floor, code });
}

export function updateZone(id: string, patch: Partial<Zone>): void {
  zoneStore.patch(id, patch);
}

export function removeZone(id: string): void {
  zoneStore.remove(id);
}

/** A floor was renamed: zones name their floor by name, so every zone on the old name follows. */
export function renameZonesFloor(oldName: string, newName: string): void {
  if (oldName === newName) return;
  zoneStore.patchMany(zoneStore.get().filter((zone) => zone.floor === oldName).map((zone) => ({ id: zone.id, fields: { floor: newName } })));
}

/** The swatches of the zone colour control, in display order. */
export const ZONE_COLOR_SWATCHES = ["#38bdf8", "#10b981", "#f59e0b", "#ef4444", "#a855f7", "#ec4899", "#14b8a6", "#94a3b8"] as const;

/** A custom colour is applied this long after its last change. */
export const ZONE_CUSTOM_COLOR_DELAY_MS = 350;

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** A stored zone colour as it counts: "#" and six hex digits in lower case, else null (no colour). */
export function zoneColorOf(value: unknown): string | null {
  return typeof value === "string" && HEX_COLOR.test(value) ? value.toLowerCase() : null;
}
