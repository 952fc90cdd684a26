// What the canvas shows while the exact layout is not at hand: during a drag, and while the worker
// works on a changed schematic. Untouched cables keep their route objects, so they are not redrawn.
import type { Connection } from "../model/records";
import { quickRouteCables, runsOfRoutes, type RunStore } from "./cableLayoutCore";
import type { CableRoute, DeviceTypeResolver, LayoutDevice } from "./types";

/** At most this many cables are quick-routed by a drag or a partial update. */
export const QUICK_ROUTE_LIMIT = 120;

function endDeviceIds(connection: Connection): string[] {
  const ids = [connection.fromDeviceId, connection.toDeviceId];
  if (Array.isArray(connection.toEndpoints)) for (const branch of connection.toEndpoints) ids.push(branch?.deviceId ?? null);
  return ids.filter((id): id is string => typeof id === "string");
}

function routesById<C extends Connection>(routes: readonly CableRoute<C>[]): Map<string, CableRoute<C>> {
  const byId = new Map<string, CableRoute<C>>();
  for (const route of routes) if (!byId.has(route.connection.id)) byId.set(route.connection.id, route);
  return byId;
}

function inOrder<C extends Connection>(connections: readonly C[], routes: Map<C, CableRoute<C>>): CableRoute<C>[] {
  const out: CableRoute<C>[] = [];
  for (const connection of connections) {
    const route = routes.get(connection);
    if (route) out.push(route);
  }
  return out;
}

// A drag calls for an update on every frame with the same base routes and moved devices: the runs
// of the routes it keeps are made once.
const keptRuns = new WeakMap<readonly CableRoute[], { connections: readonly Connection[]; moved: string; runs: RunStore }>();

/**
 * The routes during a drag: a cable keeps its base route while its record is the same object and
 * no end of it moved; cables on a moved device, or whose record changed, are quick-routed among
 * the kept ones (at most 120); the others wait for the drag's end.
 */
export function dragUpdate<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  baseRoutes: readonly CableRoute<C>[],
  connections: readonly C[],
  movedDeviceIds: Iterable<string>,
  resolver?: DeviceTypeResolver<D>,
): CableRoute<C>[] {
  const moved = new Set(movedDeviceIds);
  const base = routesById(baseRoutes);
  const kept = new Map<C, CableRoute<C>>();
  const reroute: C[] = [];
  for (const connection of connections) {
    const route = base.get(connection.id);
    const touchesMoved = endDeviceIds(connection).some((id) => moved.has(id));
    if (route && route.connection === connection && !touchesMoved) kept.set(connection, route);
    else if (touchesMoved || route) reroute.push(connection);
  }
  const movedKey = [...moved].sort().join("\u0000");
  let runs = keptRuns.get(baseRoutes);
  if (!runs || runs.connections !== connections || runs.moved !== movedKey) {
    runs = { connections, moved: movedKey, runs: runsOfRoutes([...kept.values()]) };
    keptRuns.set(baseRoutes, runs);
  }
  for (const route of quickRouteCables(devices, runs.runs, reroute.slice(0, QUICK_ROUTE_LIMIT), resolver)) {
    kept.set(route.connection, route);
  }
  return inOrder(connections, kept);
}

function devicesById<D extends LayoutDevice>(devices: readonly D[]): Map<string, D> {
  const byId = new Map<string, D>();
  for (const device of devices) if (!byId.has(device.id)) byId.set(device.id, device);
  return byId;
}

/**
 * The routes while the worker works: its partial routes first; else a route shown before, when
 * the cable and every device it ends on are the same objects as then; the other cables shown
 * before are quick-routed when there are 1 to 120 of them; cables not shown before wait.
 */
export function partialUpdate<D extends LayoutDevice, C extends Connection>(
  shownRoutes: readonly CableRoute<C>[],
  shownDevices: readonly D[],
  devices: readonly D[],
  connections: readonly C[],
  workerPartial: readonly CableRoute<C>[],
  resolver?: DeviceTypeResolver<D>,
): CableRoute<C>[] {
  const fromWorker = routesById(workerPartial);
  const shown = routesById(shownRoutes);
  const before = devicesById(shownDevices);
  const now = devicesById(devices);
  const result = new Map<C, CableRoute<C>>();
  const keptRoutes: CableRoute<C>[] = [];
  const reroute: C[] = [];
  for (const connection of connections) {
    const partial = fromWorker.get(connection.id);
    if (partial) {
      result.set(connection, partial);
      continue;
    }
    const route = shown.get(connection.id);
    if (!route) continue;
    const unchanged = route.connection === connection && endDeviceIds(connection).every((id) => before.get(id) === now.get(id));
    if (unchanged) {
      result.set(connection, route);
      keptRoutes.push(route);
    } else reroute.push(connection);
  }
  if (reroute.length > 0 && reroute.length <= QUICK_ROUTE_LIMIT) {
    for (const route of quickRouteCables(devices, keptRoutes, reroute, resolver)) result.set(route.connection, route);
  }
  return inOrder(connections, result);
}

function samePoints(a: readonly { x: number; y: number }[] | null, b: readonly { x: number; y: number }[] | null): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((p, i) => p.x === b[i]!.x && p.y === b[i]!.y);
}

function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((item, i) => sameValue(item, other[i]));
  }
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.hasOwn(b, key) && sameValue((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

function sameRoute(a: CableRoute, b: CableRoute): boolean {
  return (
    a.connection === b.connection &&
    a.d === b.d &&
    a.fromMissingPortId === b.fromMissingPortId &&
    a.toMissingPortId === b.toMissingPortId &&
    a.labelPos?.x === b.labelPos?.x &&
    a.labelPos?.y === b.labelPos?.y &&
    a.labelPos?.vertical === b.labelPos?.vertical &&
    samePoints(a.points, b.points) &&
    sameValue(a.extraPaths, b.extraPaths) &&
    sameValue(a.segmentMarkers, b.segmentMarkers) &&
    sameValue(a.renderSegments, b.renderSegments)
  );
}

/** The new routes with each one equal to the route shown before replaced by that object. */
export function keepRouteIdentity<C extends Connection>(previous: readonly CableRoute<C>[] | null, next: CableRoute<C>[]): CableRoute<C>[] {
  if (!previous || previous.length === 0) return next;
  const byConnection = new Map<C, CableRoute<C>>();
  for (const route of previous) if (!byConnection.has(route.connection)) byConnection.set(route.connection, route);
  let reused = false;
  const kept = next.map((route) => {
    const old = byConnection.get(route.connection);
    if (old && sameRoute(old, route)) {
      reused = true;
      return old;
    }
    return route;
  });
  return reused ? kept : next;
}
