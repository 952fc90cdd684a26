// Polyline helpers shared by routing, the finish and the path text.
import type { Point } from "../model/records";

const SAME_POINT = 0.01;
const ON_LINE = 1e-6;

/**
 * Math.hypot of two numbers. When one is zero it is the other's magnitude, exactly as hypot
 * gives it, without the call (which allocates): most pieces of a route are straight.
 */
export function hypot(dx: number, dy: number): number {
  return dx === 0 ? Math.abs(dy) : dy === 0 ? Math.abs(dx) : Math.hypot(dx, dy);
}

export function nearlySame(a: Point, b: Point): boolean {
  return Math.abs(a.x - b.x) <= SAME_POINT && Math.abs(a.y - b.y) <= SAME_POINT;
}

/** a, b, c on one line: +1 when b continues the way from a, -1 when the route turns back at b, 0 otherwise. */
export function lineTurn(a: Point, b: Point, c: Point): -1 | 0 | 1 {
  const ux = b.x - a.x;
  const uy = b.y - a.y;
  const vx = c.x - b.x;
  const vy = c.y - b.y;
  const cross = ux * vy - uy * vx;
  if (Math.abs(cross) > ON_LINE * hypot(ux, uy) * hypot(vx, vy)) return 0;
  const dot = ux * vx + uy * vy;
  return dot > 0 ? 1 : dot < 0 ? -1 : 0;
}

function withoutRepeats(points: readonly Point[]): Point[] {
  const kept: Point[] = [];
  for (const point of points) if (kept.length === 0 || !nearlySame(point, kept[kept.length - 1]!)) kept.push(point);
  return kept;
}

/** Drops repeated points and middle points that continue a straight run (reversals stay). */
export function withoutCollinear(points: readonly Point[]): Point[] {
  const out: Point[] = [];
  for (const point of withoutRepeats(points)) {
    while (out.length >= 2 && lineTurn(out[out.length - 2]!, out[out.length - 1]!, point) === 1) out.pop();
    out.push(point);
  }
  return out;
}

/** Also drops the middle points where the route turns back on its own line, until none is left. */
export function withoutSpikes(points: readonly Point[]): Point[] {
  const out: Point[] = [];
  for (const point of withoutRepeats(points)) {
    while (out.length >= 1 && nearlySame(out[out.length - 1]!, point)) out.pop();
    while (out.length >= 2 && lineTurn(out[out.length - 2]!, out[out.length - 1]!, point) !== 0) out.pop();
    out.push(point);
  }
  return out;
}

/** The clean-up every automatic route goes through. */
export function cleanRoute(points: readonly Point[]): Point[] {
  const out = withoutCollinear(points);
  if (out.length <= 2) return out;
  const first = out[0]!;
  const straight = out.every((p) => p.x === first.x) || out.every((p) => p.y === first.y);
  if (straight) {
    for (let i = 1; i + 1 < out.length; i += 1) {
      if (lineTurn(out[i - 1]!, out[i]!, out[i + 1]!) === -1) return [first, out[out.length - 1]!];
    }
  }
  return out;
}

export type Axis = "h" | "v";

/** A horizontal or vertical piece of a route: `line` is its y (h) or x (v), `lo`..`hi` its extent. */
export interface Run {
  axis: Axis;
  line: number;
  lo: number;
  hi: number;
}

/** The horizontal and vertical pieces of a polyline; others (of manual routes) are not runs. */
export function runsOf(points: readonly Point[]): Run[] {
  const runs: Run[] = [];
  for (let i = 0; i + 1 < points.length; i += 1) {
    const a = points[i]!;
    const b = points[i + 1]!;
    if (a.y === b.y && a.x !== b.x) runs.push({ axis: "h", line: a.y, lo: Math.min(a.x, b.x), hi: Math.max(a.x, b.x) });
    else if (a.x === b.x && a.y !== b.y) runs.push({ axis: "v", line: a.x, lo: Math.min(a.y, b.y), hi: Math.max(a.y, b.y) });
  }
  return runs;
}

export function polylineLength(points: readonly Point[]): number {
  let total = 0;
  for (let i = 0; i + 1 < points.length; i += 1) total += hypot(points[i + 1]!.x - points[i]!.x, points[i + 1]!.y - points[i]!.y);
  return total;
}

/** The point at a fraction of the length (the first point of a route of no length). */
export function pointAtFraction(points: readonly Point[], fraction: number): Point {
  if (points.length === 0) return { x: 0, y: 0 };
  const total = polylineLength(points);
  if (!(total > 0)) return { x: points[0]!.x, y: points[0]!.y };
  let remaining = Math.min(1, Math.max(0, fraction)) * total;
  for (let i = 0; i + 1 < points.length; i += 1) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const length = hypot(b.x - a.x, b.y - a.y);
    if (remaining <= length && length > 0) {
      const t = remaining / length;
      return { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t };
    }
    remaining -= length;
  }
  const last = points[points.length - 1]!;
  return { x: last.x, y: last.y };
}

/** The part of a polyline between two fractions of its length. */
export function subPolyline(points: readonly Point[], from: number, to: number): Point[] {
  if (points.length === 0) return [];
  const total = polylineLength(points);
  const start = pointAtFraction(points, from);
  const end = pointAtFraction(points, to);
  if (!(total > 0)) return [start, end];
  const out: Point[] = [start];
  let walked = 0;
  for (let i = 1; i + 1 < points.length; i += 1) {
    walked += hypot(points[i]!.x - points[i - 1]!.x, points[i]!.y - points[i - 1]!.y);
    const at = walked / total;
    if (at > from && at < to) out.push({ x: points[i]!.x, y: points[i]!.y });
  }
  out.push(end);
  return out;
}

export interface PointOnPath {
  fraction: number;
  projectedPoint: Point;
  distancePx: number;
  totalLength: number;
}

/** Projects a point onto a polyline: how far along it lies and how far from it. */
export function pointOnPath(points: readonly Point[], point: Point): PointOnPath {
  if (points.length === 0) return { fraction: 0, projectedPoint: { x: point.x, y: point.y }, distancePx: Infinity, totalLength: 0 };
  const first = points[0]!;
  if (points.length === 1) {
    return { fraction: 0, projectedPoint: { x: first.x, y: first.y }, distancePx: hypot(point.x - first.x, point.y - first.y), totalLength: 0 };
  }
  const total = polylineLength(points);
  let best = { along: 0, projected: { x: first.x, y: first.y }, distance: Infinity };
  let walked = 0;
  for (let i = 0; i + 1 < points.length; i += 1) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const length2 = dx * dx + dy * dy;
    const t = length2 > 0 ? Math.min(1, Math.max(0, ((point.x - a.x) * dx + (point.y - a.y) * dy) / length2)) : 0;
    const projected = { x: a.x + dx * t, y: a.y + dy * t };
    const distance = hypot(point.x - projected.x, point.y - projected.y);
    if (distance < best.distance) best = { along: walked + Math.sqrt(length2) * t, projected, distance };
    walked += Math.sqrt(length2);
  }
  return { fraction: total > 0 ? best.along / total : 0, projectedPoint: best.projected, distancePx: best.distance, totalLength: total };
}

/** Numbers of path texts and cache keys: the shortest decimal form. */
export function numberText(value: number): string {
  return Object.is(value, -0) ? "-0" : String(value);
}
