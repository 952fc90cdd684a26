// What a printed floor plan frames: the bounds of a drawing's page, and the primary bounds of the
// drawings that need their geometry file for it (each file loaded once, results kept by file id).
import { primaryCluster } from "../drawing/entityGrid";
import type { Drawing, VectorEntity } from "../drawing/types";
import type { LayoutFloor } from "../model/catalogRecords";
import type { Point } from "../model/records";
import type { Rect } from "../sheets/types";

/** Floors and zones count from three points. */
export const hasOutline = (shape: { points?: readonly Point[] | null }): boolean => Array.isArray(shape.points) && shape.points.length >= 3;

/** The box of the points; null without a finite one. */
export function pointsBox(points: readonly Point[]): Rect | null {
  let x1 = Infinity;
  let y1 = Infinity;
  let x2 = -Infinity;
  let y2 = -Infinity;
  for (const p of points) {
    if (!Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
    x1 = Math.min(x1, p.x);
    y1 = Math.min(y1, p.y);
    x2 = Math.max(x2, p.x);
    y2 = Math.max(y2, p.y);
  }
  return Number.isFinite(x1) ? { x: x1, y: y1, w: x2 - x1, h: y2 - y1 } : null;
}

const whole = (drawing: Pick<Drawing, "width" | "height">): Rect => ({ x: 0, y: 0, w: drawing.width, h: drawing.height });
const hasRaster = (drawing: Drawing) => drawing.rasterBackground !== null && drawing.rasterBackground !== undefined || Boolean(drawing.rasterFileId);

/** The drawing's traced floors that have an outline. */
export function outlinedFloors(drawing: Pick<Drawing, "id">, floors: readonly LayoutFloor[]): LayoutFloor[] {
  return floors.filter((floor) => floor.drawingId === drawing.id && hasOutline(floor));
}

/** Whether the drawing's page needs its geometry file's primary bounds. */
export function needsPrimaryBounds(drawing: Drawing, floors: readonly LayoutFloor[]): boolean {
  return Boolean(drawing.geometryFileId) && !drawing.crop && !hasRaster(drawing) && outlinedFloors(drawing, floors).length === 0;
}

export interface PageBounds {
  bounds: Rect;
  /** The canvas is framed to the bounds (a crop or floors); otherwise it fits its content itself. */
  framed: boolean;
}

/** Crop; raster → whole drawing; floors' box grown by 40 and clamped; primary bounds; whole drawing. */
export function drawingPageBounds(drawing: Drawing, floors: readonly LayoutFloor[], primary: Rect | null): PageBounds {
  const crop = drawing.crop;
  if (crop) return { bounds: { x: crop.minX, y: crop.minY, w: crop.maxX - crop.minX, h: crop.maxY - crop.minY }, framed: true };
  if (hasRaster(drawing)) return { bounds: whole(drawing), framed: false };
  const outlined = outlinedFloors(drawing, floors);
  const box = outlined.length > 0 ? pointsBox(outlined.flatMap((floor) => floor.points)) : null;
  if (box) {
    const x1 = Math.max(0, box.x - 40);
    const y1 = Math.max(0, box.y - 40);
    const x2 = Math.min(drawing.width, box.x + box.w + 40);
    const y2 = Math.min(drawing.height, box.y + box.h + 40);
    return { bounds: { x: x1, y: y1, w: x2 - x1, h: y2 - y1 }, framed: true };
  }
  return { bounds: primary ?? whole(drawing), framed: false };
}

/** How the bounds get a geometry file's entities (the memory cache, else a fetch and decode). */
export interface GeometryLoader {
  /** The entities when kept in memory; no load then. */
  cached(fileId: string): readonly VectorEntity[] | null;
  /** Fetches and decodes; null or a rejection when it cannot. */
  load(fileId: string): Promise<readonly VectorEntity[] | null>;
}

type Known = { state: "loading" } | { state: "done"; bounds: Rect | null };

export interface PrimaryBounds {
  /** Starts the loads the drawings need (each file once). */
  request(drawings: readonly Drawing[], floors: readonly LayoutFloor[]): void;
  /** The drawing's primary bounds once known (null: none, failed or not loaded yet). */
  boundsOf(drawing: Drawing): Rect | null;
  /** Some load for these drawings has not settled. */
  pending(drawings: readonly Drawing[], floors: readonly LayoutFloor[]): boolean;
  /** Called whenever a load settles. */
  subscribe(listener: () => void): () => void;
}

function primaryOf(entities: readonly VectorEntity[], drawing: Drawing): Rect | null {
  const found = primaryCluster(entities, drawing.width, drawing.height);
  if (!found) return null;
  const b = found.bounds;
  return { x: b.minX, y: b.minY, w: b.maxX - b.minX, h: b.maxY - b.minY };
}

export function createPrimaryBounds(loader: GeometryLoader): PrimaryBounds {
  const known = new Map<string, Known>();
  const listeners = new Set<() => void>();
  const settle = (fileId: string, bounds: Rect | null) => {
    known.set(fileId, { state: "done", bounds });
    for (const listener of listeners) listener();
  };
  return {
    request(drawings, floors) {
      for (const drawing of drawings) {
        const fileId = drawing.geometryFileId;
        if (!fileId || known.has(fileId) || !needsPrimaryBounds(drawing, floors)) continue;
        const kept = loader.cached(fileId);
        if (kept) {
          known.set(fileId, { state: "done", bounds: primaryOf(kept, drawing) });
          continue;
        }
        known.set(fileId, { state: "loading" });
        // A failed load prints the whole drawing.
        loader.load(fileId).then(
          (entities) => settle(fileId, entities ? primaryOf(entities, drawing) : null),
          () => settle(fileId, null),
        );
      }
    },
    boundsOf(drawing) {
      const entry = drawing.geometryFileId ? known.get(drawing.geometryFileId) : undefined;
      return entry?.state === "done" ? entry.bounds : null;
    },
    pending(drawings, floors) {
      return drawings.some((drawing) => drawing.geometryFileId && needsPrimaryBounds(drawing, floors) && known.get(drawing.geometryFileId)?.state === "loading");
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
