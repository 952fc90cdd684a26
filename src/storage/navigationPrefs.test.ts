import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  addRecentObject,
  addRecentProject,
  createNavigationPrefsStore,
  EMPTY_NAVIGATION_PREFS,
  forgetObject,
  navigationPrefsKey,
  parseNavigationPrefs,
  pruneNavigationPrefs,
  toggleFavoriteObject,
  toggleFavoriteProject,
  type NavigationObjectRef,
  type NavigationPrefs,
  type NavigationPrefsStore,
} from "./navigationPrefs";
import { MemoryStorage } from "./testing/fakes";

const device = (id: string, title = `Device ${id}`): NavigationObjectRef => ({ type: "device", id, title });
const record = (fields: Partial<NavigationPrefs>): NavigationPrefs => ({ ...EMPTY_NAVIGATION_PREFS, ...fields });
const stored = (value: unknown) => parseNavigationPrefs(JSON.stringify(value));
const range = <T,>(count: number, make: (index: number) => T): T[] => Array.from({ length: count }, (_, index) => make(index));

describe("reading a stored record", () => {
  it.each([
    ["invalid JSON", "{not json"],
    ["version 2", JSON.stringify({ v: 2, favoriteProjects: ["p1"] })],
    ["a list", "[]"],
    ["nothing stored", null],
  ])("gives the empty record for %s", (_, text) => {
    expect(parseNavigationPrefs(text)).toEqual(EMPTY_NAVIGATION_PREFS);
  });

  it("drops entries that break the rules and cuts titles", () => {
    const longId = "x".repeat(201);
    const prefs = stored({
      v: 1,
      recentProjects: [{ id: "p1", at: 5 }, { id: "p1", at: 4 }, { id: longId, at: 3 }, { id: "p2", at: "late" }, { id: "", at: 1 }, "p3"],
      favoriteProjects: ["p1", 7, longId, "x".repeat(200), "p1"],
      recentObjects: {
        p1: [device("d1", "t".repeat(121)), { type: "printer", id: "x", title: "Unknown type" }, { type: "rack", id: longId, title: "Long" }, device("d1", "again")],
        [longId]: [device("d2")],
        p2: "not a list",
        p3: [],
      },
      favoriteObjects: { p1: [{ type: "vlan", id: "v1" }] },
    });
    expect(prefs).toEqual({
      v: 1,
      recentProjects: [{ id: "p1", at: 5 }],
      favoriteProjects: ["p1", "x".repeat(200)],
      recentObjects: { p1: [device("d1", "t".repeat(120))] },
      favoriteObjects: { p1: [{ type: "vlan", id: "v1", title: "" }] },
    });
  });

  it("applies every limit, keeping the first twenty projects of the recent objects", () => {
    const prefs = stored({
      v: 1,
      recentProjects: range(12, (i) => ({ id: `p${i}`, at: i })),
      favoriteProjects: range(55, (i) => `p${i}`),
      recentObjects: Object.fromEntries(range(22, (i) => [`q${i}`, range(17, (j) => device(`d${j}`))] as const)),
      favoriteObjects: { p1: range(53, (j) => device(`d${j}`)) },
    });
    expect(prefs.recentProjects.map((entry) => entry.id)).toEqual(range(10, (i) => `p${i}`));
    expect(prefs.favoriteProjects).toHaveLength(50);
    expect(Object.keys(prefs.recentObjects)).toEqual(range(20, (i) => `q${i}`));
    expect(prefs.recentObjects.q0).toHaveLength(15);
    expect(prefs.favoriteObjects.p1).toHaveLength(50);
  });
});

describe("record operations", () => {
  it("puts an opened project first and drops the eleventh", () => {
    let prefs = EMPTY_NAVIGATION_PREFS;
    for (let i = 0; i < 11; i += 1) prefs = addRecentProject(prefs, `p${i}`, i);
    prefs = addRecentProject(prefs, "p3", 100);
    expect(prefs.recentProjects[0]).toEqual({ id: "p3", at: 100 });
    expect(prefs.recentProjects.map((entry) => entry.id)).toEqual(["p3", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p2", "p1"]);
  });

  it("keeps recent objects unique by type and id and drops the project used longest ago", () => {
    let prefs = EMPTY_NAVIGATION_PREFS;
    for (let i = 0; i < 20; i += 1) prefs = addRecentObject(prefs, `p${i}`, device("d"));
    prefs = addRecentObject(prefs, "p0", { type: "rack", id: "d", title: "Rack d" });
    prefs = addRecentObject(prefs, "p0", device("d", "Renamed"));
    // p0 was used last, so the 21st project pushes out p1, not p0 and not itself.
    prefs = addRecentObject(prefs, "p20", device("d"));
    expect(Object.keys(prefs.recentObjects)).toHaveLength(20);
    expect(Object.keys(prefs.recentObjects).slice(0, 2)).toEqual(["p20", "p0"]);
    expect(prefs.recentObjects.p1).toBeUndefined();
    expect(prefs.recentObjects.p0).toEqual([device("d", "Renamed"), { type: "rack", id: "d", title: "Rack d" }]);
  });

  it("toggles favourites on and off, newest first", () => {
    let prefs = toggleFavoriteProject(toggleFavoriteProject(EMPTY_NAVIGATION_PREFS, "p1"), "p2");
    expect(prefs.favoriteProjects).toEqual(["p2", "p1"]);
    prefs = toggleFavoriteProject(prefs, "p1");
    expect(prefs.favoriteProjects).toEqual(["p2"]);
    prefs = toggleFavoriteObject(toggleFavoriteObject(prefs, "p1", device("d1")), "p1", device("d2"));
    expect(prefs.favoriteObjects.p1?.map((ref) => ref.id)).toEqual(["d2", "d1"]);
    prefs = toggleFavoriteObject(toggleFavoriteObject(prefs, "p1", device("d1")), "p1", device("d2"));
    expect(prefs.favoriteObjects).toEqual({});
  });

  it("keeps at most fifty favourites", () => {
    let prefs = EMPTY_NAVIGATION_PREFS;
    for (let i = 0; i < 51; i += 1) prefs = toggleFavoriteObject(toggleFavoriteProject(prefs, `p${i}`), "p", device(`d${i}`));
    expect(prefs.favoriteProjects).toHaveLength(50);
    expect(prefs.favoriteProjects).not.toContain("p0");
    expect(prefs.favoriteObjects.p).toHaveLength(50);
  });

  it("forgets an object from recents and favourites alike", () => {
    let prefs = addRecentObject(addRecentObject(EMPTY_NAVIGATION_PREFS, "p1", device("d1")), "p1", device("d2"));
    prefs = toggleFavoriteObject(prefs, "p1", device("d1"));
    prefs = forgetObject(prefs, "p1", { type: "device", id: "d1" });
    expect(prefs.recentObjects).toEqual({ p1: [device("d2")] });
    expect(prefs.favoriteObjects).toEqual({});
    expect(forgetObject(prefs, "p1", { type: "device", id: "d1" })).toBe(prefs);
  });

  it("prunes projects that no longer exist, answering the same record when all do", () => {
    const prefs = record({
      recentProjects: [{ id: "p1", at: 1 }, { id: "gone", at: 2 }],
      favoriteProjects: ["gone", "p1"],
      recentObjects: { gone: [device("d")], p1: [device("d")] },
      favoriteObjects: { gone: [device("d")] },
    });
    expect(pruneNavigationPrefs(prefs, ["p1", "gone", "other"])).toBe(prefs);
    expect(pruneNavigationPrefs(prefs, new Set(["p1"]))).toEqual(
      record({ recentProjects: [{ id: "p1", at: 1 }], favoriteProjects: ["p1"], recentObjects: { p1: [device("d")] }, favoriteObjects: {} }),
    );
  });

  it("answers the same record for invalid input", () => {
    const prefs = addRecentProject(EMPTY_NAVIGATION_PREFS, "p1", 1);
    expect(addRecentProject(prefs, "p1", 1)).toBe(prefs);
    expect(addRecentProject(prefs, "", 2)).toBe(prefs);
    expect(toggleFavoriteProject(prefs, "x".repeat(201))).toBe(prefs);
    expect(addRecentObject(prefs, "p1", { type: "printer" as "device", id: "d", title: "" })).toBe(prefs);
  });
});

describe("the store", () => {
  let storage: MemoryStorage;
  let events: EventTarget;
  let owner: string | null;
  let ownerListeners: Set<() => void>;
  let stores: NavigationPrefsStore[];

  const open = (environment: Partial<Parameters<typeof createNavigationPrefsStore>[0]> = {}) => {
    const store = createNavigationPrefsStore({
      storage: () => storage,
      events,
      getOwner: () => owner,
      subscribeOwner: (listener) => {
        ownerListeners.add(listener);
        return () => ownerListeners.delete(listener);
      },
      ...environment,
    });
    stores.push(store);
    return store;
  };
  const switchOwner = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener();
  };
  const counter = (store: NavigationPrefsStore) => {
    const seen = { count: 0 };
    store.subscribe(() => (seen.count += 1));
    return seen;
  };

  beforeEach(() => {
    storage = new MemoryStorage();
    events = new EventTarget();
    owner = "user-a";
    ownerListeners = new Set();
    stores = [];
  });
  afterEach(() => {
    for (const store of stores) store.dispose();
  });

  it("writes and notifies only when a change answers a different record", () => {
    const store = open();
    const seen = counter(store);
    store.update((prefs) => toggleFavoriteProject(prefs, "p1"));
    expect(JSON.parse(storage.getItem(navigationPrefsKey("user-a")) ?? "null")).toMatchObject({ v: 1, favoriteProjects: ["p1"] });
    expect(seen.count).toBe(1);

    storage.setItem(navigationPrefsKey("user-a"), "sentinel");
    store.update((prefs) => pruneNavigationPrefs(prefs, ["p1"]));
    store.update((prefs) => ({ ...prefs, favoriteProjects: [...prefs.favoriteProjects] }));
    expect(storage.getItem(navigationPrefsKey("user-a"))).toBe("sentinel");
    expect(seen.count).toBe(1);
  });

  it("reads and writes nothing without an owner", () => {
    owner = null;
    const store = open();
    const seen = counter(store);
    expect(store.update((prefs) => toggleFavoriteProject(prefs, "p1"))).toBe(EMPTY_NAVIGATION_PREFS);
    expect(storage.length).toBe(0);
    expect(seen.count).toBe(0);
  });

  it("keeps each account's record apart and drops the cache when the owner changes", () => {
    storage.setItem(navigationPrefsKey("user-b"), JSON.stringify({ v: 1, favoriteProjects: ["b1"] }));
    const store = open();
    const seen = counter(store);
    store.update((prefs) => toggleFavoriteProject(prefs, "a1"));
    switchOwner("user-b");
    expect(seen.count).toBe(2);
    expect(store.read().favoriteProjects).toEqual(["b1"]);
    switchOwner("user-a");
    expect(store.read().favoriteProjects).toEqual(["a1"]);
  });

  it("serves the session from memory when storage throws", () => {
    const refusing = {
      getItem: (): string | null => {
        throw new DOMException("denied", "SecurityError");
      },
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    const store = open({ storage: () => refusing });
    expect(store.read()).toEqual(EMPTY_NAVIGATION_PREFS);
    store.update((prefs) => toggleFavoriteProject(prefs, "p1"));
    expect(store.read().favoriteProjects).toEqual(["p1"]);
  });

  it("follows another tab's change to this account's key only", () => {
    const store = open();
    expect(store.read().favoriteProjects).toEqual([]);
    const seen = counter(store);
    const fromOtherTab = (key: string, value: unknown) => {
      storage.setItem(key, JSON.stringify(value));
      events.dispatchEvent(Object.assign(new Event("storage"), { key }));
    };
    fromOtherTab(navigationPrefsKey("user-b"), { v: 1, favoriteProjects: ["b1"] });
    fromOtherTab("zunta-other", {});
    expect(seen.count).toBe(0);
    fromOtherTab(navigationPrefsKey("user-a"), { v: 1, favoriteProjects: ["p9"] });
    expect(seen.count).toBe(1);
    expect(store.read().favoriteProjects).toEqual(["p9"]);
  });
});
