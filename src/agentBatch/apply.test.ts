import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import { testEnvironment, testStore } from "../project/project.fixture";
import { agentBatchBase, applyAgentOps, buildAgentProjectBundle, reduceAgentBatch, type BatchCatalogue } from "./apply";
import { validateAgentBatch, type BatchIds, type ValidatedBatch } from "./schema";

const port = (id: string, type: string) => ({ id, type });

const CATALOGUE: BatchCatalogue = {
  types: {
    cam: { name: "Camera PTZ", ru: 0, composite: false, ports: [port("lan", "lan"), port("pwr", "power")] },
    sw: { name: "Switch", ru: 1, composite: false, ports: [port("lan-1", "lan"), port("lan-2", "lan"), port("lan-3", "lan")] },
    amp: { name: "Amplificatore", ru: 2, composite: false, ports: [port("dante", "dante"), port("spk", "speaker")] },
    half: { name: "Mezzo rack", ru: 1, composite: false, ports: [port("x", "any")] },
    kit: { name: "Kit", ru: 1, composite: true, ports: [] },
  },
  zones: [
    { id: "zone-a", name: "Sala" },
    { id: "zone-b", name: "Ufficio" },
  ],
  floors: [],
  racks: [{ id: "rack-1", name: "Rack 1", totalU: 42 }],
  compatiblePairs: [["dante", "lan"]],
};

const dev = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, zone: "Sala", zoneId: "zone-a", ...fields });
const cbl = (id: string, from: [string, string], to: [string, string], fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from[0],
  fromPortId: from[1],
  toDeviceId: to[0],
  toPortId: to[1],
  type: "lan",
  code: id.toUpperCase(),
  ...fields,
});

function project(devices: Device[] = [], connections: Connection[] = []) {
  return {
    ...emptyProjectBundle(),
    devices: [dev("sw", "sw", { label: "Switch", rackId: "rack-1", rackPosition: 1, rackColumn: "full" }), dev("cam1", "cam", { label: "Cam 1" }), dev("amp", "amp"), ...devices],
    connections: [cbl("c1", ["sw", "lan-1"], ["cam1", "lan"]), ...connections],
  };
}

/** Validates ops (creation allowed) and mints `<ref>-id` for each ref. */
function batchOf(ops: unknown[]): { batch: ValidatedBatch; ids: BatchIds } {
  const result = validateAgentBatch({ ops }, { allowCreation: true });
  if (!result.ok) throw new Error(JSON.stringify(result.error));
  const ids: Record<string, string> = {};
  for (const ref of Object.keys(result.batch.refs)) ids[ref] = `${ref}-id`;
  return { batch: result.batch, ids };
}

function apply(ops: unknown[], state = project(), catalogue = CATALOGUE, allowCreation = false) {
  const { batch, ids } = batchOf(ops);
  return applyAgentOps(state, catalogue, batch, ids, { allowCreation });
}

const add = (ref: string, typeId: string, extra: Record<string, unknown> = {}) => ({ op: "addDevice", ref, typeId, x: 1, y: 2, ...extra });
const slot = (device: string, rackPosition: number, rackColumn = "full", expect: unknown = { rackId: null, rackPosition: null }) => ({
  op: "setRackSlot",
  device: { id: device },
  rackId: "rack-1",
  rackPosition,
  rackColumn,
  expect,
});
const connect = (ref: string, from: [Record<string, string>, string], to: [Record<string, string>, string]) => ({
  op: "addConnection",
  ref,
  from: { device: from[0], port: from[1] },
  to: { device: to[0], port: to[1] },
});

describe("applyAgentOps", () => {
  it.each([
    ["a type the catalogue lacks, after a fine op", [add("a", "cam"), add("b", "nope")], project(), ["type_unresolved", 1, "typeId"]],
    ["a kit type", [add("a", "kit")], project(), ["type_not_supported", 0, "typeId"]],
    ["a zone the project lacks", [add("a", "cam", { zoneId: "zone-x" })], project(), ["zone_missing", 0, "zoneId"]],
    ["an id that exists already", [add("cam1", "cam")], project([dev("cam1-id", "cam")]), ["id_collision", 0, "ref"]],
    ["a device that is gone", [{ op: "renameDevice", device: { id: "ghost" }, label: "x", expect: { label: "" } }], project(), ["device_missing", 0, "device"]],
    ["a label someone changed", [{ op: "renameDevice", device: { id: "cam1" }, label: "x", expect: { label: "Cam 0" } }], project(), ["stale", 0, "expect.label"]],
    ["a zone someone changed", [{ op: "setDeviceZone", device: { id: "cam1" }, zoneId: "zone-b", expect: { zoneId: "zone-b" } }], project(), ["stale", 0, "expect.zoneId"]],
    ["a rack slot someone changed", [slot("amp", 5, "full", { rackId: "rack-1", rackPosition: 5 })], project(), ["stale", 0, "expect"]],
    ["a 2-unit device at 42 of 42", [slot("amp", 42)], project(), ["rack_out_of_bounds", 0, "rackPosition"]],
    ["a device of no units", [slot("cam1", 5)], project(), ["not_mountable", 0, "device"]],
    ["a device whose type the catalogue lacks", [slot("odd", 5)], project([dev("odd", "nope")]), ["type_unresolved", 0, "device"]],
    ["a rack holding a device of unknown height", [slot("amp", 20)], project([dev("odd", "nope", { rackId: "rack-1", rackPosition: 30 })]), ["rack_occupant_unknown", 0, "rackId"]],
    ["a slot over the switch", [slot("amp", 1)], project(), ["rack_occupied", 0, "rackPosition"]],
    ["half-width devices of different heights", [slot("h1", 10, "left"), slot("amp", 10, "right")], project([dev("h1", "half")]), ["rack_occupied", 1, "rackPosition"]],
    ["a half-width device beside a full one", [slot("h1", 10, "full"), slot("h2", 10, "right")], project([dev("h1", "half"), dev("h2", "half")]), ["rack_occupied", 1, "rackPosition"]],
    ["a slot over a rack accessory", [slot("amp", 19)], { ...project(), rackAccessories: [{ id: "acc", typeId: "shelf", rackId: "rack-1", rackPosition: 20, ru: 1, label: "" }] }, ["rack_occupied", 0, "rackPosition"]],
    ["a rack the project lacks", [{ ...slot("amp", 3), rackId: "rack-9" }], project(), ["rack_missing", 0, "rackId"]],
    ["a port the type lacks", [connect("c", [{ id: "sw" }, "lan-2"], [{ id: "cam1" }, "hdmi"])], project(), ["port_missing", 0, "to.port"]],
    ["a port used by a cable", [connect("c", [{ id: "sw" }, "lan-1"], [{ id: "amp" }, "dante"])], project(), ["port_occupied", 0, "from.port"]],
    ["one port twice in a batch", [add("a", "cam"), add("b", "cam"), connect("c", [{ ref: "a" }, "lan"], [{ id: "sw" }, "lan-2"]), connect("d", [{ ref: "b" }, "lan"], [{ id: "sw" }, "lan-2"])], project(), ["port_occupied", 3, "to.port"]],
    ["both ends on one port", [connect("c", [{ id: "amp" }, "spk"], [{ id: "amp" }, "spk"])], project(), ["same_port", 0, null]],
    ["ports that do not fit", [connect("c", [{ id: "amp" }, "spk"], [{ id: "sw" }, "lan-2"])], project(), ["port_incompatible", 0, null]],
    ["a cable that is gone", [{ op: "setConnectionFields", connection: { id: "c9" }, fields: { route: "A" }, expect: { route: null } }], project(), ["connection_missing", 0, "connection"]],
    ["a creation in an existing project", [{ op: "createFloor", ref: "f", name: "P1" }], project(), ["op_not_allowed", 0, null]],
  ])("refuses %s", (_name, ops, state, [code, opIndex, path]) => {
    expect(apply(ops, state)).toEqual({ ok: false, error: { code, opIndex, path } });
  });

  it("counts the project limits, with the limit as detail", () => {
    expect(apply([add("a", "cam")], project(), { ...CATALOGUE, limits: { devicesMax: 3 } })).toEqual({
      ok: false,
      error: { code: "project_limit", opIndex: 0, path: "devices", detail: 3 },
    });
    expect(apply([connect("c", [{ id: "sw" }, "lan-2"], [{ id: "amp" }, "dante"])], project(), { ...CATALOGUE, limits: { connectionsMax: 1 } })).toMatchObject({
      error: { code: "project_limit", path: "connections", detail: 1 },
    });
  });

  it("fits rack slots exactly: 2 units at 41 of 42, a left and right pair sharing units", () => {
    const result = apply([slot("amp", 41), slot("h1", 10, "left"), slot("h2", 10, "right")], project([dev("h1", "half"), dev("h2", "half")]));
    expect(result.ok && result.devices.filter((device) => device.rackId === "rack-1").map((device) => [device.id, device.rackPosition, device.rackColumn])).toEqual([
      ["sw", 1, "full"],
      ["amp", 41, "full"],
      ["h1", 10, "left"],
      ["h2", 10, "right"],
    ]);
  });

  it("joins an any port to anything and a dante port to a network port as a dante cable", () => {
    const result = apply([add("h", "half"), connect("c", [{ ref: "h" }, "x"], [{ id: "amp" }, "spk"]), connect("d", [{ id: "sw" }, "lan-2"], [{ id: "amp" }, "dante"])]);
    expect(result.ok && result.connections.slice(1).map((cable) => [cable.id, cable.type])).toEqual([
      ["c-id", "speaker"],
      ["d-id", "dante"],
    ]);
  });

  it("touches only the records of its ops and keeps every other record and list", () => {
    const state = project();
    const result = apply([{ op: "renameDevice", device: { id: "cam1" }, label: "Ingresso", expect: { label: "Cam 1" } }], state);
    if (!result.ok) throw new Error(result.error.code);
    expect(result.connections).toBe(state.connections);
    expect(result.devices.filter((device, index) => device !== state.devices[index]).map((device) => device.id)).toEqual(["cam1"]);
    expect(result.touched).toEqual({ devices: ["cam1"], connections: [], racks: [] });
    expect(state.devices[1]?.label).toBe("Cam 1");
  });

  it("moves a device to a zone it was pinned to as its main zone", () => {
    const state = project([dev("d", "cam", { extraZones: ["zone-b"], extraRotations: { "zone-b": 90 }, extraPositions: { "zone-b": { x: 1, y: 1 } } })]);
    const result = apply([{ op: "setDeviceZone", device: { id: "d" }, zoneId: "zone-b", expect: { zoneId: "zone-a" } }], state);
    expect(result.ok && result.devices.find((device) => device.id === "d")).toMatchObject({ zone: "Ufficio", zoneId: "zone-b", extraZones: [], extraRotations: {}, extraPositions: {} });
  });

  it("describes every op as a step of the preview", () => {
    const result = apply([
      add("a", "cam", { zoneId: "zone-b" }),
      { op: "renameDevice", device: { id: "cam1" }, label: "Ingresso", expect: { label: "Cam 1" } },
      { op: "setDeviceZone", device: { id: "cam1" }, zoneId: null, expect: { zoneId: "zone-a" } },
      slot("amp", 5),
      connect("c", [{ ref: "a" }, "lan"], [{ id: "sw" }, "lan-2"]),
      { op: "setConnectionFields", connection: { id: "c1" }, fields: { route: "Canalina 3", lengthMeters: 12 }, expect: { route: null, lengthMeters: null } },
    ]);
    if (!result.ok) throw new Error(result.error.code);
    const { steps, ...counts } = result.effects;
    expect(counts).toEqual({ devicesAdded: 1, connectionsAdded: 1, devicesChanged: 3, connectionsChanged: 1, zonesAdded: 0, racksAdded: 0, floorsAdded: 0 });
    const code = result.connections.find((cable) => cable.id === "c-id")?.code;
    expect(code).toMatch(/\S/);
    expect(steps).toEqual([
      { op: "addDevice", id: "a-id", label: "Camera PTZ", typeId: "cam", zone: "Ufficio" },
      { op: "renameDevice", id: "cam1", from: "Cam 1", to: "Ingresso" },
      { op: "setDeviceZone", id: "cam1", label: "Ingresso", from: "Sala", to: "" },
      {
        op: "setRackSlot",
        id: "amp",
        label: "amp",
        from: { rackId: null, rackName: null, rackPosition: null, rackColumn: "full" },
        to: { rackId: "rack-1", rackName: "Rack 1", rackPosition: 5, rackColumn: "full" },
      },
      {
        op: "addConnection",
        id: "c-id",
        code,
        signalType: "lan",
        from: { deviceId: "a-id", deviceLabel: "Camera PTZ", portId: "lan", portLabel: "" },
        to: { deviceId: "sw", deviceLabel: "Switch", portId: "lan-2", portLabel: "" },
      },
      {
        op: "setConnectionFields",
        id: "c1",
        code: "C1",
        fields: [
          { name: "route", from: null, to: "Canalina 3" },
          { name: "lengthMeters", from: null, to: 12 },
        ],
      },
    ]);
    expect(result.touched).toEqual({ devices: ["a-id", "cam1", "amp"], connections: ["c-id", "c1"], racks: ["rack-1"] });
  });

  // Agents read labels cut to 200, notes cut to 1,000 with tabs kept and carriage returns dropped:
  // what they read must match what is stored, whatever the stored text's length, spaces or controls.
  it("compares expected values with the stored ones as agents read them", () => {
    const longLabel = `  ${"L".repeat(150)}  `;
    const state = project([], [cbl("c2", ["sw", "lan-3"], ["amp", "dante"], { notes: "riga\t1\r\nriga 2", revision: " B ", lengthMeters: 7 })]);
    state.devices[1] = { ...(state.devices[1] as Device), label: longLabel };
    const result = apply(
      [
        { op: "renameDevice", device: { id: "cam1" }, label: "Corto", expect: { label: "L".repeat(150) } },
        { op: "setConnectionFields", connection: { id: "c2" }, fields: { notes: "nuova" }, expect: { notes: "riga\t1\nriga 2" } },
        { op: "setConnectionFields", connection: { id: "c2" }, fields: { revision: "C", lengthMeters: null }, expect: { revision: "B", lengthMeters: 7 } },
      ],
      state,
    );
    expect(result.ok).toBe(true);
    expect(apply([{ op: "renameDevice", device: { id: "cam1" }, label: "x", expect: { label: "L".repeat(149) } }], state)).toMatchObject({ error: { code: "stale" } });
  });

  it("takes an absent label as the expected empty one", () => {
    const state = project([dev("bare", "cam", { label: undefined as unknown as string })]);
    expect(apply([{ op: "renameDevice", device: { id: "bare" }, label: "Nome", expect: { label: "" } }], state).ok).toBe(true);
  });
});

describe("buildAgentProjectBundle", () => {
  it("refuses a name of spaces", () => {
    const { batch, ids } = batchOf([add("a", "cam")]);
    expect(buildAgentProjectBundle(emptyProjectBundle(), "   ", CATALOGUE, batch, ids)).toEqual({ ok: false, error: { code: "bad_field", opIndex: null, path: "name" } });
  });

  it("builds zones, floors and racks from nothing, a device in a zone of the batch, the name in the title block", () => {
    const { batch, ids } = batchOf([
      { op: "createFloor", ref: "p1", name: "Piano 1", code: "P1" },
      { op: "createZone", ref: "z", name: "Regia", floorName: "Piano 1" },
      { op: "createRack", ref: "r", name: "Rack R", totalU: 12, zoneName: "Regia" },
      add("a", "amp", { zoneId: { ref: "z" } }),
      { op: "setRackSlot", device: { ref: "a" }, rackId: { ref: "r" }, rackPosition: 11 },
    ]);
    // Zones and racks of the catalogue are ignored: a new project starts empty.
    const result = buildAgentProjectBundle(emptyProjectBundle(), " Villa ", CATALOGUE, batch, ids);
    if (!result.ok) throw new Error(result.error.code);
    const { bundle } = result;
    expect(bundle.titleBlock.projectName).toBe("Villa");
    expect(bundle.floors).toEqual([{ id: "p1-id", name: "Piano 1", code: "P1" }]);
    expect(bundle.zones).toEqual([{ id: "z-id", name: "Regia", floor: "Piano 1", code: "" }]);
    expect(bundle.racks).toEqual([{ id: "r-id", name: "Rack R", totalU: 12, zone: "Regia" }]);
    expect(bundle.devices).toEqual([expect.objectContaining({ id: "a-id", zone: "Regia", zoneId: "z-id", rackId: "r-id", rackPosition: 11, onSchematic: true })]);
    expect(result.effects).toMatchObject({ floorsAdded: 1, zonesAdded: 1, racksAdded: 1, devicesAdded: 1, devicesChanged: 1 });
  });

  it.each([
    ["a second zone of one name", [{ op: "createZone", ref: "a", name: "Sala" }, { op: "createZone", ref: "b", name: "Sala" }], ["zone_duplicate", 1, "name"]],
    ["a zone on a floor that is not there", [{ op: "createZone", ref: "a", name: "Sala", floorName: "Piano 9" }], ["floor_missing", 0, "floorName"]],
    ["a rack in a zone that is not there", [{ op: "createRack", ref: "a", name: "R", zoneName: "Sala" }], ["zone_missing", 0, "zoneName"]],
  ])("refuses %s", (_name, ops, [code, opIndex, path]) => {
    const { batch, ids } = batchOf(ops);
    expect(buildAgentProjectBundle(emptyProjectBundle(), "Villa", CATALOGUE, batch, ids)).toEqual({ ok: false, error: { code, opIndex, path } });
  });
});

describe("reduceAgentBatch in the project store", () => {
  const renameOps = [{ op: "renameDevice", device: { id: "cam1" }, label: "Ingresso", expect: { label: "Cam 1" } }];

  function storeWithBatches() {
    const { store } = testStore({ environment: testEnvironment({ reduceAgentBatch }) });
    const { batch, ids } = batchOf(renameOps);
    const catalogue = { ...CATALOGUE, types: { "ptz-camera": { name: "Cam", ru: 0, composite: false, ports: [] } } };
    const action = (base: unknown) => ({ type: "APPLY_AGENT_BATCH" as const, batch, ids, catalogue, base, proposalId: "pr_1", agentClient: "Claude" });
    return { store, action };
  }

  it("applies the batch as one undoable action recorded as an agent proposal", () => {
    const { store, action } = storeWithBatches();
    const before = store.getState();
    store.dispatch(action(agentBatchBase(before)));
    const after = store.getState();
    expect(after.devices.find((device) => device.id === "cam1")?.label).toBe("Ingresso");
    expect(after.auditEvents.map((event) => event.type)).toContain("agent_proposal_applied");
    store.dispatch({ type: "UNDO" });
    expect(store.getState().devices).toEqual(before.devices);
  });

  it("refuses a base whose cable list was replaced by an equal one, and records nothing", () => {
    const { store, action } = storeWithBatches();
    const before = store.getState();
    const base = { ...agentBatchBase(before), connections: [...before.connections] };
    store.dispatch(action(base));
    expect(store.getState().devices).toBe(before.devices);
    expect(store.getState().auditEvents).toBe(before.auditEvents);
  });
});
