// The electrical panel view's rules: a panel's geometry in millimetres (with its overrides), the
// height and width of what sits on a rail, the row under the pointer, the first free module of a
// row, what a drop or a tap places, the schematic column's width and cells, and which panels a
// print scope holds with their content box. The view renders and dispatches what these answer.
import { getDinAccessoryType } from "../library/accessoryTypes";
import type { DinPanel } from "../model/catalogRecords";
import type { Device, DeviceType, DinAccessory } from "../model/records";
import { coverIndexPlan } from "../pdf/furniture/coverIndex";
import { sheetGeometry } from "../sheets/geometry";
import { RACK_DRAWING_SCALE } from "./rackLayout";

/** Pixels per millimetre at zoom 1: the rack drawing's scale. */
export const DIN_SCALE = RACK_DRAWING_SCALE;

export const DIN_DEFAULT_ZOOM = 1.8;
export const DIN_ZOOM_STEP = 0.3;
export const DIN_ZOOM_MIN = 0.6;
export const DIN_ZOOM_MAX = 4;

export const DIN_MOUNTINGS = ["flush", "surface"] as const;
export const DIN_ROW_CHOICES = [1, 2, 3, 4, 5, 6] as const;
export const DIN_MODULE_CHOICES = [6, 8, 12, 18, 24] as const;

export const DIN_DRAG_TYPES = {
  device: "application/x-project-device-id",
  accessoryType: "application/x-din-accessory-typeid",
} as const;

/** A device's colour in the schematic column; an unknown accessory type's colour. */
export const DIN_DEVICE_COLOR = "#1d4ed8";
export const DIN_UNKNOWN_ACCESSORY_COLOR = "#334155";

/** Height of an accessory, and of a device whose type gives none, in mm. */
export const DIN_ITEM_HEIGHT_MM = 90;
export const DIN_DEFAULT_DEVICE_MODULES = 2;

/** The schematic column's narrowest width, and the room beside the longest word, in px. */
export const SCHEMATIC_MIN_WIDTH_PX = 220;
const SCHEMATIC_WORD_ROOM_PX = 14;
const SCHEMATIC_CHAR_PX = 6.2;

export interface DinRecess {
  width: number;
  height: number;
  depth: number;
}

export interface DinPanelGeometry {
  rows: number;
  modulesPerRow: number;
  modulePitch: number;
  sideFrame: number;
  recessSideSpace: number;
  rowPitch: number;
  topMargin: number;
  bottomMargin: number;
  totalModules: number;
  moduleAreaWidth: number;
  moduleAreaHeight: number;
  outerWidth: number;
  outerHeight: number;
  outerDepth: number;
  /** Flush panels only. */
  recess: DinRecess | null;
}

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;
const atLeastZero = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

/** A stored count, read as a whole number of at least 1 (the default where it is not a number). */
function countOf(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.max(1, Math.round(value)) : fallback;
}

export function dinPanelRows(panel: Pick<DinPanel, "rows">): number {
  return countOf(panel.rows, 3);
}

export function dinPanelModulesPerRow(panel: Pick<DinPanel, "modulesPerRow">): number {
  return countOf(panel.modulesPerRow, 12);
}

/** The panel's measures in mm; an override is honoured when present (pitches above 0, the rest from 0). */
export function dinPanelGeometry(panel: DinPanel): DinPanelGeometry {
  const length = (key: string, fallback: number) => (atLeastZero(panel[key]) ? panel[key] : fallback);
  const pitch = (key: string, fallback: number) => (positive(panel[key]) ? panel[key] : fallback);
  const rows = dinPanelRows(panel);
  const modulesPerRow = dinPanelModulesPerRow(panel);
  const modulePitch = pitch("modulePitch", 18);
  const sideFrame = length("sideFrame", 68);
  const recessSideSpace = length("recessSideSpace", 51);
  const rowPitch = pitch("rowPitch", 150);
  const topMargin = length("topMargin", 40);
  const bottomMargin = length("bottomMargin", 40);
  const moduleAreaWidth = modulesPerRow * modulePitch;
  const moduleAreaHeight = rows * rowPitch;
  const outerWidth = pitch("outerWidth", moduleAreaWidth + 2 * sideFrame);
  const outerHeight = pitch("outerHeight", topMargin + moduleAreaHeight + bottomMargin);
  const flush = panel.mounting === "flush";
  const outerDepth = pitch("outerDepth", flush ? 45 : 105);
  const recess = flush
    ? {
        width: pitch("recessWidth", moduleAreaWidth + 2 * recessSideSpace),
        height: pitch("recessHeight", outerHeight - 2 * (sideFrame - recessSideSpace)),
        depth: pitch("recessDepth", 100),
      }
    : null;
  return {
    rows,
    modulesPerRow,
    modulePitch,
    sideFrame,
    recessSideSpace,
    rowPitch,
    topMargin,
    bottomMargin,
    totalModules: rows * modulesPerRow,
    moduleAreaWidth,
    moduleAreaHeight,
    outerWidth,
    outerHeight,
    outerDepth,
    recess,
  };
}

/**
 * A device's width in modules. Every width is read here: a stored or imported value that is not
 * a number above 0 counts as absent, so no column divides by zero and no item is drawn 0 wide.
 */
export function deviceModuleWidth(device: Device): number {
  return positive(device.dinModuleWidth) ? device.dinModuleWidth : DIN_DEFAULT_DEVICE_MODULES;
}

/** An accessory's width in modules: its own, else its catalogue type's, else 1. */
export function accessoryModuleWidth(accessory: { moduleWidth?: unknown; typeId?: unknown }): number {
  if (positive(accessory.moduleWidth)) return accessory.moduleWidth;
  const type = typeof accessory.typeId === "string" ? getDinAccessoryType(accessory.typeId) : null;
  return type && positive(type.moduleWidth) ? type.moduleWidth : 1;
}

export function accessoryColor(accessory: { typeId?: unknown }): string {
  return (typeof accessory.typeId === "string" ? getDinAccessoryType(accessory.typeId)?.color : undefined) ?? DIN_UNKNOWN_ACCESSORY_COLOR;
}

/** A device's height on the rail in mm: its effective type's physical height, else 90. */
export function deviceItemHeightMm(type: Pick<DeviceType, "physicalHeightMm"> | null | undefined): number {
  return positive(type?.physicalHeightMm) ? type.physicalHeightMm : DIN_ITEM_HEIGHT_MM;
}

/** The zoom one step in or out, rounded to one decimal and kept within 0.6 and 4. */
export function steppedZoom(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * DIN_ZOOM_STEP) * 10) / 10;
  return Math.min(DIN_ZOOM_MAX, Math.max(DIN_ZOOM_MIN, next));
}

/** The row under a pointer `y` pixels below the drawing's top; the margins count as the first and last rows. */
export function pointerRow(geometry: Pick<DinPanelGeometry, "topMargin" | "rowPitch" | "rows">, y: number, zoom: number): number {
  const mm = y / (DIN_SCALE * zoom);
  const row = Math.floor((mm - geometry.topMargin) / geometry.rowPitch);
  return Math.min(geometry.rows - 1, Math.max(0, Number.isFinite(row) ? row : 0));
}

export interface DinItem {
  kind: "device" | "accessory";
  id: string;
  row: number;
  start: number;
  width: number;
  label: string;
  color: string;
}

const isIndex = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

/** What sits on the panel: its devices, then its accessories, each with its row, span, label and colour. */
export function panelItems(panelId: string, devices: readonly Device[], accessories: readonly DinAccessory[]): DinItem[] {
  const items: DinItem[] = [];
  for (const device of devices) {
    if (device.dinPanelId !== panelId || !isIndex(device.dinPanelRow) || !isIndex(device.dinPanelModuleStart)) continue;
    items.push({ kind: "device", id: device.id, row: device.dinPanelRow, start: device.dinPanelModuleStart, width: deviceModuleWidth(device), label: device.label, color: DIN_DEVICE_COLOR });
  }
  for (const accessory of accessories) {
    if (accessory.dinPanelId !== panelId || !isIndex(accessory.row) || !isIndex(accessory.moduleStart)) continue;
    const label = typeof accessory.label === "string" ? accessory.label : "";
    items.push({ kind: "accessory", id: accessory.id, row: accessory.row, start: accessory.moduleStart, width: accessoryModuleWidth(accessory), label, color: accessoryColor(accessory) });
  }
  return items;
}

/**
 * The first module of a row where `width` modules fit: the spans walked by start with a cursor
 * from 0; null when there is no room. The pointer's horizontal position plays no part.
 */
export function firstFreeModule(spans: readonly { start: number; width: number }[], width: number, modulesPerRow: number): number | null {
  let cursor = 0;
  for (const span of [...spans].sort((a, b) => a.start - b.start)) {
    if (span.start - cursor >= width) return cursor;
    cursor = Math.max(cursor, span.start + span.width);
  }
  return modulesPerRow - cursor >= width ? cursor : null;
}

export type DinPayload = { kind: "device"; deviceId: string } | { kind: "accessoryType"; typeId: string };

/** What a drop carries; null for neither of the two kinds. */
export function readDinPayload(getData: (type: string) => string): DinPayload | null {
  const typeId = getData(DIN_DRAG_TYPES.accessoryType);
  if (typeId) return { kind: "accessoryType", typeId };
  const deviceId = getData(DIN_DRAG_TYPES.device);
  return deviceId ? { kind: "device", deviceId } : null;
}

/** Whether a drag carries one of the two kinds. */
export function dinDragAccepts(types: readonly string[]): boolean {
  return types.includes(DIN_DRAG_TYPES.device) || types.includes(DIN_DRAG_TYPES.accessoryType);
}

export type DinPlacement =
  | { type: "device"; deviceId: string; panelId: string; row: number; moduleStart: number }
  | { type: "accessory"; typeId: string; panelId: string; row: number; moduleStart: number; moduleWidth: number; label: string };

/**
 * What a drop or a tap on a row does; null (ignored silently) for a device that is missing or not
 * DIN-mountable, an unknown accessory type, or a row without room.
 */
export function planDinPlacement(payload: DinPayload, panel: DinPanel, row: number, project: { devices: readonly Device[]; accessories: readonly DinAccessory[] }): DinPlacement | null {
  const modulesPerRow = dinPanelModulesPerRow(panel);
  const spans = panelItems(panel.id, project.devices, project.accessories).filter((item) => item.row === row && !(payload.kind === "device" && item.kind === "device" && item.id === payload.deviceId));
  if (payload.kind === "device") {
    const device = project.devices.find((entry) => entry.id === payload.deviceId);
    if (!device || device.dinMountable !== true) return null;
    const start = firstFreeModule(spans, deviceModuleWidth(device), modulesPerRow);
    return start === null ? null : { type: "device", deviceId: device.id, panelId: panel.id, row, moduleStart: start };
  }
  const type = getDinAccessoryType(payload.typeId);
  if (!type) return null;
  const width = positive(type.moduleWidth) ? type.moduleWidth : 1;
  const start = firstFreeModule(spans, width, modulesPerRow);
  return start === null ? null : { type: "accessory", typeId: type.id, panelId: panel.id, row, moduleStart: start, moduleWidth: width, label: type.name };
}

/** The schematic column's width in px: 220 when empty, else room for the longest word in the narrowest item. */
export function schematicColumnWidth(items: readonly Pick<DinItem, "label" | "width">[], modulesPerRow: number, labelScale: number): number {
  if (items.length === 0) return SCHEMATIC_MIN_WIDTH_PX;
  let longest = 0;
  for (const item of items) for (const word of item.label.split(/\s+/)) longest = Math.max(longest, word.length);
  const narrowest = Math.min(...items.map((item) => item.width));
  const wordPx = longest * SCHEMATIC_CHAR_PX * labelScale;
  return Math.max(SCHEMATIC_MIN_WIDTH_PX, Math.ceil(((wordPx + SCHEMATIC_WORD_ROOM_PX) * modulesPerRow) / narrowest));
}

export type SchematicCell = { kind: "empty"; start: number; width: number } | { kind: "item"; item: DinItem };

/** A row's cells left to right: its items by start, with an empty cell before each gap and one after the last item. */
export function schematicRowCells(items: readonly DinItem[], modulesPerRow: number): SchematicCell[] {
  const cells: SchematicCell[] = [];
  let cursor = 0;
  for (const item of [...items].sort((a, b) => a.start - b.start)) {
    if (item.start > cursor) cells.push({ kind: "empty", start: cursor, width: item.start - cursor });
    cells.push({ kind: "item", item });
    cursor = Math.max(cursor, item.start + item.width);
  }
  if (cursor < modulesPerRow) cells.push({ kind: "empty", start: cursor, width: modulesPerRow - cursor });
  return cells;
}

/** The schematic column's bands in px: top margin, one per row, bottom margin. */
export function schematicBands(geometry: Pick<DinPanelGeometry, "topMargin" | "rowPitch" | "bottomMargin">, zoom: number): { top: number; row: number; bottom: number } {
  const scale = DIN_SCALE * zoom;
  return { top: geometry.topMargin * scale, row: geometry.rowPitch * scale, bottom: geometry.bottomMargin * scale };
}

/** The rail's height in px at zoom 1, and the module ticks' reach above and below it. */
export const DIN_RAIL_PX = Math.max(6, 12 * DIN_SCALE);

// ---- Print pages ----

export type DinPanelScope = null | { kind: "panel"; id: string } | { kind: "zone"; zone: string };

const zoneOf = (panel: Pick<DinPanel, "zone">) => (typeof panel.zone === "string" ? panel.zone : "");

/** The panels a scope prints, in catalog order. */
export function dinPanelsInScope(panels: readonly DinPanel[], scope: DinPanelScope): DinPanel[] {
  if (!scope) return [...panels];
  if (scope.kind === "panel") return panels.filter((panel) => panel.id === scope.id);
  return panels.filter((panel) => zoneOf(panel) === scope.zone);
}

/** Gap between the schematic column and the drawing on a printed page, in px. */
export const DIN_PRINT_GAP_PX = 16;
const CONTENT_MARGIN_MM = 16;

/** The printed content's natural size in px: the column, the gap and the drawing at zoom 1. */
export function dinPrintContentSize(schematicWidth: number, geometry: Pick<DinPanelGeometry, "outerWidth" | "outerHeight">): { width: number; height: number } {
  return { width: schematicWidth + DIN_PRINT_GAP_PX + geometry.outerWidth * DIN_SCALE, height: geometry.outerHeight * DIN_SCALE };
}

/** The largest content box of an A3 landscape sheet for the title block's variant (any other counts as compact), in mm. */
export function dinPrintContentBox(variant: unknown): { width: number; height: number } {
  const known = variant === "wide" || variant === "strip" ? variant : "compact";
  const area = sheetGeometry({ paper: "A3", orientation: "landscape", variant: known }).drawingArea;
  return { width: area.w - CONTENT_MARGIN_MM, height: area.h - CONTENT_MARGIN_MM };
}

export const DIN_PANEL_SECTION = "Electrical Panel Layout";

export interface DinPanelPagePlan {
  /** Cover and index pages in front: with more than one panel only. */
  cover: boolean;
  indexPages: number;
  entriesPerPage: number;
  leading: number;
  total: number;
}

/** How a document of `count` panels is numbered: panel i (from 0) is page i + 1 + leading. */
export function dinPanelPagePlan(count: number, indexVariant: string): DinPanelPagePlan {
  if (count <= 1) return { cover: false, indexPages: 0, entriesPerPage: 0, leading: 0, total: count };
  const plan = coverIndexPlan(count, indexVariant);
  return { cover: true, indexPages: plan.indexPages, entriesPerPage: plan.entriesPerPage, leading: plan.leading, total: plan.total };
}

export function dinPanelPage(plan: DinPanelPagePlan, position: number): number {
  return position + 1 + plan.leading;
}
