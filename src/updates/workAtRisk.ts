// Before a restart: is any work of the open project at risk? A local save error blocks the restart
// (the change is only in this page); changes not yet on the cloud only warn, since they are stored
// on this device and go out after the restart.
import { getLocalSaveError, type LocalSaveError } from "../provider/mutationBus";
import { getOutboxState, getSyncState, type OutboxState, type SyncState } from "../provider/syncState";

export interface UpdateRiskReport {
  blocking: boolean;
  localSaveError: string | null;
  cloudPending: boolean;
  conflict: boolean;
}

export interface RiskSources {
  localSaveError(): LocalSaveError | null;
  syncState(): SyncState;
  outboxState(): OutboxState;
}

const PENDING_STATUSES: ReadonlySet<string> = new Set(["dirty", "syncing", "offline", "conflict"]);

export function workAtRisk(sources: RiskSources = { localSaveError: getLocalSaveError, syncState: getSyncState, outboxState: getOutboxState }): UpdateRiskReport {
  const saveError = sources.localSaveError();
  const sync = sources.syncState();
  const outbox = sources.outboxState();
  return {
    blocking: saveError !== null,
    localSaveError: saveError?.message ?? null,
    cloudPending: PENDING_STATUSES.has(sync.status) || outbox.pendingRevisions > 0 || outbox.waits > 0,
    conflict: sync.status === "conflict",
  };
}
