// What every catalog store change tells the rest of the page: the cloud marks of the sync engine,
// the local-save scheduler and the presence channel's edit intents. Those modules install
// themselves here when they start; until then the calls go nowhere, so the stores work alone (and
// in tests) without knowing who listens.

export interface EntityRef {
  type: string;
  id: string;
}

export interface StoreSeams {
  /** The record changed since the last cloud save (no longer deleted). */
  markEntityDirty(ref: EntityRef): void;
  markEntityDeleted(ref: EntityRef): void;
  /** One persistent change: schedules the local save of the open project. */
  notifyPersistentMutation(): void;
  /** The user edits this existing record; collaborators are told. */
  startEditIntent(ref: EntityRef): void;
}

const NONE: StoreSeams = {
  markEntityDirty: () => {},
  markEntityDeleted: () => {},
  notifyPersistentMutation: () => {},
  startEditIntent: () => {},
};

let current: StoreSeams = NONE;

/** Installs some of the seams (the others stay as they are); answers a function that restores them. */
export function installStoreSeams(seams: Partial<StoreSeams>): () => void {
  const previous = current;
  current = { ...current, ...seams };
  return () => {
    current = previous;
  };
}

export function storeSeams(): StoreSeams {
  return current;
}
