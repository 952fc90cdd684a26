// Two concurrent edit sequences on a generated project, merged by the engine with fakes; the
// expected outcome comes from a plain diff of each side's documents against the base and from the
// figures recomputed with the rack and PoE functions.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { withProjectDeviceTypeFallbacks } from "../library/deviceLibrary";
import { emptyProjectBundle } from "../model/bundle";
import type { AnyRecord, Connection, Device, RackAccessory } from "../model/records";
import { analyzePoe } from "../utils/poe";
import { outletsPerStripOf, rackOutlets, rackPoeBudgets } from "../utils/rackPower";
import { rackCapacity } from "../utils/racks";
import { createMergeEngine } from "./mergeEngine";
import { applyPatch, buildPatchOperations, entityKey, type PatchOperation } from "./patch";

const lan = (id: string) => ({ id, label: id, type: "lan", side: "left", offset: 0.5 });
const ports = [lan("p1"), lan("p2"), lan("p3"), lan("p4")];
const TYPES = [
  { id: "t-1u", name: "1U", ru: 1, wattsMax: 10, ports },
  { id: "t-2u", name: "2U", ru: 2, wattsMax: 20, ports },
  { id: "t-3u", name: "3U", ru: 3, wattsMax: 30, ports },
  { id: "t-sw30", name: "Switch 30", ru: 1, wattsMax: 60, poeSupplyWatts: 30, ports },
  { id: "t-sw10", name: "Switch 10", ru: 1, wattsMax: 40, poeSupplyWatts: 10, ports },
  { id: "t-cam8", name: "Cam 8", ru: 0, poeDrawWatts: 8, ports },
  { id: "t-cam20", name: "Cam 20", ru: 0, poeDrawWatts: 20, ports },
];
const TYPE_IDS = TYPES.map((type) => type.id);
const STRIP_TYPE = "power-strip";

// Entity lists the generator touches, by entity type.
const LISTS: Record<string, string> = {
  device: "devices",
  connection: "connections",
  rack: "racks",
  rack_accessory: "rackAccessories",
  kit_instance: "kitInstances",
  network_interface: "networkInterfaces",
  switch_port: "switchPorts",
  zone: "zones",
};
const SETTINGS = ["tricicloBlockSize", "cableNumberingMode", "localCableTagEnabled"];

type Doc = AnyRecord;

interface Marks {
  dirty: Set<string>;
  deleted: Set<string>;
  meta: boolean;
  any: boolean;
}

const newMarks = (): Marks => ({ dirty: new Set(), deleted: new Set(), meta: false, any: false });

/** Draws from one random stream; each side has its own ids and values. */
class Side {
  private count = 0;
  constructor(
    readonly name: string,
    readonly rand: () => number,
  ) {}
  pick<T>(list: readonly T[]): T | undefined {
    return list.length === 0 ? undefined : list[Math.floor(this.rand() * list.length)];
  }
  int(min: number, max: number): number {
    return min + Math.floor(this.rand() * (max - min + 1));
  }
  private types = new Map<string, Set<string>>();
  typesOf(id: string, current: string): Set<string> {
    let had = this.types.get(id);
    if (!had) this.types.set(id, (had = new Set([current])));
    return had;
  }
  fresh(): string {
    this.count += 1;
    return `${this.name}${this.count}`;
  }
}

const listOf = (doc: Doc, type: string): AnyRecord[] => (doc[LISTS[type]!] as AnyRecord[] | undefined) ?? [];
const setList = (doc: Doc, type: string, list: AnyRecord[]) => (doc[LISTS[type]!] = list);

function upsert(doc: Doc, marks: Marks, type: string, record: AnyRecord): void {
  const list = listOf(doc, type);
  const at = list.findIndex((item) => item.id === record.id);
  setList(doc, type, at < 0 ? [...list, record] : list.map((item, i) => (i === at ? record : item)));
  const key = entityKey(type, String(record.id));
  marks.deleted.delete(key);
  marks.dirty.add(key);
  marks.any = true;
}

function remove(doc: Doc, marks: Marks, type: string, id: string): void {
  setList(
    doc,
    type,
    listOf(doc, type).filter((item) => item.id !== id),
  );
  const key = entityKey(type, id);
  marks.dirty.delete(key);
  marks.deleted.add(key);
  marks.any = true;
}

function generateBase(side: Side): Doc {
  const racks = [
    { id: "R1", name: "R1", totalU: side.int(4, 8) },
    { id: "R2", name: "R2", totalU: side.int(3, 6) },
  ];
  const devices: AnyRecord[] = [];
  const next = { R1: 1, R2: 1 } as Record<string, number>;
  for (let i = 0; i < side.int(4, 9); i += 1) {
    const typeId = side.pick(TYPE_IDS)!;
    const device: AnyRecord = { id: `d${i}`, typeId, label: `D${i}`, x: i * 10, y: 0 };
    const rack = side.rand() < 0.5 ? side.pick(["R1", "R2"])! : null;
    if (rack && typeId !== "t-cam8" && typeId !== "t-cam20") {
      device.rackId = rack;
      device.rackPosition = next[rack];
      next[rack]! += (TYPES.find((type) => type.id === typeId)!.ru ?? 1) || 1;
    }
    devices.push(device);
  }
  const connections: AnyRecord[] = [];
  for (let i = 0; i < side.int(1, 5); i += 1) {
    const from = side.pick(devices)!;
    const to = side.pick(devices)!;
    if (from === to) continue;
    connections.push({ id: `c${i}`, fromDeviceId: from.id, fromPortId: `p${side.int(1, 4)}`, toDeviceId: to.id, toPortId: `p${side.int(1, 4)}`, type: "lan", code: `C${i}` });
  }
  const extra = side.pick(devices)!;
  if (connections[0] && extra.id !== connections[0].toDeviceId) connections[0].toEndpoints = [{ deviceId: connections[0].toDeviceId, portId: "p1" }, { deviceId: extra.id, portId: "p2" }];
  return {
    ...emptyProjectBundle(),
    deviceTypeFallbacks: TYPES,
    racks,
    devices,
    connections,
    rackAccessories: side.rand() < 0.5 ? [{ id: "strip1", typeId: STRIP_TYPE, rackId: "R1", rackPosition: 20, ru: 1, label: "Strip", outletCount: side.int(1, 4) }] : [],
    kitInstances: [{ id: "kit1", productTypeId: "kit", code: null, components: [{ role: "a", deviceId: devices[0]!.id }] }],
    networkInterfaces: [{ id: "ni1", deviceId: devices[1]!.id, ip: "10.0.0.1" }],
    switchPorts: [{ id: "sp1", deviceId: devices[0]!.id, portId: "p1" }],
    zones: [{ id: "z1", name: "Zone 1" }],
    tricicloBlockSize: 25,
    cableCodeTemplate: { tokens: ["zone"], separator: "-", pad: 3 },
  };
}

const EDITS = ["label", "add", "delete", "cable", "rack", "replace", "replace", "interface", "kit", "zone", "setting", "template"] as const;

/** One edit with a fresh value; nothing when nothing fits. */
function edit(doc: Doc, marks: Marks, side: Side, kind: (typeof EDITS)[number]): void {
  const devices = listOf(doc, "device");
  const device = side.pick(devices);
  switch (kind) {
    case "label":
      if (device) upsert(doc, marks, "device", { ...device, label: side.fresh() });
      return;
    case "add":
      upsert(doc, marks, "device", { id: side.fresh(), typeId: side.pick(TYPE_IDS)!, label: side.fresh(), x: 0, y: 0 });
      return;
    case "delete": {
      // Only what the side did not add itself: an addition taken back is no change at all.
      const target = side.pick(devices.filter((item) => !String(item.id).startsWith(side.name)));
      if (target) remove(doc, marks, "device", String(target.id));
      return;
    }
    case "cable": {
      const other = side.pick(devices);
      if (device && other && device !== other) {
        upsert(doc, marks, "connection", { id: side.fresh(), fromDeviceId: device.id, fromPortId: `p${side.int(1, 4)}`, toDeviceId: other.id, toPortId: `p${side.int(1, 4)}`, type: "lan", code: side.fresh() });
      }
      return;
    }
    case "rack":
      if (device) upsert(doc, marks, "device", { ...device, rackId: side.pick(["R1", "R2"]), rackPosition: side.int(1, 8), label: side.fresh() });
      return;
    case "replace":
      if (device) {
        // A type the device never had on this side: going back would be a revert.
        const had = side.typesOf(String(device.id), String(device.typeId));
        const typeId = side.pick(TYPE_IDS.filter((id) => !had.has(id)));
        if (typeId === undefined) return;
        had.add(typeId);
        upsert(doc, marks, "device", { ...device, typeId });
      }
      return;
    case "interface":
      if (device) upsert(doc, marks, side.rand() < 0.5 ? "network_interface" : "switch_port", { id: side.fresh(), deviceId: device.id, portId: "p2" });
      return;
    case "kit":
      if (device) upsert(doc, marks, "kit_instance", { id: side.fresh(), productTypeId: "kit", code: side.fresh(), components: [{ role: "a", deviceId: device.id }] });
      return;
    case "zone": {
      const zone = side.pick(listOf(doc, "zone"));
      if (zone) upsert(doc, marks, "zone", { ...zone, name: side.fresh() });
      return;
    }
    case "setting": {
      const key = side.pick(SETTINGS)!;
      // Fresh values only: a toggle made twice would write the base value back.
      doc[key] = key === "tricicloBlockSize" ? side.int(100, 10_000) + side.rand() : key === "cableNumberingMode" ? side.fresh() : { side: side.fresh() };
      marks.meta = true;
      marks.any = true;
      return;
    }
    case "template":
      doc.cableCodeTemplate = { tokens: ["zone", "type"], separator: side.fresh(), pad: 3 };
      marks.any = true;
      return;
  }
}

// ---- The oracle: plain diffs and figures recomputed directly ----

function recordDiff(before: Doc, after: Doc): Set<string> {
  const keys = new Set<string>();
  for (const type of Object.keys(LISTS)) {
    const old = new Map(listOf(before, type).map((item) => [item.id, JSON.stringify(item)]));
    const now = new Map(listOf(after, type).map((item) => [item.id, JSON.stringify(item)]));
    for (const [id, text] of now) if (old.get(id) !== text) keys.add(entityKey(type, String(id)));
    for (const id of old.keys()) if (!now.has(id)) keys.add(entityKey(type, String(id)));
  }
  return keys;
}

const settingsDiffer = (a: Doc, b: Doc) => SETTINGS.some((key) => JSON.stringify(a[key]) !== JSON.stringify(b[key]));
const templatesDiffer = (a: Doc, b: Doc) => JSON.stringify(a.cableCodeTemplate) !== JSON.stringify(b.cableCodeTemplate);

function figures(doc: Doc): Map<string, number> {
  return withProjectDeviceTypeFallbacks(doc.deviceTypeFallbacks as never, () => {
    const out = new Map<string, number>();
    const devices = doc.devices as Device[];
    const connections = doc.connections as Connection[];
    const accessories = doc.rackAccessories as RackAccessory[];
    const racks = new Set([...devices, ...accessories].map((item) => item.rackId).filter((id): id is string => typeof id === "string"));
    for (const rackId of racks) {
      const rack = (doc.racks as AnyRecord[]).find((item) => item.id === rackId);
      const { capacity, overlap } = rackCapacity(devices, accessories, rackId, typeof rack?.totalU === "number" ? rack.totalU : 42);
      for (const [id, amount] of capacity) out.set(`capacity ${id}`, amount);
      for (const [id, amount] of overlap) out.set(`overlap ${id}`, amount);
      for (const budget of rackPoeBudgets(devices, connections, rackId)) if (budget.usedWatts > budget.supplyWatts) out.set(`rackPoe ${rackId}|${budget.deviceId}`, budget.usedWatts - budget.supplyWatts);
      const shortfall = rackOutlets(devices, connections, rackId, outletsPerStripOf(rack?.outletsPerStrip), accessories).shortfall;
      if (shortfall) out.set(`outlets ${rackId}`, shortfall);
    }
    for (const source of analyzePoe({ devices, connections }).sources) if (source.allocatedWatts > source.budgetWatts) out.set(`graphPoe ${source.deviceId}`, source.allocatedWatts - source.budgetWatts);
    return out;
  });
}

const REFERRING = new Set(["connection", "network_interface", "switch_port", "kit_instance"]);

function refers(record: AnyRecord, deviceId: string): boolean {
  return [record.fromDeviceId, record.toDeviceId, record.deviceId].includes(deviceId) || JSON.stringify([record.toEndpoints ?? [], record.components ?? []]).includes(`"deviceId":"${deviceId}"`);
}

interface Scenario {
  base: Doc;
  local: Doc;
  localMarks: Marks;
  saves: { doc: Doc; operations: PatchOperation[]; complete: boolean }[];
}

function buildScenario(seed: number, localEdits: number, remoteEdits: number, saveCount: number): Scenario {
  const rng = (s: number) => () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
  const base = generateBase(new Side("b", rng(seed)));
  const localSide = new Side("L", rng(seed + 1));
  const remoteSide = new Side("R", rng(seed + 2));
  const local = structuredClone(base);
  const localMarks = newMarks();
  for (let i = 0; i < localEdits; i += 1) edit(local, localMarks, localSide, localSide.pick(EDITS)!);
  const saves: Scenario["saves"] = [];
  let remote = structuredClone(base);
  for (let save = 0; save < saveCount; save += 1) {
    const marks = newMarks();
    const edits = save === saveCount - 1 ? remoteEdits : remoteSide.int(0, remoteEdits);
    remote = structuredClone(remote);
    for (let i = 0; i < Math.max(1, edits); i += 1) edit(remote, marks, remoteSide, remoteSide.pick(EDITS)!);
    const operations = buildPatchOperations({ dirtyKeys: marks.dirty, deletedKeys: marks.deleted, projectMetaDirty: marks.meta }, remote);
    saves.push({ doc: remote, operations, complete: operations.length > 0 });
  }
  return { base, local, localMarks, saves };
}

async function runScenario(scenario: Scenario) {
  const { base, local, localMarks, saves } = scenario;
  const remote = saves.at(-1)!.doc;
  const sync = { status: localMarks.any ? "dirty" : "synced", cloudRevision: 1, remoteNewer: false };
  let document = local;
  const saved: PatchOperation[][] = [];
  const marks = { dirtyKeys: localMarks.dirty, deletedKeys: localMarks.deleted, projectMetaDirty: localMarks.meta };
  let history = 0;
  const engine = createMergeEngine({
    getSyncState: () => sync,
    hasUnsentAfterFailure: () => false,
    markDirtyForMerge: () => undefined,
    setRemoteNewer: (flag) => (sync.remoteNewer = flag),
    setLocalBaseRevision: (revision) => (sync.cloudRevision = revision),
    resumeAfterConflictResolved: (revision) => Object.assign(sync, { status: "synced", cloudRevision: revision, remoteNewer: false }),
    cancelPendingAutosync: () => undefined,
    runSync: async () => {
      saved.push(buildPatchOperations(marks, document));
      return "saved";
    },
    snapshotEntityChanges: () => marks,
    hasOwnEditIntents: () => false,
    loadCloudProject: async () => ({ bundle: remote, cloudRevision: 1 + saves.length }),
    getProjectMergeContext: async () => ({
      currentRevision: 1 + saves.length,
      schemaVersion: 2,
      bundle: remote,
      changeSets: saves.filter((save) => save.complete).map((save) => ({ patchSchemaVersion: 1, operations: save.operations })),
      historyIncomplete: saves.some((save) => !save.complete),
    }),
  });
  engine.bindMergeEngine({
    cloudProjectId: "cp",
    getBundle: () => document,
    applyMergedBundle: async (bundle) => {
      document = bundle;
      history += 1;
    },
    getEditStamp: () => ({ history, external: 0, dispatched: 0 }),
    isRenderSettled: () => true,
  });
  sync.remoteNewer = true;
  await engine.onRemoteNewer(1 + saves.length);
  return { state: engine.getMergeState(), document, saved, sync, base, local, remote };
}

function check(scenario: Scenario, outcome: Awaited<ReturnType<typeof runScenario>>): void {
  const { base, local, remote, state, document, saved, sync } = outcome;
  const conflictState = state.state === "merge-conflict";
  const reason = state.lastConflict?.reason;
  if (!scenario.localMarks.any) {
    expect(document).toBe(remote);
    return;
  }
  const localKeys = recordDiff(base, local);
  const remoteKeys = recordDiff(base, remote);
  const expectConflict = (expected: string) => {
    expect([state.state, reason]).toEqual(["merge-conflict", expected]);
    expect([document, saved.length, sync.remoteNewer]).toEqual([local, 0, true]);
  };
  let previous = base;
  const emptySave = scenario.saves.some((save) => {
    const empty = recordDiff(previous, save.doc).size === 0 && !settingsDiffer(previous, save.doc);
    previous = save.doc;
    return empty;
  });
  if (emptySave) return expectConflict("history_incomplete");
  if (settingsDiffer(base, local) || settingsDiffer(base, remote)) return expectConflict("project_wide_change");
  const both = [...localKeys].filter((key) => remoteKeys.has(key)).sort();
  if (both.length > 0) {
    expectConflict("entity_overlap");
    expect(state.lastConflict?.overlap).toEqual(expect.arrayContaining(both));
    return;
  }
  if (templatesDiffer(local, remote)) return expectConflict("project_wide_change");

  const typeOf = (doc: Doc, id: string) => (doc.devices as AnyRecord[]).find((item) => item.id === id)?.typeId;
  const replaced: { id: string; other: Doc; otherKeys: Set<string> }[] = [];
  for (const [keys, otherKeys, other] of [
    [localKeys, remoteKeys, remote],
    [remoteKeys, localKeys, local],
  ] as const) {
    for (const key of keys) {
      const id = key.slice("device:".length);
      if (!key.startsWith("device:") || otherKeys.has(key)) continue;
      const a = typeOf(local, id);
      const b = typeOf(remote, id);
      if (a !== undefined && b !== undefined && a !== b) replaced.push({ id, other: other === remote ? remote : local, otherKeys });
    }
  }
  const referred = replaced.some(({ id, other, otherKeys }) =>
    [...otherKeys].some((key) => {
      const [type, recordId] = [key.slice(0, key.indexOf(":")), key.slice(key.indexOf(":") + 1)];
      const record = REFERRING.has(type) ? listOf(other, type).find((item) => item.id === recordId) : undefined;
      return record !== undefined && refers(record, id);
    }),
  );
  if (referred) {
    expectConflict("dependency_conflict");
    expect(state.lastConflict?.dependency?.kind).toBe("reference");
    return;
  }
  if (conflictState) {
    expect(reason).toBe("dependency_conflict");
    expect(replaced.length).toBeGreaterThan(0);
    const finding = state.lastConflict!.dependency as { kind: string; identity: string; candidate: number; local: number; remote: number };
    const name = `${finding.kind} ${finding.identity}`;
    const merged = figures(applyPatch(remote, buildPatchOperations({ dirtyKeys: scenario.localMarks.dirty, deletedKeys: scenario.localMarks.deleted, projectMetaDirty: false }, local)));
    const amount = merged.get(name) ?? 0;
    expect(amount).toBeGreaterThan(figures(local).get(name) ?? 0);
    expect(amount).toBeGreaterThan(figures(remote).get(name) ?? 0);
    expect([finding.candidate, finding.local, finding.remote]).toEqual([amount, figures(local).get(name) ?? 0, figures(remote).get(name) ?? 0]);
    expect([document, saved.length, sync.remoteNewer]).toEqual([local, 0, true]);
    return;
  }

  expect(state.state).toBe("idle");
  // Every record as the side that changed it left it; the others as in the base.
  for (const type of Object.keys(LISTS)) {
    const ids = new Set([...listOf(base, type), ...listOf(local, type), ...listOf(remote, type)].map((item) => String(item.id)));
    for (const id of ids) {
      const key = entityKey(type, id);
      const source = localKeys.has(key) ? local : remoteKeys.has(key) ? remote : base;
      expect(listOf(document, type).find((item) => item.id === id), key).toEqual(listOf(source, type).find((item) => item.id === id));
    }
  }
  for (const key of SETTINGS) expect(document[key]).toEqual(base[key]);
  expect(document.deviceTypeFallbacks).toEqual(base.deviceTypeFallbacks);
  if (replaced.length > 0) {
    const merged = figures(document);
    const [mine, theirs] = [figures(local), figures(remote)];
    for (const [name, amount] of merged) expect(amount > (mine.get(name) ?? 0) && amount > (theirs.get(name) ?? 0), name).toBe(false);
  }
  // The saved patch is the local one, with the local records.
  expect(saved).toHaveLength(1);
  expect(saved[0]).toEqual(buildPatchOperations({ dirtyKeys: scenario.localMarks.dirty, deletedKeys: scenario.localMarks.deleted, projectMetaDirty: scenario.localMarks.meta }, local));
}

describe("merging two concurrent edit sequences", () => {
  it.each([11, 2026, 424242])("agrees with the diffs and the figures (seed %i)", async (seed) => {
    const outcomes = new Map<string, number>();
    await fc.assert(
      fc.asyncProperty(fc.integer({ min: 1, max: 2 ** 30 }), fc.integer({ min: 0, max: 4 }), fc.integer({ min: 1, max: 4 }), fc.integer({ min: 1, max: 3 }), async (scenarioSeed, localEdits, remoteEdits, saves) => {
        const scenario = buildScenario(scenarioSeed, localEdits, remoteEdits, saves);
        const outcome = await runScenario(scenario);
        const label = outcome.state.state === "merge-conflict" ? String(outcome.state.lastConflict?.reason) : "merged";
        outcomes.set(label, (outcomes.get(label) ?? 0) + 1);
        check(scenario, outcome);
      }),
      { seed, numRuns: 300, verbose: 1 },
    );
    // The generator reaches merges and every kind of conflict.
    for (const label of ["merged", "history_incomplete", "project_wide_change", "entity_overlap", "dependency_conflict"]) expect(outcomes.get(label) ?? 0, label).toBeGreaterThan(0);
  });
});
