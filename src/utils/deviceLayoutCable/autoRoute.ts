// Automatic cable routes on a floor plan: walls of the layers flagged as obstacles and the placed
// devices become rectangles, and the router's orthogonal grid search (without existing cables)
// finds the cheapest path between them. The entities come from the caller: inline or decoded
// from the drawing's geometry file.
import { deletedEntityIndices, entityLayerName } from "../../drawing/drawingRecord";
import type { Drawing, VectorEntity } from "../../drawing/types";
import type { Device, Point } from "../../model/records";
import type { Box } from "../../router/geometry";
import { gridSearch } from "../../router/gridSearch";
import { metresPerUnit } from "./estimate";
import { devicePlanRect, hasPlanPosition } from "./planSize";

export type { Box };

export interface PlanObstacles {
  walls: Box[];
  devices: Box[];
}

/** Wall thickness: 5 cm on a calibrated drawing, else 6 units. */
export function wallThickness(drawing: Pick<Drawing, "scale" | "units">): number {
  const perUnit = metresPerUnit(drawing);
  return perUnit === null ? 6 : 0.05 / perUnit;
}

const DEVICE_MARGIN = 20;
const WINDOW_MARGIN = 400;
const ARC_PIECES = 12;

function segmentBox(a: Point, b: Point, half: number): Box {
  if (a.y === b.y) return { left: Math.min(a.x, b.x), right: Math.max(a.x, b.x), top: a.y - half, bottom: a.y + half };
  if (a.x === b.x) return { left: a.x - half, right: a.x + half, top: Math.min(a.y, b.y), bottom: Math.max(a.y, b.y) };
  return { left: Math.min(a.x, b.x) - half, right: Math.max(a.x, b.x) + half, top: Math.min(a.y, b.y) - half, bottom: Math.max(a.y, b.y) + half };
}

function entitySegments(entity: VectorEntity): [Point, Point][] {
  switch (entity.kind) {
    case "line":
      return [[{ x: entity.x1, y: entity.y1 }, { x: entity.x2, y: entity.y2 }]];
    case "polyline": {
      const points = entity.points;
      const segments: [Point, Point][] = [];
      for (let i = 1; i < points.length; i += 1) segments.push([points[i - 1]!, points[i]!]);
      if (entity.closed && points.length > 2) segments.push([points[points.length - 1]!, points[0]!]);
      return segments;
    }
    case "arc": {
      let sweep = entity.endAngle - entity.startAngle;
      if (sweep <= 0) sweep += Math.PI * 2;
      const at = (t: number) => {
        const angle = entity.startAngle + sweep * t;
        return { x: entity.cx + entity.r * Math.cos(angle), y: entity.cy + entity.r * Math.sin(angle) };
      };
      const segments: [Point, Point][] = [];
      for (let i = 0; i < ARC_PIECES; i += 1) segments.push([at(i / ARC_PIECES), at((i + 1) / ARC_PIECES)]);
      return segments;
    }
    default:
      // Circles and texts are never walls.
      return [];
  }
}

/** Rectangles of the walls (obstacle layers, deleted entities left out) and of the placed devices. */
export function planObstacles(
  drawing: Drawing,
  devices: readonly Device[],
  leaveOut: Iterable<string>,
  entities: readonly VectorEntity[],
): PlanObstacles {
  const obstacleLayers = new Set(drawing.layers.filter((layer) => layer.obstacle === true).map((layer) => entityLayerName(layer.name)));
  const walls: Box[] = [];
  if (obstacleLayers.size > 0) {
    const deleted = deletedEntityIndices(drawing, entities.length);
    const half = wallThickness(drawing) / 2;
    entities.forEach((entity, index) => {
      if (deleted.has(index) || !obstacleLayers.has(entityLayerName(entity.layer))) return;
      for (const [a, b] of entitySegments(entity)) walls.push(segmentBox(a, b, half));
    });
  }
  const skipped = new Set(leaveOut);
  const boxes: Box[] = [];
  for (const device of devices) {
    if (skipped.has(device.id) || device.layoutDrawingId !== drawing.id || !hasPlanPosition(device)) continue;
    const rect = devicePlanRect(device, drawing);
    const swapped = rect.rotation === 90 || rect.rotation === 270;
    const width = swapped ? rect.height : rect.width;
    const height = swapped ? rect.width : rect.height;
    const cx = rect.x + rect.width / 2;
    const cy = rect.y + rect.height / 2;
    boxes.push({
      left: cx - width / 2 - DEVICE_MARGIN,
      right: cx + width / 2 + DEVICE_MARGIN,
      top: cy - height / 2 - DEVICE_MARGIN,
      bottom: cy + height / 2 + DEVICE_MARGIN,
    });
  }
  return { walls, devices: boxes };
}

const strictlyContains = (box: Box, point: Point) => point.x > box.left && point.x < box.right && point.y > box.top && point.y < box.bottom;

/** Consecutive points within 0.01 on both axes become one; middle points of straight runs go. */
export function cleanRoute(points: readonly Point[]): Point[] {
  const distinct: Point[] = [];
  for (const point of points) {
    const last = distinct[distinct.length - 1];
    if (last && Math.abs(last.x - point.x) < 0.01 && Math.abs(last.y - point.y) < 0.01) continue;
    distinct.push(point);
  }
  const out: Point[] = [];
  for (const point of distinct) {
    const a = out[out.length - 2];
    const b = out[out.length - 1];
    if (a && b) {
      const vertical = a.x === b.x && b.x === point.x && Math.sign(b.y - a.y) === Math.sign(point.y - b.y);
      const horizontal = a.y === b.y && b.y === point.y && Math.sign(b.x - a.x) === Math.sign(point.x - b.x);
      if (vertical || horizontal) out.pop();
    }
    out.push(point);
  }
  return out;
}

/**
 * The cheapest orthogonal path from start to end among the obstacles near them (within 400 units
 * of their box; one that strictly contains either end is dropped); start, (end x, start y), end
 * when the end cannot be reached.
 */
export function autoRoute(start: Point, end: Point, obstacles: PlanObstacles): Point[] {
  const window: Box = {
    left: Math.min(start.x, end.x) - WINDOW_MARGIN,
    right: Math.max(start.x, end.x) + WINDOW_MARGIN,
    top: Math.min(start.y, end.y) - WINDOW_MARGIN,
    bottom: Math.max(start.y, end.y) + WINDOW_MARGIN,
  };
  const taking = (box: Box) =>
    box.left <= window.right && box.right >= window.left && box.top <= window.bottom && box.bottom >= window.top && !strictlyContains(box, start) && !strictlyContains(box, end);
  const used = [...obstacles.walls, ...obstacles.devices].filter(taking);
  return cleanRoute(gridSearch(start, end, used, []));
}
