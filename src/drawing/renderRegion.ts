// Which part of a drawing the canvas's bitmap covers and at what pixel size: a region padded around
// the visible rectangle, kept while the view stays inside it and the zoom changes little, and a
// bitmap at the screen's density (at most 2) capped at 8,192 pixels a side.
import type { Bounds } from "./types";

export const REGION_PADDING = 0.25;
export const ZOOM_CHANGE_LOG2 = 0.35;
export const REGION_UPDATE_DELAY_MS = 150;
export const MAX_PIXEL_DENSITY = 2;
export const MAX_BITMAP_SIDE = 8192;

export interface ViewTransform {
  x: number;
  y: number;
  /** Zoom: screen pixels per drawing unit. */
  scale: number;
}

export interface RenderRegion extends Bounds {
  /** The zoom the region was made for. */
  scale: number;
}

/** The drawing rectangle the canvas shows; null while the canvas is smaller than 2 pixels a side. */
export function visibleRect(view: ViewTransform, width: number, height: number): Bounds | null {
  if (width < 2 || height < 2 || !(view.scale > 0)) return null;
  return { minX: -view.x / view.scale, minY: -view.y / view.scale, maxX: (width - view.x) / view.scale, maxY: (height - view.y) / view.scale };
}

/** The region to draw: the current one while it still serves, else the visible rectangle padded by a quarter on each side. */
export function nextRenderRegion(current: RenderRegion | null, view: ViewTransform, width: number, height: number): RenderRegion | null {
  return regionAround(current, visibleRect(view, width, height), view.scale);
}

/** `nextRenderRegion` for a visible rectangle the caller worked out (a turned drawing's is the turned view's bounds). */
export function regionAround(current: RenderRegion | null, visible: Bounds | null, scale: number): RenderRegion | null {
  if (!visible || !(scale > 0)) return current;
  if (
    current &&
    Math.abs(Math.log2(scale / current.scale)) <= ZOOM_CHANGE_LOG2 &&
    visible.minX >= current.minX &&
    visible.minY >= current.minY &&
    visible.maxX <= current.maxX &&
    visible.maxY <= current.maxY
  ) {
    return current;
  }
  const padX = (visible.maxX - visible.minX) * REGION_PADDING;
  const padY = (visible.maxY - visible.minY) * REGION_PADDING;
  return { minX: visible.minX - padX, minY: visible.minY - padY, maxX: visible.maxX + padX, maxY: visible.maxY + padY, scale };
}

/** The bitmap's pixel size for a region at a device pixel ratio. */
export function bitmapSize(region: RenderRegion, devicePixelRatio: number | undefined): { width: number; height: number } {
  const density = Math.min(devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1, MAX_PIXEL_DENSITY);
  const rw = Math.max(1, region.maxX - region.minX);
  const rh = Math.max(1, region.maxY - region.minY);
  const longer = Math.max(rw, rh) * region.scale * density;
  const k = longer > MAX_BITMAP_SIDE ? MAX_BITMAP_SIDE / longer : 1;
  return { width: Math.max(1, Math.round(rw * region.scale * density * k)), height: Math.max(1, Math.round(rh * region.scale * density * k)) };
}
