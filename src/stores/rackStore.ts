// The open project's racks.
import type { Rack } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { DEFAULT_RACK_UNITS } from "../utils/racks";
import { createCatalogStore, requiredName, type StoreChanges } from "./catalogStore";

const MIN_RACK_UNITS = 1;
const MAX_RACK_UNITS = 60;

export const rackStore = createCatalogStore<Rack>({ name: "racks", entityType: "rack" });

export const setRacks = rackStore.hydrate;
export const getRacks = rackStore.get;

/** The new rack's id, or null for an empty name. */
export function addRack(name: string, zone = ""): string | null {
  const trimmed = requiredName(name);
  if (trimmed === null) return null;
  return rackStore.add({ id: newId("rack"), name: trimmed, totalU: DEFAULT_RACK_UNITS, zone });
}

export function renameRack(id: string, name: string): void {
  rackStore.patch(id, { name });
}

/** Rounded and kept within 1..60. */
export function rackUnitsOf(units: number): number | null {
  if (!Number.isFinite(units)) return null;
  return Math.min(MAX_RACK_UNITS, Math.max(MIN_RACK_UNITS, Math.round(units)));
}

export function setRackTotalU(id: string, units: number): void {
  const totalU = rackUnitsOf(units);
  if (totalU !== null) rackStore.patch(id, { totalU });
}

export function setRackZone(id: string, zone: string): void {
  rackStore.patch(id, { zone });
}

export function setRackCapStyle(id: string, capStyle: unknown): void {
  rackStore.patch(id, { capStyle });
}

export function setRackOutletsPerStrip(id: string, count: number): void {
  if (!Number.isFinite(count)) return;
  rackStore.patch(id, { outletsPerStrip: Math.max(1, Math.round(count)) });
}

/** Places the rack's centre on a drawing; no drawing takes it off every drawing. */
export function placeRackOnLayout(id: string, drawingId: string | null, x: number | null = null, y: number | null = null): void {
  rackStore.patch(id, drawingId ? { layoutDrawingId: drawingId, layoutX: x, layoutY: y } : { layoutDrawingId: null, layoutX: null, layoutY: null });
}

export function moveRackOnLayout(id: string, x: number, y: number): void {
  rackStore.patch(id, { layoutX: x, layoutY: y });
}

export function removeRack(id: string): void {
  rackStore.remove(id);
}

export function applyRackChanges(changes: StoreChanges<Rack>): void {
  rackStore.applyChanges(changes);
}
