// The traced floor at a point, for many points at once (a CAD gesture over thousands of devices):
// the drawing's floors are sorted once into the cells of a grid by their boxes, so a point tests
// only the outlines whose box covers its cell. The answer is `layoutFloorAt`'s: the first floor in
// store order whose outline holds the point.
import type { LayoutFloor } from "../model/catalogRecords";
import type { Point } from "../model/records";
import { polygonContains } from "../stores/layoutStores";
import { pointsBounds, type Bounds } from "./geometry";

const CELLS = 32;

interface Candidate {
  id: string;
  points: readonly Point[];
  box: Bounds;
}

export function floorLookup(floors: readonly LayoutFloor[], drawingId: string): (point: Point) => string | null {
  const candidates: Candidate[] = [];
  for (const floor of floors) {
    if (floor.drawingId === drawingId && Array.isArray(floor.points) && floor.points.length >= 3) candidates.push({ id: floor.id, points: floor.points, box: pointsBounds(floor.points) });
  }
  if (candidates.length === 0) return () => null;
  const all: Bounds = candidates.reduce(
    (b, { box }) => ({ minX: Math.min(b.minX, box.minX), minY: Math.min(b.minY, box.minY), maxX: Math.max(b.maxX, box.maxX), maxY: Math.max(b.maxY, box.maxY) }),
    { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity },
  );
  const cellW = (all.maxX - all.minX) / CELLS || 1;
  const cellH = (all.maxY - all.minY) / CELLS || 1;
  const column = (x: number) => Math.min(CELLS - 1, Math.max(0, Math.floor((x - all.minX) / cellW)));
  const row = (y: number) => Math.min(CELLS - 1, Math.max(0, Math.floor((y - all.minY) / cellH)));
  // Each cell lists its floors in store order.
  const cells: Candidate[][] = Array.from({ length: CELLS * CELLS }, () => []);
  for (const candidate of candidates) {
    for (let j = row(candidate.box.minY); j <= row(candidate.box.maxY); j += 1) {
      for (let i = column(candidate.box.minX); i <= column(candidate.box.maxX); i += 1) cells[j * CELLS + i]!.push(candidate);
    }
  }
  return (point) => {
    if (point.x < all.minX || point.x > all.maxX || point.y < all.minY || point.y > all.maxY) return null;
    for (const { id, points, box } of cells[row(point.y) * CELLS + column(point.x)]!) {
      if (point.x < box.minX || point.x > box.maxX || point.y < box.minY || point.y > box.maxY) continue;
      if (polygonContains(points, point)) return id;
    }
    return null;
  };
}

/** The traced floor a traced zone belongs to: its own `floorId`, else the floor holding its first point. */
export function tracedZoneFloor(zone: { drawingId: string; points: readonly Point[]; floorId?: string | null }, floors: readonly LayoutFloor[]): string | null {
  if (typeof zone.floorId === "string" && zone.floorId !== "") return zone.floorId;
  const first = zone.points[0];
  return first ? floorLookup(floors, zone.drawingId)(first) : null;
}
