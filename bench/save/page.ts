// The page of the save benchmark, built and run in Chromium by save.bench.ts. It opens a large
// generated project the way the page opens one (real IndexedDB, hydrated stores, the open
// project's saving wired to its store) and offers two measured steps to the driver.
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { splitProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { createProjectStore } from "../../src/project/store";
import { getPersistenceState, retryLocalSaveNow, subscribeLocalSave } from "../../src/provider/mutationBus";
import { bindOpenProjectSaving } from "../../src/provider/openProjectSaving";
import { buildProjectBundle } from "../../src/provider/projectBundle";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { createProject } from "../../src/storage/projectStore";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration, claimProvider } from "../../src/stores/projectHydration";
import { generateProject } from "../model/generate";

export interface SaveTiming {
  /** The edit through the dispatch pipeline, the scheduler told of it. */
  dispatchMs: number;
  /** Building the document and starting its write. */
  flushMs: number;
  /** Until the write's transaction completed: the ownership check, the database's copy, the commit. */
  writeMs: number;
  totalMs: number;
}

export interface SaveBench {
  size: { devices: number; connections: number; bytes: number };
  /** One edit until its document is stored, the 400 ms wait left out. */
  saveOnce(): Promise<SaveTiming>;
  /** The same document put into a database with nothing else around it. */
  rawPutOnce(): Promise<number>;
}

declare global {
  interface Window {
    __saveBench?: Promise<SaveBench>;
  }
}

const SIZE = { devices: 5_000, connections: 20_000 };

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error!);
  });
}

async function rawDatabase(): Promise<IDBDatabase> {
  const open = indexedDB.open("zunta-bench-raw", 1);
  open.onupgradeneeded = () => open.result.createObjectStore("projectData", { keyPath: "id" });
  return request(open);
}

function settled(): Promise<void> {
  return new Promise((resolve, reject) => {
    const check = () => {
      const state = getPersistenceState();
      if (state.saving || state.unsaved) return;
      unsubscribe();
      if (state.failed) reject(new Error("the save failed"));
      else resolve();
    };
    const unsubscribe = subscribeLocalSave(check);
    check();
  });
}

async function start(): Promise<SaveBench> {
  setLocalDataOwner("user-bench");
  const bundle = normalizeProjectBundle(generateProject(SIZE), { liveRackUnits });
  const id = await createProject("Bench", bundle);
  beginProjectHydration(id);
  hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
  const store = createProjectStore({ initialProject: bundle });
  claimProvider("prov-bench");
  bindOpenProjectSaving(id, store, { page: null });
  const raw = await rawDatabase();

  let edit = 0;
  const deviceIds = bundle.devices.map((device) => device.id);
  return {
    size: { ...SIZE, bytes: JSON.stringify(buildProjectBundle(store.getState())).length },
    async saveOnce() {
      edit += 1;
      const start = performance.now();
      store.dispatch({ type: "MOVE_DEVICE", id: deviceIds[(edit * 7919) % deviceIds.length]!, x: edit, y: edit });
      const dispatched = performance.now();
      // Where the 400 ms timer would fire.
      retryLocalSaveNow();
      const flushed = performance.now();
      await settled();
      const done = performance.now();
      return { dispatchMs: dispatched - start, flushMs: flushed - dispatched, writeMs: done - flushed, totalMs: done - start };
    },
    async rawPutOnce() {
      const document = buildProjectBundle(store.getState());
      const start = performance.now();
      const tx = raw.transaction("projectData", "readwrite");
      tx.objectStore("projectData").put({ id, data: document });
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = tx.onabort = () => reject(tx.error ?? new Error("transaction aborted"));
      });
      return performance.now() - start;
    },
  };
}

window.__saveBench = start();
