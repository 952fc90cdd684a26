// Views that show library data re-render when the user library changes.
import { useSyncExternalStore } from "react";
import { libraryStore } from "../library/libraryStore";
import { getPortTypes, type PortTypeTable } from "../library/signalTypes";

export function useLibraryVersion(): number {
  return useSyncExternalStore(libraryStore.subscribe, libraryStore.getVersion, libraryStore.getVersion);
}

/** The merged signal type table; the same object until the stored overrides change. */
export function usePortTypes(): PortTypeTable {
  useLibraryVersion();
  return getPortTypes();
}
