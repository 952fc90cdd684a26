// Placing a type's ports on its rear photo: where a click lands, which port comes next, and the
// list of positions after a change (at most 256 positions).
import { MAX_IMAGE_PORTS, type ImagePortPosition } from "../../library/deviceImages";

export interface PlacedPort {
  id: string;
  label?: string;
}

const fraction = (value: number) => Math.round(Math.min(1, Math.max(0, value)) * 10_000) / 10_000;

/** The clicked point as fractions of the photo, clamped to 0..1 and rounded to 4 decimals. */
export function clickedPoint(clientX: number, clientY: number, box: { left: number; top: number; width: number; height: number }): { x: number; y: number } {
  return { x: fraction(box.width > 0 ? (clientX - box.left) / box.width : 0), y: fraction(box.height > 0 ? (clientY - box.top) / box.height : 0) };
}

/** The positions with the port placed at the point (replacing its earlier one); null at the limit. */
export function placePort(positions: readonly ImagePortPosition[], portId: string, point: { x: number; y: number }): ImagePortPosition[] | null {
  const others = positions.filter((position) => position.portId !== portId);
  if (others.length === positions.length && positions.length >= MAX_IMAGE_PORTS) return null;
  return [...others, { portId, x: point.x, y: point.y }];
}

/** The first port without a position after `after` (wrapping), or the first one; null when all are placed. */
export function nextUnplaced(ports: readonly PlacedPort[], positions: readonly ImagePortPosition[], after?: string): string | null {
  const placed = new Set(positions.map((position) => position.portId));
  const start = after === undefined ? 0 : ports.findIndex((port) => port.id === after) + 1;
  for (let i = 0; i < ports.length; i += 1) {
    const port = ports[(start + i) % ports.length]!;
    if (!placed.has(port.id)) return port.id;
  }
  return null;
}

/** Positions of ports the type still has. */
export function placedOf(ports: readonly PlacedPort[], positions: readonly ImagePortPosition[]): ImagePortPosition[] {
  const ids = new Set(ports.map((port) => port.id));
  return positions.filter((position) => ids.has(position.portId));
}
