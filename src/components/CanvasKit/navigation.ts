// Navigation shared by the zoomable canvases (the schematic, the floor plans): the view transform,
// wheel and pinch zoom, fitting and centring, render bounds for culling, the level of detail with
// its hysteresis, and how a press tells touch from mouse. Each canvas passes its own limits.
// Plain functions: no React, no DOM.

export interface View {
  x: number;
  y: number;
  scale: number;
}

export interface ContentRect {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export type LevelOfDetail = "far" | "medium" | "near";
export type DetailMode = "auto" | "performance" | "full";

export const MIN_SCALE = 0.3;
export const MAX_SCALE = 2.5;
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** The content rectangle the canvas shows. */
export function viewBounds(view: View, width: number, height: number): ContentRect {
  return { x1: (0 - view.x) / view.scale, y1: (0 - view.y) / view.scale, x2: (width - view.x) / view.scale, y2: (height - view.y) / view.scale };
}

/** The scale clamped; the content under (px, py) stays there. */
export function zoomAt(view: View, px: number, py: number, targetScale: number, min = MIN_SCALE, max = MAX_SCALE): View {
  const scale = clamp(targetScale, min, max);
  const cx = (px - view.x) / view.scale;
  const cy = (py - view.y) / view.scale;
  return { scale, x: px - cx * scale, y: py - cy * scale };
}

/** The CSS transform (origin at the top left) that shows content drawn at `from` as at `to`: a
 * gesture moves the drawn plan as one composited layer and redraws it only on commit. */
export function viewDeltaTransform(from: View, to: View): string {
  const k = to.scale / from.scale;
  return `translate(${to.x - k * from.x}px, ${to.y - k * from.y}px) scale(${k})`;
}

/** The multiplicative zoom of a wheel event; 1 means no zoom. */
export function wheelZoomFactor(deltaY: number, deltaMode: number, ctrlKey: boolean): number {
  const pixels = deltaMode === 1 ? (deltaY * 100) / 3 : deltaMode === 2 ? deltaY * 800 : deltaY;
  if (pixels === 0 || !Number.isFinite(pixels)) return 1;
  if (ctrlKey) return Math.exp(-clamp(pixels, -10, 10) * 0.01);
  return Math.exp((-clamp(pixels, -100, 100) / 100) * Math.log(1.07));
}

export interface FitOptions {
  pad?: number;
  min?: number;
  max?: number;
}

/** The view that shows the padded rectangle centred. */
export function fitView(rect: ContentRect, width: number, height: number, { pad = 40, min = MIN_SCALE, max = MAX_SCALE }: FitOptions = {}): View {
  const w = Math.max(1, rect.x2 - rect.x1 + 2 * pad);
  const h = Math.max(1, rect.y2 - rect.y1 + 2 * pad);
  const scale = clamp(Math.min(width / w, height / h), min, max);
  const cx = (rect.x1 + rect.x2) / 2;
  const cy = (rect.y1 + rect.y2) / 2;
  return { scale, x: width / 2 - cx * scale, y: height / 2 - cy * scale };
}

/** Same scale, the point at the canvas's centre. */
export function centreOn(view: View, point: ScreenPoint, width: number, height: number): View {
  return { scale: view.scale, x: width / 2 - point.x * view.scale, y: height / 2 - point.y * view.scale };
}

export interface RenderBounds {
  rect: ContentRect | null;
  key: string;
}

/** The view grown by `margin` of its size, snapped to steps of half its size: small pans keep it. */
export function renderBounds(view: View, width: number, height: number, margin = 0.5): RenderBounds {
  if (!(width > 0) || !(height > 0) || !(view.scale > 0)) return { rect: null, key: "none" };
  const b = viewBounds(view, width, height);
  const w = b.x2 - b.x1;
  const h = b.y2 - b.y1;
  const sx = Math.max(1, w / 2);
  const sy = Math.max(1, h / 2);
  const rect = {
    x1: Math.floor((b.x1 - w * margin) / sx) * sx,
    y1: Math.floor((b.y1 - h * margin) / sy) * sy,
    x2: Math.ceil((b.x2 + w * margin) / sx) * sx,
    y2: Math.ceil((b.y2 + h * margin) / sy) * sy,
  };
  return { rect, key: [rect.x1, rect.y1, rect.x2, rect.y2].join(",") };
}

export const rectsMeet = (a: ContentRect, b: ContentRect) => a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;

/** The items whose rectangle meets the bounds, those without one, and those kept always. */
export function cull<T>(items: readonly T[], bounds: ContentRect | null, rectOf: (item: T) => ContentRect | null, keep: (item: T) => boolean = () => false): T[] {
  if (!bounds) return [...items];
  return items.filter((item) => {
    const rect = rectOf(item);
    return rect === null || rectsMeet(rect, bounds) || keep(item);
  });
}

const HYSTERESIS = 0.04;

function thresholds(mode: string, items: number): { far: number; medium: number } | null {
  if (mode === "full") return null;
  if (mode === "performance") return { far: 0.55, medium: 0.95 };
  return items > 250 ? { far: 0.35 * 1.25, medium: 0.6 * 1.25 } : { far: 0.35, medium: 0.6 };
}

/** The next level from the scale, with 0.04 of hysteresis against the previous one. */
export function levelOfDetail(scale: number, previous: LevelOfDetail | null, mode: string, items: number): LevelOfDetail {
  const t = thresholds(mode, items);
  if (!t) return "near";
  const raw: LevelOfDetail = scale < t.far ? "far" : scale < t.medium ? "medium" : "near";
  if (previous === "far") {
    if (scale < t.far + HYSTERESIS) return "far";
    return scale >= t.medium ? "near" : "medium";
  }
  if (previous === "near") {
    if (scale >= t.medium - HYSTERESIS) return "near";
    return scale < t.far ? "far" : "medium";
  }
  if (previous === "medium") {
    if (scale < t.far - HYSTERESIS) return "far";
    if (scale >= t.medium + HYSTERESIS) return "near";
    return "medium";
  }
  return raw;
}

export interface CanvasDetail {
  lod: LevelOfDetail;
  portDots: boolean;
  portLabels: boolean;
  portGroupCaptions: boolean;
  cableCodes: boolean;
}

/** While something is dragged or edited `far` counts as `medium`. */
export function detailFlags(level: LevelOfDetail, interactive: boolean): CanvasDetail {
  const lod = interactive && level === "far" ? "medium" : level;
  const shown = lod !== "far";
  return { lod, portDots: shown, portLabels: lod === "near", portGroupCaptions: shown, cableCodes: shown };
}

export const isTouch = (pointerType: string) => pointerType === "touch";

export type DevicePress = "drag" | "select-pan" | "armed-drag";

export function pressOnDevice(pointerType: string, alreadySelected: boolean): DevicePress {
  if (!isTouch(pointerType)) return "drag";
  return alreadySelected ? "armed-drag" : "select-pan";
}

export function pressOnBackground(pointerType: string, panMode: boolean, multiSelectMode: boolean, connectArmed: boolean): { action: "pan" | "marquee" | "none"; clearOnTap: boolean } {
  if (!multiSelectMode && (panMode || pointerType !== "mouse")) return { action: "pan", clearOnTap: !connectArmed };
  return { action: connectArmed ? "none" : "marquee", clearOnTap: false };
}

export function movedEnough(start: ScreenPoint, now: ScreenPoint, threshold = 10): boolean {
  return Math.hypot(now.x - start.x, now.y - start.y) >= threshold;
}

/** No drag, or a drag a finger started that has not moved yet. */
export function fingerDragNotStarted(drag: { finger: boolean; moved: boolean } | null): boolean {
  return drag === null || (drag.finger && !drag.moved);
}

const distance = (a: ScreenPoint, b: ScreenPoint) => Math.hypot(a.x - b.x, a.y - b.y);
const middle = (a: ScreenPoint, b: ScreenPoint) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

/** Two-finger zoom and pan; points are client coordinates, the origin the canvas's corner. */
export function pinchView(
  start: View,
  startPoints: readonly [ScreenPoint, ScreenPoint],
  points: readonly [ScreenPoint, ScreenPoint],
  origin: ScreenPoint,
  min = MIN_SCALE,
  max = MAX_SCALE,
): View {
  const d0 = distance(startPoints[0], startPoints[1]);
  if (d0 === 0) return start;
  const scale = clamp((start.scale * distance(points[0], points[1])) / d0, min, max);
  const m0 = middle(startPoints[0], startPoints[1]);
  const m1 = middle(points[0], points[1]);
  const local = { x: m0.x - origin.x, y: m0.y - origin.y };
  const content = { x: (local.x - start.x) / start.scale, y: (local.y - start.y) / start.scale };
  return { scale, x: local.x - content.x * scale + (m1.x - m0.x), y: local.y - content.y * scale + (m1.y - m0.y) };
}

// The navigator's drawing.
export const MINIMAP_WIDTH = 200;
export const MINIMAP_HEIGHT = 130;
const MINIMAP_MARGIN = 6;
const INNER_WIDTH = 188;
const INNER_HEIGHT = 118;

export interface MinimapTransform {
  k: number;
  ox: number;
  oy: number;
}

/** Maps the union of the content and the view into the 188 × 118 inner area, centred. */
export function minimapTransform(content: readonly ContentRect[], view: ContentRect): MinimapTransform {
  const all = [...content, view];
  const x1 = Math.min(...all.map((r) => r.x1));
  const y1 = Math.min(...all.map((r) => r.y1));
  const width = Math.max(1e-9, Math.max(...all.map((r) => r.x2)) - x1);
  const height = Math.max(1e-9, Math.max(...all.map((r) => r.y2)) - y1);
  const k = Math.min(INNER_WIDTH / width, INNER_HEIGHT / height);
  return { k, ox: MINIMAP_MARGIN + (INNER_WIDTH - width * k) / 2 - x1 * k, oy: MINIMAP_MARGIN + (INNER_HEIGHT - height * k) / 2 - y1 * k };
}
