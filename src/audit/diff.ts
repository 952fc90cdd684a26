// The audit events of one action, found by comparing the project before and after it. Records are
// matched by id; a record that is the very same object is unchanged, which keeps the comparison
// cheap on large projects (an action replaces only the records it changes).
import type { ReducerDocument } from "../model/bundle";
import { isRecord, storedText, type AnyRecord, type Connection, type Device } from "../model/records";
import { TEST_METHODS, TEST_RESULTS } from "../utils/commissioning/vocabulary";
import type { VocabularyEntry } from "../utils/vocabulary";
import type { AuditDraft, AuditTarget } from "./events";
import { cableChangeSummary, commissioningSummary, cut, orNone, renameSummary } from "./summaries";

export type AuditedDocument = Pick<
  ReducerDocument,
  "devices" | "connections" | "issues" | "attachments" | "networkInterfaces" | "subnets" | "switchPorts" | "titleBlock"
>;

export interface AuditedAction {
  type: string;
}

type ActionFields = AuditedAction & Record<string, unknown>;

const FIELD_LIST_LIMIT = 10;

const same = (a: unknown, b: unknown) => a === b || JSON.stringify(a) === JSON.stringify(b);
const changedAny = (before: AnyRecord, after: AnyRecord, fields: readonly string[]) => fields.some((field) => !same(before[field], after[field]));
const text = (value: unknown) => (typeof value === "string" ? value : "");

interface ListChanges<T> {
  /** In the new list's order: records added (no `before`) or changed. */
  entries: { before?: T; after: T }[];
  removed: T[];
}

/** Added, changed and removed records of two versions of a list, matched by key. */
function compareLists<T>(before: readonly T[], after: readonly T[], keyOf: (record: T) => string): ListChanges<T> {
  const changes: ListChanges<T> = { entries: [], removed: [] };
  if (before === after) return changes;
  // Usual case: the same records in the same places, some of them replaced.
  if (before.length === after.length && after.every((record, i) => record === before[i] || keyOf(record) === keyOf(before[i]!))) {
    after.forEach((record, i) => {
      if (record !== before[i]) changes.entries.push({ before: before[i]!, after: record });
    });
    return changes;
  }
  const byKey = new Map<string, T>();
  for (const record of before) if (!byKey.has(keyOf(record))) byKey.set(keyOf(record), record);
  const kept = new Set<string>();
  for (const record of after) {
    const key = keyOf(record);
    kept.add(key);
    const old = byKey.get(key);
    if (!old) changes.entries.push({ after: record });
    else if (old !== record) changes.entries.push({ before: old, after: record });
  }
  for (const [key, record] of byKey) if (!kept.has(key)) changes.removed.push(record);
  return changes;
}

const idOf = (record: AnyRecord) => String(record.id);

export function deviceLabel(device: Device): string {
  return cut(device.label) || cut(device.uniqueCode) || cut(device.id);
}

function cableLabel(connection: Connection): string {
  return cut(connection.code) || cut(connection.id);
}

// Devices.

const DEVICE_PROPERTY_FIELDS = [
  "customColor",
  "customWidth",
  "customHeight",
  "customPorts",
  "customPartNumber",
  "customManufacturer",
  "customModel",
  "customDrawing",
  "customDrawingTop",
  "notes",
  "onSchematic",
  "showRearImage",
] as const;

const rackPlace = (device: Device) => ({ rackId: device.rackId ?? null, rackPosition: device.rackPosition ?? null, containerId: device.containerId ?? null });
const nameOf = (device: Device) => ({ label: cut(device.label), uniqueCode: cut(device.uniqueCode) });

function changedFieldData(before: Device, after: Device): string[] {
  const oldData = isRecord(before.fieldData) ? before.fieldData : {};
  const newData = isRecord(after.fieldData) ? after.fieldData : {};
  return Object.keys(newData)
    .filter((key) => key !== "updatedAt" && key !== "updatedBy" && !same(oldData[key], newData[key]))
    .slice(0, FIELD_LIST_LIMIT);
}

function deviceChangeDrafts(before: Device, after: Device): AuditDraft[] {
  const label = deviceLabel(after);
  const target: AuditTarget = { type: "device", id: after.id, label };
  const drafts: AuditDraft[] = [];
  const add = (type: string, summary: string, meta: Record<string, unknown>, coalesce?: string, domain = "device") =>
    drafts.push(coalesce ? { type, domain, target, summary, meta, coalesce } : { type, domain, target, summary, meta });
  if (changedAny(before, after, ["label", "uniqueCode"])) {
    const meta = { before: nameOf(before), after: nameOf(after) };
    add("device_renamed", renameSummary(meta), meta, `rename:${after.id}`);
  }
  if (changedAny(before, after, ["zone", "zoneId"])) {
    const meta = { before: text(before.zone) || null, after: text(after.zone) || null };
    add("device_zone_changed", `${label}: zona ${orNone(before.zone)} → ${orNone(after.zone)}`, meta);
  }
  if (changedAny(before, after, ["rackId", "rackPosition", "containerId"])) {
    add("device_rack_changed", `${label}: posizione rack aggiornata`, { before: rackPlace(before), after: rackPlace(after) }, `rack:${after.id}`);
  }
  if (changedAny(before, after, ["x", "y", "extraPositions"])) add("device_moved", `${label} spostato nello schema`, {}, `move:${after.id}`);
  if (changedAny(before, after, ["layoutX", "layoutY", "layoutDrawingId"])) {
    add("device_layout_moved", `${label} spostato nel Device Layout`, {}, `layout:${after.id}`);
  }
  if (changedAny(before, after, ["commissioning", "commissioningStatus"])) {
    const meta = { before: text(before.commissioningStatus) || null, after: text(after.commissioningStatus) || null };
    add("device_commissioning_changed", commissioningSummary(label, meta), meta, `commission:${after.id}`, "commissioning");
  }
  if (!same(before.fieldData, after.fieldData)) {
    add("device_field_data_changed", `${label}: dati di campo aggiornati`, { fields: changedFieldData(before, after) }, `field:${after.id}`, "commissioning");
  }
  const properties = DEVICE_PROPERTY_FIELDS.filter((field) => !same(before[field], after[field]));
  if (properties.length > 0) add("device_changed", `${label}: proprietà aggiornate`, { fields: properties }, `props:${after.id}`);
  return drafts;
}

function deviceDrafts(before: AuditedDocument, after: AuditedDocument): AuditDraft[] {
  const { entries, removed } = compareLists(before.devices, after.devices, idOf);
  const drafts: AuditDraft[] = [];
  const meta = (device: Device) => ({ typeId: device.typeId, zone: text(device.zone) || null });
  for (const { before: old, after: device } of entries) {
    if (old) drafts.push(...deviceChangeDrafts(old, device));
    else {
      const label = deviceLabel(device);
      drafts.push({ type: "device_added", domain: "device", target: { type: "device", id: device.id, label }, summary: `Dispositivo aggiunto: ${label}`, meta: meta(device) });
    }
  }
  for (const device of removed) {
    const label = deviceLabel(device);
    drafts.push({ type: "device_removed", domain: "device", target: { type: "device", id: device.id, label }, summary: `Dispositivo rimosso: ${label}`, meta: meta(device) });
  }
  return drafts;
}

// Cables.

type DeviceNames = (id: unknown) => string;

function deviceNames(before: AuditedDocument, after: AuditedDocument): DeviceNames {
  let index: Map<string, Device> | null = null;
  return (id) => {
    if (typeof id !== "string") return "—";
    if (!index) {
      index = new Map();
      for (const device of before.devices) index.set(device.id, device);
      for (const device of after.devices) index.set(device.id, device);
    }
    const device = index.get(id);
    return device ? deviceLabel(device) : cut(id);
  };
}

function endpointTexts(connection: Connection): string[] {
  const ends = [`from:${connection.fromDeviceId}/${connection.fromPortId}`, `to:${connection.toDeviceId}/${connection.toPortId}`];
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
  branches.forEach((branch, index) => {
    if (isRecord(branch)) ends.push(`branch:${branch.id || index}:${branch.deviceId}/${branch.portId}`);
  });
  return ends;
}

const STATUS_FIELDS = ["installStatus", "terminationStatus", "testStatus", "verifyStatus"] as const;

// Summaries store the Italian labels untranslated.
const labelOf = (list: readonly VocabularyEntry[], value: string): string | undefined => list.find((entry) => entry.value === value)?.label;

function testRecords(connection: Connection): AnyRecord[] {
  return Array.isArray(connection.testRecords) ? (connection.testRecords as unknown[]).filter(isRecord) : [];
}

function testDraft(label: string, target: AuditTarget, record: AnyRecord): AuditDraft {
  const result = text(record.result);
  const method = text(record.method);
  const methodLabel = cut(record.methodLabel) || (labelOf(TEST_METHODS, method) ?? "");
  const resultLabel = labelOf(TEST_RESULTS, result) ?? cut(result);
  return {
    type: "cable_test_recorded",
    domain: "commissioning",
    target,
    summary: `${label}: test ${resultLabel}${methodLabel ? ` (${methodLabel})` : ""}`,
    meta: { result: record.result ?? null, method: record.method ?? null, target: record.target ?? null },
  };
}

function cableChangeDrafts(before: Connection, after: Connection, action: AuditedAction): AuditDraft[] {
  const label = cableLabel(after);
  const target: AuditTarget = { type: "connection", id: after.id, label };
  const drafts: AuditDraft[] = [];
  const oldEnds = endpointTexts(before);
  const newEnds = endpointTexts(after);
  if (!same(oldEnds, newEnds)) {
    const meta = { before: oldEnds.filter((end) => !newEnds.includes(end)), after: newEnds.filter((end) => !oldEnds.includes(end)) };
    const repaired = action.type === "REMAP_PORT_ENDPOINTS";
    drafts.push({
      type: repaired ? "endpoint_repaired" : "connection_endpoint_changed",
      domain: "connection",
      target,
      summary: repaired ? `${label}: estremità ricollegata a una porta esistente` : `${label}: estremità modificate`,
      meta,
    });
  }
  if (changedAny(before, after, ["code", "type"])) {
    const meta = { before: { code: cut(before.code), type: cut(before.type) }, after: { code: cut(after.code), type: cut(after.type) } };
    drafts.push({ type: "cable_changed", domain: "connection", target, summary: cableChangeSummary(meta), meta, coalesce: `cable:${after.id}` });
  }
  const oldTests = new Set(testRecords(before).map((record) => record.id));
  const newTests = testRecords(after).filter((record) => !oldTests.has(record.id));
  for (const record of newTests) drafts.push(testDraft(label, target, record));
  const fields = STATUS_FIELDS.filter((field) => !same(before[field], after[field]) && !(field === "testStatus" && newTests.length > 0));
  if (fields.length > 0) {
    const changes = fields.map((field) => `${field} ${orNone(before[field])} → ${orNone(after[field])}`).join(", ");
    drafts.push({
      type: "cable_status_changed",
      domain: "commissioning",
      target,
      summary: `${label}: ${changes}`,
      meta: { fields },
      coalesce: `cstatus:${after.id}:${fields.join(",")}`,
    });
  }
  if (changedAny(before, after, ["manualPoints", "manualPointsByZone"])) {
    drafts.push({ type: "cable_route_edited", domain: "connection", target, summary: `${label}: percorso modificato`, meta: {}, coalesce: `route:${after.id}` });
  }
  return drafts;
}

function cableDrafts(before: AuditedDocument, after: AuditedDocument, action: AuditedAction): AuditDraft[] {
  const { entries, removed } = compareLists(before.connections, after.connections, idOf);
  const drafts: AuditDraft[] = [];
  const names = deviceNames(before, after);
  for (const { before: old, after: cable } of entries) {
    if (old) {
      drafts.push(...cableChangeDrafts(old, cable, action));
      continue;
    }
    const label = cableLabel(cable);
    drafts.push({
      type: "connection_added",
      domain: "connection",
      target: { type: "connection", id: cable.id, label },
      summary: `Cavo aggiunto: ${label} (${names(cable.fromDeviceId)} → ${names(cable.toDeviceId)})`,
      meta: { signal: cable.type ?? null, branches: Array.isArray(cable.toEndpoints) ? cable.toEndpoints.length : 0 },
    });
  }
  for (const cable of removed) {
    const label = cableLabel(cable);
    drafts.push({ type: "connection_removed", domain: "connection", target: { type: "connection", id: cable.id, label }, summary: `Cavo rimosso: ${label}`, meta: { signal: cable.type ?? null } });
  }
  return drafts;
}

// Issues and attachments.

const RESOLVED = ["resolved", "closed"];

function issueDrafts(before: AuditedDocument, after: AuditedDocument): AuditDraft[] {
  const { entries, removed } = compareLists(before.issues, after.issues, idOf);
  const drafts: AuditDraft[] = [];
  const targetOf = (issue: AnyRecord): AuditTarget => ({ type: "issue", id: idOf(issue), label: cut(issue.title) });
  for (const { before: old, after: issue } of entries) {
    const target = targetOf(issue);
    const title = target.label;
    if (!old) {
      drafts.push({ type: "issue_created", domain: "issue", target, summary: `Segnalazione aperta: ${title}`, meta: { status: issue.status ?? null, priority: issue.priority ?? null } });
      continue;
    }
    if (!same(old.status, issue.status)) {
      const wasResolved = RESOLVED.includes(text(old.status));
      const isResolved = RESOLVED.includes(text(issue.status));
      const type = isResolved && !wasResolved ? "issue_resolved" : wasResolved && !isResolved ? "issue_reopened" : "issue_status_changed";
      drafts.push({ type, domain: "issue", target, summary: `${title}: ${orNone(old.status)} → ${orNone(issue.status)}`, meta: { before: old.status ?? null, after: issue.status ?? null } });
    } else if (changedAny(old, issue, ["title", "priority", "assignee", "description"])) {
      drafts.push({ type: "issue_updated", domain: "issue", target, summary: `Segnalazione aggiornata: ${title}`, meta: {}, coalesce: `issue:${target.id}` });
    }
    const comments = (issue: AnyRecord) => (Array.isArray(issue.comments) ? issue.comments.length : 0);
    if (comments(issue) > comments(old)) drafts.push({ type: "issue_commented", domain: "issue", target, summary: `Commento su: ${title}`, meta: {} });
  }
  for (const issue of removed) drafts.push({ type: "issue_removed", domain: "issue", target: targetOf(issue), summary: `Segnalazione eliminata: ${cut(issue.title)}`, meta: {} });
  return drafts;
}

function attachmentDrafts(before: AuditedDocument, after: AuditedDocument): AuditDraft[] {
  const { entries, removed } = compareLists(before.attachments, after.attachments, idOf);
  const targetOf = (attachment: AnyRecord): AuditTarget => ({ type: "attachment", id: idOf(attachment), label: cut(attachment.name) || cut(attachment.fileName) });
  const drafts: AuditDraft[] = [];
  for (const { before: old, after: attachment } of entries) {
    if (old) continue;
    const target = targetOf(attachment);
    drafts.push({ type: "attachment_added", domain: "issue", target, summary: `Allegato aggiunto: ${target.label}`, meta: { mimeType: attachment.mimeType ?? null } });
  }
  for (const attachment of removed) {
    const target = targetOf(attachment);
    drafts.push({ type: "attachment_removed", domain: "issue", target, summary: `Allegato rimosso: ${target.label}`, meta: {} });
  }
  return drafts;
}

// Network records.

const NETWORK_KINDS = [
  { key: "networkInterfaces", kind: "network_interface", label: "Interfaccia di rete" },
  { key: "subnets", kind: "subnet", label: "Subnet" },
  { key: "switchPorts", kind: "switch_port", label: "Porta switch" },
] as const;

const switchPortKey = (record: AnyRecord) => (typeof record.id === "string" && record.id !== "" ? record.id : `${storedText(record.deviceId)}:${storedText(record.portId)}`);

function networkDrafts(before: AuditedDocument, after: AuditedDocument): AuditDraft[] {
  const names = deviceNames(before, after);
  const recordLabel = (record: AnyRecord) =>
    cut(record.name) ||
    cut(record.hostname) ||
    cut(record.ipv4) ||
    cut(record.cidr) ||
    (typeof record.deviceId === "string" ? cut(`${names(record.deviceId)} ${text(record.portId)}`.trim()) : "") ||
    cut(record.id);
  const drafts: AuditDraft[] = [];
  for (const { key, kind, label } of NETWORK_KINDS) {
    const keyOf = kind === "switch_port" ? switchPortKey : idOf;
    const { entries, removed } = compareLists(before[key], after[key], keyOf);
    const draft = (record: AnyRecord, change: string, verb: string, meta: Record<string, unknown>, coalesce?: string): AuditDraft => {
      const target: AuditTarget = { type: kind, id: keyOf(record), label: recordLabel(record) };
      const result: AuditDraft = { type: "network_assignment_changed", domain: "network", target, summary: `${label} ${verb}: ${target.label}`, meta: { change, ...meta } };
      if (coalesce) result.coalesce = coalesce;
      return result;
    };
    for (const { before: old, after: record } of entries) {
      if (!old) {
        drafts.push(draft(record, "added", "aggiunto", {}));
        continue;
      }
      const fields = Object.keys(record).filter((field) => !same(old[field], record[field])).slice(0, FIELD_LIST_LIMIT);
      drafts.push(draft(record, "changed", "aggiornato", { fields }, `net:${kind}:${keyOf(record)}`));
    }
    for (const record of removed) drafts.push(draft(record, "removed", "rimosso", {}));
  }
  return drafts;
}

function projectNameDrafts(before: AuditedDocument, after: AuditedDocument): AuditDraft[] {
  const oldName = text(before.titleBlock?.projectName);
  const newName = text(after.titleBlock?.projectName);
  if (oldName === newName) return [];
  return [
    {
      type: "project_renamed",
      domain: "project",
      target: { type: "project", id: null, label: cut(newName) },
      summary: `Progetto rinominato: ${orNone(oldName)} → ${orNone(newName)}`,
      meta: {},
      coalesce: "rename:project",
    },
  ];
}

function agentDrafts(action: ActionFields): AuditDraft[] {
  if (action.type !== "APPLY_AGENT_BATCH" || typeof action.proposalId !== "string") return [];
  const client = typeof action.agentClient === "string" && action.agentClient !== "" ? cut(action.agentClient) : null;
  return [
    {
      type: "agent_proposal_applied",
      domain: "edit",
      target: null,
      summary: `Modifiche proposte da un agente e approvate${client ? `: ${client}` : ""}`,
      meta: { proposalId: cut(action.proposalId), client },
    },
  ];
}

function typeReplacementDrafts(before: AuditedDocument, after: AuditedDocument, deviceId: unknown): AuditDraft[] {
  const old = before.devices.find((device) => device.id === deviceId);
  const device = after.devices.find((entry) => entry.id === deviceId);
  if (!old || !device || old === device) return [];
  const oldCables = new Map(before.connections.map((cable) => [cable.id, cable]));
  const cablesRemapped = after.connections.filter((cable) => oldCables.has(cable.id) && oldCables.get(cable.id) !== cable).length;
  const oldInterfaces = new Map(before.networkInterfaces.map((record) => [record.id, record]));
  const changedInterfaces = after.networkInterfaces.filter((record) => record.deviceId === device.id && oldInterfaces.has(record.id) && oldInterfaces.get(record.id) !== record);
  const hasPort = (record: AnyRecord) => typeof record.portId === "string" && record.portId !== "";
  const label = deviceLabel(device);
  const meta = {
    fromTypeId: old.typeId,
    toTypeId: device.typeId,
    cablesRemapped,
    interfacesRemapped: changedInterfaces.filter(hasPort).length,
    interfacesDetached: changedInterfaces.filter((record) => !hasPort(record)).length,
    switchPortsRemapped: after.switchPorts.filter((record) => record.deviceId === device.id).length,
    overridesReset: Object.keys(old).filter((key) => key.startsWith("custom") && !Object.hasOwn(device, key)).length,
  };
  return [
    {
      type: "device_type_replaced",
      domain: "device",
      target: { type: "device", id: device.id, label },
      summary: `${label}: prodotto sostituito ${cut(old.typeId)} → ${cut(device.typeId)}`,
      meta,
    },
  ];
}

/** The event drafts of one action, in the order devices, cables, issues, attachments, network, project name, agent. */
export function diffAuditEvents(before: AuditedDocument, after: AuditedDocument, action: AuditedAction): AuditDraft[] {
  const fields = action as ActionFields;
  if (action.type === "REPLACE_DEVICE_TYPE") return typeReplacementDrafts(before, after, fields.deviceId);
  return [
    ...deviceDrafts(before, after),
    ...cableDrafts(before, after, action),
    ...issueDrafts(before, after),
    ...attachmentDrafts(before, after),
    ...networkDrafts(before, after),
    ...projectNameDrafts(before, after),
    ...agentDrafts(fields),
  ];
}
