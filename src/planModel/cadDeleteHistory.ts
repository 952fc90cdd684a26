// The undo history of deleted drawing entities: one for the page, tied to the geometry file of the
// drawing shown, kept apart from the project's undo because the drawings store is not part of the
// project reducer. Entries are the indices one deletion removed; nothing of it is saved.
import { deletedEntityIndices } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { setDrawingCadEdits } from "../stores/drawingsStore";

interface HistoryState {
  scope: string | null;
  undo: readonly (readonly number[])[];
  redo: readonly (readonly number[])[];
}

let history: HistoryState = { scope: null, undo: [], redo: [] };
const listeners = new Set<() => void>();

function set(next: HistoryState): void {
  history = next;
  for (const listener of [...listeners]) listener();
}

/** The drawing shown (or its geometry file) changed: a different scope empties both stacks. */
export function resetCadDeleteHistory(scope: string | null): void {
  if (scope !== history.scope) set({ scope, undo: [], redo: [] });
}

/** One deletion; empties the redo stack. A deletion of nothing is not recorded. */
export function pushCadDelete(indices: Iterable<number>): void {
  const entry = [...indices];
  if (entry.length === 0) return;
  set({ ...history, undo: [...history.undo, entry], redo: [] });
}

/** The newest deletion's indices, moved to the front of the redo stack; null when there is none. */
export function undoCadDelete(): number[] | null {
  const entry = history.undo.at(-1);
  if (!entry) return null;
  set({ ...history, undo: history.undo.slice(0, -1), redo: [entry, ...history.redo] });
  return [...entry];
}

/** The front redo entry's indices, moved back onto the undo stack; null when there is none. */
export function redoCadDelete(): number[] | null {
  const entry = history.redo[0];
  if (!entry) return null;
  set({ ...history, undo: [...history.undo, entry], redo: history.redo.slice(1) });
  return [...entry];
}

export interface CadDeleteHistoryState {
  canUndo: boolean;
  canRedo: boolean;
}

let shown: CadDeleteHistoryState = { canUndo: false, canRedo: false };

export function cadDeleteHistoryState(): CadDeleteHistoryState {
  const canUndo = history.undo.length > 0;
  const canRedo = history.redo.length > 0;
  // The same object while nothing changed, as useSyncExternalStore needs.
  if (shown.canUndo !== canUndo || shown.canRedo !== canRedo) shown = { canUndo, canRedo };
  return shown;
}

/** Calls `listener` on every change of the history. */
export function subscribeCadDeleteHistory(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

type CadDrawing = Pick<Drawing, "id" | "cadEdits" | "geometryFileId">;

/** Deletes the selected entities of a drawing with a geometry file; false (nothing done) without one or with no selection. */
export function deleteCadEntities(drawing: CadDrawing, selected: Iterable<number>, entityCount: number): boolean {
  const indices = [...selected];
  if (!drawing.geometryFileId || indices.length === 0) return false;
  const deleted = deletedEntityIndices(drawing, entityCount);
  for (const index of indices) deleted.add(index);
  setDrawingCadEdits(drawing.id, drawing.geometryFileId, deleted);
  pushCadDelete(indices);
  return true;
}

/** Undo (or redo) of the last deletion step on the drawing; false when there is none to take. */
export function stepCadDeleteHistory(drawing: CadDrawing, direction: "undo" | "redo", entityCount: number): boolean {
  if (!drawing.geometryFileId) return false;
  const indices = direction === "undo" ? undoCadDelete() : redoCadDelete();
  if (indices === null) return false;
  const deleted = deletedEntityIndices(drawing, entityCount);
  for (const index of indices) {
    if (direction === "undo") deleted.delete(index);
    else deleted.add(index);
  }
  setDrawingCadEdits(drawing.id, drawing.geometryFileId, deleted);
  return true;
}

export interface UndoKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * Ctrl/Cmd+Z (with Shift: redo) goes to the deleted-entity history when the drawing has a geometry
 * file and that step is possible, and stops there; null sends it on to the project's undo. The
 * caller has already left alone keys typed into a field.
 */
export function cadHistoryKeyStep(event: UndoKey, hasGeometryFile: boolean, state: CadDeleteHistoryState = cadDeleteHistoryState()): "undo" | "redo" | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "z") return null;
  if (!hasGeometryFile) return null;
  if (event.shiftKey) return state.canRedo ? "redo" : null;
  return state.canUndo ? "undo" : null;
}
