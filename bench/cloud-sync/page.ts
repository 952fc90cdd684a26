// The page of the cloud-sync benchmark, built and run in Chromium by cloudSync.measure.ts. It signs
// in at the stand-in, links a large generated project to a cloud copy, opens it the way the frame
// does (hydrated stores, the project's session with its cloud marks, local saving, the cloud
// session) and offers the measured steps to the driver.
import { backendClient } from "../../src/cloud/backendClient";
import { createCloudProject, currentCloudUserId, saveCloudProject } from "../../src/cloud/cloudProjects";
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { getPersistenceState, retryLocalSaveNow, subscribeLocalSave } from "../../src/provider/mutationBus";
import { bindOpenProjectSaving } from "../../src/provider/openProjectSaving";
import { buildProjectBundle } from "../../src/provider/projectBundle";
import { createProjectSession } from "../../src/provider/projectSession";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { createProject, setCloudMapping } from "../../src/storage/projectStore";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration, claimProvider } from "../../src/stores/projectHydration";
import { getClientId, getClientType } from "../../src/sync/clientIdentity";
import { bindCloudSession } from "../../src/sync/cloudSession";
import { cancelPendingAutosync, getSyncState, manualSyncNow, setLocalBaseRevision, subscribeSyncState } from "../../src/sync/engine";
import { generateProject } from "../model/generate";

export interface CloudSyncBench {
  size: { devices: number; connections: number; bytes: number };
  /** One edit (saved locally first), then "sync now" until synced with the meta stored. */
  syncNowOnce(): Promise<{ ms: number; operations: number }>;
  /** One edit left to the autosync, until synced. */
  autosyncOnce(): Promise<number>;
  /** One action that moves every device, then "sync now" until synced. */
  moveAllOnce(): Promise<{ ms: number; operations: number }>;
  /** One edit (saved locally first), then its document saved directly by the same client. */
  directSaveOnce(): Promise<number>;
}

declare global {
  interface Window {
    __cloudSyncBench?: (email: string, password: string) => Promise<CloudSyncBench>;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };

// The local save of the edit, done at once and awaited: the engine's time is measured apart from it.
function locallySaved(): Promise<void> {
  retryLocalSaveNow();
  return new Promise((resolve, reject) => {
    const check = () => {
      const state = getPersistenceState();
      if (state.saving || state.unsaved) return;
      unsubscribe();
      if (state.failed) reject(new Error("the local save failed"));
      else resolve();
    };
    const unsubscribe = subscribeLocalSave(check);
    check();
  });
}

function synced(): Promise<void> {
  return new Promise((resolve, reject) => {
    const check = () => {
      const state = getSyncState();
      if (state.status === "synced") {
        unsubscribe();
        resolve();
      } else if (state.status === "error" || state.status === "offline" || state.status === "conflict") {
        unsubscribe();
        reject(new Error(`the save ended ${state.status}: ${state.lastError ?? ""}`));
      }
    };
    const unsubscribe = subscribeSyncState(check);
    check();
  });
}

async function start(email: string, password: string): Promise<CloudSyncBench> {
  const { error } = await backendClient().auth.signInWithPassword({ email, password });
  if (error) throw error;
  const userId = await currentCloudUserId();
  setLocalDataOwner(userId);
  const bundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
  const cloud = await createCloudProject("Bench cloud sync", bundle);
  const localId = await createProject("Bench cloud sync", bundle);
  await setCloudMapping(localId, {
    cloudProjectId: cloud.id,
    cloudRevision: cloud.cloudRevision,
    cloudOwnerId: userId,
    cloudSavedAt: Date.now(),
    cloudLinkedUserId: userId,
    cloudAccessRole: "owner",
  });
  beginProjectHydration(localId);
  hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
  const session = createProjectSession({ initialProject: bundle });
  claimProvider(session.providerId);
  bindOpenProjectSaving(localId, session.store, { page: null });
  bindCloudSession(localId, session);
  await synced();

  let edit = 0;
  let revision = cloud.cloudRevision;
  const deviceIds = bundle.devices.map((device) => device.id);
  const moveOne = () => {
    edit += 1;
    session.store.dispatch({ type: "MOVE_DEVICE", id: deviceIds[(edit * 7919) % deviceIds.length]!, x: edit, y: edit });
  };
  // An edit whose save the driver starts itself: the autosync it scheduled is called off.
  const editByHand = () => {
    moveOne();
    cancelPendingAutosync();
  };
  const timedSync = async () => {
    const startAt = performance.now();
    await manualSyncNow();
    await synced();
    revision = getSyncState().cloudRevision ?? revision;
    return performance.now() - startAt;
  };
  return {
    size: { ...SIZE, bytes: JSON.stringify(buildProjectBundle(session.store.getState())).length },
    async syncNowOnce() {
      editByHand();
      await locallySaved();
      const ms = await timedSync();
      return { ms, operations: 1 };
    },
    async autosyncOnce() {
      const startAt = performance.now();
      moveOne();
      await new Promise((r) => setTimeout(r, 10));
      await synced();
      revision = getSyncState().cloudRevision ?? revision;
      return performance.now() - startAt;
    },
    async moveAllOnce() {
      edit += 1;
      session.store.dispatch({ type: "SET_DEVICES_STYLE", ids: deviceIds, patch: { x: edit, y: edit } });
      cancelPendingAutosync();
      await locallySaved();
      const ms = await timedSync();
      return { ms, operations: deviceIds.length };
    },
    async directSaveOnce() {
      editByHand();
      await locallySaved();
      const document = buildProjectBundle(session.store.getState());
      const startAt = performance.now();
      const answer = await saveCloudProject(cloud.id, {
        name: "Bench cloud sync",
        bundle: document,
        expectedRevision: revision,
        clientId: getClientId(),
        clientType: getClientType(),
        changeSource: "manual_save",
      });
      const ms = performance.now() - startAt;
      // The session follows the revision this save made, as a merge would have it.
      revision = answer.cloudRevision;
      setLocalBaseRevision(revision);
      return ms;
    },
  };
}

window.__cloudSyncBench = start;
