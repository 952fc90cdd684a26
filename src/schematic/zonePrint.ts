// The schematic printed zone by zone: which zones print, their cable-type groups, the readability
// analysis (which zones would be too small on one page, which print areas could replace them), the
// default answers, and the plan that prints each zone on one page, on tiles (per group if asked) or
// through print areas, with cover, index and page numbers. Plain TypeScript: layouts are passed in.
import type { Connection, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import type { FlaggedZone } from "../exports/zoneReadability";
import { planSheets, type Plan, type PlanOptions, type PlanWarning, type Region, type Sheet } from "../sheets/planner";
import { growRect, type Rect } from "../sheets/types";
import { coverIndexPlan } from "../pdf/furniture/coverIndex";
import { markForTranslation, translate } from "../i18n";
import { rowsWithConnections, zoneRows, type ZoneRow } from "../utils/zones";
import { codeLabelRect, deviceRect, drawingContent, schematicPlanOptions, schematicRegion, type DrawingContent, type SchematicDrawing } from "./printRegions";
import { sheetIndexLabel, type SchematicPrintInputs } from "./printSheets";

export const DENSE_CABLES = 40;
const BORDERLINE = 1.25;
const AVOID_GROWTH = 10;
const INSIDE_EPS = 1e-6;
const FULL_TITLE = "System Schematic";

// ---- Cable-type groups ----

export const CABLE_GROUPS = [
  {
    id: "av",
    label: markForTranslation("Audio/Video"),
    types: ["audio", "speaker", "speaker-terminal", "video", "dante", "rca", "composite", "sdi", "displayport", "vga", "euroblock", "jack", "toslink", "spdif", "antenna", "rf-coax"],
  },
  { id: "data", label: markForTranslation("Rete/Dati"), types: ["lan", "optical", "sfp", "usb", "control", "serial", "knx", "dali", "relay", "phone", "starlink"] },
  { id: "power", label: markForTranslation("Alimentazione"), types: ["power", "iec-c14", "iec-c20", "powercon"] },
  { id: "other", label: markForTranslation("Altri segnali"), types: [] },
] as const;

export type CableGroupId = "av" | "data" | "power" | "other";

const groupOfType = new Map<string, CableGroupId>();
for (const group of CABLE_GROUPS) for (const type of group.types as readonly string[]) groupOfType.set(type, group.id);

export function cableGroupOf(cable: Pick<Connection, "type">): CableGroupId {
  return (typeof cable.type === "string" ? groupOfType.get(cable.type) : undefined) ?? "other";
}

/** The translated label of a group. */
export function cableGroupLabel(id: string): string {
  const label = CABLE_GROUPS.find((group) => group.id === id)?.label;
  // i18n-marked: the labels of CABLE_GROUPS
  return label ? translate(label) : id;
}

export interface CableGroupCount {
  id: CableGroupId;
  label: string;
  count: number;
}

/** The groups of a cable list that are present, with their counts, in table order. */
export function cableGroups(cables: readonly Pick<Connection, "type">[]): CableGroupCount[] {
  const counts = new Map<CableGroupId, number>();
  for (const cable of cables) {
    const id = cableGroupOf(cable);
    counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return CABLE_GROUPS.filter((group) => counts.has(group.id)).map((group) => ({ id: group.id, label: cableGroupLabel(group.id), count: counts.get(group.id)! }));
}

/** The cables of one group and the devices they touch (from, to and branch ends). */
export function groupSubset(content: DrawingContent, groupId: string): DrawingContent {
  const cables = content.cables.filter((cable) => cableGroupOf(cable) === groupId);
  const touched = new Set<string>();
  for (const cable of cables) for (const id of cableEnds(cable)) touched.add(id);
  return { drawing: content.drawing, devices: content.devices.filter((entry) => touched.has(entry.device.id)), cables };
}

function cableEnds(cable: Connection): string[] {
  const ends: string[] = [];
  if (typeof cable.fromDeviceId === "string") ends.push(cable.fromDeviceId);
  if (typeof cable.toDeviceId === "string") ends.push(cable.toDeviceId);
  const branches = (cable as { branches?: unknown }).branches;
  if (Array.isArray(branches)) for (const branch of branches) if (branch && typeof (branch as { deviceId?: unknown }).deviceId === "string") ends.push((branch as { deviceId: string }).deviceId);
  return ends;
}

// ---- Zone rows and drawings ----

/** The listed rows (in row order); else the rows holding a cable of their zone, or every row when none does. */
export function zoneRowsToPrint(inputs: Pick<SchematicPrintInputs, "devices" | "connections" | "zones">, zoneKeys: readonly string[] | null | undefined): ZoneRow[] {
  const rows = zoneRows(inputs.devices, inputs.zones);
  if (zoneKeys) return rows.filter((row) => zoneKeys.includes(row.key));
  return rowsWithConnections(rows, inputs.devices, inputs.connections);
}

export interface ZoneDrawing extends SchematicDrawing {
  kind: "zone" | "full";
  zoneLabel: string | null;
  zoneKey: string | null;
  groupId: string | null;
  area: PrintArea | null;
}

export function zoneDrawing(row: ZoneRow, groupId: string | null = null): ZoneDrawing {
  return {
    key: groupId ? `zone:${row.key}|${groupId}` : `zone:${row.key}`,
    title: groupId ? translate("{0} — {1}", [row.label, cableGroupLabel(groupId)]) : row.label,
    kind: "zone",
    filter: [row.key],
    only: null,
    zoneLabel: row.label,
    zoneKey: row.key,
    groupId,
    area: null,
  };
}

/** An area with a device list shows those devices; one without shows the whole schematic. */
export function printAreaDrawing(area: PrintArea, projectName: string, inCheck = false): ZoneDrawing {
  if (Array.isArray(area.deviceIds)) {
    return { key: `area:${area.id}`, title: area.name, kind: "full", filter: null, only: new Set(area.deviceIds as string[]), zoneLabel: null, zoneKey: null, groupId: null, area };
  }
  return { key: "full", title: inCheck ? "" : projectName.trim() || FULL_TITLE, kind: "full", filter: null, only: null, zoneLabel: null, zoneKey: null, groupId: null, area: null };
}

function contentOf(inputs: SchematicPrintInputs, drawing: ZoneDrawing): DrawingContent {
  const content = drawingContent(drawing, inputs.devices, inputs.connections, inputs.zones);
  return drawing.groupId ? groupSubset(content, drawing.groupId) : content;
}

// ---- Regions and estimates ----

export interface LaidOut {
  drawing: ZoneDrawing;
  content: DrawingContent;
  rects: Map<string, Rect>;
  routes: CableRoute[];
}

/** The zone's region: its schematic region, avoiding every block grown by 10, without overlap. */
export function zoneRegion(content: DrawingContent, routes: readonly CableRoute[] | null, inputs: Pick<SchematicPrintInputs, "sizeOf" | "cableTextScale">): Region {
  const region = schematicRegion({ content, routes, sizeOf: inputs.sizeOf, cableTextScale: inputs.cableTextScale });
  return { ...region, avoid: content.devices.map((entry) => growRect(deviceRect(entry, inputs.sizeOf), AVOID_GROWTH)), scaling: { overlap: 0 } };
}

function largestOf(rects: Iterable<Rect>): number {
  let largest = 0;
  for (const r of rects) largest = Math.max(largest, r.w, r.h);
  return largest;
}

/** The options zone plans use: A3, orientation chosen, the title block's variant, readable. */
export function zonePlanOptions(inputs: SchematicPrintInputs, largestDevice: number, minTextMm: number, fit: "readable" | "one-page" = "readable"): PlanOptions {
  const options = schematicPlanOptions({
    paper: "A3",
    orientation: "auto",
    titleBlockVariant: inputs.titleBlockVariant,
    onePage: fit === "one-page",
    readability: true,
    minTextMm,
    labelScale: inputs.labelScale,
    cableTextScale: inputs.cableTextScale,
    largestDevice,
    overview: "auto",
  });
  return { ...options, idPrefix: "S", portTypes: inputs.portTypes ?? { get: (id: string) => ({ color: "#64748b", label: id }) } };
}

export interface ZoneEstimate {
  tiles: number;
  split: boolean;
  cutDevices: number;
  /** The single sheet's reference text height and scale. */
  textMm: number | null;
  scale: number;
}

export function zoneEstimate(inputs: SchematicPrintInputs, content: DrawingContent, rects: ReadonlyMap<string, Rect>, routes: readonly CableRoute[] | null, minTextMm: number): ZoneEstimate {
  const region = zoneRegion(content, routes, inputs);
  const largest = largestOf(rects.values());
  const readable = planSheets([region], zonePlanOptions(inputs, largest, minTextMm));
  const details = readable.sheets.filter((sheet) => sheet.kind === "detail").length;
  const cut = readable.warnings.find((warning) => warning.code === "device-cut");
  const single = planSheets([region], zonePlanOptions(inputs, largest, minTextMm, "one-page")).sheets[0];
  return { tiles: Math.max(1, details), split: details > 0, cutDevices: cut?.count ?? 0, textMm: single?.textMm ?? null, scale: single?.scale ?? 0 };
}

// ---- Readability ----

export interface ReadabilityAreas {
  covered: boolean;
  areaIds: string[];
  areaNames: string[];
  nearCount: number;
}

export interface ReadabilityRow {
  rowKey: string;
  label: string;
  tiles: number;
  textMm: number | null;
  connectionCount: number;
  groups: CableGroupCount[];
  dense: boolean;
  cutDevices: number;
  areas: ReadabilityAreas | null;
}

export type AnalysisLayout = (content: DrawingContent, key: string) => Promise<CableRoute[]>;
export type PlanLayout = (content: DrawingContent, key: string, progress: { before: number; total: number }) => Promise<CableRoute[]>;

export interface AnalyseOptions {
  zoneKeys?: readonly string[] | null;
  layout: AnalysisLayout;
  shouldCancel?: () => boolean;
  minTextMm?: number;
}

const rectsOf = (content: DrawingContent, inputs: Pick<SchematicPrintInputs, "sizeOf">) => new Map(content.devices.map((entry) => [entry.device.id, deviceRect(entry, inputs.sizeOf)]));

const inside = (inner: Rect, outer: Rect) =>
  inner.x >= outer.x - INSIDE_EPS && inner.y >= outer.y - INSIDE_EPS && inner.x + inner.w <= outer.x + outer.w + INSIDE_EPS && inner.y + inner.h <= outer.y + outer.h + INSIDE_EPS;
const pointInside = (p: { x: number; y: number }, r: Rect) => p.x >= r.x - INSIDE_EPS && p.y >= r.y - INSIDE_EPS && p.x <= r.x + r.w + INSIDE_EPS && p.y <= r.y + r.h + INSIDE_EPS;
const areaRect = (area: PrintArea): Rect => ({ x: area.x, y: area.y, w: area.width, h: area.height });

/** Zones that would print too small on one page, with their groups and the print areas that could replace them; null when cancelled. */
export async function analyseZones(inputs: SchematicPrintInputs, options: AnalyseOptions): Promise<ReadabilityRow[] | null> {
  const minTextMm = options.minTextMm ?? 2;
  const cancelled = () => options.shouldCancel?.() === true;
  const cache = new Map<string, Promise<CableRoute[]>>();
  // Each drawing is laid out at most once per call.
  const routesOf = (content: DrawingContent) => {
    let routes = cache.get(content.drawing.key);
    if (!routes) {
      routes = options.layout(content, content.drawing.key);
      cache.set(content.drawing.key, routes);
    }
    return routes;
  };

  const rows: ReadabilityRow[] = [];
  const zoneContents = new Map<string, DrawingContent>();
  for (const row of zoneRowsToPrint(inputs, options.zoneKeys)) {
    if (cancelled()) return null;
    const content = contentOf(inputs, zoneDrawing(row));
    if (content.devices.length === 0) continue;
    const rects = rectsOf(content, inputs);
    let estimate = zoneEstimate(inputs, content, rects, null, minTextMm);
    const minScale = zonePlanOptions(inputs, 0, minTextMm).minScale;
    if (!estimate.split && estimate.scale < BORDERLINE * minScale) estimate = zoneEstimate(inputs, content, rects, await routesOf(content), minTextMm);
    if (!estimate.split) continue;
    const groups = cableGroups(content.cables);
    zoneContents.set(row.key, content);
    rows.push({
      rowKey: row.key,
      label: row.label,
      tiles: estimate.tiles,
      textMm: estimate.textMm,
      connectionCount: content.cables.length,
      groups,
      dense: content.cables.length >= DENSE_CABLES && groups.length > 1,
      cutDevices: estimate.cutDevices,
      areas: null,
    });
  }
  if (rows.length === 0 || inputs.printAreas.length === 0) return rows;

  const areaContents = inputs.printAreas.map((area) => {
    const content = contentOf(inputs, printAreaDrawing(area, inputs.projectName, true));
    return { area, rect: areaRect(area), content, rects: rectsOf(content, inputs) };
  });
  for (const row of rows) {
    if (cancelled()) return null;
    const zone = zoneContents.get(row.rowKey)!;
    const near = areaContents.filter(({ rect, rects }) => zone.devices.some((entry) => rects.has(entry.device.id) && inside(rects.get(entry.device.id)!, rect)));
    if (near.length === 0) continue;
    const routes = new Map<string, Map<string, CableRoute>>();
    for (const entry of near) {
      if (cancelled()) return null;
      routes.set(entry.area.id, new Map((await routesOf(entry.content)).map((route) => [route.connection.id, route])));
    }
    const used = new Set<string>();
    let missing = false;
    const holds = (entry: (typeof near)[number], deviceId: string) => entry.rects.has(deviceId) && inside(entry.rects.get(deviceId)!, entry.rect);
    for (const device of zone.devices) {
      const first = near.find((entry) => holds(entry, device.device.id));
      if (first) used.add(first.area.id);
      else missing = true;
    }
    for (const cable of zone.cables) {
      const first = near.find((entry) => {
        const route = routes.get(entry.area.id)!.get(cable.id);
        if (!route) return false;
        if (!cableEnds(cable).every((id) => holds(entry, id))) return false;
        const label = codeLabelRect(route, 1);
        if (label && !inside(label, entry.rect)) return false;
        return [route.points, ...route.extraPaths.map((branch) => branch.points)].every((points) => points.every((p) => pointInside(p, entry.rect)));
      });
      if (first) used.add(first.area.id);
      else missing = true;
    }
    const covered = !missing && used.size > 0;
    const areas = covered ? near.filter((entry) => used.has(entry.area.id)).map((entry) => entry.area) : [];
    row.areas = { covered, areaIds: areas.map((area) => area.id), areaNames: areas.map((area) => area.name), nearCount: near.length };
  }
  return rows;
}

// ---- Choices ----

export type ZoneChoice = { mode: "page" } | { mode: "boxes"; groups: readonly string[] | null } | { mode: "areas"; areaIds: readonly string[] };
export type ZoneChoices = Readonly<Record<string, ZoneChoice>>;

/** An analysed zone as the readability dialog shows it (and chooses its default from). */
export function flaggedZoneOf(row: ReadabilityRow): FlaggedZone {
  return {
    rowKey: row.rowKey,
    label: row.label,
    cables: row.connectionCount,
    textMm: row.textMm,
    tiles: row.tiles,
    cutDevices: row.cutDevices,
    groups: row.groups,
    dense: row.dense,
    areas: row.areas ? { ids: row.areas.areaIds, covers: row.areas.covered } : null,
  };
}

/** Whether any zone is to be printed otherwise than on one page. */
export function hasTiles(choices: ZoneChoices | null | undefined): boolean {
  return !!choices && Object.values(choices).some((choice) => choice.mode !== "page");
}

// ---- Planning ----

/** Cover and index in front of more than one page: index pages from the variant's capacity. */
export function zoneFront(pageCount: number, indexVariant: string, first?: { paper?: unknown; orientation?: unknown }): { leading: number; indexPages: number } {
  if (pageCount <= 1) return { leading: 0, indexPages: 0 };
  const { indexPages } = coverIndexPlan(pageCount, indexVariant, first);
  return { leading: 1 + indexPages, indexPages };
}

export interface ZonePlanItem {
  row: ZoneRow;
  choice: ZoneChoice;
  drawings: ZoneDrawing[];
  areas: PrintArea[];
  /** The keys of the regions this item prints (a region printed by an earlier item is not here). */
  regionKeys: string[];
}

export interface ZonePlanPage {
  page: number;
  row: ZoneRow;
  sheet: Sheet | null;
}

export interface ZonePlan {
  items: ZonePlanItem[];
  laidOut: Map<string, LaidOut>;
  regions: Region[];
  plan: { sheets: Sheet[]; warnings: PlanWarning[]; layouts: Plan["layouts"] };
  /** Region key → the drawing its sheets show. */
  regionContent: Map<string, DrawingContent>;
  pages: ZonePlanPage[];
  entries: { label: string; page: number }[];
  leading: number;
  indexPages: number;
  total: number;
}

export interface PlanZonesOptions {
  zoneKeys?: readonly string[] | null;
  choices: ZoneChoices | null | undefined;
  layout: PlanLayout;
  shouldCancel?: () => boolean;
  minTextMm?: number;
  indexVariant?: string;
}

/** The multi-sheet plan of the zones with their choices; null when cancelled. */
export async function planZones(inputs: SchematicPrintInputs, options: PlanZonesOptions): Promise<ZonePlan | null> {
  const cancelled = () => options.shouldCancel?.() === true;
  const items: ZonePlanItem[] = zoneRowsToPrint(inputs, options.zoneKeys).map((row) => {
    // Anything but areas or tiles (no answer, a manual choice) prints the zone on one page.
    const given = options.choices?.[row.key];
    const choice: ZoneChoice = given && (given.mode === "areas" || given.mode === "boxes") ? given : { mode: "page" };
    if (choice.mode === "areas") {
      const areas = inputs.printAreas.filter((area) => choice.areaIds.includes(area.id));
      return { row, choice, areas, drawings: areas.map((area) => printAreaDrawing(area, inputs.projectName)), regionKeys: [] };
    }
    if (choice.mode === "boxes") {
      const drawings = choice.groups && choice.groups.length > 0 ? choice.groups.map((group) => zoneDrawing(row, group)) : [zoneDrawing(row)];
      return { row, choice, areas: [], drawings, regionKeys: [] };
    }
    return { row, choice, areas: [], drawings: [], regionKeys: [] };
  });

  // Each drawing once, at its first occurrence, laid out one after the other.
  const contents = new Map<string, { drawing: ZoneDrawing; content: DrawingContent }>();
  for (const item of items) for (const drawing of item.drawings) if (!contents.has(drawing.key)) contents.set(drawing.key, { drawing, content: contentOf(inputs, drawing) });
  const total = [...contents.values()].reduce((sum, entry) => sum + entry.content.cables.length, 0);
  const laidOut = new Map<string, LaidOut>();
  let before = 0;
  for (const [key, { drawing, content }] of contents) {
    if (cancelled()) return null;
    const routes = await options.layout(content, key, { before, total });
    before += content.cables.length;
    laidOut.set(key, { drawing, content, rects: rectsOf(content, inputs), routes });
  }
  if (cancelled()) return null;

  const regions: Region[] = [];
  const regionContent = new Map<string, DrawingContent>();
  const taken = new Set<string>();
  for (const item of items) {
    const own: { region: Region; content: DrawingContent }[] = [];
    if (item.choice.mode === "areas") {
      for (const area of item.areas) {
        const entry = laidOut.get(printAreaDrawing(area, inputs.projectName).key);
        if (entry) own.push({ region: schematicRegion({ content: entry.content, routes: entry.routes, sizeOf: inputs.sizeOf, cableTextScale: inputs.cableTextScale, area }), content: entry.content });
      }
    } else if (item.choice.mode === "boxes") {
      for (const drawing of item.drawings) {
        const entry = laidOut.get(drawing.key)!;
        if (entry.content.devices.length > 0) own.push({ region: zoneRegion(entry.content, entry.routes, inputs), content: entry.content });
      }
    }
    for (const { region, content } of own) {
      if (taken.has(region.key)) continue;
      taken.add(region.key);
      regions.push(region);
      regionContent.set(region.key, content);
      item.regionKeys.push(region.key);
    }
  }

  const largest = largestOf([...laidOut.values()].flatMap((entry) => [...entry.rects.values()]));
  const planned = regions.length > 0 ? planSheets(regions, zonePlanOptions(inputs, largest, options.minTextMm ?? 2)) : { sheets: [], warnings: [], layouts: new Map() };

  // One page per "page" item, the sheets of each other item's regions in plan order.
  const ordered: { row: ZoneRow; sheet: Sheet | null }[] = [];
  for (const item of items) {
    if (item.choice.mode === "page") ordered.push({ row: item.row, sheet: null });
    else for (const sheet of planned.sheets) if (item.regionKeys.includes(sheet.regionKey)) ordered.push({ row: item.row, sheet });
  }
  const firstSheet = ordered[0]?.sheet;
  const { leading, indexPages } = zoneFront(ordered.length, options.indexVariant ?? "standard", firstSheet ? firstSheet : undefined);
  const pages = ordered.map((entry, i) => ({ ...entry, page: leading + 1 + i }));
  const entries = pages.map((entry) => ({ label: entry.sheet ? sheetIndexLabel(entry.sheet) : entry.row.label, page: entry.page }));
  return { items, laidOut, regions, plan: planned, regionContent, pages, entries, leading, indexPages, total: ordered.length + leading };
}

/** Zone pages without tiles: one page per zone row, after a cover and the index when there are several. */
export function zonePagesWithoutTiles(
  inputs: Pick<SchematicPrintInputs, "devices" | "connections" | "zones">,
  zoneKeys: readonly string[] | null | undefined,
  indexVariant = "standard",
): { rows: ZoneRow[]; leading: number; indexPages: number; total: number; entries: { label: string; page: number }[] } {
  const rows = zoneRowsToPrint(inputs, zoneKeys);
  const { leading, indexPages } = zoneFront(rows.length, indexVariant);
  return { rows, leading, indexPages, total: rows.length + leading, entries: rows.map((row, i) => ({ label: row.label, page: leading + 1 + i })) };
}
