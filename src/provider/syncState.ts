// What the open project's cloud sync session looks like to readers outside the engine (the agent
// host's flags, the update flow, proposals). The sync engine installs its source here when it
// starts; until then there is no cloud session: no project, status `local-only`.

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
