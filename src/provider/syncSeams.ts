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

// What readers outside the engine (the update flow, the support diagnostics) see of the open
// project's cloud sync and of its revision outbox. The engine and the outbox install their readers
// here when they start; until then there is no cloud session and nothing waits to be sent.
export type SyncStatus = "local-only" | "read-only" | "dirty" | "syncing" | "synced" | "conflict" | "error" | "offline";

export interface SyncState {
  readonly status: SyncStatus;
  readonly cloudProjectId: string | null;
  readonly cloudRevision: number | null;
}

export type OutboxStatus = "idle" | "sending" | "waiting" | "error";

export interface OutboxState {
  readonly status: OutboxStatus;
  /** Revisions stored locally that have not reached the cloud. */
  readonly pendingRevisions: number;
  /** Sends waiting for a retry. */
  readonly waits: number;
}

export interface SyncStateReaders {
  syncState(): SyncState;
  outboxState(): OutboxState;
}

const NOTHING_PENDING: SyncStateReaders = {
  syncState: () => ({ status: "local-only", cloudProjectId: null, cloudRevision: null }),
  outboxState: () => ({ status: "idle", pendingRevisions: 0, waits: 0 }),
};

let readers: SyncStateReaders = NOTHING_PENDING;

/** Installs some of the readers; answers a function that restores the previous ones. */
export function installSyncStateReaders(installed: Partial<SyncStateReaders>): () => void {
  const previous = readers;
  readers = { ...readers, ...installed };
  return () => {
    readers = previous;
  };
}

export function getSyncState(): SyncState {
  return readers.syncState();
}

export function getOutboxState(): OutboxState {
  return readers.outboxState();
}
