// The page's one user library: a sync store for the signed-in account (in memory while nobody is
// signed in), made again whenever the account changes and installed behind `libraryStore`, with
// the browser hooks that make it sync and reload. Views reach it through `userLibrary` and the
// scope helpers below, which always talk to the current store.
import { backendClient } from "../cloud/backendClient";
import { installLibraryStore, libraryStore } from "../library/libraryStore";
import { flushAllTypeVersions, setLibraryWriteContext } from "../library/libraryWrites";
import { pageLocalStorage } from "../platform/pageValues";
import { getLibraryKvStore, isLibraryKey, type LibraryKvStore } from "../storage/libraryCache";
import { getLocalDataOwner, subscribeLocalDataOwner } from "../storage/localDataOwner";
import { accountPrefix, adoptSharedScope, memoryStorage, SIGNED_OUT_PREFIX, type LibraryStorage } from "./libraryData";
import type { LibraryTransport } from "./libraryTransport";
import { createLibrarySyncStore, type LibraryStatus, type LibrarySyncStore, type SyncResult } from "./librarySyncStore";

/** The online and page-visible hooks start a sync at most this often. */
export const WAKE_SYNC_INTERVAL_MS = 15_000;

export interface UserLibraryEnvironment {
  /** The library key-value cache, or null to use local storage. */
  kvStore(): LibraryKvStore | null;
  localStorage(): LibraryStorage | null;
  loadTransport(): Promise<LibraryTransport | null>;
  window: Pick<Window, "addEventListener" | "removeEventListener"> | null;
  document: (Pick<Document, "addEventListener" | "removeEventListener"> & { readonly visibilityState: DocumentVisibilityState }) | null;
  now(): number;
}

async function loadPageTransport(): Promise<LibraryTransport | null> {
  const { createLibraryTransport } = await import("./libraryTransport");
  try {
    return createLibraryTransport(backendClient());
  } catch (error) {
    console.warn("[librarySync] no backend for the library", error);
    return null;
  }
}

export const pageEnvironment = (): UserLibraryEnvironment => ({
  kvStore: getLibraryKvStore,
  localStorage: pageLocalStorage,
  loadTransport: loadPageTransport,
  window: typeof window === "undefined" ? null : window,
  document: typeof document === "undefined" ? null : document,
  now: () => Date.now(),
});

let environment: UserLibraryEnvironment | null = null;
let current: LibrarySyncStore = createLibrarySyncStore({ storage: memoryStorage(), prefix: SIGNED_OUT_PREFIX, accountId: null });
let unhook: () => void = () => {};
let currentAccount: string | null = null;

// Type versions are recorded in the library (account and scope) their change was made in.
setLibraryWriteContext({
  libraryKey: () => `${currentAccount ?? ""}|${current.getScope() ?? ""}`,
  userId: () => currentAccount,
});

/** The store for an account (null: signed out), with its hooks; the previous store is dropped. */
export function bindLibraryAccount(accountId: string | null, env: UserLibraryEnvironment = environment ?? pageEnvironment()): LibrarySyncStore {
  flushAllTypeVersions();
  unhook();
  current.dispose();
  currentAccount = accountId;
  const kv = env.kvStore();
  let store: LibrarySyncStore;
  if (accountId === null) {
    store = createLibrarySyncStore({ storage: memoryStorage(), prefix: SIGNED_OUT_PREFIX, accountId: null, now: env.now });
  } else {
    const storage = kv ?? env.localStorage() ?? memoryStorage();
    adoptSharedScope(storage, accountId, () => new Date(env.now()));
    store = createLibrarySyncStore({ storage, prefix: accountPrefix(accountId), accountId, loadTransport: env.loadTransport, now: env.now });
  }
  current = store;
  installLibraryStore(store.asLibraryStore());
  unhook = attachHooks(store, env, kv);
  return store;
}

function attachHooks(store: LibrarySyncStore, env: UserLibraryEnvironment, kv: LibraryKvStore | null): () => void {
  const undo: (() => void)[] = [];
  let lastWake = Number.NEGATIVE_INFINITY;
  const wake = () => {
    if (env.now() - lastWake < WAKE_SYNC_INTERVAL_MS) return;
    lastWake = env.now();
    void store.sync();
  };
  const onVisible = () => {
    if (env.document?.visibilityState === "visible") wake();
  };
  const onStorage = (event: Event) => {
    const key = (event as StorageEvent).key;
    if (key === null || key.startsWith("zunta-library-v2")) store.reloadFromStorage();
  };
  if (env.window) {
    const target = env.window;
    target.addEventListener("online", wake);
    target.addEventListener("storage", onStorage);
    undo.push(() => target.removeEventListener("online", wake), () => target.removeEventListener("storage", onStorage));
  }
  if (env.document) {
    const target = env.document;
    target.addEventListener("visibilitychange", onVisible);
    undo.push(() => target.removeEventListener("visibilitychange", onVisible));
  }
  if (kv) {
    undo.push(kv.subscribeExternal((keys) => (keys.some(isLibraryKey) ? store.reloadFromStorage() : undefined)));
    undo.push(kv.onStatus((error) => store.notePersistState(error)));
  }
  return () => undo.forEach((stop) => stop());
}

/**
 * Follows the signed-in account from now on (the page calls it once at start); answers the
 * function that stops following.
 */
export function startUserLibrary(env: UserLibraryEnvironment = pageEnvironment()): () => void {
  environment = env;
  bindLibraryAccount(getLocalDataOwner(), env);
  const stop = subscribeLocalDataOwner((owner) => bindLibraryAccount(owner, env));
  return () => {
    stop();
    unhook();
    unhook = () => {};
  };
}

/** The current store, whichever account it belongs to. Listeners survive a change of account. */
export const userLibrary: Omit<LibrarySyncStore, "instance" | "dispose" | "asLibraryStore"> = {
  setScope: (scope) => {
    if (scope !== current.getScope()) flushAllTypeVersions();
    current.setScope(scope);
  },
  getScope: () => current.getScope(),
  status: () => current.status(),
  get: (kind, id) => current.get(kind, id),
  list: (kind) => current.stableList(kind),
  stableList: (kind) => current.stableList(kind),
  put: (kind, id, data) => current.put(kind, id, data),
  putMany: (items) => current.putMany(items),
  putManyIn: (scope, items, origin) => current.putManyIn(scope, items, origin),
  hasIn: (scope, kind, id) => current.hasIn(scope, kind, id),
  remove: (kind, id) => current.remove(kind, id),
  importLegacy: (legacy, origin) => current.importLegacy(legacy, origin),
  assignUnassigned: (kind, id) => current.assignUnassigned(kind, id),
  assignAllUnassigned: () => current.assignAllUnassigned(),
  discardUnassigned: (kind, id) => current.discardUnassigned(kind, id),
  discardFailed: (kind, id) => current.discardFailed(kind, id),
  dismissImagesDropped: () => current.dismissImagesDropped(),
  resolveConflict: (kind, id, choice, scope) => current.resolveConflict(kind, id, choice, scope),
  isKnownDeleted: (kind, id, data, scope) => current.isKnownDeleted(kind, id, data, scope),
  sync: () => current.sync(),
  subscribe: (listener) => libraryStore.subscribe(listener),
  getVersion: () => libraryStore.getVersion(),
  reloadFromStorage: () => current.reloadFromStorage(),
  notePersistState: (error) => current.notePersistState(error),
  getArchive: () => current.getArchive(),
  isLegacyMigrated: () => current.isLegacyMigrated(),
  markLegacyMigrated: () => current.markLegacyMigrated(),
};

/** Sets the scope the views work in (null when they leave it) and starts a sync for a scope. */
export function setLibraryScope(scope: string | null): void {
  if (scope !== current.getScope()) flushAllTypeVersions();
  current.setScope(scope);
  if (scope !== null) void current.sync();
}

export const syncLibraryNow = (): Promise<SyncResult> => current.sync();
export const libraryStatus = (): LibraryStatus => current.status();
