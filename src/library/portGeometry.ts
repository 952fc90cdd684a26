// Where ports sit on a device body, in the body's own frame (0..width, 0..height) and on the
// schematic, and where a new port goes. Pure functions over types, ports and placed devices.
import type { Point, Port, PortSide } from "../model/records";

export interface BodySize {
  width?: number;
  height?: number;
}

export interface BodyType extends BodySize {
  ports?: readonly Port[];
}

export interface Placement {
  x: number;
  y: number;
  rotation?: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

const SIDES: readonly PortSide[] = ["top", "right", "bottom", "left"];
// Tie order when two sides are equally near.
const NEAREST_ORDER: readonly PortSide[] = ["top", "bottom", "left", "right"];

const sizeOf = (type: BodySize) => ({ w: type.width ?? 0, h: type.height ?? 0 });
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** The largest rectangle of this aspect centred in the box. */
export function fitImageRect(width: number, height: number, aspect: number): Rect {
  if (!(width > 0) || !(height > 0) || !(aspect > 0)) {
    return { x: 0, y: 0, w: Math.max(0, width || 0), h: Math.max(0, height || 0) };
  }
  const w = aspect >= width / height ? width : height * aspect;
  const h = aspect >= width / height ? width / aspect : height;
  return { x: (width - w) / 2, y: (height - h) / 2, w, h };
}

export function portAnchorPoint(type: BodySize, port: Port): Point {
  const { w, h } = sizeOf(type);
  const anchor = port.imageAnchor;
  if (anchor) {
    const rect = fitImageRect(w, h, anchor.aspect);
    return { x: rect.x + anchor.x * rect.w, y: rect.y + anchor.y * rect.h };
  }
  switch (port.side) {
    case "top":
      return { x: port.offset * w, y: 0 };
    case "bottom":
      return { x: port.offset * w, y: h };
    case "left":
      return { x: 0, y: port.offset * h };
    case "right":
      return { x: w, y: port.offset * h };
    default:
      return { x: 0, y: 0 };
  }
}

function nearestSide(point: Point, w: number, h: number): PortSide {
  const distance: Record<PortSide, number> = { top: point.y, bottom: h - point.y, left: point.x, right: w - point.x };
  return NEAREST_ORDER.reduce((best, side) => (distance[side] < distance[best] ? side : best));
}

/** The port's side, or for a port placed on a rear photo the side nearest to its anchor. */
export function effectivePortSide(type: BodySize, port: Port): PortSide {
  if (!port.imageAnchor) return port.side;
  const { w, h } = sizeOf(type);
  return nearestSide(portAnchorPoint(type, port), w, h);
}

/** The ports without `imageAnchor` (a display-only field); the same list when none has one. */
export function stripImageAnchors<T extends Port>(ports: readonly T[]): T[] {
  if (!ports.some((port) => port.imageAnchor !== undefined)) return ports as T[];
  return ports.map((port) => {
    if (port.imageAnchor === undefined) return port;
    const { imageAnchor: _dropped, ...rest } = port;
    return rest as T;
  });
}

/** Turns a side by whole quarter turns (90 turns top into right). */
export function rotateSide(side: string, degrees: number): string {
  const index = SIDES.indexOf(side as PortSide);
  if (index < 0) return side;
  const steps = Math.round(degrees / 90);
  return SIDES[(((index + steps) % 4) + 4) % 4]!;
}

/** Rotates clockwise on screen (y grows downwards) about the centre of the box. */
export function rotatePointAboutCentre(point: Point, box: BodySize, degrees: number): Point {
  if (!degrees) return point;
  const { w, h } = sizeOf(box);
  const cx = w / 2;
  const cy = h / 2;
  const radians = (degrees * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const dx = point.x - cx;
  const dy = point.y - cy;
  return { x: cx + dx * cos - dy * sin, y: cy + dx * sin + dy * cos };
}

export function localToWorld(point: Point, device: Placement, type: BodySize): Point {
  const rotated = rotatePointAboutCentre(point, type, device.rotation ?? 0);
  return { x: rotated.x + device.x, y: rotated.y + device.y };
}

export function worldToLocal(point: Point, device: Placement, type: BodySize): Point {
  return rotatePointAboutCentre({ x: point.x - device.x, y: point.y - device.y }, type, -(device.rotation ?? 0));
}

export function portWorldPosition(device: Placement, type: BodySize, port: Port): Point {
  return localToWorld(portAnchorPoint(type, port), device, type);
}

/** The side nearest to a schematic point and the offset along it. */
export function nearestSideOffset(point: Point, device: Placement, type: BodySize): { side: PortSide; offset: number } {
  const { w, h } = sizeOf(type);
  const local = worldToLocal(point, device, type);
  const inside = { x: clamp(local.x, 0, w), y: clamp(local.y, 0, h) };
  const side = nearestSide(inside, w, h);
  const along = side === "top" || side === "bottom" ? (w > 0 ? inside.x / w : 0.5) : h > 0 ? inside.y / h : 0.5;
  return { side, offset: clamp(along, 0, 1) };
}

const MIN_BODY = 30;

/** The body size that puts the bottom-right corner at the point; a fixed axis keeps the type's size. */
export function resizeFromPoint(
  point: Point,
  device: Placement,
  type: BodySize,
  fixedAxis?: "width" | "height" | null,
): { width: number; height: number } {
  const local = worldToLocal(point, device, type);
  return {
    width: fixedAxis === "height" ? (type.width ?? 0) : Math.max(MIN_BODY, Math.round(local.x)),
    height: fixedAxis === "width" ? (type.height ?? 0) : Math.max(MIN_BODY, Math.round(local.y)),
  };
}

export interface PortGroup {
  side: PortSide;
  type: string;
  count: number;
  centerOffset: number;
}

/** One group per side and signal type, in first-seen order. */
export function groupPortsBySideAndType(type: BodyType, ports: readonly Port[] = type.ports ?? []): PortGroup[] {
  const groups = new Map<string, { side: PortSide; type: string; count: number; min: number; max: number }>();
  for (const port of ports) {
    const key = `${port.side}\u0000${port.type}`;
    const group = groups.get(key);
    if (group) {
      group.count += 1;
      group.min = Math.min(group.min, port.offset);
      group.max = Math.max(group.max, port.offset);
    } else {
      groups.set(key, { side: port.side, type: port.type, count: 1, min: port.offset, max: port.offset });
    }
  }
  return [...groups.values()].map(({ side, type: signal, count, min, max }) => ({
    side,
    type: signal,
    count,
    centerOffset: (min + max) / 2,
  }));
}

export function sideNormal(side: string): Point {
  switch (side) {
    case "top":
      return { x: 0, y: -1 };
    case "bottom":
      return { x: 0, y: 1 };
    case "left":
      return { x: -1, y: 0 };
    case "right":
      return { x: 1, y: 0 };
    default:
      return { x: 0, y: 0 };
  }
}

/** Even-odd ray casting. */
export function pointInPolygon(point: Point, polygon: readonly Point[]): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[i]!;
    const b = polygon[j]!;
    if (a.y > point.y !== b.y > point.y && point.x < ((b.x - a.x) * (point.y - a.y)) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

const LINK_REACH = 28;

/** An SVG path from one port to another: one cubic curve leaving each end along its side. */
export function portLinkPath(from: Point, fromSide: string, to: Point, toSide: string): string {
  const n1 = sideNormal(fromSide);
  const n2 = sideNormal(toSide);
  const c1 = { x: from.x + n1.x * LINK_REACH, y: from.y + n1.y * LINK_REACH };
  const c2 = { x: to.x + n2.x * LINK_REACH, y: to.y + n2.y * LINK_REACH };
  return `M ${from.x} ${from.y} C ${c1.x} ${c1.y}, ${c2.x} ${c2.y}, ${to.x} ${to.y}`;
}

const RUN_START = 0.08;
const RUN_END = 0.92;

/** The offset for a port added on a side: the middle of the widest free gap. */
export function offsetForNewPort(ports: readonly Port[], side: PortSide): number {
  const offsets = ports
    .filter((port) => port.side === side && Number.isFinite(port.offset))
    .map((port) => port.offset)
    .sort((a, b) => a - b);
  if (offsets.length === 0) return 0.5;
  const stops = [RUN_START, ...offsets, RUN_END];
  let best = 0;
  let bestGap = -Infinity;
  for (let i = 0; i + 1 < stops.length; i += 1) {
    const gap = stops[i + 1]! - stops[i]!;
    if (gap > bestGap) {
      bestGap = gap;
      best = (stops[i]! + stops[i + 1]!) / 2;
    }
  }
  return clamp(best, 0.03, 0.97);
}

/** Offset of port i of n spread along a side: 0.5 alone, else evenly from `start` to `end`. */
export function runOffset(i: number, n: number, start = RUN_START, end = RUN_END): number {
  return n <= 1 ? 0.5 : start + ((end - start) * i) / (n - 1);
}

/** Spreads the ports of the given sides (all sides when none) evenly; other ports are unchanged. */
export function redistributePortOffsets<T extends Port>(ports: readonly T[], sides?: PortSide | readonly PortSide[]): T[] {
  const chosen = sides === undefined ? SIDES : typeof sides === "string" ? [sides] : sides;
  const result = ports.slice();
  for (const side of chosen) {
    const indexes = ports.flatMap((port, index) => (port.side === side ? [index] : []));
    indexes.forEach((portIndex, i) => {
      result[portIndex] = { ...ports[portIndex]!, offset: runOffset(i, indexes.length) };
    });
  }
  return result;
}
