// The equipment schedule: one row per device, the devices of a kit counted in one row per kit
// product, with the table's search, column filters, sorting and the printed pages' split.
import { markForTranslation } from "../i18n";
import type { Floor, Rack, Zone } from "../model/catalogRecords";
import type { Device, DeviceType, KitInstance } from "../model/records";
import { compareNatural, compareNaturalKeys, naturalKey } from "./naturalOrder";
import { checkKits, kitFindingConcerns } from "./kits";
import { deviceHeat, type HeatLookups } from "./rackPower";

export type ScheduleStatus = "ok" | "incomplete" | "corrupt";

export interface ScheduleRow {
  id: string;
  kind: "device" | "kit";
  label: string;
  description: string;
  category: string;
  manufacturer: string;
  partNumber: string;
  zone: string;
  rackName: string;
  quantity: number;
  status: ScheduleStatus;
  heatWatts: number | null;
  btuPerHour: number | null;
  heatWattsLabel: string;
  btuPerHourLabel: string;
  productTypeId?: string | null;
  kitInstanceIds?: string[];
  completeCount?: number;
  incompleteCount?: number;
  roleSummary?: { role: string; expected: number; present: number }[];
  firstDeviceId?: string | null;
}

export type ColumnKey = "label" | "description" | "category" | "manufacturer" | "partNumber" | "quantity" | "zone" | "rackName" | "heatWattsLabel" | "btuPerHourLabel" | "id";

export interface ScheduleColumn {
  key: ColumnKey;
  /** Italian heading, translated when shown. */
  heading: string;
  width: number;
  shownByDefault: boolean;
}

export const SCHEDULE_COLUMNS: readonly ScheduleColumn[] = [
  { key: "label", heading: markForTranslation("Dispositivo"), width: 220, shownByDefault: true },
  { key: "description", heading: markForTranslation("Descrizione"), width: 220, shownByDefault: true },
  { key: "category", heading: markForTranslation("Categoria"), width: 140, shownByDefault: true },
  { key: "manufacturer", heading: markForTranslation("Produttore"), width: 140, shownByDefault: true },
  { key: "partNumber", heading: markForTranslation("Codice prodotto"), width: 150, shownByDefault: true },
  { key: "quantity", heading: markForTranslation("Quantità"), width: 90, shownByDefault: true },
  { key: "zone", heading: markForTranslation("Zona"), width: 130, shownByDefault: true },
  { key: "rackName", heading: markForTranslation("Rack"), width: 140, shownByDefault: true },
  { key: "heatWattsLabel", heading: markForTranslation("Potenza (W)"), width: 110, shownByDefault: false },
  { key: "btuPerHourLabel", heading: markForTranslation("BTU/h"), width: 110, shownByDefault: false },
  { key: "id", heading: markForTranslation("ID"), width: 160, shownByDefault: false },
];

export const DEFAULT_VISIBLE_COLUMNS: ReadonlySet<ColumnKey> = new Set(SCHEDULE_COLUMNS.filter((column) => column.shownByDefault).map((column) => column.key));

export const ROWS_PER_PAGE = 40;

export const NO_PRODUCT_TYPE_KEY = "__no-product-type__:";

export interface ScheduleInput {
  devices: readonly Device[];
  kitInstances: readonly KitInstance[];
  racks: readonly Rack[];
  zonesCatalog: readonly Zone[];
  floorsCatalog: readonly Floor[];
  getEffectiveDeviceType(device: Device): DeviceType | null | undefined;
  getDeviceType(typeId: string): DeviceType | null | undefined;
  zoneLabelWithFloorCode(device: Device, zones: readonly Zone[], floors: readonly Floor[]): string;
  /** "Kit non disponibile ({0})", already translated, with the product type id in place of {0}. */
  unavailableKitLabel(productTypeId: string): string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

const listed = (kit: KitInstance, deviceId: string) => Array.isArray(kit.components) && kit.components.some((component) => component?.deviceId === deviceId);

export function buildEquipmentScheduleRows(input: ScheduleInput): ScheduleRow[] {
  const { devices, kitInstances, racks } = input;
  const kitsById = new Map(kitInstances.filter((kit) => typeof kit?.id === "string").map((kit) => [kit.id, kit]));
  const rackNames = new Map(racks.map((rack) => [rack.id, rack.name]));
  const lookups: HeatLookups = { getDeviceType: input.getDeviceType, getEffectiveDeviceType: input.getEffectiveDeviceType };
  const rows: ScheduleRow[] = [];
  for (const device of devices) {
    const kitId = typeof device.kitInstanceId === "string" && device.kitInstanceId !== "" ? device.kitInstanceId : null;
    const kit = kitId === null ? undefined : kitsById.get(kitId);
    if (kit && listed(kit, device.id)) continue;
    const type = input.getEffectiveDeviceType(device);
    const heat = deviceHeat(device, lookups);
    rows.push({
      id: device.id,
      kind: "device",
      label: device.label,
      description: text(type?.description),
      category: text(type?.category),
      manufacturer: text(type?.manufacturer),
      partNumber: text(type?.partNumber),
      zone: input.zoneLabelWithFloorCode(device, input.zonesCatalog, input.floorsCatalog),
      rackName: typeof device.rackId === "string" ? (rackNames.get(device.rackId) ?? "") : "",
      quantity: 1,
      status: kitId !== null ? "corrupt" : "ok",
      heatWatts: heat.heatWatts,
      btuPerHour: heat.btuPerHour,
      heatWattsLabel: heat.heatWatts === null ? "" : `${heat.heatWatts} W`,
      btuPerHourLabel: heat.btuPerHour === null ? "" : `${Math.round(heat.btuPerHour)} BTU/h`,
    });
  }

  const groups = new Map<string, KitInstance[]>();
  for (const kit of kitInstances) {
    if (typeof kit?.id !== "string") continue;
    const key = typeof kit.productTypeId === "string" && kit.productTypeId !== "" ? kit.productTypeId : `${NO_PRODUCT_TYPE_KEY}${kit.id}`;
    groups.set(key, [...(groups.get(key) ?? []), kit]);
  }
  const findings = checkKits(devices, kitInstances);
  for (const [key, instances] of groups) {
    const first = instances[0]!;
    const productTypeId = typeof first.productTypeId === "string" && first.productTypeId !== "" ? first.productTypeId : null;
    const product = productTypeId === null ? null : input.getDeviceType(productTypeId);
    const components = instances.flatMap((kit) => (Array.isArray(kit.components) ? kit.components : []));
    const isComplete = (kit: KitInstance) => (Array.isArray(kit.components) ? kit.components : []).every((component) => typeof component?.deviceId === "string" && component.deviceId !== "");
    const completeCount = instances.filter(isComplete).length;
    const roles = new Map<string, { role: string; expected: number; present: number }>();
    for (const component of components) {
      const role = text(component?.role);
      const entry = roles.get(role) ?? { role, expected: 0, present: 0 };
      entry.expected += 1;
      if (typeof component?.deviceId === "string" && component.deviceId !== "") entry.present += 1;
      roles.set(role, entry);
    }
    const firstWithDevice = components.find((component) => typeof component?.deviceId === "string" && component.deviceId !== "");
    const ids = instances.map((kit) => kit.id);
    const corrupt = findings.some((finding) => ids.some((id) => kitFindingConcerns(finding, id)));
    rows.push({
      id: `kit-product:${key}`,
      kind: "kit",
      label: product ? product.name : input.unavailableKitLabel(productTypeId ?? first.id),
      description: text(product?.description),
      category: text(product?.category),
      manufacturer: text(product?.manufacturer),
      partNumber: text(product?.partNumber),
      zone: "",
      rackName: "",
      quantity: instances.length,
      status: corrupt ? "corrupt" : completeCount < instances.length ? "incomplete" : "ok",
      heatWatts: null,
      btuPerHour: null,
      heatWattsLabel: "",
      btuPerHourLabel: "",
      productTypeId,
      kitInstanceIds: ids,
      completeCount,
      incompleteCount: instances.length - completeCount,
      roleSummary: [...roles.values()],
      firstDeviceId: firstWithDevice?.deviceId ?? null,
    });
  }
  return rows;
}

/** What a cell shows and what filters compare: the value as text, "—" when empty. */
export function cellText(row: ScheduleRow, key: ColumnKey): string {
  const value = row[key];
  const shown = value === null || value === undefined ? "" : String(value);
  return shown === "" ? "—" : shown;
}

/** Per column, the accepted cell texts; a column without entry is unfiltered. */
export type ColumnFilters = Readonly<Partial<Record<ColumnKey, ReadonlySet<string>>>>;

const SEARCHED: readonly ColumnKey[] = ["label", "description", "category", "manufacturer", "partNumber", "zone", "rackName"];

export function filterScheduleRows(rows: readonly ScheduleRow[], search: string, filters: ColumnFilters): ScheduleRow[] {
  const needle = search.trim().toLowerCase();
  return rows.filter((row) => {
    if (needle !== "") {
      const inFields = SEARCHED.some((key) => String(row[key] ?? "").toLowerCase().includes(needle));
      const inRoles = row.kind === "kit" && (row.roleSummary ?? []).some((entry) => entry.role.toLowerCase().includes(needle));
      if (!inFields && !inRoles) return false;
    }
    for (const [key, accepted] of Object.entries(filters) as [ColumnKey, ReadonlySet<string> | undefined][]) {
      if (accepted && !accepted.has(cellText(row, key))) return false;
    }
    return true;
  });
}

/** Numbers numerically (a non-number as 0) when either side is one; otherwise natural Italian order. */
export function compareCells(a: string | number | null | undefined, b: string | number | null | undefined): number {
  if (typeof a === "number" || typeof b === "number") return (typeof a === "number" ? a : 0) - (typeof b === "number" ? b : 0);
  return compareNatural(a ?? "", b ?? "");
}

export function sortScheduleRows(rows: readonly ScheduleRow[], key: ColumnKey, direction: "asc" | "desc"): ScheduleRow[] {
  // Each text split into its runs once, not again in every comparison.
  const entries = rows.map((row) => {
    const value = row[key] as string | number | null | undefined;
    return { row, value, runs: typeof value === "number" ? null : naturalKey(value ?? "") };
  });
  entries.sort((a, b) => (a.runs === null || b.runs === null ? compareCells(a.value, b.value) : compareNaturalKeys(a.runs, b.runs)));
  const sorted = entries.map((entry) => entry.row);
  return direction === "asc" ? sorted : sorted.reverse();
}

/** The distinct cell texts of a column over all rows, in natural order. */
export function columnValues(rows: readonly ScheduleRow[], key: ColumnKey): string[] {
  return [...new Set(rows.map((row) => cellText(row, key)))].sort(compareNatural);
}

/** Toggles one value, starting from every value when the column is unfiltered; all accepted removes the filter. */
export function toggleFilterValue(filters: ColumnFilters, key: ColumnKey, value: string, allValues: readonly string[]): ColumnFilters {
  const accepted = new Set(filters[key] ?? allValues);
  if (accepted.has(value)) accepted.delete(value);
  else accepted.add(value);
  const next: Partial<Record<ColumnKey, ReadonlySet<string>>> = { ...filters };
  if (allValues.every((entry) => accepted.has(entry))) delete next[key];
  else next[key] = accepted;
  return next;
}

/** Heading `moved` dropped on heading `target`: it goes just before it. */
export function moveColumn(order: readonly ColumnKey[], moved: ColumnKey, target: ColumnKey): ColumnKey[] {
  if (moved === target) return [...order];
  const without = order.filter((key) => key !== moved);
  const at = without.indexOf(target);
  if (at < 0) return [...order];
  return [...without.slice(0, at), moved, ...without.slice(at)];
}

/** The printed pages: every row in build order, 40 a page; none without rows. */
export function schedulePages(rows: readonly ScheduleRow[]): ScheduleRow[][] {
  const pages: ScheduleRow[][] = [];
  for (let start = 0; start < rows.length; start += ROWS_PER_PAGE) pages.push(rows.slice(start, start + ROWS_PER_PAGE));
  return pages;
}

/** The printed columns (the default ones, in the default order) with their widths in percent. */
export function printedColumns(): { key: ColumnKey; heading: string; percent: number }[] {
  const columns = SCHEDULE_COLUMNS.filter((column) => DEFAULT_VISIBLE_COLUMNS.has(column.key));
  const total = columns.reduce((sum, column) => sum + (column.width || 120), 0);
  return columns.map((column) => ({ key: column.key, heading: column.heading, percent: ((column.width || 120) / total) * 100 }));
}
