import { describe, expect, it, vi } from "vitest";
import { createGuidePrefsStore, GUIDE_PREFS_KEY, parseGuidePrefs, reviewAllGuides, seenGuides, watchOtherWindows } from "./guidePrefs";

const id = (length: number, fill = "g") => fill.repeat(length);

describe("reading the guide preferences", () => {
  const hundredAndFive = Array.from({ length: 105 }, (_, index) => `guide-${index}`);
  it.each([
    ["nothing stored", null, { v: 1, enabled: true, dismissed: [] }],
    ["not JSON", "{", { v: 1, enabled: true, dismissed: [] }],
    ["an array", "[1]", { v: 1, enabled: true, dismissed: [] }],
    ["a number", "1", { v: 1, enabled: true, dismissed: [] }],
    ["version 2", JSON.stringify({ v: 2, enabled: false, dismissed: ["rack"] }), { v: 1, enabled: true, dismissed: [] }],
    ["enabled as the text false", JSON.stringify({ v: 1, enabled: "false" }), { v: 1, enabled: true, dismissed: [] }],
    ["enabled false", JSON.stringify({ v: 1, enabled: false }), { v: 1, enabled: false, dismissed: [] }],
    [
      "empty, long, repeated and non-text ids",
      JSON.stringify({ v: 1, dismissed: ["", id(61), id(60), "rack", "rack", 7, null] }),
      { v: 1, enabled: true, dismissed: [id(60), "rack"] },
    ],
    ["more than 100 ids", JSON.stringify({ v: 1, dismissed: hundredAndFive }), { v: 1, enabled: true, dismissed: hundredAndFive.slice(0, 100) }],
  ])("%s", (_, raw, prefs) => expect(parseGuidePrefs(raw)).toEqual(prefs));
});

function memoryStorage(failing = false) {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: vi.fn((key: string, value: string) => {
      if (failing) throw new Error("QuotaExceededError");
      items.set(key, value);
    }),
  };
}

describe("the guide preferences store", () => {
  it("saves a change and tells its subscribers", () => {
    const storage = memoryStorage();
    const store = createGuidePrefsStore(() => storage);
    const heard = vi.fn();
    store.subscribe(heard);
    expect(store.update((prefs) => ({ ...prefs, dismissed: [...prefs.dismissed, "rack"] }))).toBe(true);
    expect(JSON.parse(storage.items.get(GUIDE_PREFS_KEY) ?? "null")).toEqual({ v: 1, enabled: true, dismissed: ["rack"] });
    expect(heard).toHaveBeenCalledTimes(1);
    expect(store.saveFailed()).toBe(false);
  });

  it("keeps a choice it could not save in memory and says so", () => {
    const store = createGuidePrefsStore(() => memoryStorage(true));
    expect(store.update((prefs) => ({ ...prefs, enabled: false }))).toBe(false);
    expect(store.saveFailed()).toBe(true);
    expect(store.read().enabled).toBe(false);
  });

  it("reloads when another window stores a change", () => {
    const storage = memoryStorage();
    const store = createGuidePrefsStore(() => storage);
    const target = new EventTarget();
    const stop = watchOtherWindows(store, target);
    expect(store.read().enabled).toBe(true);
    storage.items.set(GUIDE_PREFS_KEY, JSON.stringify({ v: 1, enabled: false, dismissed: [] }));
    target.dispatchEvent(Object.assign(new Event("storage"), { key: "zunta-language" }));
    expect(store.read().enabled).toBe(true);
    target.dispatchEvent(Object.assign(new Event("storage"), { key: GUIDE_PREFS_KEY }));
    expect(store.read().enabled).toBe(false);
    stop();
  });

  it("reviewing all guides turns them on, forgets the dismissed and the seen", () => {
    const storage = memoryStorage();
    storage.items.set(GUIDE_PREFS_KEY, JSON.stringify({ v: 1, enabled: false, dismissed: ["rack"] }));
    const store = createGuidePrefsStore(() => storage);
    seenGuides.add("overview");
    expect(reviewAllGuides(store)).toBe(true);
    expect(store.read()).toEqual({ v: 1, enabled: true, dismissed: [] });
    expect(seenGuides.has("overview")).toBe(false);
  });
});
