// Straightening a hand-drawn cable route into horizontal and vertical runs: simplify what is
// diagonal, turn each step into a corner, then tidy (duplicates, collinear points, spikes, jogs
// shorter than the minimum) until nothing changes. The ends stay exactly where the ports are.
import type { Point } from "../model/records";

const TOLERANCE = 12;
const MIN_JOG = 12;
const NEAR = 0.01;
const PASSES = 32;

const near = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y) < NEAR;
const horizontal = (a: Point, b: Point) => Math.abs(a.y - b.y) < NEAR;
const vertical = (a: Point, b: Point) => Math.abs(a.x - b.x) < NEAR;
const orthogonal = (a: Point, b: Point) => horizontal(a, b) || vertical(a, b);

function withoutNear(points: readonly Point[]): Point[] {
  const out: Point[] = [];
  for (const point of points) if (out.length === 0 || !near(out[out.length - 1]!, point)) out.push(point);
  return out;
}

function distanceToChord(p: Point, a: Point, b: Point): number {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  if (length === 0) return Math.hypot(p.x - a.x, p.y - a.y);
  return Math.abs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / length;
}

/** Douglas–Peucker: first and last kept; split at the farthest point beyond the tolerance. */
export function simplifyRoute(points: readonly Point[], tolerance = TOLERANCE): Point[] {
  if (points.length < 3) return [...points];
  const keep = new Array<boolean>(points.length).fill(false);
  keep[0] = keep[points.length - 1] = true;
  const stack: [number, number][] = [[0, points.length - 1]];
  while (stack.length > 0) {
    const [from, to] = stack.pop()!;
    let farthest = -1;
    let distance = tolerance;
    for (let i = from + 1; i < to; i++) {
      const d = distanceToChord(points[i]!, points[from]!, points[to]!);
      if (d > distance) {
        distance = d;
        farthest = i;
      }
    }
    if (farthest < 0) continue;
    keep[farthest] = true;
    stack.push([from, farthest], [farthest, to]);
  }
  return points.filter((_, i) => keep[i]);
}

/** Each diagonal step becomes two runs: along x first when it is at least as wide as high. */
function cornered(points: readonly Point[]): Point[] {
  const out: Point[] = [points[0]!];
  for (let i = 1; i < points.length; i++) {
    const a = out[out.length - 1]!;
    const b = points[i]!;
    if (!orthogonal(a, b)) out.push(Math.abs(b.x - a.x) >= Math.abs(b.y - a.y) ? { x: b.x, y: a.y } : { x: a.x, y: b.y });
    out.push(b);
  }
  return out;
}

/** Middle points on one straight line with both neighbours (a spike going back included). */
function withoutCollinear(points: readonly Point[]): Point[] {
  const out: Point[] = [points[0]!];
  for (let i = 1; i < points.length - 1; i++) {
    const a = out[out.length - 1]!;
    const b = points[i]!;
    const c = points[i + 1]!;
    if ((horizontal(a, b) && horizontal(b, c)) || (vertical(a, b) && vertical(b, c))) continue;
    out.push(b);
  }
  if (points.length > 1) out.push(points[points.length - 1]!);
  return out;
}

/** Removes the first inner run shorter than the minimum between two runs perpendicular to it. */
function withoutOneJog(points: readonly Point[]): Point[] {
  const last = points.length - 1;
  for (let k = 1; k + 2 <= last; k++) {
    const [before, a, b, after] = [points[k - 1]!, points[k]!, points[k + 1]!, points[k + 2]!];
    if (Math.hypot(b.x - a.x, b.y - a.y) >= MIN_JOG) continue;
    const jogVertical = vertical(a, b) && !horizontal(a, b);
    const jogHorizontal = horizontal(a, b) && !vertical(a, b);
    const perpendicular = (p: Point, q: Point) => (jogVertical ? horizontal(p, q) && !vertical(p, q) : jogHorizontal && vertical(p, q) && !horizontal(p, q));
    if (!perpendicular(before, a) || !perpendicular(b, after)) continue;
    const out = points.map((p) => ({ ...p }));
    if (k >= 2) {
      // The previous run moves onto the jog's far line.
      if (jogVertical) out[k - 1]!.y = out[k]!.y = b.y;
      else out[k - 1]!.x = out[k]!.x = b.x;
      return out;
    }
    if (k + 2 < last) {
      // At the start the port cannot move: the next run moves onto the jog's near line.
      if (jogVertical) out[k + 1]!.y = out[k + 2]!.y = a.y;
      else out[k + 1]!.x = out[k + 2]!.x = a.x;
      return out;
    }
  }
  return [...points];
}

const same = (a: readonly Point[], b: readonly Point[]) => a.length === b.length && a.every((p, i) => p.x === b[i]!.x && p.y === b[i]!.y);

/** The route in horizontal and vertical runs only, from its first to its last point exactly. */
export function orthogonalizeRoute(route: readonly Point[]): Point[] {
  if (route.length < 2) return route.map((p) => ({ x: p.x, y: p.y }));
  const first = { x: route[0]!.x, y: route[0]!.y };
  const end = { x: route[route.length - 1]!.x, y: route[route.length - 1]!.y };
  let points = withoutNear(route.map((p) => ({ x: p.x, y: p.y })));
  if (points.length < 2) return [first, end];
  let allOrthogonal = true;
  for (let i = 1; i < points.length; i++) if (!orthogonal(points[i - 1]!, points[i]!)) allOrthogonal = false;
  if (!allOrthogonal) points = simplifyRoute(points);
  points = cornered(points);
  for (let pass = 0; pass < PASSES; pass++) {
    const next = withoutOneJog(withoutCollinear(withoutNear(points)));
    if (same(next, points)) break;
    points = next;
  }
  points = withoutNear(points);
  points[0] = first;
  points[points.length - 1] = end;
  return points;
}

/** The orthogonalized route to save, or null when it would not change (nothing is saved). */
export function orthogonalizedChange(route: readonly Point[]): Point[] | null {
  const next = orthogonalizeRoute(route);
  return same(next, route) ? null : next;
}
