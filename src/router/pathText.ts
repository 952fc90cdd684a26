// The SVG path text of a cable: rounded corners, and a small hop where it jumps over an earlier
// cable.
import type { Point } from "../model/records";
import { hypot, lineTurn, withoutCollinear } from "./polyline";

const CORNER_RADIUS = 8;
const SHORT_RUN = 16;
const HOP_CLEARANCE = 9;
const HOP_MAX = 7;
const HOP_MIN = 1.5;
const HOP_RISE = 1.6;
const ON_PIECE = 1e-6;

const num = (value: number) => String(value);

function distance(a: Point, b: Point): number {
  return hypot(b.x - a.x, b.y - a.y);
}

function unit(a: Point, b: Point): Point {
  const length = distance(a, b);
  return length > 0 ? { x: (b.x - a.x) / length, y: (b.y - a.y) / length } : { x: 0, y: 0 };
}

// A straight piece a→b measured once for all the hops tested against it.
class Piece {
  readonly length: number;
  readonly ux: number;
  readonly uy: number;
  // Its bounding box grown by 1: a hop outside lies far off the piece.
  private readonly left: number;
  private readonly top: number;
  private readonly right: number;
  private readonly bottom: number;

  constructor(readonly a: Point, b: Point) {
    this.length = distance(a, b);
    const d = unit(a, b);
    this.ux = d.x;
    this.uy = d.y;
    this.left = Math.min(a.x, b.x) - 1;
    this.top = Math.min(a.y, b.y) - 1;
    this.right = Math.max(a.x, b.x) + 1;
    this.bottom = Math.max(a.y, b.y) + 1;
  }

  /** Distance along the piece of a hop lying on it, or -1. */
  along(hop: Point): number {
    if (!(this.length > 0)) return -1;
    if (!(hop.x >= this.left && hop.x <= this.right && hop.y >= this.top && hop.y <= this.bottom)) return -1;
    const a = this.a;
    const t = (hop.x - a.x) * this.ux + (hop.y - a.y) * this.uy;
    const off = Math.abs((hop.x - a.x) * this.uy - (hop.y - a.y) * this.ux);
    return off <= ON_PIECE && t >= -ON_PIECE && t <= this.length + ON_PIECE ? t : -1;
  }
}

function straightPiece(out: string[], from: Point, to: Point, hops: readonly Point[]): void {
  if (hops.length > 0) {
    const piece = new Piece(from, to);
    const along: number[] = [];
    for (const hop of hops) {
      const t = piece.along(hop);
      if (t >= 0) along.push(t);
    }
    if (along.length > 1) along.sort((a, b) => a - b);
    const length = piece.length;
    const d = { x: piece.ux, y: piece.uy };
    // A quarter turn clockwise on screen (y down): +x bumps towards +y, +y towards -x.
    const normal = { x: -d.y, y: d.x };
    along.forEach((t, k) => {
      const before = k === 0 ? t : t - along[k - 1]!;
      const after = k === along.length - 1 ? length - t : along[k + 1]! - t;
      const h = Math.max(HOP_MIN, Math.min(HOP_MAX, before - 1, after - 1));
      const hx = from.x + d.x * t;
      const hy = from.y + d.y * t;
      out.push(
        "L", num(hx - d.x * h), num(hy - d.y * h),
        "Q", num(hx + normal.x * HOP_RISE * h), num(hy + normal.y * HOP_RISE * h), num(hx + d.x * h), num(hy + d.y * h),
      );
    });
  }
  out.push("L", num(to.x), num(to.y));
}

/** Path text of a polyline with its hops. */
export function pathText(points: readonly Point[], hops: readonly Point[] = []): string {
  const pts = withoutCollinear(points);
  if (pts.length < 2) return "";
  const n = pts.length;
  // Corners at both ends of a run shorter than 16 stay sharp.
  const sharp = new Uint8Array(n);
  for (let i = 0; i + 1 < n; i += 1) {
    if (distance(pts[i]!, pts[i + 1]!) < SHORT_RUN) {
      sharp[i] = 1;
      sharp[i + 1] = 1;
    }
  }
  const out: string[] = ["M", num(pts[0]!.x), num(pts[0]!.y)];
  let pen = pts[0]!;
  for (let i = 1; i + 1 < n; i += 1) {
    const corner = pts[i]!;
    const next = pts[i + 1]!;
    let radius = 0;
    if (!sharp[i] && lineTurn(pen, corner, next) !== -1) {
      radius = Math.min(CORNER_RADIUS, distance(pen, corner) / 2, distance(corner, next) / 2);
      if (hops.length > 0) {
        const into = new Piece(pts[i - 1]!, corner);
        const out = new Piece(corner, next);
        for (const hop of hops) {
          if (into.along(hop) >= 0 || out.along(hop) >= 0) radius = Math.min(radius, distance(hop, corner) - HOP_CLEARANCE);
        }
      }
      radius = Math.max(0, radius);
    }
    if (radius > 0) {
      const din = unit(pen, corner);
      const dout = unit(corner, next);
      const before = { x: corner.x - din.x * radius, y: corner.y - din.y * radius };
      const after = { x: corner.x + dout.x * radius, y: corner.y + dout.y * radius };
      straightPiece(out, pen, before, hops);
      out.push("Q", num(corner.x), num(corner.y), num(after.x), num(after.y));
      pen = after;
    } else {
      straightPiece(out, pen, corner, hops);
      pen = corner;
    }
  }
  straightPiece(out, pen, pts[n - 1]!, hops);
  return out.join(" ");
}
