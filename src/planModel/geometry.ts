// Geometry of plan items: a rectangle (x, y its unrotated top-left corner, turned about its centre)
// or a list of points. Bounds, centres, key points and edges are what selection, snapping and the
// commands work with; every transform answers a new geometry.
import type { Point } from "../model/records";
import type { PlanGeometry, PlanPoints, PlanRect } from "../stores/cadTransaction";
import { turnPoint } from "../utils/deviceLayoutCable";

export type { PlanGeometry, PlanPoints, PlanRect };

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export type KeyPointKind = "corner" | "midpoint" | "center" | "vertex";

export interface KeyPoint extends Point {
  kind: KeyPointKind;
}

export type Edge = readonly [Point, Point];

export function isRect(geometry: PlanGeometry): geometry is PlanRect {
  return !("kind" in geometry);
}

/** Degrees into [0, 360); a value within 1e-9 of 360 is 0. */
export function normalizeRotation(degrees: number): number {
  if (!Number.isFinite(degrees)) return 0;
  const value = ((degrees % 360) + 360) % 360;
  return 360 - value <= 1e-9 ? 0 : value;
}

export function rectCenter(rect: PlanRect): Point {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

/** Top-left, top-right, bottom-right, bottom-left, turned about the centre. */
export function rectCorners(rect: PlanRect): Point[] {
  const c = rectCenter(rect);
  return [
    { x: rect.x, y: rect.y },
    { x: rect.x + rect.width, y: rect.y },
    { x: rect.x + rect.width, y: rect.y + rect.height },
    { x: rect.x, y: rect.y + rect.height },
  ].map((point) => turnPoint(point, c, rect.rotation));
}

export function pointsBounds(points: readonly Point[]): Bounds {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    if (p.x < minX) minX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.x > maxX) maxX = p.x;
    if (p.y > maxY) maxY = p.y;
  }
  return points.length === 0 ? { minX: 0, minY: 0, maxX: 0, maxY: 0 } : { minX, minY, maxX, maxY };
}

export function geometryBounds(geometry: PlanGeometry): Bounds {
  return pointsBounds(isRect(geometry) ? rectCorners(geometry) : geometry.points);
}

export function boundsCenter(bounds: Bounds): Point {
  return { x: (bounds.minX + bounds.maxX) / 2, y: (bounds.minY + bounds.maxY) / 2 };
}

export function geometryCenter(geometry: PlanGeometry): Point {
  return isRect(geometry) ? rectCenter(geometry) : boundsCenter(pointsBounds(geometry.points));
}

export function jointBounds(list: readonly Bounds[]): Bounds | null {
  if (list.length === 0) return null;
  let { minX, minY, maxX, maxY } = list[0]!;
  for (const b of list) {
    if (b.minX < minX) minX = b.minX;
    if (b.minY < minY) minY = b.minY;
    if (b.maxX > maxX) maxX = b.maxX;
    if (b.maxY > maxY) maxY = b.maxY;
  }
  return { minX, minY, maxX, maxY };
}

const midpoint = (a: Point, b: Point): Point => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

export function keyPoints(geometry: PlanGeometry): KeyPoint[] {
  if (isRect(geometry)) {
    const corners = rectCorners(geometry);
    const c = rectCenter(geometry);
    return [
      ...corners.map((p) => ({ ...p, kind: "corner" as const })),
      ...corners.map((p, i) => ({ ...midpoint(p, corners[(i + 1) % 4]!), kind: "midpoint" as const })),
      { ...c, kind: "center" },
    ];
  }
  const { points, closed } = geometry;
  const out: KeyPoint[] = points.map((p) => ({ x: p.x, y: p.y, kind: "vertex" as const }));
  for (let i = 1; i < points.length; i += 1) out.push({ ...midpoint(points[i - 1]!, points[i]!), kind: "midpoint" });
  if (closed && points.length > 2) out.push({ ...midpoint(points[points.length - 1]!, points[0]!), kind: "midpoint" });
  if (points.length >= 2) out.push({ ...boundsCenter(pointsBounds(points)), kind: "center" });
  return out;
}

export function edges(geometry: PlanGeometry): Edge[] {
  if (isRect(geometry)) {
    const corners = rectCorners(geometry);
    return corners.map((p, i) => [p, corners[(i + 1) % 4]!] as const);
  }
  const { points, closed } = geometry;
  const out: Edge[] = [];
  for (let i = 1; i < points.length; i += 1) out.push([points[i - 1]!, points[i]!]);
  if (closed && points.length > 2) out.push([points[points.length - 1]!, points[0]!]);
  return out;
}

export function translateGeometry<G extends PlanGeometry>(geometry: G, dx: number, dy: number): G {
  if (dx === 0 && dy === 0) return geometry;
  if (isRect(geometry)) return { ...geometry, x: geometry.x + dx, y: geometry.y + dy };
  return { ...geometry, points: geometry.points.map((p) => ({ x: p.x + dx, y: p.y + dy })) };
}

/** Moves the geometry so that its centre is at the point. */
export function recenter<G extends PlanGeometry>(geometry: G, centre: Point): G {
  const current = geometryCenter(geometry);
  return translateGeometry(geometry, centre.x - current.x, centre.y - current.y);
}

export function rotateGeometry<G extends PlanGeometry>(geometry: G, degrees: number, about: Point): G {
  if (isRect(geometry)) {
    const centre = turnPoint(rectCenter(geometry), about, degrees);
    return { ...geometry, x: centre.x - geometry.width / 2, y: centre.y - geometry.height / 2, rotation: normalizeRotation(geometry.rotation + degrees) };
  }
  // One sine and cosine for the whole list.
  const radians = (degrees * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const points = geometry.points.map((p) => {
    const dx = p.x - about.x;
    const dy = p.y - about.y;
    return { x: about.x + dx * cos - dy * sin, y: about.y + dx * sin + dy * cos };
  });
  return { ...geometry, points };
}

export type MirrorAxis = "horizontal" | "vertical";

export function mirrorGeometry<G extends PlanGeometry>(geometry: G, axis: MirrorAxis, about: Point): G {
  const flip = (p: Point): Point => (axis === "horizontal" ? { x: 2 * about.x - p.x, y: p.y } : { x: p.x, y: 2 * about.y - p.y });
  if (isRect(geometry)) {
    const moved = recenter(geometry, flip(rectCenter(geometry)));
    return {
      ...moved,
      rotation: normalizeRotation(-geometry.rotation),
      mirrorX: axis === "horizontal" ? !geometry.mirrorX : geometry.mirrorX,
      mirrorY: axis === "vertical" ? !geometry.mirrorY : geometry.mirrorY,
    };
  }
  return { ...geometry, points: geometry.points.map(flip) };
}

export function boundsContain(outer: Bounds, inner: Bounds): boolean {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

/** Borders included. */
export function boundsMeet(a: Bounds, b: Bounds): boolean {
  return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}
