// Rounded shapes as polylines with bulges, and a cable's spans with their linetypes.
import type { Point } from "../../model/records";
import { pointAtFraction, subPolyline } from "../../router/polyline";
import { segmentRanges, type SegmentBase } from "../../utils/cableSegments";
import { LINETYPE_CONTINUOUS, LINETYPE_DASHED_INSTALL, type DxfSink, type Vertex } from "./writer";

export const QUARTER_BULGE = 0.4142135624;
const HOP_BULGE = 0.6;
const HOP_HALF = 4;
const NEAR = 0.5;
const CORNER_RADIUS = 8;

/** A closed rectangle with corners of radius 8 (clamped to half the sides; under 0.5 square). */
export function roundedRect(x: number, y: number, w: number, h: number, radius = CORNER_RADIUS): Vertex[] {
  const r = Math.min(radius, w / 2, h / 2);
  if (!(r >= 0.5)) {
    return [
      { x, y },
      { x: x + w, y },
      { x: x + w, y: y + h },
      { x, y: y + h },
    ];
  }
  // Clockwise on the page (y down): each arc turns clockwise there, so its bulge is negative.
  const b = -QUARTER_BULGE;
  return [
    { x: x + r, y },
    { x: x + w - r, y, bulge: b },
    { x: x + w, y: y + r },
    { x: x + w, y: y + h - r, bulge: b },
    { x: x + w - r, y: y + h },
    { x: x + r, y: y + h, bulge: b },
    { x, y: y + h - r },
    { x, y: y + r, bulge: b },
  ];
}

const distance = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

function withoutNearPoints(points: readonly Point[]): Point[] {
  const out: Point[] = [];
  for (const point of points) {
    if (!Number.isFinite(point.x) || !Number.isFinite(point.y)) continue;
    if (out.length === 0 || distance(out[out.length - 1]!, point) >= NEAR) out.push({ x: point.x, y: point.y });
  }
  return out;
}

/** Hop vertices along the straight piece a → b: for each hop on it, 4 before (bulge 0.6) and 4 after. */
function hopsOn(a: Point, b: Point, hops: readonly Point[]): Vertex[] {
  const length = distance(a, b);
  if (length <= 2 * NEAR) return [];
  const ux = (b.x - a.x) / length;
  const uy = (b.y - a.y) / length;
  const along: number[] = [];
  for (const hop of hops) {
    const t = (hop.x - a.x) * ux + (hop.y - a.y) * uy;
    const off = Math.abs((hop.x - a.x) * uy - (hop.y - a.y) * ux);
    if (off <= NEAR && t > NEAR && t < length - NEAR) along.push(t);
  }
  along.sort((p, q) => p - q);
  const out: Vertex[] = [];
  for (const t of along) {
    out.push({ x: a.x + ux * (t - HOP_HALF), y: a.y + uy * (t - HOP_HALF), bulge: HOP_BULGE });
    out.push({ x: a.x + ux * (t + HOP_HALF), y: a.y + uy * (t + HOP_HALF) });
  }
  return out;
}

/**
 * A cable route as polyline vertices: near points dropped, corners rounded with radius
 * min(8, half of each neighbouring straight) when that exceeds 0.5 (the vertex before the arc
 * carries its bulge), and a jump over every hop on each straight piece.
 */
export function cableVertices(route: readonly Point[], hops: readonly Point[] = []): Vertex[] {
  const points = withoutNearPoints(route);
  if (points.length < 2) return points;
  // Each corner becomes [in, out] with the bulge on `in`; a straight end point stays as it is.
  const joints: { in: Vertex; out: Point }[] = [{ in: { ...points[0]! }, out: points[0]! }];
  for (let i = 1; i + 1 < points.length; i += 1) {
    const prev = points[i - 1]!;
    const corner = points[i]!;
    const next = points[i + 1]!;
    const lenIn = distance(prev, corner);
    const lenOut = distance(corner, next);
    const dIn = { x: (corner.x - prev.x) / lenIn, y: (corner.y - prev.y) / lenIn };
    const dOut = { x: (next.x - corner.x) / lenOut, y: (next.y - corner.y) / lenOut };
    const cross = dIn.x * dOut.y - dIn.y * dOut.x;
    const dot = dIn.x * dOut.x + dIn.y * dOut.y;
    const r = Math.min(CORNER_RADIUS, lenIn / 2, lenOut / 2);
    if (Math.abs(cross) < 1e-9 || !(r > NEAR)) {
      joints.push({ in: { x: corner.x, y: corner.y }, out: corner });
      continue;
    }
    // tan(turn / 4): 0.4142… for a right angle; clockwise on the page (cross > 0) is negative.
    const turn = Math.atan2(Math.abs(cross), dot);
    const bulge = Math.tan(turn / 4) * (cross > 0 ? -1 : 1);
    const tangent = r;
    joints.push({
      in: { x: corner.x - dIn.x * tangent, y: corner.y - dIn.y * tangent, bulge: Math.abs(turn - Math.PI / 2) < 1e-9 ? Math.sign(bulge) * QUARTER_BULGE : bulge },
      out: { x: corner.x + dOut.x * tangent, y: corner.y + dOut.y * tangent },
    });
  }
  joints.push({ in: { ...points[points.length - 1]! }, out: points[points.length - 1]! });
  const out: Vertex[] = [];
  for (let j = 0; j < joints.length; j += 1) {
    const joint = joints[j]!;
    out.push(joint.in);
    if (joint.out !== joint.in && (joint.out.x !== joint.in.x || joint.out.y !== joint.in.y)) out.push({ x: joint.out.x, y: joint.out.y });
    const next = joints[j + 1];
    if (next) out.push(...hopsOn(joint.out, next.in, hops));
  }
  return out;
}

export interface CableSpan {
  points: Point[];
  startFraction: number;
  endFraction: number;
  installStatus: string;
}

export interface DifferingType {
  /** Where the label goes: the point at the span's middle fraction. */
  at: Point;
  physicalCableTypeId: string | null;
}

/**
 * A run's spans for drawing: neighbouring ranges with the same installation status merged, and the
 * ranges whose physical type differs from the run's own.
 */
export function runSpans(base: SegmentBase, segments: unknown, points: readonly Point[]): { spans: CableSpan[]; differing: DifferingType[] } {
  const ranges = segmentRanges(base, segments);
  const merged: { startFraction: number; endFraction: number; installStatus: string }[] = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && last.installStatus === range.installStatus) last.endFraction = range.endFraction;
    else merged.push({ startFraction: range.startFraction, endFraction: range.endFraction, installStatus: range.installStatus });
  }
  const ownType = typeof base.physicalCableTypeId === "string" && base.physicalCableTypeId !== "" ? base.physicalCableTypeId : null;
  const differing = ranges
    .filter((range) => (range.physicalCableTypeId ?? null) !== ownType)
    .map((range) => ({ at: pointAtFraction(points, (range.startFraction + range.endFraction) / 2), physicalCableTypeId: range.physicalCableTypeId ?? null }));
  const spans = merged.map((span) => ({
    ...span,
    points: merged.length === 1 ? [...points] : subPolyline(points, span.startFraction, span.endFraction),
  }));
  return { spans, differing };
}

export interface RunDrawing {
  layer: string;
  points: readonly Point[];
  hops: readonly Point[];
  base: SegmentBase;
  segments: unknown;
  /** The cable's status over all its runs: a run drawn as one span is dashed when it is `da_posare`. */
  cableStatus: string;
  physicalTypeLayer: string;
  physicalTypeLabel: (id: string | null) => string;
  /** Content to sheet coordinates. */
  map: (point: Point) => Point;
}

/** One run (the main route or a branch): its polylines by span and the labels of differing types. */
export function drawRun(sink: DxfSink, run: RunDrawing): void {
  const { spans, differing } = runSpans(run.base, run.segments, run.points);
  const mappedHops = run.hops.map(run.map);
  if (spans.length <= 1) {
    sink.polyline(run.layer, cableVertices(run.points.map(run.map), mappedHops), false, run.cableStatus === "da_posare" ? LINETYPE_DASHED_INSTALL : LINETYPE_CONTINUOUS);
  } else {
    for (const span of spans) {
      const linetype = span.installStatus === "da_posare" ? LINETYPE_DASHED_INSTALL : LINETYPE_CONTINUOUS;
      sink.polyline(run.layer, cableVertices(span.points.map(run.map), mappedHops), false, linetype);
    }
  }
  for (const entry of differing) {
    const at = run.map(entry.at);
    sink.text(run.physicalTypeLayer, at.x, at.y + 3, 3, run.physicalTypeLabel(entry.physicalCableTypeId), 0, 1);
  }
}
