import { IDBDatabase, IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  LIBRARY_CACHE_DATABASE,
  startLibraryCache,
  type ChannelConstructor,
  type LibraryCacheOptions,
  type LibraryKvStore,
} from "./libraryCache";
import { channelHub, FakeLocks, MemoryStorage } from "./testing/fakes";

const key = (name: string) => `zunta-library-v2:${name}`;
const marker = (name: string) => `zunta-library-consumed:${key(name)}`;

async function sha256(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function withDatabase<T>(idb: IDBFactory, work: (db: IDBDatabase) => Promise<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const request = idb.open(LIBRARY_CACHE_DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore("kv", { keyPath: "key" });
    request.onerror = () => reject(request.error!);
    request.onsuccess = () => {
      const db = request.result;
      work(db).then(resolve, reject).finally(() => db.close());
    };
  });
}

function seed(idb: IDBFactory, records: Record<string, string>): Promise<void> {
  return withDatabase(
    idb,
    (db) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction("kv", "readwrite");
        for (const [k, value] of Object.entries(records)) tx.objectStore("kv").put({ key: k, value });
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error!);
      }),
  );
}

function databaseRows(idb: IDBFactory): Promise<Record<string, string>> {
  return withDatabase(
    idb,
    (db) =>
      new Promise((resolve, reject) => {
        const request = db.transaction("kv", "readonly").objectStore("kv").getAll();
        request.onsuccess = () =>
          resolve(Object.fromEntries((request.result as { key: string; value: string }[]).map((r) => [r.key, r.value])));
        request.onerror = () => reject(request.error!);
      }),
  );
}

// One origin: its database, local storage, locks and broadcast channels, shared by its windows.
interface Origin {
  idb: IDBFactory;
  local: MemoryStorage;
  locks: FakeLocks | null;
  Channel: ChannelConstructor;
}

let opened: LibraryKvStore[] = [];

function origin(local: Record<string, string> = {}, withLocks = true): Origin {
  return { idb: new IDBFactory(), local: new MemoryStorage(local), locks: withLocks ? new FakeLocks() : null, Channel: channelHub() };
}

async function openWindow(at: Origin, options: LibraryCacheOptions = {}): Promise<LibraryKvStore> {
  const store = await startLibraryCache({
    indexedDB: at.idb,
    localStorage: at.local,
    locks: at.locks,
    BroadcastChannel: at.Channel,
    timeoutMs: 5000,
    ...options,
  });
  if (!store) throw new Error("the cache did not open");
  opened.push(store);
  return store;
}

const contents = (store: LibraryKvStore) =>
  Object.fromEntries(Array.from({ length: store.length }, (_, i) => store.key(i) as string).map((k) => [k, store.getItem(k)]));

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  for (const store of opened) store.close();
  opened = [];
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("migration from local storage", () => {
  const library = {
    [key("user:u1:scope:acct:u1")]: '{"v":2,"entries":[]}',
    [key("user:u1:unassigned")]: '{"v":2,"entries":[1]}',
    [key("user:u1:meta")]: '{"lastScope":null}',
  };
  const others = { "zunta-language": "de", "zunta-library-v1:old": "{}" };

  it("moves every library key into an empty database and out of local storage", async () => {
    const at = origin({ ...others, ...library });
    const store = await openWindow(at);
    expect(store.migration).toEqual({ moved: 3, changed: Object.keys(library) });
    expect(contents(store)).toEqual(library);
    expect(at.local.snapshot()).toEqual(others);
    // No local copy is left, so no marker is needed any more.
    expect(await databaseRows(at.idb)).toEqual(library);
  });

  it("lets a second window that starts meanwhile wait for the lock and find nothing left", async () => {
    const at = origin(library);
    const [first, second] = await Promise.all([openWindow(at), openWindow(at)]);
    expect(first.migration.moved).toBe(3);
    expect(second.migration).toEqual({ moved: 0, changed: [] });
    expect(contents(second)).toEqual(library);
    expect(at.locks?.granted).toEqual(["zunta-library-migration", "zunta-library-migration"]);
    expect(at.local.snapshot()).toEqual({});
  });

  it.each([
    ["with a lock manager, the marker goes with the local copy", true, {}],
    ["without one, the marker stays", false, null],
  ])("does not take a copy already taken (its marker): %s", async (_name, withLocks, markerLeft) => {
    const stale = '{"v":2,"entries":["old"]}';
    const newer = '{"v":2,"entries":["new"]}';
    const at = origin({ [key("a")]: stale }, withLocks);
    await seed(at.idb, { [key("a")]: newer, [marker("a")]: await sha256(stale) });
    const store = await openWindow(at);
    expect(store.getItem(key("a"))).toBe(newer);
    expect(store.migration).toEqual({ moved: 1, changed: [] });
    expect(at.local.snapshot()).toEqual({});
    const rows = await databaseRows(at.idb);
    expect(rows[marker("a")]).toEqual(markerLeft === null ? await sha256(stale) : undefined);
  });

  it("keeps a removed key removed when its local copy was already taken", async () => {
    const taken = '{"v":2}';
    const at = origin({ [key("gone")]: taken });
    await seed(at.idb, { [marker("gone")]: await sha256(taken) });
    const store = await openWindow(at);
    expect(store.getItem(key("gone"))).toBeNull();
    expect(store.length).toBe(0);
  });

  it.each([["not json at all"], ["[1,2]"], ["null"], ['"a text"']])(
    "never lets local text that is not a JSON object (%s) overwrite the database: a raw recovery",
    async (text) => {
      const at = origin({ [key("a")]: text });
      await seed(at.idb, { [key("a")]: '{"v":2}' });
      const store = await openWindow(at);
      expect(store.getItem(key("a"))).toBe('{"v":2}');
      expect(store.migration.changed).toEqual([]);
      expect(store.recoveries).toEqual([{ id: expect.stringMatching(/^zunta-library-recovery:\d+:\d+:zunta-library-v2:a$/), key: key("a"), raw: text }]);
      const recovery = store.recoveries[0]!;
      expect(JSON.parse((await databaseRows(at.idb))[recovery.id]!)).toEqual({ key: key("a"), raw: text });
      expect(at.local.snapshot()).toEqual({});
    },
  );

  it("lets a local JSON object win over a different database value, keeping that as previous", async () => {
    const at = origin({ [key("a")]: '{"v":2,"n":2}', [key("b")]: "text where the database has none" });
    await seed(at.idb, { [key("a")]: '{"v":2,"n":1}' });
    const store = await openWindow(at);
    expect(contents(store)).toEqual({ [key("a")]: '{"v":2,"n":2}', [key("b")]: "text where the database has none" });
    expect(store.migration.changed).toEqual([key("a"), key("b")]);
    expect(store.recoveries.map(({ key: k, ...rest }) => [k, "previous" in rest ? rest.previous : rest.raw])).toEqual([
      [key("a"), '{"v":2,"n":1}'],
    ]);
  });

  it("lists recovery records of earlier starts", async () => {
    const at = origin();
    const id = `zunta-library-recovery:1700000000000:0:${key("a")}`;
    await seed(at.idb, { [id]: JSON.stringify({ key: key("a"), previous: "{}" }), "zunta-library-recovery:bad": "{" });
    const store = await openWindow(at);
    expect(store.recoveries).toEqual([{ id, key: key("a"), previous: "{}" }]);
    expect(store.length).toBe(0);
  });

  it("writes the marker back where the local copy cannot be removed, so a later start skips it", async () => {
    const text = '{"v":2,"n":1}';
    const at = origin({ [key("a")]: text });
    at.local.failRemoval = (k) => k === key("a");
    const first = await openWindow(at);
    expect(at.local.snapshot()).toEqual({ [key("a")]: text });
    expect((await databaseRows(at.idb))[marker("a")]).toBe(await sha256(text));

    first.setItem(key("a"), '{"v":2,"n":2}');
    await first.whenIdle();
    const second = await openWindow(at);
    expect(second.getItem(key("a"))).toBe('{"v":2,"n":2}');
    expect(second.migration.changed).toEqual([]);
  });
});

describe("opening", () => {
  it("gives up after 8000 ms when the database does not answer, and says why", async () => {
    vi.useFakeTimers();
    const silent = { open: () => ({}) } as unknown as IDBFactory;
    const starting = startLibraryCache({ indexedDB: silent, localStorage: null, locks: null, BroadcastChannel: null });
    let result: unknown = "pending";
    void starting.then((value) => (result = value));
    await vi.advanceTimersByTimeAsync(7999);
    expect(result).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      "[library] IndexedDB cache unavailable, using localStorage",
      expect.objectContaining({ message: "IndexedDB did not answer in time" }),
    );
  });

  it("times out behind another window's migration, then lets go without touching local storage", async () => {
    const at = origin({ [key("a")]: '{"v":2}' });
    const release = await at.locks!.hold("zunta-library-migration");
    expect(await startLibraryCache({ indexedDB: at.idb, localStorage: at.local, locks: at.locks, BroadcastChannel: null, timeoutMs: 50 })).toBeNull();
    release();
    // The late attempt gives up at once when it is granted the lock; the next window migrates.
    const next = await openWindow(at);
    expect(next.migration.moved).toBe(1);
    expect(at.locks!.granted).toHaveLength(3);
  });

  it("is unavailable without a database", async () => {
    expect(await startLibraryCache({ indexedDB: null, localStorage: null })).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      "[library] IndexedDB cache unavailable, using localStorage",
      expect.objectContaining({ message: "IndexedDB is not available" }),
    );
  });

  it("lets go of its connection when another window deletes the database", async () => {
    const at = origin();
    await openWindow(at);
    const deleted = await new Promise<string>((resolve, reject) => {
      const request = at.idb.deleteDatabase(LIBRARY_CACHE_DATABASE);
      request.onblocked = () => resolve("blocked");
      request.onsuccess = () => resolve("deleted");
      request.onerror = () => reject(request.error!);
    });
    expect(deleted).toBe("deleted");
  });

  it("opens once per page, and tries again after a failed attempt", async () => {
    vi.resetModules();
    const cache = await import("./libraryCache");
    expect(await cache.openLibraryCache({ indexedDB: null })).toBeNull();
    expect(cache.getLibraryKvStore()).toBeNull();
    const at = origin();
    const store = await cache.openLibraryCache({ indexedDB: at.idb, localStorage: at.local, locks: at.locks, BroadcastChannel: null });
    expect(store).not.toBeNull();
    opened.push(store!);
    expect(cache.getLibraryKvStore()).toBe(store);
    expect(await cache.openLibraryCache({ indexedDB: null })).toBe(store);
  });
});

describe("writing", () => {
  function countReadWrite() {
    const original = IDBDatabase.prototype.transaction;
    const modes: string[] = [];
    vi.spyOn(IDBDatabase.prototype, "transaction").mockImplementation(function (this: IDBDatabase, ...args) {
      modes.push(String(args[1] ?? "readonly"));
      return original.apply(this, args);
    });
    return () => modes.filter((mode) => mode === "readwrite").length;
  }

  it("answers from memory at once and batches the writes of one turn into one transaction", async () => {
    const at = origin();
    const store = await openWindow(at);
    const readWrites = countReadWrite();
    store.setItem(key("a"), "1");
    store.setItem(key("b"), "2");
    store.setItem(key("a"), "3");
    store.removeItem(key("b"));
    expect(contents(store)).toEqual({ [key("a")]: "3" });
    await store.whenIdle();
    expect(readWrites()).toBe(1);
    expect(await databaseRows(at.idb)).toEqual({ [key("a")]: "3" });
  });

  it("refuses keys outside the library", async () => {
    const store = await openWindow(origin());
    expect(() => store.setItem("zunta-library-consumed:x", "forged")).toThrow(/not a library key/);
    expect(store.length).toBe(0);
  });

  it("keeps failed writes pending, reports the failure, and clears it on a later success", async () => {
    const at = origin();
    const store = await openWindow(at);
    const statuses: (string | null)[] = [];
    store.onStatus((error) => statuses.push(error ? error.message : null));

    const original = IDBDatabase.prototype.transaction;
    const failing = vi.spyOn(IDBDatabase.prototype, "transaction").mockImplementation(function (this: IDBDatabase, ...args) {
      const tx = original.apply(this, args);
      // Aborted once its requests are placed, as a full disk would.
      if (args[1] === "readwrite") queueMicrotask(() => tx.abort());
      return tx;
    });
    store.setItem(key("a"), "1");
    await store.whenIdle();
    expect(store.lastError?.message).toBe("IndexedDB write aborted");
    expect(statuses).toEqual(["IndexedDB write aborted"]);
    expect(await databaseRows(at.idb)).toEqual({});

    failing.mockRestore();
    // The next change still reports the failure, after taking effect; its write retries both.
    expect(() => store.setItem(key("b"), "2")).toThrow("IndexedDB write aborted");
    expect(contents(store)).toEqual({ [key("a")]: "1", [key("b")]: "2" });
    // While the error stands, whenIdle does not wait for the retry.
    await vi.waitFor(() => expect(store.lastError).toBeNull());
    await store.whenIdle();
    expect(statuses).toEqual(["IndexedDB write aborted", null]);
    expect(await databaseRows(at.idb)).toEqual({ [key("a")]: "1", [key("b")]: "2" });
  });

  it("clears the markers of local copies that are gone", async () => {
    const text = '{"v":2}';
    const at = origin({ [key("a")]: text });
    at.local.failRemoval = () => true;
    const store = await openWindow(at);
    at.local.failRemoval = null;
    at.local.removeItem(key("a"));
    store.setItem(key("b"), "{}");
    await store.whenIdle();
    expect(Object.keys(await databaseRows(at.idb)).sort()).toEqual([key("a"), key("b")]);
  });
});

describe("other windows", () => {
  it("learn which keys changed and read them, without telling the window that wrote", async () => {
    const at = origin();
    const [writer, reader] = await Promise.all([openWindow(at), openWindow(at)]);
    const told: string[][] = [];
    const toldWriter: string[][] = [];
    reader.subscribeExternal((keys) => told.push(keys));
    writer.subscribeExternal((keys) => toldWriter.push(keys));

    writer.setItem(key("a"), '{"n":1}');
    await vi.waitFor(() => expect(reader.getItem(key("a"))).toBe('{"n":1}'));
    writer.removeItem(key("a"));
    await vi.waitFor(() => expect(reader.getItem(key("a"))).toBeNull());
    expect(told).toEqual([[key("a")], [key("a")]]);
    expect(toldWriter).toEqual([]);
  });

  it("hear of the keys a migration changed", async () => {
    const at = origin();
    const listener = await openWindow(at);
    const told: string[][] = [];
    listener.subscribeExternal((keys) => told.push(keys));
    at.local.setItem(key("a"), '{"v":2}');
    await openWindow(at);
    await vi.waitFor(() => expect(told).toEqual([[key("a")]]));
    expect(listener.getItem(key("a"))).toBe('{"v":2}');
  });

  it("do not let a notice overwrite a change they made while reading it", async () => {
    const at = origin();
    const [writer, other] = await Promise.all([openWindow(at), openWindow(at)]);
    const told: string[][] = [];
    other.subscribeExternal((keys) => told.push(keys));
    const original = IDBDatabase.prototype.transaction;
    let armed = false;
    vi.spyOn(IDBDatabase.prototype, "transaction").mockImplementation(function (this: IDBDatabase, ...args) {
      // The only read after start-up is the other window fetching the notified keys.
      if (armed && (args[1] ?? "readonly") === "readonly") {
        armed = false;
        other.setItem(key("a"), "mine");
      }
      return original.apply(this, args);
    });
    writer.setItem(key("a"), "from the writer");
    await writer.whenIdle();
    armed = true;
    await vi.waitFor(() => expect(armed).toBe(false));
    await new Promise((resolve) => setTimeout(resolve, 20));
    await other.whenIdle();
    expect(other.getItem(key("a"))).toBe("mine");
    expect(told).toEqual([]);
  });
});
