import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DeviceType } from "../model/records";
import { getLiveDeviceType } from "./deviceLibrary";
import {
  flushAllTypeVersions,
  flushTypeVersion,
  recordTypeVersion,
  restoreCatalogueForm,
  saveCatalogueOverride,
  saveCustomType,
  setLibraryWriteContext,
  typeHistory,
  VERSION_DELAY_MS,
} from "./libraryWrites";
import { createMemoryLibraryStore, installLibraryStore, libraryStore, type LibraryStore } from "./libraryStore";

const CUSTOM: DeviceType = {
  id: "custom-amp",
  name: "Amp",
  width: 120,
  height: 60,
  ports: [
    { id: "p1", label: "P1", type: "audio", side: "left", offset: 0.5 },
    { id: "p2", label: "P2", type: "audio", side: "right", offset: 0.5 },
  ],
};

const versions = (id: string) => typeHistory(id).map((entry) => entry.version);

beforeEach(() => {
  vi.useFakeTimers();
  installLibraryStore(createMemoryLibraryStore());
});
afterEach(() => {
  flushAllTypeVersions();
  setLibraryWriteContext(null);
  vi.useRealTimers();
});

describe("recording", () => {
  it("a new custom type gets version 1 at once; ten edits in a second give one version 1.5 s after the last", () => {
    saveCustomType(CUSTOM);
    expect(versions(CUSTOM.id)).toEqual([1]);
    for (let i = 0; i < 10; i += 1) {
      saveCustomType({ ...CUSTOM, name: `Amp ${i}` });
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(VERSION_DELAY_MS - 101);
    expect(versions(CUSTOM.id)).toEqual([1]);
    vi.advanceTimersByTime(1);
    expect(versions(CUSTOM.id)).toEqual([1, 2]);
    expect(typeHistory(CUSTOM.id)[1]!.snapshot.name).toBe("Amp 9");
  });

  it("an existing custom type without history records its stored form first", () => {
    libraryStore.put("custom_device", CUSTOM.id, CUSTOM);
    saveCustomType({ ...CUSTOM, width: 200 });
    expect(typeHistory(CUSTOM.id).map((entry) => entry.snapshot.width)).toEqual([120]);
    vi.advanceTimersByTime(VERSION_DELAY_MS);
    expect(typeHistory(CUSTOM.id).map((entry) => entry.snapshot.width)).toEqual([120, 200]);
  });

  it("port rows alone record nothing", () => {
    saveCustomType(CUSTOM);
    saveCustomType({ ...CUSTOM, portRows: 3 });
    vi.advanceTimersByTime(VERSION_DELAY_MS * 2);
    expect(versions(CUSTOM.id)).toEqual([1]);
  });

  it("a catalogue type's first change records the catalogue form as 1 and the change as 2", () => {
    const before = getLiveDeviceType("ptz-camera")!;
    saveCatalogueOverride("ptz-camera", { name: "PTZ hall" });
    expect(versions("ptz-camera")).toEqual([1]);
    expect(typeHistory("ptz-camera")[0]!.snapshot.name).toBe(before.name);
    vi.advanceTimersByTime(VERSION_DELAY_MS);
    expect(typeHistory("ptz-camera").map((entry) => entry.snapshot.name)).toEqual([before.name, "PTZ hall"]);
  });

  it("leaving the panel records the pending version at once; a restore records a version", () => {
    saveCatalogueOverride("ptz-camera", { ru: 2 });
    flushTypeVersion("ptz-camera");
    expect(versions("ptz-camera")).toEqual([1, 2]);
    restoreCatalogueForm("ptz-camera");
    expect(libraryStore.get("device_type_override", "ptz-camera")).toBeUndefined();
    expect(versions("ptz-camera")).toEqual([1, 2, 3]);
    expect(typeHistory("ptz-camera")[2]!.snapshot).toEqual(typeHistory("ptz-camera")[0]!.snapshot);
  });

  it("fills in the author after storing", async () => {
    setLibraryWriteContext({ libraryKey: () => "a", userId: () => Promise.resolve("user-1") });
    const entry = recordTypeVersion(CUSTOM.id, CUSTOM)!;
    expect(libraryStore.get("device_type_history", entry.id)!.createdBy).toBeNull();
    await vi.runAllTimersAsync();
    expect(libraryStore.get("device_type_history", entry.id)!.createdBy).toBe("user-1");
  });
});

describe("mends", () => {
  it("key order alone is no change", () => {
    saveCustomType(CUSTOM);
    const stored = typeHistory(CUSTOM.id)[0]!;
    // What jsonb gives back: the same snapshot, keys in another order.
    const reordered = Object.fromEntries(Object.entries(stored.snapshot).reverse());
    libraryStore.put("device_type_history", stored.id, { ...stored, snapshot: reordered });
    expect(recordTypeVersion(CUSTOM.id, { ...CUSTOM })).toBeNull();
    expect(versions(CUSTOM.id)).toEqual([1]);
  });

  it("a scope switch records the pending version in its own library, and the author lands only there", async () => {
    let key = "scope-a";
    const a = createMemoryLibraryStore();
    const b = createMemoryLibraryStore();
    installLibraryStore(a);
    let resolveUser: (id: string) => void = () => {};
    setLibraryWriteContext({ libraryKey: () => key, userId: () => new Promise((resolve) => (resolveUser = resolve)) });
    saveCustomType(CUSTOM);
    saveCustomType({ ...CUSTOM, name: "In A" });
    // What the library does before it changes scope.
    flushAllTypeVersions();
    key = "scope-b";
    installLibraryStore(b);
    resolveUser("user-1");
    await vi.runAllTimersAsync();
    expect(b.list("device_type_history")).toEqual([]);
    const inA = a.list("device_type_history").map((entry) => entry.data);
    expect(inA.map((entry) => entry.snapshot)).toMatchObject([{ name: "Amp" }, { name: "In A" }]);
  });

  it("a scheduled version never lands in another library", () => {
    let key = "scope-a";
    setLibraryWriteContext({ libraryKey: () => key, userId: () => null });
    saveCustomType(CUSTOM);
    saveCustomType({ ...CUSTOM, name: "In A" });
    key = "scope-b";
    const other: LibraryStore = createMemoryLibraryStore();
    installLibraryStore(other);
    vi.advanceTimersByTime(VERSION_DELAY_MS);
    expect(other.list("device_type_history")).toEqual([]);
  });

  it("a history id already in the library is drawn again", async () => {
    const ids = await import("../model/ids");
    const spy = vi.spyOn(ids, "newId").mockReturnValueOnce("devtypehist-1-taken").mockReturnValueOnce("devtypehist-1-taken");
    libraryStore.put("device_type_history", "devtypehist-1-taken", { deviceTypeId: "other", version: 1, snapshot: { id: "other" } });
    const entry = recordTypeVersion(CUSTOM.id, CUSTOM)!;
    spy.mockRestore();
    expect(entry.id).not.toBe("devtypehist-1-taken");
    expect(libraryStore.get("device_type_history", "devtypehist-1-taken")!.deviceTypeId).toBe("other");
  });
});
