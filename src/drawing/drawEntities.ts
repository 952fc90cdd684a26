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
  /** The colours, in the order each was first met. */
  colours: string[];
  /** Where each colour's entities begin in `order`; one more at the end. */
  starts: number[];
  /** Entity indices, colour after colour, each colour's in the order met. */
  order: Int32Array;
  selected: number[];
}

export interface GroupRules {
  isVisible(entity: VectorEntity, index: number): boolean;
  colorOf(entity: VectorEntity): string;
  isSelected(entity: VectorEntity, index: number): boolean;
}

/** A grouping in progress: each entry's colour slot (-1 when left out), counted per colour. */
export interface ColourGrouping {
  slots: Int32Array;
  order: Int32Array;
  colours: string[];
  slotOf: Map<string, number>;
  counts: number[];
  selected: number[];
}

/**
 * A grouping of `count` entries into typed buffers: the caller's when they are large enough (the
 * render worker keeps its own, so a render of millions of entities allocates almost nothing).
 */
export function beginColourGrouping(count: number, buffers?: { slots: Int32Array; order: Int32Array }): ColourGrouping {
  const fits = buffers && buffers.slots.length >= count && buffers.order.length >= count;
  return {
    slots: fits ? buffers.slots : new Int32Array(count),
    order: fits ? buffers.order : new Int32Array(count),
    colours: [],
    slotOf: new Map(),
    counts: [],
    selected: [],
  };
}

/**
 * Entries `from` to `to` of `indices` (entity indices; every entity in list order when null), texts
 * and what is not visible left out. Slices added in turn give what one pass would, so the render
 * worker can yield between them.
 */
export function addToColourGroups(
  grouping: ColourGrouping,
  entities: readonly VectorEntity[],
  indices: ArrayLike<number> | null,
  from: number,
  to: number,
  rules: GroupRules,
): void {
  const { slots, colours, slotOf, counts, selected } = grouping;
  let lastColour = "";
  let lastSlot = -1;
  for (let i = from; i < to; i += 1) {
    const index = indices ? indices[i]! : i;
    const entity = entities[index]!;
    if (entity.kind === "text" || !rules.isVisible(entity, index)) {
      slots[i] = -1;
      continue;
    }
    const colour = rules.colorOf(entity);
    // Neighbours mostly share a layer: the last colour saves most lookups.
    let slot = colour === lastColour ? lastSlot : (slotOf.get(colour) ?? -1);
    if (slot < 0) {
      slot = colours.length;
      slotOf.set(colour, slot);
      colours.push(colour);
      counts.push(0);
    }
    lastColour = colour;
    lastSlot = slot;
    slots[i] = slot;
    counts[slot] = counts[slot]! + 1;
    if (rules.isSelected(entity, index)) selected.push(index);
  }
}

/** Places the first `count` entries colour after colour. */
export function finishColourGroups(grouping: ColourGrouping, indices: ArrayLike<number> | null, count: number): ColourGroups {
  const { slots, order, colours, counts, selected } = grouping;
  const starts = [0];
  for (const n of counts) starts.push(starts[starts.length - 1]! + n);
  const cursor = starts.slice(0, colours.length);
  for (let i = 0; i < count; i += 1) {
    const slot = slots[i]!;
    if (slot < 0) continue;
    order[cursor[slot]!] = indices ? indices[i]! : i;
    cursor[slot] = cursor[slot]! + 1;
  }
  return { colours, starts, order, selected };
}

/** The entities to stroke, by colour, leaving out texts and what is not visible. */
export function groupByColour(entities: readonly VectorEntity[], indices: ArrayLike<number> | null, rules: GroupRules): ColourGroups {
  const count = indices ? indices.length : entities.length;
  const grouping = beginColourGrouping(count);
  addToColourGroups(grouping, entities, indices, 0, count, rules);
  return finishColourGroups(grouping, indices, count);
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
  const { colours, starts, order, selected } = groupByColour(entities, options.indices ?? null, options);
  colours.forEach((colour, slot) => {
    context.beginPath();
    for (let at = starts[slot]!; at < starts[slot + 1]!; at += 1) traceEntity(context, entities[order[at]!]!);
    context.strokeStyle = colour;
    context.lineWidth = lineWidth;
    context.stroke();
  });
  strokeSelection(context, entities, selected, lineWidth);
}

/** Workers with offscreen canvases that hand over a bitmap: then the worker draws. */
export function canRenderInWorker(scope: { Worker?: unknown; OffscreenCanvas?: unknown } = globalThis): boolean {
  if (typeof scope.Worker !== "function" || typeof scope.OffscreenCanvas !== "function") return false;
  const prototype = (scope.OffscreenCanvas as { prototype?: { transferToImageBitmap?: unknown } }).prototype;
  return typeof prototype?.transferToImageBitmap === "function";
}
