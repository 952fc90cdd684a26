// React bindings of the catalog stores: the lists as React state, and the frozen project copy that
// a queued print renders from. No logic beyond choosing between the two.
import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { CatalogBundleKey, ProjectBundle } from "../model/bundle";
import type { CatalogStore, StoreRecord } from "./catalogStore";
import { dimensionStore } from "./dimensionStore";
import { dinPanelStore } from "./dinPanelStore";
import { drawingsStore } from "./drawingsStore";
import { floorStore } from "./floorStore";
import { cableRouteStore, junctionStore, layoutFloorStore, layoutZoneStore } from "./layoutStores";
import { physicalCableTypeStore } from "./physicalCableTypeStore";
import { rackStore } from "./rackStore";
import { sortVlansForDisplay, vlansById, vlanStore } from "./vlanStore";
import { zoneStore } from "./zoneStore";

const SnapshotContext = createContext<ProjectBundle | null>(null);

/** Everything rendered inside reads this frozen project copy instead of the live stores. */
export function ProjectSnapshotProvider({ snapshot, children }: { snapshot: ProjectBundle; children?: ReactNode }) {
  return <SnapshotContext.Provider value={snapshot}>{children}</SnapshotContext.Provider>;
}

/** The frozen copy being rendered (a queued print or export), or null. */
export function useExportSnapshot(): ProjectBundle | null {
  return useContext(SnapshotContext);
}

const EMPTY: readonly never[] = [];
const noSubscription = () => () => {};

export function useStoreList<T extends StoreRecord>(store: CatalogStore<T>): readonly T[] {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

/** The store's list, or the snapshot's list (without subscribing) inside a snapshot. */
export function useSnapshotAwareList<T extends StoreRecord>(store: CatalogStore<T>, key: CatalogBundleKey): readonly T[] {
  const snapshot = useExportSnapshot();
  const read = snapshot ? () => (snapshot[key] ?? EMPTY) as readonly T[] : store.get;
  return useSyncExternalStore(snapshot ? noSubscription : store.subscribe, read, read);
}

export const useZones = () => useSnapshotAwareList(zoneStore, "zones");
export const useFloors = () => useSnapshotAwareList(floorStore, "floors");
export const useRacks = () => useSnapshotAwareList(rackStore, "racks");
export const useLayoutZones = () => useSnapshotAwareList(layoutZoneStore, "deviceLayoutZones");
export const useLayoutFloors = () => useSnapshotAwareList(layoutFloorStore, "deviceLayoutFloors");
export const usePhysicalCableTypes = () => useSnapshotAwareList(physicalCableTypeStore, "physicalCableTypes");
export const useDrawings = () => useSnapshotAwareList(drawingsStore, "drawings");
export const useDinPanels = () => useSnapshotAwareList(dinPanelStore, "dinPanels");
export const useCableRoutes = () => useStoreList(cableRouteStore);
export const useJunctions = () => useStoreList(junctionStore);
export const useDimensions = () => useStoreList(dimensionStore);

/** The VLANs as the store keeps them: one list for every caller, so derived data keyed by it is shared. */
export const useVlanList = () => useSnapshotAwareList(vlanStore, "vlans");

/** The VLANs in display order. */
export function useVlans() {
  const list = useSnapshotAwareList(vlanStore, "vlans");
  return useMemo(() => sortVlansForDisplay(list), [list]);
}

export function useVlansById() {
  const list = useSnapshotAwareList(vlanStore, "vlans");
  return useMemo(() => vlansById(list), [list]);
}
