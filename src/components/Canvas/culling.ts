// What the schematic draws of a large drawing: with 60 or more devices in view and a measured
// canvas, only what meets the render bounds, plus what the user is working on.
import type { Point } from "../../model/records";
import type { CableRoute } from "../../router/types";
import { rectsMeet, type ContentRect } from "../CanvasKit/navigation";

export const CULL_FROM = 60;
const DEVICE_MARGIN = 90;
const CABLE_MARGIN = 24;

const boxes = new WeakMap<CableRoute, ContentRect | null>();

function boxOf(points: readonly Point[], into: ContentRect | null): ContentRect | null {
  let box = into;
  for (const p of points) {
    if (!box) box = { x1: p.x, y1: p.y, x2: p.x, y2: p.y };
    else box = { x1: Math.min(box.x1, p.x), y1: Math.min(box.y1, p.y), x2: Math.max(box.x2, p.x), y2: Math.max(box.y2, p.y) };
  }
  return box;
}

/** The route's bounding box, branches included. */
export function routeBox(route: CableRoute): ContentRect | null {
  if (boxes.has(route)) return boxes.get(route)!;
  let box = boxOf(route.points, null);
  for (const branch of route.extraPaths) box = boxOf(branch.points, box);
  boxes.set(route, box);
  return box;
}

const grown = (r: ContentRect, by: number): ContentRect => ({ x1: r.x1 - by, y1: r.y1 - by, x2: r.x2 + by, y2: r.y2 + by });

export interface CullInput<D, R extends CableRoute> {
  devices: readonly D[];
  routes: readonly R[];
  bounds: ContentRect | null;
  deviceRect(device: D): ContentRect;
  deviceId(device: D): string;
  keepDevices: ReadonlySet<string>;
  keepCables: ReadonlySet<string>;
}

export function cullScene<D, R extends CableRoute>(input: CullInput<D, R>): { devices: readonly D[]; routes: readonly R[] } {
  if (input.devices.length < CULL_FROM || !input.bounds) return { devices: input.devices, routes: input.routes };
  const bounds = input.bounds;
  const devices = input.devices.filter((device) => input.keepDevices.has(input.deviceId(device)) || rectsMeet(grown(input.deviceRect(device), DEVICE_MARGIN), bounds));
  const routes = input.routes.filter((route) => {
    if (input.keepCables.has(route.connection.id)) return true;
    const box = routeBox(route);
    return box === null || rectsMeet(grown(box, CABLE_MARGIN), bounds);
  });
  return { devices, routes };
}
