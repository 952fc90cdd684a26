// The undo and redo keys: Ctrl or Cmd with Z undoes; with Y, or with Shift and Z, redoes.
import type { ProjectState } from "./state";
import type { ProjectStore } from "./store";

export type HistoryCommand = "undo" | "redo";

export interface ShortcutEvent {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/** An element the user types into: the keys are its own there. */
export function isTextEntry(element: unknown): boolean {
  const tag = typeof element === "object" && element !== null ? (element as { tagName?: unknown }).tagName : undefined;
  return tag === "INPUT" || tag === "TEXTAREA";
}

function editorOpen(state: ProjectState): boolean {
  return (state.drawingEditorTarget !== null && state.drawingEditorTarget !== undefined) || state.portShapeEditorTypeId !== null;
}

/** The history command the key asks for, or null when it asks none or cannot be carried out now. */
export function historyShortcut(event: ShortcutEvent, store: ProjectStore, focused: unknown): HistoryCommand | null {
  if (!(event.ctrlKey || event.metaKey) || isTextEntry(focused) || editorOpen(store.getState())) return null;
  const key = event.key.toLowerCase();
  const command: HistoryCommand | null = key === "z" ? (event.shiftKey ? "redo" : "undo") : key === "y" ? "redo" : null;
  if (command === "undo" && !store.canUndo()) return null;
  if (command === "redo" && !store.canRedo()) return null;
  return command;
}

/** Handles one key press; answers whether it was a history key (the caller then prevents the default). */
export function handleHistoryKey(event: ShortcutEvent, store: ProjectStore, focused: unknown): boolean {
  const command = historyShortcut(event, store, focused);
  if (command === null) return false;
  store.dispatch({ type: command === "undo" ? "UNDO" : "REDO" });
  return true;
}
