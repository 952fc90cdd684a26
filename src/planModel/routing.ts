// The three uses of the automatic route on the plan. Cables route from anchor to anchor, as the
// model says, although they are drawn from their pins: with a pin of their own the end legs run
// diagonally. The drawing's entities come from the caller (inline, or its decoded geometry file).
import type { Drawing, VectorEntity } from "../drawing/types";
import type { Connection, Device, Point } from "../model/records";
import { cableRouteStore, setCableRoutePoints } from "../stores/layoutStores";
import { autoRoute, planObstacles } from "../utils/deviceLayoutCable";
import type { LayoutApi } from "./api";

const anchorOf = (device: Device): Point => ({ x: typeof device.layoutX === "number" ? device.layoutX : 0, y: typeof device.layoutY === "number" ? device.layoutY : 0 });

/** "🪄 Traccia automaticamente" for a cable: the route becomes its `layoutRoute`; false when an end is not on the drawing. */
export function autoRouteCable(api: LayoutApi, connection: Connection, drawing: Drawing, entities: readonly VectorEntity[]): boolean {
  const from = api.devices.find((device) => device.id === connection.fromDeviceId);
  const to = api.devices.find((device) => device.id === connection.toDeviceId);
  if (!from || !to || from.layoutDrawingId !== drawing.id || to.layoutDrawingId !== drawing.id) return false;
  const obstacles = planObstacles(drawing, api.devices, [from.id, to.id], entities);
  api.setConnectionLayoutRoute(connection.id, autoRoute(anchorOf(from), anchorOf(to), obstacles));
  return true;
}

/** "🪄 Ritraccia automaticamente" for a shared route of at least 2 points: from its first to its last point. */
export function rerouteSharedRoute(routeId: string, drawing: Drawing, devices: readonly Device[], entities: readonly VectorEntity[]): boolean {
  const route = cableRouteStore.find(routeId);
  if (!route || route.points.length < 2) return false;
  const points = autoRoute(route.points[0]!, route.points[route.points.length - 1]!, planObstacles(drawing, devices, [], entities));
  setCableRoutePoints(routeId, points);
  return true;
}

/** The draft of a new shared route traced automatically from its first click to its second. */
export function autoRouteDraft(start: Point, end: Point, drawing: Drawing, devices: readonly Device[], entities: readonly VectorEntity[]): Point[] {
  return autoRoute(start, end, planObstacles(drawing, devices, [], entities));
}
