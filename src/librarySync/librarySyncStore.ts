// The synchronised user library: entries per scope kept in browser storage, edited locally first
// and reconciled with the backend in the background. One instance per signed-in account (see
// userLibrary.ts); this module is plain over its injected storage, transport and clock.
import { translate } from "../i18n";
import { stripLibraryImages } from "../library/deviceImages";
import { nextLibraryStoreInstance, type LibraryListEntry, type LibraryStore } from "../library/libraryStore";
import type { AnyRecord } from "../model/records";
import {
  contentHash,
  entryKey,
  isLibraryScope,
  isValidLibraryEntry,
  legacyItems,
  LIBRARY_KINDS,
  pushArchive,
  readArchive,
  readLegacyLibrary,
  readMeta,
  readScopeRecord,
  readUnassigned,
  sameContent,
  splitEntryKey,
  storageKeys,
  writeArchive,
  writeScopeRecord,
  writeUnassigned,
  type ArchiveItem,
  type ArchiveReason,
  type LegacyLibrary,
  type LibraryConflictType,
  type LibraryEntry,
  type LibraryFlag,
  type LibraryKind,
  type LibraryMeta,
  type LibraryOrigin,
  type LibraryStorage,
  type ServerCopy,
} from "./libraryData";
import type { LibraryTransport } from "./libraryTransport";
import { reconcileKey, syncedFrom, type PushOperation } from "./reconcile";

export const SYNC_DEBOUNCE_MS = 400;
export const SYNC_ROUNDS = 4;
export const MISSING_FETCH_LIMIT = 200;

export interface LibraryError {
  scope: string;
  code: string;
  message: string;
  at: number;
}

export interface LibraryStatus {
  scope: string | null;
  syncEnabled: boolean;
  scopeSynced: boolean;
  pending: { new: number; modified: number; deleted: number };
  conflicts: { scope: string; kind: LibraryKind; id: string; type: LibraryConflictType; local: AnyRecord | null; remote: AnyRecord | null }[];
  unassigned: { kind: LibraryKind; id: string; data: AnyRecord; origin?: LibraryOrigin; flag?: LibraryFlag }[];
  failed: { kind: LibraryKind; id: string; state: LibraryEntry["state"]; code: string; message: string; at: number }[];
  imagesDropped: { kind: LibraryKind; id: string; at: number }[];
  lastSyncAt: number | null;
  lastError: LibraryError | null;
  persistError: { at: number; message: string } | null;
  archived: number;
}

export type SyncResult = { skipped: true } | { skipped: false; error?: LibraryError };

export interface LibraryItem {
  kind: LibraryKind;
  id: string;
  data: AnyRecord;
}

export interface LibrarySyncStore {
  readonly instance: number;
  setScope(scope: string | null): void;
  getScope(): string | null;
  status(): LibraryStatus;
  get(kind: LibraryKind, id: string): AnyRecord | undefined;
  list(kind: LibraryKind): readonly LibraryListEntry[];
  stableList(kind: LibraryKind): readonly LibraryListEntry[];
  put(kind: LibraryKind, id: string, data: AnyRecord): boolean;
  putMany(items: readonly LibraryItem[]): number;
  putManyIn(scope: string, items: readonly LibraryItem[], origin?: LibraryOrigin): number;
  hasIn(scope: string, kind: LibraryKind, id: string): boolean;
  remove(kind: LibraryKind, id: string): void;
  importLegacy(legacy: LegacyLibrary, origin?: LibraryOrigin): number;
  assignUnassigned(kind: LibraryKind, id: string): boolean;
  assignAllUnassigned(): number;
  discardUnassigned(kind: LibraryKind, id: string): void;
  discardFailed(kind: LibraryKind, id: string): void;
  dismissImagesDropped(): void;
  resolveConflict(kind: LibraryKind, id: string, choice: "local" | "remote", scope?: string): boolean;
  isKnownDeleted(kind: LibraryKind, id: string, data: unknown, scope: string): boolean;
  sync(): Promise<SyncResult>;
  subscribe(listener: () => void): () => void;
  getVersion(): number;
  reloadFromStorage(): void;
  notePersistState(error: Error | null): void;
  getArchive(): readonly ArchiveItem[];
  isLegacyMigrated(): boolean;
  markLegacyMigrated(): void;
  /** Stops the store's timer; a store replaced by another is disposed. */
  dispose(): void;
  /** What `installLibraryStore` takes: the same store, with `list` keeping its arrays. */
  asLibraryStore(): LibraryStore;
}

export interface LibrarySyncStoreOptions {
  storage: LibraryStorage;
  /** The storage keys' prefix (the account's, the signed-out one, or the default). */
  prefix: string;
  /** The signed-in account, the author of inserted rows; null signed out. */
  accountId: string | null;
  /** Loads the backend calls on first use; null (or none given) means there is no backend. */
  loadTransport?: () => Promise<LibraryTransport | null>;
  /** When given, the older versions' keys are imported from this storage once. */
  legacyStorage?: Pick<LibraryStorage, "getItem"> | null;
  now?: () => number;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

interface ScopeState {
  scope: string;
  entries: Map<string, LibraryEntry>;
  deleted: Map<string, Set<string>>;
}

class PushStopped extends Error {
  constructor(readonly cause: unknown) {
    super("push stopped");
  }
}

const log = (message: string, ...rest: unknown[]) => console.warn(`[librarySync] ${message}`, ...rest);

const hasFlag = (entry: LibraryEntry, flag: "failed" | "differsFrom" | "staleDeleted") => entry.flag !== undefined && flag in entry.flag;

function withoutFlag(entry: LibraryEntry, flag: "failed" | "differsFrom" | "staleDeleted"): LibraryEntry {
  if (!hasFlag(entry, flag)) return entry;
  const { flag: _dropped, ...rest } = entry;
  return rest;
}

function errorFacts(error: unknown): { code: string; message: string; pgCode: string | null } {
  const facts = (typeof error === "object" && error !== null ? error : {}) as { code?: unknown; kind?: unknown; message?: unknown; pgCode?: unknown };
  const code = typeof facts.code === "string" ? facts.code : typeof facts.kind === "string" ? facts.kind : "unknown";
  const message = typeof facts.message === "string" ? facts.message : String(error);
  return { code, message, pgCode: typeof facts.pgCode === "string" ? facts.pgCode : null };
}

// Refusals no retry overcomes: bad values (class 22) and broken constraints (class 23) other than
// a key that exists, which another round resolves.
const isPermanent = (pgCode: string | null) => pgCode !== null && (pgCode.startsWith("22") || pgCode.startsWith("23")) && pgCode !== "23505";

export function createLibrarySyncStore(options: LibrarySyncStoreOptions): LibrarySyncStore {
  const { storage, accountId } = options;
  const keys = storageKeys(options.prefix);
  const now = options.now ?? Date.now;
  const setTimer = options.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const clearTimer = options.clearTimer ?? ((handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>));
  const instance = nextLibraryStoreInstance();

  let changes = 0;
  const listeners = new Set<() => void>();
  const scopes = new Map<string, ScopeState>();
  const pulled = new Set<string>();
  let unassigned = new Map<string, LibraryEntry>();
  let archive: ArchiveItem[] = [];
  let meta: LibraryMeta = { lastScope: null, legacyMigratedAt: null };
  let current: string | null = null;
  let syncEnabled = false;
  let lastSyncAt: number | null = null;
  let lastError: LibraryError | null = null;
  let persistError: { at: number; message: string } | null = null;
  let imagesDropped: { kind: LibraryKind; id: string; at: number }[] = [];
  const lists = new Map<LibraryKind, readonly LibraryListEntry[]>();
  const stableLists = new Map<LibraryKind, readonly LibraryListEntry[]>();
  let timer: unknown = null;
  let disposed = false;
  let running: Promise<SyncResult> | null = null;
  let followUp = false;
  let reloadPending = false;
  let transport: Promise<LibraryTransport | null> | null = null;

  // --- storage ---------------------------------------------------------------------------

  function read(key: string): string | null {
    try {
      return storage.getItem(key);
    } catch {
      return null;
    }
  }

  function write(key: string, value: string): boolean {
    try {
      storage.setItem(key, value);
      return true;
    } catch (error) {
      persistError = { at: now(), message: error instanceof Error ? error.message : String(error) };
      log("persist failed (storage full/unavailable) — changes still apply for this session", error);
      return false;
    }
  }

  function loadScope(scope: string): ScopeState {
    let state = scopes.get(scope);
    if (!state) {
      const record = readScopeRecord(read(keys.scope(scope)), scope);
      state = { scope, entries: new Map(record.entries.map((entry) => [entryKey(entry.kind, entry.id), entry])), deleted: record.deleted };
      scopes.set(scope, state);
    }
    return state;
  }

  function saveScope(state: ScopeState): void {
    const saved = write(keys.scope(state.scope), writeScopeRecord({ scope: state.scope, entries: [...state.entries.values()], deleted: state.deleted }));
    if (saved) persistError = null;
  }

  const saveUnassigned = () => write(keys.unassigned, writeUnassigned(unassigned.values()));
  const saveArchive = () => write(keys.archive, writeArchive(archive));
  const saveMeta = () => write(keys.meta, JSON.stringify(meta));

  function loadShared(): void {
    unassigned = new Map(readUnassigned(read(keys.unassigned)).map((entry) => [entryKey(entry.kind, entry.id), entry]));
    archive = readArchive(read(keys.archive));
    meta = readMeta(read(keys.meta));
  }

  // --- changes ---------------------------------------------------------------------------

  function changed(local: boolean): void {
    changes += 1;
    lists.clear();
    if (local) scheduleSync();
    for (const listener of [...listeners]) listener();
  }

  function scheduleSync(): void {
    if (!syncEnabled || disposed) return;
    if (timer !== null) clearTimer(timer);
    timer = setTimer(() => {
      timer = null;
      void sync();
    }, SYNC_DEBOUNCE_MS);
  }

  function archiveData(kind: LibraryKind, id: string, data: AnyRecord | null, reason: ArchiveReason, scope: string | null): void {
    archive = pushArchive(archive, { kind, id, data, reason, scope, at: now() });
    saveArchive();
  }

  // --- reading ---------------------------------------------------------------------------

  function visible(entry: LibraryEntry): AnyRecord | undefined {
    if (entry.state === "deleted") return undefined;
    if (entry.state === "conflict" && entry.conflict?.type === "delete_vs_remote_edit") return entry.conflict.remote?.data;
    return entry.data ?? undefined;
  }

  function visibleIn(state: ScopeState, key: string): AnyRecord | undefined {
    const entry = state.entries.get(key);
    return entry ? visible(entry) : undefined;
  }

  function get(kind: LibraryKind, id: string): AnyRecord | undefined {
    const key = entryKey(kind, id);
    if (current !== null) {
      const entry = loadScope(current).entries.get(key);
      if (entry) return visible(entry);
    }
    const loose = unassigned.get(key);
    return loose && !hasFlag(loose, "staleDeleted") ? (loose.data ?? undefined) : undefined;
  }

  function list(kind: LibraryKind): readonly LibraryListEntry[] {
    const cached = lists.get(kind);
    if (cached) return cached;
    const out: LibraryListEntry[] = [];
    const state = current !== null ? loadScope(current) : null;
    for (const entry of state?.entries.values() ?? []) {
      if (entry.kind !== kind) continue;
      const data = visible(entry);
      if (data) out.push({ id: entry.id, data });
    }
    for (const [key, entry] of unassigned) {
      if (entry.kind !== kind || !entry.data || hasFlag(entry, "staleDeleted") || state?.entries.has(key)) continue;
      out.push({ id: entry.id, data: entry.data });
    }
    lists.set(kind, out);
    return out;
  }

  function stableList(kind: LibraryKind): readonly LibraryListEntry[] {
    const next = list(kind);
    const previous = stableLists.get(kind);
    if (previous && previous.length === next.length && previous.every((item, i) => item.id === next[i]!.id && item.data === next[i]!.data)) return previous;
    stableLists.set(kind, next);
    return next;
  }

  // --- local edits -----------------------------------------------------------------------

  function localEdit(state: ScopeState, kind: LibraryKind, id: string, data: AnyRecord, origin: LibraryOrigin): void {
    const key = entryKey(kind, id);
    const existing = state.entries.get(key);
    let next: LibraryEntry;
    if (!existing) {
      next = { kind, id, state: "new", data, token: null, base: null, conflict: null, at: now(), origin };
    } else if (existing.state === "new") {
      next = { ...existing, data, at: now(), origin: origin === "edit" ? "edit" : existing.origin };
    } else if (existing.state === "conflict" && existing.conflict) {
      const conflict = existing.conflict.type === "delete_vs_remote_edit" ? { type: "edit_edit" as const, remote: existing.conflict.remote } : existing.conflict;
      next = { ...existing, data, at: now(), conflict };
    } else if (existing.base && sameContent(existing.base.data, data)) {
      next = { ...existing, state: "synced", data, token: existing.base.token, conflict: null, at: now() };
    } else {
      next = { ...existing, state: "modified", data, conflict: null, at: now() };
    }
    state.entries.set(key, withoutFlag(next, "failed"));
  }

  function put(kind: LibraryKind, id: string, data: AnyRecord): boolean {
    if (!isValidLibraryEntry(kind, id, data)) {
      log(`put ignored: invalid entry ${String(kind)}/${String(id)}`);
      return false;
    }
    store([{ kind, id, data }], "edit");
    return true;
  }

  // Into the current scope, or as unassigned entries without one.
  function store(items: readonly LibraryItem[], origin: LibraryOrigin): number {
    const valid = items.filter((item) => isValidLibraryEntry(item.kind, item.id, item.data));
    if (valid.length === 0) return 0;
    if (current !== null) {
      const state = loadScope(current);
      let looseRemoved = false;
      for (const { kind, id, data } of valid) {
        localEdit(state, kind, id, structuredClone(data), origin);
        looseRemoved = unassigned.delete(entryKey(kind, id)) || looseRemoved;
      }
      saveScope(state);
      if (looseRemoved) saveUnassigned();
    } else {
      for (const { kind, id, data } of valid) {
        unassigned.set(entryKey(kind, id), { kind, id, state: "unassigned", data: structuredClone(data), token: null, base: null, conflict: null, at: now(), origin: origin === "edit" ? "no-scope" : origin });
      }
      saveUnassigned();
    }
    changed(true);
    return valid.length;
  }

  function putManyIn(scope: string, items: readonly LibraryItem[], origin: LibraryOrigin = "edit"): number {
    if (!isLibraryScope(scope)) {
      log(`putManyIn ignored: invalid scope ${String(scope)}`);
      return 0;
    }
    const valid = items.filter((item) => isValidLibraryEntry(item.kind, item.id, item.data));
    if (valid.length === 0) return 0;
    const state = loadScope(scope);
    let looseRemoved = false;
    for (const { kind, id, data } of valid) {
      localEdit(state, kind, id, structuredClone(data), origin);
      if (scope === current) looseRemoved = unassigned.delete(entryKey(kind, id)) || looseRemoved;
    }
    saveScope(state);
    if (looseRemoved) saveUnassigned();
    changed(true);
    return valid.length;
  }

  function remove(kind: LibraryKind, id: string): void {
    const key = entryKey(kind, id);
    let touched = false;
    const loose = unassigned.get(key);
    if (loose) {
      archiveData(kind, id, loose.data, "reset", null);
      unassigned.delete(key);
      saveUnassigned();
      touched = true;
    }
    const state = current !== null ? loadScope(current) : null;
    const entry = state?.entries.get(key);
    if (state && entry) {
      const type = entry.conflict?.type;
      if (entry.state === "new" || (entry.state === "conflict" && (type === "edit_vs_remote_delete" || type === "recreate_vs_deleted" || !entry.conflict?.remote))) {
        archiveData(kind, id, entry.data, "reset", state.scope);
        state.entries.delete(key);
        touched = true;
      } else if (entry.state === "conflict" && (type === "edit_edit" || type === "create_create")) {
        archiveData(kind, id, entry.data, "reset", state.scope);
        state.entries.set(key, { ...entry, data: null, conflict: { type: "delete_vs_remote_edit", remote: entry.conflict?.remote ?? null }, at: now() });
        touched = true;
      } else if (entry.state === "synced" || entry.state === "modified") {
        state.entries.set(key, { ...entry, state: "deleted", data: null, conflict: null, at: now() });
        touched = true;
      }
      if (touched) saveScope(state);
    }
    if (touched) changed(true);
  }

  function importLegacy(legacy: LegacyLibrary, origin: LibraryOrigin = "legacy-cache"): number {
    let added = 0;
    for (const kind of LIBRARY_KINDS) {
      for (const { id, data } of legacyItems(kind, legacy[kind])) {
        const key = entryKey(kind, id);
        if (unassigned.has(key) || !isValidLibraryEntry(kind, id, data)) continue;
        unassigned.set(key, { kind, id, state: "unassigned", data: structuredClone(data), token: null, base: null, conflict: null, at: now(), origin });
        added += 1;
      }
    }
    if (added > 0) {
      saveUnassigned();
      changed(false);
    }
    return added;
  }

  function assign(kind: LibraryKind, id: string): boolean {
    if (current === null) return false;
    const key = entryKey(kind, id);
    const loose = unassigned.get(key);
    if (!loose?.data) return false;
    const state = loadScope(current);
    const shown = visibleIn(state, key);
    if (shown !== undefined && !sameContent(shown, loose.data)) archiveData(kind, id, shown, "replaced_by_assign", state.scope);
    localEdit(state, kind, id, structuredClone(loose.data), "assign");
    unassigned.delete(key);
    return true;
  }

  function finishAssigning(): void {
    if (current !== null) saveScope(loadScope(current));
    saveUnassigned();
    changed(true);
  }

  function resolveConflict(kind: LibraryKind, id: string, choice: "local" | "remote", scope: string | null = current): boolean {
    if (scope === null || !isLibraryScope(scope)) return false;
    const state = loadScope(scope);
    const key = entryKey(kind, id);
    const entry = state.entries.get(key);
    if (!entry || entry.state !== "conflict" || !entry.conflict) return false;
    const { type, remote } = entry.conflict;
    const discardLocal = () => {
      if (entry.data) archiveData(kind, id, entry.data, "conflict_discarded_local", scope);
    };
    if (!remote && (type === "edit_edit" || type === "create_create" || type === "delete_vs_remote_edit")) {
      discardLocal();
      state.entries.delete(key);
    } else if (choice === "local") {
      if (type === "edit_vs_remote_delete" || type === "recreate_vs_deleted") {
        state.entries.set(key, { ...entry, state: "new", base: null, token: null, conflict: null, origin: "confirmed", at: now() });
      } else if (type === "delete_vs_remote_edit" && remote) {
        state.entries.set(key, { ...entry, state: "deleted", data: null, base: { data: remote.data, token: remote.token }, token: remote.token, conflict: null, at: now() });
      } else if (remote) {
        state.entries.set(
          key,
          sameContent(entry.data, remote.data)
            ? syncedFrom(kind, id, remote, now())
            : { ...entry, state: "modified", base: { data: remote.data, token: remote.token }, token: remote.token, conflict: null, at: now() },
        );
      }
    } else {
      discardLocal();
      if (type === "edit_vs_remote_delete" || type === "recreate_vs_deleted" || !remote) state.entries.delete(key);
      else state.entries.set(key, syncedFrom(kind, id, remote, now()));
    }
    saveScope(state);
    changed(true);
    return true;
  }

  // --- pull and push ---------------------------------------------------------------------

  async function pull(scope: string, backend: LibraryTransport): Promise<PushOperation[]> {
    const { rows, tombstones } = await backend.fetchScope(scope);
    const remote = new Map<string, ServerCopy>();
    for (const row of rows) if (row.id !== "__proto__") remote.set(entryKey(row.kind, row.id), { data: row.data, token: row.token });

    const state = loadScope(scope);
    const untouched = new Set<string>();
    let fetched = 0;
    for (const [key, entry] of [...state.entries]) {
      if (!entry.base || remote.has(key)) continue;
      if (fetched >= MISSING_FETCH_LIMIT) {
        untouched.add(key);
        continue;
      }
      fetched += 1;
      const found = await backend.fetchEntry(scope, entry.kind, entry.id);
      if (found) remote.set(key, found);
    }

    const deleted = new Map<string, Set<string>>();
    for (const tombstone of tombstones) {
      const key = entryKey(tombstone.kind, tombstone.id);
      let hashes = deleted.get(key);
      if (!hashes) deleted.set(key, (hashes = new Set()));
      hashes.add(contentHash(tombstone.data));
    }
    state.deleted = deleted;

    const operations: PushOperation[] = [];
    for (const key of new Set([...state.entries.keys(), ...remote.keys()])) {
      if (untouched.has(key)) continue;
      const parts = splitEntryKey(key);
      if (!parts) continue;
      try {
        const result = reconcileKey({ ...parts, entry: state.entries.get(key), remote: remote.get(key), tombstones: deleted.get(key) }, now());
        if (result.archived) archiveData(result.archived.kind, result.archived.id, result.archived.data, result.archived.reason, scope);
        if (result.entry) state.entries.set(key, result.entry);
        else state.entries.delete(key);
        if (result.push) operations.push(result.push);
      } catch (error) {
        log(`could not reconcile ${parts.kind}/${parts.id}; left untouched`, error);
      }
    }

    for (const [key, loose] of [...unassigned]) {
      const shown = visibleIn(state, key);
      let next: LibraryEntry | null = loose;
      if (shown !== undefined) {
        next = sameContent(shown, loose.data) ? null : { ...loose, flag: { differsFrom: scope } };
      } else if (!state.entries.has(key) && deleted.get(key)?.has(contentHash(loose.data))) {
        next = { ...loose, flag: { staleDeleted: scope } };
      } else if (loose.flag && ("differsFrom" in loose.flag ? loose.flag.differsFrom : "staleDeleted" in loose.flag ? loose.flag.staleDeleted : null) === scope) {
        const { flag: _stale, ...rest } = loose;
        next = rest;
      }
      if (next === null) unassigned.delete(key);
      else unassigned.set(key, next);
    }

    saveScope(state);
    saveUnassigned();
    pulled.add(scope);
    changed(false);
    return operations;
  }

  function flagFailed(state: ScopeState, key: string, code: string, message: string): void {
    const entry = state.entries.get(key);
    if (!entry) return;
    state.entries.set(key, { ...entry, flag: { failed: { code, message: message.slice(0, 200), at: now() } } });
    log(`${entry.kind}/${entry.id} cannot be stored and was skipped`);
  }

  // After a write the server took: the sent data with the new token is the base.
  function written(state: ScopeState, key: string, kind: LibraryKind, id: string, sent: AnyRecord, token: string): boolean {
    const base = { data: sent, token };
    const entry = state.entries.get(key);
    if (!entry) {
      // Removed here meanwhile: the server's copy is deleted next round.
      state.entries.set(key, { kind, id, state: "deleted", data: null, token, base, conflict: null, at: now() });
      return true;
    }
    if (entry.state === "deleted") state.entries.set(key, { ...entry, base, token });
    else if (sameContent(entry.data, sent)) {
      // The data object stays the same, so lists that hold it stay the same too.
      const data = entry.data ?? sent;
      state.entries.set(key, { kind, id, state: "synced", data, token, base: { data, token }, conflict: null, at: entry.at });
    }
    else state.entries.set(key, { ...entry, state: "modified", base, token });
    return false;
  }

  // Answers whether another round is needed.
  async function pushOne(scope: string, operation: PushOperation, backend: LibraryTransport): Promise<boolean> {
    const state = loadScope(scope);
    const { kind, id } = operation;
    const key = entryKey(kind, id);
    const wanted = operation.type === "insert" ? "new" : operation.type === "update" ? "modified" : "deleted";
    const entry = state.entries.get(key);
    if (!entry || entry.state !== wanted) return false;

    if (operation.type === "delete") {
      const outcome = await backend.removeEntry(scope, kind, id, operation.token);
      if ("failure" in outcome) return true;
      const latest = state.entries.get(key);
      if (!latest || latest.state === "deleted") state.entries.delete(key);
      else state.entries.set(key, { ...latest, state: "new", base: null, token: null, conflict: null });
      return false;
    }

    const sent = entry.data ?? {};
    let outcome =
      operation.type === "insert"
        ? await backend.insertEntry(scope, kind, id, sent, accountId ?? "", { lift: operation.lift })
        : await backend.updateEntry(scope, kind, id, sent, operation.token);
    if ("failure" in outcome && outcome.failure === "refused") {
      const latest = state.entries.get(key);
      if (latest?.origin === "confirmed") {
        outcome = await backend.insertEntry(scope, kind, id, latest.data ?? sent, accountId ?? "", { lift: true });
      } else {
        if (latest && latest.state === "new") state.entries.set(key, { ...latest, state: "conflict", conflict: { type: "recreate_vs_deleted", remote: null } });
        return false;
      }
    }
    if ("token" in outcome) return written(state, key, kind, id, sent, outcome.token);
    if (outcome.failure === "image_ref_invalid") {
      const latest = state.entries.get(key);
      if (!latest || !sameContent(latest.data, sent)) return true;
      const stripped = latest.data ? stripLibraryImages(latest.data) : latest.data;
      if (stripped && stripped !== latest.data) {
        state.entries.set(key, { ...latest, data: stripped });
        imagesDropped = [...imagesDropped.filter((item) => item.kind !== kind || item.id !== id), { kind, id, at: now() }];
        return true;
      }
      flagFailed(state, key, "image_ref_invalid", "library_image_ref_invalid");
      return false;
    }
    // `exists`, `stale`, or `refused` again: the next pull tells what the server holds.
    return true;
  }

  async function push(scope: string, operations: readonly PushOperation[], backend: LibraryTransport): Promise<boolean> {
    let again = false;
    const state = loadScope(scope);
    try {
      for (const operation of operations) {
        try {
          again = (await pushOne(scope, operation, backend)) || again;
        } catch (error) {
          const { message, pgCode } = errorFacts(error);
          if (!isPermanent(pgCode)) throw new PushStopped(error);
          flagFailed(state, entryKey(operation.kind, operation.id), pgCode ?? "unknown", message);
        }
      }
    } finally {
      saveScope(state);
      changed(false);
    }
    return again;
  }

  function recordError(scope: string, error: unknown): LibraryError {
    const { code, message } = errorFacts(error);
    lastError = { scope, code, message, at: now() };
    return lastError;
  }

  async function runSync(): Promise<SyncResult> {
    const scope = current;
    if (scope === null || !syncEnabled || disposed) return { skipped: true };
    transport ??= (options.loadTransport?.() ?? Promise.resolve(null)).catch((error: unknown) => {
      transport = null;
      throw error;
    });
    let backend: LibraryTransport | null;
    try {
      backend = await transport;
    } catch (error) {
      recordError(scope, error);
      log("sync failed, staying on local state", error);
      changed(false);
      return { skipped: false, error: lastError! };
    }
    if (!backend) return { skipped: true };
    lastError = null;
    try {
      let settled = false;
      for (let round = 0; round < SYNC_ROUNDS && !settled; round += 1) {
        const operations = await pull(scope, backend);
        settled = operations.length === 0 || !(await push(scope, operations, backend));
      }
      if (settled) {
        lastSyncAt = now();
      } else {
        lastError = { scope, code: "unsettled", message: translate("Il cloud ha continuato a cambiare durante la sincronizzazione: verrà ritentata."), at: now() };
      }
      changed(false);
      return lastError ? { skipped: false, error: lastError } : { skipped: false };
    } catch (thrown) {
      const error = thrown instanceof PushStopped ? thrown.cause : thrown;
      recordError(scope, error);
      log("sync failed, staying on local state", error);
      changed(false);
      return { skipped: false, error: lastError! };
    }
  }

  function sync(): Promise<SyncResult> {
    if (running) {
      followUp = true;
      return running;
    }
    const run = runSync().finally(() => {
      running = null;
      if (reloadPending) {
        reloadPending = false;
        reloadFromStorage();
      }
      if (followUp) {
        followUp = false;
        void sync();
      }
    });
    running = run;
    return run;
  }

  function reloadFromStorage(): void {
    if (running) {
      reloadPending = true;
      return;
    }
    const loaded = [...scopes.keys()];
    scopes.clear();
    for (const scope of loaded) loadScope(scope);
    loadShared();
    changed(false);
  }

  // --- status ----------------------------------------------------------------------------

  function status(): LibraryStatus {
    const pending = { new: 0, modified: 0, deleted: 0 };
    const failed: LibraryStatus["failed"] = [];
    if (current !== null) {
      for (const entry of loadScope(current).entries.values()) {
        if (entry.state === "new" || entry.state === "modified" || entry.state === "deleted") pending[entry.state] += 1;
        if (entry.flag && "failed" in entry.flag) failed.push({ kind: entry.kind, id: entry.id, state: entry.state, ...entry.flag.failed });
      }
    }
    const conflicts: LibraryStatus["conflicts"] = [];
    for (const state of scopes.values()) {
      for (const entry of state.entries.values()) {
        if (entry.state !== "conflict" || !entry.conflict) continue;
        conflicts.push({ scope: state.scope, kind: entry.kind, id: entry.id, type: entry.conflict.type, local: entry.data, remote: entry.conflict.remote?.data ?? null });
      }
    }
    return {
      scope: current,
      syncEnabled,
      scopeSynced: current !== null && pulled.has(current),
      pending,
      conflicts,
      unassigned: [...unassigned.values()].map((entry) => ({ kind: entry.kind, id: entry.id, data: entry.data ?? {}, origin: entry.origin, flag: entry.flag })),
      failed,
      imagesDropped: [...imagesDropped],
      lastSyncAt,
      lastError,
      persistError,
      archived: archive.length,
    };
  }

  // --- creation --------------------------------------------------------------------------

  loadShared();
  current = meta.lastScope;
  if (current !== null) loadScope(current);
  if (options.legacyStorage && meta.legacyMigratedAt === null) {
    importLegacy(readLegacyLibrary(options.legacyStorage));
    // Marked done only once the imported entries are stored: otherwise the next start tries again.
    if (!persistError) {
      meta = { ...meta, legacyMigratedAt: new Date(now()).toISOString() };
      saveMeta();
    }
  }

  const self: LibrarySyncStore = {
    instance,
    setScope(scope) {
      if (scope === null) {
        syncEnabled = false;
        if (timer !== null) clearTimer(timer);
        timer = null;
        changed(false);
        return;
      }
      if (!isLibraryScope(scope)) {
        log(`setScope ignored: invalid scope ${String(scope)}`);
        return;
      }
      syncEnabled = true;
      if (scope !== current) {
        current = scope;
        loadScope(scope);
        meta = { ...meta, lastScope: scope };
        saveMeta();
      }
      changed(false);
    },
    getScope: () => current,
    status,
    get,
    list,
    stableList,
    put,
    putMany: (items) => store(items, "import"),
    putManyIn,
    hasIn(scope, kind, id) {
      if (!isLibraryScope(scope)) return false;
      return visibleIn(loadScope(scope), entryKey(kind, id)) !== undefined;
    },
    remove,
    importLegacy,
    assignUnassigned(kind, id) {
      const done = assign(kind, id);
      if (done) finishAssigning();
      return done;
    },
    assignAllUnassigned() {
      if (current === null) return 0;
      let count = 0;
      for (const entry of [...unassigned.values()]) {
        if (hasFlag(entry, "staleDeleted") || hasFlag(entry, "differsFrom")) continue;
        if (assign(entry.kind, entry.id)) count += 1;
      }
      if (count > 0) finishAssigning();
      return count;
    },
    discardUnassigned(kind, id) {
      const key = entryKey(kind, id);
      const loose = unassigned.get(key);
      if (!loose) return;
      archiveData(kind, id, loose.data, "discarded", null);
      unassigned.delete(key);
      saveUnassigned();
      changed(false);
    },
    discardFailed(kind, id) {
      if (current === null) return;
      const state = loadScope(current);
      const key = entryKey(kind, id);
      const entry = state.entries.get(key);
      if (!entry || !hasFlag(entry, "failed")) return;
      archiveData(kind, id, entry.data, "discarded", current);
      if (entry.base && entry.state !== "new" && entry.base.data) {
        state.entries.set(key, syncedFrom(kind, id, { data: entry.base.data, token: entry.base.token ?? "" }, now()));
      } else {
        state.entries.delete(key);
      }
      saveScope(state);
      changed(false);
    },
    dismissImagesDropped() {
      if (imagesDropped.length === 0) return;
      imagesDropped = [];
      changed(false);
    },
    resolveConflict: (kind, id, choice, scope) => resolveConflict(kind, id, choice, scope ?? current),
    isKnownDeleted(kind, id, data, scope) {
      if (!isLibraryScope(scope)) return false;
      return loadScope(scope).deleted.get(entryKey(kind, id))?.has(contentHash(data)) ?? false;
    },
    sync,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    getVersion: () => instance * 1_000_000 + changes,
    reloadFromStorage,
    notePersistState(error) {
      persistError = error ? { at: now(), message: error.message } : null;
      changed(false);
    },
    getArchive: () => archive,
    isLegacyMigrated: () => meta.legacyMigratedAt !== null,
    markLegacyMigrated() {
      meta = { ...meta, legacyMigratedAt: new Date(now()).toISOString() };
      saveMeta();
    },
    dispose() {
      disposed = true;
      syncEnabled = false;
      if (timer !== null) clearTimer(timer);
      timer = null;
    },
    asLibraryStore: () => adapter,
  };

  const adapter: LibraryStore = {
    get,
    list: stableList,
    put,
    remove,
    subscribe: self.subscribe,
    getVersion: self.getVersion,
  };

  return self;
}
