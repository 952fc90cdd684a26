// The history replayed against the reference model that keeps every earlier state whole: random
// actions of every reducer family, interleaved with undos and redos, on a generated project. After
// each operation both must have the same present, record for record, the same stacks and counters,
// and must have written the same store lists back.
import { describe, expect, it, vi } from "vitest";
import { BUILTIN_DEVICE_TYPES } from "../library/builtinDeviceTypes";
import { liveRackUnits } from "../library/deviceLibrary";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { storedText, type Connection, type Device } from "../model/records";
import { CAD_STORE_KINDS, type CadStoreLists } from "../stores/cadTransaction";
import type { ProjectAction } from "./actions";
import { createHistory, historyReducer, sideRecordsOf, type History, type HistoryEnvironment } from "./history";
import { isInterfaceAction } from "./actions";
import { sameData } from "./project.fixture";
import { createSnapshotHistory, snapshotHistoryReducer, snapshotSideRecordsOf, type SnapshotHistory } from "./snapshotHistory.fixture";
import { loadProjectState, reducerDocumentOf, type ProjectState } from "./state";

// Ids minted inside the reducer come from a counter, reset so both histories mint the same ones.
const minted = vi.hoisted(() => ({ count: 0 }));
vi.mock("../model/ids", async (importOriginal) => {
  const original = await importOriginal<typeof import("../model/ids")>();
  return { ...original, newId: (kind: string) => `${kind}-m${(minted.count += 1)}` };
});

const OPERATIONS = 1_000;
const SEEDS = [1, 2, 3, 4];

function seeded(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
  return {
    next,
    int: (below: number) => Math.floor(next() * below),
    pick: <T>(list: readonly T[]): T | undefined => list[Math.floor(next() * list.length)],
    chance: (p: number) => next() < p,
  };
}
type Random = ReturnType<typeof seeded>;

const ZONES = [
  { id: "zone-a", name: "Sala" },
  { id: "zone-b", name: "Ufficio" },
  { id: "zone-c", name: "Magazzino" },
];
const RACKS = ["rack-1", "rack-2", "rack-3"];
const PANELS = ["panel-1", "panel-2"];
const DRAWINGS = ["drawing-1", "drawing-2"];
const VLANS = ["vlan-1", "vlan-10", "vlan-20"];
const TYPES = BUILTIN_DEVICE_TYPES.filter((type) => (type.ports ?? []).length > 0);
const portsOf = (typeId: unknown) => (TYPES.find((type) => type.id === typeId)?.ports ?? []).map((port) => port.id);

/** About 70 devices and 110 cables, placed in racks, panels and drawings, with network and commissioning records. */
function generatedProject(random: Random): ProjectBundle {
  const devices: Device[] = Array.from({ length: 70 }, (_, i) => {
    const type = TYPES[i % TYPES.length]!;
    const zone = random.pick(ZONES)!;
    const device: Device = { id: `dev-${i}`, typeId: type.id, label: `${type.name} ${i}`, x: random.int(2000), y: random.int(2000), zone: zone.name, zoneId: zone.id, extraZones: [], extraRotations: {}, extraPositions: {} };
    if (i < 2) Object.assign(device, { kitInstanceId: "kit-0", kitRole: i === 0 ? "A" : "B" });
    if (random.chance(0.2)) Object.assign(device, { rackId: random.pick(RACKS), rackPosition: 1 + random.int(40), rackColumn: "full" });
    if (random.chance(0.1)) Object.assign(device, { dinPanelId: random.pick(PANELS), dinPanelRow: 1, dinPanelModuleStart: 1 + random.int(10) });
    if (random.chance(0.3)) Object.assign(device, { layoutDrawingId: random.pick(DRAWINGS), layoutX: random.int(500), layoutY: random.int(500), layoutRotation: 0 });
    return device;
  });
  const used = new Set<string>();
  const freePort = () => {
    for (let tries = 0; tries < 20; tries += 1) {
      const device = random.pick(devices)!;
      const port = random.pick(portsOf(device.typeId));
      if (port && !used.has(`${device.id}:${port}`)) {
        used.add(`${device.id}:${port}`);
        return { device: device.id, port };
      }
    }
    return null;
  };
  const connections: Connection[] = [];
  for (let i = 0; connections.length < 110 && i < 400; i += 1) {
    const from = freePort();
    const to = freePort();
    if (!from || !to) continue;
    connections.push({ id: `cbl-${i}`, fromDeviceId: from.device, fromPortId: from.port, toDeviceId: to.device, toPortId: to.port, type: "lan", code: `C-${i}`, manualPoints: null, layoutRoute: null, locked: false });
  }
  return {
    ...emptyProjectBundle(),
    devices,
    connections,
    rackAccessories: Array.from({ length: 6 }, (_, i) => ({ id: `acc-${i}`, typeId: "shelf", rackId: RACKS[i % RACKS.length]!, rackPosition: 30 + i, ru: 1, label: `Shelf ${i}` })),
    dinPanelAccessories: [{ id: "dinacc-0", typeId: "breaker", dinPanelId: "panel-1", row: 1, moduleStart: 12, moduleWidth: 1, label: "B" }],
    networkInterfaces: devices.slice(0, 40).map((device, i) => ({ id: `nif-${i}`, deviceId: device.id, portId: null, name: "Rete", vlanId: random.pick(VLANS)! })),
    subnets: [{ id: "subnet-0", name: "LAN", cidr: "10.0.0.0/24", vlanId: "vlan-10" }],
    switchPorts: devices
      .filter((device) => device.typeId === "switch-24p")
      .map((device) => ({ id: `swp:${device.id}:lan-1`, deviceId: device.id, portId: "lan-1", mode: "trunk", untaggedVlanId: "vlan-1", taggedVlanIds: ["vlan-10", "vlan-20"], notes: "" })),
    issues: [{ id: "issue-0", number: 1, title: "Cavo corto", status: "open", priority: "normal", history: [], comments: [] }],
    kitInstances: [{ id: "kit-0", productTypeId: "kit-type", code: null, components: [{ role: "A", deviceId: "dev-0" }, { role: "B", deviceId: "dev-1" }] }],
    lifecycle: { state: "engineering", since: null, by: null, note: null },
  };
}

function lists(zone: { id: string; x: number } | null): CadStoreLists {
  const out = {} as CadStoreLists;
  for (const kind of CAD_STORE_KINDS) out[kind] = { upserts: [], deletes: [] };
  if (zone) out.zone = { upserts: [{ id: zone.id, drawingId: "drawing-1", name: zone.id, points: [{ x: zone.x, y: 0 }], color: "#fff" }], deletes: [] };
  return out;
}

/** One random action of a family, on records of the present (sometimes ones that do not exist). */
function randomAction(random: Random, state: ProjectState, step: number): ProjectAction {
  const device = () => (random.chance(0.05) ? "dev-missing" : (random.pick(state.devices)?.id ?? "dev-missing"));
  const cable = () => (random.chance(0.05) ? "cbl-missing" : (random.pick(state.connections)?.id ?? "cbl-missing"));
  const port = (id: string) => random.pick(portsOf(state.devices.find((entry) => entry.id === id)?.typeId)) ?? "lan";
  const zone = () => random.pick(ZONES)!;
  const n = random.int(1000);
  const families: (() => ProjectAction)[] = [
    // Devices (moves often, so that gestures merge).
    () => ({ type: "MOVE_DEVICE", id: random.pick(state.devices.slice(0, 5))?.id ?? "dev-0", x: n, y: step }),
    () => ({ type: "UPDATE_DEVICE_POSITIONS_BATCH", moves: Array.from({ length: 1 + random.int(8) }, () => ({ deviceId: device(), x: random.int(900), y: random.int(900) })) }),
    () => ({ type: "RENAME_DEVICE", id: device(), label: `Nome ${n}` }),
    () => ({ type: "SET_DEVICE_STYLE", id: device(), patch: random.chance(0.5) ? { customColor: `#00${n}` } : { notes: `n${n}` } }),
    () => ({ type: "ROTATE_DEVICE", id: device(), zone: random.chance(0.3) ? zone().name : null }),
    () => ({ type: "SET_DEVICE_ZONE", id: device(), zone: zone().name, zoneId: zone().id }),
    () => ({ type: "PIN_DEVICE_TO_ZONE", id: device(), zone: zone().id }),
    () => ({ type: "ADD_DEVICE", typeId: random.pick(TYPES)!.id, x: n, y: n, label: `Nuovo ${n}`, zone: "Sala", zoneId: "zone-a" }),
    () => ({ type: "REMOVE_DEVICE", id: device() }),
    () => ({ type: "REMOVE_DEVICES_BULK", deviceIds: [device(), device()] }),
    // Kits.
    () => ({ type: "ADD_KIT_INSTANCE", productTypeId: "kit-type", parentLabel: "Kit", components: [{ role: "A", deviceTypeId: "ptz-camera" }, { role: "B", deviceTypeId: "switch-24p" }], x: n, y: n, zone: "Sala", zoneId: "zone-a" }),
    () => ({ type: "DUPLICATE_KIT_INSTANCE", kitInstanceId: random.pick(state.kitInstances)?.id ?? "kit-0" }),
    () => {
      const kit = random.pick(state.kitInstances);
      return { type: "DETACH_KIT_COMPONENT", kitInstanceId: kit?.id ?? "kit-0", deviceId: String(random.pick(kit?.components ?? [])?.deviceId ?? "dev-0") };
    },
    // Cables.
    () => {
      const from = device();
      const to = device();
      return { type: "ADD_CONNECTION", fromDeviceId: from, fromPortId: port(from), toDeviceId: to, toPortId: port(to), signalType: "lan", physicalCableTypeId: null };
    },
    () => ({ type: "ADD_SPARE_CONNECTION", fromZone: "Sala", toZone: "Ufficio", fromZoneId: "zone-a", toZoneId: "zone-b", signalType: "lan", quantity: 1 + random.int(3) }),
    () => ({ type: "REMOVE_CONNECTION", id: cable(), keep: null }),
    () => ({ type: "SET_CONNECTION_FIELDS", id: cable(), patch: random.chance(0.5) ? { notes: `c${n}` } : { installStatus: "posato" } }),
    () => ({ type: "SET_MANUAL_POINTS", id: cable(), points: [{ x: n, y: 0 }, { x: n, y: 5 }] }),
    () => ({ type: "TOGGLE_LOCK", id: cable() }),
    () => ({ type: "SET_CONNECTION_CODE", id: cable(), code: `K-${n}` }),
    () => ({ type: "SET_CABLE_NUMBERING_MODE", mode: random.chance(0.5) ? "zone" : "triciclo", regenerateExisting: random.chance(0.5) }),
    // Racks and panels; the catalog side is changed by the test between actions.
    () => ({ type: "SET_DEVICE_RACK_SLOT", id: device(), rackId: random.pick(RACKS)!, rackPosition: 1 + random.int(40), rackColumn: "full" }),
    () => ({ type: "ADD_RACK_ACCESSORY", typeId: "shelf", rackId: random.pick(RACKS)!, rackPosition: 1 + random.int(40), ru: 1, label: `A${n}` }),
    () => ({ type: "REMOVE_RACK_ACCESSORY", id: random.pick(state.rackAccessories)?.id ?? "acc-missing" }),
    () => ({ type: "UNASSIGN_RACK", rackId: random.pick(RACKS)! }),
    () => ({ type: "SET_DEVICE_DIN_SLOT", id: device(), dinPanelId: random.pick(PANELS)!, row: 1, moduleStart: 1 + random.int(12) }),
    () => ({ type: "UNASSIGN_DIN_PANEL", dinPanelId: random.pick(PANELS)! }),
    // Floor plans, with the store lists the history keeps beside the state.
    () => ({ type: "SET_DEVICE_LAYOUT_PLACEMENT", id: device(), drawingId: random.pick(DRAWINGS)!, x: n, y: n }),
    () => ({ type: "MOVE_DEVICE_LAYOUT", id: random.pick(state.devices.slice(0, 5))?.id ?? "dev-0", x: n, y: n }),
    () => ({
      type: "APPLY_CAD_TRANSACTION",
      drawingId: "drawing-1",
      deviceUpdates: [{ id: device(), layoutX: n }],
      deviceCopies: [],
      storesBefore: lists({ id: `lz-${n % 3}`, x: n }),
      storesAfter: lists({ id: `lz-${n % 3}`, x: n + 1 }),
      gestureId: random.chance(0.7) ? "gesture" : null,
    }),
    () => ({
      type: "APPLY_DRAWING_REVISION_ALIGNMENT",
      deviceUpdates: [{ id: device(), layoutX: n, layoutDrawingId: "drawing-2" }],
      connectionUpdates: [{ id: cable(), layoutRoute: [{ x: n, y: n }] }],
      nonReducerBefore: { zones: [{ id: "lz-0", drawingId: "drawing-1", points: [{ x: n, y: 0 }] }], floors: [], routes: [], junctions: [] },
      nonReducerAfter: { zones: [{ id: "lz-0", drawingId: "drawing-1", points: [{ x: n + 9, y: 0 }] }], floors: [], routes: [], junctions: [] },
    }),
    () => ({ type: "UNASSIGN_DRAWING", drawingId: random.pick(DRAWINGS)! }),
    // Network.
    () => ({ type: "ADD_NETWORK_INTERFACE", iface: { id: `nif-n${step}`, deviceId: device(), name: "Eth", vlanId: random.pick(VLANS) }, at: "2025-01-01T00:00:00.000Z", by: null }),
    () => ({ type: "UPDATE_NETWORK_INTERFACE", id: storedText(random.pick(state.networkInterfaces)?.id) || "nif-missing", patch: { notes: `x${n}` }, at: "2025-01-01T00:00:00.000Z", by: null }),
    () => ({ type: "REMOVE_NETWORK_INTERFACE", id: storedText(random.pick(state.networkInterfaces)?.id) || "nif-missing" }),
    () => ({ type: "UPDATE_SUBNET", id: "subnet-0", patch: { vlanId: random.pick(VLANS) } }),
    () => ({ type: "SET_SWITCH_PORT", deviceId: random.pick(state.switchPorts)?.deviceId as string, portId: "lan-1", patch: { taggedVlanIds: [random.pick(VLANS)!], notes: `s${n}` } }),
    () => ({ type: "UNASSIGN_VLAN", vlanId: random.pick(VLANS)! }),
    // Commissioning.
    () => ({ type: "SET_DEVICE_COMMISSIONING", id: device(), patch: { install: random.chance(0.5) ? "done" : "" }, at: "2025-01-02T00:00:00.000Z", by: null }),
    () => ({ type: "ADD_CABLE_TEST", id: cable(), record: { id: `test-${step}`, result: random.pick(["pass", "fail"]) }, at: "2025-01-02T00:00:00.000Z", by: null }),
    () => ({ type: "ADD_ISSUE", issue: { id: `issue-${step}`, title: `Problema ${n}` }, at: "2025-01-02T00:00:00.000Z", by: null }),
    () => ({ type: "UPDATE_ISSUE", id: storedText(random.pick(state.issues)?.id) || "issue-0", patch: random.chance(0.7) ? { title: `T${n}` } : { status: "closed" }, at: "2025-01-02T00:00:00.000Z", by: null }),
    () => ({ type: "REMOVE_ISSUE", id: storedText(random.pick(state.issues)?.id) || "issue-0" }),
    // Settings.
    () => ({ type: "SET_TITLE_BLOCK", patch: { client: `Cliente ${n}` } }),
    () => ({ type: "ADD_CAPTURE_WINDOW", name: `Area ${n}`, x: 0, y: 0, width: 100, height: 100 }),
    // Governance, outside the undo stack.
    () => ({ type: "SET_LIFECYCLE", to: random.pick(["draft", "engineering", "installation", "commissioning", "as_built"])! }),
    () => ({ type: "ADD_REVISION", revision: { id: `rev-${step}`, number: step, name: `R${step}` } }),
    () => ({ type: "RECORD_AUDIT_EVENT", draft: { type: "note", domain: "project", summary: `nota ${n}` } }),
    () => ({ type: "SET_REVISION_NUMBERS", numbers: Object.fromEntries(state.revisions.map((revision) => [String(revision.id), 1 + random.int(50)])) }),
    // Interface.
    () => ({ type: "SELECT", selection: random.chance(0.5) ? { kind: "device", id: device() } : null }),
    () => ({ type: "SET_DEVICE_SELECTION", ids: [device(), device()] }),
    () => ({ type: "SET_EDIT_MODE", value: random.chance(0.5) }),
    () => ({ type: "TOGGLE_ZONE_FILTER", zone: zone().id }),
  ];
  // Rare: a revision restored (the stacks start again) or the document loaded anew.
  if (random.chance(0.002)) return { type: "LOAD_PROJECT", data: { ...reducerDocumentOf(state), devices: state.devices.slice(5) } };
  if (random.chance(0.003)) return { type: "RESTORE_REVISION", revision: { id: `rev-r${step}`, number: 99 }, snapshot: { ...reducerDocumentOf(state), devices: state.devices.slice(0, 60), connections: state.connections.slice(10) } };
  return random.pick(families)!();
}

interface Run {
  reference: SnapshotHistory;
  history: History;
  referenceEnv: HistoryEnvironment & { log: unknown[] };
  env: HistoryEnvironment & { log: unknown[] };
}

function environments(ids: Record<"racks" | "dinPanels" | "drawings" | "vlans", Set<string>>, clock: { now: number }) {
  const make = (): HistoryEnvironment & { log: unknown[] } => {
    const log: unknown[] = [];
    return {
      log,
      zones: () => ZONES,
      floors: () => [],
      racks: () => [...ids.racks].map((id) => ({ id, name: id, totalU: 42 })),
      catalogIds: () => ({ racks: new Set(ids.racks), dinPanels: new Set(ids.dinPanels), drawings: new Set(ids.drawings), vlans: new Set(ids.vlans) }),
      liveRackUnits,
      normalizeOptions: () => ({ zones: ZONES, liveRackUnits }),
      // Numbered from the cables the reducer counts, so both histories get the same codes.
      cableNumbering: (_state, connections) => {
        let count = connections.length;
        return { next: () => `N-${(count += 1)}`, add: () => {} };
      },
      reduceAgentBatch: (state) => state,
      now: () => clock.now,
      applyCadStoreLists: (stores) => log.push(["cad", stores]),
      applyLayoutGeometry: (geometry) => log.push(["layout", geometry]),
    };
  };
  return { referenceEnv: make(), env: make() };
}

const GOVERNED = ["lifecycle", "revisions", "auditEvents"] as const;

/** The first key whose values differ, for a readable failure. */
function firstDifference(actual: ProjectState, expected: ProjectState): string | null {
  for (const key of new Set([...Object.keys(actual), ...Object.keys(expected)])) {
    if (!sameData((actual as unknown as Record<string, unknown>)[key], (expected as unknown as Record<string, unknown>)[key])) return key;
  }
  return null;
}

function expectSame(run: Run, where: string): void {
  const { reference, history } = run;
  const key = firstDifference(history.present, reference.present);
  if (key !== null) expect((history.present as unknown as Record<string, unknown>)[key], `${where}: ${key}`).toEqual((reference.present as unknown as Record<string, unknown>)[key]);
  expect(
    [history.past.length, history.future.length, history.lastKey, history.lastTime, history.changeVersion],
    where,
  ).toEqual([reference.past.length, reference.future.length, reference.lastKey, reference.lastTime, reference.changeVersion]);
  expect(sameData(sideRecordsOf(history.present) ?? null, snapshotSideRecordsOf(reference.present) ?? null), `${where}: side records`).toBe(true);
  expect(run.env.log.length, `${where}: store writes`).toBe(run.referenceEnv.log.length);
  expect(sameData(run.env.log.at(-1), run.referenceEnv.log.at(-1)), `${where}: last store write`).toBe(true);
}

describe("the history against the reference model", () => {
  it.each(SEEDS)(`seed %i: ${OPERATIONS} random operations give the same presents, stacks and store writes`, (seed) => {
    const random = seeded(seed);
    const ids = { racks: new Set(RACKS), dinPanels: new Set(PANELS), drawings: new Set(DRAWINGS), vlans: new Set(VLANS) };
    const clock = { now: Date.parse("2025-03-01T10:00:00.000Z") };
    const loaded = loadProjectState(generatedProject(random), { zones: ZONES, liveRackUnits });
    const run: Run = { reference: createSnapshotHistory(loaded), history: createHistory(loaded), ...environments(ids, clock) };
    const apply = (action: ProjectAction, step: number) => {
      const stamped = isInterfaceAction(action) || action.type === "LOAD_PROJECT" ? action : { ...action, auditContext: { at: new Date(clock.now).toISOString(), actor: { kind: "user", id: "u-1", name: "Ada" }, seed: `s${seed}-${step}` } };
      const mark = minted.count;
      run.reference = snapshotHistoryReducer(run.reference, stamped, run.referenceEnv);
      minted.count = mark;
      run.history = historyReducer(run.history, stamped, run.env);
    };
    // The state at the bottom of the undo stack: what undoing everything must give back.
    let bottom: ProjectState | null = null;
    for (let step = 0; step < OPERATIONS; step += 1) {
      // Gaps below the merge window now and then, so gestures merge.
      clock.now += random.chance(0.4) ? 100 : 700;
      // Catalog records come and go outside the history.
      if (random.chance(0.03)) {
        const catalog = random.pick(["racks", "dinPanels", "drawings", "vlans"] as const)!;
        const all = { racks: RACKS, dinPanels: PANELS, drawings: DRAWINGS, vlans: VLANS }[catalog];
        const id = random.pick(all)!;
        if (ids[catalog].has(id)) ids[catalog].delete(id);
        else ids[catalog].add(id);
      }
      const roll = random.next();
      const action: ProjectAction = roll < 0.18 ? { type: "UNDO" } : roll < 0.28 ? { type: "REDO" } : randomAction(random, run.reference.present, step);
      const before = run.history;
      apply(action, step);
      if (before.past.length === 0 && run.history.past.length === 1) bottom = before.present;
      expectSame(run, `seed ${seed}, step ${step}, ${action.type}`);
    }
    // Every catalog record back, then every step undone: the state the stacks started from, with today's governance record.
    for (const [catalog, all] of [["racks", RACKS], ["dinPanels", PANELS], ["drawings", DRAWINGS], ["vlans", VLANS]] as const) for (const id of all) ids[catalog].add(id);
    let step = OPERATIONS;
    while (run.history.past.length > 0) {
      apply({ type: "UNDO" }, (step += 1));
      expectSame(run, `seed ${seed}, undoing all, step ${step}`);
    }
    if (bottom === null) return;
    const governed = Object.fromEntries(GOVERNED.map((key) => [key, run.history.present[key]]));
    expect(run.history.present).toEqual({ ...bottom, ...governed });
    // A few seconds alone; more while other suites share the machine.
  }, 60_000);
});
