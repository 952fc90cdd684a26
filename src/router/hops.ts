// Where one cable crosses another, the later one in the order hops over the earlier.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import { runsOf, type Run } from "./polyline";
import { SpatialGrid } from "./spatialGrid";

interface OwnedRun {
  route: number;
  run: Run;
  /** Place in the order entered. */
  order: number;
}

function runBox(run: Run): Box {
  return run.axis === "h"
    ? { left: run.lo, right: run.hi, top: run.line, bottom: run.line }
    : { left: run.line, right: run.line, top: run.lo, bottom: run.hi };
}

// The run of one piece, as `runsOf` would give it, or null for a slanted or empty piece.
function pieceRun(a: Point, b: Point): Run | null {
  if (a.y === b.y && a.x !== b.x) return { axis: "h", line: a.y, lo: Math.min(a.x, b.x), hi: Math.max(a.x, b.x) };
  if (a.x === b.x && a.y !== b.y) return { axis: "v", line: a.x, lo: Math.min(a.y, b.y), hi: Math.max(a.y, b.y) };
  return null;
}

/** Each route's hop points, ordered along the route. */
export function hopPoints(routes: readonly (readonly Point[])[]): Point[][] {
  // Horizontal and vertical runs apart: a piece only looks among those that can cross it. The
  // order they are found in does not matter, the hops of a piece are sorted.
  const byAxis = { h: new SpatialGrid<OwnedRun>(), v: new SpatialGrid<OwnedRun>() };
  const hops: Point[][] = [];
  let entered = 0;
  routes.forEach((points, route) => {
    const own: Point[] = [];
    const runs = runsOf(points);
    const found: { at: number; order: number; point: Point }[] = [];
    for (let k = 0; k + 1 < points.length; k += 1) {
      const a = points[k]!;
      const b = points[k + 1]!;
      const run = pieceRun(a, b);
      if (!run) continue;
      found.length = 0;
      byAxis[run.axis === "h" ? "v" : "h"].visit(runBox(run), (other) => {
        if (other.route === route) return;
        const crossing = other.run;
        // Strictly inside both runs.
        if (crossing.line > run.lo && crossing.line < run.hi && run.line > crossing.lo && run.line < crossing.hi) {
          const point = run.axis === "h" ? { x: crossing.line, y: run.line } : { x: run.line, y: crossing.line };
          found.push({ at: Math.abs(run.axis === "h" ? point.x - a.x : point.y - a.y), order: other.order, point });
        }
      });
      // Along the piece; at one place, the earlier run first.
      if (found.length > 1) found.sort((p, q) => p.at - q.at || p.order - q.order);
      for (const { point } of found) {
        const last = own[own.length - 1];
        if (!last || last.x !== point.x || last.y !== point.y) own.push(point);
      }
    }
    hops.push(own);
    for (const run of runs) byAxis[run.axis].add(runBox(run), { route, run, order: entered++ });
  });
  return hops;
}
