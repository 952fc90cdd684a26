// The twelve catalog stores as one half of the project document: hydrated together when a
// project opens (or a merged, downloaded or restored document replaces it) and read together when
// it is saved.
import type { CatalogBundleKey, CatalogDocument } from "../model/bundle";
import type { CatalogStore, StoreRecord } from "./catalogStore";
import { dimensionStore } from "./dimensionStore";
import { dinPanelStore } from "./dinPanelStore";
import { drawingsStore } from "./drawingsStore";
import { floorStore } from "./floorStore";
import { cableRouteStore, junctionStore, layoutFloorStore, layoutZoneStore } from "./layoutStores";
import { physicalCableTypeStore } from "./physicalCableTypeStore";
import { PROJECT_STORES } from "./projectHydration";
import { rackStore } from "./rackStore";
import { vlanStore } from "./vlanStore";
import { zoneStore } from "./zoneStore";

export const CATALOG_STORES: Readonly<Record<CatalogBundleKey, CatalogStore<StoreRecord>>> = {
  racks: rackStore,
  zones: zoneStore,
  floors: floorStore,
  vlans: vlanStore,
  dinPanels: dinPanelStore,
  drawings: drawingsStore,
  deviceLayoutRoutes: cableRouteStore,
  deviceLayoutZones: layoutZoneStore,
  deviceLayoutFloors: layoutFloorStore,
  deviceLayoutJunctions: junctionStore,
  deviceLayoutDimensions: dimensionStore,
  physicalCableTypes: physicalCableTypeStore,
};

/** Every store from the document's lists, in store order; a missing list hydrates as missing. */
export function hydrateCatalogStores(document: Partial<Record<CatalogBundleKey, unknown>> | null | undefined): void {
  for (const key of PROJECT_STORES) {
    const list = document?.[key];
    CATALOG_STORES[key].hydrate(Array.isArray(list) ? (list as StoreRecord[]) : null);
  }
}

/** The stores' current lists, in document order (what `buildProjectBundle` writes). */
export function getCatalogDocument(): CatalogDocument {
  const document: Partial<Record<CatalogBundleKey, readonly StoreRecord[]>> = {};
  for (const key of PROJECT_STORES) document[key] = CATALOG_STORES[key].get();
  return document as unknown as CatalogDocument;
}


/** Every store set from the document's lists as a change (a restored revision): marked for the cloud and saved. */
export function setCatalogStoresMarked(document: Partial<Record<CatalogBundleKey, unknown>>): void {
  for (const key of PROJECT_STORES) CATALOG_STORES[key].replaceList(Array.isArray(document[key]) ? (document[key] as unknown[]) : null);
}
