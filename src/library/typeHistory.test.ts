import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Connection, Device, DeviceType } from "../model/records";
import { getLiveDeviceType } from "./deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "./libraryStore";
import { compareVersions, flushAllTypeVersions, restoreTypeVersion, saveCustomType, typeHistory, type TypeHistoryEntry } from "./libraryWrites";
import { diffIsEmpty, diffSnapshots, fieldChangeLine, recordImportedTypes, restoreQuestion, type ScopedLibraryWrites } from "./typeHistory";

const TYPE: DeviceType = { id: "custom-amp", name: "Amp", width: 120, height: 60, ports: [{ id: "p1", label: "P1", type: "audio", side: "left", offset: 0.5 }] };

beforeEach(() => {
  vi.useFakeTimers();
  installLibraryStore(createMemoryLibraryStore());
});
afterEach(() => {
  flushAllTypeVersions();
  vi.useRealTimers();
});

describe("restoring a version", () => {
  it("restoring 3 of 5 adds 6 equal to 3 and keeps the port rows no version holds", () => {
    saveCustomType(TYPE);
    for (const width of [130, 140, 150, 160]) {
      saveCustomType({ ...getLiveDeviceType(TYPE.id)!, width });
      vi.advanceTimersByTime(2_000);
    }
    saveCustomType({ ...getLiveDeviceType(TYPE.id)!, portRows: 2 });
    vi.advanceTimersByTime(2_000);
    expect(typeHistory(TYPE.id).map((entry) => entry.version)).toEqual([1, 2, 3, 4, 5]);
    const third = typeHistory(TYPE.id)[2]!;
    expect(restoreTypeVersion(TYPE.id, true, third.snapshot)).toBe(true);
    const history = typeHistory(TYPE.id);
    expect(history.map((entry) => entry.version)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(history[5]!.snapshot).toEqual(third.snapshot);
    expect(getLiveDeviceType(TYPE.id)).toMatchObject({ width: 140, portRows: 2 });
  });

  it("a catalogue type's restore keeps the override's port rows", () => {
    const id = "audio-mixer";
    const builtIn = getLiveDeviceType(id)!;
    libraryStore.put("device_type_override", id, { name: "Changed", portRows: 3 });
    const snapshot = { ...builtIn, name: "Older" };
    restoreTypeVersion(id, false, snapshot);
    expect(getLiveDeviceType(id)).toMatchObject({ name: "Older", portRows: 3 });
  });

  it("equal version numbers made offline sort by time, then id", () => {
    const entry = (id: string, version: number, createdAt: string) => ({ id, version, createdAt }) as TypeHistoryEntry;
    const sorted = [entry("b", 2, "2026-01-02"), entry("a", 2, "2026-01-02"), entry("c", 2, "2026-01-01"), entry("d", 1, "2026-01-09")].sort(compareVersions);
    expect(sorted.map((item) => item.id)).toEqual(["d", "c", "a", "b"]);
  });
});

describe("diff", () => {
  const base = { id: "t", name: "A", width: 100, ru: 1, wattsMax: 10, ports: [{ id: "p1", label: "In", type: "audio", side: "left", offset: 0.5 }] };
  it.each([
    ["key order alone", { ports: [{ offset: 0.5, side: "left", type: "audio", label: "In", id: "p1" }], wattsMax: 10, ru: 1, width: 100, name: "A", id: "t" }, []],
    ["a renamed type", { ...base, name: "B" }, ["Nome: A → B"]],
    ["a field removed", { ...base, ru: undefined }, ["RU: 1 → —"]],
    ["power", { ...base, wattsMax: 20 }, ["Potenza max: 10 → 20"]],
  ])("%s", (_, after, lines) => {
    const diff = diffSnapshots(base, after);
    expect([...diff.metadataChanges, ...diff.dimensionChanges, ...diff.powerChanges].map(fieldChangeLine)).toEqual(lines);
    expect(diffIsEmpty(diff)).toBe(lines.length === 0);
  });

  it("ports by id: added, removed, changed members; kits by their components", () => {
    const diff = diffSnapshots(base, {
      ...base,
      ports: [
        { id: "p1", label: "Input", type: "audio", side: "left", offset: 0.5 },
        { id: "p2", label: "Out", type: "audio", side: "right", offset: 0.5 },
      ],
      compositeComponents: [{ role: "a", deviceTypeId: "x" }],
    });
    expect(diff.portChanges.added.map((port) => port.id)).toEqual(["p2"]);
    expect(diff.portChanges.removed).toEqual([]);
    expect(diff.portChanges.changed).toEqual([{ port: expect.objectContaining({ id: "p1" }), members: ["label"] }]);
    expect(diff.compositeChanges).toBe(true);
  });
});

describe("the restore question", () => {
  const entry = { version: 2, snapshot: { id: "t", ports: [{ id: "p1" }] } } as unknown as TypeHistoryEntry;
  const device = (id: string, typeId = "t", extra: Partial<Device> = {}) => ({ id, typeId, ...extra }) as Device;
  const cable = (id: string, from: string, fromPort: string) => ({ id, code: id, fromDeviceId: from, fromPortId: fromPort, toDeviceId: "x", toPortId: "y" }) as unknown as Connection;
  it.each([
    ["on the type page", null, "Ripristinare la versione 2? "],
    ["no user", { devices: [], connections: [], kitInstances: [] }, "Ripristinare la versione 2? Nessun dispositivo nel progetto usa attualmente questo tipo."],
    ["one device", { devices: [device("d1")], connections: [], kitInstances: [] }, "Ripristinare la versione 2? 1 dispositivo nel progetto usa questo tipo."],
    [
      "devices, a kit and two cables on a port the version lacks",
      { devices: [device("d1"), device("d2"), device("d3", "t", { customPorts: [] })], connections: [cable("c1", "d1", "p9"), cable("c2", "d2", "p9"), cable("c3", "d3", "p9")], kitInstances: [{ id: "k", productTypeId: "t", code: null, components: [] }] },
      "Ripristinare la versione 2? 3 dispositivi e 1 kit nel progetto usano questo tipo. ATTENZIONE: 2 connessioni fanno riferimento a porte che non esistono nella versione scelta — dopo il ripristino potrebbero richiedere un remap (Project Health le segnalerà).",
    ],
  ])("%s", (_, project, text) => {
    expect(restoreQuestion("t", entry, project)).toBe(text);
  });
});

describe("recordImportedTypes", () => {
  function library(existing: string[], options: { store?: number; error?: unknown } = {}) {
    const written: { scope: string; items: { kind: string; id: string; data: Record<string, unknown> }[] }[] = [];
    const api: ScopedLibraryWrites = {
      hasIn: (_, kind, id) => kind === "custom_device" && existing.includes(id),
      putManyIn: (scope, items) => {
        written.push({ scope, items: [...items] });
        return options.store ?? items.length;
      },
      persistError: () => options.error ?? null,
      userId: () => "user-1",
    };
    return { api, written };
  }
  const now = new Date("2026-03-05T10:20:30.456Z");

  it("writes the types the scope lacks, each with a version 1 of one time and user", () => {
    const { api, written } = library(["custom-old"]);
    expect(recordImportedTypes([TYPE, { ...TYPE, id: "custom-old" }], "acct:a", api, now)).toBe(1);
    expect(written).toHaveLength(1);
    expect(written[0]!.scope).toBe("acct:a");
    expect(written[0]!.items.map((item) => [item.kind, item.kind === "custom_device" ? item.id : item.data.deviceTypeId])).toEqual([
      ["custom_device", TYPE.id],
      ["device_type_history", TYPE.id],
    ]);
    expect(written[0]!.items[1]!.data).toMatchObject({ version: 1, createdAt: now.toISOString(), createdBy: "user-1" });
  });

  it.each([
    ["not every entry stored", { store: 1 }],
    ["a persistence error", { error: { message: "full" } }],
  ])("%s: the import is cancelled with the message", (_, options) => {
    expect(() => recordImportedTypes([TYPE], "acct:a", library([], options).api, now)).toThrow("Impossibile salvare i nuovi tipi dispositivo nella libreria: importazione annullata.");
  });

  it("refuses a call without a scope", () => {
    expect(() => recordImportedTypes([TYPE], null, library([]).api)).toThrow("recordImportedTypes: an explicit destination library scope is required");
  });
});
