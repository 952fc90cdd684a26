// The local-save scheduler of the open project. Every persistent change raises the mutation
// generation; 400 ms after the last one the whole document is written to the local project store.
// A failed write is retried after 5 s, 15 s, 60 s and then every 300 s, and stays visible in the
// save state until a later write succeeds. The session marker follows: edited on every change,
// saved only when the write covered the latest change, closed at unbinding only once the final
// write is known to have succeeded.
import { translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { isRecord } from "../model/records";
import { errorMessage } from "../platform/errorMessage";
import { issueLocalWriteGrant, type LocalWriteGrant } from "../storage/localDataOwner";
import { saveProjectBundle } from "../storage/projectStore";
import { closeSessionMarker, markSessionEdited, markSessionSaved, openSessionMarker } from "../storage/sessionMarkers";
import { installStoreSeams } from "../stores/seams";
import { syncSeams } from "./syncSeams";

export const LOCAL_SAVE_DEBOUNCE_MS = 400;
/** The wait before each retry; the last one repeats for every further failure. */
export const LOCAL_SAVE_RETRY_DELAYS_MS: readonly number[] = [5_000, 15_000, 60_000, 300_000];

export interface PersistenceState {
  /** The bound project, or null. */
  localId: string | null;
  /** A project is bound and its latest change has not been handed to a write. */
  unsaved: boolean;
  /** A project is bound and a write for it is in flight. */
  saving: boolean;
  /** A local save error is recorded. */
  failed: boolean;
}

export interface LocalSaveError {
  message: string;
  /** ISO 8601 time of the failure. */
  at: string;
}

/** The document to save, or null while saving is blocked (the save then waits for the next change). */
export type BundleBuilder = () => ProjectBundle | null;

export interface SessionMarkerHooks {
  openSessionMarker(projectId: string, name?: string | null): void;
  markSessionEdited(): void;
  markSessionSaved(): void;
  closeSessionMarker(): void;
}

interface EventSource {
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface MutationBusDependencies {
  save(localId: string, bundle: ProjectBundle, grant: LocalWriteGrant | null): Promise<void>;
  /** A write grant of the signed-in account; throws when nobody is signed in. */
  issueGrant(): LocalWriteGrant;
  markers: SessionMarkerHooks;
  /** Tells the cloud sync engine the new generation of the bound project. */
  notifyMutation(generation: number, localId: string): void;
  /** Where `pagehide` and `visibilitychange` arrive; none in tests that do not need them. */
  page?: { window: EventSource; document: EventSource & { readonly visibilityState: string } } | null;
}

export interface MutationBus {
  bindPersistence(localId: string, build: BundleBuilder, name?: string | null): void;
  unbindPersistence(): void;
  notifyPersistentMutation(): void;
  retryLocalSaveNow(): void;
  getPersistenceState(): PersistenceState;
  getGeneration(): number;
  getLocalSaveError(): LocalSaveError | null;
  subscribeLocalSave(listener: () => void): () => void;
  /** Stops timers and page listeners (tests). */
  dispose(): void;
}

/** One binding of the scheduler to a project, from `bindPersistence` to `unbindPersistence`. */
interface Binding {
  localId: string;
  build: BundleBuilder;
  grant: LocalWriteGrant | null;
  generation: number;
  /** The generation last handed to a write (taken back when that write fails). */
  saved: number;
  /** The highest generation a write has stored. */
  written: number;
  writes: Set<Promise<void>>;
}

const isQuotaExceeded = (error: unknown) => isRecord(error) && error.name === "QuotaExceededError";

function saveErrorMessage(error: unknown): string {
  if (isQuotaExceeded(error)) return translate("Spazio di archiviazione esaurito: libera spazio o esporta un backup .zunta.");
  return errorMessage(error, translate("Salvataggio locale non riuscito."));
}

export function createMutationBus(deps: MutationBusDependencies): MutationBus {
  let current: Binding | null = null;
  // The binding unbinding just ended, while no other has been bound: its final write still counts.
  let lastUnbound: Binding | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let retryCount = 0;
  let error: LocalSaveError | null = null;
  const inFlight = new Map<string, number>();
  const listeners = new Set<() => void>();
  let published: PersistenceState = { localId: null, unsaved: false, saving: false, failed: false };

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  const clearTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const schedule = (delay: number) => {
    clearTimer();
    timer = setTimeout(flush, delay);
  };

  const countWrite = (localId: string, step: number) => {
    const count = (inFlight.get(localId) ?? 0) + step;
    if (count > 0) inFlight.set(localId, count);
    else inFlight.delete(localId);
  };

  /** Whether an outcome of this binding's writes still shows in the save state. */
  const showsOutcome = (binding: Binding) => binding === current || (current === null && binding === lastUnbound);

  function succeeded(binding: Binding, claimed: number): void {
    binding.written = Math.max(binding.written, claimed);
    if (binding === current && claimed === binding.generation) deps.markers.markSessionSaved();
    if (showsOutcome(binding)) {
      retryCount = 0;
      error = null;
    }
    notify();
  }

  function failed(binding: Binding, cause: unknown): void {
    if (!showsOutcome(binding)) return;
    error = { message: saveErrorMessage(cause), at: new Date().toISOString() };
    if (binding === current) {
      const delay = LOCAL_SAVE_RETRY_DELAYS_MS[Math.min(retryCount, LOCAL_SAVE_RETRY_DELAYS_MS.length - 1)]!;
      retryCount += 1;
      schedule(delay);
    }
    notify();
  }

  function flush(): void {
    clearTimer();
    const binding = current;
    if (!binding || binding.saved === binding.generation) return;
    let bundle: ProjectBundle | null;
    try {
      bundle = binding.build();
    } catch (cause) {
      // A document that cannot be built is a failed save: retried like any other.
      failed(binding, cause);
      return;
    }
    if (bundle === null || bundle === undefined) return;
    const claimed = binding.generation;
    const previous = binding.saved;
    binding.saved = claimed;
    countWrite(binding.localId, 1);
    let write: Promise<void>;
    try {
      write = deps.save(binding.localId, bundle, binding.grant);
    } catch (cause) {
      write = Promise.reject(cause);
    }
    const settled: Promise<void> = write.then(
      () => {
        binding.writes.delete(settled);
        countWrite(binding.localId, -1);
        succeeded(binding, claimed);
      },
      (cause: unknown) => {
        binding.writes.delete(settled);
        countWrite(binding.localId, -1);
        if (binding.saved === claimed) binding.saved = previous;
        failed(binding, cause);
      },
    );
    binding.writes.add(settled);
    notify();
  }

  const onPageHide = () => flush();
  const onVisibility = () => {
    if (deps.page?.document.visibilityState === "hidden") flush();
  };
  deps.page?.window.addEventListener("pagehide", onPageHide);
  deps.page?.document.addEventListener("visibilitychange", onVisibility);

  return {
    bindPersistence(localId, build, name) {
      let grant: LocalWriteGrant | null = null;
      try {
        grant = deps.issueGrant();
      } catch {
        // Without an account no grant: every save of this binding then fails visibly.
      }
      current = { localId, build, grant, generation: 0, saved: 0, written: 0, writes: new Set() };
      lastUnbound = null;
      retryCount = 0;
      clearTimer();
      error = null;
      deps.markers.openSessionMarker(localId, name);
      notify();
    },

    unbindPersistence() {
      const binding = current;
      if (!binding) return;
      flush();
      const unsaved = binding.saved !== binding.generation;
      current = null;
      lastUnbound = binding;
      clearTimer();
      retryCount = 0;
      notify();
      // With a change left unsaved the marker stays, so that the next start reports the session.
      if (unsaved) return;
      const final = binding.generation;
      void Promise.allSettled([...binding.writes]).then(() => {
        if (current === null && lastUnbound === binding && binding.written === final) deps.markers.closeSessionMarker();
      });
    },

    notifyPersistentMutation() {
      const binding = current;
      if (!binding) return;
      binding.generation += 1;
      deps.markers.markSessionEdited();
      schedule(LOCAL_SAVE_DEBOUNCE_MS);
      deps.notifyMutation(binding.generation, binding.localId);
      notify();
    },

    retryLocalSaveNow() {
      retryCount = 0;
      flush();
    },

    getPersistenceState() {
      const next: PersistenceState = {
        localId: current?.localId ?? null,
        unsaved: current !== null && current.saved !== current.generation,
        saving: current !== null && (inFlight.get(current.localId) ?? 0) > 0,
        failed: error !== null,
      };
      const same = (Object.keys(next) as (keyof PersistenceState)[]).every((key) => next[key] === published[key]);
      if (!same) published = next;
      return published;
    },

    getGeneration: () => current?.generation ?? 0,

    getLocalSaveError: () => error,

    subscribeLocalSave(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    dispose() {
      clearTimer();
      deps.page?.window.removeEventListener("pagehide", onPageHide);
      deps.page?.document.removeEventListener("visibilitychange", onVisibility);
    },
  };
}

const page = typeof window !== "undefined" && typeof document !== "undefined" ? { window, document } : null;

const bus = createMutationBus({
  save: saveProjectBundle,
  issueGrant: issueLocalWriteGrant,
  markers: { openSessionMarker, markSessionEdited, markSessionSaved, closeSessionMarker },
  notifyMutation: (generation, localId) => syncSeams().notifyMutation(generation, localId),
  page,
});

export const bindPersistence = bus.bindPersistence;
export const unbindPersistence = bus.unbindPersistence;
export const notifyPersistentMutation = bus.notifyPersistentMutation;
export const retryLocalSaveNow = bus.retryLocalSaveNow;
export const getPersistenceState = bus.getPersistenceState;
export const getGeneration = bus.getGeneration;
export const getLocalSaveError = bus.getLocalSaveError;
export const subscribeLocalSave = bus.subscribeLocalSave;

// Catalog store changes schedule the save themselves.
installStoreSeams({ notifyPersistentMutation });
