import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { trackLibraryImageLoad, waitForLibraryImages } from "../library/imageLoads";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../library/libraryStore";
import { saveCustomType, VERSION_DELAY_MS } from "../library/libraryWrites";
import type { DeviceType } from "../model/records";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { accountPrefix, LIBRARY_PREFIX, memoryStorage, storageKeys } from "./libraryData";
import { createFakeLibraryServer, type FakeLibraryServer } from "./testing/fakeLibraryServer";
import { startUserLibrary, userLibrary, WAKE_SYNC_INTERVAL_MS, type UserLibraryEnvironment } from "./userLibrary";

const U1 = "00000000-0000-4000-8000-0000000000a1";
const U2 = "00000000-0000-4000-8000-0000000000a2";

let server: FakeLibraryServer;
let clock: number;
let storage: ReturnType<typeof memoryStorage>;
let stop: () => void;
const pageWindow = new EventTarget();
const visible: DocumentVisibilityState = "visible";
const pageDocument = Object.assign(new EventTarget(), { visibilityState: visible });

function environment(): UserLibraryEnvironment {
  return {
    kvStore: () => null,
    localStorage: () => storage,
    loadTransport: async () => server,
    window: pageWindow,
    document: pageDocument,
    now: () => clock,
  };
}

const fetches = () => server.calls.filter((call) => call.startsWith("fetchScope")).length;

beforeEach(() => {
  server = createFakeLibraryServer();
  clock = 1_000_000;
  storage = memoryStorage();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  setLocalDataOwner(U1);
  stop = startUserLibrary(environment());
});

afterEach(() => {
  stop();
  setLocalDataOwner(null);
  installLibraryStore(createMemoryLibraryStore());
  vi.restoreAllMocks();
});

describe("the account's library", () => {
  it("is made again for another account, with versions that never repeat and listeners that stay", () => {
    userLibrary.setScope(`acct:${U1}`);
    userLibrary.put("custom_device", "mine", { name: "U1" });
    const seen: number[] = [];
    const unsubscribe = libraryStore.subscribe(() => seen.push(libraryStore.getVersion()));
    const before = libraryStore.getVersion();
    setLocalDataOwner(U2);
    expect(libraryStore.get("custom_device", "mine")).toBeUndefined();
    expect(libraryStore.getVersion()).not.toBe(before);
    expect(seen.length).toBeGreaterThan(0);
    setLocalDataOwner(null);
    userLibrary.put("custom_device", "nobody", { name: "—" });
    // Signed out: kept in memory only.
    expect([...storage.values.keys()].some((key) => key.includes("signed-out"))).toBe(false);
    setLocalDataOwner(U1);
    expect(libraryStore.get("custom_device", "mine")).toEqual({ name: "U1" });
    unsubscribe();
  });

  it("adopts the older shared copy of the personal scope", () => {
    stop();
    setLocalDataOwner(null);
    storage.setItem(storageKeys(LIBRARY_PREFIX).scope(`acct:${U2}`), JSON.stringify({ v: 2, scope: `acct:${U2}`, entries: [{ k: "custom_device", i: "old", s: "new", at: 1, d: { name: "old" } }] }));
    storage.setItem(storageKeys(accountPrefix(U2)).meta, JSON.stringify({ lastScope: `acct:${U2}` }));
    stop = startUserLibrary(environment());
    setLocalDataOwner(U2);
    expect(libraryStore.get("custom_device", "old")).toEqual({ name: "old" });
  });

  it("syncs when the browser comes online or the page becomes visible, at most once per 15 s", async () => {
    userLibrary.setScope(`acct:${U1}`);
    await vi.waitFor(() => expect(fetches()).toBe(0));
    pageWindow.dispatchEvent(new Event("online"));
    await vi.waitFor(() => expect(fetches()).toBe(1));
    clock += WAKE_SYNC_INTERVAL_MS - 1;
    pageDocument.dispatchEvent(new Event("visibilitychange"));
    pageWindow.dispatchEvent(new Event("online"));
    await new Promise((r) => setTimeout(r, 10));
    expect(fetches()).toBe(1);
    clock += 1;
    pageDocument.dispatchEvent(new Event("visibilitychange"));
    await vi.waitFor(() => expect(fetches()).toBe(2));
  });

  it("reloads from storage when another tab changes a library key", () => {
    userLibrary.setScope(`acct:${U1}`);
    const key = storageKeys(accountPrefix(U1)).scope(`acct:${U1}`);
    storage.setItem(key, JSON.stringify({ v: 2, scope: `acct:${U1}`, entries: [{ k: "custom_device", i: "other-tab", s: "new", at: 1, d: { name: "T" } }] }));
    pageWindow.dispatchEvent(Object.assign(new Event("storage"), { key: "unrelated" }));
    expect(userLibrary.get("custom_device", "other-tab")).toBeUndefined();
    pageWindow.dispatchEvent(Object.assign(new Event("storage"), { key }));
    expect(userLibrary.get("custom_device", "other-tab")).toEqual({ name: "T" });
  });
});

describe("type versions", () => {
  const TYPE: DeviceType = { id: "custom-amp", name: "Amp", ports: [{ id: "p1", label: "P1", type: "audio", side: "left", offset: 0.5 }] };
  const versionsIn = (scope: string) =>
    userLibrary
      .stableList("device_type_history")
      .filter(() => userLibrary.getScope() === scope)
      .map((entry) => (entry.data as { snapshot: { name: string } }).snapshot.name);

  it("a pending version is recorded in its own scope before the scope or the account changes, with its author", async () => {
    vi.useFakeTimers();
    try {
      userLibrary.setScope(`acct:${U1}`);
      saveCustomType(TYPE);
      saveCustomType({ ...TYPE, name: "Amp 2" });
      userLibrary.setScope("org:00000000-0000-4000-8000-0000000000b1");
      expect(userLibrary.stableList("device_type_history")).toEqual([]);
      userLibrary.setScope(`acct:${U1}`);
      expect(versionsIn(`acct:${U1}`)).toEqual(["Amp", "Amp 2"]);
      await vi.advanceTimersByTimeAsync(0);
      expect(userLibrary.stableList("device_type_history").map((entry) => entry.data.createdBy)).toEqual([U1, U1]);

      saveCustomType({ ...TYPE, name: "Amp 3" });
      setLocalDataOwner(U2);
      vi.advanceTimersByTime(VERSION_DELAY_MS);
      expect(userLibrary.stableList("device_type_history")).toEqual([]);
      setLocalDataOwner(U1);
      userLibrary.setScope(`acct:${U1}`);
      expect(versionsIn(`acct:${U1}`)).toEqual(["Amp", "Amp 2", "Amp 3"]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("print loads of product photos", () => {
  it("waits for every registered load, or clears them at the time-out", async () => {
    let finish = () => {};
    trackLibraryImageLoad(new Promise<void>((resolve) => (finish = resolve)));
    let waited = false;
    const wait = waitForLibraryImages(1_000).then(() => (waited = true));
    await new Promise((r) => setTimeout(r, 10));
    expect(waited).toBe(false);
    finish();
    await wait;
    trackLibraryImageLoad(new Promise(() => {}));
    await waitForLibraryImages(20);
    // Cleared: the next wait does not wait for it again.
    const at = Date.now();
    await waitForLibraryImages(5_000);
    expect(Date.now() - at).toBeLessThan(1_000);
  });
});
