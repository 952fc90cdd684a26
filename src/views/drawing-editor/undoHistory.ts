// Snapshot undo shared by the drawing editor and the port shape editor: every change pushes the
// state before it; edits of the same fields of the same thing within 600 ms share one step.

export const UNDO_MERGE_MS = 600;

export interface UndoHistory<S> {
  readonly undo: readonly S[];
  readonly redo: readonly S[];
  /** What the last change touched and when, for merging; null after undo, redo or a drag. */
  readonly last: { key: string; at: number } | null;
}

export function emptyHistory<S>(): UndoHistory<S> {
  return { undo: [], redo: [], last: null };
}

/**
 * The history once a change is made from `before`. A change with a merge key that repeats the
 * previous one within the merge time adds no step; a null key always adds one.
 */
export function recordChange<S>(history: UndoHistory<S>, before: S, mergeKey: string | null, now: number): UndoHistory<S> {
  const last = history.last;
  if (mergeKey !== null && last !== null && last.key === mergeKey && now - last.at < UNDO_MERGE_MS) {
    return { ...history, last: { key: mergeKey, at: now } };
  }
  return { undo: [...history.undo, before], redo: [], last: mergeKey === null ? null : { key: mergeKey, at: now } };
}

/** The state to go back to and the history after it, or null when there is nothing to undo. */
export function undoStep<S>(history: UndoHistory<S>, current: S): { state: S; history: UndoHistory<S> } | null {
  if (history.undo.length === 0) return null;
  const state = history.undo[history.undo.length - 1]!;
  return { state, history: { undo: history.undo.slice(0, -1), redo: [...history.redo, current], last: null } };
}

export function redoStep<S>(history: UndoHistory<S>, current: S): { state: S; history: UndoHistory<S> } | null {
  if (history.redo.length === 0) return null;
  const state = history.redo[history.redo.length - 1]!;
  return { state, history: { undo: [...history.undo, current], redo: history.redo.slice(0, -1), last: null } };
}
