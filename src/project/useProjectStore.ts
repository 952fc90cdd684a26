// React binding of the project store: the history as React state through useSyncExternalStore,
// and the undo and redo keys while a project is open. No logic beyond wiring.
import { useEffect, useSyncExternalStore } from "react";
import { handleHistoryKey } from "./keyboard";
import type { ProjectState } from "./state";
import type { ProjectSnapshot, ProjectStore } from "./store";

export function useProjectSnapshot(store: ProjectStore): ProjectSnapshot {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}

export function useProjectState(store: ProjectStore): ProjectState {
  return useProjectSnapshot(store).history.present;
}

export function useHistoryShortcuts(store: ProjectStore, enabled = true): void {
  useEffect(() => {
    if (!enabled) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (handleHistoryKey(event, store, document.activeElement)) event.preventDefault();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [store, enabled]);
}
