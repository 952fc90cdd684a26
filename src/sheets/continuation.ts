// Locating content points on the tiles of a region, and the continuation points of cable routes
// that pass from one sheet to another.
import type { TileLayout } from "./planner";
import { rectsMeet, type Point, type Rect } from "./types";

/** The tile of a point: the last cut at or before it on each axis, never past the last tile. */
export function locateTile(layout: Pick<TileLayout, "xs" | "ys">, point: Point): { col: number; row: number } {
  const index = (cuts: readonly number[], value: number) => {
    let found = 0;
    for (let i = 0; i < cuts.length - 1; i += 1) if (cuts[i]! <= value) found = i;
    return found;
  };
  return { col: index(layout.xs, point.x), row: index(layout.ys, point.y) };
}

/** The sheet showing a point; null on a dropped tile. */
export function sheetAt(layout: TileLayout, point: Point): string | null {
  const { col, row } = locateTile(layout, point);
  return layout.sheetIds[row]?.[col] ?? null;
}

export interface RouteEnd {
  id: string;
  label?: string | null;
  /** Shown when the device has no label. */
  code?: string | null;
  rect?: Rect | null;
}

export interface CableRoute {
  connectionId: string;
  code: string;
  branchId?: string | null;
  points: readonly Point[];
  start: RouteEnd;
  end: RouteEnd;
}

export interface ContinuationMarker {
  sheetId: string;
  direction: "out" | "in";
  point: Point;
  otherSheetId: string;
  connectionId: string;
  code: string;
  branchId: string | null;
  /** The device at the other end, only when it is not drawn on this sheet. */
  farDevice: { id: string; label: string } | null;
}

export interface ContinuationOptions {
  /** Whether a device is drawn on a sheet; by default its rectangle meets the sheet's viewport. */
  isDrawnOn?: (device: RouteEnd, sheetId: string) => boolean;
  viewports?: ReadonlyMap<string, Rect>;
}

// Splits a segment at every inner cut it crosses.
function splitAtCuts(a: Point, b: Point, layout: TileLayout): Point[] {
  const ts: number[] = [];
  const crossingsOf = (cuts: readonly number[], from: number, to: number) => {
    for (const cut of cuts.slice(1, -1)) {
      if ((from < cut && cut < to) || (to < cut && cut < from)) ts.push((cut - from) / (to - from));
    }
  };
  crossingsOf(layout.xs, a.x, b.x);
  crossingsOf(layout.ys, a.y, b.y);
  ts.sort((p, q) => p - q);
  return [a, ...ts.map((t) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t })), b];
}

const round2 = (value: number) => Math.round(value * 100) / 100;

/**
 * Markers where routes leave and enter sheets of a tiled region: `out` on the sheet left (where
 * it left, or where it entered a dropped tile on the way) naming the next sheet and the route's far
 * device, `in` on the sheet entered naming the sheet it came from and the route's start device.
 */
export function continuationMarkers(layout: TileLayout, routes: readonly CableRoute[], options: ContinuationOptions = {}): ContinuationMarker[] {
  const drawn =
    options.isDrawnOn ??
    ((device: RouteEnd, sheetId: string) => {
      const viewport = options.viewports?.get(sheetId);
      return !!device.rect && !!viewport && rectsMeet(device.rect, viewport);
    });
  const farOf = (device: RouteEnd, sheetId: string) => {
    if (drawn(device, sheetId)) return null;
    const label = (device.label ?? "").trim() || (device.code ?? "").trim() || device.id;
    return { id: device.id, label };
  };

  const markers: ContinuationMarker[] = [];
  const seen = new Set<string>();
  const add = (marker: ContinuationMarker) => {
    const key = [marker.sheetId, marker.connectionId, round2(marker.point.x), round2(marker.point.y), marker.direction, marker.otherSheetId].join("|");
    if (seen.has(key)) return;
    seen.add(key);
    markers.push(marker);
  };

  for (const route of routes) {
    if (route.points.length < 2) continue;
    // Pieces between cut crossings, each on the tile of its midpoint.
    let current: string | null | undefined;
    let lastSheet: string | null = null;
    let leftAt: Point | null = null;
    for (let i = 1; i < route.points.length; i += 1) {
      const parts = splitAtCuts(route.points[i - 1]!, route.points[i]!, layout);
      for (let j = 1; j < parts.length; j += 1) {
        const from = parts[j - 1]!;
        const to = parts[j]!;
        if (from.x === to.x && from.y === to.y) continue;
        const sheet = sheetAt(layout, { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 });
        if (current === undefined) {
          current = sheet;
          lastSheet = sheet;
          continue;
        }
        if (sheet === current) continue;
        if (sheet === null) {
          // Into a dropped tile: remember where the last sheet was left.
          if (current !== null) leftAt = from;
          current = null;
          continue;
        }
        if (lastSheet !== null && lastSheet !== sheet) {
          const exit = current === null && leftAt ? leftAt : from;
          const common = { connectionId: route.connectionId, code: route.code, branchId: route.branchId ?? null };
          add({ ...common, sheetId: lastSheet, direction: "out", point: exit, otherSheetId: sheet, farDevice: farOf(route.end, lastSheet) });
          add({ ...common, sheetId: sheet, direction: "in", point: from, otherSheetId: lastSheet, farDevice: farOf(route.start, sheet) });
        }
        current = sheet;
        lastSheet = sheet;
        leftAt = null;
      }
    }
  }
  return markers.sort((a, b) => a.point.y - b.point.y || a.point.x - b.point.x || a.code.localeCompare(b.code));
}
