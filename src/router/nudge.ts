// The finish's first step: parallel runs of different cables that would lie on top of each other
// are moved apart in steps of 24, keeping 12 units straight at the ports.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import { runsOf, withoutCollinear, withoutSpikes, type Axis } from "./polyline";
import { SpatialGrid } from "./spatialGrid";

const PORT_STRAIGHT = 12;
const MIN_RANGE = 4;
const LEVEL_CLEARANCE = 4;
const NEIGHBOUR_DISTANCE = 10;
const MIN_SHARED = 4;
const SHIFT_STEP = 24;
const SHIFT_STEPS = 12;
const MEAN_ZERO = 0.01;

interface IndexedRun {
  line: number;
  lo: number;
  hi: number;
}

/** Runs of the routes handled so far, per axis, sorted by their line. */
class LineIndex {
  private readonly lists: Record<Axis, IndexedRun[]> = { h: [], v: [] };

  add(axis: Axis, run: IndexedRun): void {
    const list = this.lists[axis];
    let lo = 0;
    let hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (list[mid]!.line <= run.line) lo = mid + 1;
      else hi = mid;
    }
    list.splice(lo, 0, run);
  }

  addRoute(points: readonly Point[]): void {
    for (const run of runsOf(points)) this.add(run.axis, { line: run.line, lo: run.lo, hi: run.hi });
  }

  /** Runs whose line lies within 10 and whose extent shares at least 4 with lo..hi. */
  neighbours(axis: Axis, line: number, lo: number, hi: number): IndexedRun[] {
    const list = this.lists[axis];
    let i = 0;
    let j = list.length;
    while (i < j) {
      const mid = (i + j) >> 1;
      if (list[mid]!.line < line - NEIGHBOUR_DISTANCE) i = mid + 1;
      else j = mid;
    }
    const found: IndexedRun[] = [];
    for (; i < list.length && list[i]!.line <= line + NEIGHBOUR_DISTANCE; i += 1) {
      const run = list[i]!;
      if (Math.min(hi, run.hi) - Math.max(lo, run.lo) >= MIN_SHARED) found.push(run);
    }
    return found;
  }
}

// Along and across coordinates of a box for runs of one axis.
function spans(box: Box, axis: Axis) {
  return axis === "h"
    ? { alongLo: box.left, alongHi: box.right, crossLo: box.top, crossHi: box.bottom }
    : { alongLo: box.top, alongHi: box.bottom, crossLo: box.left, crossHi: box.right };
}

class DeviceRects {
  private readonly grid = new SpatialGrid<Box>();

  constructor(private readonly rects: readonly Box[]) {
    for (const rect of rects) this.grid.add(rect, rect);
  }

  /** Whether a run on `line` over lo..hi would enter a block that overlaps that range. */
  enters(axis: Axis, line: number, lo: number, hi: number): boolean {
    const box = axis === "h" ? { left: lo, right: hi, top: line, bottom: line } : { left: line, right: line, top: lo, bottom: hi };
    let enters = false;
    this.grid.visit(box, (rect) => {
      const s = spans(rect, axis);
      enters = s.alongLo < hi && s.alongHi > lo && s.crossLo < line && line < s.crossHi;
      return enters;
    });
    return enters;
  }

  /** Distance from `line` to the nearest block overlapping lo..hi (infinite when none does). */
  clearance(axis: Axis, line: number, lo: number, hi: number): number {
    let nearest = Infinity;
    const horizontal = axis === "h";
    for (const rect of this.rects) {
      // The spans of `spans`, read in place: this runs over every block.
      const alongLo = horizontal ? rect.left : rect.top;
      const alongHi = horizontal ? rect.right : rect.bottom;
      if (!(alongLo < hi && alongHi > lo)) continue;
      const crossLo = horizontal ? rect.top : rect.left;
      const crossHi = horizontal ? rect.bottom : rect.right;
      const gap = line < crossLo ? crossLo - line : line > crossHi ? line - crossHi : 0;
      if (gap < nearest) nearest = gap;
    }
    return nearest;
  }
}

const along = (p: Point, axis: Axis) => (axis === "h" ? p.x : p.y);
const across = (p: Point, axis: Axis) => (axis === "h" ? p.y : p.x);

function place(axis: Axis, alongValue: number, line: number): Point {
  return axis === "h" ? { x: alongValue, y: line } : { x: line, y: alongValue };
}

interface Shift {
  axis: Axis;
  line: number;
  by: number;
}

function chooseShifts(points: readonly Point[], index: LineIndex, devices: DeviceRects): (Shift | null)[] {
  const count = points.length - 1;
  const shifts: (Shift | null)[] = [];
  for (let k = 0; k < count; k += 1) {
    shifts.push(null);
    const a = points[k]!;
    const b = points[k + 1]!;
    const axis: Axis | null = a.y === b.y && a.x !== b.x ? "h" : a.x === b.x && a.y !== b.y ? "v" : null;
    if (!axis) continue;
    const line = across(a, axis);
    const a0 = along(a, axis);
    const a1 = along(b, axis);
    let lo = Math.min(a0, a1);
    let hi = Math.max(a0, a1);
    if (k === 0) {
      if (a0 < a1) lo += PORT_STRAIGHT;
      else hi -= PORT_STRAIGHT;
    }
    if (k === count - 1) {
      if (a1 > a0) hi -= PORT_STRAIGHT;
      else lo += PORT_STRAIGHT;
    }
    if (hi - lo < MIN_RANGE) continue;

    let minShift = -Infinity;
    let maxShift = Infinity;
    const keepFromLevel = (end: Point) => {
      const level = across(end, axis);
      if (line > level) minShift = Math.max(minShift, level + LEVEL_CLEARANCE - line);
      else if (line < level) maxShift = Math.min(maxShift, level - LEVEL_CLEARANCE - line);
    };
    if (k === 1) keepFromLevel(points[0]!);
    if (k === count - 2) keepFromLevel(points[count]!);

    const near = index.neighbours(axis, line, lo, hi);
    if (near.length === 0) continue;
    const mean = near.reduce((sum, run) => sum + (run.line - line), 0) / near.length;
    let preferred: 1 | -1;
    if (Math.abs(mean) <= MEAN_ZERO) {
      const up = devices.clearance(axis, line + SHIFT_STEP, lo, hi);
      const down = devices.clearance(axis, line - SHIFT_STEP, lo, hi);
      preferred = down > up ? -1 : 1;
    } else preferred = mean > 0 ? -1 : 1;

    let chosen: number | null = null;
    let fewest = Infinity;
    search: for (let step = 1; step <= SHIFT_STEPS; step += 1) {
      for (const sign of [preferred, -preferred]) {
        const by = sign * SHIFT_STEP * step;
        if (by < minShift || by > maxShift) continue;
        if (devices.enters(axis, line + by, lo, hi)) continue;
        const crowd = index.neighbours(axis, line + by, lo, hi).length;
        if (crowd === 0) {
          chosen = by;
          break search;
        }
        if (crowd < fewest) {
          fewest = crowd;
          chosen = by;
        }
      }
    }
    if (chosen !== null) shifts[k] = { axis, line, by: chosen };
  }
  return shifts;
}

function applyShifts(points: readonly Point[], shifts: readonly (Shift | null)[]): Point[] {
  const count = points.length - 1;
  const moved = points.map((p) => ({ x: p.x, y: p.y }));
  shifts.forEach((shift, k) => {
    if (!shift) return;
    for (const i of [k, k + 1]) {
      if ((i === 0 && k === 0) || (i === count && k === count - 1)) continue;
      if (shift.axis === "h") moved[i]!.y += shift.by;
      else moved[i]!.x += shift.by;
    }
  });
  const out: Point[] = [moved[0]!];
  const first = shifts[0];
  if (first) {
    // Leave the port on its own line for 12 units, then jog to the shifted one.
    const start = points[0]!;
    const dir = Math.sign(along(points[1]!, first.axis) - along(start, first.axis));
    const at = along(start, first.axis) + dir * PORT_STRAIGHT;
    out.push(place(first.axis, at, first.line), place(first.axis, at, first.line + first.by));
  }
  for (let i = 1; i < count; i += 1) out.push(moved[i]!);
  const last = shifts[count - 1];
  if (last) {
    const end = points[count]!;
    const dir = Math.sign(along(points[count - 1]!, last.axis) - along(end, last.axis));
    const at = along(end, last.axis) + dir * PORT_STRAIGHT;
    out.push(place(last.axis, at, last.line + last.by), place(last.axis, at, last.line));
  }
  out.push(moved[count]!);
  return out;
}

export interface NudgeInput {
  points: Point[];
  manual: boolean;
}

/** The finish's nudging of every route; manual routes only lose their collinear middle points. */
export function nudgeRoutes(routes: readonly NudgeInput[], deviceRects: readonly Box[]): Point[][] {
  const index = new LineIndex();
  const devices = new DeviceRects(deviceRects);
  const result: Point[][] = routes.map((route) => route.points);
  routes.forEach((route, i) => {
    if (!route.manual) return;
    result[i] = withoutCollinear(route.points);
    index.addRoute(result[i]);
  });
  routes.forEach((route, i) => {
    if (route.manual) return;
    const points = withoutSpikes(route.points);
    const shifted = points.length >= 2 ? withoutSpikes(applyShifts(points, chooseShifts(points, index, devices))) : points;
    result[i] = shifted;
    index.addRoute(shifted);
  });
  return result;
}
