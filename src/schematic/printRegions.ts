// What the printed schematic is made of: its drawings (per zone, per print area, or the whole),
// each drawing's devices and cables, the regions the sheet planner lays out, the planning options,
// routing (a quick estimate, then the exact layout with one progress), and which devices and
// cables each sheet draws. Plain TypeScript: the router's layouts and the block sizes are passed in.
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, Port, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import type { PlanOptions, Region } from "../sheets/planner";
import type { Paper } from "../sheets/papers";
import { unionRect, type Rect } from "../sheets/types";
import { blockCode, grownBlockSize } from "../symbols/blockLabel";
import { codeLabelBox } from "../symbols/codeLabel";
import type { TextMeasurer } from "../symbols/textFit";
import { rowsWithConnections, zoneRows, type ZoneFilter } from "../utils/zones";
import { blockRect } from "./gestures";
import { cablesInView, devicesInView, type PlacedDevice } from "./view";

/** The export dialog's choices for the schematic; `grid` and `onePage` print the whole (or the filter). */
export type SchematicPrintMode = "automatic" | "zones" | "printAreas" | "grid" | "onePage";

export const ESTIMATE_CABLE_LIMIT = 80;
export const REGION_MARGIN = 40;
export const SCHEMATIC_TAG_GUTTER = 17;
const SHEET_DEVICE_MARGIN = 60;
const SHEET_CABLE_MARGIN = 30;

export interface SchematicDrawing {
  key: string;
  title: string;
  filter: ZoneFilter;
  /** A print area's device list: only these are in view. */
  only: ReadonlySet<string> | null;
}

export interface DrawingsInput {
  mode: SchematicPrintMode;
  /** Print with the current zone filter. */
  useZoneFilter: boolean;
  zoneFilter: ZoneFilter;
  /** Zone keys chosen in the dialog (zones modes); empty or null: the zones with cables. */
  chosenZones?: readonly string[] | null;
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly Zone[];
  printAreas: readonly PrintArea[];
  projectName: string;
}

const FULL_TITLE = "System Schematic";

/** The drawings of one export. */
export function schematicDrawings(input: DrawingsInput): SchematicDrawing[] {
  const { mode, devices, connections, zones } = input;
  const full: SchematicDrawing = {
    key: "full",
    title: input.projectName.trim() || FULL_TITLE,
    filter: input.useZoneFilter ? input.zoneFilter : null,
    only: null,
  };
  const rows = zoneRows(devices, zones);
  if (mode === "zones" || (mode === "automatic" && !input.useZoneFilter && rows.length > 1)) {
    const chosen = input.chosenZones && input.chosenZones.length > 0 ? rows.filter((row) => input.chosenZones!.includes(row.key)) : rowsWithConnections(rows, devices, connections);
    return chosen.map((row) => ({ key: `zone:${row.key}`, title: row.label, filter: [row.key], only: null }));
  }
  if (mode === "printAreas") {
    const areas = input.printAreas.filter((area) => Array.isArray(area.deviceIds));
    return [{ ...full, filter: null }, ...areas.map((area) => ({ key: `area:${area.id}`, title: area.name, filter: null, only: new Set(area.deviceIds as string[]) }))];
  }
  return [full];
}

export interface DrawingContent {
  drawing: SchematicDrawing;
  devices: PlacedDevice[];
  cables: Connection[];
}

/** Devices in view at their zone positions; cables with both ends in view, not all guest-ended. */
export function drawingContent(drawing: SchematicDrawing, devices: readonly Device[], connections: readonly Connection[], zones: readonly Zone[]): DrawingContent {
  const inView = devicesInView(devices, drawing.filter, zones, drawing.only);
  return { drawing, devices: inView, cables: cablesInView(inView, connections, drawing.filter, []) };
}

export type BlockSize = (device: Device) => { width: number; height: number };

/** What the printed block of a device needs of its resolved type. */
export interface PrintedType {
  width?: number;
  height?: number;
  ports: readonly Port[];
  partNumber?: unknown;
  rearImage?: unknown;
}

/** The printed blocks' sizes: grown until the label fits at label scale 1 (the same measurer throughout). */
export function grownBlockSizes(typeOf: (device: Device) => PrintedType, measure: TextMeasurer): BlockSize {
  return (device) => {
    const type = typeOf(device);
    return grownBlockSize(
      {
        typeId: device.typeId,
        width: type.width ?? 80,
        height: type.height ?? 60,
        rotation: typeof device.rotation === "number" ? device.rotation : 0,
        ports: type.ports,
        name: typeof device.label === "string" ? device.label : "",
        code: blockCode(device.uniqueCode, type.partNumber),
        // A type drawn as its rear photo keeps its size.
        rearImage: type.rearImage !== null && type.rearImage !== undefined && type.rearImage !== false,
      },
      measure,
    );
  };
}

const toRect = (r: { x1: number; y1: number; x2: number; y2: number }): Rect => ({ x: r.x1, y: r.y1, w: r.x2 - r.x1, h: r.y2 - r.y1 });

export function deviceRect(entry: PlacedDevice, sizeOf: BlockSize): Rect {
  return toRect(blockRect({ ...entry.placed, ...sizeOf(entry.placed) }));
}

/** The code label's box at its position (turned on vertical runs), at the cable text scale. */
export function codeLabelRect(route: CableRoute, cableTextScale: number): Rect | null {
  const code = typeof route.connection.code === "string" ? route.connection.code : "";
  if (!route.labelPos || code === "") return null;
  const box = codeLabelBox(code, cableTextScale);
  const [w, h] = route.labelPos.vertical ? [box.height, box.width] : [box.width, box.height];
  return { x: route.labelPos.x - w / 2, y: route.labelPos.y - h / 2, w, h };
}

/** The boxes of a route: its runs and branches (each segment's box) and its code label. */
export function routeBoxes(route: CableRoute, cableTextScale: number): Rect[] {
  const boxes: Rect[] = [];
  for (const points of [route.points, ...route.extraPaths.map((branch) => branch.points)]) {
    for (let i = 1; i < points.length; i++) {
      const a = points[i - 1]!;
      const b = points[i]!;
      boxes.push({ x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) });
    }
    if (points.length === 1) boxes.push({ x: points[0]!.x, y: points[0]!.y, w: 0, h: 0 });
  }
  const label = codeLabelRect(route, cableTextScale);
  if (label) boxes.push(label);
  return boxes;
}

export interface RegionInput {
  content: DrawingContent;
  /** The drawing's routes; null while not routed (an estimate). */
  routes: readonly CableRoute[] | null;
  sizeOf: BlockSize;
  cableTextScale: number;
  /** A print area: its rectangle, paper and orientation replace the drawing's. */
  area?: PrintArea;
}

const PAPERS: readonly string[] = ["A4", "A3", "A2", "A1", "A0"];

/** One region: the area's rectangle, else what is drawn (blocks, routes, code labels) grown by 40. */
export function schematicRegion({ content, routes, sizeOf, cableTextScale, area }: RegionInput): Region {
  const rects = content.devices.map((entry) => deviceRect(entry, sizeOf));
  const legendTypes: string[] = [];
  for (const cable of content.cables) if (typeof cable.type === "string" && !legendTypes.includes(cable.type)) legendTypes.push(cable.type);
  const occupancy = rects.map((r) => ({ x: r.x + r.w / 2 - 0.5, y: r.y + r.h / 2 - 0.5, w: 1, h: 1 }));
  let bounds: Rect | null;
  const prefs: { paper?: Paper; orientation?: "landscape" | "portrait" } = {};
  if (area) {
    bounds = { x: area.x, y: area.y, w: area.width, h: area.height };
    if (typeof area.paper === "string" && PAPERS.includes(area.paper)) prefs.paper = area.paper as Paper;
    if (area.orientation === "landscape" || area.orientation === "portrait") prefs.orientation = area.orientation;
  } else {
    const all = [...rects, ...(routes ?? []).flatMap((route) => routeBoxes(route, cableTextScale))];
    const u = unionRect(all);
    bounds = u ? { x: u.x - REGION_MARGIN, y: u.y - REGION_MARGIN, w: u.w + 2 * REGION_MARGIN, h: u.h + 2 * REGION_MARGIN } : null;
  }
  return {
    key: area ? `area:${area.id}` : content.drawing.key,
    title: area ? area.name : content.drawing.title,
    kind: "schematic",
    bounds,
    ...(prefs.paper || prefs.orientation ? { prefs } : {}),
    occupancy,
    tagGutterMm: SCHEMATIC_TAG_GUTTER,
    legendTypes,
  };
}

/**
 * The regions of `printAreas` mode: one per print area, its content from its own drawing when it
 * lists devices, else from the whole schematic.
 */
export function printAreaRegions(areas: readonly PrintArea[], contents: ReadonlyMap<string, DrawingContent>, routes: ReadonlyMap<string, readonly CableRoute[] | null>, sizeOf: BlockSize, cableTextScale: number): Region[] {
  return areas.flatMap((area) => {
    const key = Array.isArray(area.deviceIds) ? `area:${area.id}` : "full";
    const content = contents.get(key);
    return content ? [schematicRegion({ content, routes: routes.get(key) ?? null, sizeOf, cableTextScale, area })] : [];
  });
}

export interface OptionsInput {
  paper: PlanOptions["paper"];
  orientation: PlanOptions["orientation"];
  titleBlockVariant: string;
  onePage: boolean;
  readability: boolean;
  /** The dialog's minimum text height in mm (1.5, 2, 2.5, 3). */
  minTextMm?: number;
  labelScale: number;
  cableTextScale: number;
  /** The largest width or height among the drawn blocks. */
  largestDevice: number;
  overview?: string;
}

/** The reference text in schematic units: min(13 × label scale, 8.5 × cable text scale). */
export const referenceText = (labelScale: number, cableTextScale: number): number => Math.min(13 * labelScale, 8.5 * cableTextScale);

export function schematicPlanOptions(input: OptionsInput): Omit<PlanOptions, "portTypes" | "idPrefix"> {
  const ref = referenceText(input.labelScale, input.cableTextScale);
  return {
    paper: input.paper,
    orientation: input.orientation,
    cartiglioVariant: input.titleBlockVariant,
    fit: input.onePage || !input.readability ? "one-page" : "readable",
    minScale: (input.minTextMm ?? 2) / ref,
    overlap: input.largestDevice / 2 + 20,
    overview: input.overview ?? "auto",
    scaleModel: { kind: "logical", refTextUnits: ref },
  };
}

export type SyncLayout = (devices: readonly Device[], cables: readonly Connection[]) => CableRoute[];
export type ExactLayout = (
  devices: readonly Device[],
  cables: readonly Connection[],
  options: { onProgress?: (progress: { routed: number; total: number }) => void; shouldCancel?: () => boolean },
) => Promise<CableRoute[]>;

/** The estimate's routes: drawings of at most 80 cables routed at once, the others left unrouted. */
export function estimateRoutes(contents: readonly DrawingContent[], layout: SyncLayout): { routes: Map<string, CableRoute[] | null>; estimated: boolean } {
  const routes = new Map<string, CableRoute[] | null>();
  let estimated = false;
  for (const content of contents) {
    if (content.cables.length > ESTIMATE_CABLE_LIMIT) {
      routes.set(content.drawing.key, null);
      estimated = true;
    } else routes.set(content.drawing.key, layout(content.devices.map((entry) => entry.placed), content.cables));
  }
  return { routes, estimated };
}

export interface LayoutProgressEvent {
  phase: "layout";
  current: number;
  total: number;
}

/** Every drawing through the exact layout, one after the other, with one progress over all of them. */
export async function routeDrawings(
  contents: readonly DrawingContent[],
  layout: ExactLayout,
  options: { onProgress?: (progress: LayoutProgressEvent) => void; shouldCancel?: () => boolean } = {},
): Promise<Map<string, CableRoute[]>> {
  const total = contents.reduce((sum, content) => sum + content.cables.length, 0);
  const routes = new Map<string, CableRoute[]>();
  let done = 0;
  for (const content of contents) {
    const result = await layout(
      content.devices.map((entry) => entry.placed),
      content.cables,
      {
        onProgress: (progress) => options.onProgress?.({ phase: "layout", current: done + progress.routed, total }),
        ...(options.shouldCancel ? { shouldCancel: options.shouldCancel } : {}),
      },
    );
    done += content.cables.length;
    options.onProgress?.({ phase: "layout", current: done, total });
    routes.set(content.drawing.key, result);
  }
  return routes;
}

const CELL = 512;

/** What one sheet draws: devices whose rectangle grown by 60, cables any of whose boxes grown by 30, meet its viewport. */
export class SheetContentIndex {
  private readonly devices = new Map<string, string[]>();
  private readonly cables = new Map<string, string[]>();
  private readonly deviceRects = new Map<string, Rect>();
  private readonly cableBoxes = new Map<string, Rect[]>();

  constructor(content: DrawingContent, routes: readonly CableRoute[], sizeOf: BlockSize, cableTextScale: number) {
    for (const entry of content.devices) {
      const rect = grow(deviceRect(entry, sizeOf), SHEET_DEVICE_MARGIN);
      this.deviceRects.set(entry.device.id, rect);
      this.add(this.devices, entry.device.id, rect);
    }
    for (const route of routes) {
      const boxes = routeBoxes(route, cableTextScale).map((box) => grow(box, SHEET_CABLE_MARGIN));
      this.cableBoxes.set(route.connection.id, boxes);
      for (const box of boxes) this.add(this.cables, route.connection.id, box);
    }
  }

  private add(index: Map<string, string[]>, id: string, rect: Rect): void {
    for (const key of cellsOf(rect)) {
      const list = index.get(key);
      if (!list) index.set(key, [id]);
      else if (list[list.length - 1] !== id) list.push(id);
    }
  }

  /** The ids drawn on a sheet showing this viewport (content units). */
  query(viewport: Rect): { deviceIds: Set<string>; cableIds: Set<string> } {
    const deviceIds = new Set<string>();
    const cableIds = new Set<string>();
    for (const key of cellsOf(viewport)) {
      for (const id of this.devices.get(key) ?? []) if (!deviceIds.has(id) && meets(this.deviceRects.get(id)!, viewport)) deviceIds.add(id);
      for (const id of this.cables.get(key) ?? []) if (!cableIds.has(id) && this.cableBoxes.get(id)!.some((box) => meets(box, viewport))) cableIds.add(id);
    }
    return { deviceIds, cableIds };
  }
}

const grow = (r: Rect, by: number): Rect => ({ x: r.x - by, y: r.y - by, w: r.w + 2 * by, h: r.h + 2 * by });
const meets = (a: Rect, b: Rect) => a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;

function cellsOf(rect: Rect): string[] {
  const keys: string[] = [];
  const x1 = Math.floor(rect.x / CELL);
  const x2 = Math.floor((rect.x + rect.w) / CELL);
  const y1 = Math.floor(rect.y / CELL);
  const y2 = Math.floor((rect.y + rect.h) / CELL);
  for (let x = x1; x <= x2; x++) for (let y = y1; y <= y2; y++) keys.push(`${x},${y}`);
  return keys;
}
