import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getFloors, setFloors } from "../../stores/floorStore";
import { addPhysicalCableType, getPhysicalCableTypes, setPhysicalCableTypes } from "../../stores/physicalCableTypeStore";
import { getZones, setZones } from "../../stores/zoneStore";
import type { ProjectAction } from "../actions";
import { createProjectApi } from "../api";
import { storeEnvironment } from "../environment";
import { cable, device, sampleState, testEnvironment, testStore } from "../project.fixture";
import { projectReducer } from "../reducer";
import type { ProjectState } from "../state";

const ZONES = [
  { id: "zone-a", name: "Sala", floor: "Piano Terra", code: "SA" },
  { id: "zone-b", name: "Ufficio", cablePrefix: "UF", code: "UF" },
];
// The catalogs as the stores hold them at reduction time, with the stores' own numbering.
const env = testEnvironment({ zones: getZones, floors: getFloors, cableNumbering: storeEnvironment.cableNumbering });
const reduce = (state: ProjectState, ...actions: ProjectAction[]) => actions.reduce((current, action) => projectReducer(current, action, env), state);
const codes = (state: ProjectState) => state.connections.map((connection) => connection.code);

beforeEach(() => {
  setZones(ZONES);
  setFloors([{ id: "f", name: "Piano Terra" }]);
});
afterEach(() => {
  setZones([]);
  setFloors([]);
  setPhysicalCableTypes([]);
});

describe("cable code settings", () => {
  it("stores a setting without touching codes unless regeneration is asked", () => {
    const state = sampleState();
    const mode = reduce(state, { type: "SET_CABLE_NUMBERING_MODE", mode: "triciclo" });
    expect(mode.cableNumberingMode).toBe("triciclo");
    expect(mode.connections).toBe(state.connections);
    const regenerated = reduce(state, { type: "SET_CODE_FORMAT", codeFormat: [{ source: "zone", style: "firstLetter" }], regenerateExisting: true });
    // c2 ends in the Ufficio zone, whose own prefix wins over the format; k1-k2 is local to Sala.
    expect(codes(regenerated)).toEqual(["S-S-01", "UF-01", "S-S-02"]);
  });

  it("retags local codes whenever the tag is switched", () => {
    const state = { ...sampleState(), connections: [cable("c1", ["sw", "lan-1"], ["cam1", "lan"], { code: "PTSA-S-03" }), cable("c2", ["sw", "lan-2"], ["cam2", "lan"], { code: "mio" })] };
    expect(codes(reduce(state, { type: "SET_LOCAL_CABLE_TAG_ENABLED", enabled: false }))).toEqual(["PTSA-03", "mio"]);
  });

  it("applies a regeneration plan whole, or refuses it", () => {
    const plan = { ok: true, proposals: [{ connectionId: "c1", oldCode: "C1", newCode: "NEW-1" }] };
    expect(codes(reduce(sampleState(), { type: "APPLY_CABLE_CODE_REGENERATION", plan }))).toEqual(["NEW-1", "C2", "C3"]);
    const state = sampleState();
    expect(reduce(state, { type: "APPLY_CABLE_CODE_REGENERATION", plan: { ...plan, ok: false } })).toBe(state);
  });

  it.each<[string, ProjectAction]>([
    ["an unknown mode", { type: "SET_CABLE_NUMBERING_MODE", mode: "other" as "zone" }],
    ["the same mode", { type: "SET_CABLE_NUMBERING_MODE", mode: "zone" }],
    ["the same format", { type: "SET_CODE_FORMAT", codeFormat: [{ source: "floor", style: "initials" }, { source: "zone", style: "initials" }] }],
    ["a block size of 0", { type: "SET_TRICICLO_BLOCK_SIZE", size: 0, regenerateExisting: true }],
    ["the tag as it is, on codes of another format", { type: "SET_LOCAL_CABLE_TAG_ENABLED", enabled: true }],
  ])("%s changes nothing", (_name, action) => {
    const state = sampleState();
    expect(projectReducer(state, action, env)).toBe(state);
  });
});

describe("codes of new cables", () => {
  it("numbers classic codes in the reducer, each after the cables before it", () => {
    const state = { ...sampleState(), devices: [...sampleState().devices, device("cam3", { label: "Cam 3" })] };
    const next = reduce(
      state,
      { type: "ADD_CONNECTION", fromDeviceId: "cam3", fromPortId: "lan", toDeviceId: "cam2", toPortId: "hdmi", signalType: "lan" },
      { type: "ADD_SPARE_CONNECTION", fromZone: "Sala", toZone: "Sala", fromZoneId: "zone-a", toZoneId: "zone-a", signalType: "lan", quantity: 2 },
    );
    expect(codes(next).slice(3)).toEqual(["UF-01", "PTSA-S-01", "PTSA-S-02"]);
  });

  it.each<[string, (string | null)[], string[]]>([
    ["a given code before the numbered ones", ["UF-07", null], ["UF-07", "UF-08"]],
    ["a given code between numbered ones", [null, "UF-05", null], ["UF-01", "UF-05", "UF-06"]],
    ["hand-typed codes, then numbered ones", ["UF-03", "mio", null, null], ["UF-03", "mio", "UF-04", "UF-05"]],
  ])("numbers a zone wiring copy after %s", (_name, given, expected) => {
    const connections = given.map((code, i) => ({
      fromDeviceId: "sw",
      fromPortId: `lan-${10 + 2 * i}`,
      toDeviceId: "sw",
      toPortId: `lan-${11 + 2 * i}`,
      type: "lan",
      code,
      fromZone: "Sala",
      toZone: "Ufficio",
      fromZoneId: "zone-a",
      toZoneId: "zone-b",
    }));
    expect(codes(reduce(sampleState(), { type: "APPLY_ZONE_WIRING_COPY", connections })).slice(3)).toEqual(expected);
  });

  it("codes template cables before dispatching, and dispatches nothing when one cannot be coded", () => {
    const { store } = testStore({ environment: env });
    const api = createProjectApi(store, { environment: env });
    api.setCableCodeTemplate({ tokens: ["SRC_ZONE", "TYPE", "N"], separator: "-", pad: 2 });
    // No physical type for the connector yet: a pending one with no code stands in.
    const before = store.getState();
    expect(api.addSpareConnection("Sala", "Ufficio", "lan", "zone-a", "zone-b", 2)).toMatchObject({ ok: false, reason: "missing-token-value", token: "TYPE" });
    expect(store.getState()).toBe(before);
    expect(getPhysicalCableTypes()).toEqual([]);
    addPhysicalCableType("RJ45", "LAN");
    const made = api.addSpareConnection("Sala", "Ufficio", "lan", "zone-a", "zone-b", 2);
    expect(made).toEqual({ ok: true, codes: ["SA-LAN-01", "SA-LAN-02"] });
    expect(codes(store.getState()).slice(3)).toEqual(["SA-LAN-01", "SA-LAN-02"]);
    expect(api.addConnection("cam1", "hdmi", "cam2", "hdmi", "video")).toMatchObject({ ok: false, reason: "missing-token-value" });
    expect(store.getState().connections).toHaveLength(5);
  });
});
