// The engineering differences between two snapshots (A → B), grouped for the comparison view.
// Records are matched by id (switch ports by device and port); values by canonical JSON.
import { lifecycleStageLabel } from "../audit/lifecycle";
import { translate, translatePlural } from "../i18n";
import { canonicalJson } from "../model/canonicalJson";
import { isRecord, type AnyRecord } from "../model/records";

const CUT = 80;

export interface FieldChange {
  field: string;
  label: string;
  before: string;
  after: string;
}

export interface CompareItem {
  id: string;
  label: string;
  targetType: string;
  detail?: string;
  changes?: FieldChange[];
}

export interface CompareGroup {
  key: "project" | "devices" | "connections" | "layout" | "commissioning" | "network" | "issues";
  label: string;
  added: CompareItem[];
  removed: CompareItem[];
  changed: CompareItem[];
  counts: { added: number; removed: number; changed: number };
}

export interface SnapshotComparison {
  groups: CompareGroup[];
  totals: { added: number; removed: number; changed: number };
}

const isEmpty = (value: unknown) =>
  value === null || value === undefined || value === "" || (Array.isArray(value) && value.length === 0) || (isRecord(value) && Object.keys(value).length === 0);

/** "—" for nothing, canonical JSON for an object, else the text; cut to 80 characters. */
export function compareValue(value: unknown): string {
  if (isEmpty(value)) return "—";
  const shown = typeof value === "object" ? canonicalJson(value) : canonicalText(value);
  return shown.slice(0, CUT);
}

const same = (a: unknown, b: unknown) => canonicalJson(a ?? null) === canonicalJson(b ?? null);
const list = (snapshot: AnyRecord, key: string): AnyRecord[] => (Array.isArray(snapshot[key]) ? (snapshot[key] as unknown[]).filter(isRecord) : []);
/** A scalar as text (objects go through canonical JSON, never "[object Object]"). */
function canonicalText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === null || value === undefined) return "";
  if (typeof value === "object") return canonicalJson(value);
  return typeof value === "number" || typeof value === "boolean" || typeof value === "bigint" ? String(value) : "";
}
const text = canonicalText;
const byId = (records: readonly AnyRecord[], key: (record: AnyRecord) => string = (record) => text(record.id)) => new Map(records.map((record) => [key(record), record]));

interface FieldSpec {
  field: string;
  label: string;
  value: (record: AnyRecord) => unknown;
  show?: (value: unknown) => string;
}

const plain = (field: string, label: string): FieldSpec => ({ field, label, value: (record) => record[field] });

function changesOf(before: AnyRecord, after: AnyRecord, specs: readonly FieldSpec[]): FieldChange[] {
  const changes: FieldChange[] = [];
  for (const spec of specs) {
    const a = spec.value(before);
    const b = spec.value(after);
    if (same(a, b)) continue;
    const show = spec.show ?? compareValue;
    changes.push({ field: spec.field, label: spec.label, before: show(a), after: show(b) });
  }
  return changes;
}

function emptyGroup(key: CompareGroup["key"], label: string): CompareGroup {
  return { key, label, added: [], removed: [], changed: [], counts: { added: 0, removed: 0, changed: 0 } };
}

interface Matcher {
  a: readonly AnyRecord[];
  b: readonly AnyRecord[];
  key?: (record: AnyRecord) => string;
  label: (record: AnyRecord) => string;
  targetType: string;
  specs: readonly FieldSpec[];
  /** Only records in both (positions, statuses): additions and removals belong to another group. */
  bothOnly?: boolean;
  detail?: (record: AnyRecord) => string | undefined;
}

function match(group: CompareGroup, matcher: Matcher): void {
  const key = matcher.key ?? ((record: AnyRecord) => text(record.id));
  const before = byId(matcher.a, key);
  const after = byId(matcher.b, key);
  const item = (record: AnyRecord, id: string): CompareItem => {
    const detail = matcher.detail?.(record);
    return { id, label: matcher.label(record), targetType: matcher.targetType, ...(detail ? { detail } : {}) };
  };
  for (const [id, record] of after) {
    const old = before.get(id);
    if (!old) {
      if (!matcher.bothOnly) group.added.push(item(record, id));
      continue;
    }
    const changes = changesOf(old, record, matcher.specs);
    if (changes.length > 0) group.changed.push({ ...item(record, id), changes });
  }
  if (!matcher.bothOnly) for (const [id, record] of before) if (!after.has(id)) group.removed.push(item(record, id));
}

const deviceLabel = (device: AnyRecord) => text(device.label) || text(device.uniqueCode) || text(device.id);

function rackText(device: AnyRecord): string | null {
  if (!device.rackId) return null;
  let out = text(device.rackId);
  if (device.rackPosition !== null && device.rackPosition !== undefined) out += ` U${text(device.rackPosition)}`;
  if (device.containerId) out += translate(" in {0}", [text(device.containerId)]);
  return out;
}

function portsText(a: unknown, b: unknown): [string, string] {
  const ports = (value: unknown) => new Map((Array.isArray(value) ? value.filter(isRecord) : []).map((port) => [text(port.id), port]));
  const left = ports(a);
  const right = ports(b);
  const partsA: string[] = [];
  const partsB: string[] = [];
  for (const id of new Set([...left.keys(), ...right.keys()])) {
    const pa = left.get(id);
    const pb = right.get(id);
    if (!pa || !pb) {
      if (pa) partsA.push(text(pa.label) || id);
      if (pb) partsB.push(text(pb.label) || id);
      continue;
    }
    const keys = [...new Set([...Object.keys(pa), ...Object.keys(pb)])].filter((key) => !same(pa[key], pb[key]));
    if (keys.length === 0) continue;
    const label = text(pb.label) || id;
    partsA.push(`${label}: ${keys.map((key) => `${key}=${compareValue(pa[key])}`).join(", ")}`);
    partsB.push(`${label}: ${keys.map((key) => `${key}=${compareValue(pb[key])}`).join(", ")}`);
  }
  return [compareValue(partsA.join(" · ")), compareValue(partsB.join(" · "))];
}

const CUSTOM_DRAWING = new Set(["customPorts", "customDrawing", "customDrawingTop"]);
const customProps = (device: AnyRecord) => Object.fromEntries(Object.entries(device).filter(([key]) => key.startsWith("custom") && !CUSTOM_DRAWING.has(key)));
const withoutStamp = (value: unknown) => {
  if (!isRecord(value)) return value;
  const rest: AnyRecord = { ...value };
  delete rest.updatedAt;
  delete rest.updatedBy;
  return rest;
};

function deviceGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("devices", translate("Dispositivi"));
  const portsField: FieldSpec = { field: "customPorts", label: translate("Porte (istanza)"), value: (device) => device.customPorts ?? null };
  const specs: FieldSpec[] = [
    plain("label", translate("Nome")),
    plain("uniqueCode", translate("Codice")),
    plain("typeId", translate("Tipo")),
    plain("zone", translate("Zona")),
    { field: "rack", label: translate("Rack"), value: rackText },
    plain("dinPanelId", translate("Quadro")),
    portsField,
    { field: "customProperties", label: translate("Proprietà istanza"), value: customProps },
    { field: "customDrawing", label: translate("Disegno istanza"), value: (device) => ({ customDrawing: device.customDrawing, customDrawingTop: device.customDrawingTop }) },
    plain("notes", translate("Note")),
  ];
  match(group, { a: list(a, "devices"), b: list(b, "devices"), label: deviceLabel, targetType: "device", specs });
  // Instance ports are shown as the ports that differ, not as two JSON texts.
  const before = byId(list(a, "devices"));
  for (const item of group.changed) {
    const change = item.changes?.find((entry) => entry.field === "customPorts");
    if (!change) continue;
    const after = list(b, "devices").find((device) => text(device.id) === item.id);
    [change.before, change.after] = portsText(before.get(item.id)?.customPorts, after?.customPorts);
  }
  return group;
}

function endpointText(devices: ReadonlyMap<string, AnyRecord>, deviceId: unknown, portId: unknown): string | null {
  if (!deviceId) return null;
  const device = devices.get(text(deviceId));
  return `${device ? deviceLabel(device) : text(deviceId)} / ${text(portId)}`;
}

function connectionGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("connections", translate("Cavi e collegamenti"));
  const devicesA = byId(list(a, "devices"));
  const devicesB = byId(list(b, "devices"));
  const branchesOf = (cable: AnyRecord) => (Array.isArray(cable.toEndpoints) ? cable.toEndpoints.filter(isRecord) : []);
  const specsFor = (devices: ReadonlyMap<string, AnyRecord>, branchCount: number): FieldSpec[] => [
    plain("code", translate("Sigla")),
    plain("type", translate("Segnale")),
    plain("physicalCableTypeId", translate("Tipo fisico")),
    plain("lengthMeters", translate("Lunghezza (m)")),
    plain("spare", translate("Riserva")),
    { field: "from", label: translate("Origine"), value: (cable) => endpointText(devices, cable.fromDeviceId, cable.fromPortId) },
    { field: "to", label: translate("Destinazione"), value: (cable) => endpointText(devices, cable.toDeviceId, cable.toPortId) },
    ...Array.from({ length: branchCount }, (_, i): FieldSpec => ({
      field: `branch:${i + 1}`,
      label: translate("Diramazione {0}", [String(i + 1)]),
      value: (cable) => {
        const branch = branchesOf(cable)[i];
        return branch ? endpointText(devices, branch.deviceId, branch.portId) : null;
      },
    })),
  ];
  const detail = (devices: ReadonlyMap<string, AnyRecord>) => (cable: AnyRecord) => {
    const branches = branchesOf(cable).length;
    const ends = `${endpointText(devices, cable.fromDeviceId, cable.fromPortId) ?? "—"} → ${endpointText(devices, cable.toDeviceId, cable.toPortId) ?? "—"}`;
    return branches > 0 ? `${ends} ${translatePlural(branches, "+ {n} diramazione", "+ {n} diramazioni")}` : ends;
  };
  const cablesA = list(a, "connections");
  const cablesB = list(b, "connections");
  const label = (cable: AnyRecord) => text(cable.code) || text(cable.id);
  const oldCables = byId(cablesA);
  const newCables = byId(cablesB);
  for (const [id, cable] of newCables) {
    const old = oldCables.get(id);
    if (!old) {
      group.added.push({ id, label: label(cable), targetType: "connection", detail: detail(devicesB)(cable) });
      continue;
    }
    const branchCount = Math.max(branchesOf(old).length, branchesOf(cable).length);
    const beforeSpecs = specsFor(devicesA, branchCount);
    const afterSpecs = specsFor(devicesB, branchCount);
    const changes: FieldChange[] = [];
    beforeSpecs.forEach((spec, i) => {
      const after = afterSpecs[i]!;
      const va = spec.value(old);
      const vb = after.value(cable);
      if (!same(va, vb)) changes.push({ field: spec.field, label: spec.label, before: compareValue(va), after: compareValue(vb) });
    });
    if (changes.length > 0) group.changed.push({ id, label: label(cable), targetType: "connection", changes });
  }
  for (const [id, cable] of oldCables) if (!newCables.has(id)) group.removed.push({ id, label: label(cable), targetType: "connection", detail: detail(devicesA)(cable) });
  return group;
}

function projectGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("project", translate("Progetto"));
  const block = (snapshot: AnyRecord) => (isRecord(snapshot.titleBlock) ? snapshot.titleBlock : {});
  const titled = (field: string, label: string): FieldSpec => ({ field, label, value: (snapshot) => block(snapshot)[field] });
  const stage = (snapshot: AnyRecord) => (isRecord(snapshot.lifecycle) ? snapshot.lifecycle.state : null);
  const specs: FieldSpec[] = [
    { field: "lifecycle", label: translate("Ciclo di vita"), value: stage, show: (value) => (isEmpty(value) ? "—" : lifecycleStageLabel(text(value))) },
    titled("projectName", translate("Nome progetto")),
    titled("client", translate("Cliente")),
    titled("location", translate("Luogo")),
    titled("revision", translate("Revisione cartiglio")),
    titled("drawingNumber", translate("Numero disegno")),
    plain("cableNumberingMode", translate("Numerazione cavi")),
    plain("codeFormat", translate("Formato sigla")),
  ];
  const changes = changesOf(a, b, specs);
  if (changes.length > 0) group.changed.push({ id: "project", label: text(block(b).projectName) || translate("Progetto"), targetType: "project", changes });
  return group;
}

function layoutGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("layout", translate("Layout e percorsi"));
  match(group, {
    a: list(a, "devices"),
    b: list(b, "devices"),
    label: deviceLabel,
    targetType: "device",
    bothOnly: true,
    specs: [
      { field: "schematic", label: translate("Posizione schema"), value: (d) => ({ x: d.x, y: d.y, rotation: d.rotation, extraPositions: d.extraPositions }) },
      { field: "deviceLayout", label: translate("Posizione Device Layout"), value: (d) => ({ drawing: d.layoutDrawingId, x: d.layoutX, y: d.layoutY }) },
    ],
  });
  const route = (cable: AnyRecord) => ({ manualPoints: cable.manualPoints ?? null, manualPointsByZone: cable.manualPointsByZone ?? null });
  const manual = (value: unknown) => {
    const routeValue = value as ReturnType<typeof route>;
    return isEmpty(routeValue.manualPoints) && isEmpty(routeValue.manualPointsByZone) ? translate("automatico") : translate("manuale");
  };
  match(group, {
    a: list(a, "connections"),
    b: list(b, "connections"),
    label: (cable) => text(cable.code) || text(cable.id),
    targetType: "connection",
    bothOnly: true,
    specs: [{ field: "manualRoute", label: translate("Percorso manuale"), value: route, show: manual }],
  });
  const catalogs: [string, string, string[]][] = [
    ["zones", translate("Zona"), ["name", "floor"]],
    ["floors", translate("Piano"), ["name"]],
    ["racks", translate("Rack"), ["name", "zone", "totalU", "floorId"]],
    ["dinPanels", translate("Quadro elettrico"), ["name", "zone", "floorId"]],
    ["drawings", translate("Planimetria"), ["name", "floorId"]],
  ];
  const fieldLabels: Record<string, string> = { name: translate("Nome"), floor: translate("Piano"), zone: translate("Zona"), totalU: translate("Unità"), floorId: translate("Piano") };
  for (const [key, listLabel, fields] of catalogs) {
    match(group, {
      a: list(a, key),
      b: list(b, key),
      label: (record) => `${listLabel}: ${text(record.name) || text(record.id)}`,
      targetType: key,
      specs: fields.map((field) => plain(field, fieldLabels[field]!)),
    });
  }
  return group;
}

function commissioningGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("commissioning", translate("Collaudo"));
  match(group, {
    a: list(a, "devices"),
    b: list(b, "devices"),
    label: deviceLabel,
    targetType: "device",
    bothOnly: true,
    specs: [
      plain("commissioningStatus", translate("Stato collaudo")),
      { field: "commissioning", label: translate("Fasi"), value: (d) => withoutStamp(d.commissioning) },
      { field: "fieldData", label: translate("Dati di campo"), value: (d) => withoutStamp(d.fieldData) },
    ],
  });
  match(group, {
    a: list(a, "connections"),
    b: list(b, "connections"),
    label: (cable) => text(cable.code) || text(cable.id),
    targetType: "connection",
    bothOnly: true,
    specs: [
      plain("installStatus", translate("Posa")),
      plain("terminationStatus", translate("Terminazione")),
      plain("testStatus", translate("Test")),
      plain("verifyStatus", translate("Verifica")),
      { field: "testRecords", label: translate("Prove registrate"), value: (cable) => (Array.isArray(cable.testRecords) ? cable.testRecords.length : 0) },
    ],
  });
  return group;
}

function networkGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("network", translate("Rete"));
  const devices = byId([...list(a, "devices"), ...list(b, "devices")]);
  const nameOf = (deviceId: unknown) => {
    const device = devices.get(text(deviceId));
    return device ? deviceLabel(device) : text(deviceId);
  };
  match(group, {
    a: list(a, "networkInterfaces"),
    b: list(b, "networkInterfaces"),
    label: (nif) => `${nameOf(nif.deviceId)} ${text(nif.name) || text(nif.portId)}`.trim(),
    targetType: "network_interface",
    specs: [
      plain("ipv4", translate("IPv4")),
      plain("mode", translate("Indirizzamento")),
      plain("subnetId", translate("Subnet")),
      plain("vlanId", translate("VLAN")),
      plain("hostname", translate("Hostname")),
      plain("mac", translate("MAC")),
      plain("gateway", translate("Gateway")),
      plain("portId", translate("Porta")),
      plain("role", translate("Ruolo")),
    ],
  });
  match(group, {
    a: list(a, "subnets"),
    b: list(b, "subnets"),
    label: (subnet) => translate("Subnet {0}", [text(subnet.name) || text(subnet.cidr)]),
    targetType: "subnet",
    specs: [plain("cidr", translate("CIDR")), plain("name", translate("Nome")), plain("vlanId", translate("VLAN")), plain("gateway", translate("Gateway")), plain("purpose", translate("Uso"))],
  });
  match(group, {
    a: list(a, "switchPorts"),
    b: list(b, "switchPorts"),
    key: (port) => `${text(port.deviceId)}:${text(port.portId)}`,
    label: (port) => translate("{0} porta {1}", [nameOf(port.deviceId), text(port.portId)]),
    targetType: "switch_port",
    specs: [plain("mode", translate("Modo")), plain("untaggedVlanId", translate("VLAN untagged")), plain("taggedVlanIds", translate("VLAN tagged")), plain("notes", translate("Note"))],
  });
  match(group, {
    a: list(a, "vlans"),
    b: list(b, "vlans"),
    label: (vlan) => `VLAN ${text(vlan.number)}${vlan.name ? ` ${text(vlan.name)}` : ""}`,
    targetType: "vlan",
    specs: [plain("number", translate("Numero")), plain("name", translate("Nome"))],
  });
  return group;
}

function issueGroup(a: AnyRecord, b: AnyRecord): CompareGroup {
  const group = emptyGroup("issues", translate("Segnalazioni"));
  match(group, {
    a: list(a, "issues"),
    b: list(b, "issues"),
    label: (issue) => text(issue.title) || text(issue.id),
    targetType: "issue",
    specs: [
      plain("status", translate("Stato")),
      plain("priority", translate("Priorità")),
      plain("assignee", translate("Assegnatario")),
      plain("title", translate("Titolo")),
      { field: "comments", label: translate("Commenti"), value: (issue) => (Array.isArray(issue.comments) ? issue.comments.length : 0) },
    ],
  });
  return group;
}

export function compareSnapshots(a: unknown, b: unknown): SnapshotComparison {
  const left = isRecord(a) ? a : {};
  const right = isRecord(b) ? b : {};
  const groups = [projectGroup, deviceGroup, connectionGroup, layoutGroup, commissioningGroup, networkGroup, issueGroup].map((build) => {
    const group = build(left, right);
    group.counts = { added: group.added.length, removed: group.removed.length, changed: group.changed.length };
    return group;
  });
  const totals = groups.reduce(
    (sum, group) => ({ added: sum.added + group.counts.added, removed: sum.removed + group.counts.removed, changed: sum.changed + group.counts.changed }),
    { added: 0, removed: 0, changed: 0 },
  );
  return { groups, totals };
}
