// The open project's CAD dimensions. Only CAD transactions (and their undo) change them, so the
// store has no per-field setters; records are normalised on the way in and invalid ones dropped.
import { newId } from "../model/ids";
import { createCatalogStore, type StoreChanges } from "./catalogStore";
import { normalizeDimension, type DimensionRecord } from "./dimensions";

export const dimensionStore = createCatalogStore<DimensionRecord>({
  name: "deviceLayoutDimensions",
  entityType: "device_layout_dimension",
  normalize: normalizeDimension,
});

export const setDimensions = dimensionStore.hydrate;
export const getDimensions = dimensionStore.get;

export function newDimensionId(): string {
  return newId("dimension");
}

export function applyDimensionChanges(changes: StoreChanges<DimensionRecord>): void {
  dimensionStore.applyChanges(changes);
}

export function removeDimension(id: string): void {
  dimensionStore.remove(id);
}
