// Print areas on the schematic: moving and resizing one by its eight handles (an edge never comes
// closer than 40 to the opposite one), the devices whose block centre lies inside, and its label.
import type { Point } from "../model/records";

export const AREA_MIN_SIZE = 40;

export interface AreaRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const AREA_HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"] as const;
export type AreaHandle = (typeof AREA_HANDLES)[number];

/** The rectangle with the handle's edges moved by (dx, dy), each stopping 40 from its opposite edge. */
export function resizeArea(rect: AreaRect, handle: AreaHandle, dx: number, dy: number): AreaRect {
  let left = rect.x;
  let top = rect.y;
  let right = rect.x + rect.width;
  let bottom = rect.y + rect.height;
  if (handle.includes("w")) left = Math.min(left + dx, right - AREA_MIN_SIZE);
  if (handle.includes("e")) right = Math.max(right + dx, left + AREA_MIN_SIZE);
  if (handle.includes("n")) top = Math.min(top + dy, bottom - AREA_MIN_SIZE);
  if (handle.includes("s")) bottom = Math.max(bottom + dy, top + AREA_MIN_SIZE);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

export const moveArea = (rect: AreaRect, dx: number, dy: number): AreaRect => ({ ...rect, x: rect.x + dx, y: rect.y + dy });

export const sameArea = (a: AreaRect, b: AreaRect): boolean => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

/** Where each handle sits on the rectangle. */
export function handlePoint(rect: AreaRect, handle: AreaHandle): Point {
  const x = handle.includes("w") ? rect.x : handle.includes("e") ? rect.x + rect.width : rect.x + rect.width / 2;
  const y = handle.includes("n") ? rect.y : handle.includes("s") ? rect.y + rect.height : rect.y + rect.height / 2;
  return { x, y };
}

/** The ids of the blocks whose centre lies inside the rectangle, in the order given. */
export function devicesInArea<T>(blocks: readonly T[], centreOf: (block: T) => Point & { id: string }, rect: AreaRect): string[] {
  return blocks.flatMap((block) => {
    const centre = centreOf(block);
    return centre.x >= rect.x && centre.x <= rect.x + rect.width && centre.y >= rect.y && centre.y <= rect.y + rect.height ? [centre.id] : [];
  });
}
