import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../cloud/cloudError";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../library/libraryStore";
import { accountPrefix, memoryStorage, storageKeys, type LibraryStorage } from "./libraryData";
import type { LibraryTransport } from "./libraryTransport";
import { createLibrarySyncStore, SYNC_ROUNDS, type LibrarySyncStore } from "./librarySyncStore";
import { createFakeLibraryServer, type FakeLibraryServer } from "./testing/fakeLibraryServer";

const SCOPE = "acct:00000000-0000-4000-8000-0000000000a1";
const OTHER_SCOPE = "org:20000000-0000-4000-8000-000000000001";
const ASSET = "5aa00000-0000-4000-8000-000000000001";

let server: FakeLibraryServer;
let storage: ReturnType<typeof memoryStorage>;
const stores: LibrarySyncStore[] = [];

function makeStore(options: { storage?: LibraryStorage; transport?: LibraryTransport | null; legacy?: LibraryStorage } = {}) {
  const store = createLibrarySyncStore({
    storage: options.storage ?? storage,
    prefix: accountPrefix("u1"),
    accountId: "u1",
    loadTransport: async () => (options.transport === undefined ? server : options.transport),
    legacyStorage: options.legacy ?? null,
  });
  stores.push(store);
  return store;
}

beforeEach(() => {
  server = createFakeLibraryServer();
  storage = memoryStorage();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  stores.splice(0).forEach((store) => store.dispose());
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function synced(store: LibrarySyncStore) {
  const result = await store.sync();
  expect(result).toEqual({ skipped: false });
  return result;
}

describe("local edits", () => {
  it("keeps a put without scope unassigned and visible, and assigning it makes it new in the scope", async () => {
    const store = makeStore();
    expect(store.put("custom_device", "c1", { name: "Uno" })).toBe(true);
    expect(store.get("custom_device", "c1")).toEqual({ name: "Uno" });
    expect(store.status().unassigned).toMatchObject([{ kind: "custom_device", id: "c1", origin: "no-scope" }]);

    store.setScope(SCOPE);
    expect(store.assignUnassigned("custom_device", "c1")).toBe(true);
    expect(store.status()).toMatchObject({ unassigned: [], pending: { new: 1, modified: 0, deleted: 0 } });
    await synced(store);
    expect(server.rows.get(SCOPE)?.get("custom_device|c1")?.data).toEqual({ name: "Uno" });
    expect(store.status().pending).toEqual({ new: 0, modified: 0, deleted: 0 });
  });

  it.each([
    ["an unknown kind", "kit", "x", {}],
    ["an empty id", "custom_device", "", {}],
    ["the id __proto__", "custom_device", "__proto__", {}],
    ["data that is not an object", "custom_device", "x", "text"],
  ])("refuses %s with its log", (_, kind, id, data) => {
    const store = makeStore();
    expect(store.put(kind as "custom_device", id, data as never)).toBe(false);
    expect(console.warn).toHaveBeenCalledWith(`[librarySync] put ignored: invalid entry ${kind}/${id}`);
  });

  it("stores a deep copy, and a put back to the base is synced again", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    const data = { name: "A", ports: [{ id: "p1" }] };
    store.put("custom_device", "a", data);
    data.ports[0]!.id = "changed";
    expect(store.get("custom_device", "a")).toEqual({ name: "A", ports: [{ id: "p1" }] });
    await synced(store);
    store.put("custom_device", "a", { name: "B", ports: [{ id: "p1" }] });
    expect(store.status().pending.modified).toBe(1);
    store.put("custom_device", "a", { ports: [{ id: "p1" }], name: "A" });
    expect(store.status().pending.modified).toBe(0);
  });

  it("refuses putManyIn into a scope that is not one", () => {
    const store = makeStore();
    expect(store.putManyIn("acct:nobody", [{ kind: "custom_device", id: "x", data: {} }])).toBe(0);
    expect(console.warn).toHaveBeenCalledWith("[librarySync] putManyIn ignored: invalid scope acct:nobody");
    expect(store.putManyIn(OTHER_SCOPE, [{ kind: "custom_device", id: "x", data: {} }, { kind: "custom_device", id: "", data: {} }])).toBe(1);
    expect(store.hasIn(OTHER_SCOPE, "custom_device", "x")).toBe(true);
    expect(store.get("custom_device", "x")).toBeUndefined();
  });

  it("archives what remove sets aside and turns a kept conflict into a deletion conflict", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    store.put("custom_device", "fresh", { v: 1 });
    store.remove("custom_device", "fresh");
    expect(store.getArchive()[0]).toMatchObject({ id: "fresh", reason: "reset", scope: SCOPE });

    store.put("custom_device", "shared", { v: 1 });
    await synced(store);
    server.setRow(SCOPE, "custom_device", "shared", { v: 2 });
    store.put("custom_device", "shared", { v: 3 });
    await store.sync();
    expect(store.status().conflicts).toMatchObject([{ type: "edit_edit", local: { v: 3 }, remote: { v: 2 } }]);
    store.remove("custom_device", "shared");
    expect(store.status().conflicts).toMatchObject([{ type: "delete_vs_remote_edit", local: null, remote: { v: 2 } }]);
    // The server's version shows meanwhile.
    expect(store.get("custom_device", "shared")).toEqual({ v: 2 });
  });
});

describe("sync with the server", () => {
  it("archives a row deleted on the server while unchanged here as remote_deleted", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    store.put("custom_device", "d", { name: "D" });
    await synced(store);
    server.deleteRow(SCOPE, "custom_device", "d");
    await synced(store);
    expect(store.get("custom_device", "d")).toBeUndefined();
    expect(store.getArchive()[0]).toMatchObject({ id: "d", reason: "remote_deleted", data: { name: "D" } });
  });

  it("turns the same content created again after a server deletion into recreate_vs_deleted; keeping it lifts the tombstone", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    server.setRow(SCOPE, "custom_device", "r", { name: "R" });
    await synced(store);
    server.deleteRow(SCOPE, "custom_device", "r");
    await synced(store);
    store.put("custom_device", "r", { name: "R" });
    await synced(store);
    expect(store.status().conflicts).toMatchObject([{ id: "r", type: "recreate_vs_deleted" }]);
    expect(store.resolveConflict("custom_device", "r", "local")).toBe(true);
    await synced(store);
    expect(server.calls).toContain("insert custom_device/r lift");
    expect(store.status().conflicts).toEqual([]);
    expect(server.rows.get(SCOPE)?.get("custom_device|r")?.data).toEqual({ name: "R" });
  });

  it("meets a second writer with stale, then an edit_edit conflict, and loses nothing", async () => {
    const a = makeStore({ storage: memoryStorage() });
    const b = makeStore({ storage: memoryStorage() });
    for (const store of [a, b]) store.setScope(SCOPE);
    a.put("port_type_override", "lan", { color: "#000" });
    await synced(a);
    await synced(b);
    a.put("port_type_override", "lan", { color: "#a00" });
    b.put("port_type_override", "lan", { color: "#0b0" });
    // A's write lands between B's pull and B's update: B's update is stale, its next round pulls
    // A's version and makes the conflict.
    const update = server.updateEntry.bind(server);
    let aFirst: Promise<unknown> | null = null;
    vi.spyOn(server, "updateEntry").mockImplementation(async (...args) => {
      if (args[3].color === "#0b0") await (aFirst ??= synced(a));
      return update(...args);
    });
    await b.sync();
    expect(server.calls.filter((c) => c === "update port_type_override/lan")).toHaveLength(2);
    expect(b.status().conflicts).toMatchObject([{ type: "edit_edit", local: { color: "#0b0" }, remote: { color: "#a00" } }]);
    b.resolveConflict("port_type_override", "lan", "remote");
    expect(b.getArchive()[0]).toMatchObject({ reason: "conflict_discarded_local", data: { color: "#0b0" } });
    expect(b.get("port_type_override", "lan")).toEqual({ color: "#a00" });
  });

  it("stops unsettled after 4 rounds that each need another, keeping the local state", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    store.put("custom_device", "u", { v: 1 });
    await synced(store);
    store.put("custom_device", "u", { v: 2 });
    const stale = vi.spyOn(server, "updateEntry").mockResolvedValue({ failure: "stale" });
    const result = await store.sync();
    expect(stale).toHaveBeenCalledTimes(SYNC_ROUNDS);
    expect(result).toMatchObject({ skipped: false, error: { code: "unsettled", message: "Il cloud ha continuato a cambiare durante la sincronizzazione: verrà ritentata." } });
    const lastSyncAt = store.status().lastSyncAt;
    expect(store.status().pending.modified).toBe(1);
    await store.sync();
    expect(store.status().lastSyncAt).toBe(lastSyncAt);
  });

  it("answers a call during a run with the running promise and runs once more after it", async () => {
    const store = makeStore();
    store.setScope(SCOPE);
    const first = store.sync();
    const second = store.sync();
    const third = store.sync();
    expect(second).toBe(first);
    expect(third).toBe(first);
    await first;
    await vi.waitFor(() => expect(server.calls.filter((c) => c.startsWith("fetchScope"))).toHaveLength(2));
  });

  it("is skipped without scope, with sync disabled, or without a backend", async () => {
    expect(await makeStore().sync()).toEqual({ skipped: true });
    const disabled = makeStore();
    disabled.setScope(SCOPE);
    disabled.setScope(null);
    expect(disabled.getScope()).toBe(SCOPE);
    expect(await disabled.sync()).toEqual({ skipped: true });
    const offline = makeStore({ transport: null });
    offline.setScope(SCOPE);
    expect(await offline.sync()).toEqual({ skipped: true });
  });

  it("syncs 400 ms after the last local change, only while sync is enabled", async () => {
    vi.useFakeTimers();
    const store = makeStore();
    store.put("custom_device", "early", { v: 0 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(server.calls).toEqual([]);
    store.setScope(SCOPE);
    store.put("custom_device", "a", { v: 1 });
    await vi.advanceTimersByTimeAsync(300);
    store.put("custom_device", "a", { v: 2 });
    await vi.advanceTimersByTimeAsync(300);
    expect(server.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(server.calls[0]).toBe(`fetchScope ${SCOPE}`);
    await vi.advanceTimersByTimeAsync(0);
    expect(server.rows.get(SCOPE)?.get("custom_device|a")?.data).toEqual({ v: 2 });
  });
});

describe("push outcomes", () => {
  async function pushed(setup: (store: LibrarySyncStore) => void, transport: Partial<LibraryTransport>) {
    const store = makeStore();
    store.setScope(SCOPE);
    setup(store);
    Object.assign(server, transport);
    const result = await store.sync();
    return { store, result };
  }

  it("keeps an edit made while the insert was on its way as modified over the new base", async () => {
    const insert = server.insertEntry.bind(server);
    let storeRef: LibrarySyncStore | null = null;
    const { store } = await pushed(
      (store) => {
        storeRef = store;
        store.put("custom_device", "m", { v: 1 });
      },
      {
        insertEntry: async (...args) => {
          storeRef!.put("custom_device", "m", { v: 2 });
          return insert(...args);
        },
      },
    );
    expect(store.status().pending).toEqual({ new: 0, modified: 1, deleted: 0 });
    await synced(store);
    expect(server.rows.get(SCOPE)?.get("custom_device|m")?.data).toEqual({ v: 2 });
  });

  it("deletes next the server copy of an entry removed while its insert was on its way", async () => {
    const insert = server.insertEntry.bind(server);
    let storeRef: LibrarySyncStore | null = null;
    const { store } = await pushed(
      (store) => {
        storeRef = store;
        store.put("custom_device", "gone", { v: 1 });
      },
      {
        insertEntry: async (...args) => {
          const answer = await insert(...args);
          storeRef!.remove("custom_device", "gone");
          return answer;
        },
      },
    );
    expect(server.rows.get(SCOPE)?.has("custom_device|gone")).toBe(false);
    expect(store.get("custom_device", "gone")).toBeUndefined();
  });

  it("stores an entry whose image the server refuses without images and lists it", async () => {
    const update = vi.fn(async () => ({ failure: "image_ref_invalid" as const }));
    const insert = server.insertEntry.bind(server);
    const { store, result } = await pushed(
      (store) => store.put("custom_device", "img", { name: "I", images: { front: { assetId: ASSET } } }),
      { insertEntry: async (scope, kind, id, data, account, options) => ("images" in data ? { failure: "image_ref_invalid" as const } : insert(scope, kind, id, data, account, options)), updateEntry: update },
    );
    expect(result).toEqual({ skipped: false });
    expect(server.rows.get(SCOPE)?.get("custom_device|img")?.data).toEqual({ name: "I" });
    expect(store.status().imagesDropped).toMatchObject([{ kind: "custom_device", id: "img" }]);
    store.dismissImagesDropped();
    expect(store.status().imagesDropped).toEqual([]);
  });

  it.each([
    ["an image refusal with no image to remove", async () => ({ failure: "image_ref_invalid" as const }), "image_ref_invalid"],
    ["a check violation", async () => Promise.reject(new CloudError("violates check", "server", { pgCode: "23514" })), "23514"],
    ["a bad value", async () => Promise.reject(new CloudError("invalid input", "server", { pgCode: "22P02" })), "22P02"],
  ])("flags the entry failed for %s and stores the others", async (_, refuse, code) => {
    const insert = server.insertEntry.bind(server);
    const { store, result } = await pushed(
      (store) => {
        store.put("custom_device", "bad", { v: 1 });
        store.put("custom_device", "good", { v: 1 });
      },
      { insertEntry: async (...args) => (args[2] === "bad" ? refuse() : insert(...args)) },
    );
    expect(result).toEqual({ skipped: false });
    expect(store.status().failed).toMatchObject([{ id: "bad", code }]);
    expect(server.rows.get(SCOPE)?.has("custom_device|good")).toBe(true);
    expect(console.warn).toHaveBeenCalledWith("[librarySync] custom_device/bad cannot be stored and was skipped");
    store.discardFailed("custom_device", "bad");
    expect(store.status().failed).toEqual([]);
    expect(store.getArchive()[0]).toMatchObject({ id: "bad", reason: "discarded" });
  });

  it("stops at any other error with lastError, leaving the local state", async () => {
    const { store, result } = await pushed((store) => store.put("custom_device", "n", { v: 1 }), {
      insertEntry: async () => Promise.reject(new CloudError("Impossibile contattare il server", "network")),
    });
    expect(result).toMatchObject({ skipped: false, error: { scope: SCOPE, code: "network" } });
    expect(store.status().lastError).toMatchObject({ code: "network" });
    expect(store.status().pending.new).toBe(1);
  });

  it("re-inserts with lifting a confirmed entry the server refuses plainly", async () => {
    server.tombstones.set(SCOPE, [{ kind: "custom_device", id: "c", data: { v: 0 } }]);
    const store = makeStore();
    store.setScope(SCOPE);
    store.putManyIn(SCOPE, [{ kind: "custom_device", id: "c", data: { v: 1 } }], "confirmed");
    const insert = vi.spyOn(server, "insertEntry");
    insert.mockResolvedValueOnce({ failure: "refused" });
    await synced(store);
    expect(insert.mock.calls.map((call) => call[5])).toEqual([{ lift: true }, { lift: true }]);
    expect(server.rows.get(SCOPE)?.get("custom_device|c")?.data).toEqual({ v: 1 });
  });
});

describe("the store in the page", () => {
  it("loads the stored scope and unassigned entries again, and fails saving into memory only", async () => {
    const first = makeStore();
    first.setScope(SCOPE);
    first.put("custom_device", "kept", { v: 1 });
    first.setScope(null);
    const again = makeStore();
    expect(again.getScope()).toBe(SCOPE);
    expect(again.get("custom_device", "kept")).toEqual({ v: 1 });
    expect(again.status().syncEnabled).toBe(false);

    const full: LibraryStorage = {
      getItem: () => null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
      removeItem: () => {},
    };
    const store = makeStore({ storage: full });
    store.setScope(SCOPE);
    store.put("custom_device", "x", { v: 1 });
    expect(store.get("custom_device", "x")).toEqual({ v: 1 });
    expect(store.status().persistError).toMatchObject({ message: "QuotaExceededError" });
    expect(console.warn).toHaveBeenCalledWith("[librarySync] persist failed (storage full/unavailable) — changes still apply for this session", expect.any(Error));
  });

  it("imports the older keys once as unassigned entries", () => {
    const legacy = memoryStorage();
    legacy.setItem("av-schematic-device-type-overrides", JSON.stringify({ "gen-switch": { color: "#123456" } }));
    const store = makeStore({ legacy });
    expect(store.status().unassigned).toMatchObject([{ kind: "device_type_override", id: "gen-switch", origin: "legacy-cache" }]);
    expect(store.isLegacyMigrated()).toBe(true);
    store.discardUnassigned("device_type_override", "gen-switch");
    expect(makeStore({ legacy }).status().unassigned).toEqual([]);
    expect(store.importLegacy({ port_type_override: { lan: { color: "#1" } } })).toBe(1);
    expect(store.importLegacy({ port_type_override: { lan: { color: "#2" } } })).toBe(0);
  });

  it("flags unassigned entries that differ from the scope, or that the server deleted", async () => {
    const store = makeStore();
    store.put("custom_device", "same", { v: 1 });
    store.put("custom_device", "differs", { v: 1 });
    store.put("custom_device", "deleted", { v: 1 });
    store.put("custom_device", "loose", { v: 1 });
    server.setRow(SCOPE, "custom_device", "same", { v: 1 });
    server.setRow(SCOPE, "custom_device", "differs", { v: 2 });
    server.setRow(SCOPE, "custom_device", "deleted", { v: 1 });
    server.deleteRow(SCOPE, "custom_device", "deleted");
    store.setScope(SCOPE);
    await synced(store);
    const flags = Object.fromEntries(store.status().unassigned.map((u) => [u.id, u.flag ?? null]));
    expect(flags).toEqual({ differs: { differsFrom: SCOPE }, deleted: { staleDeleted: SCOPE }, loose: null });
    expect(store.get("custom_device", "deleted")).toBeUndefined();
    expect(store.isKnownDeleted("custom_device", "deleted", { v: 1 }, SCOPE)).toBe(true);
    expect(store.assignAllUnassigned()).toBe(1);
    expect(store.status().pending.new).toBe(1);
  });

  it("keeps its lists while nothing of them changes, and versions never repeat across stores", () => {
    const memory = createMemoryLibraryStore();
    installLibraryStore(memory);
    memory.put("custom_device", "m", {});
    const before = libraryStore.getVersion();
    const store = makeStore();
    store.setScope(SCOPE);
    installLibraryStore(store.asLibraryStore());
    const seen = new Set([before, libraryStore.getVersion()]);
    store.put("custom_device", "a", { v: 1 });
    seen.add(libraryStore.getVersion());
    expect(seen.size).toBe(3);
    const list = libraryStore.list("custom_device");
    store.put("port_type_override", "lan", { color: "#fff" });
    expect(libraryStore.list("custom_device")).toBe(list);
    store.put("custom_device", "b", { v: 1 });
    expect(libraryStore.list("custom_device")).not.toBe(list);
    installLibraryStore(createMemoryLibraryStore());
  });

  it("keeps every scope apart in storage", () => {
    const store = makeStore();
    store.setScope(SCOPE);
    store.put("custom_device", "a", { v: 1 });
    store.setScope(OTHER_SCOPE);
    expect(store.get("custom_device", "a")).toBeUndefined();
    const keys = storageKeys(accountPrefix("u1"));
    expect(JSON.parse(storage.getItem(keys.scope(SCOPE))!)).toMatchObject({ v: 2, scope: SCOPE, entries: [{ k: "custom_device", i: "a", s: "new" }] });
    expect(JSON.parse(storage.getItem(keys.meta)!)).toMatchObject({ lastScope: OTHER_SCOPE });
  });
});
