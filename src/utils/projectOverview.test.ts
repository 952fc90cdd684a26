import { beforeEach, describe, expect, it } from "vitest";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../library/libraryStore";
import type { Connection, Device } from "../model/records";
import { createOverviewFigures, latestAuditEvent, latestRevision, networkRows, OVERVIEW_CHECKS, overviewTiles, type OverviewChecks, type OverviewInputs } from "./projectOverview";

const device = (id: string, typeId: string, extra: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, ...extra });
const cable = (id: string, from: [string, string], to: [string, string], extra: Partial<Connection> = {}): Connection =>
  ({ id, code: id.toUpperCase(), type: "lan", fromDeviceId: from[0], fromPortId: from[1], toDeviceId: to[0], toPortId: to[1], ...extra });

const EMPTY: OverviewInputs = {
  devices: [],
  connections: [],
  kitInstances: [],
  issues: [],
  attachments: [],
  networkInterfaces: [],
  subnets: [],
  switchPorts: [],
  deviceTypeFallbacks: [],
  racks: [],
  zones: [],
  vlans: [],
  dinPanelCount: 0,
  drawingCount: 0,
  libraryVersion: 1,
};

const tileOf = (inputs: Partial<OverviewInputs>) => {
  const tiles = overviewTiles(createOverviewFigures()({ ...EMPTY, ...inputs }));
  return (id: string) => tiles.find((tile) => tile.id === id);
};

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

describe("overview tiles", () => {
  it("shows racks as assigned over mountable, without warning when there is nothing to mount", () => {
    expect(tileOf({})("rack")).toMatchObject({ value: "0 / 0", warning: false });
    // switch-24p has 1 RU; the camera none.
    const tile = tileOf({ devices: [device("sw", "switch-24p", { rackId: "r1" }), device("sw2", "switch-24p"), device("cam", "ptz-camera")], racks: [{ id: "r1" } as never] })("rack");
    expect(tile).toMatchObject({ value: "1 / 2", warning: true });
  });

  it("words the integrity tile by what is wrong", () => {
    // An end on a port the switch lacks is an orphan; two ends on one port a conflict.
    const devices = [device("sw", "switch-24p"), device("cam", "ptz-camera")];
    const orphanOnly = tileOf({ devices, connections: [cable("c1", ["sw", "nope"], ["cam", "lan"])] })("integrity");
    expect(orphanOnly).toMatchObject({ value: "1", warning: true, line: "orphanEnds" });
    const withConflict = tileOf({ devices, connections: [cable("c1", ["sw", "nope"], ["cam", "lan"]), cable("c2", ["sw", "lan-1"], ["cam", "lan"])] })("integrity");
    expect(withConflict).toMatchObject({ value: "2", line: "endpointProblems" });
    expect(tileOf({ devices })("integrity")).toMatchObject({ value: "0", warning: false });
  });

  it("has a kit tile only with kits and a PoE tile only with PoE roles", () => {
    const plain = tileOf({ devices: [device("amp", "power-amp-2ch")] });
    expect(plain("kits")).toBeUndefined();
    expect(plain("poe")).toBeUndefined();
    const kit = { id: "k1", productTypeId: "switch-24p", code: null, components: [{ role: "a", deviceId: null }] };
    const withBoth = tileOf({ devices: [device("sw", "switch-24p"), device("cam", "ptz-camera")], kitInstances: [kit] });
    expect(withBoth("kits")).toMatchObject({ value: "0 / 1", warning: true });
    expect(withBoth("poe")).toMatchObject({ value: "1", line: "poeSources" });
  });

  it("lists at most 100 network rows, errors first", () => {
    const finding = (n: number) => ({ code: "x", ref: null, message: `w${n}` });
    const rows = networkRows({ errors: [finding(0)], warnings: Array.from({ length: 150 }, (_, i) => finding(i + 1)), info: [] });
    expect(rows).toHaveLength(100);
    expect(rows[0]).toMatchObject({ level: "error" });
    expect(rows[99]!.finding.message).toBe("w99");
  });
});

describe("recomputation", () => {
  const counting = () => {
    const calls: Record<string, number> = {};
    const checks = Object.fromEntries(
      Object.entries(OVERVIEW_CHECKS).map(([name, check]) => [
        name,
        (...args: unknown[]) => {
          calls[name] = (calls[name] ?? 0) + 1;
          return (check as (...a: unknown[]) => unknown)(...args);
        },
      ]),
    ) as unknown as OverviewChecks;
    return { calls, figuresOf: createOverviewFigures(checks) };
  };

  it("runs no check again for a change none of them reads, and the library-bound ones again after a library change", () => {
    const { calls, figuresOf } = counting();
    const inputs: OverviewInputs = { ...EMPTY, devices: [device("sw", "switch-24p")], connections: [cable("c1", ["sw", "lan-1"], ["sw", "lan-2"])] };
    figuresOf(inputs);
    const once = { ...calls };
    expect(Object.keys(once).sort()).toEqual(Object.keys(OVERVIEW_CHECKS).sort());
    // A title-block edit leaves every list the checks read as it was.
    figuresOf({ ...inputs, dinPanelCount: 0 });
    expect(calls).toEqual(once);
    libraryStore.put("custom_device", "x", { id: "x", name: "X", ports: [] });
    figuresOf({ ...inputs, libraryVersion: libraryStore.getVersion() });
    expect(calls.restorePlan).toBe(2);
    expect(calls.classifyMissingPorts).toBe(2);
    expect(calls.checkKits).toBe(1);
    expect(calls.checkCommissioning).toBe(1);
  });
});

describe("governance figures", () => {
  it("takes the revision with the highest number and the event last touched", () => {
    expect(latestRevision([{ number: 2, id: "b" }, { number: 10, id: "c" }, { number: 3, id: "a" }])?.id).toBe("c");
    expect(latestRevision([])).toBeNull();
    const events = [
      { id: "old-merged", at: "2026-01-01T10:00:00Z", lastAt: "2026-01-03T10:00:00Z" },
      { id: "newer", at: "2026-01-02T10:00:00Z" },
    ];
    expect(latestAuditEvent(events)?.id).toBe("old-merged");
    expect(latestAuditEvent([])).toBeNull();
  });
});

