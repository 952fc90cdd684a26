// React bindings of the local save state: re-render when the bound project, its unsaved, saving
// or failed state, or the recorded error changes.
import { useSyncExternalStore } from "react";
import { getLocalSaveError, getPersistenceState, subscribeLocalSave, type LocalSaveError, type PersistenceState } from "./mutationBus";

export function usePersistenceState(): PersistenceState {
  return useSyncExternalStore(subscribeLocalSave, getPersistenceState, getPersistenceState);
}

export function useLocalSaveError(): LocalSaveError | null {
  return useSyncExternalStore(subscribeLocalSave, getLocalSaveError, getLocalSaveError);
}
