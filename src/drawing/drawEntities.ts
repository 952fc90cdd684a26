// Drawing a drawing's non-text entities onto a 2D context: one path and one stroke per colour, then
// the selected ones over them, twice as wide in the selection colour. The render worker draws the
// same way in slices; the page draws in one pass when there is no worker.
import type { VectorEntity } from "./types";

export const SELECTION_COLOR = "#fbbf24";
export const DARK_STROKE_COLOR = "#e2e8f0";
export const LIGHT_STROKE_COLOR = "#0f172a";

/** What of a 2D context the drawing uses (a page canvas's and an offscreen canvas's both fit). */
export interface StrokeContext {
  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void;
  clearRect(x: number, y: number, width: number, height: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  arc(x: number, y: number, radius: number, startAngle: number, endAngle: number, counterclockwise?: boolean): void;
  closePath(): void;
  stroke(): void;
  strokeStyle: unknown;
  lineWidth: number;
}

/** Adds the entity to the current path; texts and polylines of fewer than 2 points add nothing. */
export function traceEntity(context: StrokeContext, entity: VectorEntity): void {
  switch (entity.kind) {
    case "line":
      context.moveTo(entity.x1, entity.y1);
      context.lineTo(entity.x2, entity.y2);
      return;
    case "circle":
      context.moveTo(entity.cx + entity.r, entity.cy);
      context.arc(entity.cx, entity.cy, entity.r, 0, 2 * Math.PI);
      return;
    case "arc":
      context.moveTo(entity.cx + entity.r * Math.cos(entity.startAngle), entity.cy + entity.r * Math.sin(entity.startAngle));
      context.arc(entity.cx, entity.cy, entity.r, entity.startAngle, entity.endAngle, false);
      return;
    case "polyline": {
      const points = Array.isArray(entity.points) ? entity.points : [];
      if (points.length < 2) return;
      context.moveTo(points[0]!.x, points[0]!.y);
      for (let i = 1; i < points.length; i += 1) context.lineTo(points[i]!.x, points[i]!.y);
      if (entity.closed) context.closePath();
      return;
    }
    default:
      return;
  }
}

export interface ColourGroups {
  /** Colour → entities, in the order each colour was first met. */
  groups: Map<string, VectorEntity[]>;
  selected: VectorEntity[];
}

/** The entities to stroke, by colour, leaving out texts and what is not visible. */
export function groupByColour(
  entities: readonly VectorEntity[],
  isVisible: (entity: VectorEntity) => boolean,
  colorOf: (entity: VectorEntity) => string,
  isSelected: (entity: VectorEntity) => boolean,
): ColourGroups {
  const groups = new Map<string, VectorEntity[]>();
  const selected: VectorEntity[] = [];
  for (const entity of entities) {
    if (entity.kind === "text" || !isVisible(entity)) continue;
    const colour = colorOf(entity);
    const group = groups.get(colour);
    if (group) group.push(entity);
    else groups.set(colour, [entity]);
    if (isSelected(entity)) selected.push(entity);
  }
  return { groups, selected };
}

export function strokeSelection(context: StrokeContext, selected: readonly VectorEntity[], lineWidth: number): void {
  if (selected.length === 0) return;
  context.beginPath();
  for (const entity of selected) traceEntity(context, entity);
  context.strokeStyle = SELECTION_COLOR;
  context.lineWidth = lineWidth * 2;
  context.stroke();
}

export interface DrawOptions {
  isVisible(entity: VectorEntity): boolean;
  colorOf(entity: VectorEntity): string;
  isSelected(entity: VectorEntity): boolean;
  canvasWidthPx: number;
  canvasHeightPx: number;
  /** The drawing-unit size the canvas covers, and its top left corner. */
  nativeWidth: number;
  nativeHeight: number;
  originX: number;
  originY: number;
}

export function drawEntities(context: StrokeContext, entities: readonly VectorEntity[], options: DrawOptions): void {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, options.canvasWidthPx, options.canvasHeightPx);
  if (entities.length === 0) return;
  const sx = options.canvasWidthPx / Math.max(1, options.nativeWidth);
  const sy = options.canvasHeightPx / Math.max(1, options.nativeHeight);
  context.setTransform(sx, 0, 0, sy, -options.originX * sx, -options.originY * sy);
  const lineWidth = 1 / Math.max(sx, sy);
  const { groups, selected } = groupByColour(entities, options.isVisible, options.colorOf, options.isSelected);
  for (const [colour, group] of groups) {
    context.beginPath();
    for (const entity of group) traceEntity(context, entity);
    context.strokeStyle = colour;
    context.lineWidth = lineWidth;
    context.stroke();
  }
  strokeSelection(context, selected, lineWidth);
}

/** Workers with offscreen canvases that hand over a bitmap: then the worker draws. */
export function canRenderInWorker(scope: { Worker?: unknown; OffscreenCanvas?: unknown } = globalThis): boolean {
  if (typeof scope.Worker !== "function" || typeof scope.OffscreenCanvas !== "function") return false;
  const prototype = (scope.OffscreenCanvas as { prototype?: { transferToImageBitmap?: unknown } }).prototype;
  return typeof prototype?.transferToImageBitmap === "function";
}
