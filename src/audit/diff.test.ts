import { describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import { diffAuditEvents, type AuditedDocument } from "./diff";

const base: Device = { id: "d1", typeId: "ptz-camera", label: "Cam", uniqueCode: "C1", x: 0, y: 0, zone: "Sala" };
const wire: Connection = { id: "c1", fromDeviceId: "d1", fromPortId: "lan", toDeviceId: "d2", toPortId: "lan", type: "lan", code: "A-01" };
const doc = (fields: Partial<AuditedDocument> = {}): AuditedDocument => ({
  ...emptyProjectBundle(),
  devices: [base, { ...base, id: "d2", label: "Switch", uniqueCode: "" }],
  connections: [wire],
  ...fields,
});
const diff = (before: AuditedDocument, after: AuditedDocument, type = "X", extra: Record<string, unknown> = {}) => diffAuditEvents(before, after, { type, ...extra });
const withDevice = (patch: Partial<Device>) => doc({ devices: [{ ...base, ...patch }, doc().devices[1]!] });
const withCable = (patch: Partial<Connection>) => doc({ connections: [{ ...wire, ...patch }] });

describe("device events", () => {
  it.each<[string, Partial<Device>, string[]]>([
    ["a rename", { label: "Cam nord" }, ["device_renamed"]],
    ["a zone change", { zoneId: "z2" }, ["device_zone_changed"]],
    ["a rack change", { rackId: "r1", rackPosition: 3 }, ["device_rack_changed"]],
    ["a schematic move in a guest zone", { extraPositions: { z: { x: 1, y: 1 } } }, ["device_moved"]],
    ["a floor-plan move", { layoutX: 4 }, ["device_layout_moved"]],
    ["a commissioning status", { commissioningStatus: "passed" }, ["device_commissioning_changed"]],
    ["field data", { fieldData: { serial: "S1", updatedAt: "t" } }, ["device_field_data_changed"]],
    ["properties", { customColor: "#000", notes: "n" }, ["device_changed"]],
    ["several at once, in table order", { label: "X", x: 5, notes: "n" }, ["device_renamed", "device_moved", "device_changed"]],
    ["a field no event covers", { layoutZ: 3 }, []],
  ])("%s", (_name, patch, types) => {
    expect(diff(doc(), withDevice(patch)).map((draft) => draft.type)).toEqual(types);
  });

  it("writes summaries and meta from the labels, cut to 120 characters", () => {
    const [renamed] = diff(doc(), withDevice({ label: "L".repeat(200) }));
    expect(renamed!.summary).toBe(`Dispositivo rinominato: Cam → ${"L".repeat(120)}`);
    expect(renamed!.coalesce).toBe("rename:d1");
    const [zone] = diff(doc(), withDevice({ zone: "" }));
    expect(zone).toMatchObject({ summary: "Cam: zona Sala → —", meta: { before: "Sala", after: null } });
    const [field] = diff(withDevice({ fieldData: { a: 1, b: 2, updatedAt: "x" } }), withDevice({ fieldData: { a: 1, b: 3, c: 4, updatedAt: "y", updatedBy: "u" } }));
    expect(field!.meta).toEqual({ fields: ["b", "c"] });
  });

  it("devices added in list order, then those removed", () => {
    const after = doc({ devices: [{ ...base, id: "d3", label: "" }, doc().devices[1]!] });
    expect(diff(doc(), after).map((draft) => [draft.type, draft.summary])).toEqual([
      ["device_added", "Dispositivo aggiunto: C1"],
      ["device_removed", "Dispositivo rimosso: Cam"],
    ]);
  });
});

describe("cable events", () => {
  it("a new cable names its devices, looked up in the new document", () => {
    const [added] = diff(doc({ connections: [] }), doc());
    expect(added).toMatchObject({ type: "connection_added", summary: "Cavo aggiunto: A-01 (Cam → Switch)", meta: { signal: "lan", branches: 0 } });
  });

  it("a test recorded with the test status it set makes the test event, without testStatus in the status event", () => {
    const after = withCable({ testStatus: "pass", installStatus: "posato", testRecords: [{ id: "test-1", result: "pass", method: "certification", target: null }] });
    expect(diff(doc(), after).map((draft) => [draft.type, draft.summary, draft.meta])).toEqual([
      ["cable_test_recorded", "A-01: test PASS (Certificazione)", { result: "pass", method: "certification", target: null }],
      ["cable_status_changed", "A-01: installStatus — → posato", { fields: ["installStatus"] }],
    ]);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["a known result without method", { result: "not_tested" }, "A-01: test Non testato"],
    ["a failed signal check", { result: "fail", method: "signal" }, "A-01: test FAIL (Verifica segnale)"],
    ["values outside the lists, kept as stored", { result: "parziale", method: "termografia" }, "A-01: test parziale"],
    ["the record's own method label first", { result: "pass", method: "other", methodLabel: "Riflettometro" }, "A-01: test PASS (Riflettometro)"],
  ])("the test summary names %s", (_name, record, summary) => {
    const [recorded] = diff(doc(), withCable({ testRecords: [{ id: "test-1", ...record }] }));
    expect(recorded).toMatchObject({ type: "cable_test_recorded", summary });
  });

  it.each<[string, Partial<Connection>, string, unknown]>([
    ["moved end", { toPortId: "hdmi" }, "connection_endpoint_changed", { before: ["to:d2/lan"], after: ["to:d2/hdmi"] }],
    ["new branch", { toEndpoints: [{ id: "b1", deviceId: "d3", portId: "p" }] }, "connection_endpoint_changed", { before: [], after: ["branch:b1:d3/p"] }],
    ["code and type", { code: "A-02", type: "video" }, "cable_changed", { before: { code: "A-01", type: "lan" }, after: { code: "A-02", type: "video" } }],
    ["route", { manualPoints: [{ x: 1, y: 1 }] }, "cable_route_edited", {}],
  ])("%s", (_name, patch, type, meta) => {
    expect(diff(doc(), withCable(patch))).toMatchObject([{ type, meta }]);
  });

  it("a repaired end says so", () => {
    expect(diff(doc(), withCable({ fromPortId: "lan-2" }), "REMAP_PORT_ENDPOINTS")[0]).toMatchObject({ type: "endpoint_repaired", summary: "A-01: estremità ricollegata a una porta esistente" });
  });
});

describe("issues, network, project and agent", () => {
  const issue = { id: "i1", title: "Perdita", status: "open", priority: "high", comments: [] };
  it.each<[string, Record<string, unknown>, Record<string, unknown>, string[]]>([
    ["open to closed", issue, { ...issue, status: "closed" }, ["issue_resolved"]],
    ["closed to resolved", { ...issue, status: "closed" }, { ...issue, status: "resolved" }, ["issue_status_changed"]],
    ["resolved to open", { ...issue, status: "resolved" }, issue, ["issue_reopened"]],
    ["a new comment and a description", issue, { ...issue, description: "d", comments: [{ id: "c" }] }, ["issue_updated", "issue_commented"]],
  ])("issue %s", (_name, before, after, types) => {
    expect(diff(doc({ issues: [before] }), doc({ issues: [after] })).map((draft) => draft.type)).toEqual(types);
  });

  it("network records: added, changed with its fields, switch ports without id matched by device and port", () => {
    const iface = { id: "nif-1", deviceId: "d1", name: "", hostname: "cam-nord", ipv4: "" };
    const port = { deviceId: "d2", portId: "lan-3", mode: "" };
    const drafts = diff(doc({ switchPorts: [port] }), doc({ networkInterfaces: [iface], switchPorts: [{ ...port, mode: "access" }] }));
    expect(drafts.map((draft) => [draft.summary, draft.meta, draft.coalesce ?? null])).toEqual([
      ["Interfaccia di rete aggiunto: cam-nord", { change: "added" }, null],
      ["Porta switch aggiornato: Switch lan-3", { change: "changed", fields: ["mode"] }, "net:switch_port:d2:lan-3"],
    ]);
  });

  it("a renamed project and an applied agent proposal", () => {
    const named = doc({ titleBlock: { projectName: "Villa" } });
    expect(diff(doc(), named, "APPLY_AGENT_BATCH", { proposalId: "prop-1", agentClient: "Claude" }).map((draft) => [draft.type, draft.summary, draft.target])).toEqual([
      ["project_renamed", "Progetto rinominato: — → Villa", { type: "project", id: null, label: "Villa" }],
      ["agent_proposal_applied", "Modifiche proposte da un agente e approvate: Claude", null],
    ]);
  });

  it("a product replacement makes only its own event, with what it remapped", () => {
    const before = doc({ networkInterfaces: [{ id: "n1", deviceId: "d1", portId: "lan" }, { id: "n2", deviceId: "d1", portId: "x" }], switchPorts: [] });
    const after = doc({
      devices: [{ ...base, typeId: "other", label: "Cam nuova" }, doc().devices[1]!],
      connections: [{ ...wire, fromPortId: "p1" }],
      networkInterfaces: [{ id: "n1", deviceId: "d1", portId: "p1" }, { id: "n2", deviceId: "d1", portId: null }],
      switchPorts: [{ id: "s", deviceId: "d1", portId: "p1" }],
    });
    const withOverrides = { ...before, devices: [{ ...base, customColor: "#000", customPorts: [] }, before.devices[1]!] };
    expect(diff(withOverrides, after, "REPLACE_DEVICE_TYPE", { deviceId: "d1" })).toEqual([
      {
        type: "device_type_replaced",
        domain: "device",
        target: { type: "device", id: "d1", label: "Cam nuova" },
        summary: "Cam nuova: prodotto sostituito ptz-camera → other",
        meta: { fromTypeId: "ptz-camera", toTypeId: "other", cablesRemapped: 1, interfacesRemapped: 1, interfacesDetached: 1, switchPortsRemapped: 1, overridesReset: 2 },
      },
    ]);
    expect(diff(before, before, "REPLACE_DEVICE_TYPE", { deviceId: "d1" })).toEqual([]);
  });
});
