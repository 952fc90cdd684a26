// Test harness of the project reducer, history and pipeline: a small project, an environment that
// reads fixed catalogs and a clock the test moves, and a store built on both.
import { liveRackUnits } from "../library/deviceLibrary";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import type { CatalogIds } from "./environment";
import type { HistoryEnvironment } from "./history";
import { loadProjectState, type ProjectState } from "./state";
import { createProjectStore, type ProjectStoreOptions } from "./store";

export const ZONES = [
  { id: "zone-a", name: "Sala" },
  { id: "zone-b", name: "Ufficio" },
];

export function device(id: string, fields: Partial<Device> = {}): Device {
  return { id, typeId: "ptz-camera", label: id, x: 0, y: 0, zone: "Sala", zoneId: "zone-a", extraZones: [], extraRotations: {}, extraPositions: {}, ...fields };
}

export function cable(id: string, from: [string, string], to: [string, string], fields: Partial<Connection> = {}): Connection {
  return { id, fromDeviceId: from[0], fromPortId: from[1], toDeviceId: to[0], toPortId: to[1], type: "lan", code: id.toUpperCase(), manualPoints: null, layoutRoute: null, locked: false, ...fields };
}

/** A switch in a rack, two cameras cabled to it (one cable branching to the second camera), a kit of two devices. */
export function sampleBundle(): ProjectBundle {
  return {
    ...emptyProjectBundle(),
    devices: [
      device("sw", { typeId: "switch-24p", label: "Switch", rackId: "rack-1", rackPosition: 10, rackColumn: "full" }),
      device("cam1", { label: "Cam 1" }),
      device("cam2", { label: "Cam 2", zone: "Ufficio", zoneId: "zone-b", layoutDrawingId: "drawing-1", layoutX: 5, layoutY: 5 }),
      device("k1", { label: "Kit — A", kitInstanceId: "kit-1", kitRole: "A" }),
      device("k2", { label: "Kit — B", kitInstanceId: "kit-1", kitRole: "B" }),
    ],
    connections: [
      cable("c1", ["sw", "lan-1"], ["cam1", "lan"]),
      cable("c2", ["sw", "lan-2"], ["cam2", "lan"], { toEndpoints: [{ id: "branch-1", deviceId: "cam1", portId: "rs232" }] }),
      cable("c3", ["k1", "lan"], ["k2", "lan"]),
    ],
    kitInstances: [{ id: "kit-1", productTypeId: "kit-type", code: null, components: [{ role: "A", deviceId: "k1" }, { role: "B", deviceId: "k2" }] }],
    rackAccessories: [{ id: "acc-1", typeId: "shelf", rackId: "rack-1", rackPosition: 20, ru: 1, label: "Shelf" }],
    networkInterfaces: [{ id: "nif-1", deviceId: "cam1", portId: "lan", name: "Rete", vlanId: "vlan-9" }],
    switchPorts: [{ id: "swp:sw:lan-1", deviceId: "sw", portId: "lan-1", mode: "access", untaggedVlanId: "vlan-9", taggedVlanIds: [], notes: "" }],
    lifecycle: { state: "engineering", since: null, by: null, note: null },
  };
}

export interface TestEnvironment extends HistoryEnvironment {
  /** Moves the clock on by this many milliseconds. */
  tick(ms: number): void;
  ids: { racks: Set<string>; dinPanels: Set<string>; drawings: Set<string>; vlans: Set<string> };
}

/** Fixed catalogs (every id the sample refers to exists), a clock the test moves, store side effects recorded. */
export function testEnvironment(overrides: Partial<HistoryEnvironment> = {}): TestEnvironment {
  let clock = Date.parse("2025-03-01T10:00:00.000Z");
  const ids = { racks: new Set(["rack-1"]), dinPanels: new Set<string>(), drawings: new Set(["drawing-1"]), vlans: new Set(["vlan-1", "vlan-9"]) };
  let coded = 0;
  return {
    zones: () => ZONES,
    floors: () => [],
    racks: () => [...ids.racks].map((id) => ({ id, name: id, totalU: 42 })),
    catalogIds: (): CatalogIds => ids,
    liveRackUnits,
    normalizeOptions: () => ({ zones: ZONES, liveRackUnits }),
    cableNumbering: () => ({ next: () => `N-${(coded += 1)}`, add: () => {} }),
    reduceAgentBatch: (state) => state,
    now: () => clock,
    applyCadStoreLists: () => {},
    applyLayoutGeometry: () => {},
    ...overrides,
    tick(ms) {
      clock += ms;
    },
    ids,
  };
}

export function sampleState(): ProjectState {
  return loadProjectState(sampleBundle(), { zones: ZONES, liveRackUnits });
}

export function testStore(options: ProjectStoreOptions & { environment?: TestEnvironment } = {}) {
  const environment = options.environment ?? testEnvironment();
  const store = createProjectStore({ initialProject: sampleBundle(), actor: () => ({ kind: "user", id: "u-1", name: "Ada" }), ...options, environment });
  return { store, environment };
}

/** Plain data compared strictly (numbers by `Object.is`, objects key by key): cheaper than `toEqual` in loops that compare thousands of states. */
export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null || Array.isArray(a) !== Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  return keys.every((key) => Object.hasOwn(right, key) && sameData(left[key], right[key]));
}
