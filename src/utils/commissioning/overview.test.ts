import { describe, expect, it } from "vitest";
import type { AnyRecord, Connection, Device } from "../../model/records";
import { checkCommissioning } from "./check";
import { commissioningOverview, filterIssues, nextWork, resolveLinkTarget, sortIssues, zoneObjectKeys } from "./overview";

const device = (id: string, label: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "t", label, x: 0, y: 0, ...fields });
const cable = (id: string, code: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  code,
  type: "lan",
  fromDeviceId: "d2",
  fromPortId: "p",
  toDeviceId: "d10",
  toPortId: "p",
  ...fields,
});
const issue = (id: string, number: number, fields: AnyRecord = {}): AnyRecord => ({ id, number, title: `Titolo ${number}`, description: "", status: "open", priority: "normal", assignee: "", links: [], ...fields });

const devices = [
  device("d10", "Cam 10", { commissioningStatus: "installed" }),
  device("d2", "Cam 2", { commissioningStatus: "installed" }),
  device("dx", "Guasto", { commissioning: { verify: "fail" } }),
  device("dn", "Nuovo"),
  device("ok", "Finito", { commissioningStatus: "passed" }),
];
const connections = [cable("c1", "B-01", { labelStatus: "etichettato" }), cable("c2", "", { fromDeviceId: "dn", toDeviceId: "ok" })];
const issues = [
  issue("i1", 1, { priority: "critical", links: [{ type: "device", id: "d10" }] }),
  issue("i2", 2, { status: "blocked", priority: "low", title: "Porta rotta", assignee: "Squadra B", links: [{ type: "connection", id: "c1" }] }),
  issue("i3", 3, { status: "resolved", priority: "critical", links: [{ type: "device", id: "d2" }] }),
];

describe("overview and next work", () => {
  const overview = commissioningOverview({ devices, connections, issues });

  it("counts states and issues", () => {
    expect(overview.deviceCounts).toEqual({ total: 5, not_started: 1, in_progress: 2, failed: 1, complete: 1, installed: 3 });
    expect(overview.cableCounts).toMatchObject({ total: 2, in_progress: 1, not_started: 1 });
    expect(overview.issueCounts).toEqual({ total: 3, unresolved: 2, blocking: 1, blocked: 1 });
    expect(overview.deviceStates.get("d10")).toMatchObject({ blocking: true, openIssues: [issues[0]] });
    expect(overview.deviceStates.get("d2")!.openIssues).toEqual([]);
  });

  it("ranks failed, blocked, in progress, not started; devices first, titles in natural order", () => {
    const work = nextWork(overview, { devices, connections });
    expect(work.items.map((item) => [item.id, item.rank])).toEqual([
      ["dx", 0],
      ["d10", 1],
      ["d2", 2],
      ["c1", 2],
      ["dn", 3],
      ["c2", 3],
    ]);
    expect(work.items.find((item) => item.id === "c2")!.title).toBe("(senza codice)");
    expect(nextWork(overview, { devices, connections }, 2)).toMatchObject({ total: 6, items: [{ id: "dx" }, { id: "d10" }] });
  });

  it("keeps the first items of the full ranking when it picks a few out of many, ties in list order", () => {
    // Many equal titles and states, so the order among equals is what the picking must keep.
    const many = Array.from({ length: 240 }, (_, i) =>
      device(`m${i}`, `Cam ${(i * 7) % 13}`, { commissioning: i % 5 === 0 ? { install: "done", power: "", config: "", verify: "" } : undefined, commissioningStatus: i % 11 === 0 ? "issue" : "" }),
    );
    const state = commissioningOverview({ devices: many, connections, issues: [] });
    const full = nextWork(state, { devices: many, connections }, 10_000).items.map((item) => item.id);
    for (const limit of [1, 3, 17, 59]) {
      expect(nextWork(state, { devices: many, connections }, limit).items.map((item) => item.id)).toEqual(full.slice(0, limit));
    }
  });
});

describe("issue lists", () => {
  it.each<[string, Parameters<typeof filterIssues>[1], string[]]>([
    ["unresolved by default", {}, ["i1", "i2"]],
    ["all", { status: "all" }, ["i1", "i2", "i3"]],
    ["one status", { status: "resolved" }, ["i3"]],
    ["a priority", { status: "all", priority: "critical" }, ["i1", "i3"]],
    ["an object", { status: "all", objectKey: "device:d2" }, ["i3"]],
    ["a zone's objects", { zoneObjectKeys: new Set(["connection:c1"]) }, ["i2"]],
    ["a text in the number", { query: " #2 " }, ["i2"]],
    ["a text in the assignee", { query: "squadra" }, ["i2"]],
  ])("filters %s", (_name, filter, ids) => {
    expect(filterIssues(issues, filter).map((entry) => entry.id)).toEqual(ids);
  });

  it("sorts unresolved first, then by priority, then newest", () => {
    const more = [...issues, issue("i4", 4, { priority: "critical" }), issue("i5", 5, { priority: "odd" })];
    expect(sortIssues(more).map((entry) => entry.id)).toEqual(["i4", "i1", "i2", "i5", "i3"]);
  });

  it("collects a zone's object keys", () => {
    const keys = zoneObjectKeys("zone-a", { zoneDevices: [devices[1]!], zoneRacks: [{ id: "rack-1" }], connections });
    expect([...keys]).toEqual(["zone:zone-a", "device:d2", "rack:rack-1", "connection:c1"]);
  });

  it.each<[AnyRecord | null, string, boolean]>([
    [{ type: "device", id: "d2" }, "Cam 2", true],
    [{ type: "device", id: "gone" }, "(dispositivo eliminato)", false],
    [{ type: "connection", id: "c2" }, "(cavo senza codice)", true],
    [{ type: "connection", id: "gone" }, "(cavo eliminato)", false],
    [{ type: "rack", id: "rack-1" }, "Rack A", true],
    [{ type: "zone", id: "zone-x" }, "(zona non più presente)", false],
    [{ type: "issue", id: "i2" }, "#2 Porta rotta", true],
    [{ type: "issue", id: "gone" }, "(issue eliminata)", false],
    [null, "(oggetto sconosciuto)", false],
  ])("resolves the link %j", (ref, title, exists) => {
    const targets = { devices, connections, racks: [{ id: "rack-1", name: "Rack A", totalU: 42 }], zoneRows: [], issues };
    expect(resolveLinkTarget(ref, targets)).toMatchObject({ title, exists });
  });
});

describe("commissioning checks", () => {
  it("reports records that contradict what they are marked as", () => {
    const marked = [
      device("a", "Cam A", { commissioningStatus: "passed", commissioning: { install: "done", power: "", config: "", verify: "fail" } }),
      device("b", "Cam B", { commissioningStatus: "passed" }),
    ];
    const cables = [
      cable("c1", "C-01", { verifyStatus: "verificato", testStatus: "fail" }),
      cable("c2", "C-02", { verifyStatus: "verificato", installStatus: "posato", testRecords: [{ id: "t", target: null, result: "pass", testedAt: "x" }], testStatus: "da_testare" }),
    ];
    const doc = {
      devices: marked,
      connections: cables,
      issues: [
        issue("i1", 1, { priority: "critical", links: [{ type: "device", id: "a" }, { type: "rack", id: "gone" }] }),
        issue("i7", 7, { priority: "critical", links: [{ type: "device", id: "a" }, { type: "connection", id: "c2" }] }),
      ],
      attachments: [{ id: "att", parent: { type: "zone", id: "zone-gone" } }],
      racks: [],
      zoneRows: [],
    };
    const found = checkCommissioning(doc);
    // The view hands over the overview's cable states: the findings are the same.
    expect(checkCommissioning(doc, commissioningOverview(doc).cableStates)).toEqual(found);
    expect(found.errors.map((finding) => finding.message)).toEqual([
      "Cam A: commissionato ma verifica funzionale FAIL",
      "Cam A: commissionato con issue bloccante #7 aperta",
      "Cavo C-01: verificato ma ultimo test FAIL",
      "Cavo C-02: verificato con issue bloccante #7 aperta",
    ]);
    expect(found.warnings.map((finding) => finding.message)).toEqual([
      "Cam A: commissionato con fasi non completate (Alimentazione, Configurazione)",
      "Cavo C-01: verificato ma non interamente posato",
      "Cavo C-02: stato test impostato a mano diverso dall'ultimo test registrato",
    ]);
    expect(found.info.map((finding) => finding.message)).toEqual(["1 collegamento di issue verso oggetti eliminati", "1 allegato di oggetti eliminati"]);
  });
});
