// The project open in this window, as the agent read model sees it: the editor's last committed
// state, trusted only while the hydration still names that project, generation and provider and
// every catalog store is hydrated; and the open project's save and sync flags.
import { isRecord } from "../model/records";
import type { PersistenceState } from "../provider/mutationBus";
import type { SyncState } from "../provider/syncState";
import type { CommittedProjectState } from "./committedProject";

export interface HydrationView {
  projectId: string | null;
  generation: number;
  providerId: string | null;
}

export interface OpenProjectFlags {
  unsavedChanges: boolean | null;
  cloudDirty: boolean | null;
  lastSyncError: boolean | null;
  baseCloudRevision: number | null;
}

export interface OpenInstance {
  readonly projectId: string;
  readonly generation: number;
  readonly providerId: string;
  readonly epoch: string;
}

export type OpenRead =
  | { status: "closed" }
  | { status: "unavailable" }
  | { status: "ok"; instance: OpenInstance; bundle: Record<string, unknown>; state: OpenProjectFlags };

export interface OpenReaderOptions {
  currentHydration: () => HydrationView;
  persistBlockReason: (projectId: string) => string | null;
  readCommitted: () => CommittedProjectState | null;
  buildBundle: (state: unknown) => unknown;
  readFlags: (projectId: string) => OpenProjectFlags;
  epoch: string;
}

const CLOSED: OpenRead = Object.freeze({ status: "closed" });
const UNAVAILABLE: OpenRead = Object.freeze({ status: "unavailable" });

export function createOpenReader(options: OpenReaderOptions): (localId: string) => OpenRead {
  return (localId) => {
    const hydration = options.currentHydration();
    if (hydration.projectId === null || hydration.projectId !== localId) return CLOSED;
    // Stores still hydrating, the project switched or the editor rebuilt: not a state to show.
    if (hydration.providerId === null || options.persistBlockReason(localId) !== null) return UNAVAILABLE;
    const committed = options.readCommitted();
    if (
      !committed ||
      committed.projectId !== hydration.projectId ||
      committed.generation !== hydration.generation ||
      committed.providerId !== hydration.providerId
    ) {
      return UNAVAILABLE;
    }
    let bundle: unknown;
    try {
      bundle = options.buildBundle(committed.state);
    } catch {
      return UNAVAILABLE;
    }
    if (!isRecord(bundle)) return UNAVAILABLE;
    const instance = Object.freeze({
      projectId: committed.projectId,
      generation: committed.generation,
      providerId: committed.providerId,
      epoch: options.epoch,
    });
    return { status: "ok", instance, bundle, state: options.readFlags(localId) };
  };
}

export interface FlagsReaderOptions {
  persistence: () => PersistenceState;
  sessionLocalId: () => string | null;
  syncState: () => SyncState;
  hasUnsentAfterFailure: (state: SyncState) => boolean;
}

export function createOpenFlagsReader(options: FlagsReaderOptions): (projectId: unknown) => OpenProjectFlags {
  return (projectId) => {
    const flags: OpenProjectFlags = { unsavedChanges: null, cloudDirty: null, lastSyncError: null, baseCloudRevision: null };
    if (typeof projectId !== "string") return flags;
    const persistence = options.persistence();
    if (persistence.localId === projectId) flags.unsavedChanges = persistence.unsaved || persistence.saving || persistence.failed;
    if (options.sessionLocalId() === projectId) {
      const sync = options.syncState();
      flags.cloudDirty =
        sync.status === "dirty" || sync.status === "syncing" || sync.status === "conflict" || options.hasUnsentAfterFailure(sync);
      flags.lastSyncError = sync.status === "error" || sync.status === "offline";
      flags.baseCloudRevision = Number.isSafeInteger(sync.cloudRevision) ? sync.cloudRevision : null;
    }
    return flags;
  };
}
