// Snapping on the floor plan: a moving selection snaps its box (left, centre, right / top, middle,
// bottom) to the grid, to the edges and centres of the other items and to their key points; a
// single point (a dimension point, a handle, a vertex) first to the nearest key point or edge
// intersection, else like a box of size 0; rotations to multiples of the angle step.
import type { Point } from "../model/records";
import type { Bounds } from "./geometry";
import { normalizeRotation } from "./geometry";
import { itemBounds, itemEdges, itemKeyPoints, type PlanItem } from "./items";
import type { CadSettings } from "./settings";

export type SnapSource = "grid" | "object" | "keyPoint" | "intersection";

export interface SnapGuide {
  axis: "x" | "y";
  value: number;
  source: SnapSource;
}

export interface SnapOptions {
  settings: Pick<CadSettings, "snapEnabled" | "snapGrid" | "snapObjects" | "snapKeyPoints" | "snapIntersections">;
  /** Grid step in drawing units (no grid when not above 0). */
  step: number;
  /** In drawing units. */
  tolerance: number;
}

export interface MoveSnap {
  dx: number;
  dy: number;
  guides: SnapGuide[];
}

const TIE = 1e-12;

interface AxisBest {
  d: number;
  value: number;
  source: SnapSource;
}

function consider(best: AxisBest | null, d: number, value: number, source: SnapSource, tolerance: number): AxisBest | null {
  const size = Math.abs(d);
  if (size > tolerance) return best;
  if (best !== null && !(size < Math.abs(best.d) - TIE)) return best;
  return { d, value, source };
}

/**
 * The candidates of the non-moving items along one axis (edges and centres, then key points: the
 * providers' order), sorted by value so that a snap looks only at those within the tolerance.
 */
interface AxisCandidates {
  values: Float64Array;
  /** Position of each sorted value in provider order. */
  sequence: Int32Array;
  /** Sequence numbers below this are edges and centres, the rest key points. */
  objectCount: number;
}

function sortedCandidates(objects: number[], keys: number[]): AxisCandidates {
  const all = [...objects, ...keys];
  const order = Int32Array.from(all.keys()).sort((a, b) => all[a]! - all[b]! || a - b);
  return { values: Float64Array.from(order, (i) => all[i]!), sequence: order, objectCount: objects.length };
}

function lowerBound(sorted: Float64Array, value: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid]! < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Per axis, over every provider, candidate and reference value in that order, the smallest
 * |candidate − reference| within the tolerance; a later one wins only when smaller by more than 1e-12.
 */
function snapAxis(refs: readonly number[], candidates: AxisCandidates, options: SnapOptions): AxisBest | null {
  const { settings, step, tolerance } = options;
  let best: AxisBest | null = null;
  if (settings.snapGrid && step > 0) {
    for (const ref of refs) {
      const value = Math.round(ref / step) * step;
      best = consider(best, value - ref, value, "grid", tolerance);
    }
  }
  const { values, sequence, objectCount } = candidates;
  let found = -1;
  let foundAbs = Infinity;
  let foundRef = 0;
  let foundD = 0;
  refs.forEach((ref, r) => {
    for (let i = lowerBound(values, ref - tolerance); i < values.length && values[i]! <= ref + tolerance; i += 1) {
      const d = values[i]! - ref;
      const abs = Math.abs(d);
      const earlier = found < 0 || sequence[i]! < sequence[found]! || (sequence[i] === sequence[found] && r < foundRef);
      if (abs < foundAbs - TIE || (abs <= foundAbs + TIE && earlier)) {
        found = i;
        foundAbs = abs;
        foundRef = r;
        foundD = d;
      }
    }
  });
  if (found >= 0) best = consider(best, foundD, values[found]!, sequence[found]! < objectCount ? "object" : "keyPoint", tolerance);
  return best;
}

function axisCandidates(items: readonly PlanItem[], settings: SnapOptions["settings"]): { x: AxisCandidates; y: AxisCandidates } {
  const objectsX: number[] = [];
  const objectsY: number[] = [];
  const keysX: number[] = [];
  const keysY: number[] = [];
  for (const item of items) {
    if (settings.snapObjects) {
      const b = itemBounds(item);
      objectsX.push(b.minX, b.maxX, (b.minX + b.maxX) / 2);
      objectsY.push(b.minY, b.maxY, (b.minY + b.maxY) / 2);
    }
    if (settings.snapKeyPoints) {
      for (const point of itemKeyPoints(item)) {
        keysX.push(point.x);
        keysY.push(point.y);
      }
    }
  }
  return { x: sortedCandidates(objectsX, keysX), y: sortedCandidates(objectsY, keysY) };
}

export interface MoveSnapper {
  /** The displacement of a box that started at `start`, corrected on each snapped axis. */
  snap(start: Bounds, dx: number, dy: number): MoveSnap;
}

/** Built once per drag from the items that do not move. */
export function createMoveSnapper(still: readonly PlanItem[], options: SnapOptions): MoveSnapper {
  const enabled = options.settings.snapEnabled;
  const candidates = enabled ? axisCandidates(still, options.settings) : null;
  return {
    snap(start, dx, dy) {
      if (!candidates) return { dx, dy, guides: [] };
      const left = start.minX + dx;
      const right = start.maxX + dx;
      const top = start.minY + dy;
      const bottom = start.maxY + dy;
      const guides: SnapGuide[] = [];
      const x = snapAxis([left, (left + right) / 2, right], candidates.x, options);
      const y = snapAxis([top, (top + bottom) / 2, bottom], candidates.y, options);
      if (x) guides.push({ axis: "x", value: x.value, source: x.source });
      if (y) guides.push({ axis: "y", value: y.value, source: y.source });
      return { dx: dx + (x?.d ?? 0), dy: dy + (y?.d ?? 0), guides };
    },
  };
}

/** Snapping of a moving selection against every item whose key is not in `moving`. */
export function snapMove(items: readonly PlanItem[], moving: ReadonlySet<string>, start: Bounds, dx: number, dy: number, options: SnapOptions): MoveSnap {
  return createMoveSnapper(
    items.filter((item) => !moving.has(item.key)),
    options,
  ).snap(start, dx, dy);
}

export const MAX_INTERSECTION_EDGES = 400;

interface EdgeRef {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  owner: number;
}

/** The edges of the targets whose nearer end is closest to the point, at most 400. */
function nearestEdges(targets: readonly PlanItem[], point: Point): EdgeRef[] {
  // A max-heap by distance keeps the best 400 seen so far.
  const heap: { d: number; edge: EdgeRef }[] = [];
  const siftDown = (i: number) => {
    for (;;) {
      const l = 2 * i + 1;
      const r = l + 1;
      let m = i;
      if (l < heap.length && heap[l]!.d > heap[m]!.d) m = l;
      if (r < heap.length && heap[r]!.d > heap[m]!.d) m = r;
      if (m === i) return;
      [heap[i], heap[m]] = [heap[m]!, heap[i]!];
      i = m;
    }
  };
  targets.forEach((item, owner) => {
    for (const [a, b] of itemEdges(item)) {
      // Squared distances: the order is the same.
      const ax = a.x - point.x;
      const ay = a.y - point.y;
      const bx = b.x - point.x;
      const by = b.y - point.y;
      const d = Math.min(ax * ax + ay * ay, bx * bx + by * by);
      if (heap.length < MAX_INTERSECTION_EDGES) {
        heap.push({ d, edge: { x1: a.x, y1: a.y, x2: b.x, y2: b.y, owner } });
        for (let i = heap.length - 1; i > 0; ) {
          const parent = (i - 1) >> 1;
          if (heap[parent]!.d >= heap[i]!.d) break;
          [heap[parent], heap[i]] = [heap[i]!, heap[parent]!];
          i = parent;
        }
      } else if (d < heap[0]!.d) {
        heap[0] = { d, edge: { x1: a.x, y1: a.y, x2: b.x, y2: b.y, owner } };
        siftDown(0);
      }
    }
  });
  return heap.map((entry) => entry.edge);
}

function segmentDistance(point: Point, e: EdgeRef): number {
  const vx = e.x2 - e.x1;
  const vy = e.y2 - e.y1;
  const length2 = vx * vx + vy * vy;
  const t = length2 === 0 ? 0 : Math.min(1, Math.max(0, ((point.x - e.x1) * vx + (point.y - e.y1) * vy) / length2));
  return Math.hypot(e.x1 + t * vx - point.x, e.y1 + t * vy - point.y);
}

const PARAMETER_SLACK = 1e-9;

/** Where two segments cross or touch; parallel segments never. */
export function segmentIntersection(a: EdgeRef, b: EdgeRef): Point | null {
  const rx = a.x2 - a.x1;
  const ry = a.y2 - a.y1;
  const sx = b.x2 - b.x1;
  const sy = b.y2 - b.y1;
  const den = rx * sy - ry * sx;
  if (den === 0) return null;
  const qx = b.x1 - a.x1;
  const qy = b.y1 - a.y1;
  const t = (qx * sy - qy * sx) / den;
  const u = (qx * ry - qy * rx) / den;
  if (t < -PARAMETER_SLACK || t > 1 + PARAMETER_SLACK || u < -PARAMETER_SLACK || u > 1 + PARAMETER_SLACK) return null;
  return { x: a.x1 + t * rx, y: a.y1 + t * ry };
}

export interface PointSnap {
  point: Point;
  guides: SnapGuide[];
}

/** Snapping of one point against every item whose key is not excluded. */
export function snapPoint(items: readonly PlanItem[], excluded: ReadonlySet<string>, point: Point, options: SnapOptions): PointSnap {
  const { settings, tolerance } = options;
  if (!settings.snapEnabled) return { point, guides: [] };
  const targets = excluded.size === 0 ? items : items.filter((item) => !excluded.has(item.key));
  let best: { point: Point; distance: number; source: SnapSource } | null = null;
  if (settings.snapKeyPoints) {
    let bestSquare = tolerance * tolerance;
    let found: Point | null = null;
    for (const item of targets) {
      for (const key of itemKeyPoints(item)) {
        const dx = key.x - point.x;
        const dy = key.y - point.y;
        const square = dx * dx + dy * dy;
        if (square <= bestSquare && (found === null || square < bestSquare)) {
          bestSquare = square;
          found = key;
        }
      }
    }
    if (found) best = { point: { x: found.x, y: found.y }, distance: Math.sqrt(bestSquare), source: "keyPoint" };
  }
  if (settings.snapIntersections) {
    // An intersection within the tolerance lies on two edges that both pass within it.
    const near = nearestEdges(targets, point).filter((edge) => segmentDistance(point, edge) <= tolerance);
    for (let i = 0; i < near.length; i += 1) {
      for (let j = i + 1; j < near.length; j += 1) {
        if (near[i]!.owner === near[j]!.owner) continue;
        const crossing = segmentIntersection(near[i]!, near[j]!);
        if (!crossing) continue;
        const distance = Math.hypot(crossing.x - point.x, crossing.y - point.y);
        if (distance <= tolerance && (best === null || distance < best.distance)) best = { point: crossing, distance, source: "intersection" };
      }
    }
  }
  if (best) {
    return {
      point: best.point,
      guides: [
        { axis: "x", value: best.point.x, source: best.source },
        { axis: "y", value: best.point.y, source: best.source },
      ],
    };
  }
  const guides: SnapGuide[] = [];
  const x = pointAxis(targets, point.x, "x", options);
  const y = pointAxis(targets, point.y, "y", options);
  if (x) guides.push({ axis: "x", value: x.value, source: x.source });
  if (y) guides.push({ axis: "y", value: y.value, source: y.source });
  return { point: { x: point.x + (x?.d ?? 0), y: point.y + (y?.d ?? 0) }, guides };
}

/**
 * The providers of a moving box applied to a point (a box of size 0), in one walk over the
 * targets: the best of each provider, then the providers in order, so ties go as in a box snap.
 */
function pointAxis(targets: readonly PlanItem[], value: number, axis: "x" | "y", options: SnapOptions): AxisBest | null {
  const { settings, step, tolerance } = options;
  let best: AxisBest | null = null;
  if (settings.snapGrid && step > 0) {
    const grid = Math.round(value / step) * step;
    best = consider(best, grid - value, grid, "grid", tolerance);
  }
  let object: AxisBest | null = null;
  let key: AxisBest | null = null;
  for (const item of targets) {
    if (settings.snapObjects) {
      const b = itemBounds(item);
      const low = axis === "x" ? b.minX : b.minY;
      const high = axis === "x" ? b.maxX : b.maxY;
      for (const candidate of [low, high, (low + high) / 2]) {
        const d = candidate - value;
        if (d <= tolerance && d >= -tolerance) object = consider(object, d, candidate, "object", tolerance);
      }
    }
    if (settings.snapKeyPoints) {
      for (const point of itemKeyPoints(item)) {
        const candidate = axis === "x" ? point.x : point.y;
        const d = candidate - value;
        if (d <= tolerance && d >= -tolerance) key = consider(key, d, candidate, "keyPoint", tolerance);
      }
    }
  }
  if (object) best = consider(best, object.d, object.value, object.source, tolerance);
  if (key) best = consider(best, key.d, key.value, key.source, tolerance);
  return best;
}

/** Within 5 degrees of a multiple of the step, the multiple (normalised); a step of 0 rotates freely. */
export function snapAngle(degrees: number, step: number): number {
  if (!(step > 0)) return degrees;
  const multiple = Math.round(degrees / step) * step;
  return Math.abs(degrees - multiple) <= 5 ? normalizeRotation(multiple) : degrees;
}
