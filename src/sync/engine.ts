// The page's sync engine: the engine over the real cloud store, local store and recovery copies,
// installed into the seams the open project reports through (entity marks, settings, categories,
// generations, render counters) and into the sync-state read seam. Importing this module installs
// it; the frame does (see `cloudSession.ts`).
import { CloudError } from "../cloud/cloudError";
import { loadCloudProject, saveCloudProject } from "../cloud/cloudProjects";
import { installSyncSeams } from "../provider/syncSeams";
import { installSyncStateSource } from "../provider/syncState";
import { getProjectMeta, loadProjectBundle, setCloudMapping, setCloudSyncState } from "../storage/projectStore";
import { createRecoveryCopy } from "../storage/recoveryCopies";
import { installStoreSeams } from "../stores/seams";
import { getClientId, getClientType } from "./clientIdentity";
import { createPendingChanges } from "./pendingChanges";
import { dispatchedCount, noteDispatched, noteRendered } from "./renderCounters";
import { createSyncEngine, type CloudSyncState } from "./syncEngine";

export const pendingChanges = createPendingChanges({ writeMeta: setCloudSyncState, readMeta: getProjectMeta });

const engine = createSyncEngine({
  saveCloudProject,
  loadCloudProject,
  setCloudMapping,
  setCloudSyncState,
  loadProjectBundle,
  createRecoveryCopy,
  isCloudError: (error): error is CloudError => error instanceof CloudError,
  getClientId,
  getClientType,
  pending: pendingChanges,
});

installStoreSeams({ markEntityDirty: pendingChanges.markEntityDirty, markEntityDeleted: pendingChanges.markEntityDeleted });
installSyncSeams({
  markProjectMetaDirty: pendingChanges.markProjectMetaDirty,
  addChangeCategory: pendingChanges.addChangeCategory,
  notifyMutation: engine.notifyMutation,
  noteDispatched,
  dispatchedCount,
  noteRendered,
});
installSyncStateSource({ sessionLocalId: engine.getSessionLocalId, syncState: engine.getSyncState });
if (typeof window !== "undefined") window.addEventListener("online", engine.onlineAgain);

export const {
  startSession,
  stopSession,
  updateSessionClient,
  getSyncState,
  getSessionLocalId,
  notifyMutation,
  runSync,
  manualSyncNow,
  cancelPendingAutosync,
  hasUnsentAfterFailure,
  markDirtyForMerge,
  setRemoteNewer,
  setLocalBaseRevision,
  resumeAfterConflictResolved,
  downloadCloudCopy,
  overwriteCloudCopy,
  restoreCloudVersion,
  compareWithCloud,
} = engine;

export const subscribeSyncState: (listener: () => void) => () => void = engine.subscribe;

export const {
  bindEntityTracking,
  unbindEntityTracking,
  markEntityDirty,
  markEntityDeleted,
  markProjectMetaDirty,
  snapshotEntityChanges,
  clearEntityChanges,
  clearAllEntityChanges,
  bindChangeCategories,
  unbindChangeCategories,
  addChangeCategory,
  snapshotChangeCategories,
  clearChangeCategories,
  clearAllChangeCategories,
} = pendingChanges;

export type { CloudSyncState };
