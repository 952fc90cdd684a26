// The open project's floors.
import type { Floor } from "../model/catalogRecords";
import { newId } from "../model/ids";
import { createCatalogStore, requiredName } from "./catalogStore";

export const floorStore = createCatalogStore<Floor>({ name: "floors", entityType: "floor" });

export const setFloors = floorStore.hydrate;
export const getFloors = floorStore.get;

/** The new floor's id, or null for an empty name. */
export function addFloor(name: string, code = ""): string | null {
  const trimmed = requiredName(name);
  if (trimmed === null) return null;
  return floorStore.add({ id: newId("floor"), name: trimmed, code });
}

export function updateFloor(id: string, fields: { name: string; code: string }): void {
  floorStore.patch(id, { name: fields.name, code: fields.code });
}

export function removeFloor(id: string): void {
  floorStore.remove(id);
}
