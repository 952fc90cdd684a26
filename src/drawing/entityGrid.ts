// Geometric queries on a drawing's entities, shared by the page and the render worker: a 64 × 64
// bucket index, the clusters of occupied buckets and the primary one, distances and the nearest
// pick, window and crossing selection, and the box tests of texts. Pure functions of the entities
// and the drawing's size.
import type { Point } from "../model/records";
import { entityLayerName } from "./drawingRecord";
import { arcBounds, entityBounds, writeEntityBounds } from "./entityGeometry";
import type { ArcEntity, Bounds, CircleEntity, TextEntity, VectorEntity } from "./types";

export const ENTITY_GRID_SIZE = 64;

export const PICKABLE_KINDS: ReadonlySet<string> = new Set(["line", "polyline", "arc", "circle"]);

export type SelectionMode = "window" | "crossing";

export interface EntityGrid {
  cols: number;
  rows: number;
  cellW: number;
  cellH: number;
  /**
   * Cell key (column × 64 + row) → the indices of the entities whose bounds touch the cell, in
   * list order; the cells in the order they were first touched. The lists are views of `indices`.
   */
  cells: Map<number, Int32Array>;
  entities: readonly VectorEntity[];
  /** Every cell's entries, cell after cell: an entry is an entity's index... */
  indices: Int32Array;
  /**
   * ...and these are its bounds, four numbers (minX, minY, maxX, maxY) from 4 × the entry's place:
   * kept beside the entry, so a query reads each cell's bounds in one run instead of reaching
   * across millions of entities.
   */
  entryBounds: Float64Array;
  /** Where each cell's entries begin in `indices`, by cell key; one more at the end. */
  offsets: Uint32Array;
  /** Polylines of fewer than two points: in the grid, never picked or selected. */
  lonePoints: ReadonlySet<number>;
}

const N = ENTITY_GRID_SIZE;
const TURN = 2 * Math.PI;

function clampCell(value: number): number {
  return value < 0 ? 0 : value > N - 1 ? N - 1 : value;
}

export function buildEntityGrid(entities: readonly VectorEntity[], width: number, height: number): EntityGrid {
  const cellW = Math.max(0.000001, width / N);
  const cellH = Math.max(0.000001, height / N);
  const count = entities.length;
  // Counted first, then filled into one buffer: no list or record per entity. Texts and kinds
  // without bounds stay out; so does an entity whose bounds are not numbers (they name no cell).
  const box = new Float64Array(4);
  const entered = (entity: VectorEntity) => entity.kind !== "text" && writeEntityBounds(entity, box, 0);
  const lonePoints = new Set<number>();
  const counts = new Uint32Array(N * N);
  const order: number[] = [];
  let total = 0;
  for (let index = 0; index < count; index += 1) {
    const entity = entities[index]!;
    if (!entered(entity)) continue;
    if (entity.kind === "polyline" && (entity.points?.length ?? 0) < 2) lonePoints.add(index);
    const c0 = clampCell(Math.floor(box[0]! / cellW));
    const c1 = clampCell(Math.floor(box[2]! / cellW));
    const r0 = clampCell(Math.floor(box[1]! / cellH));
    const r1 = clampCell(Math.floor(box[3]! / cellH));
    for (let col = c0; col <= c1; col += 1) {
      for (let row = r0; row <= r1; row += 1) {
        const key = col * N + row;
        if (counts[key] === 0) order.push(key);
        counts[key] = counts[key]! + 1;
        total += 1;
      }
    }
  }
  const offsets = new Uint32Array(N * N + 1);
  for (let key = 0; key < N * N; key += 1) offsets[key + 1] = offsets[key]! + counts[key]!;
  const cursor = offsets.slice(0, N * N);
  const indices = new Int32Array(total);
  const entryBounds = new Float64Array(total * 4);
  for (let index = 0; index < count; index += 1) {
    if (!entered(entities[index]!)) continue;
    const c0 = clampCell(Math.floor(box[0]! / cellW));
    const c1 = clampCell(Math.floor(box[2]! / cellW));
    const r0 = clampCell(Math.floor(box[1]! / cellH));
    const r1 = clampCell(Math.floor(box[3]! / cellH));
    for (let col = c0; col <= c1; col += 1) {
      for (let row = r0; row <= r1; row += 1) {
        const key = col * N + row;
        const slot = cursor[key]!;
        cursor[key] = slot + 1;
        indices[slot] = index;
        const at = slot * 4;
        entryBounds[at] = box[0]!;
        entryBounds[at + 1] = box[1]!;
        entryBounds[at + 2] = box[2]!;
        entryBounds[at + 3] = box[3]!;
      }
    }
  }
  const cells = new Map<number, Int32Array>();
  for (const key of order) cells.set(key, indices.subarray(offsets[key], offsets[key + 1]));
  return { cols: N, rows: N, cellW, cellH, cells, entities, indices, entryBounds, offsets, lonePoints };
}

/**
 * Calls `visit` once for each entity whose bounds overlap the rectangle (edges included), in order
 * of first encounter, with its index and where its bounds are in `grid.entryBounds`. `pause`, asked
 * after each cell, stops the walk there: the answer is where to go on (pass it as `from`), or -1
 * once every cell is walked. Walks resumed in turn visit what one whole walk would.
 */
export function forEachEntryInRect(grid: EntityGrid, rect: Bounds, visit: (index: number, at: number) => void, from = 0, pause?: () => boolean): number {
  const { cellW, cellH, indices, entryBounds: bounds, offsets } = grid;
  const c0 = clampCell(Math.floor(rect.minX / cellW));
  const c1 = clampCell(Math.floor(rect.maxX / cellW));
  const r0 = clampCell(Math.floor(rect.minY / cellH));
  const r1 = clampCell(Math.floor(rect.maxY / cellH));
  const { minX, minY, maxX, maxY } = rect;
  // Within one cell every entity is listed once. Across cells, an entity is taken in the first of
  // its cells that the walk reaches (the lowest column, then the lowest row, inside the range).
  const single = c0 === c1 && r0 === r1;
  const span = r1 - r0 + 1;
  const cellCount = (c1 - c0 + 1) * span;
  for (let position = from; position < cellCount; position += 1) {
    const col = c0 + Math.floor(position / span);
    const row = r0 + (position % span);
    const key = col * N + row;
    const end = offsets[key + 1]!;
    for (let slot = offsets[key]!; slot < end; slot += 1) {
      const at = slot * 4;
      if (bounds[at + 2]! < minX || bounds[at]! > maxX || bounds[at + 3]! < minY || bounds[at + 1]! > maxY) continue;
      if (!single) {
        const firstCol = clampCell(Math.floor(bounds[at]! / cellW));
        const firstRow = clampCell(Math.floor(bounds[at + 1]! / cellH));
        if ((firstCol > c0 ? firstCol : c0) !== col || (firstRow > r0 ? firstRow : r0) !== row) continue;
      }
      visit(indices[slot]!, at);
    }
    if (pause && position + 1 < cellCount && pause()) return position + 1;
  }
  return -1;
}

export function queryEntityGrid(grid: EntityGrid, rect: Bounds): VectorEntity[] {
  const found: VectorEntity[] = [];
  forEachEntryInRect(grid, rect, (index) => found.push(grid.entities[index]!));
  return found;
}

export interface EntityCluster {
  entityCount: number;
  bounds: Bounds;
}

/** Groups of touching occupied cells (eight neighbours), with their distinct entities' count and extent. */
export function findEntityClusters(entities: readonly VectorEntity[], width: number, height: number): EntityCluster[] {
  if (entities.length === 0 || width === 0 || height === 0) return [];
  const grid = buildEntityGrid(entities, width, height);
  const { indices, entryBounds: bounds, offsets } = grid;
  const visited = new Set<number>();
  // The cluster each entity was counted in, plus one (0: none yet).
  const member = new Uint32Array(entities.length);
  const clusters: EntityCluster[] = [];
  for (const start of grid.cells.keys()) {
    if (visited.has(start)) continue;
    visited.add(start);
    const stack = [start];
    const tag = clusters.length + 1;
    let entityCount = 0;
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    while (stack.length > 0) {
      const key = stack.pop()!;
      for (let slot = offsets[key]!; slot < offsets[key + 1]!; slot += 1) {
        const index = indices[slot]!;
        if (member[index] === tag) continue;
        member[index] = tag;
        entityCount += 1;
        const at = slot * 4;
        minX = Math.min(minX, bounds[at]!);
        minY = Math.min(minY, bounds[at + 1]!);
        maxX = Math.max(maxX, bounds[at + 2]!);
        maxY = Math.max(maxY, bounds[at + 3]!);
      }
      const col = Math.floor(key / N);
      const row = key % N;
      for (let dc = -1; dc <= 1; dc += 1) {
        for (let dr = -1; dr <= 1; dr += 1) {
          const c = col + dc;
          const r = row + dr;
          if ((dc === 0 && dr === 0) || c < 0 || r < 0 || c >= N || r >= N) continue;
          const next = c * N + r;
          if (visited.has(next) || !grid.cells.has(next)) continue;
          visited.add(next);
          stack.push(next);
        }
      }
    }
    clusters.push({ entityCount, bounds: { minX, minY, maxX, maxY } });
  }
  return clusters;
}

const diagonal = (b: Bounds) => Math.hypot(b.maxX - b.minX, b.maxY - b.minY);

/** The cluster the view fits to: the largest, or the next one when it is nearly as full (90 %) and smaller. */
export function primaryCluster(
  entities: readonly VectorEntity[],
  width: number,
  height: number,
): { bounds: Bounds; entityCount: number; clusterCount: number } | null {
  const clusters = findEntityClusters(entities, width, height);
  if (clusters.length === 0) return null;
  const sorted = [...clusters].sort((a, b) => b.entityCount - a.entityCount);
  const largest = sorted[0]!;
  const second = sorted[1];
  const chosen = second && second.entityCount >= 0.9 * largest.entityCount && diagonal(second.bounds) < diagonal(largest.bounds) ? second : largest;
  return { bounds: chosen.bounds, entityCount: chosen.entityCount, clusterCount: clusters.length };
}

// --- distances and picks -----------------------------------------------------------------------

function reduceAngle(angle: number): number {
  return ((angle % TURN) + TURN) % TURN;
}

function withinSweep(arc: ArcEntity, angle: number): boolean {
  return reduceAngle(angle - arc.startAngle) <= reduceAngle(arc.endAngle - arc.startAngle);
}

function segmentDistance(x: number, y: number, x1: number, y1: number, x2: number, y2: number): number {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const length2 = dx * dx + dy * dy;
  if (length2 === 0) return Math.hypot(x - x1, y - y1);
  const t = Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / length2));
  return Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

/** Segments of a polyline, the closing one included when it is closed with more than two points. */
function polylineSegments(points: readonly Point[], closed: boolean): [Point, Point][] {
  const segments: [Point, Point][] = [];
  for (let i = 1; i < points.length; i += 1) segments.push([points[i - 1]!, points[i]!]);
  if (closed && points.length > 2) segments.push([points[points.length - 1]!, points[0]!]);
  return segments;
}

export function entityDistance(entity: VectorEntity, x: number, y: number): number | null {
  switch (entity.kind) {
    case "line":
      return segmentDistance(x, y, entity.x1, entity.y1, entity.x2, entity.y2);
    case "polyline": {
      const points = entity.points ?? [];
      if (points.length < 2) return null;
      let best = Infinity;
      for (const [a, b] of polylineSegments(points, entity.closed)) best = Math.min(best, segmentDistance(x, y, a.x, a.y, b.x, b.y));
      return best;
    }
    case "arc": {
      if (withinSweep(entity, Math.atan2(y - entity.cy, x - entity.cx))) return Math.abs(Math.hypot(x - entity.cx, y - entity.cy) - entity.r);
      const start = { x: entity.cx + entity.r * Math.cos(entity.startAngle), y: entity.cy + entity.r * Math.sin(entity.startAngle) };
      const end = { x: entity.cx + entity.r * Math.cos(entity.endAngle), y: entity.cy + entity.r * Math.sin(entity.endAngle) };
      return Math.min(Math.hypot(x - start.x, y - start.y), Math.hypot(x - end.x, y - end.y));
    }
    case "circle":
      return Math.abs(Math.hypot(x - entity.cx, y - entity.cy) - entity.r);
    default:
      return null;
  }
}

export interface EntityPick {
  layer: string;
  entityKind: VectorEntity["kind"];
  distance: number;
  entity: VectorEntity;
  /** The entity's place in the list (or in the list the grid was built from). */
  index: number;
}

function visible(entity: VectorEntity, visibleLayers: ReadonlySet<string> | undefined): boolean {
  return !visibleLayers || visibleLayers.has(entityLayerName(entity.layer));
}

/** The nearest pickable entity within the tolerance (drawing units); on equal distances the earlier one. */
export function pickEntityAt(
  entities: readonly VectorEntity[],
  x: number,
  y: number,
  tolerance: number,
  visibleLayers?: ReadonlySet<string>,
): EntityPick | null {
  let best: EntityPick | null = null;
  for (let index = 0; index < entities.length; index += 1) {
    const entity = entities[index]!;
    if (!PICKABLE_KINDS.has(entity.kind) || !visible(entity, visibleLayers)) continue;
    const distance = entityDistance(entity, x, y);
    if (distance === null || distance > tolerance) continue;
    if (!best || distance < best.distance) best = { layer: entityLayerName(entity.layer), entityKind: entity.kind, distance, entity, index };
  }
  return best;
}

/** `pickEntityAt` through the grid: only the entities under the tolerance's square are measured; `accept` leaves out others (deleted ones). */
export function pickEntityInGrid(
  grid: EntityGrid,
  x: number,
  y: number,
  tolerance: number,
  visibleLayers?: ReadonlySet<string>,
  accept?: (index: number) => boolean,
): EntityPick | null {
  let best: EntityPick | null = null;
  forEachEntryInRect(grid, { minX: x - tolerance, minY: y - tolerance, maxX: x + tolerance, maxY: y + tolerance }, (index) => {
    const entity = grid.entities[index]!;
    if (!PICKABLE_KINDS.has(entity.kind) || !visible(entity, visibleLayers) || (accept && !accept(index))) return;
    const distance = entityDistance(entity, x, y);
    if (distance === null || distance > tolerance) return;
    if (!best || distance < best.distance || (distance === best.distance && index < best.index)) {
      best = { layer: entityLayerName(entity.layer), entityKind: entity.kind, distance, entity, index };
    }
  });
  return best;
}

// --- area selection ----------------------------------------------------------------------------

function inside(rect: Bounds, x: number, y: number): boolean {
  return x >= rect.minX && x <= rect.maxX && y >= rect.minY && y <= rect.maxY;
}

function boundsInside(rect: Bounds, b: Bounds): boolean {
  return b.minX >= rect.minX && b.maxX <= rect.maxX && b.minY >= rect.minY && b.maxY <= rect.maxY;
}

function orientation(ax: number, ay: number, bx: number, by: number, cx: number, cy: number): number {
  const value = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

function onSegment(ax: number, ay: number, bx: number, by: number, px: number, py: number): boolean {
  return px >= Math.min(ax, bx) && px <= Math.max(ax, bx) && py >= Math.min(ay, by) && py <= Math.max(ay, by);
}

/** Strictly crossing, or an end point of one lying on the other. */
export function segmentsMeet(p1: Point, p2: Point, q1: Point, q2: Point): boolean {
  const o1 = orientation(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y);
  const o2 = orientation(p1.x, p1.y, p2.x, p2.y, q2.x, q2.y);
  const o3 = orientation(q1.x, q1.y, q2.x, q2.y, p1.x, p1.y);
  const o4 = orientation(q1.x, q1.y, q2.x, q2.y, p2.x, p2.y);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  if (o1 === 0 && onSegment(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y)) return true;
  if (o2 === 0 && onSegment(p1.x, p1.y, p2.x, p2.y, q2.x, q2.y)) return true;
  if (o3 === 0 && onSegment(q1.x, q1.y, q2.x, q2.y, p1.x, p1.y)) return true;
  if (o4 === 0 && onSegment(q1.x, q1.y, q2.x, q2.y, p2.x, p2.y)) return true;
  return false;
}

function rectEdges(rect: Bounds): [Point, Point][] {
  const a = { x: rect.minX, y: rect.minY };
  const b = { x: rect.maxX, y: rect.minY };
  const c = { x: rect.maxX, y: rect.maxY };
  const d = { x: rect.minX, y: rect.maxY };
  return [
    [a, b],
    [b, c],
    [c, d],
    [d, a],
  ];
}

function segmentTouchesRect(a: Point, b: Point, rect: Bounds): boolean {
  if (inside(rect, a.x, a.y) || inside(rect, b.x, b.y)) return true;
  return rectEdges(rect).some(([e1, e2]) => segmentsMeet(a, b, e1, e2));
}

/** The points where a segment meets a circle: the roots t in [0, 1] of |a + t(b − a) − c|² = r². */
function segmentCirclePoints(a: Point, b: Point, circle: { cx: number; cy: number; r: number }): Point[] {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const fx = a.x - circle.cx;
  const fy = a.y - circle.cy;
  const qa = dx * dx + dy * dy;
  const qb = 2 * (fx * dx + fy * dy);
  const qc = fx * fx + fy * fy - circle.r * circle.r;
  if (qa === 0) return qc === 0 ? [a] : [];
  const disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return [];
  const root = Math.sqrt(disc);
  const points: Point[] = [];
  for (const t of [(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)]) {
    if (t >= 0 && t <= 1) points.push({ x: a.x + t * dx, y: a.y + t * dy });
  }
  return points;
}

function circleMeetsEdges(circle: CircleEntity | ArcEntity, rect: Bounds, accept: (p: Point) => boolean): boolean {
  return rectEdges(rect).some(([a, b]) => segmentCirclePoints(a, b, circle).some(accept));
}

export function entityInRect(entity: VectorEntity, rect: Bounds, mode: SelectionMode): boolean {
  switch (entity.kind) {
    case "line": {
      const a = { x: entity.x1, y: entity.y1 };
      const b = { x: entity.x2, y: entity.y2 };
      if (mode === "window") return inside(rect, a.x, a.y) && inside(rect, b.x, b.y);
      return segmentTouchesRect(a, b, rect);
    }
    case "polyline": {
      const points = entity.points ?? [];
      if (points.length < 2) return false;
      if (mode === "window") return points.every((p) => inside(rect, p.x, p.y));
      return polylineSegments(points, entity.closed).some(([a, b]) => segmentTouchesRect(a, b, rect));
    }
    case "circle": {
      if (boundsInside(rect, entityBounds(entity)!)) return true;
      return mode === "crossing" && circleMeetsEdges(entity, rect, () => true);
    }
    case "arc": {
      if (boundsInside(rect, arcBounds(entity))) return true;
      return mode === "crossing" && circleMeetsEdges(entity, rect, (p) => withinSweep(entity, Math.atan2(p.y - entity.cy, p.x - entity.cx)));
    }
    default:
      return false;
  }
}

/** The pickable entities on visible layers inside (window) or touching (crossing) the rectangle, in list order. */
export function selectEntitiesInRect(
  entities: readonly VectorEntity[],
  rect: Bounds,
  mode: SelectionMode,
  visibleLayers?: ReadonlySet<string>,
): VectorEntity[] {
  return entities.filter((entity) => PICKABLE_KINDS.has(entity.kind) && visible(entity, visibleLayers) && entityInRect(entity, rect, mode));
}

/**
 * `selectEntitiesInRect` through the grid, answering the entities' indices in list order. The grid
 * holds only pickable kinds (texts and unknown kinds stay out), and a pickable entity lies wholly
 * inside exactly when its bounds do, so the window test and most of the crossing one are read off
 * the grid's bounds.
 */
export function selectEntityIndicesInGrid(grid: EntityGrid, rect: Bounds, mode: SelectionMode, visibleLayers?: ReadonlySet<string>): Int32Array {
  // Numbers into a typed buffer, sorted there: an area can select tens of thousands of entities.
  let found = new Int32Array(1024);
  let count = 0;
  const bounds = grid.entryBounds;
  const lonePoints = grid.lonePoints.size > 0 ? grid.lonePoints : null;
  forEachEntryInRect(grid, rect, (index, at) => {
    const within = bounds[at]! >= rect.minX && bounds[at + 2]! <= rect.maxX && bounds[at + 1]! >= rect.minY && bounds[at + 3]! <= rect.maxY;
    // Window mode reads the entity only for its layer: the bounds decide.
    if (!within && mode === "window") return;
    if (lonePoints?.has(index)) return;
    if (visibleLayers || !within) {
      const entity = grid.entities[index]!;
      if (visibleLayers && !visible(entity, visibleLayers)) return;
      if (!within && !entityInRect(entity, rect, "crossing")) return;
    }
    if (count === found.length) {
      const grown = new Int32Array(found.length * 2);
      grown.set(found);
      found = grown;
    }
    found[count] = index;
    count += 1;
  });
  return found.subarray(0, count).sort();
}

// --- texts -------------------------------------------------------------------------------------

export interface TextMetrics {
  width: number;
  ascent: number;
  descent: number;
}

export interface MeasuringContext {
  font: string;
  measureText(text: string): { width: number; fontBoundingBoxAscent?: number; fontBoundingBoxDescent?: number; actualBoundingBoxAscent?: number; actualBoundingBoxDescent?: number };
}

// Measured at one size and scaled: canvases clamp tiny and huge font sizes.
const MEASURE_PX = 100;
let measuring: MeasuringContext | null | undefined;

function measuringContext(): MeasuringContext | null {
  if (measuring !== undefined) return measuring;
  measuring = null;
  try {
    if (typeof OffscreenCanvas === "function") {
      measuring = new OffscreenCanvas(1, 1).getContext("2d");
    } else if (typeof document !== "undefined") {
      measuring = document.createElement("canvas").getContext("2d");
    }
    if (measuring) measuring.font = `${MEASURE_PX}px sans-serif`;
  } catch {
    measuring = null;
  }
  return measuring;
}

let measured = new WeakMap<TextEntity, TextMetrics>();

/** Measures with this context from now on (tests give one where the platform has no canvas); null goes back to the platform's. */
export function setTextMeasuringContext(context: MeasuringContext | null): void {
  measuring = context ?? undefined;
  if (measuring) measuring.font = `${MEASURE_PX}px sans-serif`;
  measured = new WeakMap();
}

/** The text's box in a sans-serif font of `height` pixels; cached per entity object. */
export function measureTextEntity(text: TextEntity): TextMetrics {
  const cached = measured.get(text);
  if (cached) return cached;
  const height = Number.isFinite(text.height) ? text.height : 0;
  const scale = height / MEASURE_PX;
  const context = measuringContext();
  const metrics = context?.measureText(typeof text.value === "string" ? text.value : "");
  const ascent = (metrics?.fontBoundingBoxAscent ?? metrics?.actualBoundingBoxAscent ?? 0) * scale;
  const descent = (metrics?.fontBoundingBoxDescent ?? metrics?.actualBoundingBoxDescent ?? 0) * scale;
  const result: TextMetrics = {
    width: metrics ? metrics.width * scale : 0,
    ascent: ascent > 0 ? ascent : 0.8 * height,
    descent: descent > 0 ? descent : 0.2 * height,
  };
  measured.set(text, result);
  return result;
}

function turn(cx: number, cy: number, x: number, y: number, degrees: number): Point {
  const radians = (degrees * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const u = x - cx;
  const v = y - cy;
  return { x: cx + u * cos - v * sin, y: cy + u * sin + v * cos };
}

export function textCorners(text: TextEntity): [Point, Point, Point, Point] {
  const { width, ascent, descent } = measureTextEntity(text);
  const rotation = text.rotation || 0;
  return [
    turn(text.x, text.y, text.x, text.y - ascent, rotation),
    turn(text.x, text.y, text.x + width, text.y - ascent, rotation),
    turn(text.x, text.y, text.x + width, text.y + descent, rotation),
    turn(text.x, text.y, text.x, text.y + descent, rotation),
  ];
}

export function textDistance(text: TextEntity, px: number, py: number): number {
  const { width, ascent, descent } = measureTextEntity(text);
  const p = turn(text.x, text.y, px, py, -(text.rotation || 0));
  const u = p.x - text.x;
  const v = p.y - text.y;
  const dx = Math.max(-u, 0, u - width);
  const dy = Math.max(-ascent - v, 0, v - descent);
  return Math.hypot(dx, dy);
}

function project(shape: readonly Point[], ax: number, ay: number): [number, number] {
  let min = Infinity;
  let max = -Infinity;
  for (const p of shape) {
    const value = p.x * ax + p.y * ay;
    if (value < min) min = value;
    if (value > max) max = value;
  }
  return [min, max];
}

/** Separating axes: the edge normals of both four-sided shapes. */
function quadsOverlap(a: readonly Point[], b: readonly Point[]): boolean {
  for (const shape of [a, b]) {
    for (let i = 0; i < shape.length; i += 1) {
      const p = shape[i]!;
      const q = shape[(i + 1) % shape.length]!;
      const ax = -(q.y - p.y);
      const ay = q.x - p.x;
      if (ax === 0 && ay === 0) continue;
      const [aMin, aMax] = project(a, ax, ay);
      const [bMin, bMax] = project(b, ax, ay);
      if (aMax < bMin || bMax < aMin) return false;
    }
  }
  return true;
}

export function textInRect(text: TextEntity, rect: Bounds, mode: SelectionMode): boolean {
  const corners = textCorners(text);
  if (corners.every((p) => inside(rect, p.x, p.y))) return true;
  if (mode === "window") return false;
  const box = [
    { x: rect.minX, y: rect.minY },
    { x: rect.maxX, y: rect.minY },
    { x: rect.maxX, y: rect.maxY },
    { x: rect.minX, y: rect.maxY },
  ];
  return quadsOverlap(corners, box);
}

export function selectTextsInRect(texts: readonly VectorEntity[], rect: Bounds, mode: SelectionMode, visibleLayers?: ReadonlySet<string>): TextEntity[] {
  return texts.filter((entity): entity is TextEntity => entity.kind === "text" && visible(entity, visibleLayers) && textInRect(entity, rect, mode));
}

/** A click's text entity: the first visible, undeleted text whose box holds the point. */
export function pickText(
  entities: readonly VectorEntity[],
  p: Point,
  shown: (entity: VectorEntity, index: number) => boolean,
  distance: (text: TextEntity, x: number, y: number) => number,
): number | null {
  for (let i = 0; i < entities.length; i += 1) {
    const entity = entities[i]!;
    if (entity.kind === "text" && shown(entity, i) && distance(entity, p.x, p.y) === 0) return i;
  }
  return null;
}
