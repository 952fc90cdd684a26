import { describe, expect, it } from "vitest";
import type { Connection, Device, IssueRecord } from "../../model/records";
import { checkCommissioning } from "./check";
import { commissioningOverview, nextWork } from "./overview";
import {
  cableMatchesFilter,
  commissioningCableRows,
  commissioningDeviceRows,
  commissioningScope,
  deviceMatchesFilter,
  deviceStageDots,
  matchingRows,
  percentDone,
  scopeProgress,
  stageValueCounts,
  workCount,
} from "./progress";
import { attachmentFields, attachmentSizeProblem, attachmentStoreFailure, fileSizeText, issueHistoryText, stampText } from "./texts";

const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "t", label: id, x: 0, y: 0, ...fields });
const cable = (id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: "p",
  toDeviceId: to,
  toPortId: "p",
  type: "lan",
  code: id,
  ...fields,
});

const zones = [
  { id: "z-sala", name: "Sala" },
  { id: "z-regia", name: "Regia" },
  { id: "z-vuota", name: "Magazzino" },
];

// Sala: a done camera and a switch; Regia: a failed mixer; one cable between the zones, one inside Sala.
const devices = [
  device("cam", { zone: "Sala", zoneId: "z-sala", commissioningStatus: "passed", commissioning: { install: "done", power: "na", config: "done", verify: "pass" } }),
  device("sw", { zone: "Sala", zoneId: "z-sala", commissioning: { install: "done", power: "", config: "", verify: "" } }),
  device("mixer", { zone: "Regia", zoneId: "z-regia", commissioning: { install: "done", power: "done", config: "", verify: "fail" } }),
];
const connections = [
  cable("C-2", "sw", "mixer", { installStatus: "posato", terminationStatus: "terminato", testStatus: "fail" }),
  cable("C-10", "cam", "sw", {
    installStatus: "posato",
    terminationStatus: "terminato",
    labelStatus: "etichettato",
    verifyStatus: "verificato",
    testStatus: "pass",
    toEndpoints: [{ id: "b1", deviceId: "mixer", portId: "p" }],
  }),
];
const racks = [{ id: "r1", name: "Rack Sala", totalU: 42, zone: "Sala" }];
const issues: IssueRecord[] = [
  { id: "i1", number: 1, title: "Mixer rotto", status: "open", priority: "critical", links: [{ type: "device", id: "mixer" }] },
  { id: "i2", number: 2, title: "Etichetta", status: "resolved", priority: "normal", links: [{ type: "rack", id: "r1" }] },
  { id: "i3", number: 3, title: "Generale", status: "open", priority: "normal", links: [] },
];
const overview = commissioningOverview({ devices, connections, issues });
const check = (doc: { devices: Device[]; connections: Connection[]; issues: IssueRecord[] }) => checkCommissioning({ ...doc, racks: [], zoneRows: [], attachments: [] });
const scopeOf = (zoneKey: string | null) => commissioningScope(zoneKey, { devices, connections, racks, zones });

describe("a commissioning scope", () => {
  it("takes a zone's devices, the cables touching them (a branched cable once) and its racks", () => {
    const sala = scopeOf("z-sala");
    expect(sala.devices.map((entry) => entry.id)).toEqual(["cam", "sw"]);
    expect(sala.connections.map((entry) => entry.id)).toEqual(["C-2", "C-10"]);
    expect(sala.racks.map((entry) => entry.id)).toEqual(["r1"]);
    expect([...sala.objectKeys!].sort()).toEqual(["connection:C-10", "connection:C-2", "device:cam", "device:sw", "rack:r1", "zone:z-sala"]);
    expect(scopeOf(null).objectKeys).toBeNull();
  });

  it.each([
    [
      "the whole project",
      null,
      {
        devices: { total: 3, done: 1, notInstalled: 0, open: 2, failed: 1, blocked: 1 },
        cables: { total: 2, done: 1, notInstalled: 0, untested: 0, failed: 1 },
        issues: { total: 3, done: 1, unresolved: 2, blocking: 1 },
      },
    ],
    [
      "a zone, with the rack's issue and no project issue",
      "z-sala",
      {
        devices: { total: 2, done: 1, notInstalled: 0, open: 1, failed: 0, blocked: 0 },
        cables: { total: 2, done: 1, notInstalled: 0, untested: 0, failed: 1 },
        issues: { total: 1, done: 1, unresolved: 0, blocking: 0 },
      },
    ],
    [
      "a zone without devices",
      "z-vuota",
      {
        devices: { total: 0, done: 0, notInstalled: 0, open: 0, failed: 0, blocked: 0 },
        cables: { total: 0, done: 0, notInstalled: 0, untested: 0, failed: 0 },
        issues: { total: 0, done: 0, unresolved: 0, blocking: 0 },
      },
    ],
  ])("counts %s", (_, zoneKey, expected) => {
    expect(scopeProgress(overview, scopeOf(zoneKey), issues)).toEqual(expected);
  });

  it("still finds the checks of other zones while a zone is chosen", () => {
    // The checks never take a scope: an empty zone leaves the cable verified without a PASS elsewhere.
    expect(scopeOf("z-vuota").devices).toEqual([]);
    const findings = check({ devices, connections: [{ ...connections[1]!, testStatus: "", testRecords: [] }], issues });
    expect(findings.warnings.map((finding) => finding.code)).toContain("cable-verified-untested");
  });

  it("counts the work left as the ranking does, without ranking it", () => {
    for (const zoneKey of [null, "z-sala", "z-vuota"]) {
      const scope = scopeOf(zoneKey);
      expect(workCount(overview, scope)).toBe(nextWork(overview, scope, 0).total);
    }
  });

  it("rounds the progress to whole percent, nothing for an empty total", () => {
    expect(percentDone(1, 3)).toBe(33);
    expect(percentDone(2, 3)).toBe(67);
    expect(percentDone(0, 0)).toBe(0);
  });
});

describe("commissioning lists", () => {
  it.each([
    ["all", ["cam", "sw", "mixer"]],
    ["not_installed", []],
    ["open", ["sw", "mixer"]],
    ["failed", ["mixer"]],
    ["blocked", ["mixer"]],
    ["complete", ["cam"]],
  ] as const)("filters devices by %s", (filter, ids) => {
    expect(devices.filter((entry) => deviceMatchesFilter(overview.deviceStates.get(entry.id), filter)).map((entry) => entry.id)).toEqual(ids);
  });

  it.each([
    ["all", ["C-2", "C-10"]],
    ["untested", []],
    ["failed", ["C-2"]],
    ["complete", ["C-10"]],
  ] as const)("filters cables by %s", (filter, ids) => {
    expect(connections.filter((entry) => cableMatchesFilter(overview.cableStates.get(entry.id), filter)).map((entry) => entry.id)).toEqual(ids);
  });

  it("sorts cables by code in natural order and finds them by any end", () => {
    const byId = new Map(devices.map((entry) => [entry.id, entry]));
    const rows = commissioningCableRows(connections, overview, byId);
    expect(rows.map((row) => row.connection.code)).toEqual(["C-2", "C-10"]);
    expect(rows[1]!.ends).toEqual({ source: "cam", destinations: ["sw", "mixer"] });
    expect(matchingRows(rows, "mixer").map((row) => row.connection.id)).toEqual(["C-2", "C-10"]);
    expect(matchingRows(rows, "c-1").map((row) => row.connection.id)).toEqual(["C-10"]);
  });

  it("finds devices by label, code, category and zone", () => {
    const rows = commissioningDeviceRows([device("d1", { label: "Proiettore", uniqueCode: "SALA-PJ-01", zoneId: "z-regia" })], overview, zones, () => "video");
    expect(rows[0]!.zoneLabel).toBe("Regia");
    for (const needle of ["proiet", "sala-pj", "video", "regia"]) expect(matchingRows(rows, needle)).toHaveLength(1);
    expect(matchingRows(rows, "audio")).toHaveLength(0);
  });

  it.each([
    ["power not applicable and the rest done, not yet checked", { install: "done", power: "na", config: "done", verify: "" }, [true, true, true, false]],
    ["the same after PASS", { install: "done", power: "na", config: "done", verify: "pass" }, [true, true, true, true]],
    ["a failed check", { install: "done", power: "", config: "", verify: "fail" }, [true, false, false, false]],
  ])("dots a device with %s", (_, stages, filled) => {
    expect(deviceStageDots({ stages }).map((dot) => dot.filled)).toEqual(filled);
  });

  it("marks a device complete with Superato without touching its stages, and the checks warn of them", () => {
    const passed = device("sw", { commissioningStatus: "passed", commissioning: { install: "done", power: "", config: "", verify: "" } });
    const state = commissioningOverview({ devices: [passed], connections: [], issues: [] }).deviceStates.get("sw")!;
    expect(state.state).toBe("complete");
    expect(state.stages).toEqual({ install: "done", power: "", config: "", verify: "" });
    const warning = check({ devices: [passed], connections: [], issues: [] }).warnings[0]!;
    expect(warning.code).toBe("device-passed-incomplete");
    expect(warning.message).toBe("sw: commissionato con fasi non completate (Alimentazione, Configurazione)");
  });

  it("counts the stored values of a stage, the empty value left out", () => {
    expect(stageValueCounts([...connections, cable("C-3", "a", "b")], "testStatus")).toEqual([
      { value: "fail", label: "FAIL", count: 1 },
      { value: "pass", label: "PASS", count: 1 },
    ]);
  });
});

describe("commissioning texts", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1,0 MB"],
    [26_214_400, "25,0 MB"],
    [31_457_280, "30,0 MB"],
  ])("writes %d bytes as %s", (bytes, text) => {
    expect(fileSizeText(bytes, "it-IT")).toBe(text);
  });

  it("refuses a file over 25 MiB only", () => {
    expect(attachmentSizeProblem(26_214_400, "it-IT")).toBeNull();
    expect(attachmentSizeProblem(31_457_280, "it-IT")).toBe("File troppo grande (30,0 MB): massimo 25,0 MB.");
  });

  it.each([
    [new DOMException("full", "QuotaExceededError"), "Spazio di archiviazione del browser esaurito."],
    [{ name: "Error", code: 22 }, "Spazio di archiviazione del browser esaurito."],
    [new DOMException("gone", "InvalidStateError"), "Impossibile salvare il file su questo dispositivo."],
    ["boom", "Impossibile salvare il file su questo dispositivo."],
  ])("explains a store failure %#", (error, message) => {
    expect(attachmentStoreFailure(error)).toBe(message);
  });

  it("names a nameless file foto and keeps what the file says", () => {
    expect(attachmentFields({ name: "", type: "", size: 10 })).toEqual({ name: "foto", mimeType: "application/octet-stream", size: 10 });
    expect(attachmentFields({ name: " rack.png ", type: "image/png", size: 5 })).toEqual({ name: "rack.png", mimeType: "image/png", size: 5 });
  });

  it("joins a date and its actor, leaving out what is empty", () => {
    expect(stampText("2025-03-01T10:00:00.000Z", { id: "u1", name: "Ada" }, "it-IT")).toMatch(/^\d{2}\/\d{2}\/\d{2}, \d{2}:\d{2} · Ada$/);
    expect(stampText("", { id: "u1", name: "Ada" })).toBe("Ada");
    expect(stampText("", null)).toBe("");
  });

  it.each([
    [{ kind: "created" }, "Creata"],
    [{ kind: "status", from: "open", to: "resolved" }, "Stato: Aperta → Risolta"],
    [{ kind: "priority", from: "normal", to: "critical" }, "Priorità: Normale → Bloccante"],
    [{ kind: "assignee", from: "", to: "Squadra A" }, "Assegnata a: — → Squadra A"],
  ])("writes the history entry %j", (entry, text) => {
    expect(issueHistoryText(entry)).toBe(text);
  });
});
