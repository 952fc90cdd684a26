import { describe, expect, it } from "vitest";
import type { ProjectAction } from "./actions";
import { cable, device, sampleState, testEnvironment } from "./project.fixture";
import { projectReducer } from "./reducer";
import { spareCount } from "./reducers/connections";
import type { ProjectState } from "./state";

const env = testEnvironment();
const context = { at: "2025-03-01T10:00:00.000Z", actor: { kind: "user", id: "u-1", name: "Ada" }, seed: "s1" };
const reduce = (state: ProjectState, ...actions: ProjectAction[]) => actions.reduce((current, action) => projectReducer(current, action, env), state);
const find = (state: ProjectState, id: string) => state.devices.find((entry) => entry.id === id)!;
const findCable = (state: ProjectState, id: string) => state.connections.find((entry) => entry.id === id)!;

describe("refusals leave the very same state", () => {
  const state = sampleState();
  it.each<[string, ProjectAction]>([
    ["an unknown action", { type: "NOT_AN_ACTION" } as unknown as ProjectAction],
    ["commissioning a missing device", { type: "COMMISSION_DEVICE", id: "nope", at: context.at }],
    ["a move of a missing device", { type: "MOVE_DEVICE", id: "nope", x: 1, y: 1 }],
    ["a move to where the device is", { type: "MOVE_DEVICE", id: "cam1", x: 0, y: 0 }],
    ["a cable onto a used port", { type: "ADD_CONNECTION", fromDeviceId: "cam2", fromPortId: "hdmi", toDeviceId: "sw", toPortId: "lan-1", signalType: "lan" }],
    ["a cable onto a branch end of another cable", { type: "ADD_CONNECTION", fromDeviceId: "cam1", fromPortId: "rs232", toDeviceId: "cam2", toPortId: "hdmi", signalType: "control" }],
    ["a cable from a port to itself", { type: "ADD_CONNECTION", fromDeviceId: "cam2", fromPortId: "hdmi", toDeviceId: "cam2", toPortId: "hdmi", signalType: "video" }],
    ["a branch end on a used port", { type: "ADD_CONNECTION_ENDPOINT", connectionId: "c1", deviceId: "sw", portId: "lan-2" }],
    ["a kit of one component", { type: "ADD_KIT_INSTANCE", productTypeId: "p", parentLabel: "P", components: [{ role: "A", deviceTypeId: "ptz-camera" }], x: 0, y: 0 }],
    ["a lifecycle change without audit context", { type: "SET_LIFECYCLE", to: "installation" }],
    ["a lifecycle change to the current stage", { type: "SET_LIFECYCLE", to: "engineering", auditContext: context }],
    ["a lifecycle change to no stage", { type: "SET_LIFECYCLE", to: "done", auditContext: context }],
    ["a print-area update that changes nothing", { type: "UPDATE_CAPTURE_WINDOW", id: "missing", patch: { name: "x" } }],
    ["a re-patch onto the port it already uses", { type: "REPATCH_CONNECTION", id: "c1", end: "to", deviceId: "cam1", portId: "lan" }],
    ["a re-patch onto an occupied port", { type: "REPATCH_CONNECTION", id: "c1", end: "to", deviceId: "cam1", portId: "rs232" }],
    ["a field patch of a missing cable", { type: "SET_CONNECTION_FIELDS", id: "nope", patch: { notes: "x" } }],
    ["removing a segment the cable does not have", { type: "REMOVE_CABLE_SEGMENT", id: "c1", segmentId: "cseg-none" }],
    ["selecting what is selected", { type: "SELECT", selection: null }],
  ])("%s", (_name, action) => {
    expect(projectReducer(state, action, env)).toBe(state);
  });
});

describe("identity of what an action does not change", () => {
  const state = sampleState();
  it.each<[string, ProjectAction, string[]]>([
    ["moving a device", { type: "MOVE_DEVICE", id: "cam1", x: 10, y: 20 }, ["devices"]],
    ["editing a cable", { type: "SET_CONNECTION_CODE", id: "c2", code: "X" }, ["connections"]],
    ["setting the title block", { type: "SET_TITLE_BLOCK", patch: { projectName: "Villa" } }, ["titleBlock"]],
    ["selecting", { type: "SELECT", selection: { kind: "device", id: "cam2" } }, ["selection", "selectedDeviceIds"]],
    ["taking a device out of its rack", { type: "SET_DEVICE_RACK_SLOT", id: "sw", rackId: null }, ["devices"]],
  ])("%s changes only %j, and inside them only the touched record", (_name, action, changed) => {
    const next = reduce(state, action);
    for (const key of Object.keys(state) as (keyof ProjectState)[]) {
      if (!changed.includes(key)) expect(next[key], key).toBe(state[key]);
      else expect(next[key], key).not.toBe(state[key]);
    }
    const touched = next.devices.filter((entry, i) => entry !== state.devices[i]).length + next.connections.filter((entry, i) => entry !== state.connections[i]).length;
    expect(touched).toBeLessThanOrEqual(1);
  });
});

describe("devices", () => {
  it("adds a device with the fields of a new device and selects it", () => {
    const next = reduce(sampleState(), { type: "ADD_DEVICE", id: "dev-new", typeId: "ptz-camera", x: 5, y: 6, label: "Telecamera", zone: "Sala", zoneId: "zone-a" });
    expect(find(next, "dev-new")).toMatchObject({ rotation: 0, extraZones: [], onSchematic: true, rackId: null, rackColumn: "full", layoutRotation: 0, commissioningStatus: "" });
    expect(next.selection).toEqual({ kind: "device", id: "dev-new" });
  });

  it("moves in the device's own zone by its position and in a guest zone by that zone's position only", () => {
    const own = reduce(sampleState(), { type: "MOVE_DEVICE", id: "cam1", x: 7, y: 8, zone: "zone-a" });
    expect(find(own, "cam1")).toMatchObject({ x: 7, y: 8, extraPositions: {} });
    const guest = reduce(sampleState(), { type: "MOVE_DEVICE", id: "cam1", x: 7, y: 8, zone: "zone-b" });
    expect(find(guest, "cam1")).toMatchObject({ x: 0, y: 0, extraPositions: { "zone-b": { x: 7, y: 8 } } });
  });

  it("rotates back to the start in four turns; a guest zone's first turn starts from the main rotation", () => {
    const turn = { type: "ROTATE_DEVICE", id: "cam1" } as const;
    const start = reduce(sampleState(), { type: "SET_DEVICE_STYLE", id: "cam1", patch: { rotation: 90 } });
    expect(find(reduce(start, turn, turn, turn, turn), "cam1").rotation).toBe(90);
    const guest = reduce(start, { type: "ROTATE_DEVICE", id: "cam1", zone: "zone-b" });
    expect(find(guest, "cam1")).toMatchObject({ rotation: 90, extraRotations: { "zone-b": 180 } });
  });

  it("moving into a zone the device was a guest of drops the guest entries; unpinning drops them too", () => {
    const pinned = reduce(sampleState(), { type: "PIN_DEVICE_TO_ZONE", id: "cam1", zone: "zone-b" }, { type: "MOVE_DEVICE", id: "cam1", x: 1, y: 1, zone: "zone-b" });
    expect(find(pinned, "cam1").extraZones).toEqual(["zone-b"]);
    const moved = reduce(pinned, { type: "SET_DEVICE_ZONE", id: "cam1", zone: "Ufficio", zoneId: "zone-b" });
    expect(find(moved, "cam1")).toMatchObject({ zone: "Ufficio", zoneId: "zone-b", extraZones: [], extraPositions: {} });
    const unpinned = reduce(pinned, { type: "UNPIN_DEVICE_FROM_ZONE", id: "cam1", zone: "zone-b" });
    expect(find(unpinned, "cam1")).toMatchObject({ extraZones: [], extraPositions: {} });
  });

  it("a device whose rack units become 0 leaves its rack when its properties change", () => {
    const next = reduce(sampleState(), { type: "SET_DEVICE_STYLE", id: "sw", patch: { customRu: 0 } });
    expect(find(next, "sw")).toMatchObject({ rackId: null, rackPosition: null, rackColumn: "full" });
  });

  it("removing a device drops its cables, its branch ends on other cables, its network records and the selection of it", () => {
    const selected = reduce(sampleState(), { type: "SET_DEVICE_SELECTION", ids: ["cam2", "cam1"] });
    const next = reduce(selected, { type: "REMOVE_DEVICE", id: "cam1" });
    expect(next.devices.map((entry) => entry.id)).toEqual(["sw", "cam2", "k1", "k2"]);
    expect(next.connections.map((entry) => entry.id)).toEqual(["c2", "c3"]);
    expect(findCable(next, "c2").toEndpoints).toEqual([]);
    expect(next.networkInterfaces).toEqual([]);
    expect(next.switchPorts).toHaveLength(1);
    expect(next.selection).toBeNull();
    expect(next.selectedDeviceIds).toEqual(["cam2"]);
    const withoutSwitch = reduce(sampleState(), { type: "REMOVE_DEVICES_BULK", deviceIds: ["sw"] });
    expect(withoutSwitch.switchPorts).toEqual([]);
    expect(withoutSwitch.networkInterfaces).toHaveLength(1);
  });
});

describe("kits", () => {
  it("places one device per component 180 apart and selects the first", () => {
    const next = reduce(sampleState(), {
      type: "ADD_KIT_INSTANCE",
      productTypeId: "kit-cam",
      parentLabel: "Kit video",
      kitInstanceId: "kit-2",
      components: [
        { role: "Cam", deviceTypeId: "ptz-camera" },
        { role: "Switch", deviceTypeId: "switch-24p" },
      ],
      x: 100,
      y: 50,
      zone: "Sala",
    });
    const made = next.devices.filter((entry) => entry.kitInstanceId === "kit-2");
    expect(made.map((entry) => [entry.label, entry.x, entry.y, entry.kitRole])).toEqual([
      ["Kit video — Cam", 100, 50, "Cam"],
      ["Kit video — Switch", 280, 50, "Switch"],
    ]);
    expect(next.kitInstances.at(-1)).toEqual({ id: "kit-2", productTypeId: "kit-cam", code: null, components: made.map((entry) => ({ role: entry.kitRole, deviceId: entry.id })) });
    expect(next.selection).toEqual({ kind: "device", id: made[0]!.id });
  });

  it("removing or detaching a component keeps its role with no device", () => {
    const removed = reduce(sampleState(), { type: "REMOVE_KIT_COMPONENT", kitInstanceId: "kit-1", deviceId: "k1" });
    expect(removed.kitInstances[0]!.components).toEqual([{ role: "A", deviceId: null }, { role: "B", deviceId: "k2" }]);
    expect(removed.connections.map((entry) => entry.id)).toEqual(["c1", "c2"]);
    const detached = reduce(sampleState(), { type: "DETACH_KIT_COMPONENT", kitInstanceId: "kit-1", deviceId: "k2" });
    expect(detached.kitInstances[0]!.components[1]).toEqual({ role: "B", deviceId: null });
    expect(find(detached, "k2")).not.toHaveProperty("kitInstanceId");
    const whole = reduce(sampleState(), { type: "REMOVE_KIT_INSTANCE", kitInstanceId: "kit-1", deviceIds: ["k1", "k2"] });
    expect([whole.kitInstances, whole.devices.some((entry) => entry.kitInstanceId)]).toEqual([[], false]);
  });
});

describe("racks, panels and drawings", () => {
  it("a device put into a shelf takes the shelf's rack; removing the shelf takes it out", () => {
    const shelved = reduce(sampleState(), { type: "SET_DEVICE_CONTAINER", id: "cam1", containerId: "acc-1" });
    expect(find(shelved, "cam1")).toMatchObject({ containerId: "acc-1", rackId: "rack-1", rackPosition: null });
    const moved = reduce(shelved, { type: "SET_RACK_ACCESSORY_SLOT", id: "acc-1", rackId: "rack-2", rackPosition: 3 });
    expect(find(moved, "cam1").rackId).toBe("rack-2");
    const removed = reduce(shelved, { type: "REMOVE_RACK_ACCESSORY", id: "acc-1" });
    expect(find(removed, "cam1")).toMatchObject({ containerId: null, rackId: null });
  });

  it("unassigning clears the references before the catalog record goes", () => {
    const rack = reduce(sampleState(), { type: "UNASSIGN_RACK", rackId: "rack-1" });
    expect([find(rack, "sw").rackId, rack.rackAccessories]).toEqual([null, []]);
    const panel = reduce(
      sampleState(),
      { type: "SET_DEVICE_DIN_SLOT", id: "cam1", dinPanelId: "panel-1", row: 1, moduleStart: 2 },
      { type: "ADD_DIN_ACCESSORY", typeId: "t", dinPanelId: "panel-1", row: 1, moduleStart: 4, moduleWidth: 1, label: "L" },
      { type: "UNASSIGN_DIN_PANEL", dinPanelId: "panel-1" },
    );
    expect([find(panel, "cam1").dinPanelId, panel.dinPanelAccessories]).toEqual([null, []]);
    const drawing = reduce(sampleState(), { type: "UNASSIGN_DRAWING", drawingId: "drawing-1" });
    expect(find(drawing, "cam2")).toMatchObject({ layoutDrawingId: null, layoutX: null, layoutRotation: 0 });
  });

  it("a CAD transaction updates only devices on its drawing and appends copies placed on it", () => {
    const state = sampleState();
    const next = reduce(state, {
      type: "APPLY_CAD_TRANSACTION",
      drawingId: "drawing-1",
      deviceUpdates: [
        { id: "cam2", layoutX: 9, layoutRotation: 90 },
        { id: "cam1", layoutX: 9 },
      ],
      deviceCopies: [{ sourceId: "k1", newId: "dev-copy", layoutX: 1, layoutY: 2 }],
      storesBefore: {} as never,
      storesAfter: {} as never,
    });
    expect(find(next, "cam2")).toMatchObject({ layoutX: 9, layoutY: 5, layoutRotation: 90 });
    expect(find(next, "cam1")).toBe(find(state, "cam1"));
    expect(find(next, "dev-copy")).toMatchObject({ x: 60, y: 60, kitInstanceId: null, kitRole: null, layoutDrawingId: "drawing-1", layoutX: 1, layoutY: 2, layoutRotation: 0, layoutMirrorX: false, uniqueCode: "" });
  });
});

describe("cables", () => {
  it("a new cable gets the given code, else the next one; it is selected", () => {
    const add = (id: string, from: string, to: string, code?: string): ProjectAction => ({ type: "ADD_CONNECTION", id, fromDeviceId: "sw", fromPortId: from, toDeviceId: "cam2", toPortId: to, signalType: "lan", code });
    const next = reduce(sampleState(), add("n1", "lan-5", "hdmi", "A-01"), add("n2", "lan-6", "rs232"));
    expect([findCable(next, "n1").code, findCable(next, "n2").code]).toEqual(["A-01", "N-1"]);
    expect(findCable(next, "n2")).toMatchObject({ manualPoints: null, layoutRoute: null, locked: false, physicalCableTypeId: null });
    expect(next.selection).toEqual({ kind: "connection", id: "n2" });
  });

  it("a zone wiring copy adds all its cables or none when one meets an occupied port", () => {
    const draft = (from: string, to: string) => ({ fromDeviceId: "sw", fromPortId: from, toDeviceId: "cam2", toPortId: to, type: "lan" });
    const state = sampleState();
    expect(reduce(state, { type: "APPLY_ZONE_WIRING_COPY", connections: [draft("lan-5", "hdmi"), draft("lan-6", "rs232"), draft("lan-7", "hdmi")] })).toBe(state);
    expect(reduce(state, { type: "APPLY_ZONE_WIRING_COPY", connections: [draft("lan-5", "hdmi"), draft("lan-6", "rs232")] }).connections).toHaveLength(5);
  });

  it.each([
    ["abc", 1],
    [0, 1],
    [900, 500],
    [2.9, 2],
    [-3, 1],
  ])("spare quantity %j adds %i cables", (quantity, count) => {
    expect(spareCount(quantity)).toBe(count);
    const next = reduce(sampleState(), { type: "ADD_SPARE_CONNECTION", fromZone: "Sala", toZone: "Ufficio", signalType: "lan", quantity });
    expect(next.connections.length - 3).toBe(count);
  });

  it("re-patching an end moves it and clears the routes; the same port with another type changes only the type", () => {
    const routed = reduce(sampleState(), { type: "SET_MANUAL_POINTS", id: "c1", points: [{ x: 1, y: 1 }], zone: "zone-a" }, { type: "SET_MANUAL_POINTS", id: "c1", points: [{ x: 2, y: 2 }] });
    const moved = reduce(routed, { type: "REPATCH_CONNECTION", id: "c1", end: "to", deviceId: "cam2", portId: "hdmi", signalType: "video" });
    expect(findCable(moved, "c1")).toMatchObject({ toDeviceId: "cam2", toPortId: "hdmi", type: "video", manualPoints: null });
    expect(findCable(moved, "c1")).not.toHaveProperty("manualPointsByZone");
    const retyped = reduce(routed, { type: "REPATCH_CONNECTION", id: "c1", end: "to", deviceId: "cam1", portId: "lan", signalType: "dante" });
    expect(findCable(retyped, "c1")).toMatchObject({ type: "dante", manualPoints: [{ x: 2, y: 2 }] });
  });

  it("a cable removed with a kept port is remembered and re-attached; the memory forgets it once the port is used", () => {
    const removed = reduce(sampleState(), { type: "REMOVE_CONNECTION", id: "c1", keep: { deviceId: "sw", portId: "lan-1" } });
    expect(removed.detachedCables.map((entry) => [entry.deviceId, entry.portId, entry.connection.id])).toEqual([["sw", "lan-1", "c1"]]);
    const back = reduce(removed, { type: "REATTACH_CONNECTION", connection: removed.detachedCables[0]!.connection });
    expect([back.connections.at(-1)!.id, back.detachedCables, back.selection]).toEqual(["c1", [], { kind: "connection", id: "c1" }]);
    const taken = reduce(removed, { type: "ADD_CONNECTION", fromDeviceId: "sw", fromPortId: "lan-1", toDeviceId: "cam2", toPortId: "hdmi", signalType: "lan", code: "Z" });
    expect(taken.detachedCables).toEqual([]);
    expect(reduce(taken, { type: "REATTACH_CONNECTION", connection: removed.detachedCables[0]!.connection })).toBe(taken);
  });

  it("per-zone routes: setting and clearing an entry, the empty map removed", () => {
    const set = reduce(sampleState(), { type: "SET_MANUAL_POINTS", id: "c1", points: [{ x: 1, y: 2 }], zone: "zone-a" });
    expect(findCable(set, "c1").manualPointsByZone).toEqual({ "zone-a": [{ x: 1, y: 2 }] });
    expect(findCable(reduce(set, { type: "SET_MANUAL_POINTS", id: "c1", points: null, zone: "zone-a" }), "c1")).not.toHaveProperty("manualPointsByZone");
  });

  it("recomputing replaces only cables with automatic routes", () => {
    const state = reduce(sampleState(), { type: "TOGGLE_LOCK", id: "c2" }, { type: "SET_MANUAL_POINTS", id: "c3", points: [] });
    const next = reduce(state, { type: "RECOMPUTE_ALL" });
    expect(next.connections.map((entry, i) => entry === state.connections[i])).toEqual([false, true, true]);
  });

  it("remapping a physical cable type reaches the cable, its segments and its branches' segments, and nothing else", () => {
    const state = { ...sampleState() };
    state.connections = [
      cable("a", ["sw", "lan-9"], ["cam2", "hdmi"], { physicalCableTypeId: "pct-old" }),
      cable("b", ["sw", "lan-8"], ["cam2", "rs232"], {
        segments: [{ id: "s1", startFraction: 0.2, endFraction: 0.4, overrides: { physicalCableTypeId: "pct-old" } }],
        toEndpoints: [{ id: "br", deviceId: "k1", portId: "hdmi", segments: [{ id: "s2", startFraction: 0, endFraction: 1, overrides: { physicalCableTypeId: "pct-old" } }] }],
      }),
      cable("c", ["sw", "lan-7"], ["k2", "hdmi"], { physicalCableTypeId: "pct-other" }),
    ];
    const next = reduce(state, { type: "REMAP_PHYSICAL_CABLE_TYPE", oldId: "pct-old", newId: "pct-new" });
    expect(JSON.stringify(next.connections)).not.toContain("pct-old");
    expect(next.connections[2]).toBe(state.connections[2]);
  });

  it("segment edits on the main run and on a branch (which gets an id on its first edit)", () => {
    const laid = reduce(sampleState(), { type: "APPLY_CABLE_SEGMENT_FIELDS", id: "c1", fraction: 0.4, fieldValues: { installStatus: "posato" } });
    expect(findCable(laid, "c1").segments).toMatchObject([{ startFraction: 0.4, endFraction: 1, overrides: { installStatus: "posato" } }]);
    const state = sampleState();
    state.connections = [cable("b", ["sw", "lan-8"], ["cam2", "rs232"], { toEndpoints: [{ deviceId: "k1", portId: "hdmi" }] })];
    const branched = reduce(state, { type: "ADD_BRANCH_SEGMENT", connectionId: "b", branchId: "legacy:k1:hdmi", segment: { startFraction: 0, endFraction: 0.5, overrides: { installStatus: "posato" } } });
    expect(findCable(branched, "b").toEndpoints![0]!.id).toMatch(/^branch-/);
    expect(reduce(state, { type: "ADD_CABLE_SEGMENT", id: "b", segment: { startFraction: 0.5, endFraction: 0.2 } })).toBe(state);
  });
});

describe("settings and print areas", () => {
  it("normalises a print-area update: blank name kept out, sizes at least 40, unknown paper null, device ids unique", () => {
    const added = reduce(sampleState(), { type: "ADD_CAPTURE_WINDOW", id: "cw", name: "Rack", x: 0, y: 0, width: 100, height: 100 });
    const next = reduce(added, { type: "UPDATE_CAPTURE_WINDOW", id: "cw", patch: { name: "  ", width: 10, x: Number.NaN, paper: "B5", deviceIds: ["a", "a", "", 3, "b"] } });
    expect(next.captureWindows[0]).toEqual({ id: "cw", name: "Rack", x: 0, y: 0, width: 40, height: 100, paper: null, deviceIds: ["a", "b"] });
    expect(reduce(next, { type: "UPDATE_CAPTURE_WINDOW", id: "cw", patch: { width: 5, paper: "B5" } })).toBe(next);
  });
});

describe("interface state", () => {
  it("turning a mode on turns the others off; turning it off touches nothing else", () => {
    const panning = reduce(sampleState(), { type: "SET_PAN_MODE", value: true }, { type: "SET_BOUNDARY_PICK_MODE", value: true, branchId: "b" }, { type: "SET_PAN_MODE", value: true });
    expect([panning.panMode, panning.boundaryPickMode, panning.boundaryPickBranchId]).toEqual([true, false, null]);
    const editing = reduce(panning, { type: "SET_EDIT_MODE", value: true });
    expect([editing.editMode, editing.panMode]).toEqual([true, false]);
    const off = reduce(panning, { type: "SET_EDIT_MODE", value: false });
    expect(off.panMode).toBe(true);
  });

  it("the zone filter starts as no filter; toggling builds a list, clearing goes back to no filter", () => {
    const state = sampleState();
    expect(state.zoneFilter).toBeNull();
    const one = reduce(state, { type: "TOGGLE_ZONE_FILTER", zone: "zone-a" }, { type: "TOGGLE_ZONE_FILTER", zone: "zone-b" }, { type: "TOGGLE_ZONE_FILTER", zone: "zone-a" });
    expect(one.zoneFilter).toEqual(["zone-b"]);
    expect(reduce(one, { type: "TOGGLE_ZONE_FILTER", zone: "zone-b" }).zoneFilter).toEqual([]);
    expect(reduce(one, { type: "CLEAR_ZONE_FILTER" }).zoneFilter).toBeNull();
  });
});

describe("governance", () => {
  it("any stage may follow another, backwards included, with time, actor and trimmed note", () => {
    const next = reduce(sampleState(), { type: "SET_LIFECYCLE", to: "draft", note: `  ${"x".repeat(600)} `, auditContext: context });
    expect(next.lifecycle).toEqual({ state: "draft", since: context.at, by: context.actor, note: "x".repeat(500) });
    expect(next.auditEvents.at(-1)).toMatchObject({ id: "evt-s1", type: "lifecycle_changed", meta: { from: "engineering", to: "draft", direction: "backward" } });
  });

  it("a revision whose id is listed changes nothing and records nothing", () => {
    const revision = { id: "rev-1", number: 1, name: "Offerta", kind: "manual" };
    const added = reduce(sampleState(), { type: "ADD_REVISION", revision, auditContext: context });
    expect(added.auditEvents.at(-1)).toMatchObject({ type: "revision_created", summary: "Revisione creata: R1 — Offerta" });
    expect(reduce(added, { type: "ADD_REVISION", revision, auditContext: { ...context, seed: "s2" } })).toBe(added);
  });

  it("restoring a revision loads its snapshot with the current lifecycle, the checkpoint and both events", () => {
    const snapshot = { devices: [device("old")], lifecycle: { state: "draft" } };
    const next = reduce(sampleState(), {
      type: "RESTORE_REVISION",
      revision: { id: "rev-1", number: 1 },
      snapshot,
      preRestore: { id: "rev-2", number: 2, kind: "pre_restore" },
      auditContext: context,
    });
    expect(next.devices.map((entry) => entry.id)).toEqual(["old"]);
    expect(next.lifecycle.state).toBe("engineering");
    expect(next.revisions.map((entry) => entry.id)).toEqual(["rev-2"]);
    expect(next.auditEvents.map((event) => [event.id, event.type])).toEqual([
      ["evt-s1p", "revision_checkpoint"],
      ["evt-s1", "revision_restored"],
    ]);
  });
});
