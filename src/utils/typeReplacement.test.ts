import { beforeEach, describe, expect, it } from "vitest";
import { saveCustomDeviceType } from "../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore } from "../library/libraryStore";
import type { Device, DeviceType, Port } from "../model/records";
import { createProjectApi } from "../project/api";
import { cable, testEnvironment, testStore } from "../project/project.fixture";
import { projectReducer } from "../project/reducer";
import { loadProjectState } from "../project/state";
import { defaultPortMap, planReplacement, replacementRefusalOf, replacementVerdict, type ReplacementRequest, type ReplacementState } from "./typeReplacement";

const port = (id: string, type = "lan", fields: Partial<Port> = {}): Port => ({ id, label: id.toUpperCase(), type, side: "top", offset: 0.5, ...fields });
const product = (id: string, fields: Partial<DeviceType> = {}): DeviceType => ({
  id,
  name: id,
  ru: 1,
  isSwitch: true,
  ports: [port("p1"), port("p2"), port("p3")],
  ...fields,
});

beforeEach(() => {
  installLibraryStore(createMemoryLibraryStore());
  saveCustomDeviceType(product("sw-a", { poeSupplyWatts: 60 }));
  saveCustomDeviceType(product("sw-b", { ports: [port("p1"), port("p2", "lan", { poeClass: "PoE+" }), port("p3"), port("v1", "video")] }));
  saveCustomDeviceType(product("sw-tall", { ru: 2 }));
  saveCustomDeviceType(product("sw-flat", { ru: 0 }));
  saveCustomDeviceType(product("hub", { isSwitch: false }));
  saveCustomDeviceType(product("cam", { isSwitch: false, ru: 0, poeDrawWatts: 10, ports: [port("lan")] }));
});

const device = (id: string, typeId: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label: id, x: 0, y: 0, ...fields });

function project(fields: Partial<ReplacementState> = {}): ReplacementState {
  return {
    devices: [device("s", "sw-a", { rackId: "r", rackPosition: 1, rackColumn: "full" }), device("cam1", "cam"), device("cam2", "cam"), device("other", "sw-a", { rackId: "r", rackPosition: 2 })],
    connections: [cable("c1", ["s", "p1"], ["cam1", "lan"]), cable("c2", ["cam2", "lan"], ["s", "p2"])],
    networkInterfaces: [{ id: "nif-1", deviceId: "s", portId: "p3", name: "Gestione" }],
    switchPorts: [
      { id: "swp:s:p1", deviceId: "s", portId: "p1", mode: "access", untaggedVlanId: "vlan-1", taggedVlanIds: [], notes: "" },
      { id: "swp:s:p2", deviceId: "s", portId: "p2", mode: "", untaggedVlanId: null, taggedVlanIds: [], notes: "" },
    ],
    detachedCables: [],
    rackAccessories: [],
    ...fields,
  };
}

const RACKS = [{ id: "r", name: "Rack", totalU: 4 }];
const request = (fields: Partial<ReplacementRequest> = {}): ReplacementRequest => ({
  deviceId: "s",
  newTypeId: "sw-b",
  fromTypeId: "sw-a",
  portMap: { p1: "p1", p2: "p2", p3: "p3" },
  confirmedPorts: ["p2"],
  ...fields,
});
const plan = (fields: Partial<ReplacementRequest> = {}, state = project()) => planReplacement(state, request(fields), { racks: RACKS });
const codes = (result: ReturnType<typeof planReplacement>) => result.blockers.map((blocker) => blocker.code);

describe("planning a product replacement", () => {
  it("lists the used ports in the order met and remaps what hangs on them", () => {
    const result = plan();
    expect(result.ok).toBe(true);
    expect(result.rows.map((row) => [row.oldPortId, row.uses, row.warnings, row.sameId])).toEqual([
      ["p1", { cable: 1, interface: 0, switchPort: true }, [], true],
      ["p2", { cable: 1, interface: 0, switchPort: false }, ["poeClass"], true],
      ["p3", { cable: 0, interface: 1, switchPort: false }, [], true],
    ]);
    expect(defaultPortMap(result.rows)).toEqual({ p1: "p1", p2: "p2", p3: "p3" });
    expect(result.summary).toMatchObject({ fromTypeId: "sw-a", toTypeId: "sw-b", cablesRemapped: 0, switchPortsRemapped: 1, switchPortsDropped: 1 });
    expect(result.state!.devices[0]!.typeId).toBe("sw-b");
    expect(result.state!.switchPorts.map((record) => record.id)).toEqual(["swp:s:p1"]);
    expect(result.summary!.poe).toEqual([{ sourceId: "s", label: "s", budgetBefore: 60, allocatedBefore: 20, budgetAfter: 0, allocatedAfter: 0, overAfter: false }]);
  });

  it("moves cable ends, interfaces and switch documentation to the mapped ports", () => {
    const connections = [cable("c1", ["s", "p1"], ["cam1", "lan"]), cable("c2", ["cam2", "lan"], ["s", "p2"], { toEndpoints: [{ deviceId: "s", portId: "p3" }] })];
    const result = plan({ portMap: { p1: "p2", p2: "p3", p3: "p1" }, confirmedPorts: ["p1", "p2", "p3"] }, project({ connections }));
    expect(result.ok).toBe(true);
    expect(result.state!.connections.map((entry) => [entry.fromPortId, entry.toPortId, entry.toEndpoints])).toEqual([
      ["p2", "lan", undefined],
      ["lan", "p3", [{ id: "legacy:s:p3", deviceId: "s", portId: "p1" }]],
    ]);
    expect(result.summary).toMatchObject({ cablesRemapped: 2, endpointsRemapped: 3, branchIdsAssigned: 1, interfacesRemapped: 1 });
    expect(result.state!.networkInterfaces[0]!.portId).toBe("p1");
    expect(result.state!.switchPorts).toEqual([{ id: "swp:s:p2", deviceId: "s", portId: "p2", mode: "access", untaggedVlanId: "vlan-1", taggedVlanIds: [], notes: "" }]);
  });

  it.each<[string, Partial<ReplacementRequest>, string[]]>([
    ["an unmapped port", { portMap: { p1: "p1", p3: "p3" } }, ["port_unmapped"]],
    ["a port the new product lacks", { portMap: { p1: "p1", p2: "p9", p3: "p3" } }, ["target_missing"]],
    ["two ports on one", { portMap: { p1: "p1", p2: "p1", p3: "p3" }, confirmedPorts: [] }, ["target_duplicate"]],
    ["another signal type not confirmed", { portMap: { p1: "p1", p2: "p2", p3: "p3" }, confirmedPorts: [] }, ["row_unconfirmed"]],
    ["an interface onto a video port", { portMap: { p1: "p1", p2: "p2", p3: "v1" } }, ["target_not_network", "row_unconfirmed"]],
    ["documentation onto a product that is no switch", { newTypeId: "hub", confirmedPorts: [] }, ["switch_config_blocked"]],
  ])("blocks %s", (_name, fields, blockers) => {
    const result = plan(fields);
    expect(codes(result)).toEqual(blockers);
    expect(result.state).toBeNull();
  });

  it("lets an interface bound to a port be detached instead", () => {
    const result = plan({ portMap: { p1: "p1", p2: "p2" }, detachInterfaces: ["nif-1"] });
    expect(result.ok).toBe(true);
    expect(result.state!.networkInterfaces[0]!.portId).toBeNull();
    expect(result.summary!.interfacesDetached).toBe(1);
  });

  it("asks for a choice on each override group and resets the chosen ones", () => {
    const overridden = project({ devices: [device("s", "sw-a", { customModel: "X", customWattsMax: 9, layoutWidthMm: 400, dinModuleWidth: 2 }), device("cam1", "cam"), device("cam2", "cam")] });
    expect(plan({}, overridden).blockers).toEqual([
      { code: "override_choice", group: "identity" },
      { code: "override_choice", group: "power" },
    ]);
    const result = plan({ overrides: { identity: "keep", power: "reset" } }, overridden);
    expect(result.state!.devices[0]).toMatchObject({ customModel: "X", layoutWidthMm: null });
    expect(result.state!.devices[0]).not.toHaveProperty("customWattsMax");
    expect(result.state!.devices[0]).not.toHaveProperty("dinModuleWidth");
    expect(result.summary).toMatchObject({ overridesReset: ["power"], measuresRealigned: ["layoutWidthMm", "dinModuleWidth"], dinWidthKept: false });
  });

  it("checks the rack: a taller model in a full rack conflicts, a flat one cannot be mounted", () => {
    expect(codes(plan({ newTypeId: "sw-tall", confirmedPorts: [] }))).toEqual(["rack_conflict"]);
    const withOverride = project();
    withOverride.devices = withOverride.devices.map((entry) => (entry.id === "s" ? { ...entry, customRu: 1 } : entry));
    expect(codes(plan({ newTypeId: "sw-flat", overrides: { rack: "reset" } }, withOverride))).toEqual(["rack_not_mountable"]);
    expect(plan({ newTypeId: "sw-flat", overrides: { rack: "keep" } }, withOverride).ok).toBe(true);
  });

  it.each<[string, Partial<Device>, string]>([
    ["a kit member", { kitInstanceId: "kit-1" }, "kit_member"],
    ["a device in a rack accessory", { containerId: "shelf" }, "contained"],
    ["a device with its own ports", { customPorts: [] }, "custom_ports"],
    ["a device whose own drawing places ports", { customRear: { elements: [{ id: "e", kind: "port", portId: "p1" }] } }, "custom_drawing_ports"],
  ])("refuses %s before any row", (_name, fields, refusal) => {
    const state = project();
    state.devices = state.devices.map((entry) => (entry.id === "s" ? { ...entry, ...fields } : entry));
    expect(replacementRefusalOf(state.devices[0])).toBe(refusal);
    expect(plan({}, state)).toMatchObject({ ok: false, refusal, rows: [], state: null });
  });

  it("refuses a plan previewed against products that changed since", () => {
    const preview = plan();
    saveCustomDeviceType(product("sw-b", { ports: [port("p1"), port("p2"), port("p3")] }));
    expect(replacementVerdict(project(), request({ fingerprint: preview.fingerprint }), { racks: RACKS })).toEqual({ ok: false, reason: "definition_changed" });
  });
});

describe("applying a replacement", () => {
  it("changes nothing while a port is unmapped", () => {
    const state = loadProjectState(project());
    expect(projectReducer(state, { type: "REPLACE_DEVICE_TYPE", deviceId: "s", request: request({ portMap: { p1: "p1" } }) }, testEnvironment())).toBe(state);
  });

  it("answers noop when the same replacement is asked again", () => {
    const { store } = testStore({ initialProject: project() });
    const api = createProjectApi(store, { environment: testEnvironment() });
    const ask = { deviceId: "s", newTypeId: "sw-b", portMap: { p1: "p1", p2: "p2", p3: "p3" }, confirmedPorts: ["p2"] };
    expect(api.replaceDeviceType(ask)).toEqual({ ok: true });
    const after = store.getState();
    expect(after.devices[0]!.typeId).toBe("sw-b");
    expect(replacementVerdict(after, { ...ask, fromTypeId: "sw-a" })).toEqual({ ok: true, noop: true });
    expect(api.replaceDeviceType({ ...ask, fromTypeId: "sw-a" })).toEqual({ ok: true });
    expect(store.getState()).toBe(after);
  });
});
