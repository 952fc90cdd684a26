// What the open project does for the cloud: track its changes from the meta, start the sync session
// with the meta's cloud mapping, realtime and, for a role that may edit, the merge engine, the file
// optimisation and the cable type back-fill; at the end stop the session (its last save goes out)
// and let go of the tracking.
import type { AnyRecord } from "../model/records";
import type { ProjectApi } from "../project/api";
import type { ProjectStore } from "../project/store";
import { getGeneration } from "../provider/mutationBus";
import { buildProjectBundle } from "../provider/projectBundle";
import { getLocalDataOwner, issueLocalWriteGrant } from "../storage/localDataOwner";
import { getProjectMeta, saveProjectBundle, type ProjectMeta } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { backfillPhysicalCableTypes, type BackfillAccess } from "../stores/physicalCableTypeStore";
import { moveInlineFilesToCloud, type InlineFileAccessors } from "../drawingCloud/inlineFileMove";
import { guardedBundle } from "../stores/projectHydration";
import { pendingChanges, startSession, stopSession } from "./engine";
import { bindMergeEngine, unbindMergeEngine } from "./merge";
import { startRealtime, stopRealtime } from "./realtimeSession";
import { dispatchedCount, isRenderSettled } from "./renderCounters";

// Roles that see a cloud project without the edit right.
const READ_ONLY_ROLES: ReadonlySet<string> = new Set(["viewer", "technician"]);

export interface OpenProject {
  store: Pick<ProjectStore, "getState" | "getSnapshot">;
  api: Pick<ProjectApi, "loadProject" | "setConnectionFields" | "setTitleBlock" | "setRackAccessoryStyle">;
}

export interface CloudSessionDeps {
  getProjectMeta(id: string): Promise<ProjectMeta | undefined>;
  userId(): string | null;
  /** The project file optimisation: inline pictures moved to the cloud's file store. */
  optimiseFiles(accessors: InlineFileAccessors): Promise<void>;
  backfillCableTypes(access: BackfillAccess): void;
}

const DEFAULT_DEPS: CloudSessionDeps = {
  getProjectMeta,
  userId: getLocalDataOwner,
  optimiseFiles: (accessors) => moveInlineFilesToCloud(accessors),
  backfillCableTypes: backfillPhysicalCableTypes,
};

/** The link belongs to the user: its linker is the user, or, for a meta without a linker, its owner. */
export function linkBelongsTo(meta: ProjectMeta, userId: string | null): boolean {
  if (!userId || !meta.cloudProjectId) return false;
  return "cloudLinkedUserId" in meta ? meta.cloudLinkedUserId === userId : meta.cloudOwnerId === userId;
}

/** Starts the cloud side of an open project; answers the function that ends it. */
export function bindCloudSession(projectId: string, project: OpenProject, deps: CloudSessionDeps = DEFAULT_DEPS): () => void {
  let active = true;
  let started = false;
  let merging = false;
  let listening = false;
  // Marks made while the meta is read are kept and merged with the stored ones.
  pendingChanges.bindChangeCategories(projectId, [], { awaitStored: true });
  pendingChanges.bindEntityTracking(projectId, {}, { awaitStored: true });
  const name = { current: "" };
  const getBundle = () => guardedBundle(projectId, () => buildProjectBundle(project.store.getState()));
  const applyBundle = async (bundle: AnyRecord) => {
    hydrateCatalogStores(bundle);
    project.api.loadProject(bundle);
    const document = getBundle();
    if (document) await saveProjectBundle(projectId, document, issueLocalWriteGrant());
  };

  void deps
    .getProjectMeta(projectId)
    .then((meta) => {
      if (!active) return;
      const categorized = pendingChanges.adoptStoredChangeCategories(projectId, meta?.pendingChangeCategories);
      const marked = pendingChanges.adoptStoredEntityChanges(projectId, {
        dirtyKeys: meta?.pendingEntityDirtyKeys,
        deletedKeys: meta?.pendingEntityDeletedKeys,
        projectMetaDirty: meta?.pendingEntityMetaDirty,
      });
      if (!meta) return;
      name.current = meta.name;
      const userId = deps.userId();
      const role = typeof meta.cloudAccessRole === "string" && meta.cloudAccessRole !== "" ? meta.cloudAccessRole : "owner";
      // A change made while the meta was read has not reached the cloud either.
      const changedSinceOpening = categorized || marked;
      startSession({
        localId: projectId,
        cloudProjectId: meta.cloudProjectId ?? null,
        cloudRevision: typeof meta.cloudRevision === "number" ? meta.cloudRevision : null,
        cloudOwnerId: meta.cloudOwnerId ?? null,
        cloudOrganizationId: meta.cloudOrganizationId ?? null,
        cloudClientId: meta.cloudClientId ?? null,
        ...("cloudLinkedUserId" in meta ? { cloudLinkedUserId: meta.cloudLinkedUserId ?? null } : {}),
        userId,
        accessRole: role,
        canEdit: !READ_ONLY_ROLES.has(role),
        getBundle,
        getName: () => name.current,
        initialDirty: linkBelongsTo(meta, userId) && (meta.cloudDirty === true || changedSinceOpening),
        initialChangeVersion: typeof meta.localChangeVersion === "number" ? meta.localChangeVersion : 0,
        applyBundle,
        getChangeVersion: getGeneration,
      });
      started = true;
      // Everyone with the project open hears of newer revisions and is listed, viewers included.
      if (meta.cloudProjectId && userId) {
        startRealtime({ localId: projectId, cloudProjectId: meta.cloudProjectId, userId, accessRole: role, canEdit: !READ_ONLY_ROLES.has(role) });
        listening = true;
      }
      // Only a role that may edit rebases or fast-forwards; the others only hear of newer revisions.
      if (meta.cloudProjectId && !READ_ONLY_ROLES.has(role)) {
        bindMergeEngine({
          cloudProjectId: meta.cloudProjectId,
          getBundle,
          applyMergedBundle: applyBundle,
          getEditStamp: () => ({ history: project.store.getSnapshot().history.changeVersion, external: getGeneration(), dispatched: dispatchedCount() }),
          isRenderSettled,
        });
        merging = true;
        // Only an editable linked project is rewritten on opening: its inline pictures move to the
        // file store and cables without a physical type get their signal's default.
        const state = () => project.store.getState();
        deps
          .optimiseFiles({
            getTitleBlock: () => state().titleBlock,
            setTitleBlock: (fields) => project.api.setTitleBlock(fields),
            getRackAccessories: () => state().rackAccessories,
            setRackAccessoryStyle: (id, fields) => project.api.setRackAccessoryStyle(id, fields),
          })
          .catch((error: unknown) => console.warn("[cloud] the project file optimisation stopped", error));
        deps.backfillCableTypes({ getConnections: () => state().connections, setConnectionFields: (id, patch) => project.api.setConnectionFields(id, patch) });
      }
    })
    .catch(() => undefined);

  return () => {
    active = false;
    if (merging) unbindMergeEngine();
    if (listening) stopRealtime();
    if (started) stopSession();
    pendingChanges.unbindChangeCategories();
    pendingChanges.unbindEntityTracking();
  };
}
