import { describe, expect, it } from "vitest";
import {
  accountPrefix,
  adoptSharedScope,
  canonicalJson,
  contentHash,
  cyrb53,
  fromStored,
  legacyItems,
  LIBRARY_PREFIX,
  memoryStorage,
  pushArchive,
  readLegacyLibrary,
  storageKeys,
  toStored,
  type ArchiveItem,
  type LibraryEntry,
} from "./libraryData";

describe("content hashes", () => {
  it("is cyrb53 with its public reference values", () => {
    expect([cyrb53("a"), cyrb53("b"), cyrb53("revenge"), cyrb53("revenue")]).toEqual([7929297801672961, 8684336938537663, 4051478007546757, 8309097637345594]);
  });

  it.each([
    [{ b: 1, a: [3, undefined, { d: null, c: "x" }] }, '{"a":[3,null,{"c":"x","d":null}],"b":1}'],
    [{ gone: undefined, kept: 0 }, '{"kept":0}'],
    [undefined, "null"],
    ["testo \"quotato\"", '"testo \\"quotato\\""'],
  ])("writes canonical JSON of %j", (value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });

  it("hashes equal contents equally, whatever the key order, in base 36", () => {
    expect(contentHash({ a: 1, b: [1, 2] })).toBe(contentHash({ b: [1, 2], a: 1 }));
    expect(contentHash({ a: 1 })).not.toBe(contentHash({ a: 2 }));
    expect(contentHash({ a: 1 })).toBe(cyrb53('{"a":1}').toString(36));
  });
});

describe("the stored form", () => {
  const entry: LibraryEntry = {
    kind: "port_type_override",
    id: "lan",
    state: "modified",
    data: { color: "#f00" },
    token: "t1",
    base: { data: { color: "#0f0" }, token: "t1" },
    conflict: null,
    at: 5,
    origin: "edit",
  };

  it("round-trips an entry in its compact keys", () => {
    expect(toStored(entry)).toEqual({ k: "port_type_override", i: "lan", s: "modified", at: 5, d: { color: "#f00" }, t: "t1", b: { d: { color: "#0f0" }, t: "t1" }, o: "edit" });
    expect(fromStored(toStored(entry))).toEqual(entry);
  });

  it.each([
    ["an unknown kind", { k: "kit", i: "x", s: "synced", at: 1, d: {} }, null],
    ["an id that is not text", { k: "custom_device", i: 7, s: "synced", at: 1, d: {} }, null],
    ["the id __proto__", { k: "custom_device", i: "__proto__", s: "new", at: 1, d: {} }, null],
    ["an unknown state", { k: "custom_device", i: "x", s: "pending", at: 1, d: {} }, null],
    ["a deleted entry without base", { k: "custom_device", i: "x", s: "deleted", at: 1 }, null],
    ["a conflict of an unknown type", { k: "custom_device", i: "x", s: "conflict", at: 1, d: {}, c: { type: "other", r: null } }, null],
    ["delete_vs_remote_edit without remote data", { k: "custom_device", i: "x", s: "conflict", at: 1, b: { d: {}, t: "t" }, c: { type: "delete_vs_remote_edit", r: null } }, null],
    ["edit_edit without local data", { k: "custom_device", i: "x", s: "conflict", at: 1, c: { type: "edit_edit", r: { d: {}, t: "t" } } }, null],
    ["a synced entry, whose base is itself", { k: "custom_device", i: "x", s: "synced", at: 1, d: { a: 1 }, t: "t" }, { state: "synced", base: { data: { a: 1 }, token: "t" } }],
    ["a modified entry without base", { k: "custom_device", i: "x", s: "modified", at: 1, d: { a: 1 }, o: "import" }, { state: "new", origin: "edit", base: null }],
  ])("loading %s", (_, stored, expected) => {
    const loaded = fromStored(stored);
    if (expected === null) expect(loaded).toBeNull();
    else expect(loaded).toMatchObject(expected);
  });
});

describe("the archive", () => {
  const item = (reason: ArchiveItem["reason"], at: number): ArchiveItem => ({ kind: "custom_device", id: `x${at}`, data: {}, reason, scope: null, at });

  it("keeps the newest 50 remote deletions and the newest 200 of the other reasons", () => {
    let archive: ArchiveItem[] = [];
    for (let i = 0; i < 60; i += 1) archive = pushArchive(archive, item("remote_deleted", i));
    for (let i = 0; i < 210; i += 1) archive = pushArchive(archive, item(i % 2 ? "reset" : "discarded", 100 + i));
    expect(archive.filter((a) => a.reason === "remote_deleted").map((a) => a.at)).toEqual(Array.from({ length: 50 }, (_, i) => 59 - i));
    const others = archive.filter((a) => a.reason !== "remote_deleted");
    expect(others).toHaveLength(200);
    expect(others[0]!.at).toBe(309);
    expect(archive[0]!.at).toBe(309);
  });
});

describe("keys of older versions", () => {
  it("adopts the shared copy of the personal scope once, never over the account's own", () => {
    const storage = memoryStorage();
    const shared = storageKeys(LIBRARY_PREFIX).scope("acct:u1");
    const own = storageKeys(accountPrefix("u1"));
    storage.setItem(shared, '{"v":2,"entries":[]}');
    adoptSharedScope(storage, "u1", () => new Date("2026-02-03T04:05:06Z"));
    expect(storage.getItem(own.scope("acct:u1"))).toBe('{"v":2,"entries":[]}');
    expect(storage.getItem(own.sharedAdopted)).toBe("2026-02-03T04:05:06.000Z");

    storage.setItem(own.scope("acct:u1"), "mine");
    storage.removeItem(own.sharedAdopted);
    adoptSharedScope(storage, "u1");
    expect(storage.getItem(own.scope("acct:u1"))).toBe("mine");
    // Once adopted, a later shared copy is left alone.
    storage.setItem(shared, "later");
    storage.removeItem(own.scope("acct:u1"));
    adoptSharedScope(storage, "u1");
    expect(storage.getItem(own.scope("acct:u1"))).toBeNull();
  });

  it("reads lists keyed by id and maps from id to data, skipping what is not JSON", () => {
    const storage = memoryStorage();
    storage.setItem("av-schematic-custom-devices", JSON.stringify([{ id: "c1", name: "C" }, { name: "no id" }, 3]));
    storage.setItem("av-schematic-port-type-overrides", JSON.stringify({ lan: { color: "#111" }, bad: 4 }));
    storage.setItem("av-schematic-device-type-history", "{not json");
    const legacy = readLegacyLibrary(storage);
    expect(Object.keys(legacy).sort()).toEqual(["custom_device", "port_type_override"]);
    expect(legacyItems("custom_device", legacy.custom_device)).toEqual([{ id: "c1", data: { id: "c1", name: "C" } }]);
    expect(legacyItems("port_type_override", legacy.port_type_override)).toEqual([{ id: "lan", data: { color: "#111" } }]);
  });
});
