// The printed schematic's sheets: the dialog's preview plan (quick routes), the preparation (every
// drawing through the export router, the plan, and per sheet what it draws), and the page list with
// cover, index, numbers and totals. Plain TypeScript: layouts, block sizes and signal types are given.
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, PrintArea } from "../model/records";
import { coverIndexPlan } from "../pdf/furniture/coverIndex";
import { LayoutCancelledError } from "../router/cableLayout";
import type { CableRoute } from "../router/types";
import { continuationMarkers, sheetAt, type ContinuationMarker, type CableRoute as PlainRoute } from "../sheets/continuation";
import type { Orientation, Paper } from "../sheets/papers";
import { planSheets, type Plan, type PlanOptions, type PlanWarning, type Region, type Sheet } from "../sheets/planner";
import type { Rect } from "../sheets/types";
import type { ZoneFilter } from "../utils/zones";
import {
  deviceRect,
  drawingContent,
  estimateRoutes,
  printAreaRegions,
  routeDrawings,
  schematicDrawings,
  schematicPlanOptions,
  schematicRegion,
  SheetContentIndex,
  type BlockSize,
  type DrawingContent,
  type ExactLayout,
  type LayoutProgressEvent,
  type SchematicPrintMode,
  type SyncLayout,
} from "./printRegions";
import { tileContent, wholeSheetContent, type TileContent } from "./tileContent";

export const PLAN_ID_PREFIX = "plan";
export const PLAN_SECTION_TITLE = "System Schematic";

/** The export dialog's options for the schematic. */
export interface SchematicPrintOptions {
  mode: SchematicPrintMode;
  paper: Paper;
  orientation: "auto" | Orientation;
  readable: boolean;
  minTextMm?: number;
  overview?: string;
  /** False leaves cover and index out. */
  coverIndex?: boolean;
  useCurrentFilter: boolean;
  zoneKeys?: readonly string[] | null;
  /** Which print areas; all when absent. */
  printAreaIds?: readonly string[] | null;
}

/** What is gathered from the open project. */
export interface SchematicPrintInputs {
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly Zone[];
  printAreas: readonly PrintArea[];
  zoneFilter: ZoneFilter;
  projectName: string;
  titleBlockVariant: string;
  labelScale: number;
  cableTextScale: number;
  /** The printed blocks' grown sizes (the same the router is given). */
  sizeOf: BlockSize;
  portTypes?: PlanOptions["portTypes"];
}

interface Planned {
  contents: DrawingContent[];
  regions: Region[];
  /** Region key → the drawing whose content it shows. */
  contentOf: Map<string, DrawingContent>;
  plan: Plan;
}

function selectedAreas(inputs: SchematicPrintInputs, options: SchematicPrintOptions): PrintArea[] {
  const ids = options.printAreaIds;
  return ids ? inputs.printAreas.filter((area) => ids.includes(area.id)) : [...inputs.printAreas];
}

function drawingsOf(inputs: SchematicPrintInputs, options: SchematicPrintOptions): DrawingContent[] {
  const areas = selectedAreas(inputs, options);
  const drawings = schematicDrawings({
    mode: options.mode,
    useZoneFilter: options.useCurrentFilter,
    zoneFilter: inputs.zoneFilter,
    chosenZones: options.zoneKeys ?? null,
    devices: inputs.devices,
    connections: inputs.connections,
    zones: inputs.zones,
    printAreas: areas,
    projectName: inputs.projectName,
  });
  // The whole is routed for print areas only when one of them shows it (no device list).
  const wanted = options.mode !== "printAreas" || areas.some((area) => !Array.isArray(area.deviceIds)) ? drawings : drawings.filter((drawing) => drawing.key !== "full");
  return wanted.map((drawing) => drawingContent(drawing, inputs.devices, inputs.connections, inputs.zones));
}

function planOf(inputs: SchematicPrintInputs, options: SchematicPrintOptions, contents: DrawingContent[], routes: ReadonlyMap<string, readonly CableRoute[] | null>): Planned {
  const byKey = new Map(contents.map((content) => [content.drawing.key, content]));
  const contentOf = new Map<string, DrawingContent>();
  let regions: Region[];
  if (options.mode === "printAreas") {
    const areas = selectedAreas(inputs, options);
    regions = printAreaRegions(areas, byKey, routes, inputs.sizeOf, inputs.cableTextScale);
    for (const area of areas) {
      const content = byKey.get(Array.isArray(area.deviceIds) ? `area:${area.id}` : "full");
      if (content) contentOf.set(`area:${area.id}`, content);
    }
  } else {
    regions = contents.map((content) => schematicRegion({ content, routes: routes.get(content.drawing.key) ?? null, sizeOf: inputs.sizeOf, cableTextScale: inputs.cableTextScale }));
    for (const content of contents) contentOf.set(content.drawing.key, content);
  }
  let largestDevice = 0;
  for (const content of contents) for (const entry of content.devices) {
    const size = inputs.sizeOf(entry.placed);
    largestDevice = Math.max(largestDevice, size.width, size.height);
  }
  const planOptions = schematicPlanOptions({
    paper: options.paper,
    orientation: options.orientation,
    titleBlockVariant: inputs.titleBlockVariant,
    onePage: options.mode === "onePage",
    readability: options.readable,
    ...(options.minTextMm !== undefined ? { minTextMm: options.minTextMm } : {}),
    labelScale: inputs.labelScale,
    cableTextScale: inputs.cableTextScale,
    largestDevice,
    ...(options.overview !== undefined ? { overview: options.overview } : {}),
  });
  const plan = planSheets(regions, { ...planOptions, idPrefix: "S", ...(inputs.portTypes ? { portTypes: inputs.portTypes } : {}) });
  return { contents, regions, contentOf, plan };
}

export interface PreviewPlan {
  sheets: Sheet[];
  warnings: PlanWarning[];
  /** Some drawing was left unrouted: its sheets are an estimate. */
  estimated: boolean;
}

/** The dialog's preview: drawings of at most 80 cables routed at once, the others unrouted. */
export function previewSchematicPlan(inputs: SchematicPrintInputs, options: SchematicPrintOptions, layout: SyncLayout): PreviewPlan {
  const contents = drawingsOf(inputs, options);
  const { routes, estimated } = estimateRoutes(contents, layout);
  const { plan } = planOf(inputs, options, contents, routes);
  return { sheets: plan.sheets, warnings: plan.warnings, estimated };
}

/** One sheet and everything its SVG and furniture draw. */
export interface PreparedSheet {
  sheet: Sheet;
  content: DrawingContent;
  /** Devices and cables drawn here (rectangles grown by 60, boxes by 30, meeting the viewport). */
  deviceIds: Set<string>;
  routes: CableRoute[];
  /** Device rectangles of the sheet (content units). */
  deviceRects: Map<string, Rect>;
  tile: TileContent;
  markers: ContinuationMarker[];
  /** The title block's zone line: a print area's name, else the drawing's zone label. */
  zoneLabel: string | null;
}

export interface PreparedSchematic {
  sheets: PreparedSheet[];
  warnings: PlanWarning[];
}

export interface PrepareCallbacks {
  onProgress?: (progress: LayoutProgressEvent) => void;
  shouldCancel?: () => boolean;
}

function plainRoutes(routes: readonly CableRoute[], devices: ReadonlyMap<string, { label: string; code: string; rect: Rect }>): PlainRoute[] {
  const endOf = (id: string | null | undefined) => {
    const device = id ? devices.get(id) : undefined;
    return { id: id ?? "", label: device?.label ?? null, code: device?.code ?? null, rect: device?.rect ?? null };
  };
  const out: PlainRoute[] = [];
  for (const route of routes) {
    const code = typeof route.connection.code === "string" ? route.connection.code : "";
    const start = endOf(route.connection.fromDeviceId);
    out.push({ connectionId: route.connection.id, code, points: route.points, start, end: endOf(route.connection.toDeviceId) });
    for (const branch of route.extraPaths) out.push({ connectionId: route.connection.id, code, branchId: branch.branchId, points: branch.points, start, end: endOf(branch.deviceId) });
  }
  return out;
}

/** Every drawing through the export router, then the plan and each sheet's content and markers. */
export async function prepareSchematic(inputs: SchematicPrintInputs, options: SchematicPrintOptions, layout: ExactLayout, callbacks: PrepareCallbacks = {}): Promise<PreparedSchematic> {
  const contents = drawingsOf(inputs, options);
  const cancelled = () => callbacks.shouldCancel?.() === true;
  // A router that ignores the question still ends the run between drawings.
  const checked: ExactLayout = async (devices, cables, layoutOptions) => {
    if (cancelled()) throw new LayoutCancelledError();
    const routes = await layout(devices, cables, layoutOptions);
    if (cancelled()) throw new LayoutCancelledError();
    return routes;
  };
  const routes = await routeDrawings(contents, checked, callbacks);
  const { plan, contentOf } = planOf(inputs, options, contents, routes);
  return { sheets: prepareSheets(plan, contentOf, routes, inputs.sizeOf, inputs.cableTextScale), warnings: plan.warnings };
}

/** Per sheet of a plan what it draws, its tile content and its continuation markers. */
export function prepareSheets(plan: Plan, contentOf: ReadonlyMap<string, DrawingContent>, routes: ReadonlyMap<string, readonly CableRoute[]>, sizeOf: BlockSize, cableTextScale: number): PreparedSheet[] {
  const inputs = { sizeOf, cableTextScale };

  const indexes = new Map<string, SheetContentIndex>();
  const indexOf = (content: DrawingContent) => {
    let index = indexes.get(content.drawing.key);
    if (!index) {
      index = new SheetContentIndex(content, routes.get(content.drawing.key) ?? [], inputs.sizeOf, inputs.cableTextScale);
      indexes.set(content.drawing.key, index);
    }
    return index;
  };
  const zoneLabelOf = (sheet: Sheet, content: DrawingContent) => {
    if (sheet.regionKey.startsWith("area:")) return sheet.regionTitle;
    return content.drawing.key.startsWith("zone:") ? content.drawing.title : null;
  };

  // A block centre on a cut belongs to one tile only: the one the markers locate it on.
  const ownerOf = (sheet: Sheet) => {
    const tiles = plan.layouts.get(sheet.regionKey);
    return tiles ? { owns: (centre: { x: number; y: number }) => sheetAt(tiles, centre) === sheet.id } : {};
  };
  const drawn = new Map<string, PreparedSheet>();
  const sheets: PreparedSheet[] = [];
  for (const sheet of plan.sheets) {
    const content = contentOf.get(sheet.regionKey);
    if (!content) continue;
    const { deviceIds, cableIds } = indexOf(content).query(sheet.viewport);
    const deviceRects = new Map<string, Rect>();
    for (const entry of content.devices) if (deviceIds.has(entry.device.id)) deviceRects.set(entry.device.id, deviceRect(entry, inputs.sizeOf));
    const sheetRoutes = (routes.get(content.drawing.key) ?? []).filter((route) => cableIds.has(route.connection.id));
    const tile =
      sheet.kind === "detail" && sheet.owned
        ? tileContent({ owned: sheet.owned, deviceRects, routes: sheetRoutes, cableTextScale: inputs.cableTextScale, ...ownerOf(sheet) })
        : wholeSheetContent(sheet.viewport, sheetRoutes, inputs.cableTextScale);
    const prepared: PreparedSheet = { sheet, content, deviceIds, routes: sheetRoutes, deviceRects, tile, markers: [], zoneLabel: zoneLabelOf(sheet, content) };
    drawn.set(sheet.id, prepared);
    sheets.push(prepared);
  }

  // Continuation markers per tiled region, over the whole drawing's routes.
  for (const [regionKey, tiles] of plan.layouts) {
    const content = contentOf.get(regionKey);
    if (!content) continue;
    const devices = new Map(
      content.devices.map((entry) => [
        entry.device.id,
        { label: typeof entry.device.label === "string" ? entry.device.label : "", code: typeof entry.device.uniqueCode === "string" ? entry.device.uniqueCode : "", rect: deviceRect(entry, inputs.sizeOf) },
      ]),
    );
    const markers = continuationMarkers(tiles, plainRoutes(routes.get(content.drawing.key) ?? [], devices), {
      isDrawnOn: (device, sheetId) => drawn.get(sheetId)?.deviceIds.has(device.id) ?? false,
    });
    for (const marker of markers) drawn.get(marker.sheetId)?.markers.push(marker);
  }
  return sheets;
}

/** One page of the document: a sheet with its number, or a cover or index page. */
export interface SchematicPageSlot {
  id: string;
  kind: "planSheet";
  sheet: PreparedSheet;
  number: number;
  total: number;
}

export interface SchematicPageList {
  /** Cover and index in front (several sheets, `coverIndex` not false). */
  coverIndex: boolean;
  leading: number;
  total: number;
  pages: SchematicPageSlot[];
}

/** Page numbers and totals of the sheets, with cover and index when there are several sheets. */
export function schematicPageList(sheets: readonly PreparedSheet[], coverIndex: boolean | undefined, indexVariant: string): SchematicPageList {
  const withFront = sheets.length > 1 && coverIndex !== false;
  const front = withFront ? coverIndexPlan(sheets.length, indexVariant, sheets[0]!.sheet) : null;
  const leading = front?.leading ?? 0;
  const total = front?.total ?? sheets.length;
  return {
    coverIndex: withFront,
    leading,
    total,
    pages: sheets.map((sheet, position) => ({ id: `${PLAN_ID_PREFIX}-${sheet.sheet.id}`, kind: "planSheet", sheet, number: position + 1 + leading, total })),
  };
}

/** The index entry of a sheet: "S-001  Title". */
export function sheetIndexLabel(sheet: Sheet): string {
  return `${sheet.id}  ${sheet.title}`;
}
