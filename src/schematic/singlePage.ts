// One schematic page on A3: the current view, one print area, or one zone. What it draws (the
// view's devices and cables, or an area's), its view box fitted to the page's drawing box, the
// signal legend, the off-page references of the current view, and its vector drawing.
import type { PageInfo } from "../pdf/descriptors";
import type { Doc, PdfImage } from "../pdf/furniture/draw";
import { drawSheetFrame } from "../pdf/furniture/frame";
import { drawLegendStrip } from "../pdf/furniture/legend";
import type { TitleBlockData } from "../pdf/furniture/titleBlock";
import type { Connection, Device, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import { sheetGeometry, type SheetGeometry } from "../sheets/geometry";
import { unionRect, type Rect } from "../sheets/types";
import { svgNode, type SvgNode } from "../deviceRenderer/svgTree";
import { codeLabelBox } from "../symbols/codeLabel";
import { printBands } from "../symbols/zoneFrames";
import type { ZoneFilter } from "../utils/zones";
import { codeLabelRect, deviceRect, drawingContent, type DrawingContent } from "./printRegions";
import type { SchematicPrintInputs } from "./printSheets";
import { sheetZoneFrames, type SheetSvgInput } from "./printSheetSvg";
import { wholeSheetContent } from "./tileContent";
import { printAreaDrawing } from "./zonePrint";

const BODY_PADDING = 8;
const BOTTOM_PADDING = 3;
const MERGED_GROWTH = 2;
const GROWTH = 40;
const BAND_GAP_MM = 3;
const TAG_DISTANCE = 6;
const TAG_GAP = 2;

export interface SinglePageRequest {
  /** Without one the current zone filter is used. */
  zoneFilter?: ZoneFilter;
  area?: PrintArea | null;
}

/** What the page draws: an area's devices (or, without a device list, the whole), else the zone filter's view. */
export function singlePageContent(inputs: SchematicPrintInputs, request: SinglePageRequest): DrawingContent {
  if (request.area) return drawingContent(printAreaDrawing(request.area, inputs.projectName), inputs.devices, inputs.connections, inputs.zones);
  const filter = request.zoneFilter !== undefined ? request.zoneFilter : inputs.zoneFilter;
  return drawingContent({ key: "single", title: inputs.projectName, filter, only: null }, inputs.devices, inputs.connections, inputs.zones);
}

/** The distinct signal types of the cables drawn, in first-use order, those of the table only. */
export function pageSignalTypes(cables: readonly Connection[], known: (id: string) => boolean): string[] {
  const types: string[] = [];
  for (const cable of cables) if (typeof cable.type === "string" && cable.type !== "" && known(cable.type) && !types.includes(cable.type)) types.push(cable.type);
  return types;
}

export type Side = "left" | "right" | "top" | "bottom";

/** A cable end on the page whose far device is not drawn. */
export interface OffPageReference {
  cableId: string;
  code: string;
  type: string;
  point: { x: number; y: number };
  side: Side;
}

export interface OffPageTag extends OffPageReference {
  box: Rect;
}

/** The cables with one end drawn and the other not: one reference at the drawn end. */
export function offPageReferences(
  content: DrawingContent,
  connections: readonly Connection[],
  portEnd: (device: Device, portId: string | null | undefined) => { point: { x: number; y: number }; side: Side },
): OffPageReference[] {
  const drawn = new Map(content.devices.map((entry) => [entry.device.id, entry.placed]));
  const refs: OffPageReference[] = [];
  for (const cable of connections) {
    const from = typeof cable.fromDeviceId === "string" ? drawn.get(cable.fromDeviceId) : undefined;
    const to = typeof cable.toDeviceId === "string" ? drawn.get(cable.toDeviceId) : undefined;
    if ((from && to) || (!from && !to)) continue;
    const end = from ? portEnd(from, cable.fromPortId) : portEnd(to!, cable.toPortId);
    refs.push({ cableId: cable.id, code: typeof cable.code === "string" ? cable.code : "", type: typeof cable.type === "string" ? cable.type : "", point: end.point, side: end.side });
  }
  return refs;
}

const DIRECTION: Record<Side, { x: number; y: number }> = { left: { x: -1, y: 0 }, right: { x: 1, y: 0 }, top: { x: 0, y: -1 }, bottom: { x: 0, y: 1 } };
const overlaps = (a: Rect, b: Rect) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** Each tag outside its port, in its side's direction; tags that would overlap are pushed apart across that direction. */
export function placeOffPageTags(refs: readonly OffPageReference[], cableTextScale: number): OffPageTag[] {
  const horizontal = (side: Side) => side === "left" || side === "right";
  const sorted = [...refs].sort((a, b) => (horizontal(a.side) ? a.point.y - b.point.y : a.point.x - b.point.x) || a.code.localeCompare(b.code));
  const placed: OffPageTag[] = [];
  for (const ref of sorted) {
    const label = codeLabelBox(ref.code || "?", cableTextScale);
    const dir = DIRECTION[ref.side];
    const cx = ref.point.x + dir.x * (TAG_DISTANCE + label.width / 2);
    const cy = ref.point.y + dir.y * (TAG_DISTANCE + label.height / 2);
    const box = { x: cx - label.width / 2, y: cy - label.height / 2, w: label.width, h: label.height };
    // Across the direction only: downwards beside left and right sides, rightwards above and below.
    for (let guard = 0; guard <= placed.length; guard++) {
      const hit = placed.find((other) => overlaps(box, other.box));
      if (!hit) break;
      if (horizontal(ref.side)) box.y = hit.box.y + hit.box.h + TAG_GAP;
      else box.x = hit.box.x + hit.box.w + TAG_GAP;
    }
    placed.push({ ...ref, box });
  }
  return placed;
}

function tagNodes(tags: readonly OffPageTag[], colorOf: (type: string) => string, cableTextScale: number): SvgNode[] {
  return tags.map((tag) => {
    const color = colorOf(tag.type);
    const { fontSize } = codeLabelBox(tag.code || "?", cableTextScale);
    const near = { x: Math.min(Math.max(tag.point.x, tag.box.x), tag.box.x + tag.box.w), y: Math.min(Math.max(tag.point.y, tag.box.y), tag.box.y + tag.box.h) };
    return svgNode("g", { "data-role": "off-page-tag", "data-cable-id": tag.cableId }, [
      svgNode("line", { x1: tag.point.x, y1: tag.point.y, x2: near.x, y2: near.y, stroke: color, "stroke-width": 1.5 }),
      svgNode("rect", { x: tag.box.x, y: tag.box.y, width: tag.box.w, height: tag.box.h, rx: 0.2 * tag.box.h, fill: "#ffffff", stroke: color, "stroke-width": 1 }),
      svgNode("text", { x: tag.box.x + tag.box.w / 2, y: tag.box.y + tag.box.h / 2, fill: color, "font-weight": "bold", "font-size": fontSize, "text-anchor": "middle", "dominant-baseline": "central" }, [tag.code]),
    ]);
  });
}

export interface SinglePageModel {
  geometry: SheetGeometry;
  /** Where the schematic is drawn on paper (mm). */
  box: Rect;
  legendTypes: string[];
  /** No device (and not a print area): "Nessun dispositivo in questa zona." in place of the drawing. */
  empty: boolean;
  svg: SheetSvgInput;
}

/** The page's drawing box: the frame less 8 on three sides, down to 3 above the drawing area's bottom. */
export function singlePageBox(geometry: SheetGeometry): Rect {
  const { frame, drawingArea } = geometry;
  const top = frame.y + BODY_PADDING;
  return { x: frame.x + BODY_PADDING, y: top, w: frame.w - 2 * BODY_PADDING, h: drawingArea.y + drawingArea.h - BOTTOM_PADDING - top };
}

export interface SinglePageOptions {
  area?: PrintArea | null;
  offPage?: readonly OffPageReference[];
  /** Signal colour and label, and whether the table has the type. */
  signalType: (id: string) => { color: string; label: string } | null;
  /** The clip path's id, unique among the pages printed together. */
  clipId?: string;
}

export function singlePageModel(inputs: SchematicPrintInputs, content: DrawingContent, routes: readonly CableRoute[], options: SinglePageOptions): SinglePageModel {
  const legendTypes = pageSignalTypes(content.cables, (id) => options.signalType(id) !== null);
  const geometry = sheetGeometry({
    paper: "A3",
    orientation: "landscape",
    variant: inputs.titleBlockVariant,
    legend: legendTypes.map((id) => ({ id, ...options.signalType(id)! })),
  });
  const box = singlePageBox(geometry);
  const deviceRects = new Map(content.devices.map((entry) => [entry.device.id, deviceRect(entry, inputs.sizeOf)]));
  const tags = placeOffPageTags(options.offPage ?? [], inputs.cableTextScale);
  const extra = tagNodes(tags, (type) => options.signalType(type)?.color ?? "#64748b", inputs.cableTextScale);
  const empty = content.devices.length === 0 && !options.area;

  let viewport: Rect;
  let bands: { gap: number; inset: number } | undefined;
  if (options.area) viewport = { x: options.area.x, y: options.area.y, w: options.area.width, h: options.area.height };
  else if (empty) viewport = { x: 0, y: 0, w: box.w, h: box.h };
  else {
    const frames = sheetZoneFrames(content.devices, deviceRects, content.drawing.filter, inputs.zones);
    const rects: Rect[] = [...deviceRects.values(), ...tags.map((tag) => tag.box)];
    for (const frame of frames) rects.push({ x: frame.box.x1, y: frame.box.y1, w: frame.box.x2 - frame.box.x1, h: frame.box.y2 - frame.box.y1 });
    const points = [];
    for (const route of routes) {
      const label = codeLabelRect(route, inputs.cableTextScale);
      if (label) rects.push(label);
      points.push(...route.points);
      for (const branch of route.extraPaths) points.push(...branch.points);
    }
    const bounds = unionRect(rects, points)!;
    const merged = frames.length > 0 && printBands(frames, { view: { x1: bounds.x, y1: bounds.y, x2: bounds.x + bounds.w, y2: bounds.y + bounds.h } }) !== null;
    const grow = merged ? MERGED_GROWTH : GROWTH;
    viewport = fitAspect({ x: bounds.x - grow, y: bounds.y - grow, w: bounds.w + 2 * grow, h: bounds.h + 2 * grow }, box.w / box.h);
    // Bands 3 mm apart on paper.
    if (merged) bands = { gap: BAND_GAP_MM * (viewport.w / box.w) + 1.5, inset: 0.75 };
  }
  if (options.area) bands = undefined;
  const svg: SheetSvgInput = {
    sheet: { viewport, regionKey: options.area ? `area:${options.area.id}` : content.drawing.key },
    content,
    deviceIds: new Set(content.devices.map((entry) => entry.device.id)),
    routes: [...routes],
    deviceRects,
    tile: wholeSheetContent(viewport, routes, inputs.cableTextScale),
    ...(bands ? { bands } : {}),
    ...(options.clipId ? { clipId: options.clipId } : {}),
    extra,
  };
  return { geometry, box, legendTypes, empty, svg };
}

/** The rectangle extended equally on both sides of its short direction to the aspect ratio. */
export function fitAspect(rect: Rect, aspect: number): Rect {
  if (rect.w / rect.h < aspect) {
    const w = rect.h * aspect;
    return { x: rect.x - (w - rect.w) / 2, y: rect.y, w, h: rect.h };
  }
  const h = rect.w / aspect;
  return { x: rect.x, y: rect.y - (h - rect.h) / 2, w: rect.w, h };
}

export interface SinglePageVectorOptions {
  title: string;
  titleBlock: TitleBlockData;
  logo: PdfImage | null;
  /** Draws the mounted page's SVG; answers nothing when there is none. */
  drawSvg: () => void | Promise<void>;
}

/** Frame and title block, the mounted SVG where it stands on the page, then the legend strip. */
export async function drawSinglePage(doc: Doc, geometry: SheetGeometry, page: PageInfo | null, options: SinglePageVectorOptions): Promise<void> {
  drawSheetFrame(doc, { geometry, title: options.title, titleBlock: options.titleBlock, pageInfo: page, logo: options.logo });
  await options.drawSvg();
  if (geometry.legend) drawLegendStrip(doc, geometry.legend.rect, geometry.legend.layout, geometry.variant === "compact");
}
