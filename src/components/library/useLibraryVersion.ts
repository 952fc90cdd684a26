// The library's version for a view: the view renders again on every change of the user library
// (whichever account's store is installed).
import { useSyncExternalStore } from "react";
import { libraryStore } from "../../library/libraryStore";

export function useLibraryVersion(): number {
  return useSyncExternalStore(libraryStore.subscribe, libraryStore.getVersion, libraryStore.getVersion);
}
