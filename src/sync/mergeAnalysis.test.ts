import { describe, expect, it } from "vitest";
import { fallbackRegistryEpoch, getDeviceType, setProjectDeviceTypeFallbackRegistry } from "../library/deviceLibrary";
import { emptyProjectBundle } from "../model/bundle";
import type { AnyRecord } from "../model/records";
import {
  analyzeMergeSafety,
  dependencyCheck,
  dependencyFigures,
  FIGURE_KINDS,
  MERGE_CONFLICT_MESSAGES,
  mergeConflictMessage,
  templatesDiffer,
  validateMergeContext,
  type DependencyInput,
} from "./mergeAnalysis";
import { applyPatch, type PatchOperation } from "./patch";

const up = (entityType: string, value: AnyRecord): PatchOperation => ({ op: "upsert", entityType, entityId: String(value.id), value });
const del = (entityType: string, entityId: string): PatchOperation => ({ op: "delete", entityType, entityId });
const meta: PatchOperation = { op: "project_meta", value: { tricicloBlockSize: 40 } };
const set = (...operations: PatchOperation[]) => ({ patchSchemaVersion: 1, operations });

describe("the merge context", () => {
  it.each<[string, unknown, string | null]>([
    ["not an object", null, "invalid_patch"],
    ["change sets that are not a list", { schemaVersion: 2, changeSets: "x" }, "invalid_patch"],
    ["an incomplete history", { schemaVersion: 2, changeSets: [], historyIncomplete: true }, "history_incomplete"],
    ["a change set of patch schema 2", { schemaVersion: 2, changeSets: [set(), { patchSchemaVersion: 2, operations: [] }] }, "unsupported_patch_schema"],
    ["a change set without a schema", { schemaVersion: 2, changeSets: [{ operations: [] }] }, "unsupported_patch_schema"],
    // A document of version 3 would be loaded and saved back as 2.
    ["document schema 3", { schemaVersion: 3, changeSets: [] }, "unsupported_project_schema"],
    ["an unreadable document schema", { schemaVersion: Number.NaN, changeSets: [] }, "unsupported_project_schema"],
    ["document schema 1", { schemaVersion: 1, changeSets: [set()] }, null],
    ["document schema 2", { schemaVersion: 2, changeSets: [] }, null],
  ])("%s", (_label, context, reason) => {
    const result = validateMergeContext(context);
    expect(result.valid ? null : result.reason).toBe(reason);
    expect(mergeConflictMessage(result)).toBe(reason === null ? null : MERGE_CONFLICT_MESSAGES[reason as keyof typeof MERGE_CONFLICT_MESSAGES]);
  });
});

describe("the safety analysis", () => {
  it.each<[string, PatchOperation[], PatchOperation[][], { safe: boolean; reason?: string; overlap: string[] }]>([
    ["local device A, remote device B", [up("device", { id: "A" })], [[up("device", { id: "B" })]], { safe: true, overlap: [] }],
    ["no remote change sets, even with local settings", [meta], [], { safe: true, overlap: [] }],
    ["both changed one cable", [up("connection", { id: "c1" }), up("device", { id: "A" })], [[up("device", { id: "B" })], [up("connection", { id: "c1" })]], { safe: false, reason: "entity_overlap", overlap: ["connection:c1"] }],
    ["a local deletion of what the remote side changed", [del("device", "A")], [[up("device", { id: "A" })]], { safe: false, reason: "entity_overlap", overlap: ["device:A"] }],
    ["local settings and a remote entity", [meta], [[up("device", { id: "B" })]], { safe: false, reason: "project_wide_change", overlap: [] }],
    ["a remote replacement of the whole project", [up("device", { id: "A" })], [[{ op: "project_replace", value: {} }]], { safe: false, reason: "project_wide_change", overlap: [] }],
  ])("%s", (_label, local, remote, expected) => {
    const analysis = analyzeMergeSafety(local, remote.map((operations) => set(...operations)));
    expect({ safe: analysis.safe, reason: analysis.reason, overlap: analysis.overlap }).toEqual({ reason: undefined, ...expected });
    expect(mergeConflictMessage(analysis)).toBe(expected.safe ? null : MERGE_CONFLICT_MESSAGES[expected.reason as "entity_overlap"]);
  });

  it("gives the generic text for a reason it does not know", () => {
    expect(mergeConflictMessage({ safe: false, reason: "something_else" })).toBe(MERGE_CONFLICT_MESSAGES.other);
    expect(mergeConflictMessage({ safe: false, reason: "toString" })).toBe(MERGE_CONFLICT_MESSAGES.other);
  });

  it.each<[string, unknown, unknown, boolean]>([
    ["both without", null, undefined, false],
    ["equal with keys in another order", { tokens: ["a"], separator: "-", pad: 2 }, { pad: 2, separator: "-", tokens: ["a"] }, false],
    ["another separator", { tokens: ["a"], separator: "-", pad: 2 }, { tokens: ["a"], separator: "/", pad: 2 }, true],
    ["one side without", { tokens: ["a"], separator: "-", pad: 2 }, null, true],
  ])("cable code templates: %s", (_label, local, cloud, differ) => {
    expect(templatesDiffer({ cableCodeTemplate: local }, { cableCodeTemplate: cloud })).toBe(differ);
  });
});

// Types travel as the documents' own snapshots, so each bundle reads them with its figures.
const lan = (id: string, extra: AnyRecord = {}) => ({ id, label: id, type: "lan", side: "left", offset: 0.5, ...extra });
const TYPES = [
  { id: "t-1u", name: "1U", ru: 1, wattsMax: 10, ports: [lan("p1")] },
  { id: "t-2u", name: "2U", ru: 2, wattsMax: 10, ports: [lan("p1")] },
  { id: "t-3u", name: "3U", ru: 3, wattsMax: 10, ports: [lan("p1")] },
  { id: "t-switch-30", name: "Switch 30 W", ru: 1, wattsMax: 50, poeSupplyWatts: 30, ports: [lan("p1"), lan("p2"), lan("p3")] },
  { id: "t-switch-10", name: "Switch 10 W", ru: 1, wattsMax: 50, poeSupplyWatts: 10, ports: [lan("p1"), lan("p2"), lan("p3")] },
  { id: "t-cam", name: "Camera", ru: 0, poeDrawWatts: 8, ports: [lan("p1")] },
];
const device = (id: string, typeId: string, extra: AnyRecord = {}) => ({ id, typeId, label: id, x: 0, y: 0, ...extra });
const cable = (id: string, from: string, fromPort: string, to: string, toPort: string, extra: AnyRecord = {}) => ({ id, fromDeviceId: from, fromPortId: fromPort, toDeviceId: to, toPortId: toPort, type: "lan", code: id, ...extra });

const BASE = {
  ...emptyProjectBundle(),
  deviceTypeFallbacks: TYPES,
  racks: [{ id: "R", name: "R", totalU: 4 }],
  devices: [device("D", "t-1u", { rackId: "R", rackPosition: 1 }), device("S", "t-switch-30", { rackId: "R", rackPosition: 4 }), device("C1", "t-cam"), device("C2", "t-cam"), device("C3", "t-cam"), device("F", "t-1u")],
  connections: [cable("k1", "S", "p1", "C1", "p1")],
} as unknown as AnyRecord;

const devicesOf = (bundle: AnyRecord) => bundle.devices as AnyRecord[];
const deviceOf = (bundle: AnyRecord, id: string) => devicesOf(bundle).find((item) => item.id === id)!;

/** Runs a check with each side's operations applied to the base; the candidate is local onto remote. */
function check(local: PatchOperation[], remote: PatchOperation[]) {
  const localBundle = applyPatch(BASE, local);
  const remoteBundle = applyPatch(BASE, remote);
  return dependencyCheck({ localPatch: local, remoteChangeSets: [set(...remote)], localBundle, remoteBundle, candidateBundle: applyPatch(remoteBundle, local) });
}

const replaced = (id: string, typeId: string, extra: AnyRecord = {}) => up("device", { ...deviceOf(BASE, id), typeId, ...extra });

describe("the dependency check", () => {
  it.each<[string, PatchOperation[], PatchOperation[], unknown]>([
    ["a remote cable to the replaced device", [replaced("D", "t-2u")], [up("connection", cable("k2", "F", "p1", "D", "p1"))], { kind: "reference", deviceId: "D", entity: { kind: "connection", id: "k2" } }],
    ["a remote cable whose extra end is on it", [replaced("D", "t-2u")], [up("connection", cable("k2", "F", "p1", "C2", "p1", { toEndpoints: [{ deviceId: "C2", portId: "p1" }, { deviceId: "D", portId: "p1" }] }))], { kind: "reference", deviceId: "D", entity: { kind: "connection", id: "k2" } }],
    ["a remote interface on it", [replaced("D", "t-2u")], [up("network_interface", { id: "n1", deviceId: "D" })], { kind: "reference", deviceId: "D", entity: { kind: "network_interface", id: "n1" } }],
    ["a remote switch port on it", [replaced("D", "t-2u")], [up("switch_port", { id: "sp1", deviceId: "D", portId: "p1" })], { kind: "reference", deviceId: "D", entity: { kind: "switch_port", id: "sp1" } }],
    ["a remote kit with a component on it", [replaced("D", "t-2u")], [up("kit_instance", { id: "kit1", productTypeId: "k", code: null, components: [{ role: "a", deviceId: "F" }, { role: "b", deviceId: "D" }] })], { kind: "reference", deviceId: "D", entity: { kind: "kit_instance", id: "kit1" } }],
    ["a local cable to a device the remote side replaced", [up("connection", cable("k2", "F", "p1", "D", "p1"))], [replaced("D", "t-2u")], { kind: "reference", deviceId: "D", entity: { kind: "connection", id: "k2" } }],
  ])("finds %s", (_label, local, remote, dependency) => {
    expect(check(local, remote)).toEqual({ safe: false, reason: "dependency_conflict", overlap: [], dependency });
  });

  it.each<[string, PatchOperation[], PatchOperation[], unknown]>([
    // 1U at 1 becomes 3U (1–3); the remote side puts F at 3: each fits alone, not together.
    ["a taller product and a device put into the freed units", [replaced("D", "t-3u")], [up("device", { ...deviceOf(BASE, "F"), rackId: "R", rackPosition: 3 })], { kind: "overlap", identity: "R|device:D|device:F", candidate: 1, local: 0, remote: 0 }],
    // The rack becomes 2U remotely while D grows to 3U locally: D passes the top only together.
    ["a taller product in a rack made lower", [replaced("D", "t-3u")], [up("rack", { id: "R", name: "R", totalU: 2 })], { kind: "capacity", identity: "R|device:D", candidate: 1, local: 0, remote: 0 }],
  ])("%s", (_label, local, remote, expected) => {
    const result = check(local, remote);
    expect(result.safe ? { safe: true } : (result as { dependency: unknown }).dependency).toEqual(expected);
  });

  it("compares PoE figures when a supply shrinks on one side and loads grow on the other", () => {
    // Locally the 30 W switch becomes 10 W: C1 (8 W) still fits. Remotely C2 is cabled: 16 W of 30.
    const result = check([replaced("S", "t-switch-10")], [up("device", { ...deviceOf(BASE, "C2"), label: "C2'" }), up("connection", cable("k2", "S", "p2", "C2", "p1"))]);
    // The remote cable refers to the replaced switch, which is found first.
    expect(result).toMatchObject({ safe: false, dependency: { kind: "reference", deviceId: "S" } });
    // Without a reference (the load comes through a camera the remote side replaced), the figure decides.
    const withCable = { ...BASE, connections: [...(BASE.connections as AnyRecord[]), cable("k2", "S", "p2", "C2", "p1")], devices: [...devicesOf(BASE).filter((item) => item.id !== "C2"), device("C2", "t-1u")] };
    const local = [up("device", { ...deviceOf(BASE, "S"), typeId: "t-switch-10" })];
    const remote = [up("device", { ...device("C2", "t-cam") })];
    const localBundle = applyPatch(withCable, local);
    const remoteBundle = applyPatch(withCable, remote);
    const figures = dependencyCheck({ localPatch: local, remoteChangeSets: [set(...remote)], localBundle, remoteBundle, candidateBundle: applyPatch(remoteBundle, local) });
    expect(figures).toEqual({ safe: false, reason: "dependency_conflict", overlap: [], dependency: { kind: "graphPoe", identity: "S", candidate: 6, local: 0, remote: 0 } });
  });

  it("compares no figure when no product was replaced, even when the rack overflows", () => {
    const result = check([up("device", { ...deviceOf(BASE, "F"), rackId: "R", rackPosition: 2 })], [up("device", { ...device("G", "t-2u"), rackId: "R", rackPosition: 2 })]);
    expect(result).toEqual({ safe: true });
  });

  it("reads each document with its own snapshots and leaves the open project's installed, also after a failure", () => {
    const open = [{ id: "t-1u", name: "open project's", ru: 7, ports: [] }];
    setProjectDeviceTypeFallbackRegistry(open);
    try {
      const figures = dependencyFigures({ ...BASE, devices: [device("D", "t-3u", { rackId: "R", rackPosition: 3 })] });
      expect(figures.capacity).toEqual(new Map([["R|device:D", 1]]));
      expect(getDeviceType("t-1u").ru).toBe(7);
      const broken = { ...BASE, get racks(): never {
        throw new Error("unreadable");
      } };
      expect(() => dependencyFigures(broken)).toThrow("unreadable");
      expect(getDeviceType("t-1u").ru).toBe(7);
      expect(getDeviceType("t-3u").unresolved).toBe(true);
    } finally {
      setProjectDeviceTypeFallbackRegistry(null);
    }
  });

  it("gives rack PoE and outlet figures their identities", () => {
    const bundle = {
      ...BASE,
      connections: [cable("k1", "S", "p1", "C1", "p1"), cable("k2", "S", "p2", "C2", "p1"), cable("k3", "S", "p3", "C3", "p1")],
      devices: [
        device("S", "t-switch-10", { rackId: "R", rackPosition: 1 }),
        device("C1", "t-cam", { rackId: "R", rackPosition: 2, customRu: 0 }),
        device("C2", "t-cam"),
        device("C3", "t-cam"),
        ...["a", "b"].map((id, i) => device(id, "t-1u", { rackId: "R", rackPosition: 3 + i })),
      ],
      rackAccessories: [],
    };
    const figures = dependencyFigures(bundle);
    expect(figures.rackPoe).toEqual(new Map([["R|S", 14]]));
    expect(figures.graphPoe).toEqual(new Map([["S", 14]]));
    expect(figures.outlets).toEqual(new Map());
  });
});

/** The rule over every figure of all three documents, nothing left out: what the shortcuts must match. */
function everyFigure(input: DependencyInput) {
  const [local, remote, candidate] = [input.localBundle, input.remoteBundle, input.candidateBundle].map(dependencyFigures);
  for (const kind of FIGURE_KINDS) {
    for (const [identity, amount] of candidate![kind]) {
      const [mine, theirs] = [local![kind].get(identity) ?? 0, remote![kind].get(identity) ?? 0];
      if (amount > mine && amount > theirs) return { kind, identity, candidate: amount, local: mine, remote: theirs };
    }
  }
  return null;
}

describe("the figures read only what can conflict", () => {
  // Cameras on a USB port draw in the rack's budget but not in the project's PoE analysis.
  const usbCam = (id: string, watts: number) => ({ id, name: id, ru: 0, poeDrawWatts: watts, ports: [{ ...lan("p1"), type: "usb" }] });
  const POWER = {
    ...BASE,
    deviceTypeFallbacks: [...TYPES, usbCam("t-usb-12", 12), usbCam("t-usb-25", 25), { id: "t-amp", name: "Amp", ru: 1, wattsMax: 100, ports: [] }],
    racks: [{ id: "R", name: "R", totalU: 42 }, { id: "R2", name: "R2", totalU: 4 }],
    devices: [...devicesOf(BASE).filter((item) => !["C2", "C3"].includes(String(item.id))), device("C2", "t-usb-12"), device("C3", "t-usb-12"), device("E", "t-1u", { rackId: "R2", rackPosition: 1 })],
  } as unknown as AnyRecord;
  const of = (id: string) => devicesOf(POWER).find((item) => item.id === id)!;
  const input = (local: PatchOperation[], remote: PatchOperation[], base: AnyRecord = POWER): DependencyInput => {
    const remoteBundle = applyPatch(base, remote);
    return { localPatch: local, remoteChangeSets: [set(...remote)], localBundle: applyPatch(base, local), remoteBundle, candidateBundle: applyPatch(remoteBundle, local) };
  };
  const replaceF = up("device", { ...of("F"), typeId: "t-2u" });
  const strip = { id: "ps", typeId: "power-strip", rackId: "R", rackPosition: 40, ru: 1, outletCount: 3 };

  it.each<[string, DependencyInput, unknown]>([
    // R2's records in the candidate are the remote copy's: its overlap is the remote's, not above it.
    ["a rack only the remote side broke", input([replaceF], [up("device", { ...device("G", "t-2u"), rackId: "R2", rackPosition: 1 })]), null],
    // S and its rack are untouched in the candidate, but its peer C1 now draws 25 W beside the remote's C2.
    ["a peer outside the rack that draws more", input([up("device", { ...of("C1"), typeId: "t-usb-25" })], [up("connection", cable("k2", "S", "p2", "C2", "p1"))]), { kind: "rackPoe", identity: "R|S", candidate: 7, local: 0, remote: 0 }],
    // The rack and every peer are the same records; the candidate's cable list is not.
    ["the same rack and peers over another cable list", input([replaceF, up("connection", cable("k2", "S", "p2", "C2", "p1"))], [up("connection", cable("k3", "S", "p3", "C3", "p1"))]), { kind: "rackPoe", identity: "R|S", candidate: 2, local: 0, remote: 0 }],
    // No source over budget and no strip short in the candidate: the sides' PoE analyses are not needed.
    ["a candidate with nothing over budget", input([replaceF], [up("device", { ...of("C2"), label: "C2'" })]), null],
    // The remote side overloaded the switch itself: the candidate's excess is the remote's, read from its analysis.
    [
      "a source only the remote side overloaded",
      input([replaceF], [up("device", { ...of("S"), typeId: "t-switch-10" }), up("device", device("G", "t-cam")), up("connection", cable("k4", "S", "p2", "G", "p1"))]),
      null,
    ],
    // Each side adds one powered device to a rack with a 3-outlet strip holding two already.
    [
      "outlets short only together",
      input([up("device", { ...of("F"), typeId: "t-amp", rackId: "R", rackPosition: 10 })], [up("device", { ...device("G", "t-amp"), rackId: "R", rackPosition: 20 })], { ...POWER, rackAccessories: [strip] }),
      { kind: "outlets", identity: "R", candidate: 1, local: 0, remote: 0 },
    ],
    // A rack id holding "|" could share identities with another rack's: every figure is computed.
    [
      "a rack id holding the identities' separator",
      input([up("device", { ...of("F"), typeId: "t-2u", rackId: "R2|device:E", rackPosition: 1 })], [up("device", { ...device("G", "t-2u"), rackId: "R2|device:E", rackPosition: 1 })], { ...POWER, racks: [...(POWER.racks as AnyRecord[]), { id: "R2|device:E", totalU: 1 }] }),
      { kind: "overlap", identity: "R2|device:E|device:F|device:G", candidate: 2, local: 0, remote: 0 },
    ],
  ])("%s", (_label, given, expected) => {
    const result = dependencyCheck(given);
    expect(result.safe ? null : result.dependency).toEqual(expected);
    expect(everyFigure(given)).toEqual(expected);
  });

  it("keeps the open project's snapshots installed when the documents carry equal ones", () => {
    setProjectDeviceTypeFallbackRegistry(structuredClone(POWER.deviceTypeFallbacks as never));
    try {
      const epoch = fallbackRegistryEpoch();
      const given = input([up("device", { ...of("C1"), typeId: "t-usb-25" })], [up("connection", cable("k2", "S", "p2", "C2", "p1"))]);
      expect(dependencyCheck(given)).toMatchObject({ safe: false, dependency: { kind: "rackPoe" } });
      expect(fallbackRegistryEpoch()).toBe(epoch);
      // Other snapshots are installed while read, so the cached types are read again afterwards.
      dependencyFigures({ ...POWER, deviceTypeFallbacks: TYPES });
      expect(fallbackRegistryEpoch()).toBeGreaterThan(epoch);
    } finally {
      setProjectDeviceTypeFallbackRegistry(null);
    }
  });
});
