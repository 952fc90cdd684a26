// The page's merge engine, over the page's sync engine, cloud store and edit intents; the realtime
// layer announces newer revisions to it (`onRemoteNewer`).
import { useSyncExternalStore } from "react";
import { getProjectMergeContext, loadCloudProject } from "../cloud/cloudProjects";
import { hasOwnEditIntents } from "../provider/editIntents";
import {
  cancelPendingAutosync,
  getSyncState,
  hasUnsentAfterFailure,
  markDirtyForMerge,
  resumeAfterConflictResolved,
  runSync,
  setLocalBaseRevision,
  setRemoteNewer,
  snapshotEntityChanges,
} from "./engine";
import { createMergeEngine, type MergeSnapshot } from "./mergeEngine";

const engine = createMergeEngine({
  getSyncState,
  hasUnsentAfterFailure: () => hasUnsentAfterFailure(),
  markDirtyForMerge,
  setRemoteNewer,
  setLocalBaseRevision,
  resumeAfterConflictResolved,
  cancelPendingAutosync,
  runSync,
  snapshotEntityChanges,
  hasOwnEditIntents,
  loadCloudProject,
  getProjectMergeContext,
});

export const { bindMergeEngine, unbindMergeEngine, onRemoteNewer, getMergeState, isMerging } = engine;
export const subscribeMergeState: (listener: () => void) => () => void = engine.subscribe;

export function useMergeState(): MergeSnapshot {
  return useSyncExternalStore(subscribeMergeState, getMergeState, getMergeState);
}
