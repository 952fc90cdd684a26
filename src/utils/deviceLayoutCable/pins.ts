// Where a cable leaves a device on the plan (its pin), where a dragged pin lands on the outline,
// and the polyline a cable is drawn and measured along.
import type { Connection, Device, Point, PortSide } from "../../model/records";
import { isRecord } from "../../model/records";
import { devicePlanRect, turnPoint, type PlanScale } from "./planSize";

export interface LayoutPort {
  side: PortSide;
  /** 0..1 along the side from its start. */
  offset: number;
}

const SIDES: readonly PortSide[] = ["top", "bottom", "left", "right"];

function layoutPortOf(device: Device, signalType: string): LayoutPort | null {
  const ports = device.layoutPorts;
  if (!isRecord(ports)) return null;
  const entry = ports[signalType];
  if (!isRecord(entry) || !SIDES.includes(entry.side as PortSide) || typeof entry.offset !== "number" || !Number.isFinite(entry.offset)) return null;
  return { side: entry.side as PortSide, offset: entry.offset };
}

function localPoint(port: LayoutPort, width: number, height: number): Point {
  switch (port.side) {
    case "top":
      return { x: port.offset * width, y: 0 };
    case "bottom":
      return { x: port.offset * width, y: height };
    case "left":
      return { x: 0, y: port.offset * height };
    default:
      return { x: width, y: port.offset * height };
  }
}

/** The pin of that signal type on the device's outline, else the device's anchor. */
export function pinPosition(device: Device, signalType: string, drawing: PlanScale | null | undefined): Point {
  const port = layoutPortOf(device, signalType);
  // Without a pin of its own the anchor is the pin: no plan size needed (estimates ask often).
  if (!port) return { x: typeof device.layoutX === "number" && Number.isFinite(device.layoutX) ? device.layoutX : 0, y: typeof device.layoutY === "number" && Number.isFinite(device.layoutY) ? device.layoutY : 0 };
  const rect = devicePlanRect(device, drawing);
  const local = localPoint(port, rect.width, rect.height);
  const centre = { x: rect.width / 2, y: rect.height / 2 };
  const turned = turnPoint(local, centre, rect.rotation);
  return { x: rect.x + turned.x, y: rect.y + turned.y };
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The side and offset of a pointer taken onto the device's outline (the nearest side; top first on a tie). */
export function pinFromPointer(device: Device, drawing: PlanScale | null | undefined, pointer: Point): LayoutPort {
  const rect = devicePlanRect(device, drawing);
  const centre = { x: rect.width / 2, y: rect.height / 2 };
  const local = turnPoint({ x: pointer.x - rect.x, y: pointer.y - rect.y }, centre, -rect.rotation);
  const x = clamp(local.x, 0, rect.width);
  const y = clamp(local.y, 0, rect.height);
  const distances: Record<PortSide, number> = { top: y, bottom: rect.height - y, left: x, right: rect.width - x };
  let side: PortSide = "top";
  for (const candidate of SIDES) if (distances[candidate] < distances[side]) side = candidate;
  const along = side === "top" || side === "bottom" ? (rect.width > 0 ? x / rect.width : 0) : rect.height > 0 ? y / rect.height : 0;
  return { side, offset: clamp(along, 0, 1) };
}

/** The inner points of a stored route (its ends are replaced by the pins whenever it is used). */
export function routeInnerPoints(route: readonly Point[] | null | undefined): Point[] {
  return Array.isArray(route) && route.length > 2 ? (route as readonly Point[]).slice(1, -1) : [];
}

/** Whether the cable has a drawn route of its own (more than its two ends). */
export function hasLayoutRoute(connection: Pick<Connection, "layoutRoute">): boolean {
  return Array.isArray(connection.layoutRoute) && connection.layoutRoute.length > 2;
}

/** [pin at the first device, inner points of the route, pin at the second device]. */
export function cablePolyline(connection: Connection, from: Device, to: Device, fromDrawing: PlanScale | null | undefined, toDrawing: PlanScale | null | undefined = fromDrawing): Point[] {
  return [pinPosition(from, connection.type, fromDrawing), ...routeInnerPoints(connection.layoutRoute), pinPosition(to, connection.type, toDrawing)];
}

export function polylineLength(points: readonly Point[]): number {
  let length = 0;
  for (let i = 1; i < points.length; i += 1) length += Math.hypot(points[i]!.x - points[i - 1]!.x, points[i]!.y - points[i - 1]!.y);
  return length;
}
