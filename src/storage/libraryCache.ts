// The device library's key-value cache: the library keys kept in a browser database instead of
// local storage, read from memory, written in the background, kept in step across windows.
// See CONTEXT.md for the migration from local storage and why it takes a lock and leaves markers.
import { storedText } from "../model/records";
import { sha256Hex } from "../platform/digest";
import { pageLocalStorage } from "../platform/pageValues";
import { openDatabase as openSchema, transactionEnded, type DatabaseSchema } from "./databaseOpening";

export const LIBRARY_CACHE_DATABASE = "zunta-library-cache";
export const LIBRARY_KEY_PREFIX = "zunta-library-v2:";
const STORE = "kv";
const MARKER_PREFIX = "zunta-library-consumed:";
const RECOVERY_PREFIX = "zunta-library-recovery:";
const MIGRATION_LOCK = "zunta-library-migration";
const CHANNEL = "zunta-library-cache";
const DEFAULT_TIMEOUT_MS = 8000;
const CANCEL_POLL_MS = 250;

/** The part of the Storage interface the cache reads and offers. */
export interface KeyValueStorage {
  readonly length: number;
  key(index: number): string | null;
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Exclusive named locks shared by every window of the origin (Web Locks). */
export interface LockRequester {
  request<T>(name: string, work: () => Promise<T>): Promise<T>;
}

export interface ChannelLike {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown): void;
  close(): void;
}

export type ChannelConstructor = new (name: string) => ChannelLike;

export interface LibraryCacheOptions {
  timeoutMs?: number;
  /** For tests: each defaults to the page's own; null means the page has none. */
  indexedDB?: IDBFactory | null;
  localStorage?: KeyValueStorage | null;
  BroadcastChannel?: ChannelConstructor | null;
  locks?: LockRequester | null;
}

export interface MigrationResult {
  /** Library keys found in local storage. */
  moved: number;
  /** Keys whose database value the migration changed. */
  changed: string[];
}

export type RecoveryRecord = { id: string; key: string } & ({ raw: string } | { previous: string });

export interface LibraryKvStore extends KeyValueStorage {
  whenIdle(): Promise<void>;
  subscribeExternal(listener: (keys: string[]) => void): () => void;
  onStatus(listener: (error: Error | null) => void): () => void;
  readonly lastError: Error | null;
  readonly migration: MigrationResult;
  readonly recoveries: RecoveryRecord[];
  close(): void;
}

interface Attempt {
  cancelled: boolean;
}

interface Row {
  key: string;
  value: string;
}

interface LocalEntry {
  key: string;
  text: string;
  digest: string;
}

export const isLibraryKey = (key: unknown): key is string => typeof key === "string" && key.startsWith(LIBRARY_KEY_PREFIX);

const asError = (e: unknown, fallback: string): Error => (e instanceof Error ? e : new Error((e ? storedText(e) : "") || fallback));

// A counter per page keeps recovery keys apart within one millisecond.
let recoveryCounter = 0;

function safeGet(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}


function isJsonObject(text: string): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value);
  } catch {
    return false;
  }
}

function isRow(value: unknown): value is Row {
  const row = value as Row | null;
  return typeof row === "object" && row !== null && typeof row.key === "string" && typeof row.value === "string";
}

function parseRecovery(row: Row): RecoveryRecord | null {
  try {
    const body = JSON.parse(row.value) as Record<string, unknown>;
    if (typeof body.key !== "string") return null;
    if (typeof body.raw === "string") return { id: row.key, key: body.key, raw: body.raw };
    if (typeof body.previous === "string") return { id: row.key, key: body.key, previous: body.previous };
  } catch {
    // A damaged record is left where it is.
  }
  return null;
}

const SCHEMA: DatabaseSchema = { name: LIBRARY_CACHE_DATABASE, stores: [{ name: STORE, keyPath: "key" }] };

const openDatabase = (factory: IDBFactory): Promise<IDBDatabase> => openSchema(SCHEMA, factory);

async function readRows(db: IDBDatabase): Promise<Row[]> {
  const tx = db.transaction(STORE, "readonly");
  const request = tx.objectStore(STORE).getAll();
  await transactionEnded(tx, "IndexedDB read failed", "IndexedDB read failed");
  return (request.result as unknown[]).filter(isRow);
}

async function deleteMarkers(db: IDBDatabase, keys: Iterable<string>): Promise<void> {
  const tx = db.transaction(STORE, "readwrite");
  const store = tx.objectStore(STORE);
  for (const key of keys) store.delete(MARKER_PREFIX + key);
  await transactionEnded(tx, "IndexedDB write failed", "IndexedDB write aborted");
}

async function putMarkers(db: IDBDatabase, entries: readonly LocalEntry[]): Promise<void> {
  const tx = db.transaction(STORE, "readwrite");
  const store = tx.objectStore(STORE);
  for (const entry of entries) store.put({ key: MARKER_PREFIX + entry.key, value: entry.digest });
  await transactionEnded(tx, "IndexedDB write failed", "IndexedDB write aborted");
}

function collectLocal(local: KeyValueStorage): Promise<LocalEntry[]> {
  const found: { key: string; text: string }[] = [];
  for (let i = 0; i < local.length; i += 1) {
    const key = local.key(i);
    if (!isLibraryKey(key)) continue;
    const text = local.getItem(key);
    if (text !== null) found.push({ key, text });
  }
  return Promise.all(found.map(async (entry) => ({ ...entry, digest: await sha256Hex(entry.text) })));
}

interface Decided {
  value: string | null;
  changed: boolean;
  recovery?: { raw: string } | { previous: string };
}

/** What one local key's migration does, given the database value and marker under it. */
function decideMigration(local: LocalEntry, stored: string | null, marker: string | null): Decided {
  if (stored === local.text || marker === local.digest) return { value: stored, changed: false };
  if (stored !== null && !isJsonObject(local.text)) return { value: stored, changed: false, recovery: { raw: local.text } };
  return { value: local.text, changed: true, recovery: stored === null ? undefined : { previous: stored } };
}

// One read-write transaction for all keys: the reads and writes must see each other, and no other
// promise may be awaited inside it, so it runs on request callbacks.
async function migrateEntries(
  db: IDBDatabase,
  entries: readonly LocalEntry[],
  attempt: Attempt,
): Promise<{ decided: Map<string, Decided>; recoveries: RecoveryRecord[] }> {
  const decided = new Map<string, Decided>();
  const recoveries: RecoveryRecord[] = [];
  const tx = db.transaction(STORE, "readwrite");
  const store = tx.objectStore(STORE);
  for (const entry of entries) {
    const valueRequest = store.get(entry.key);
    const markerRequest = store.get(MARKER_PREFIX + entry.key);
    // Requests of one store complete in order, so the value is in when the marker arrives.
    markerRequest.onsuccess = () => {
      const stored = isRow(valueRequest.result) ? valueRequest.result.value : null;
      const marker = isRow(markerRequest.result) ? markerRequest.result.value : null;
      const decision = decideMigration(entry, stored, marker);
      if (decision.changed) store.put({ key: entry.key, value: entry.text });
      if (decision.recovery) {
        const id = `${RECOVERY_PREFIX}${Date.now()}:${recoveryCounter++}:${entry.key}`;
        store.put({ key: id, value: JSON.stringify({ key: entry.key, ...decision.recovery }) });
        recoveries.push({ id, key: entry.key, ...decision.recovery });
      }
      if (marker !== entry.digest) store.put({ key: MARKER_PREFIX + entry.key, value: entry.digest });
      decided.set(entry.key, decision);
    };
  }
  await transactionEnded(tx, "IndexedDB migration failed", "IndexedDB migration failed");
  if (decided.size !== entries.length) throw new Error("IndexedDB migration incomplete");
  if (attempt.cancelled) throw new Error("IndexedDB migration gave up");
  return { decided, recoveries };
}

interface Loaded {
  memory: Map<string, string>;
  markers: Set<string>;
  recoveries: RecoveryRecord[];
  migration: MigrationResult;
}

async function loadAndMigrate(
  db: IDBDatabase,
  local: KeyValueStorage | null,
  locks: LockRequester | null,
  attempt: Attempt,
): Promise<Loaded> {
  if (attempt.cancelled) throw new Error("IndexedDB open gave up");
  const rows = await readRows(db);
  if (attempt.cancelled) throw new Error("IndexedDB read gave up");
  const memory = new Map<string, string>();
  const markers = new Set<string>();
  const recoveries: RecoveryRecord[] = [];
  for (const row of rows) {
    if (row.key.startsWith(LIBRARY_KEY_PREFIX)) memory.set(row.key, row.value);
    else if (row.key.startsWith(MARKER_PREFIX)) markers.add(row.key.slice(MARKER_PREFIX.length));
    else if (row.key.startsWith(RECOVERY_PREFIX)) {
      const record = parseRecovery(row);
      if (record) recoveries.push(record);
    }
  }
  if (!local) return { memory, markers, recoveries, migration: { moved: 0, changed: [] } };

  const entries = await collectLocal(local);
  const changed: string[] = [];
  if (entries.length > 0) {
    const result = await migrateEntries(db, entries, attempt);
    for (const entry of entries) {
      markers.add(entry.key);
      const decision = result.decided.get(entry.key) as Decided;
      if (decision.value === null) memory.delete(entry.key);
      else memory.set(entry.key, decision.value);
      if (decision.changed) changed.push(entry.key);
    }
    recoveries.push(...result.recoveries);
  }

  const stillThere = (entry: LocalEntry) => safeGet(local, entry.key) === entry.text;
  if (!locks) {
    for (const entry of entries) {
      try {
        if (stillThere(entry)) local.removeItem(entry.key);
      } catch {
        // Its marker stays, so the copy is not taken again.
      }
    }
  } else if (!attempt.cancelled) {
    // A marker is needed only while its local copy may still be read again.
    const unneeded = new Set<string>();
    for (const entry of entries) {
      const now = safeGet(local, entry.key);
      if (now === null || now === entry.text) unneeded.add(entry.key);
    }
    for (const key of markers) if (safeGet(local, key) === null) unneeded.add(key);
    let cleared = unneeded.size === 0;
    if (!cleared) {
      try {
        await deleteMarkers(db, unneeded);
        for (const key of unneeded) markers.delete(key);
        cleared = true;
      } catch (e) {
        console.warn("[library] consumed markers could not be cleared; local copies stay", e);
      }
    }
    if (cleared && !attempt.cancelled) {
      const kept: LocalEntry[] = [];
      for (const entry of entries) {
        if (!stillThere(entry)) continue;
        try {
          local.removeItem(entry.key);
        } catch {
          kept.push(entry);
        }
      }
      if (kept.length > 0) {
        await putMarkers(db, kept);
        for (const entry of kept) markers.add(entry.key);
      }
    }
  }
  return { memory, markers, recoveries, migration: { moved: entries.length, changed } };
}

// Under the lock, a cancelled attempt lets go within CANCEL_POLL_MS so other windows can migrate.
function untilCancelled<T>(work: () => Promise<T>, attempt: Attempt): Promise<T> {
  return new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      if (!attempt.cancelled) return;
      clearInterval(poll);
      reject(new Error("IndexedDB migration gave up"));
    }, CANCEL_POLL_MS);
    work().then(
      (value) => {
        clearInterval(poll);
        resolve(value);
      },
      (error: unknown) => {
        clearInterval(poll);
        reject(error);
      },
    );
  });
}

interface Environment {
  factory: IDBFactory | null;
  local: KeyValueStorage | null;
  Channel: ChannelConstructor | null;
  locks: LockRequester | null;
}

class Store implements LibraryKvStore {
  readonly migration: MigrationResult;
  readonly recoveries: RecoveryRecord[];
  #db: IDBDatabase;
  #env: Environment;
  #memory: Map<string, string>;
  #markers: Set<string>;
  #channel: ChannelLike | null = null;
  // Key → value, or null for a removal.
  #pending = new Map<string, string | null>();
  #changes = new Map<string, number>();
  #error: Error | null = null;
  #flushing = false;
  #scheduled = false;
  #idle: (() => void)[] = [];
  #external = new Set<(keys: string[]) => void>();
  #status = new Set<(error: Error | null) => void>();

  constructor(db: IDBDatabase, env: Environment, loaded: Loaded) {
    this.#db = db;
    this.#env = env;
    this.#memory = loaded.memory;
    this.#markers = loaded.markers;
    this.migration = loaded.migration;
    this.recoveries = loaded.recoveries;
  }

  listen(): void {
    if (!this.#env.Channel) return;
    try {
      this.#channel = new this.#env.Channel(CHANNEL);
    } catch {
      return;
    }
    this.#channel.onmessage = (event) => {
      const keys: unknown = (event.data as { keys?: unknown } | null)?.keys;
      if (Array.isArray(keys)) void this.#receive(keys.filter(isLibraryKey));
    };
    if (this.migration.changed.length > 0) this.#post(this.migration.changed);
  }

  get length(): number {
    return this.#memory.size;
  }

  get lastError(): Error | null {
    return this.#error;
  }

  key(index: number): string | null {
    if (!Number.isInteger(index) || index < 0) return null;
    let i = 0;
    for (const key of this.#memory.keys()) if (i++ === index) return key;
    return null;
  }

  getItem(key: string): string | null {
    return this.#memory.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    this.#change(key, String(value));
    if (this.#error) throw this.#error;
  }

  removeItem(key: string): void {
    this.#change(key, null);
  }

  whenIdle(): Promise<void> {
    if (this.#error || this.#isIdle()) return Promise.resolve();
    return new Promise((resolve) => this.#idle.push(resolve));
  }

  subscribeExternal(listener: (keys: string[]) => void): () => void {
    this.#external.add(listener);
    return () => this.#external.delete(listener);
  }

  onStatus(listener: (error: Error | null) => void): () => void {
    this.#status.add(listener);
    return () => this.#status.delete(listener);
  }

  close(): void {
    this.#channel?.close();
    this.#channel = null;
    this.#db.close();
  }

  #change(key: string, value: string | null): void {
    // Only library keys are ever loaded again; anything else written here would be lost.
    if (!isLibraryKey(key)) throw new Error(`not a library key: ${String(key)}`);
    if (value === null) this.#memory.delete(key);
    else this.#memory.set(key, value);
    this.#changes.set(key, (this.#changes.get(key) ?? 0) + 1);
    this.#pending.set(key, value);
    this.#schedule();
  }

  #isIdle(): boolean {
    return !this.#flushing && !this.#scheduled && this.#pending.size === 0;
  }

  #schedule(): void {
    if (this.#flushing || this.#scheduled) return;
    this.#scheduled = true;
    queueMicrotask(() => {
      this.#scheduled = false;
      void this.#flush();
    });
  }

  async #flush(): Promise<void> {
    this.#flushing = true;
    const batch = new Map(this.#pending);
    this.#pending.clear();
    try {
      await this.#write(batch);
      this.#setError(null);
      this.#post([...batch.keys()]);
    } catch (e) {
      for (const [key, value] of batch) if (!this.#pending.has(key)) this.#pending.set(key, value);
      this.#setError(asError(e, "IndexedDB write failed"));
    } finally {
      this.#flushing = false;
    }
    if (this.#pending.size > 0 && !this.#error) {
      this.#schedule();
      return;
    }
    const waiting = this.#idle;
    this.#idle = [];
    for (const resolve of waiting) resolve();
  }

  async #write(batch: Map<string, string | null>): Promise<void> {
    const { local, locks } = this.#env;
    const stale = local && locks ? [...this.#markers].filter((key) => safeGet(local, key) === null) : [];
    const tx = this.#db.transaction(STORE, "readwrite");
    const store = tx.objectStore(STORE);
    for (const [key, value] of batch) {
      if (value === null) store.delete(key);
      else store.put({ key, value });
    }
    for (const key of stale) store.delete(MARKER_PREFIX + key);
    await transactionEnded(tx, "IndexedDB write failed", "IndexedDB write aborted");
    for (const key of stale) this.#markers.delete(key);
  }

  #setError(error: Error | null): void {
    if ((this.#error === null) === (error === null)) {
      this.#error = error;
      return;
    }
    this.#error = error;
    for (const listener of this.#status) listener(error);
  }

  #post(keys: string[]): void {
    try {
      this.#channel?.postMessage({ keys });
    } catch {
      // Other windows then catch up at their next start.
    }
  }

  async #receive(keys: string[]): Promise<void> {
    const asked = keys.filter((key) => !this.#pending.has(key)).map((key) => ({ key, seen: this.#changes.get(key) ?? 0 }));
    if (asked.length === 0) return;
    let values: Map<string, string | null>;
    try {
      values = await this.#read(asked.map(({ key }) => key));
    } catch (e) {
      console.warn("[library] a change from another window could not be read", e);
      return;
    }
    const changed: string[] = [];
    for (const { key, seen } of asked) {
      // Changed here meanwhile: this window's value is newer.
      if ((this.#changes.get(key) ?? 0) !== seen || this.#pending.has(key)) continue;
      const value = values.get(key) ?? null;
      if (value === (this.#memory.get(key) ?? null)) continue;
      if (value === null) this.#memory.delete(key);
      else this.#memory.set(key, value);
      changed.push(key);
    }
    if (changed.length === 0) return;
    for (const listener of this.#external) listener(changed);
  }

  async #read(keys: string[]): Promise<Map<string, string | null>> {
    const tx = this.#db.transaction(STORE, "readonly");
    const store = tx.objectStore(STORE);
    const requests = keys.map((key) => [key, store.get(key)] as const);
    await transactionEnded(tx, "IndexedDB read failed", "IndexedDB read failed");
    return new Map(requests.map(([key, request]) => [key, isRow(request.result) ? request.result.value : null]));
  }
}

async function createStore(env: Environment, attempt: Attempt): Promise<Store> {
  if (!env.factory) throw new Error("IndexedDB is not available");
  const db = await openDatabase(env.factory);
  let loaded: Loaded;
  try {
    const { local, locks } = env;
    loaded =
      locks && local
        ? await locks.request(MIGRATION_LOCK, () => untilCancelled(() => loadAndMigrate(db, local, locks, attempt), attempt))
        : await loadAndMigrate(db, local, null, attempt);
  } catch (e) {
    db.close();
    throw e;
  }
  const store = new Store(db, env, loaded);
  store.listen();
  return store;
}

function pageLocks(): LockRequester | null {
  const manager = typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!manager) return null;
  return { request: (name, work) => manager.request(name, () => work()) };
}

function environment(options: LibraryCacheOptions): Environment {
  const pick = <T>(given: T | null | undefined, fallback: () => T | null): T | null =>
    given === undefined ? fallback() : given;
  return {
    factory: pick(options.indexedDB, () => globalThis.indexedDB ?? null),
    local: pick(options.localStorage, pageLocalStorage),
    Channel: pick(options.BroadcastChannel, () => (globalThis.BroadcastChannel as ChannelConstructor | undefined) ?? null),
    locks: pick(options.locks, pageLocks),
  };
}

/** Opens a cache of its own (one per window); null when it is unavailable, after saying why. */
export async function startLibraryCache(options: LibraryCacheOptions = {}): Promise<LibraryKvStore | null> {
  let env: Environment;
  try {
    env = environment(options);
  } catch {
    env = { factory: null, local: null, Channel: null, locks: null };
  }
  const attempt: Attempt = { cancelled: false };
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      attempt.cancelled = true;
      reject(new Error("IndexedDB did not answer in time"));
    }, options.timeoutMs ?? DEFAULT_TIMEOUT_MS);
  });
  const creating = createStore(env, attempt);
  // A store that opens after the time-out is never used.
  creating.then((store) => attempt.cancelled && store.close(), () => {});
  try {
    return await Promise.race([creating, timeout]);
  } catch (e) {
    console.warn("[library] IndexedDB cache unavailable, using localStorage", e);
    return null;
  } finally {
    clearTimeout(timer);
  }
}

let opened: LibraryKvStore | null = null;
let opening: Promise<LibraryKvStore | null> | null = null;

/** The page's cache, opened once; a failed attempt is not remembered, so a later call tries again. */
export function openLibraryCache(options: LibraryCacheOptions = {}): Promise<LibraryKvStore | null> {
  if (opened) return Promise.resolve(opened);
  opening ??= startLibraryCache(options).then((store) => {
    opened = store;
    opening = null;
    return store;
  });
  return opening;
}

export function getLibraryKvStore(): LibraryKvStore | null {
  return opened;
}
