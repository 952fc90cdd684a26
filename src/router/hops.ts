// Where one cable crosses another, the later one in the order hops over the earlier.
import type { Point } from "../model/records";
import type { Box } from "./geometry";
import { runsOf, type Run } from "./polyline";
import { SpatialGrid } from "./spatialGrid";

interface OwnedRun {
  route: number;
  run: Run;
}

function runBox(run: Run): Box {
  return run.axis === "h"
    ? { left: run.lo, right: run.hi, top: run.line, bottom: run.line }
    : { left: run.line, right: run.line, top: run.lo, bottom: run.hi };
}

/** Each route's hop points, ordered along the route. */
export function hopPoints(routes: readonly (readonly Point[])[]): Point[][] {
  const grid = new SpatialGrid<OwnedRun>();
  const hops: Point[][] = [];
  routes.forEach((points, route) => {
    const own: Point[] = [];
    const runs = runsOf(points);
    for (let k = 0; k + 1 < points.length; k += 1) {
      const a = points[k]!;
      const b = points[k + 1]!;
      const run = runsOf([a, b])[0];
      if (!run) continue;
      const found: { at: number; point: Point }[] = [];
      for (const other of grid.query(runBox(run))) {
        if (other.route === route || other.run.axis === run.axis) continue;
        const crossing = other.run;
        // Strictly inside both runs.
        if (crossing.line > run.lo && crossing.line < run.hi && run.line > crossing.lo && run.line < crossing.hi) {
          const point = run.axis === "h" ? { x: crossing.line, y: run.line } : { x: run.line, y: crossing.line };
          found.push({ at: Math.abs(run.axis === "h" ? point.x - a.x : point.y - a.y), point });
        }
      }
      found.sort((p, q) => p.at - q.at);
      for (const { point } of found) {
        const last = own[own.length - 1];
        if (!last || last.x !== point.x || last.y !== point.y) own.push(point);
      }
    }
    hops.push(own);
    for (const run of runs) grid.add(runBox(run), { route, run });
  });
  return hops;
}
