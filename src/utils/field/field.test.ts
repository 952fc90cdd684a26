import { describe, expect, it } from "vitest";
import { createProjectApi } from "../../project/api";
import { testStore } from "../../project/project.fixture";
import type { Connection, Device } from "../../model/records";
import { emptyLifecycle } from "../../model/lifecycle";
import { verifyBlockers } from "../commissioning/blockers";
import { cableCommissioningState } from "../commissioning/state";
import { zoneRows } from "../zones";
import { buildSearchIndex, searchProject, type SearchDocument } from "../projectSearch";
import { currentTestResult, measurementsText, nextStageStep } from "./cableWork";
import { deviceRackPlace, rackOccupantLines, racksInFloorOrder, rackSteps, unitRangeText } from "./racks";
import { fieldScreenTitle, notFoundText } from "./screens";

const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "t", label: id, x: 0, y: 0, ...fields });
const cable = (id: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: "a",
  fromPortId: "p",
  toDeviceId: "b",
  toPortId: "p",
  type: "lan",
  code: id,
  ...fields,
});

describe("field screens", () => {
  const lookups = { devicesById: new Map([["d1", device("d1", { label: "Proiettore" })]]), connections: [cable("C-1")], racks: [], zoneRows: [], issues: [], subnets: [], vlans: [] };

  it.each([
    [{ screen: "device", id: "d1" }, "Proiettore", null],
    [{ screen: "device", id: "gone" }, "Dispositivo", "Dispositivo"],
    [{ screen: "connection", id: "gone" }, "Cavo", "Cavo"],
    [{ screen: "vlan", id: "gone" }, "VLAN", "VLAN"],
    [{ screen: "home" }, "Campo", null],
    [{ screen: "search" }, "Cerca", null],
  ] as const)("titles %j %s", (route, title, missing) => {
    expect(fieldScreenTitle(route, lookups)).toEqual({ title, missing });
  });

  it("says a deleted device may have been deleted, with the kind's word", () => {
    expect(notFoundText(fieldScreenTitle({ screen: "device", id: "gone" }, lookups).missing!)).toBe("Dispositivo non trovato: potrebbe essere stato eliminato.");
  });
});

describe("cable work on site", () => {
  it.each([
    [{}, "installed", "Segna posato"],
    [{ installStatus: "posato" }, "terminated", "Segna terminato"],
    [{ installStatus: "posato", terminationStatus: "terminato" }, "labelled", "Segna etichettato"],
    [{ installStatus: "posato", terminationStatus: "terminato", labelStatus: "etichettato" }, "tested", "Registra test"],
    [{ installStatus: "posato", terminationStatus: "terminato", labelStatus: "etichettato", testStatus: "pass" }, "verified", "Segna verificato"],
  ] as const)("offers the first missing stage of %j", (fields, stage, label) => {
    expect(nextStageStep(cableCommissioningState(cable("C-1", fields)))).toMatchObject({ stage, label });
  });

  it("keeps verification disabled while the last test failed, naming it", () => {
    const failed = cable("C-1", {
      installStatus: "posato",
      terminationStatus: "terminato",
      labelStatus: "etichettato",
      testStatus: "pass",
      testRecords: [
        { id: "t1", target: null, result: "pass", testedAt: "2025-01-01T10:00:00Z" },
        { id: "t2", target: null, result: "fail", testedAt: "2025-01-02T10:00:00Z" },
      ],
    });
    // The stored status says pass, the records say fail: the tests win, so the step is the test again.
    expect(nextStageStep(cableCommissioningState(failed))?.stage).toBe("tested");
    expect(verifyBlockers({ connections: [failed], issues: [] }, "C-1").map((blocker) => blocker.message)).toEqual(["Ultimo test FAIL"]);
  });

  it.each([
    [{ testStatus: "fail" }, "FAIL (manuale)", "bad"],
    [{ testStatus: "pass" }, "PASS (manuale)", "ok"],
    [{ testStatus: "da_testare" }, "Non testato (manuale)", "neutral"],
    [{}, "Nessun test registrato", "none"],
    [{ testStatus: "fail", testRecords: [{ id: "t1", target: null, result: "pass", testedAt: "2025-01-01T10:00:00Z" }] }, "PASS", "ok"],
    [
      { toEndpoints: [{ id: "b1", deviceId: "c", portId: "p" }], testRecords: [{ id: "t1", target: "primary", result: "pass", testedAt: "2025-01-01T10:00:00Z" }] },
      "Parziale",
      "warn",
    ],
  ] as const)("words the current result of %j", (fields, text, tone) => {
    expect(currentTestResult(cable("C-1", fields as Partial<Connection>))).toEqual({ text, tone });
  });

  it("writes measurements as label: value unit, leaving out the empty parts", () => {
    expect(
      measurementsText([
        { label: "Attenuazione", value: "1,2", unit: "dB" },
        { label: "Lunghezza", value: "42", unit: "" },
        { label: "", value: "3", unit: "V" },
        { label: "", value: "", unit: "" },
      ]),
    ).toBe("Attenuazione: 1,2 dB · Lunghezza: 42 · 3 V");
  });

  it("undoing a verification keeps its date and author", () => {
    const { store, environment } = testStore();
    const api = createProjectApi(store, { environment });
    api.setConnectionFields("c1", { installStatus: "posato", terminationStatus: "terminato", labelStatus: "etichettato" });
    api.addCableTest("c1", { result: "pass", target: null, method: "continuity", measurements: [] }, { id: "u1", name: "Ada" });
    expect(api.verifyCable("c1", { id: "u1", name: "Ada" })).toEqual({ ok: true });
    const verified = store.getState().connections.find((entry) => entry.id === "c1")!;
    api.setConnectionFields("c1", { verifyStatus: "" });
    const undone = store.getState().connections.find((entry) => entry.id === "c1")!;
    expect(undone.verifyStatus).toBe("");
    expect(undone.verifiedAt).toBe(verified.verifiedAt);
    expect(undone.verifiedBy).toEqual({ id: "u1", name: "Ada" });
  });
});

describe("racks on site", () => {
  const zones = [
    { id: "z1", name: "Regia", floor: "Piano 1" },
    { id: "z2", name: "Sala", floor: "Piano 0" },
  ];
  const floors = [{ id: "f0", name: "Piano 0" }, { id: "f1", name: "Piano 1" }];
  const racks = [
    { id: "r-regia-b", name: "Rack B", totalU: 42, zone: "Regia" },
    { id: "r-sala", name: "Rack Sala", totalU: 24, zone: "Sala" },
    { id: "r-regia-a", name: "Rack A", totalU: 42, zone: "Regia" },
    { id: "r-none", name: "Rack volante", totalU: 12 },
  ];
  const rows = zoneRows([], zones);
  const ordered = racksInFloorOrder(racks, rows, floors, zones);

  it("orders racks by floor and zone, then by name, racks without zone last", () => {
    expect(ordered.map((rack) => rack.id)).toEqual(["r-sala", "r-regia-a", "r-regia-b", "r-none"]);
  });

  it.each([
    ["a rack of the working zone steps inside it", "r-regia-a", "z1", ["r-regia-a", "r-regia-b"]],
    ["a rack outside the working zone steps through all", "r-sala", "z1", ["r-sala", "r-regia-a", "r-regia-b", "r-none"]],
    ["without a working zone", "r-regia-b", null, ["r-sala", "r-regia-a", "r-regia-b", "r-none"]],
  ])("%s", (_, rackId, zoneKey, ids) => {
    expect(rackSteps(rackId, ordered, zoneKey, zones).map((rack) => rack.id)).toEqual(ids);
  });

  it("gives a device in a container the container's units", () => {
    const switchDevice = device("sw", { rackId: "r-sala", rackPosition: 10, customRu: 2, label: "Switch" });
    const inside = device("inside", { containerId: "drawer", label: "Player" });
    const accessories = [{ id: "drawer", typeId: "shelf", rackId: "r-sala", rackPosition: 3, ru: 1, label: "Cassetto" }];
    const devicesById = new Map([switchDevice, inside].map((entry) => [entry.id, entry]));
    expect(deviceRackPlace(switchDevice, { devicesById, accessories, racks })).toMatchObject({ units: "U10–U11", container: null, inContainer: false });
    expect(deviceRackPlace(inside, { devicesById, accessories, racks })).toMatchObject({ units: "U3", container: "Cassetto", inContainer: true });
    expect(rackOccupantLines("r-sala", [switchDevice, inside], accessories).map((line) => [line.units, line.label, line.contained?.length ?? null])).toEqual([
      ["U3", "Cassetto", 1],
      ["U10–U11", "Switch", null],
    ]);
    expect(unitRangeText(5, 1)).toBe("U5");
  });
});

describe("the project search", () => {
  const doc: SearchDocument = {
    devices: [device("cam", { label: "Camera ingresso", uniqueCode: "CAM-01" }), device("sw", { label: "Switch 12" })],
    connections: [cable("C-12"), cable("C-120")],
    issues: [
      { id: "i12", number: 12, title: "Cavo tagliato", status: "open" },
      { id: "i120", number: 120, title: "Etichetta", status: "open" },
      { id: "i1", number: 1, title: "Switch 12 non risponde", status: "open" },
    ],
    racks: [],
    zones: [],
    networkInterfaces: [{ id: "if1", deviceId: "cam", name: "Mgmt", mode: "static", ipv4: "10.0.0.12", hostname: "cam-ingresso" }],
    subnets: [],
    vlans: [],
    revisions: [{ id: "rev1", number: 2, name: "Consegna", createdAt: "2025-01-01T10:00:00Z" }],
    lifecycle: emptyLifecycle(),
  };
  const index = buildSearchIndex(doc);
  const titles = (query: string) => searchProject(index, query, 60).map((result) => `${result.entry.type}:${result.entry.title}`);

  it("finds issue 12 first for #12", () => {
    expect(titles("#12")[0]).toBe("issue:#12 Cavo tagliato");
    expect(titles("#12")).toContain("issue:#120 Etichetta");
  });

  it("finds a device by its address, with the network subtitle", () => {
    const [first] = searchProject(index, "10.0.0.12", 60);
    expect(first!.entry.title).toBe("Camera ingresso");
    expect(first!.score).toBe(-1);
    expect(first!.subtitle).toBe("Mgmt · 10.0.0.12 · cam-ingresso");
    // Found by its own texts, the device keeps its own subtitle.
    expect(searchProject(index, "camera", 60)[0]!.subtitle).toBe("CAM-01 · Dispositivo sconosciuto");
  });

  it("ranks exact ids, then equal, starting and containing texts, then by type", () => {
    expect(titles("12")).toEqual(["issue:#12 Cavo tagliato", "issue:#120 Etichetta", "device:Camera ingresso", "device:Switch 12", "connection:C-12", "connection:C-120", "issue:#1 Switch 12 non risponde"]);
  });

  it.each([
    ["R2", "revision:R2 — Consegna"],
    ["fase", "lifecycle:Fase: Bozza"],
  ])("finds %s", (query, title) => {
    expect(titles(query)).toContain(title);
  });

  it("caps the results", () => {
    expect(searchProject(index, "c", 2)).toHaveLength(2);
    expect(searchProject(index, "  ", 60)).toEqual([]);
  });
});
