// Where each cable's code goes: on a straight run, clear of blocks, other cables, crossings and
// the labels placed before it.
import { storedText, type Connection, type Point } from "../model/records";
import { grow, type Box } from "./geometry";
import { hypot } from "./polyline";
import { SpatialGrid } from "./spatialGrid";
import type { LabelPosition } from "./types";

const FRACTIONS = [0.5, 0.32, 0.68, 0.18, 0.82];
const LABEL_HEIGHT = 14;
const RUN_MARGIN = 22;
const RUN_NEAR = 3;
const CROSSING_NEAR = 22;
const OWN_POINT_NEAR = 14;
// Whatever lies this far from the box along either axis is farther than the distances above,
// rounding included, and adds nothing: it is passed over before the distance is worked out.
const RUN_REACH = RUN_NEAR + 1;
const CROSSING_REACH = CROSSING_NEAR + 1;
const OWN_POINT_REACH = OWN_POINT_NEAR + 1;

/** Width of a code label before it is turned: 6 per character plus 10, at least 16. */
export function labelWidth(connection: Connection): number {
  const code: unknown = connection.code;
  const length = code === undefined || code === null ? 2 : Array.from(storedText(code)).length;
  return Math.max(16, 6 * length + 10);
}

function pointBoxDistance(p: Point, box: Box): number {
  const dx = Math.max(box.left - p.x, 0, p.x - box.right);
  const dy = Math.max(box.top - p.y, 0, p.y - box.bottom);
  return hypot(dx, dy);
}

function segmentPointDistance(a: Point, b: Point, p: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t = length2 > 0 ? Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2)) : 0;
  return hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

function segmentsCross(a: Point, b: Point, c: Point, d: Point): boolean {
  const side = (p: Point, q: Point, r: Point) => Math.sign((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
  return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

/** Distance from a straight piece to a box; 0 when they meet. */
function segmentBoxDistance(a: Point, b: Point, box: Box): number {
  if (a.x === b.x || a.y === b.y) {
    const dx = Math.max(box.left - Math.max(a.x, b.x), 0, Math.min(a.x, b.x) - box.right);
    const dy = Math.max(box.top - Math.max(a.y, b.y), 0, Math.min(a.y, b.y) - box.bottom);
    return hypot(dx, dy);
  }
  if (pointBoxDistance(a, box) === 0 || pointBoxDistance(b, box) === 0) return 0;
  const corners = [
    { x: box.left, y: box.top },
    { x: box.right, y: box.top },
    { x: box.right, y: box.bottom },
    { x: box.left, y: box.bottom },
  ];
  for (let i = 0; i < 4; i += 1) if (segmentsCross(a, b, corners[i]!, corners[(i + 1) % 4]!)) return 0;
  return Math.min(pointBoxDistance(a, box), pointBoxDistance(b, box), ...corners.map((c) => segmentPointDistance(a, b, c)));
}

function overlapArea(a: Box, b: Box): number {
  const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

interface Piece {
  route: number;
  a: Point;
  b: Point;
  // Its bounding box.
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface Candidate {
  run: { a: Point; b: Point; length: number; vertical: boolean };
  x: number;
  y: number;
}

function pieceBox(a: Point, b: Point, margin: number): Box {
  return {
    left: Math.min(a.x, b.x) - margin,
    top: Math.min(a.y, b.y) - margin,
    right: Math.max(a.x, b.x) + margin,
    bottom: Math.max(a.y, b.y) + margin,
  };
}

function candidatesOf(points: readonly Point[]): Candidate[] | null {
  if (points.length < 2) return null;
  const straight: Candidate["run"][] = [];
  const any: Candidate["run"][] = [];
  for (let i = 0; i + 1 < points.length; i += 1) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const length = hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) continue;
    const run = { a, b, length, vertical: a.x === b.x };
    any.push(run);
    if (a.x === b.x || a.y === b.y) straight.push(run);
  }
  let runs: Candidate["run"][];
  if (straight.length > 0) runs = straight.map((run, i) => ({ run, i })).sort((p, q) => q.run.length - p.run.length || p.i - q.i).map((e) => e.run);
  else if (any.length > 0) runs = [any.reduce((best, run) => (run.length > best.length ? run : best))];
  else {
    const middle = points[Math.floor(points.length / 2)]!;
    return [{ run: { a: middle, b: middle, length: 0, vertical: false }, x: middle.x, y: middle.y }];
  }
  return runs.flatMap((run) =>
    FRACTIONS.map((f) => ({ run, x: run.a.x + (run.b.x - run.a.x) * f, y: run.a.y + (run.b.y - run.a.y) * f })),
  );
}

/** Label positions of the routes, in order; null for a route without a run to carry one. */
export function placeLabels(
  routes: readonly { connection: Connection; points: readonly Point[] }[],
  hops: readonly (readonly Point[])[],
  deviceRects: readonly Box[],
): (LabelPosition | null)[] {
  const placed = new SpatialGrid<Box>();
  for (const rect of deviceRects) placed.add(rect, rect);
  const pieces = new SpatialGrid<Piece>();
  routes.forEach(({ points }, route) => {
    for (let i = 0; i + 1 < points.length; i += 1) {
      const a = points[i]!;
      const b = points[i + 1]!;
      const bounds = pieceBox(a, b, 0);
      pieces.add(pieceBox(a, b, RUN_MARGIN), { route, a, b, ...bounds });
    }
  });
  const crossings = new SpatialGrid<Point>();
  for (const list of hops) for (const hop of list) crossings.add(pieceBox(hop, hop, 0), hop);

  return routes.map(({ connection, points }, route) => {
    const candidates = candidatesOf(points);
    if (!candidates) return null;
    const width = labelWidth(connection);
    let best: { score: number; box: Box; candidate: Candidate } | null = null;
    for (const candidate of candidates) {
      const { run } = candidate;
      const w = run.vertical ? LABEL_HEIGHT : width;
      const h = run.vertical ? width : LABEL_HEIGHT;
      const box = { left: candidate.x - w / 2, top: candidate.y - h / 2, right: candidate.x + w / 2, bottom: candidate.y + h / 2 };
      // Every term adds, and a tie keeps the earlier candidate: stop adding once this one cannot win.
      const limit = best ? best.score : Infinity;
      let score = 0.5 * hypot(candidate.x - (run.a.x + run.b.x) / 2, candidate.y - (run.a.y + run.b.y) / 2);
      if (run.length < width) score += 60 * (width - run.length);
      for (let i = 0; i < points.length && score < limit; i += 1) {
        const p = points[i]!;
        if (!(p.x > box.left - OWN_POINT_REACH && p.x < box.right + OWN_POINT_REACH && p.y > box.top - OWN_POINT_REACH && p.y < box.bottom + OWN_POINT_REACH)) continue;
        const d = pointBoxDistance(p, box);
        if (d < OWN_POINT_NEAR) score += 120 * (OWN_POINT_NEAR - d + 1);
      }
      if (score < limit) {
        placed.visit(box, (other) => {
          score += overlapArea(box, other);
          return score >= limit;
        });
      }
      if (score < limit) {
        pieces.visit(box, (piece) => {
          if (piece.route === route) return false;
          if (!(piece.right > box.left - RUN_REACH && piece.left < box.right + RUN_REACH && piece.bottom > box.top - RUN_REACH && piece.top < box.bottom + RUN_REACH)) return false;
          const d = segmentBoxDistance(piece.a, piece.b, box);
          if (d < RUN_NEAR) score += 400 * (RUN_NEAR - d + 1);
          return score >= limit;
        });
      }
      if (score < limit) {
        crossings.visit(grow(box, CROSSING_NEAR), (hop) => {
          if (!(hop.x > box.left - CROSSING_REACH && hop.x < box.right + CROSSING_REACH && hop.y > box.top - CROSSING_REACH && hop.y < box.bottom + CROSSING_REACH)) return false;
          const d = pointBoxDistance(hop, box);
          if (d < CROSSING_NEAR) score += 900 * (CROSSING_NEAR - d + 1);
          return score >= limit;
        });
      }
      if (score < limit) best = { score, box, candidate };
      if (score === 0) break;
    }
    const chosen = best!;
    placed.add(chosen.box, chosen.box);
    return { x: chosen.candidate.x, y: chosen.candidate.y, vertical: chosen.candidate.run.vertical };
  });
}
