// What the open project's cloud sync session and its revision outbox look like to readers outside
// the engine (the agent host's flags, the update flow, the support diagnostics, proposals). The sync
// engine and the outbox install their sources here when they start; until then there is no cloud
// session (no project, status `local-only`) and nothing waits to be sent.

export type SyncStatus = "local-only" | "read-only" | "dirty" | "syncing" | "synced" | "conflict" | "error" | "offline";

export interface SyncState {
  readonly status: SyncStatus;
  readonly cloudProjectId: string | null;
  readonly cloudRevision: number | null;
  /** The kind of the last failure (a `CloudError` kind) while the status is `error`. */
  readonly errorKind?: string | null;
}

export interface SyncStateSource {
  /** The local id of the project whose cloud sync session runs, or null. */
  sessionLocalId(): string | null;
  syncState(): SyncState;
}

const NO_SESSION: SyncState = Object.freeze({ status: "local-only", cloudProjectId: null, cloudRevision: null, errorKind: null });

let source: SyncStateSource | null = null;

/** The engine's source; answers a function that removes it again (only if still installed). */
export function installSyncStateSource(installed: SyncStateSource): () => void {
  source = installed;
  return () => {
    if (source === installed) source = null;
  };
}

export function getSessionLocalId(): string | null {
  return source ? source.sessionLocalId() : null;
}

export function getSyncState(): SyncState {
  return source ? source.syncState() : NO_SESSION;
}

// Failures after which retrying cannot help: nothing is waiting to be sent.
const FINAL_ERROR_KINDS: ReadonlySet<string> = new Set(["too_large", "not_found", "unsupported_schema", "rls", "forbidden"]);

/** Changes are waiting to reach the cloud after a failure that a later attempt may overcome. */
export function hasUnsentAfterFailure(state: SyncState): boolean {
  if (state.status === "offline") return true;
  return state.status === "error" && !FINAL_ERROR_KINDS.has(state.errorKind ?? "");
}

export type OutboxStatus = "idle" | "sending" | "waiting" | "error";

export interface OutboxState {
  readonly status: OutboxStatus;
  /** Revisions stored locally that have not reached the cloud. */
  readonly pendingRevisions: number;
  /** Sends waiting for a retry. */
  readonly waits: number;
}

const NOTHING_WAITING: OutboxState = Object.freeze({ status: "idle", pendingRevisions: 0, waits: 0 });

let outbox: (() => OutboxState) | null = null;

/** The revision outbox's reader; answers a function that removes it again (only if still installed). */
export function installOutboxStateReader(installed: () => OutboxState): () => void {
  outbox = installed;
  return () => {
    if (outbox === installed) outbox = null;
  };
}

export function getOutboxState(): OutboxState {
  return outbox ? outbox() : NOTHING_WAITING;
}
