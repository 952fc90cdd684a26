// The router's core, the same on the page and in the worker: a layout job that routes the cables
// one by one in the order given and then finishes them all (nudging, hops, labels, path texts,
// spans), quick routes for partial results and drags, and the helpers the views use.
import type { Connection, Point } from "../model/records";
import { connectionSegmentBase, branchKey } from "../utils/cableSegments";
import { DeviceObstacles, routeCable, type CableContext, type RunSource } from "./cable";
import { indexDevices, portEnd, type Box, type PlacedDevice } from "./geometry";
import { hopPoints } from "./hops";
import { placeLabels } from "./labels";
import { nudgeRoutes } from "./nudge";
import { pathText } from "./pathText";
import { hypot, runsOf, type Run } from "./polyline";
import { renderSegments, segmentMarkers } from "./segments";
import { SpatialGrid } from "./spatialGrid";
import type {
  BranchPath,
  CableLayoutJob,
  CableRoute,
  DeviceTypeResolver,
  LabelPosition,
  LayoutDevice,
  RoutedEntry,
} from "./types";

export { pathText } from "./pathText";
export { pointOnPath, type PointOnPath } from "./polyline";

/** Quick routing (drags and partial updates) takes the simple form past this many window obstacles. */
export const QUICK_OBSTACLE_LIMIT = 80;

let installedResolver: DeviceTypeResolver<never> | null = null;

/** The resolver used when a call names none: the page's device type lookup. */
export function installDeviceTypeResolver<D extends LayoutDevice>(resolver: DeviceTypeResolver<D> | null): void {
  installedResolver = resolver;
}

function resolverFor<D extends LayoutDevice>(given: DeviceTypeResolver<D> | undefined): DeviceTypeResolver<D> {
  const resolver = given ?? (installedResolver as DeviceTypeResolver<D> | null);
  if (!resolver) throw new Error("cableLayoutCore: no device type resolver installed (import utils/cableLayout)");
  return resolver;
}

function runBox(run: Run): Box {
  return run.axis === "h"
    ? { left: run.lo, right: run.hi, top: run.line, bottom: run.line }
    : { left: run.line, right: run.line, top: run.lo, bottom: run.hi };
}

/** The runs of the cables drawn so far, found by box in the order they were drawn. */
export class RunStore implements RunSource {
  private readonly grid = new SpatialGrid<Run>();

  addRoute(points: readonly Point[]): void {
    for (const run of runsOf(points)) this.grid.add(runBox(run), run);
  }

  within(box: Box): Run[] {
    return this.grid.query(box, (run) =>
      run.axis === "h"
        ? run.line >= box.top && run.line <= box.bottom && run.hi >= box.left && run.lo <= box.right
        : run.line >= box.left && run.line <= box.right && run.hi >= box.top && run.lo <= box.bottom,
    );
  }
}

const NO_RUNS: RunSource = { within: () => [] };

function manualPointsOf(connection: Connection): Point[] | null {
  const manual = connection.manualPoints;
  if (!Array.isArray(manual) || manual.length === 0) return null;
  return manual
    .filter((p) => p !== null && typeof p === "object" && Number.isFinite(p.x) && Number.isFinite(p.y))
    .map((p) => ({ x: p.x, y: p.y }));
}

function deviceOf(devices: Map<string, PlacedDevice>, id: unknown): PlacedDevice | undefined {
  return typeof id === "string" ? devices.get(id) : undefined;
}

interface Routed<C extends Connection> extends RoutedEntry<C> {
  manual: boolean;
  branches: BranchPath[];
}

function routeBranches(
  connection: Connection,
  from: PlacedDevice,
  devices: Map<string, PlacedDevice>,
  context: CableContext,
): BranchPath[] {
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
  if (branches.length === 0) return [];
  const fromEnd = portEnd(from, connection.fromPortId);
  const base = connectionSegmentBase(connection);
  const paths: BranchPath[] = [];
  for (const branch of branches) {
    if (branch === null || typeof branch !== "object") continue;
    const device = deviceOf(devices, branch.deviceId);
    if (!device) continue;
    const end = portEnd(device, branch.portId);
    const points = routeCable(fromEnd, from, end, device, { ...context, runs: NO_RUNS });
    paths.push({
      deviceId: branch.deviceId,
      portId: branch.portId,
      branchId: branchKey(branch),
      points,
      d: pathText(points),
      missingPortId: end.missingPortId,
      renderSegments: renderSegments(base, branch.segments, points, []),
      segmentMarkers: segmentMarkers(branch.segments, points),
    });
  }
  return paths;
}

function routeConnection<C extends Connection>(
  connection: C,
  devices: Map<string, PlacedDevice>,
  context: CableContext,
): Routed<C> | null {
  const from = deviceOf(devices, connection.fromDeviceId);
  const to = deviceOf(devices, connection.toDeviceId);
  if (!from || !to) return null;
  const fromEnd = portEnd(from, connection.fromPortId);
  const toEnd = portEnd(to, connection.toPortId);
  const manual = manualPointsOf(connection);
  const points = manual ? [fromEnd.point, ...manual.slice(1, -1), toEnd.point] : routeCable(fromEnd, from, toEnd, to, context);
  return {
    connection,
    points,
    fromMissingPortId: fromEnd.missingPortId,
    toMissingPortId: toEnd.missingPortId,
    manual: manual !== null,
    branches: routeBranches(connection, from, devices, context),
  };
}

/** The middle of the longest straight run, where a quick route puts its label. */
function middleLabel(points: readonly Point[]): LabelPosition | null {
  if (points.length === 0) return null;
  type Piece = { length: number; a: Point; b: Point };
  let best: Piece | null = null;
  let bestAny: Piece | null = null;
  for (let i = 0; i + 1 < points.length; i += 1) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const length = hypot(b.x - a.x, b.y - a.y);
    if (length > 0 && (a.x === b.x || a.y === b.y) && (!best || length > best.length)) best = { length, a, b };
    if (length > 0 && (!bestAny || length > bestAny.length)) bestAny = { length, a, b };
  }
  const run = best ?? bestAny;
  if (!run) return { x: points[0]!.x, y: points[0]!.y, vertical: false };
  return { x: (run.a.x + run.b.x) / 2, y: (run.a.y + run.b.y) / 2, vertical: run.a.x === run.b.x };
}

/** The quick form of a routed cable: its polyline as it came, no hops, the label mid-run. */
export function quickRoute<C extends Connection>(entry: RoutedEntry<C>): CableRoute<C> {
  return {
    connection: entry.connection,
    points: entry.points.map((p) => ({ x: p.x, y: p.y })),
    hopPoints: [],
    d: pathText(entry.points),
    labelPos: middleLabel(entry.points),
    extraPaths: [],
    fromMissingPortId: entry.fromMissingPortId,
    toMissingPortId: entry.toMissingPortId,
    segmentMarkers: [],
    renderSegments: null,
  };
}

function bareEntry<C extends Connection>(routed: Routed<C>): RoutedEntry<C> {
  return {
    connection: routed.connection,
    points: routed.points.map((p) => ({ x: p.x, y: p.y })),
    fromMissingPortId: routed.fromMissingPortId,
    toMissingPortId: routed.toMissingPortId,
  };
}

function finish<C extends Connection>(routed: readonly Routed<C>[], deviceRects: readonly Box[]): CableRoute<C>[] {
  const points = nudgeRoutes(routed, deviceRects);
  const hops = hopPoints(points);
  const labels = placeLabels(
    routed.map((entry, i) => ({ connection: entry.connection, points: points[i]! })),
    hops,
    deviceRects,
  );
  return routed.map((entry, i) => {
    const own = points[i]!;
    const base = connectionSegmentBase(entry.connection);
    return {
      connection: entry.connection,
      points: own,
      hopPoints: hops[i]!,
      d: pathText(own, hops[i]),
      labelPos: labels[i]!,
      extraPaths: entry.branches,
      fromMissingPortId: entry.fromMissingPortId,
      toMissingPortId: entry.toMissingPortId,
      segmentMarkers: segmentMarkers(entry.connection.segments, own),
      renderSegments: renderSegments(base, entry.connection.segments, own, hops[i]!),
    };
  });
}

const now = (): number => performance.now();

/** A layout of these cables in progress; `step` moves it on. */
export function createCableLayoutJob<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  connections: readonly C[],
  resolver?: DeviceTypeResolver<D>,
): CableLayoutJob<C> {
  const placedById = indexDevices(devices, resolverFor(resolver)) as Map<string, PlacedDevice>;
  const placed = [...placedById.values()];
  const deviceRects = placed.map((device) => device.rect);
  const runs = new RunStore();
  const context: CableContext = { obstacles: new DeviceObstacles(placed), runs };
  const routed: Routed<C>[] = [];
  let next = 0;
  let result: CableRoute<C>[] | null = null;

  return {
    step(budgetMs: number): boolean {
      if (result) return true;
      const started = now();
      while (next < connections.length) {
        const entry = routeConnection(connections[next]!, placedById, context);
        next += 1;
        if (entry) {
          routed.push(entry);
          runs.addRoute(entry.points);
        }
        if (now() - started >= budgetMs) break;
      }
      if (next >= connections.length) result = finish(routed, deviceRects);
      return result !== null;
    },
    get done() {
      return result !== null;
    },
    get result() {
      return result;
    },
    get routedCount() {
      return next;
    },
    get total() {
      return connections.length;
    },
    partialRenders(from = 0) {
      return routed.slice(from).map((entry) => quickRoute(bareEntry(entry)));
    },
    routedSince(from: number) {
      return routed.slice(from).map(bareEntry);
    },
  };
}

/** The whole layout at once. */
export function layoutCables<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  connections: readonly C[],
  resolver?: DeviceTypeResolver<D>,
): CableRoute<C>[] {
  const job = createCableLayoutJob(devices, connections, resolver);
  job.step(Infinity);
  return job.result!;
}

/** The runs of these routes, to route other cables among them. */
export function runsOfRoutes(routes: readonly CableRoute[]): RunStore {
  const runs = new RunStore();
  for (const route of routes) runs.addRoute(route.points);
  return runs;
}

/**
 * Routes some cables once, among the routes kept: no nudging, hops or label search (the label
 * goes mid-run); branches, markers and spans as in the full layout. The kept routes may be given
 * as their runs, made once for a whole drag.
 */
export function quickRouteCables<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  keep: readonly CableRoute[] | RunStore,
  connections: readonly C[],
  resolver?: DeviceTypeResolver<D>,
): CableRoute<C>[] {
  if (connections.length === 0) return [];
  const placedById = indexDevices(devices, resolverFor(resolver)) as Map<string, PlacedDevice>;
  const runs = keep instanceof RunStore ? keep : runsOfRoutes(keep);
  const context: CableContext = { obstacles: new DeviceObstacles(placedById.values()), runs, obstacleLimit: QUICK_OBSTACLE_LIMIT };
  const routes: CableRoute<C>[] = [];
  for (const connection of connections) {
    const entry = routeConnection(connection, placedById, context);
    if (!entry) continue;
    const base = connectionSegmentBase(connection);
    routes.push({
      ...quickRoute(bareEntry(entry)),
      extraPaths: entry.branches,
      segmentMarkers: segmentMarkers(connection.segments, entry.points),
      renderSegments: renderSegments(base, connection.segments, entry.points, []),
    });
  }
  return routes;
}
