// Device blocks and port ends as the router sees them. The points come from the library's port
// geometry, the same functions that draw the ports, so a cable always ends on its port.
import type { Point, Port } from "../model/records";
import { effectivePortSide, localToWorld, portWorldPosition, rotateSide, type Placement } from "../library/portGeometry";
import type { DeviceTypeResolver, LayoutDevice, LayoutType } from "./types";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const OBSTACLE_MARGIN = 20;

export function grow(box: Box, by: number): Box {
  return { left: box.left - by, top: box.top - by, right: box.right + by, bottom: box.bottom + by };
}

export function boxesTouch(a: Box, b: Box): boolean {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

export interface PlacedDevice<D extends LayoutDevice = LayoutDevice> {
  device: D;
  type: LayoutType;
  placement: Placement;
  /** Position in the device list: fixes the order of obstacles everywhere. */
  order: number;
  rect: Box;
  obstacle: Box;
  ports: Map<string, Port> | null;
}

export interface PortEnd {
  point: Point;
  side: string;
  missingPortId: string | null;
}

function placementOf(device: LayoutDevice): Placement {
  const rotation = Number.isFinite(device.rotation) ? (device.rotation as number) : 0;
  return { x: device.x, y: device.y, rotation };
}

/** The block's rectangle: centred on the type box's centre, turned a quarter at 90 and 270 degrees. */
export function deviceRect(device: LayoutDevice, type: LayoutType): Box {
  const w = type.width ?? 0;
  const h = type.height ?? 0;
  const rotation = placementOf(device).rotation ?? 0;
  const turned = ((rotation % 360) + 360) % 360;
  const quarter = turned === 90 || turned === 270;
  const width = quarter ? h : w;
  const height = quarter ? w : h;
  const cx = device.x + w / 2;
  const cy = device.y + h / 2;
  return { left: cx - width / 2, top: cy - height / 2, right: cx + width / 2, bottom: cy + height / 2 };
}

/** Devices by id (the first of equal ids wins), each resolved and measured once. */
export function indexDevices<D extends LayoutDevice>(
  devices: readonly D[],
  resolver: DeviceTypeResolver<D>,
): Map<string, PlacedDevice<D>> {
  const byId = new Map<string, PlacedDevice<D>>();
  const resolved = new Map<D, LayoutType>();
  devices.forEach((device, order) => {
    if (byId.has(device.id)) return;
    let type = resolved.get(device);
    if (!type) {
      type = resolver(device);
      resolved.set(device, type);
    }
    const rect = deviceRect(device, type);
    byId.set(device.id, {
      device,
      type,
      placement: placementOf(device),
      order,
      rect,
      obstacle: grow(rect, OBSTACLE_MARGIN),
      ports: null,
    });
  });
  return byId;
}

function portById(placed: PlacedDevice, portId: string | null | undefined): Port | undefined {
  if (typeof portId !== "string") return undefined;
  if (!placed.ports) {
    placed.ports = new Map();
    for (const port of placed.type.ports ?? []) if (!placed.ports.has(port.id)) placed.ports.set(port.id, port);
  }
  return placed.ports.get(portId);
}

/** Where a cable leaves a device: the port's point and side, or the block's centre for a missing port. */
export function portEnd(placed: PlacedDevice, portId: string | null | undefined): PortEnd {
  const rotation = placed.placement.rotation ?? 0;
  const port = portById(placed, portId);
  if (!port) {
    const w = placed.type.width ?? 0;
    const h = placed.type.height ?? 0;
    return {
      point: localToWorld({ x: w / 2, y: h / 2 }, placed.placement, placed.type),
      side: rotateSide("right", rotation),
      missingPortId: portId ?? null,
    };
  }
  return {
    point: portWorldPosition(placed.placement, placed.type, port),
    side: rotateSide(effectivePortSide(placed.type, port), rotation),
    missingPortId: null,
  };
}
