// The cloud sync engine: one session for the open cloud project, which saves the whole document
// with a patch of what changed after each pause in editing, and turns the backend's answers into
// the statuses the views show. Plain TypeScript over injected dependencies (`createSyncEngine`);
// the page's instance is wired in `engine.ts`.
import type { CloudError as CloudErrorType, CloudErrorKind } from "../cloud/cloudError";
import type { LoadedCloudProject, SaveAnswer, SaveOptions } from "../cloud/cloudProjects";
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";
import type { SyncState, SyncStatus } from "../provider/syncState";
import { hasUnsentAfterFailure as unsentAfterFailure } from "../provider/syncState";
import type { RecoveryCopyInput } from "../storage/recoveryCopies";
import type { CloudMapping, ProjectMeta } from "../storage/projectStore";
import { buildPatchOperations, PATCH_SCHEMA_VERSION } from "./patch";
import type { PendingChanges } from "./pendingChanges";

export type { SyncStatus };

export interface SyncConflict {
  currentRevision: number | null;
  currentUpdatedAt: string | null;
  currentName: string | null;
}

export interface CloudSyncState extends SyncState {
  readonly status: SyncStatus;
  readonly lastError: string | null;
  readonly errorKind: string | null;
  readonly conflict: SyncConflict | null;
  readonly cloudProjectId: string | null;
  readonly accessRole: string | null;
  readonly cloudRevision: number | null;
  readonly remoteNewer: boolean;
  readonly remoteRevision: number | null;
}

export interface SessionStart {
  localId: string;
  cloudProjectId?: string | null;
  cloudRevision?: number | null;
  cloudOwnerId?: string | null;
  cloudOrganizationId?: string | null;
  cloudClientId?: string | null;
  /** The account that linked the local copy; undefined (a meta without the field) means the owner. */
  cloudLinkedUserId?: string | null;
  userId: string | null;
  accessRole?: string | null;
  canEdit: boolean;
  /** The current document, or null while the project's stores are not loaded. */
  getBundle(): ProjectBundle | null;
  getName(): string;
  initialDirty?: boolean;
  initialChangeVersion?: number;
  /** Puts a downloaded cloud copy into the catalog stores, the editor and the local store. */
  applyBundle?(bundle: AnyRecord): Promise<void>;
  /** The editor's change version now. */
  getChangeVersion?(): number;
}

export type SyncOutcome = "saved" | "conflict" | "failed" | "skipped";
export type Resolution = { ok: true } | { ok: false; message: string; kind: string };

/** What a cloud version's restore sends besides the version: the base it expects and this client. */
export interface RestoreCall {
  expectedRevision: number | null;
  clientId: string;
  clientType: string;
}

export interface RestoredCloudVersion {
  newRevision: number;
  bundle: AnyRecord;
}
export type Comparison =
  | { ok: true; title: string; local: ProjectBundle; cloud: AnyRecord; cloudRevision: number }
  | { ok: false; message: string };

export interface SyncEngineDeps {
  saveCloudProject(id: string, options: SaveOptions): Promise<SaveAnswer>;
  loadCloudProject(id: string): Promise<LoadedCloudProject>;
  setCloudMapping(id: string, mapping: CloudMapping): Promise<void>;
  setCloudSyncState(id: string, patch: Partial<ProjectMeta>): Promise<void>;
  loadProjectBundle(id: string): Promise<ProjectBundle | null>;
  createRecoveryCopy(input: RecoveryCopyInput): Promise<string>;
  isCloudError(error: unknown): error is CloudErrorType;
  getClientId(): string;
  getClientType(): string;
  pending: PendingChanges;
  now?(): number;
}

export const AUTOSYNC_DELAY_MS = 2_500;
export const ONLINE_AUTOSYNC_DELAY_MS = 800;
export const BACKOFF_DELAYS_MS = [5_000, 15_000, 30_000, 60_000] as const;
// Failures after which retrying cannot help until the user acts.
const PERMANENT_KINDS: ReadonlySet<string> = new Set(["too_large", "not_found", "unsupported_schema", "rls", "forbidden"]);
const RETRYABLE_STATUSES: ReadonlySet<SyncStatus> = new Set(["dirty", "error", "offline"]);

const LOCAL_ONLY: CloudSyncState = Object.freeze({
  status: "local-only",
  lastError: null,
  errorKind: null,
  conflict: null,
  cloudProjectId: null,
  accessRole: null,
  cloudRevision: null,
  remoteNewer: false,
  remoteRevision: null,
});

interface Session {
  localId: string;
  cloudProjectId: string;
  cloudOwnerId: string | null;
  cloudOrganizationId: string | null;
  cloudClientId: string | null;
  userId: string;
  cloudRevision: number | null;
  accessRole: string;
  /** The change version of this session's project, as last reported. */
  version: number;
  getBundle(): ProjectBundle | null;
  getName(): string;
  applyBundle?(bundle: AnyRecord): Promise<void>;
  getChangeVersion?(): number;
}

const idsOf = (list: unknown): Set<unknown> => new Set(Array.isArray(list) ? list.map((item) => (isRecord(item) ? item.id : undefined)) : []);

/** The local document holds a revision or an audit event the cloud document lacks. */
export function holdsWhatTheCloudLacks(local: AnyRecord, cloud: AnyRecord): boolean {
  for (const key of ["revisions", "auditEvents"]) {
    const cloudIds = idsOf(cloud[key]);
    const localList = Array.isArray(local[key]) ? (local[key] as unknown[]) : [];
    if (localList.some((item) => isRecord(item) && !cloudIds.has(item.id))) return true;
  }
  return false;
}

export function createSyncEngine(deps: SyncEngineDeps) {
  const { pending } = deps;
  const now = deps.now ?? (() => Date.now());
  let state: CloudSyncState = LOCAL_ONLY;
  let session: Session | null = null;
  let changeVersion = 0;
  // The running save, if any: a save of an ended session must not clear a new session's flag.
  let running: object | null = null;
  let autosyncTimer: ReturnType<typeof setTimeout> | null = null;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let backoff = 0;
  const listeners = new Set<() => void>();

  function setState(next: Partial<CloudSyncState>): void {
    state = Object.freeze({ ...state, ...next });
    for (const listener of [...listeners]) listener();
  }

  function clearTimers(): void {
    if (autosyncTimer !== null) clearTimeout(autosyncTimer);
    if (retryTimer !== null) clearTimeout(retryTimer);
    autosyncTimer = null;
    retryTimer = null;
  }

  function scheduleAutosync(delay: number = AUTOSYNC_DELAY_MS): void {
    if (autosyncTimer !== null) clearTimeout(autosyncTimer);
    autosyncTimer = setTimeout(() => {
      autosyncTimer = null;
      void runSync("autosync");
    }, delay);
  }

  function scheduleRetry(): void {
    const delay = BACKOFF_DELAYS_MS[Math.min(backoff, BACKOFF_DELAYS_MS.length - 1)]!;
    backoff += 1;
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = setTimeout(() => {
      retryTimer = null;
      void runSync("autosync");
    }, delay);
  }

  const writeMeta = (localId: string, patch: Partial<ProjectMeta>) => deps.setCloudSyncState(localId, patch).catch(() => undefined);

  function mappingOf(s: Session, revision: number, overrides: Partial<CloudMapping> = {}): CloudMapping {
    return {
      cloudProjectId: s.cloudProjectId,
      cloudRevision: revision,
      cloudOwnerId: s.cloudOwnerId ?? s.userId,
      cloudOrganizationId: s.cloudOrganizationId,
      cloudClientId: s.cloudClientId,
      cloudSavedAt: now(),
      cloudLinkedUserId: s.userId,
      cloudAccessRole: s.accessRole,
      ...overrides,
    };
  }

  function failureOf(error: unknown): { message: string; kind: CloudErrorKind; error: CloudErrorType | null } {
    if (deps.isCloudError(error)) return { message: error.message, kind: error.kind, error };
    return { message: translate("Errore imprevisto durante la sincronizzazione."), kind: "server", error: null };
  }

  function startSession(start: SessionStart): void {
    clearTimers();
    running = null;
    backoff = 0;
    session = null;
    const linked = start.cloudLinkedUserId !== undefined ? start.cloudLinkedUserId : start.cloudOwnerId;
    if (!start.cloudProjectId || !start.userId || linked !== start.userId) {
      state = LOCAL_ONLY;
      setState({});
      return;
    }
    const revision = start.cloudRevision ?? null;
    if (!start.canEdit) {
      state = { ...LOCAL_ONLY, status: "read-only", cloudProjectId: start.cloudProjectId, accessRole: start.accessRole || "viewer", cloudRevision: revision };
      setState({});
      return;
    }
    session = {
      localId: start.localId,
      cloudProjectId: start.cloudProjectId,
      cloudOwnerId: start.cloudOwnerId ?? null,
      cloudOrganizationId: start.cloudOrganizationId ?? null,
      cloudClientId: start.cloudClientId ?? null,
      userId: start.userId,
      cloudRevision: revision,
      accessRole: start.accessRole || "owner",
      version: start.initialChangeVersion ?? 0,
      getBundle: start.getBundle,
      getName: start.getName,
      ...(start.applyBundle ? { applyBundle: start.applyBundle } : {}),
      ...(start.getChangeVersion ? { getChangeVersion: start.getChangeVersion } : {}),
    };
    changeVersion = start.initialChangeVersion ?? 0;
    state = {
      ...LOCAL_ONLY,
      status: start.initialDirty ? "dirty" : "synced",
      cloudProjectId: start.cloudProjectId,
      accessRole: session.accessRole,
      cloudRevision: revision,
    };
    setState({});
    if (start.initialDirty) scheduleAutosync();
  }

  function stopSession(): void {
    clearTimers();
    // The last changes still go out; their answer updates the stored meta, not this page's state.
    if (session && running === null && state.status === "dirty") void runSync("autosync");
    session = null;
    state = LOCAL_ONLY;
    setState({});
  }

  function notifyMutation(version: number, localId: string): void {
    changeVersion = version;
    if (!session || session.localId !== localId) return;
    session.version = version;
    void writeMeta(localId, { cloudDirty: true, syncStatus: "dirty", localChangeVersion: version });
    if (state.status === "conflict") return;
    setState({ status: "dirty" });
    scheduleAutosync();
  }

  function cancelPendingAutosync(): void {
    clearTimers();
  }

  function manualSyncNow(): Promise<SyncOutcome> {
    cancelPendingAutosync();
    if (!session || !RETRYABLE_STATUSES.has(state.status) || state.remoteNewer) return Promise.resolve("skipped");
    return runSync("manual_save");
  }

  async function runSync(source: string): Promise<SyncOutcome> {
    const current = session;
    if (!current || running !== null || state.status === "conflict" || (source === "autosync" && state.remoteNewer)) return "skipped";
    const run = {};
    running = run;
    const isCurrent = () => session === current;
    try {
      const version = current.version;
      const categories = pending.snapshotChangeCategories();
      const entities = pending.snapshotEntityChanges();
      setState({ status: "syncing" });
      const bundle = current.getBundle();
      if (!bundle) {
        if (isCurrent()) setState({ status: "dirty" });
        return "skipped";
      }
      const operations = buildPatchOperations(entities, bundle);
      let answer: SaveAnswer;
      try {
        answer = await deps.saveCloudProject(current.cloudProjectId, {
          name: current.getName(),
          bundle,
          expectedRevision: current.cloudRevision,
          clientId: deps.getClientId(),
          clientType: deps.getClientType(),
          changeSource: source,
          changeSummary: categories.categories.length > 0 ? { categories: categories.categories } : null,
          patchSchemaVersion: operations.length > 0 ? PATCH_SCHEMA_VERSION : null,
          patchOperations: operations.length > 0 ? operations : null,
        });
      } catch (error) {
        return await failed(current, error, isCurrent);
      }
      current.cloudRevision = answer.cloudRevision;
      // What was sent is no longer pending, also when the project closed meanwhile (by its local id).
      await Promise.all([pending.clearChangeCategories(categories, current.localId), pending.clearEntityChanges(entities, current.localId)]);
      await deps.setCloudMapping(current.localId, mappingOf(current, answer.cloudRevision)).catch(() => undefined);
      // Edits made during the save (also just before the project closed) are not in the cloud: the
      // stored meta stays dirty, or a reload would open `synced` over unsent work.
      const moved = current.version !== version;
      if (moved) void writeMeta(current.localId, { cloudDirty: true, syncStatus: "dirty" });
      if (isCurrent()) {
        backoff = 0;
        if (!moved) {
          setState({ status: "synced", lastError: null, errorKind: null, conflict: null, cloudRevision: answer.cloudRevision });
        } else {
          setState({ status: "dirty", cloudRevision: answer.cloudRevision });
          scheduleAutosync();
        }
      }
      return "saved";
    } finally {
      if (running === run) running = null;
    }
  }

  async function failed(current: Session, error: unknown, isCurrent: () => boolean): Promise<SyncOutcome> {
    const { message, kind, error: cloudError } = failureOf(error);
    if (kind === "conflict") {
      void writeMeta(current.localId, { syncStatus: "conflict", lastSyncError: message });
      if (isCurrent()) {
        setState({
          status: "conflict",
          lastError: message,
          errorKind: kind,
          conflict: {
            currentRevision: cloudError?.currentRevision ?? null,
            currentUpdatedAt: cloudError?.currentUpdatedAt ?? null,
            currentName: cloudError?.currentName ?? null,
          },
        });
      }
      return "conflict";
    }
    const status: SyncStatus = kind === "network" ? "offline" : "error";
    void writeMeta(current.localId, { syncStatus: status, lastSyncError: message });
    if (isCurrent()) {
      setState({ status, lastError: message, errorKind: kind });
      if (!PERMANENT_KINDS.has(kind)) scheduleRetry();
    }
    return "failed";
  }

  function hasUnsentAfterFailure(s: SyncState = state): boolean {
    return unsentAfterFailure(s);
  }

  function markDirtyForMerge(): void {
    if (hasUnsentAfterFailure()) setState({ status: "dirty", lastError: null, errorKind: null });
  }

  function setRemoteNewer(flag: boolean, revision: number | null = null): void {
    setState({ remoteNewer: flag, remoteRevision: flag ? revision : null });
  }

  function setLocalBaseRevision(revision: number): void {
    if (session) session.cloudRevision = revision;
    setState({ cloudRevision: revision });
  }

  function resumeAfterConflictResolved(revision: number, version: number): void {
    changeVersion = Math.max(changeVersion, version);
    if (session) {
      session.cloudRevision = revision;
      session.version = Math.max(session.version, version);
    }
    backoff = 0;
    clearTimers();
    setState({ status: "synced", lastError: null, errorKind: null, conflict: null, remoteNewer: false, remoteRevision: null, cloudRevision: revision });
  }

  function onlineAgain(): void {
    if (state.status !== "offline") return;
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    scheduleAutosync(ONLINE_AUTOSYNC_DELAY_MS);
  }

  const failure = (error: unknown, fallback: string): Resolution => {
    if (deps.isCloudError(error)) return { ok: false, message: error.message, kind: error.kind };
    return { ok: false, message: fallback, kind: "server" };
  };

  /** The editor's document kept as a recovery copy before the cloud's replaces it. */
  const keepLocalCopy = (current: NonNullable<typeof session>, local: NonNullable<Awaited<ReturnType<typeof deps.loadProjectBundle>>>) =>
    deps.createRecoveryCopy({
      projectId: current.localId,
      cloudProjectId: current.cloudProjectId,
      projectName: current.getName(),
      kind: "conflict-local",
      bundle: local,
      cloudRevision: state.cloudRevision,
    });

  /** The user takes the cloud copy; the local one is kept as a recovery copy first (see the keep rule). */
  async function downloadCloudCopy(options: { preserveLocal?: boolean } = {}): Promise<Resolution> {
    const current = session;
    if (!current || running !== null) return { ok: false, message: translate("Scaricamento non riuscito."), kind: "unknown" };
    const run = {};
    running = run;
    try {
      const cloud = await deps.loadCloudProject(current.cloudProjectId);
      const local = current.getBundle() ?? (await deps.loadProjectBundle(current.localId));
      if (local && (options.preserveLocal !== false || holdsWhatTheCloudLacks(local as unknown as AnyRecord, cloud.bundle))) {
        // Awaited before anything is replaced: a copy that fails replaces nothing.
        await keepLocalCopy(current, local);
      }
      if (!current.applyBundle) throw new Error(translate("Scaricamento non riuscito."));
      await current.applyBundle(cloud.bundle);
      pending.clearAllChangeCategories();
      pending.clearAllEntityChanges();
      await deps.setCloudMapping(
        current.localId,
        mappingOf(current, cloud.cloudRevision, {
          cloudOwnerId: cloud.ownerId,
          cloudOrganizationId: cloud.organizationId,
          cloudClientId: cloud.clientId,
          cloudAccessRole: cloud.accessRole,
        }),
      );
      if (session === current) {
        current.cloudOwnerId = cloud.ownerId;
        current.cloudOrganizationId = cloud.organizationId;
        current.cloudClientId = cloud.clientId;
        current.accessRole = cloud.accessRole;
        resumeAfterConflictResolved(cloud.cloudRevision, current.getChangeVersion?.() ?? current.version);
      }
      return { ok: true };
    } catch (error) {
      return failure(error, translate("Scaricamento non riuscito."));
    } finally {
      if (running === run) running = null;
    }
  }

  /** The user writes the local copy over the cloud one; the cloud one is kept as a recovery copy first. */
  async function overwriteCloudCopy(): Promise<Resolution> {
    const current = session;
    if (!current || running !== null) return { ok: false, message: translate("Salvataggio non riuscito."), kind: "unknown" };
    const run = {};
    running = run;
    try {
      let kept: LoadedCloudProject;
      try {
        kept = await deps.loadCloudProject(current.cloudProjectId);
        await deps.createRecoveryCopy({
          projectId: current.localId,
          cloudProjectId: current.cloudProjectId,
          projectName: kept.name,
          kind: "conflict-cloud",
          bundle: kept.bundle,
          cloudRevision: kept.cloudRevision,
        });
      } catch (error) {
        const cause = failureOf(error);
        const text = error instanceof Error && error.message ? error.message : cause.message;
        return {
          ok: false,
          message: `${translate("Impossibile conservare la versione cloud: sovrascrittura annullata.")} ${text}`,
          kind: deps.isCloudError(error) ? error.kind : "network",
        };
      }
      const version = current.version;
      const categories = pending.snapshotChangeCategories();
      const entities = pending.snapshotEntityChanges();
      const bundle = current.getBundle();
      if (!bundle) return { ok: false, message: translate("Salvataggio non riuscito."), kind: "unknown" };
      const operations = buildPatchOperations(entities, bundle);
      let answer: SaveAnswer;
      try {
        // Expects the revision of the copy just kept: a save landing in between meets a conflict
        // instead of vanishing without a copy.
        answer = await deps.saveCloudProject(current.cloudProjectId, {
          name: current.getName(),
          bundle,
          expectedRevision: kept.cloudRevision,
          clientId: deps.getClientId(),
          clientType: deps.getClientType(),
          changeSource: "force_overwrite",
          changeSummary: categories.categories.length > 0 ? { categories: categories.categories } : null,
          patchSchemaVersion: operations.length > 0 ? PATCH_SCHEMA_VERSION : null,
          patchOperations: operations.length > 0 ? operations : null,
        });
      } catch (error) {
        if (deps.isCloudError(error) && error.kind === "conflict" && session === current) {
          setState({
            status: "conflict",
            lastError: error.message,
            errorKind: "conflict",
            conflict: { currentRevision: error.currentRevision ?? null, currentUpdatedAt: error.currentUpdatedAt ?? null, currentName: error.currentName ?? null },
          });
        }
        return failure(error, translate("Salvataggio non riuscito."));
      }
      await Promise.all([pending.clearChangeCategories(categories, current.localId), pending.clearEntityChanges(entities, current.localId)]);
      await deps.setCloudMapping(current.localId, mappingOf(current, answer.cloudRevision)).catch(() => undefined);
      if (session === current) {
        current.cloudRevision = answer.cloudRevision;
        const moved = current.version !== version;
        resumeAfterConflictResolved(answer.cloudRevision, version);
        if (moved) {
          setState({ status: "dirty" });
          scheduleAutosync();
        }
      }
      return { ok: true };
    } finally {
      if (running === run) running = null;
    }
  }

  /**
   * Restores a cloud version through `restore` (given the current cloud revision and this client)
   * and loads what it answers as the new base, nothing pending. Edits not yet sent are not in the
   * server's safety copy: unless synced, the editor's document is kept as a recovery copy first,
   * and a copy that fails stops the restore before the call.
   */
  async function restoreCloudVersion(restore: (call: RestoreCall) => Promise<RestoredCloudVersion>): Promise<Resolution> {
    const current = session;
    const refused = translate("Ripristino non riuscito.");
    if (!current) return { ok: false, message: refused, kind: "unknown" };
    if (running !== null) return { ok: false, message: translate("Sincronizzazione in corso: riprova tra un momento."), kind: "unknown" };
    const run = {};
    running = run;
    try {
      if (state.status !== "synced") {
        const local = current.getBundle() ?? (await deps.loadProjectBundle(current.localId));
        if (local) {
          try {
            await keepLocalCopy(current, local);
          } catch (error) {
            const text = error instanceof Error && error.message ? error.message : refused;
            return { ok: false, message: `${translate("Impossibile conservare le modifiche locali: ripristino annullato.")} ${text}`, kind: "unknown" };
          }
        }
      }
      let restored: RestoredCloudVersion;
      try {
        restored = await restore({ expectedRevision: state.cloudRevision, clientId: deps.getClientId(), clientType: deps.getClientType() });
      } catch (error) {
        return failure(error, refused);
      }
      if (!current.applyBundle) return { ok: false, message: refused, kind: "unknown" };
      await current.applyBundle(restored.bundle);
      pending.clearAllChangeCategories();
      pending.clearAllEntityChanges();
      await deps.setCloudMapping(current.localId, mappingOf(current, restored.newRevision));
      if (session === current) resumeAfterConflictResolved(restored.newRevision, current.getChangeVersion?.() ?? current.version);
      return { ok: true };
    } catch (error) {
      return failure(error, refused);
    } finally {
      if (running === run) running = null;
    }
  }

  /** Both documents, for the comparison view ("Questo dispositivo rispetto al cloud"). */
  async function compareWithCloud(): Promise<Comparison> {
    const current = session;
    if (!current) return { ok: false, message: translate("Confronto non riuscito.") };
    try {
      const cloud = await deps.loadCloudProject(current.cloudProjectId);
      const local = current.getBundle() ?? (await deps.loadProjectBundle(current.localId));
      if (!local) return { ok: false, message: translate("Confronto non riuscito.") };
      return { ok: true, title: translate("Questo dispositivo rispetto al cloud"), local, cloud: cloud.bundle, cloudRevision: cloud.cloudRevision };
    } catch (error) {
      return { ok: false, message: deps.isCloudError(error) ? error.message : translate("Confronto non riuscito.") };
    }
  }

  return {
    startSession,
    stopSession,
    updateSessionClient(clientId: string | null): void {
      if (session) session.cloudClientId = clientId;
    },
    getSyncState: (): CloudSyncState => state,
    getSessionLocalId: (): string | null => session?.localId ?? null,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    notifyMutation,
    runSync,
    manualSyncNow,
    cancelPendingAutosync,
    hasUnsentAfterFailure,
    markDirtyForMerge,
    setRemoteNewer,
    setLocalBaseRevision,
    resumeAfterConflictResolved,
    onlineAgain,
    downloadCloudCopy,
    overwriteCloudCopy,
    restoreCloudVersion,
    compareWithCloud,
  };
}

export type SyncEngine = ReturnType<typeof createSyncEngine>;
