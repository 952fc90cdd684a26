// The cable schedule's rows (one per cable and one per branch), its columns, filter fields and row
// rules, the text of a cell, and the rows in order with their group headers. Plain TypeScript:
// the schedule view, its exports and the export menu read the same rows.
import { markForTranslation, markForTranslationInContext, translate, translateInContext } from "../../i18n";
import { faceLabel, resolvePortFace } from "../../library/portFaces";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { PortTypeTable } from "../../library/signalTypes";
import { physicalCableTypeLabel, type CableRoute, type Drawing, type Floor, type Junction, type LayoutFloor, type PhysicalCableType, type Rack, type Zone } from "../../model/catalogRecords";
import { isRecord, storedText, type BranchEndpoint, type Connection, type Device, type DeviceType, type Port } from "../../model/records";
import { isLocalCable } from "../../utils/cableCodes";
import { branchKey, connectionSegmentBase, effectiveInstallStatus, effectivePhysicalType, segmentSummary, type SegmentRange } from "../../utils/cableSegments";
import { createLengthIndex, type EstimateDrawing, type LengthIndex } from "../../utils/deviceLayoutCable";
import { nameInitials } from "../../utils/nameInitials";
import { compareNatural } from "../../utils/naturalOrder";
import { MIXED, stageLabel, stageOptions, type StageField } from "../../utils/workStages";
import { noZoneLabel, zoneLabelWithFloorCode } from "../../utils/zones";

export type DeviceTypeOf = (device: Device) => DeviceType;

export interface CableEnd {
  device: Device | null;
  deviceLabel: string;
  partNumber: string;
  uniqueCode: string;
  portLabel: string;
  missingPortId: string | null;
  port: Port | null;
  zone: string;
  zoneId: string | null;
  rackName: string;
}

export interface CableRow {
  id: string;
  connectionId: string;
  branchId: string | null;
  isBranchRow: boolean;
  spare: boolean;
  locked: boolean;
  code: string;
  codeNumber: number | null;
  signalType: string;
  signalLabel: string;
  signalColor: string;
  connector: string;
  maxLengthMeters: number | null;
  fromConnector: string;
  toConnector: string;
  from: CableEnd;
  to: CableEnd;
  zone: string;
  zoneCode: string;
  fromZoneCode: string;
  toZoneCode: string;
  zoneFloorRank: number;
  fromZone: string;
  toZone: string;
  fromZoneLabel: string;
  toZoneLabel: string;
  fromUniqueCode: string;
  toUniqueCode: string;
  fromPartNumber: string;
  toPartNumber: string;
  fromRackName: string;
  toRackName: string;
  distanceType: "short" | "long";
  distanceLabel: string;
  zoneRoute: string;
  lengthMeters: number | null;
  slackMeters: number | null;
  route: string;
  estimatedLengthMeters: number | null;
  estimatedLengthLabel: string;
  installStatus: string;
  terminationStatus: string;
  testStatus: string;
  notes: string;
  revision: string;
  installer: string;
  hasSegmentOverrides: boolean;
  segmentRanges: SegmentRange[];
  segmentsSummary: string;
  segmentsDetail: string;
  effectiveStatus: string;
  effectiveStatusLabel: string;
  physicalCableTypeLabel: string;
  effectivePhysicalTypeId: string | null;
  effectivePhysicalTypeLabel: string;
  raw: Connection;
}

export type EditKind = "text" | "number" | "select";

export interface CableColumn {
  key: string;
  label: string;
  /** The translation context of the label, where it has one. */
  context?: string;
  edit?: { kind: EditKind; field: string };
  width: number;
  shownByDefault: boolean;
}

const col = (key: string, label: string, width: number, shownByDefault: boolean, edit?: CableColumn["edit"], context?: string): CableColumn => ({
  key,
  label,
  width,
  shownByDefault,
  ...(edit ? { edit } : {}),
  ...(context ? { context } : {}),
});

export const CABLE_COLUMNS: readonly CableColumn[] = [
  col("code", markForTranslation("Codice"), 110, true, { kind: "text", field: "code" }),
  col("signalLabel", markForTranslation("Tipo"), 130, true),
  col("connector", markForTranslation("Connettore"), 90, false),
  col("fromConnector", markForTranslation("Connettore (Da)"), 130, false),
  col("toConnector", markForTranslation("Connettore (A)"), 130, false),
  col("from", markForTranslation("Da"), 200, true),
  col("to", markForTranslationInContext("cable-end", "A"), 200, true, undefined, "cable-end"),
  col("fromZone", markForTranslation("Da Zona"), 130, true),
  col("toZone", markForTranslation("A Zona"), 130, true),
  col("zone", markForTranslation("Zona"), 120, false),
  col("zoneCode", markForTranslation("Codice zona"), 90, true),
  col("fromZoneCode", markForTranslation("ID zona (Da)"), 90, true),
  col("toZoneCode", markForTranslation("ID zona (A)"), 90, true),
  col("fromUniqueCode", markForTranslation("Codice univoco (Da)"), 140, false),
  col("toUniqueCode", markForTranslation("Codice univoco (A)"), 140, false),
  col("fromPartNumber", markForTranslation("Part number (Da)"), 140, false),
  col("toPartNumber", markForTranslation("Part number (A)"), 140, false),
  col("fromRackName", markForTranslation("Rack (Da)"), 120, true),
  col("toRackName", markForTranslation("Rack (A)"), 120, true),
  col("distanceLabel", markForTranslation("Tratta"), 130, false),
  col("estimatedLengthLabel", markForTranslation("Lunghezza stimata (m)"), 150, false),
  col("maxLengthMeters", markForTranslation("Lunghezza max (m)"), 140, false),
  col("route", markForTranslation("Percorso"), 160, false, { kind: "text", field: "route" }),
  col("lengthMeters", markForTranslation("Lunghezza (m)"), 110, true, { kind: "number", field: "lengthMeters" }),
  col("slackMeters", markForTranslation("Scorta (m)"), 100, false, { kind: "number", field: "slackMeters" }),
  col("installStatus", markForTranslation("Stato posa"), 130, true, { kind: "select", field: "installStatus" }),
  col("segments", markForTranslation("Tratti"), 220, true),
  col("effectiveStatus", markForTranslation("Stato effettivo"), 130, false),
  col("physicalCableTypeLabel", markForTranslation("Tipo fisico cavo"), 150, false),
  col("effectivePhysicalType", markForTranslation("Tipo fisico effettivo"), 150, false),
  col("terminationStatus", markForTranslation("Terminazione"), 130, false, { kind: "select", field: "terminationStatus" }),
  col("testStatus", markForTranslation("Test"), 110, true, { kind: "select", field: "testStatus" }),
  col("revision", markForTranslation("Revisione"), 90, false, { kind: "text", field: "revision" }),
  col("installer", markForTranslation("Installatore"), 130, false, { kind: "text", field: "installer" }),
  col("notes", markForTranslation("Note"), 200, true, { kind: "text", field: "notes" }),
];

/** A column's label in the interface language. */
export function columnLabel(column: CableColumn): string {
  // i18n-marked: the labels of CABLE_COLUMNS
  return column.context ? translateInContext(column.context, column.label) : translate(column.label);
}

export const NUMBER_COLUMNS: ReadonlySet<string> = new Set(["lengthMeters", "slackMeters", "maxLengthMeters"]);

// Filter fields of the schedule.

export interface FilterField {
  key: string;
  label: string;
  kind: "select" | "text";
  options?: { value: string; label: string }[];
}

export function filterFields(): FilterField[] {
  const stage = (key: StageField, label: string): FilterField => ({ key, label, kind: "select", options: stageOptions(key) });
  const fields: FilterField[] = [
    {
      key: "distanceType",
      label: translate("Tratta"),
      kind: "select",
      options: [
        { value: "short", label: translate("Locale (Short)") },
        { value: "long", label: translate("Tra zone (Long)") },
      ],
    },
    stage("installStatus", translate("Stato posa")),
    stage("terminationStatus", translate("Terminazione")),
    stage("testStatus", translate("Test")),
    { key: "signalLabel", label: translate("Tipo cavo"), kind: "text" },
    { key: "fromZone", label: translate("Da Zona"), kind: "text" },
    { key: "toZone", label: translate("A Zona"), kind: "text" },
    { key: "revision", label: translate("Revisione"), kind: "text" },
    { key: "installer", label: translate("Installatore"), kind: "text" },
    { key: "route", label: translate("Percorso"), kind: "text" },
    { key: "notes", label: translate("Note"), kind: "text" },
    { key: "code", label: translate("Codice"), kind: "text" },
  ];
  const taken = new Set(fields.map((field) => field.key));
  for (const column of CABLE_COLUMNS) {
    if (taken.has(column.key) || column.key === "distanceLabel") continue;
    const select = column.edit?.kind === "select";
    fields.push({ key: column.key, label: columnLabel(column), kind: select ? "select" : "text", ...(select ? { options: stageOptions(column.edit!.field as StageField) } : {}) });
  }
  return fields;
}

// Row rules.

export type RuleEffect = "underline" | "fill" | "text";

export interface RowRule {
  enabled: boolean;
  field: string;
  operator: string;
  value: string;
  color: string;
  effect?: RuleEffect;
}

export const RULE_EFFECTS: readonly { value: RuleEffect; label: string }[] = [
  { value: "underline", label: markForTranslation("Sottolinea") },
  { value: "fill", label: markForTranslation("Riempimento") },
  { value: "text", label: markForTranslation("Testo") },
];

export const RULE_COLORS: readonly { value: string; label: string }[] = [
  { value: "#ef4444", label: markForTranslation("Rosso") },
  { value: "#f59e0b", label: markForTranslation("Arancio") },
  { value: "#eab308", label: markForTranslation("Giallo") },
  { value: "#22c55e", label: markForTranslation("Verde") },
  { value: "#06b6d4", label: markForTranslation("Ciano") },
  { value: "#3b82f6", label: markForTranslation("Blu") },
  { value: "#a855f7", label: markForTranslation("Viola") },
  { value: "#ec4899", label: markForTranslation("Rosa") },
];

const columnByKey = new Map(CABLE_COLUMNS.map((column) => [column.key, column]));

/** The first enabled rule with a field and a value that the row meets, or null. */
export function matchingRule<R extends RowRule>(row: CableRow, rules: readonly R[]): R | null {
  for (const rule of rules) {
    if (!rule.enabled || !rule.field || !rule.value) continue;
    const column = columnByKey.get(rule.field);
    const value = (column ? cellText(row, column) : storedText((row as unknown as Record<string, unknown>)[rule.field])).toLowerCase();
    const wanted = rule.value.toLowerCase();
    if (rule.operator === "contains" ? value.includes(wanted) : value === wanted) return rule;
  }
  return null;
}

// Rows.

export interface CableRowsInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  signalTypes: PortTypeTable;
  racks: readonly Rack[];
  drawings?: readonly Drawing[];
  layoutRoutes?: readonly CableRoute[];
  zones: readonly Zone[];
  floors: readonly Floor[];
  layoutFloors?: readonly LayoutFloor[];
  junctions?: readonly Junction[];
  physicalCableTypes: readonly PhysicalCableType[];
  typeOf?: DeviceTypeOf;
}

/** The number formed by the code's last run of digits ("AV-012" → 12), or null. */
export function codeNumber(code: string): number | null {
  const match = /(\d+)(?!.*\d)/.exec(code);
  return match ? Number.parseInt(match[1]!, 10) : null;
}

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const numberOrNull = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : null);

function zoneCodeOf(zone: Zone | undefined, zoneName: string): string {
  if (zoneName === "" || zoneName === noZoneLabel()) return "";
  return trimmed(zone?.code).toUpperCase() || nameInitials(zoneName);
}

export function buildCableRows(input: CableRowsInput): CableRow[] {
  const typeOf = input.typeOf ?? getEffectiveDeviceTypeCached;
  const devicesById = new Map(input.devices.map((device) => [device.id, device]));
  const zonesById = new Map(input.zones.map((zone) => [zone.id, zone]));
  const racksById = new Map(input.racks.map((rack) => [rack.id, rack]));
  const floorRank = new Map(input.floors.map((floor, i) => [trimmed(floor.name), i]));
  const lengths: LengthIndex | null =
    input.drawings && input.layoutRoutes
      ? createLengthIndex({
          devices: input.devices,
          drawings: input.drawings as readonly EstimateDrawing[],
          routes: input.layoutRoutes,
          floors: input.layoutFloors ?? [],
          junctions: input.junctions ?? [],
        })
      : null;

  const zoneRecord = (zoneId: unknown, zoneName: string) =>
    (typeof zoneId === "string" ? zonesById.get(zoneId) : undefined) ?? (zoneName ? input.zones.find((zone) => trimmed(zone.name) === zoneName) : undefined);

  const endOf = (deviceId: string | null, portId: string | null, spare: boolean, storedZone: unknown, storedZoneId: unknown): CableEnd => {
    const device = deviceId ? devicesById.get(deviceId) : undefined;
    if (!device) {
      const zoneId = typeof storedZoneId === "string" && storedZoneId !== "" ? storedZoneId : null;
      const zoneText = trimmed(storedZone);
      if (spare && (zoneId || zoneText)) {
        const zone = zoneId ? zonesById.get(zoneId) : undefined;
        return { device: null, deviceLabel: translate("Spare zona"), partNumber: "", uniqueCode: "", portLabel: "", missingPortId: null, port: null, zone: trimmed(zone?.name) || zoneText || noZoneLabel(), zoneId, rackName: "" };
      }
      return { device: null, deviceLabel: translate("(dispositivo eliminato)"), partNumber: "", uniqueCode: "", portLabel: portId ?? "", missingPortId: null, port: null, zone: "", zoneId: null, rackName: "" };
    }
    const type = typeOf(device);
    const port = (type.ports ?? []).find((entry) => entry.id === portId) ?? null;
    const zoneId = typeof device.zoneId === "string" && device.zoneId !== "" ? device.zoneId : null;
    const catalogZone = zoneId ? zonesById.get(zoneId) : undefined;
    const rack = typeof device.rackId === "string" ? racksById.get(device.rackId) : undefined;
    return {
      device,
      deviceLabel: device.label,
      partNumber: storedText(type.partNumber),
      uniqueCode: trimmed(device.uniqueCode),
      portLabel: port ? port.label : translate("[PORTA MANCANTE]"),
      missingPortId: port ? null : (portId ?? ""),
      port,
      zone: trimmed(catalogZone?.name) || trimmed(device.zone) || noZoneLabel(),
      zoneId,
      rackName: rack ? rack.name : "",
    };
  };

  const connector = (end: CableEnd) => (end.port ? faceLabel(resolvePortFace(input.signalTypes.get(end.port.type), end.port)) : "");
  const zoneLabel = (end: CableEnd) => (end.device ? zoneLabelWithFloorCode(end.device, input.zones, input.floors) : end.zone || "");

  const rowFor = (connection: Connection, branch: BranchEndpoint | null): CableRow => {
    const spare = connection.spare === true;
    const from = endOf(connection.fromDeviceId, connection.fromPortId, spare, connection.fromZone, connection.fromZoneId);
    const to = branch ? endOf(branch.deviceId, branch.portId, false, undefined, undefined) : endOf(connection.toDeviceId, connection.toPortId, spare, connection.toZone, connection.toZoneId);
    const signal = input.signalTypes.get(connection.type);
    const known = input.signalTypes.has(connection.type);
    const base = connectionSegmentBase(connection);
    const segments = branch ? branch.segments : connection.segments;
    const summary = segmentSummary(base, segments, input.physicalCableTypes);
    const status = effectiveInstallStatus(base, segments);
    const physical = effectivePhysicalType(base, segments);
    const local = isLocalCable(from.zone, to.zone, from.zoneId, to.zoneId);
    const toZone = zoneRecord(to.zoneId, to.zone);
    const fromZone = zoneRecord(from.zoneId, from.zone);
    const estimate = lengths && !branch ? lengths.estimate(connection) : null;
    const code = storedText(connection.code);
    return {
      id: branch ? `${connection.id}:branch:${branchKey(branch)}` : connection.id,
      connectionId: connection.id,
      branchId: branch ? branchKey(branch) : null,
      isBranchRow: branch !== null,
      spare,
      locked: connection.locked === true,
      code,
      codeNumber: codeNumber(code),
      signalType: connection.type,
      signalLabel: known ? signal.label : connection.type,
      signalColor: known ? signal.color : "#64748b",
      connector: known ? storedText(signal.connector) : "",
      maxLengthMeters: known ? numberOrNull(signal.maxLengthMeters) : null,
      fromConnector: connector(from),
      toConnector: connector(to),
      from,
      to,
      zone: to.zone,
      zoneCode: zoneCodeOf(toZone, to.zone),
      fromZoneCode: zoneCodeOf(fromZone, from.zone),
      toZoneCode: zoneCodeOf(toZone, to.zone),
      zoneFloorRank: floorRank.get(trimmed(toZone?.floor)) ?? 1e9,
      fromZone: from.zone,
      toZone: to.zone,
      fromZoneLabel: zoneLabel(from),
      toZoneLabel: zoneLabel(to),
      fromUniqueCode: from.uniqueCode,
      toUniqueCode: to.uniqueCode,
      fromPartNumber: from.partNumber,
      toPartNumber: to.partNumber,
      fromRackName: from.rackName,
      toRackName: to.rackName,
      distanceType: local ? "short" : "long",
      distanceLabel: local ? translate("Locale (Short)") : translate("Tra zone (Long)"),
      zoneRoute: local ? translate("{0} (locale)", [to.zone]) : `${from.zone} → ${to.zone}`,
      lengthMeters: numberOrNull(connection.lengthMeters),
      slackMeters: numberOrNull(connection.slackMeters),
      route: storedText(connection.route),
      estimatedLengthMeters: estimate?.estimatedLengthMeters ?? null,
      estimatedLengthLabel: estimate ? estimateLabel(estimate.estimatedLengthLabel, estimate.estimatedLengthMeters, estimate.sharedRouteName) : "—",
      installStatus: storedText(connection.installStatus),
      terminationStatus: storedText(connection.terminationStatus),
      testStatus: storedText(connection.testStatus),
      notes: storedText(connection.notes),
      revision: storedText(connection.revision),
      installer: storedText(connection.installer),
      hasSegmentOverrides: summary.hasOverrides,
      segmentRanges: summary.ranges,
      segmentsSummary: summary.summary,
      segmentsDetail: summary.detail,
      effectiveStatus: status.effectiveStatus,
      effectiveStatusLabel: status.effectiveStatus === MIXED ? translate("Misto") : stageLabel(status.effectiveStatus),
      physicalCableTypeLabel: physicalCableTypeLabel(input.physicalCableTypes, connection.physicalCableTypeId),
      effectivePhysicalTypeId: physical.effectiveTypeId === MIXED ? null : physical.effectiveTypeId,
      effectivePhysicalTypeLabel: physical.effectiveTypeId === MIXED ? translate("Misto") : physicalCableTypeLabel(input.physicalCableTypes, physical.effectiveTypeId),
      raw: connection,
    };
  };

  const rows: CableRow[] = [];
  for (const connection of input.connections) {
    rows.push(rowFor(connection, null));
    const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
    for (const branch of branches) if (isRecord(branch)) rows.push(rowFor(connection, branch));
  }
  return rows;
}

function estimateLabel(label: string, metres: number | null, via: string | null): string {
  if (metres === null) return label;
  return via ? `${label} ${translate("(via {0})", [via])}` : label;
}

// Cell text.

export function cellText(row: CableRow, column: CableColumn): string {
  switch (column.key) {
    case "from":
      return `${row.from.deviceLabel} · ${row.from.portLabel}`;
    case "to":
      return `${row.to.deviceLabel} · ${row.to.portLabel}`;
    case "segments":
      return row.segmentsDetail;
    case "effectiveStatus":
      return row.effectiveStatusLabel;
    case "effectivePhysicalType":
      return row.effectivePhysicalTypeLabel;
    case "fromZone":
      return row.fromZoneLabel;
    case "toZone":
      return row.toZoneLabel;
  }
  const value = (row as unknown as Record<string, unknown>)[column.edit?.field ?? column.key];
  if (column.edit?.kind === "select") {
    const stored = storedText(value);
    if (stored === "") return "";
    return stageOptions(column.edit.field as StageField).find((option) => option.value === stored)?.label ?? stored;
  }
  return storedText(value);
}

// Order and groups.

export type GroupBy = "none" | "zone" | "zoneRoute" | "rack" | "signalType" | "toDevice" | "installStatus";
export type SortDir = "asc" | "desc";

export type OrderedEntry = { kind: "group"; key: string; label: string; count: number } | { kind: "row"; row: CableRow };


function sortValue(row: CableRow, key: string): string | number | null {
  switch (key) {
    case "from":
      return row.from.deviceLabel;
    case "to":
      return row.to.deviceLabel;
    case "segments":
      return row.segmentsSummary;
  }
  const value = (row as unknown as Record<string, unknown>)[key];
  if (typeof value === "number" || value === null || value === undefined) return (value) ?? null;
  const column = columnByKey.get(key);
  return column ? cellText(row, column) : storedText(value);
}

const NUMERIC_KEYS: ReadonlySet<string> = new Set(["codeNumber", "lengthMeters", "slackMeters", "maxLengthMeters", "estimatedLengthMeters", "zoneFloorRank"]);

export function sortRows(rows: readonly CableRow[], sortKey = "codeNumber", direction: SortDir = "asc"): CableRow[] {
  const numeric = NUMERIC_KEYS.has(sortKey);
  const keyed = rows.map((row) => ({ row, value: sortValue(row, sortKey) }));
  keyed.sort((a, b) => (numeric ? Number(a.value ?? 0) - Number(b.value ?? 0) : compareNatural(String(a.value ?? ""), String(b.value ?? ""))));
  const sorted = keyed.map((entry) => entry.row);
  return direction === "desc" ? sorted.reverse() : sorted;
}

function groupOf(row: CableRow, groupBy: GroupBy): string {
  switch (groupBy) {
    case "zone":
      return row.zone || noZoneLabel();
    case "zoneRoute":
      return row.zoneRoute;
    case "rack":
      return row.fromRackName || translate("Nessun rack");
    case "signalType":
      return row.signalLabel;
    case "toDevice":
      return row.to.deviceLabel;
    case "installStatus":
      return row.installStatus ? stageLabel(row.installStatus) : translate("Non specificato");
    default:
      return "";
  }
}

/** Sorted rows, and with a grouping each group's header before its rows. */
export function orderedRows(rows: readonly CableRow[], groupBy: GroupBy = "none", sortKey = "codeNumber", direction: SortDir = "asc"): OrderedEntry[] {
  return groupedRows(sortRows(rows, sortKey, direction), groupBy);
}

/**
 * Rows already sorted, with a grouping each group's header before its rows. The sort is stable, so
 * filtering sorted rows keeps them as sorting the filtered ones would: the schedule sorts once and
 * filters at every keystroke.
 */
export function groupedRows(sorted: readonly CableRow[], groupBy: GroupBy = "none"): OrderedEntry[] {
  if (groupBy === "none") return sorted.map((row) => ({ kind: "row", row }));
  const groups = new Map<string, CableRow[]>();
  for (const row of sorted) {
    const key = groupOf(row, groupBy);
    const list = groups.get(key);
    if (list) list.push(row);
    else groups.set(key, [row]);
  }
  const entries = [...groups];
  if (groupBy === "zone" || groupBy === "zoneRoute") {
    const lowest = (list: readonly CableRow[]) => Math.min(...list.map((row) => row.codeNumber ?? Infinity));
    const rank = (list: readonly CableRow[]) => Math.min(...list.map((row) => row.zoneFloorRank));
    entries.sort(([aKey, a], [bKey, b]) => {
      const la = lowest(a);
      const lb = lowest(b);
      if (la !== lb) return la === Infinity ? 1 : lb === Infinity ? -1 : la - lb;
      return rank(a) - rank(b) || compareNatural(aKey, bKey);
    });
  } else entries.sort(([a], [b]) => compareNatural(a, b));
  return entries.flatMap(([label, list]) => [{ kind: "group" as const, key: label, label, count: list.length }, ...list.map((row) => ({ kind: "row" as const, row }))]);
}
