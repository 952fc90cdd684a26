// What the open project tells the cloud sync engine besides the per-record marks of the stores'
// seams: project settings changed, a change category of an action, a new local generation, and
// the dispatched and rendered counters the merge engine waits on. The engine installs itself here
// when it starts; until then the calls go nowhere.
import type { ChangeCategory } from "../project/categories";

export interface SyncSeams {
  /** One of the project settings (title block, numbering, lifecycle …) changed since the last cloud save. */
  markProjectMetaDirty(): void;
  addChangeCategory(category: ChangeCategory): void;
  /** A persistent change of the open project: its new local generation. */
  notifyMutation(generation: number, localId: string): void;
  /** One change reached the dispatch pipeline. */
  noteDispatched(): void;
  dispatchedCount(): number;
  /** The editor rendered every change up to this count. */
  noteRendered(count: number): void;
}

const NONE: SyncSeams = {
  markProjectMetaDirty: () => {},
  addChangeCategory: () => {},
  notifyMutation: () => {},
  noteDispatched: () => {},
  dispatchedCount: () => 0,
  noteRendered: () => {},
};

let current: SyncSeams = NONE;

/** Installs some of the seams (the others stay as they are); answers a function that restores them. */
export function installSyncSeams(seams: Partial<SyncSeams>): () => void {
  const previous = current;
  current = { ...current, ...seams };
  return () => {
    current = previous;
  };
}

export function syncSeams(): SyncSeams {
  return current;
}
