// The schedule view's own rules over the rows of cableColumns.ts: search, column value filters,
// saved views and colour rules kept in the browser, the bulk actions (once per cable, not per
// row: a branched cable has several rows) and the reading of typed numbers. Plain TypeScript.
import { markForTranslation, parseNumber, translate } from "../../i18n";
import { hyphenated, safeFileName } from "../../exports/fileNames";
import { arePortsCompatible } from "../../library/signalTypes";
import type { Connection, Device, Port } from "../../model/records";
import { portKey, usedPortKeys } from "../../utils/endpoints";
import { portDisplayNames } from "../../utils/portDisplay";
import { compareNatural } from "../../utils/naturalOrder";
import { MIXED } from "../../utils/workStages";
import { CABLE_COLUMNS, cellText, filterFields, RULE_COLORS, type CableColumn, type CableRow, type GroupBy, type RowRule, type RuleEffect } from "./cableColumns";

/** The text a column filter lists for an empty cell. */
export const EMPTY_CELL = "—";

export const GROUP_OPTIONS: readonly { value: GroupBy; label: string }[] = [
  { value: "none", label: markForTranslation("Nessuno") },
  { value: "zone", label: markForTranslation("Zona") },
  { value: "zoneRoute", label: markForTranslation("Tratta (zona → zona)") },
  { value: "rack", label: markForTranslation("Rack (origine)") },
  { value: "signalType", label: markForTranslation("Tipo cavo") },
  { value: "toDevice", label: markForTranslation("Destinazione") },
  { value: "installStatus", label: markForTranslation("Stato posa") },
];

const GROUP_VALUES: ReadonlySet<string> = new Set(GROUP_OPTIONS.map((option) => option.value));
const isGroupBy = (value: unknown): value is GroupBy => typeof value === "string" && GROUP_VALUES.has(value);

export const DEFAULT_VISIBLE_COLUMNS: readonly string[] = CABLE_COLUMNS.filter((column) => column.shownByDefault).map((column) => column.key);

// Search and column filters.

// Rows are rebuilt whenever their cable changes, so what is read from a row once holds for its life:
// each keystroke and filter change then reads prepared texts instead of making them again.
const haystacks = new WeakMap<CableRow, string>();
const filterTexts = new WeakMap<CableRow, Map<string, string>>();

/** The searched texts of a row, lower-cased, one per line (a typed search holds no line break). */
function haystackOf(row: CableRow): string {
  let text = haystacks.get(row);
  if (text === undefined) {
    text = [row.code, row.from.deviceLabel, row.to.deviceLabel, row.fromZone, row.toZone, row.fromUniqueCode, row.toUniqueCode, row.signalLabel, row.notes].join("\n").toLowerCase();
    haystacks.set(row, text);
  }
  return text;
}

/** Makes the rows' search texts ahead of the first keystroke. */
export function prepareSearch(rows: readonly CableRow[]): void {
  for (const row of rows) haystackOf(row);
}

export function searchRows(rows: readonly CableRow[], query: string): CableRow[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return [...rows];
  return rows.filter((row) => haystackOf(row).includes(wanted));
}

/** A cell's text as the column filter lists it. */
export function filterCellText(row: CableRow, column: CableColumn): string {
  let texts = filterTexts.get(row);
  if (!texts) {
    texts = new Map();
    filterTexts.set(row, texts);
  }
  let text = texts.get(column.key);
  if (text === undefined) {
    text = cellText(row, column) || EMPTY_CELL;
    texts.set(column.key, text);
  }
  return text;
}

/** Per column key the cell texts allowed; a column without an entry is not filtered. */
export type ColumnFilters = Readonly<Record<string, ReadonlySet<string>>>;

const columnByKey = new Map(CABLE_COLUMNS.map((column) => [column.key, column]));

export function applyColumnFilters(rows: readonly CableRow[], filters: ColumnFilters): CableRow[] {
  const active = Object.entries(filters).flatMap(([key, allowed]) => {
    const column = columnByKey.get(key);
    return column ? [{ column, allowed }] : [];
  });
  if (active.length === 0) return [...rows];
  return rows.filter((row) => active.every(({ column, allowed }) => allowed.has(filterCellText(row, column))));
}

/** The distinct cell texts of a column over all rows, in natural order. */
export function filterValues(rows: readonly CableRow[], column: CableColumn): string[] {
  return [...new Set(rows.map((row) => filterCellText(row, column)))].sort(compareNatural);
}

/** The filters with a column's set replaced; null, or a set holding every value, removes the filter. */
export function withColumnFilter(filters: ColumnFilters, key: string, allowed: ReadonlySet<string> | null, allValues: readonly string[]): ColumnFilters {
  const next: Record<string, ReadonlySet<string>> = { ...filters };
  if (allowed === null || allValues.every((value) => allowed.has(value))) delete next[key];
  else next[key] = allowed;
  return next;
}

/** The search, then the column filters: the rows the table, the exports and the selection work on. */
export function visibleRows(rows: readonly CableRow[], query: string, filters: ColumnFilters): CableRow[] {
  return applyColumnFilters(searchRows(rows, query), filters);
}

// Bulk actions.

/** The cables behind the rows, each once, in row order. */
export function distinctCableIds(rows: readonly CableRow[]): string[] {
  return [...new Set(rows.map((row) => row.connectionId))];
}

/** The slack each cable gets from "+Δ a tutti": once per cable, an empty slack counting as 0; none for zero or no number. */
export function slackDeltaPatches(rows: readonly CableRow[], delta: number): { id: string; slackMeters: number }[] {
  if (!Number.isFinite(delta) || delta === 0) return [];
  const seen = new Set<string>();
  const patches: { id: string; slackMeters: number }[] = [];
  for (const row of rows) {
    if (seen.has(row.connectionId)) continue;
    seen.add(row.connectionId);
    // Rounded to a tenth of a millimetre: 1.1 + 2.2 must not store 3.3000000000000003.
    patches.push({ id: row.connectionId, slackMeters: Math.round(((row.slackMeters ?? 0) + delta) * 10000) / 10000 });
  }
  return patches;
}

/**
 * What a typed length or slack stores: a number of 0 or more (the interface language's decimal
 * sign), null for an empty field, undefined (keep the value) for anything else.
 */
export function typedMetres(text: string): number | null | undefined {
  if (text.trim() === "") return null;
  const parsed = parseNumber(text);
  if (parsed === "") return undefined;
  const value = Number(parsed);
  return value >= 0 ? value : undefined;
}

/** The amount typed for "+Δ a tutti" (NaN when it is no number). */
export function typedDelta(text: string): number {
  const parsed = parseNumber(text);
  return parsed === "" ? NaN : Number(parsed);
}

// Exports.

/** The file name of an export: the document type hyphenated and lower-cased, "listato-cavi" when empty. */
export function scheduleFileName(documentType: string, extension: "csv" | "xlsx" | "pdf"): string {
  return `${safeFileName(hyphenated(documentType).toLowerCase()) || "listato-cavi"}.${extension}`;
}

// New cables.

export interface FreePort {
  deviceId: string;
  deviceLabel: string;
  portId: string;
  portLabel: string;
  portType: string;
}

/** Every port no cable uses, with its display name, device by device in project order. */
export function freePorts(devices: readonly Device[], connections: readonly Connection[], portsOf: (device: Device) => readonly Port[]): FreePort[] {
  const used = usedPortKeys(connections);
  return devices.flatMap((device) =>
    portDisplayNames(portsOf(device))
      .filter((entry) => !used.has(portKey(device.id, entry.id)))
      .map((entry) => ({ deviceId: device.id, deviceLabel: device.label, portId: entry.id, portLabel: entry.display, portType: entry.port.type })),
  );
}

/** The ports a picker lists: matching the search on device or port, for a destination only other devices' compatible ones. */
export function pickablePorts(ports: readonly FreePort[], query: string, source: FreePort | null): FreePort[] {
  const wanted = query.trim().toLowerCase();
  return ports.filter(
    (port) =>
      (wanted === "" || port.deviceLabel.toLowerCase().includes(wanted) || port.portLabel.toLowerCase().includes(wanted)) &&
      (source === null || (port.deviceId !== source.deviceId && arePortsCompatible(source.portType, port.portType))),
  );
}

// Spare cables.

export const MAX_SPARE_QUANTITY = 100;

/** The quantity of spare cables typed, or the message why it cannot be used. */
export function spareQuantity(text: string): { ok: true; quantity: number } | { ok: false; message: string } {
  const trimmed = text.trim();
  const value = /^\d+$/.test(trimmed) ? Number(trimmed) : NaN;
  if (Number.isInteger(value) && value >= 1 && value <= MAX_SPARE_QUANTITY) return { ok: true, quantity: value };
  return { ok: false, message: translate("La quantità deve essere un numero da 1 a {0}.", [String(MAX_SPARE_QUANTITY)]) };
}

// Phones.

export type PhoneStatusFilter = "all" | "da_posare" | "posato" | typeof MIXED | "none";

export function phoneStatusMatches(row: CableRow, filter: PhoneStatusFilter): boolean {
  if (filter === "all") return true;
  if (filter === "none") return row.effectiveStatus === "";
  return row.effectiveStatus === filter;
}

// Browser storage: saved views and colour rules, not part of the project.

export const VIEWS_KEY = "av-schematic-cable-list-views";
export const RULES_KEY = "av-schematic-cable-list-row-rules";

export interface CableListView {
  id: string;
  name: string;
  visibleColumns: string[];
  groupBy: GroupBy;
}

export const BUILTIN_VIEWS: readonly CableListView[] = [
  {
    id: "view-installazione",
    name: markForTranslation("Installazione"),
    visibleColumns: ["code", "from", "to", "fromZone", "toZone", "route", "lengthMeters", "slackMeters", "installStatus"],
    groupBy: "zoneRoute",
  },
  { id: "view-collaudo", name: markForTranslation("Collaudo"), visibleColumns: ["code", "from", "to", "terminationStatus", "testStatus", "notes"], groupBy: "none" },
  {
    id: "view-engineering",
    name: "Engineering",
    visibleColumns: ["code", "signalLabel", "connector", "from", "to", "fromZone", "toZone", "distanceLabel", "lengthMeters"],
    groupBy: "signalType",
  },
  { id: "view-etichette", name: markForTranslation("Etichette"), visibleColumns: ["code", "from", "to"], groupBy: "none" },
  { id: "view-revisione", name: markForTranslation("Revisione"), visibleColumns: ["code", "from", "to", "revision", "installer", "notes"], groupBy: "none" },
];

const BUILTIN_IDS: ReadonlySet<string> = new Set(BUILTIN_VIEWS.map((view) => view.id));

/** A view's name as shown: the built-ins in the interface language, the user's as typed. */
export function viewName(view: CableListView): string {
  // i18n-marked: the names of BUILTIN_VIEWS
  return BUILTIN_IDS.has(view.id) ? translate(view.name) : view.name;
}

function readList(storage: Storage | null, key: string): unknown[] | null {
  try {
    const text = storage?.getItem(key);
    if (text === null || text === undefined) return null;
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

/** Keeps a list in the browser; a refusing store leaves the list in memory only. */
export function writeList(storage: Storage | null, key: string, list: readonly unknown[]): void {
  try {
    storage?.setItem(key, JSON.stringify(list));
  } catch {
    // Private mode or a full store: the lists stay in memory.
  }
}

const isText = (value: unknown): value is string => typeof value === "string";

/** The stored views; nothing stored or an unreadable store counts as the built-ins. */
export function readViews(storage: Storage | null): CableListView[] {
  const list = readList(storage, VIEWS_KEY);
  if (list === null) return BUILTIN_VIEWS.map((view) => ({ ...view, visibleColumns: [...view.visibleColumns] }));
  return list.flatMap((entry) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { id, name, visibleColumns, groupBy } = entry as Record<string, unknown>;
    if (!isText(id) || !isText(name) || !Array.isArray(visibleColumns)) return [];
    return [{ id, name, visibleColumns: visibleColumns.filter(isText), groupBy: isGroupBy(groupBy) ? groupBy : "none" }];
  });
}

/** The list with the view added, or replacing the one with its id. */
export function withView(views: readonly CableListView[], view: CableListView): CableListView[] {
  const at = views.findIndex((entry) => entry.id === view.id);
  return at < 0 ? [...views, view] : views.map((entry, i) => (i === at ? view : entry));
}

export interface StoredRowRule extends RowRule {
  id: string;
  operator: "equals" | "contains";
  effect: RuleEffect;
}

const EFFECTS: ReadonlySet<string> = new Set(["underline", "fill", "text"]);

export function readRules(storage: Storage | null): StoredRowRule[] {
  return parseRules(readList(storage, RULES_KEY) ?? []);
}

/** Stored rules read leniently: entries without an id or a field are left out. */
export function parseRules(list: readonly unknown[]): StoredRowRule[] {
  return list.flatMap((entry) => {
    if (typeof entry !== "object" || entry === null) return [];
    const rule = entry as Record<string, unknown>;
    if (!isText(rule.id) || !isText(rule.field)) return [];
    return [
      {
        id: rule.id,
        field: rule.field,
        operator: rule.operator === "contains" ? "contains" : "equals",
        value: isText(rule.value) ? rule.value : "",
        color: isText(rule.color) ? rule.color : RULE_COLORS[0]!.value,
        effect: isText(rule.effect) && EFFECTS.has(rule.effect) ? (rule.effect as RuleEffect) : "underline",
        enabled: rule.enabled !== false,
      },
    ];
  });
}

const isSelectField = (key: string) => filterFields().find((field) => field.key === key)?.kind === "select";

/** "+ Nuova regola": the first rule field, red, underline, enabled, no value yet. */
export function newRule(now: number): StoredRowRule {
  const field = filterFields()[0]!.key;
  return { id: `rule-${now}`, field, operator: isSelectField(field) ? "equals" : "contains", value: "", color: RULE_COLORS[0]!.value, effect: "underline", enabled: true };
}

/** A rule on another field: its value cleared, select fields always comparing for equality. */
export function withRuleField(rule: StoredRowRule, field: string): StoredRowRule {
  return { ...rule, field, value: "", operator: isSelectField(field) ? "equals" : rule.operator };
}

/** The inline style a matching rule gives each cell of its row (a tint, so the text stays legible). */
export function ruleCellStyle(rule: RowRule | null): Record<string, string> {
  if (!rule) return {};
  if (rule.effect === "fill") return { background: `${rule.color}40` };
  if (rule.effect === "text") return { color: rule.color };
  return { borderBottom: `3px solid ${rule.color}` };
}
