// What the frame does for local saving while a project is open: bind the scheduler with the
// guarded document, tell it of every change of the history, and besides the scheduler write the
// document every 60 s and before the page unloads. Catalog stores tell the scheduler themselves.
import { issueLocalWriteGrant, type LocalWriteGrant } from "../storage/localDataOwner";
import { saveProjectBundle } from "../storage/projectStore";
import type { ProjectStore } from "../project/store";
import { guardedBundle } from "../stores/projectHydration";
import { bindPersistence, getGeneration, notifyPersistentMutation, unbindPersistence } from "./mutationBus";
import { buildProjectBundle } from "./projectBundle";

export const PERIODIC_SAVE_MS = 60_000;

type HistorySource = Pick<ProjectStore, "getState" | "getSnapshot" | "subscribe">;

interface UnloadEvents {
  addEventListener(type: "beforeunload", listener: () => void): void;
  removeEventListener(type: "beforeunload", listener: () => void): void;
}

/** Binds local saving of the open project to its store; answers the function that unbinds it. */
export function bindOpenProjectSaving(projectId: string, store: HistorySource, options: { name?: string | null; page?: UnloadEvents | null } = {}): () => void {
  const build = () => guardedBundle(projectId, () => buildProjectBundle(store.getState()));
  bindPersistence(projectId, build, options.name);

  let version = store.getSnapshot().history.changeVersion;
  const unsubscribe = store.subscribe(() => {
    const next = store.getSnapshot().history.changeVersion;
    if (next === version) return;
    version = next;
    notifyPersistentMutation();
  });

  let grant: LocalWriteGrant | null = null;
  try {
    grant = issueLocalWriteGrant();
  } catch {
    // Nobody signed in: the direct saves fail like the scheduler's.
  }
  // The generation (history and catalog changes alike) of the last direct save: an unchanged
  // document is not written again. A failed save is forgotten, so the next one tries again.
  let written: number | null = null;
  const saveNow = () => {
    const generation = getGeneration();
    if (generation === written) return;
    const bundle = build();
    if (!bundle) return;
    written = generation;
    // The scheduler keeps the state and reports failures; a direct save is a spare copy.
    saveProjectBundle(projectId, bundle, grant).catch(() => {
      if (written === generation) written = null;
    });
  };
  const periodic = setInterval(saveNow, PERIODIC_SAVE_MS);
  const page = options.page === undefined ? (typeof window === "undefined" ? null : window) : options.page;
  page?.addEventListener("beforeunload", saveNow);

  return () => {
    clearInterval(periodic);
    page?.removeEventListener("beforeunload", saveNow);
    unsubscribe();
    unbindPersistence();
  };
}
