// The drawing editor's canvas and view box, in drawing units (the body spans 0..W × 0..H).
import { pinchView, type ScreenPoint } from "../../components/CanvasKit/navigation";
import { BOX_KINDS, type DrawingElement } from "../../library/deviceDrawing";

export const CANVAS_WIDTH = 640;
export const ZOOM_BUTTON_STEP = 1.25;
export const MAX_ZOOM = 8;

export interface Size {
  w: number;
  h: number;
}

/** x, y is the top left corner. */
export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Front and accessory views 0.45 units per mm; the top view as its schematic box; at least 1. */
export function drawingUnits(box: { widthMm: number; heightMm: number }, top: boolean): Size {
  const scale = top ? 1 : 0.45;
  return { w: Math.max(1, box.widthMm * scale), h: Math.max(1, box.heightMm * scale) };
}

const padOf = (body: Size) => 0.08 * Math.max(body.w, body.h);

export function canvasHeight(body: Size): number {
  const p = padOf(body);
  return Math.round(Math.min(480, Math.max(280, (CANVAS_WIDTH * (body.h + 2 * p)) / (body.w + 2 * p))));
}

const num = (value: unknown, fallback = 0) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** What an element covers on the canvas, in drawing units (texts roughly by their length). */
export function elementExtent(element: DrawingElement, body: Size): Rect {
  const e = element as DrawingElement & Record<string, unknown>;
  const at = (x: number, y: number, rx: number, ry: number): Rect => ({ x: x * body.w - rx, y: y * body.h - ry, w: 2 * rx, h: 2 * ry });
  if (BOX_KINDS.has(e.kind)) return { x: num(e.x) * body.w, y: num(e.y) * body.h, w: num(e.w) * body.w, h: num(e.h) * body.h };
  switch (element.kind) {
    case "circle":
      return at(element.x, element.y, num(element.r) * body.h, num(element.r) * body.h);
    case "led":
      return at(element.x, element.y, num(element.size) * body.h, num(element.size) * body.h);
    case "text": {
      const size = num(element.size, 0.09) * body.h;
      return at(element.x, element.y, 0.3 * [...String(element.text ?? "")].length * size, size / 2);
    }
    case "line": {
      const x = Math.min(element.x1, element.x2);
      const y = Math.min(element.y1, element.y2);
      return { x: x * body.w, y: y * body.h, w: Math.abs(element.x2 - element.x1) * body.w, h: Math.abs(element.y2 - element.y1) * body.h };
    }
    case "polyline": {
      const points = Array.isArray(element.points) ? element.points : [];
      if (points.length === 0) return at(0.5, 0.5, 0, 0);
      const xs = points.map((p) => num(p.x) * body.w);
      const ys = points.map((p) => num(p.y) * body.h);
      return { x: Math.min(...xs), y: Math.min(...ys), w: Math.max(...xs) - Math.min(...xs), h: Math.max(...ys) - Math.min(...ys) };
    }
    default:
      return at(num(e.x), num(e.y), 0, 0);
  }
}

function union(a: Rect, b: Rect): Rect {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

const grow = (r: Rect, m: number): Rect => ({ x: r.x - m, y: r.y - m, w: r.w + 2 * m, h: r.h + 2 * m });

/** The shaded area around the body: half the body's larger side beyond it and beyond every element. */
export function workspaceRect(body: Size, elements: readonly DrawingElement[]): Rect {
  const margin = 0.5 * Math.max(body.w, body.h);
  let rect = grow({ x: 0, y: 0, w: body.w, h: body.h }, margin);
  for (const element of elements) rect = union(rect, grow(elementExtent(element, body), margin));
  return rect;
}

/** Widens a rect about its centre to the canvas's aspect. */
function toAspect(rect: Rect, aspect: number): Rect {
  if (rect.h * aspect >= rect.w) {
    const w = rect.h * aspect;
    return { x: rect.x - (w - rect.w) / 2, y: rect.y, w, h: rect.h };
  }
  const h = rect.w / aspect;
  return { x: rect.x, y: rect.y - (h - rect.h) / 2, w: rect.w, h };
}

/** The body and every element with 0.08 × the larger side of padding, at the canvas's aspect. */
export function fittedView(body: Size, elements: readonly DrawingElement[], canvas: Size): Rect {
  const pad = padOf(body);
  let rect = grow({ x: 0, y: 0, w: body.w, h: body.h }, pad);
  for (const element of elements) rect = union(rect, grow(elementExtent(element, body), pad));
  return toAspect(rect, canvas.w / canvas.h);
}

export interface ViewLimits {
  fitted: Rect;
  workspace: Rect;
}

/** Widest view: the workspace, never narrower than the fitted view; narrowest: an eighth of the fitted. */
export function viewWidthRange(limits: ViewLimits): { min: number; max: number } {
  return { min: limits.fitted.w / MAX_ZOOM, max: Math.max(limits.workspace.w, limits.fitted.w) };
}

export function zoomPercent(view: Rect, fitted: Rect): number {
  return Math.round((fitted.w / view.w) * 100);
}

/** Keeps the view inside the workspace on each axis, centred on an axis where it is larger. */
export function clampView(view: Rect, workspace: Rect): Rect {
  const place = (start: number, size: number, wsStart: number, wsSize: number) =>
    size >= wsSize ? wsStart + (wsSize - size) / 2 : Math.min(Math.max(start, wsStart), wsStart + wsSize - size);
  return { ...view, x: place(view.x, view.w, workspace.x, workspace.w), y: place(view.y, view.h, workspace.y, workspace.h) };
}

/** Zooms by `factor` (above 1 zooms in) keeping the drawing point (px, py) where it is on screen. */
export function zoomViewAt(view: Rect, factor: number, px: number, py: number, limits: ViewLimits): Rect {
  const range = viewWidthRange(limits);
  const w = Math.min(range.max, Math.max(range.min, view.w / factor));
  const k = w / view.w;
  const next = { x: px - (px - view.x) * k, y: py - (py - view.y) * k, w, h: view.h * k };
  return clampView(next, limits.workspace);
}

/** Two-finger zoom and pan by the canvas kit's pinch: the drawing point under the fingers' first
 * midpoint follows their midpoint. Points are client pixels; `screen` is the canvas's client box. */
export function pinchViewBox(
  start: Rect,
  startPoints: readonly [ScreenPoint, ScreenPoint],
  points: readonly [ScreenPoint, ScreenPoint],
  screen: { left: number; top: number; width: number },
  limits: ViewLimits,
): Rect {
  const scale = screen.width / start.w;
  const range = viewWidthRange(limits);
  const next = pinchView({ scale, x: -start.x * scale, y: -start.y * scale }, startPoints, points, { x: screen.left, y: screen.top }, screen.width / range.max, screen.width / range.min);
  const w = screen.width / next.scale;
  return clampView({ x: -next.x / next.scale, y: -next.y / next.scale, w, h: start.h * (w / start.w) }, limits.workspace);
}

export function panView(view: Rect, dx: number, dy: number, workspace: Rect): Rect {
  return clampView({ ...view, x: view.x + dx, y: view.y + dy }, workspace);
}

/** Drawing units per screen pixel. */
export const unitsPerPixel = (view: Rect, canvasWidth = CANVAS_WIDTH) => view.w / canvasWidth;
