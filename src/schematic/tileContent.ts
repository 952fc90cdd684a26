// What a detail sheet of a tiled schematic draws of its cables: the devices it owns, the clip
// rectangles that cut cables at the tile border, which code labels it keeps, drops or places anew,
// the branch labels, and the boxes the continuation markers must keep clear of.
import type { Point } from "../model/records";
import type { CableRoute, LabelPosition } from "../router/types";
import { growRect, insetRect, overlapArea, rectContains, rectsMeet, unionRect, type Rect } from "../sheets/types";
import { codeLabelBox } from "../symbols/codeLabel";
import { codeLabelRect } from "./printRegions";

const OWNED_DEVICE_MARGIN = 24;
const LABEL_INSET = 1;
const OBSTACLE_GROWTH = 2;
const FRACTIONS = [0.5, 0.32, 0.68, 0.18, 0.82];
const EPS = 1e-6;

/** A straight piece of a cable inside a rectangle. */
export interface Piece {
  a: Point;
  b: Point;
}

/** Clips a segment to a rectangle (Liang–Barsky); null when nothing of it lies inside. */
export function clipSegment(a: Point, b: Point, rect: Rect): Piece | null {
  let t0 = 0;
  let t1 = 1;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const edges: [number, number][] = [
    [-dx, a.x - rect.x],
    [dx, rect.x + rect.w - a.x],
    [-dy, a.y - rect.y],
    [dy, rect.y + rect.h - a.y],
  ];
  for (const [p, q] of edges) {
    if (Math.abs(p) < EPS) {
      if (q < -EPS) return null;
      continue;
    }
    const t = q / p;
    if (p < 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
    if (t0 > t1 + EPS) return null;
  }
  return { a: { x: a.x + dx * t0, y: a.y + dy * t0 }, b: { x: a.x + dx * t1, y: a.y + dy * t1 } };
}

const same = (p: Point, q: Point) => Math.abs(p.x - q.x) < EPS && Math.abs(p.y - q.y) < EPS;
const pieceLength = (piece: Piece) => Math.hypot(piece.b.x - piece.a.x, piece.b.y - piece.a.y);

/** The runs of a polyline inside a rectangle: each straight piece clipped, joined where they touch. */
export function runsInside(points: readonly Point[], rect: Rect): Piece[][] {
  const runs: Piece[][] = [];
  for (let i = 1; i < points.length; i++) {
    const piece = clipSegment(points[i - 1]!, points[i]!, rect);
    if (!piece) continue;
    const run = runs[runs.length - 1];
    const last = run?.[run.length - 1];
    if (run && last && same(last.b, piece.a)) run.push(piece);
    else runs.push([piece]);
  }
  return runs;
}

/** Whether a polyline has any part outside the rectangle. */
function leaves(points: readonly Point[], rect: Rect): boolean {
  return points.some((p) => !rectContains(rect, p));
}

const within = (inner: Rect, outer: Rect) => inner.x >= outer.x - EPS && inner.y >= outer.y - EPS && inner.x + inner.w <= outer.x + outer.w + EPS && inner.y + inner.h <= outer.y + outer.h + EPS;

export interface ExtraLabel {
  cableId: string;
  branchId: string;
  position: LabelPosition;
}

export interface TileContent {
  ownedDeviceIds: Set<string>;
  /** Cables are drawn only inside these (the `plan-cable-clip`). */
  clipRects: Rect[];
  /** The code label of each cable drawn: its position on this sheet, null when it has none here. */
  labels: Map<string, LabelPosition | null>;
  extraLabels: ExtraLabel[];
  /** Content-unit boxes the continuation markers keep clear of: clipped runs grown by 2, code labels. */
  obstacles: Rect[];
}

export interface TileInput {
  /** The tile's own cell (content units). */
  owned: Rect;
  /** The sheet's drawn devices, by id, at their rectangles. */
  deviceRects: ReadonlyMap<string, Rect>;
  /** The routes of the cables the sheet draws. */
  routes: readonly CableRoute[];
  cableTextScale: number;
  /** Whether a block centre belongs to this tile; by default inside the cell, edges included. */
  owns?: (centre: Point) => boolean;
}

const codeOf = (route: CableRoute) => (typeof route.connection.code === "string" ? route.connection.code : "");

function labelRectAt(code: string, position: LabelPosition, cableTextScale: number): Rect {
  const box = codeLabelBox(code, cableTextScale);
  const [w, h] = position.vertical ? [box.height, box.width] : [box.width, box.height];
  return { x: position.x - w / 2, y: position.y - h / 2, w, h };
}

/** The cheapest label spot along the runs (see the cost below), else the middle of the longest piece. */
function placeLabel(code: string, runs: readonly Piece[][], cell: Rect, devices: readonly Rect[], labels: readonly Rect[], cableTextScale: number): LabelPosition | null {
  const length = codeLabelBox(code, cableTextScale).width;
  const inner = insetRect(cell, LABEL_INSET);
  let best: { position: LabelPosition; cost: number } | null = null;
  let longest: Piece | null = null;
  for (const piece of runs.flat()) {
    const size = pieceLength(piece);
    if (!longest || size > pieceLength(longest)) longest = piece;
    if (size < length + 2) continue;
    const vertical = Math.abs(piece.b.x - piece.a.x) < Math.abs(piece.b.y - piece.a.y);
    for (const fraction of FRACTIONS) {
      const position = { x: piece.a.x + (piece.b.x - piece.a.x) * fraction, y: piece.a.y + (piece.b.y - piece.a.y) * fraction, vertical };
      const box = labelRectAt(code, position, cableTextScale);
      if (!within(box, inner)) continue;
      let overlap = 0;
      for (const r of devices) overlap += overlapArea(box, r);
      for (const r of labels) overlap += overlapArea(box, r);
      const cost = 1000 * overlap + 5 * Math.abs(fraction - 0.5) - Math.min(size, 300) / 300;
      if (!best || cost < best.cost) best = { position, cost };
    }
  }
  if (best) return best.position;
  if (!longest) return null;
  const vertical = Math.abs(longest.b.x - longest.a.x) < Math.abs(longest.b.y - longest.a.y);
  return { x: (longest.a.x + longest.b.x) / 2, y: (longest.a.y + longest.b.y) / 2, vertical };
}

/**
 * The content of a detail sheet. A cable keeps its label when the label lies inside the cell less 1,
 * or when the cable never leaves the cell (no other sheet draws it); loses it with no run in the
 * cell; gets a new one inside when it leaves the cell with its label outside. Every branch with runs
 * in the cell that leaves it gets a label of its own.
 */
export function tileContent({ owned, deviceRects, routes, cableTextScale, owns = (centre) => rectContains(owned, centre) }: TileInput): TileContent {
  const ownedDeviceIds = new Set<string>();
  const clipRects: Rect[] = [owned];
  for (const [id, rect] of deviceRects) {
    if (!owns({ x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 })) continue;
    ownedDeviceIds.add(id);
    clipRects.push(growRect(rect, OWNED_DEVICE_MARGIN));
  }
  const inner = insetRect(owned, LABEL_INSET);
  const devices = [...deviceRects.values()];
  const labels = new Map<string, LabelPosition | null>();
  const placed: Rect[] = [];
  const toPlace: { route: CableRoute; runs: Piece[][] }[] = [];

  const pathsOf = (route: CableRoute) => [route.points, ...route.extraPaths.map((branch) => branch.points)];
  for (const route of routes) {
    const code = codeOf(route);
    const id = route.connection.id;
    if (code === "" || !route.labelPos) {
      labels.set(id, null);
      continue;
    }
    // The code label belongs to the main run; branches get their own labels below.
    const runs = runsInside(route.points, owned);
    if (runs.length === 0) {
      labels.set(id, null);
      continue;
    }
    const box = codeLabelRect(route, cableTextScale)!;
    const leavesCell = leaves(route.points, owned);
    if (within(box, inner) || !leavesCell) {
      labels.set(id, route.labelPos);
      placed.push(box);
    } else toPlace.push({ route, runs });
  }
  for (const { route, runs } of toPlace) {
    const code = codeOf(route);
    const position = placeLabel(code, runs, owned, devices, placed, cableTextScale);
    labels.set(route.connection.id, position);
    if (position) placed.push(labelRectAt(code, position, cableTextScale));
  }
  const extraLabels: ExtraLabel[] = [];
  for (const route of routes) {
    const code = codeOf(route);
    if (code === "") continue;
    for (const branch of route.extraPaths) {
      const runs = runsInside(branch.points, owned);
      if (runs.length === 0 || !leaves(branch.points, owned)) continue;
      const position = placeLabel(code, runs, owned, devices, placed, cableTextScale);
      if (!position) continue;
      extraLabels.push({ cableId: route.connection.id, branchId: branch.branchId, position });
      placed.push(labelRectAt(code, position, cableTextScale));
    }
  }

  const obstacles: Rect[] = [];
  for (const route of routes) {
    for (const points of pathsOf(route)) {
      // Only the clip rectangles the path's box meets (a sheet clips by every owned block).
      const bounds = unionRect([], points);
      if (!bounds) continue;
      const near = growRect(bounds, 1e-3);
      for (const clip of clipRects) {
        if (!rectsMeet(near, clip)) continue;
        for (const run of runsInside(points, clip)) for (const piece of run) obstacles.push(growRect(pieceBox(piece), OBSTACLE_GROWTH));
      }
    }
  }
  obstacles.push(...placed);
  return { ownedDeviceIds, clipRects, labels, extraLabels, obstacles };
}

function pieceBox(piece: Piece): Rect {
  return { x: Math.min(piece.a.x, piece.b.x), y: Math.min(piece.a.y, piece.b.y), w: Math.abs(piece.b.x - piece.a.x), h: Math.abs(piece.b.y - piece.a.y) };
}

/** A single or overview sheet: every label where the router put it, the viewport as clip. */
export function wholeSheetContent(viewport: Rect, routes: readonly CableRoute[], cableTextScale: number): TileContent {
  const labels = new Map<string, LabelPosition | null>();
  const obstacles: Rect[] = [];
  for (const route of routes) {
    const box = codeLabelRect(route, cableTextScale);
    labels.set(route.connection.id, box ? route.labelPos : null);
    if (box) obstacles.push(box);
  }
  return { ownedDeviceIds: new Set(), clipRects: [viewport], labels, extraLabels: [], obstacles };
}
