// The sync state for views: re-renders on every change of it.
import { useSyncExternalStore } from "react";
import { getSyncState, subscribeSyncState, type CloudSyncState } from "./engine";

export function useSyncStatus(): CloudSyncState {
  return useSyncExternalStore(subscribeSyncState, getSyncState, getSyncState);
}
