// The pages of the printed "Device Layout" section: a page per drawing and per traced zone with
// optional device tables, a cover and index in front of several pages; or the sheets of a
// multi-sheet plan per drawing, traced floor or traced zone. Plain data: the print pages draw them.
import { mmPerUnit } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { translate } from "../i18n";
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Floor, LayoutFloor, LayoutZone, Zone } from "../model/catalogRecords";
import type { Device, DeviceType } from "../model/records";
import { readTitleBlock, type TitleBlock } from "../model/titleBlock";
import { coverIndexPlan, type CoverIndexPlan } from "../pdf/furniture/coverIndex";
import { chooseContentTurn } from "../sheets/fit";
import { fixedA3Geometry } from "../sheets/geometry";
import type { Orientation, Paper } from "../sheets/papers";
import { planSheets, type Plan, type PlanWarning, type Region, type Sheet } from "../sheets/planner";
import type { ScaleModel } from "../sheets/scales";
import { insetRect, type Rect } from "../sheets/types";
import { zoneLabelWithFloorCode } from "../utils/zones";
import { tracedZoneFloor } from "./floors";
import { drawingPageBounds, hasOutline, outlinedFloors, pointsBox, type PrimaryBounds } from "./printBounds";

export const SECTION_TITLE = "Device Layout";
export const TABLE_ROWS_PER_PAGE = 40;
export const MIN_SCALE_DENOMINATORS = [50, 100, 200, 500] as const;

export type FloorPlanPlanMode = "automatic" | "floors" | "zones" | "grid" | "onePage";

/** The multi-sheet plan asked for; absent fields take their defaults. */
export interface FloorPlanPlanRequest {
  /** A `FloorPlanPlanMode`; any other reads as the drawing region. */
  mode?: string;
  paper?: Paper;
  orientation?: "auto" | Orientation;
  maxDenominator?: number;
  /** "auto", "always" or "never". */
  overview?: string;
  coverIndex?: boolean;
}

export interface FloorPlanPrintInput {
  devices: readonly Device[];
  titleBlock: TitleBlock | null | undefined;
  drawings: readonly Drawing[];
  layoutZones: readonly LayoutZone[];
  layoutFloors: readonly LayoutFloor[];
  zones: readonly Zone[];
  floors: readonly Floor[];
}

export interface FloorPlanPrintOptions {
  /** Resolve drawings' primary bounds through these (loads start here); without, whole drawings. */
  primaryBounds?: PrimaryBounds | null;
  plan?: FloorPlanPlanRequest | null;
  /** Tests give the device types. */
  effectiveType?: (device: Device) => Pick<DeviceType, "description" | "category" | "manufacturer" | "partNumber"> | null | undefined;
}

export interface PageNumber {
  current: number;
  total: number;
}

interface SpecBase {
  id: string;
  key: string;
  orientation: Orientation;
  paper: Paper;
}

export interface CoverSpec extends SpecBase {
  kind: "cover";
}

export interface IndexSpec extends SpecBase {
  kind: "index";
  entries: { label: string; page: number }[];
  ownPage: number;
  total: number;
}

/** A drawing's or traced zone's page: the canvas framed on `bounds`, turned a quarter when `rotated`. */
export interface PlanPageSpec extends SpecBase {
  kind: "drawing" | "zone";
  title: string;
  zoneLabel: string | null;
  /** The index's label. */
  label: string;
  drawingId: string;
  bounds: Rect;
  framed: boolean;
  rotated: boolean;
  zoneIds: string[];
  floorIds: string[];
  page: PageNumber;
}

export interface TableRow {
  id: string;
  label: string;
  description: string;
  category: string;
  manufacturer: string;
  partNumber: string;
  zone: string;
}

export interface TableSpec extends SpecBase {
  kind: "table";
  title: string;
  zoneLabel: string;
  rows: TableRow[];
  page: PageNumber;
}

/** A planned sheet: the canvas fills `box` (mm on paper) and shows `view` (drawing units). */
export interface PlanSheetSpec extends SpecBase {
  kind: "planSheet";
  sheet: Sheet;
  /** A zone region's zone label. */
  zoneLabel: string | null;
  drawingId: string;
  zoneIds: string[];
  floorIds: string[];
  box: Rect;
  view: Rect;
  page: PageNumber;
}

export type FloorPlanPageSpec = CoverSpec | IndexSpec | PlanPageSpec | TableSpec | PlanSheetSpec;

/** The planner's warnings and `uncalibrated`, which only the floor plans give. */
export type FloorPlanWarning = Omit<PlanWarning, "code"> & { code: PlanWarning["code"] | "uncalibrated" };

export interface FloorPlanPages {
  pages: FloorPlanPageSpec[];
  /** Some drawing's geometry is still loading. */
  pending: boolean;
  /** With a plan request. */
  plan: Plan | null;
  /** Uncalibrated drawings first, then the planner's. */
  warnings: FloorPlanWarning[];
  /** The cover and index in front of the sheets (plans of several sheets). */
  coverIndex: { plan: CoverIndexPlan; labels: string[] } | null;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const trimmed = (value: unknown) => text(value).trim();
const LANDSCAPE_SAFE = fixedA3Geometry("landscape").safe;

/** The label of a traced zone: its project zone's with the floor code when linked, else its name. */
export function tracedZoneLabel(zone: LayoutZone, input: Pick<FloorPlanPrintInput, "zones" | "floors">): string {
  const link = trimmed(zone.zone);
  if (!link) return text(zone.name);
  return zoneLabelWithFloorCode({ id: "", zone: link } as Device, input.zones, input.floors);
}

function zoneTitle(zone: LayoutZone, label: string): string {
  const name = text(zone.name);
  return label && label !== name ? `${name} — ${label}` : name;
}

function tableRows(zone: LayoutZone, input: FloorPlanPrintInput, typeOf: NonNullable<FloorPlanPrintOptions["effectiveType"]>): TableRow[] {
  const link = trimmed(zone.zone);
  return input.devices
    .filter((device) => trimmed(device.zone) === link)
    .map((device) => {
      const type = typeOf(device);
      return {
        id: device.id,
        label: text(device.label),
        description: text(type?.description),
        category: text(type?.category),
        manufacturer: text(type?.manufacturer),
        partNumber: text(type?.partNumber),
        zone: zoneLabelWithFloorCode(device, input.zones, input.floors),
      };
    });
}

function chunks<T>(list: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
}

const drawingZones = (drawing: Drawing, zones: readonly LayoutZone[]) => zones.filter((zone) => zone.drawingId === drawing.id && hasOutline(zone));

/** The pages, the list's `pending` and, for a plan request, the plan. */
export function floorPlanPages(input: FloorPlanPrintInput, options: FloorPlanPrintOptions = {}): FloorPlanPages {
  const primary = options.primaryBounds ?? null;
  primary?.request(input.drawings, input.layoutFloors);
  const pending = primary?.pending(input.drawings, input.layoutFloors) ?? false;
  const boundsOf = (drawing: Drawing) => drawingPageBounds(drawing, input.layoutFloors, primary?.boundsOf(drawing) ?? null);
  if (options.plan) return { ...plannedPages(input, options.plan, boundsOf), pending };
  return { pages: plainPages(input, options, boundsOf), pending, plan: null, warnings: [], coverIndex: null };
}

type BoundsOf = (drawing: Drawing) => ReturnType<typeof drawingPageBounds>;

function plainPages(input: FloorPlanPrintInput, options: FloorPlanPrintOptions, boundsOf: BoundsOf): FloorPlanPageSpec[] {
  const drawingsById = new Map(input.drawings.map((drawing) => [drawing.id, drawing]));
  const zones = input.layoutZones.filter((zone) => hasOutline(zone) && drawingsById.has(zone.drawingId));
  if (input.drawings.length === 0 && zones.length === 0) return [];
  const turn = (bounds: Rect) => chooseContentTurn({ w: bounds.w, h: bounds.h }, LANDSCAPE_SAFE).rotated;
  const withTables = (input.titleBlock as { deviceLayoutPrintShowEquipmentTable?: unknown } | null | undefined)?.deviceLayoutPrintShowEquipmentTable === true;
  const typeOf = options.effectiveType ?? getEffectiveDeviceTypeCached;
  const base = { orientation: "landscape" as const, paper: "A3" as const, page: { current: 1, total: 1 } };

  type Body = Omit<PlanPageSpec, "page"> | Omit<TableSpec, "page">;
  const body: Body[] = [];
  for (const drawing of input.drawings) {
    const { bounds, framed } = boundsOf(drawing);
    const shownZones = drawingZones(drawing, input.layoutZones);
    body.push({
      ...base,
      id: `drawing-${drawing.id}`,
      key: drawing.id,
      kind: "drawing",
      title: text(drawing.name),
      zoneLabel: null,
      label: text(drawing.name),
      drawingId: drawing.id,
      bounds,
      framed,
      rotated: turn(bounds),
      zoneIds: shownZones.map((zone) => zone.id),
      floorIds: outlinedFloors(drawing, input.layoutFloors).map((floor) => floor.id),
    });
  }
  for (const zone of zones) {
    const label = tracedZoneLabel(zone, input);
    const bounds = pointsBox(zone.points)!;
    const floorId = tracedZoneFloor(zone, input.layoutFloors);
    body.push({
      ...base,
      id: `zone-${zone.id}`,
      key: zone.id,
      kind: "zone",
      title: text(zone.name),
      zoneLabel: label,
      label: zoneTitle(zone, label),
      drawingId: zone.drawingId,
      bounds,
      framed: true,
      rotated: turn(bounds),
      zoneIds: [zone.id],
      floorIds: floorId ? [floorId] : [],
    });
    if (!withTables || !trimmed(zone.zone)) continue;
    chunks(tableRows(zone, input, typeOf), TABLE_ROWS_PER_PAGE).forEach((rows, index) =>
      body.push({ ...base, id: `zone-table-${zone.id}-${index}`, key: zone.id, kind: "table", title: translate("{0} — Dispositivi", [text(zone.name)]), zoneLabel: label, rows }),
    );
  }

  if (body.length === 1) return [{ ...body[0]!, page: { current: 1, total: 1 } }];
  const listed = body.filter((page) => page.kind !== "table").length;
  const block = readTitleBlock(input.titleBlock);
  const front = coverIndexPlan(listed, block.indexVariant);
  const leading = 1 + front.indexPages;
  const total = body.length + leading;
  const entries = body.flatMap((page, position) => (page.kind === "table" ? [] : [{ label: page.label, page: position + 1 + leading }]));
  const pages = coverAndIndexSpecs({ ...front, total }, entries);
  body.forEach((page, position) => pages.push({ ...page, page: { current: position + 1 + leading, total } }));
  return pages;
}

/** The cover and index pages ("dl-cover", "dl-index-" + n) of a plan of the entries. */
function coverAndIndexSpecs(front: CoverIndexPlan, entries: readonly { label: string; page: number }[]): FloorPlanPageSpec[] {
  const pages: FloorPlanPageSpec[] = [{ id: "dl-cover", key: "cover", kind: "cover", orientation: front.orientation, paper: front.paper }];
  for (let n = 1; n <= front.indexPages; n += 1) {
    pages.push({
      id: `dl-index-${n}`,
      key: `index-${n}`,
      kind: "index",
      orientation: front.orientation,
      paper: front.paper,
      entries: entries.slice((n - 1) * front.entriesPerPage, n * front.entriesPerPage),
      ownPage: 1 + n,
      total: front.total,
    });
  }
  return pages;
}

interface DrawingRegions {
  drawing: Region;
  floors: Region[];
  zones: Region[];
}

export interface DrawingScaling {
  scaleModel: ScaleModel;
  /** Paper mm per drawing unit at 1:maxDenominator (0: none). */
  minScale: number;
  /** 10 mm of paper at 1:maxDenominator, in drawing units. */
  overlap: number;
}

/** A calibrated drawing plans at real scale, an uncalibrated one fitted. */
export function drawingScaling(mpu: number | null, fit: "readable" | "one-page", maxDenominator: number): DrawingScaling {
  if (mpu === null || !(mpu > 0)) return { scaleModel: { kind: "logical" }, minScale: 0, overlap: 0 };
  return { scaleModel: { kind: "physical", mmPerUnit: mpu }, minScale: fit === "one-page" ? 0 : mpu / maxDenominator, overlap: (10 * maxDenominator) / mpu };
}

const NO_PORT_TYPES = { get: () => ({ color: "#000000", label: "" }) };

function plannedPages(input: FloorPlanPrintInput, request: FloorPlanPlanRequest, boundsOf: BoundsOf): Omit<FloorPlanPages, "pending"> {
  const mode = request.mode ?? "automatic";
  const fit = mode === "onePage" ? "one-page" : "readable";
  const maxDenominator = request.maxDenominator ?? 100;
  const common = { paper: request.paper ?? "A3", orientation: request.orientation ?? "auto", fit, overview: request.overview ?? "auto", portTypes: NO_PORT_TYPES } as const;
  const warnings: FloorPlanWarning[] = [];
  const regions: Region[] = [];
  const zoneById = new Map(input.layoutZones.map((zone) => [zone.id, zone]));
  const floorById = new Map(input.layoutFloors.map((floor) => [floor.id, floor]));

  for (const drawing of input.drawings) {
    const scaling = drawingScaling(mmPerUnit(drawing), fit, maxDenominator);
    if (scaling.scaleModel.kind === "logical") {
      if (fit !== "one-page") {
        warnings.push({
          code: "uncalibrated",
          regionKey: `drawing:${drawing.id}`,
          message: translate("\"{0}\" non è calibrata: nessuna scala reale, stampata adattata al foglio.", [text(drawing.name)]),
        });
      }
    }
    const own: DrawingRegions = {
      drawing: { key: `drawing:${drawing.id}`, title: text(drawing.name), kind: "drawing", bounds: boundsOf(drawing).bounds, scaling },
      floors: outlinedFloors(drawing, input.layoutFloors).map((floor) => ({
        key: `floor:${floor.id}`,
        title: `${text(drawing.name)} — ${trimmed(floor.name) || translate("Piano")}`,
        kind: "floor",
        bounds: pointsBox(floor.points),
        scaling,
      })),
      zones: drawingZones(drawing, input.layoutZones).map((zone) => ({ key: `zone:${zone.id}`, title: text(zone.name), kind: "zone", bounds: pointsBox(zone.points), scaling })),
    };
    if (mode === "floors") regions.push(...(own.floors.length > 0 ? own.floors : [own.drawing]));
    else if (mode === "zones") regions.push(...own.zones);
    else if (mode === "automatic") regions.push(...(own.floors.length > 0 && planSheets([own.drawing], common).sheets.length > 1 ? own.floors : [own.drawing]));
    else regions.push(own.drawing);
  }

  const plan = planSheets(regions, common);
  const allWarnings: FloorPlanWarning[] = [...warnings, ...plan.warnings];
  const sheets = plan.sheets;
  const coverIndex = sheets.length > 1 && request.coverIndex !== false ? coverIndexPlan(sheets.length, readTitleBlock(input.titleBlock).indexVariant, sheets[0]) : null;
  const leading = coverIndex?.leading ?? 0;
  const total = sheets.length + leading;
  const drawingsById = new Map(input.drawings.map((drawing) => [drawing.id, drawing]));

  const pages: FloorPlanPageSpec[] = sheets.flatMap((sheet, index): FloorPlanPageSpec[] => {
    const [kind, id] = splitKey(sheet.regionKey);
    const zone = kind === "zone" ? zoneById.get(id) : undefined;
    const floor = kind === "floor" ? floorById.get(id) : undefined;
    const drawingId = zone?.drawingId ?? floor?.drawingId ?? id;
    const drawing = drawingsById.get(drawingId);
    if (!drawing) return [];
    const zoneFloor = zone ? tracedZoneFloor(zone, input.layoutFloors) : null;
    const box = insetRect(sheet.geometry.drawingArea, 3);
    const cx = sheet.viewport.x + sheet.viewport.w / 2;
    const cy = sheet.viewport.y + sheet.viewport.h / 2;
    const w = box.w / sheet.scale;
    const h = box.h / sheet.scale;
    return [
      {
        id: `dl-plan-${sheet.id}`,
        key: sheet.id,
        kind: "planSheet",
        paper: sheet.paper,
        orientation: sheet.orientation,
        sheet,
        zoneLabel: zone ? tracedZoneLabel(zone, input) : null,
        drawingId,
        zoneIds: zone ? [zone.id] : drawingZones(drawing, input.layoutZones).map((entry) => entry.id),
        floorIds: zone ? (zoneFloor ? [zoneFloor] : []) : outlinedFloors(drawing, input.layoutFloors).map((entry) => entry.id),
        box,
        view: { x: cx - w / 2, y: cy - h / 2, w, h },
        page: { current: index + 1 + leading, total },
      },
    ];
  });
  const front: FloorPlanPageSpec[] = coverIndex ? coverAndIndexSpecs(coverIndex, sheets.map((sheet, index) => ({ label: `${sheet.id}  ${sheet.title}`, page: index + 1 + leading }))) : [];
  return {
    pages: [...front, ...pages],
    plan,
    warnings: allWarnings,
    coverIndex: coverIndex ? { plan: coverIndex, labels: sheets.map((sheet) => `${sheet.id}  ${sheet.title}`) } : null,
  };
}

function splitKey(key: string): [string, string] {
  const at = key.indexOf(":");
  return [key.slice(0, at), key.slice(at + 1)];
}
