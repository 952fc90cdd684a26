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
  /** Colour → entity indices, in the order each colour was first met. */
  groups: Map<string, number[]>;
  selected: number[];
}

export interface GroupRules {
  isVisible(entity: VectorEntity, index: number): boolean;
  colorOf(entity: VectorEntity): string;
  isSelected(entity: VectorEntity, index: number): boolean;
}

export const emptyColourGroups = (): ColourGroups => ({ groups: new Map(), selected: [] });

/**
 * Adds entries `from` to `to` of `order` (entity indices; every entity in list order when null) to
 * the groups, leaving out texts and what is not visible. Slices added in turn give what one call
 * over the whole would, so the render worker can yield between them.
 */
export function addToColourGroups(
  into: ColourGroups,
  entities: readonly VectorEntity[],
  order: ArrayLike<number> | null,
  from: number,
  to: number,
  rules: GroupRules,
): void {
  const { groups, selected } = into;
  let lastColour = "";
  let lastGroup: number[] | undefined;
  for (let i = from; i < to; i += 1) {
    const index = order ? order[i]! : i;
    const entity = entities[index]!;
    if (entity.kind === "text" || !rules.isVisible(entity, index)) continue;
    const colour = rules.colorOf(entity);
    // Neighbours mostly share a layer: the last group saves most lookups.
    let group = colour === lastColour ? lastGroup : groups.get(colour);
    if (!group) groups.set(colour, (group = []));
    lastColour = colour;
    lastGroup = group;
    group.push(index);
    if (rules.isSelected(entity, index)) selected.push(index);
  }
}

/** The entities to stroke, by colour, leaving out texts and what is not visible. */
export function groupByColour(entities: readonly VectorEntity[], order: ArrayLike<number> | null, rules: GroupRules): ColourGroups {
  const into = emptyColourGroups();
  addToColourGroups(into, entities, order, 0, order ? order.length : entities.length, rules);
  return into;
}

export function strokeSelection(context: StrokeContext, entities: readonly VectorEntity[], selected: readonly number[], lineWidth: number): void {
  if (selected.length === 0) return;
  context.beginPath();
  for (const index of selected) traceEntity(context, entities[index]!);
  context.strokeStyle = SELECTION_COLOR;
  context.lineWidth = lineWidth * 2;
  context.stroke();
}

export interface DrawOptions extends GroupRules {
  /** The indices of the entities to draw, in order (a grid query's); all of them when missing. */
  indices?: ArrayLike<number>;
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
  if ((options.indices ?? entities).length === 0) return;
  const sx = options.canvasWidthPx / Math.max(1, options.nativeWidth);
  const sy = options.canvasHeightPx / Math.max(1, options.nativeHeight);
  context.setTransform(sx, 0, 0, sy, -options.originX * sx, -options.originY * sy);
  const lineWidth = 1 / Math.max(sx, sy);
  const { groups, selected } = groupByColour(entities, options.indices ?? null, options);
  for (const [colour, group] of groups) {
    context.beginPath();
    for (const index of group) traceEntity(context, entities[index]!);
    context.strokeStyle = colour;
    context.lineWidth = lineWidth;
    context.stroke();
  }
  strokeSelection(context, entities, selected, lineWidth);
}

/** Workers with offscreen canvases that hand over a bitmap: then the worker draws. */
export function canRenderInWorker(scope: { Worker?: unknown; OffscreenCanvas?: unknown } = globalThis): boolean {
  if (typeof scope.Worker !== "function" || typeof scope.OffscreenCanvas !== "function") return false;
  const prototype = (scope.OffscreenCanvas as { prototype?: { transferToImageBitmap?: unknown } }).prototype;
  return typeof prototype?.transferToImageBitmap === "function";
}
