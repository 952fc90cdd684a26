// Bounds and moves of vector entities, and the compact form of a set of entity indices.
import type { Point } from "../model/records";
import type { ArcEntity, Bounds, EntityRange, VectorEntity } from "./types";

const TURN = 2 * Math.PI;
const QUARTERS = [0, Math.PI / 2, Math.PI, (3 * Math.PI) / 2];

function boxOf(points: readonly Point[]): Bounds | null {
  if (points.length === 0) return null;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const { x, y } of points) {
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  return { minX, minY, maxX, maxY };
}

/** An angle reduced into [0, 2π). */
function reduceAngle(angle: number): number {
  return ((angle % TURN) + TURN) % TURN;
}

function pointAt(arc: ArcEntity, angle: number): Point {
  return { x: arc.cx + arc.r * Math.cos(angle), y: arc.cy + arc.r * Math.sin(angle) };
}

/** The box of the two end points, widened by every quarter point of the circle that the sweep passes. */
export function arcBounds(arc: ArcEntity): Bounds {
  const sweep = reduceAngle(arc.endAngle - arc.startAngle);
  const points = [pointAt(arc, arc.startAngle), pointAt(arc, arc.endAngle)];
  for (const angle of QUARTERS) {
    if (reduceAngle(angle - arc.startAngle) <= sweep) points.push(pointAt(arc, angle));
  }
  return boxOf(points)!;
}

/**
 * Writes the entity's extent (minX, minY, maxX, maxY) into `out` from `at`, without making a record:
 * the entity grid does this for millions of entities. False, and nothing written, where
 * `entityBounds` answers null.
 */
export function writeEntityBounds(entity: VectorEntity, out: Float64Array, at: number): boolean {
  switch (entity.kind) {
    case "line":
      out[at] = Math.min(entity.x1, entity.x2);
      out[at + 1] = Math.min(entity.y1, entity.y2);
      out[at + 2] = Math.max(entity.x1, entity.x2);
      out[at + 3] = Math.max(entity.y1, entity.y2);
      return true;
    case "polyline": {
      const points = entity.points ?? [];
      if (points.length === 0) return false;
      let minX = Infinity;
      let minY = Infinity;
      let maxX = -Infinity;
      let maxY = -Infinity;
      for (const { x, y } of points) {
        minX = Math.min(minX, x);
        minY = Math.min(minY, y);
        maxX = Math.max(maxX, x);
        maxY = Math.max(maxY, y);
      }
      out[at] = minX;
      out[at + 1] = minY;
      out[at + 2] = maxX;
      out[at + 3] = maxY;
      return true;
    }
    case "circle":
      out[at] = entity.cx - entity.r;
      out[at + 1] = entity.cy - entity.r;
      out[at + 2] = entity.cx + entity.r;
      out[at + 3] = entity.cy + entity.r;
      return true;
    case "arc": {
      const box = arcBounds(entity);
      out[at] = box.minX;
      out[at + 1] = box.minY;
      out[at + 2] = box.maxX;
      out[at + 3] = box.maxY;
      return true;
    }
    case "text":
      out[at] = entity.x;
      out[at + 1] = entity.y;
      out[at + 2] = entity.x;
      out[at + 3] = entity.y;
      return true;
    default:
      return false;
  }
}

const scratch = new Float64Array(4);

/** The entity's extent; a text is its insertion point; null for a kind this version does not know. */
export function entityBounds(entity: VectorEntity): Bounds | null {
  if (!writeEntityBounds(entity, scratch, 0)) return null;
  return { minX: scratch[0]!, minY: scratch[1]!, maxX: scratch[2]!, maxY: scratch[3]! };
}

/** A moved copy; an entity of unknown kind comes back unchanged. */
export function translateEntity<E extends VectorEntity>(entity: E, dx: number, dy: number): E {
  const e = entity;
  switch (e.kind) {
    case "line":
      return { ...entity, x1: e.x1 + dx, y1: e.y1 + dy, x2: e.x2 + dx, y2: e.y2 + dy };
    case "polyline":
      return { ...entity, points: e.points.map((p) => ({ ...p, x: p.x + dx, y: p.y + dy })) };
    case "circle":
    case "arc":
      return { ...entity, cx: e.cx + dx, cy: e.cy + dy };
    case "text":
      return { ...entity, x: e.x + dx, y: e.y + dy };
    default:
      return entity;
  }
}

/** Sorted runs of consecutive indices: [first, last], or [index] alone. */
export function compressEntityRanges(indices: Iterable<number>): EntityRange[] {
  const sorted = [...new Set(indices)].sort((a, b) => a - b);
  const ranges: EntityRange[] = [];
  let first: number | undefined;
  let last = 0;
  for (const index of sorted) {
    if (first !== undefined && index === last + 1) {
      last = index;
      continue;
    }
    if (first !== undefined) ranges.push(first === last ? [first] : [first, last]);
    first = last = index;
  }
  if (first !== undefined) ranges.push(first === last ? [first] : [first, last]);
  return ranges;
}

/** The indices of the ranges; with a count, only those below it, so a damaged range costs no more than the entities. */
export function expandEntityRanges(ranges: readonly (readonly number[])[] | null | undefined, count = Infinity): Set<number> {
  const indices = new Set<number>();
  for (const range of ranges ?? []) {
    const first = range[0];
    if (first === undefined || !Number.isInteger(first)) continue;
    const last = Math.min(range[1] ?? first, count - 1);
    for (let index = Math.max(0, first); index <= last; index += 1) indices.add(index);
  }
  return indices;
}
