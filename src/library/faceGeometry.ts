// Port face layers: shapes in millimetres around a port point, and what they become when drawn
// at a scale (units per millimetre) inside a box.
import type { Point } from "../model/records";

export type FaceLayerKind = "rect" | "circle" | "trapezoid" | "triangle" | "text" | "line";
export type FaceLayerRole = "body" | "opening" | "mask" | "detail";

export interface PortShapeLayer {
  id: string;
  kind: FaceLayerKind;
  /** Only on generated faces. */
  role?: FaceLayerRole;
  /** Centre offset from the port point. */
  xMm?: number;
  yMm?: number;
  rotationDeg?: number;
  color?: string;
  borderColor?: string;
  borderWidth?: number;
  /** rect, circle (diameter), trapezoid (bottom width), triangle (base). */
  widthMm?: number;
  heightMm?: number;
  /** rect corner radius. */
  rx?: number;
  topWidthMm?: number;
  text?: string;
  sizeMm?: number;
  x1Mm?: number;
  y1Mm?: number;
  x2Mm?: number;
  y2Mm?: number;
  strokeWidthMm?: number;
  mirrorLinkId?: string;
  mirrorAxis?: "x" | "y";
}

export const FACE_LAYER_KINDS: readonly FaceLayerKind[] = ["rect", "circle", "trapezoid", "triangle", "text", "line"];

/** Units per millimetre when nothing else is asked: faces scale with the box height. */
export const DEFAULT_UNITS_PER_BOX_HEIGHT = 0.0075;

export interface LayerGeometryOptions {
  unitsPerMm?: number;
  /** On unless switched off: keeps tiny parts visible at small scales. */
  minimumSizes?: boolean;
}

export type LayerGeometry =
  | { kind: "line"; x1: number; y1: number; x2: number; y2: number; strokeWidth: number }
  | { kind: "text"; x: number; y: number; fontSize: number; text: string }
  | { kind: "circle"; cx: number; cy: number; r: number }
  | { kind: "rect"; x: number; y: number; width: number; height: number; rx: number; rotation: number; cx: number; cy: number }
  | { kind: "polygon"; points: Point[] };

const num = (value: unknown, fallback: number): number => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

function rotateAbout(point: Point, centre: Point, degrees: number): Point {
  if (!degrees) return point;
  const a = (degrees * Math.PI) / 180;
  const dx = point.x - centre.x;
  const dy = point.y - centre.y;
  return { x: centre.x + dx * Math.cos(a) - dy * Math.sin(a), y: centre.y + dx * Math.sin(a) + dy * Math.cos(a) };
}

/** A layer drawn at an absolute point with `u` units per millimetre. */
export function layerGeometryAt(layer: PortShapeLayer, px: number, py: number, u: number, minimumSizes = true): LayerGeometry {
  const atLeast = (min: number, value: number) => (minimumSizes ? Math.max(min, value) : value);
  const cx = px + num(layer.xMm, 0) * u;
  const cy = py + num(layer.yMm, 0) * u;
  const rotation = num(layer.rotationDeg, 0);
  const width = num(layer.widthMm, 10);
  switch (layer.kind) {
    case "line":
      return {
        kind: "line",
        x1: px + num(layer.x1Mm, 0) * u,
        y1: py + num(layer.y1Mm, 0) * u,
        x2: px + num(layer.x2Mm, 0) * u,
        y2: py + num(layer.y2Mm, 0) * u,
        strokeWidth: atLeast(0.5, num(layer.strokeWidthMm, 0.5) * u),
      };
    case "text":
      return { kind: "text", x: cx, y: cy, fontSize: atLeast(2, num(layer.sizeMm, 3) * u), text: typeof layer.text === "string" ? layer.text : "" };
    case "circle":
      return { kind: "circle", cx, cy, r: atLeast(1.5, (width / 2) * u) };
    case "trapezoid": {
      const bottom = atLeast(2, width * u);
      const top = atLeast(2, num(layer.topWidthMm, width) * u);
      const h = atLeast(2, num(layer.heightMm, width) * u);
      const centre = { x: cx, y: cy };
      const corners = [
        { x: cx - top / 2, y: cy - h / 2 },
        { x: cx + top / 2, y: cy - h / 2 },
        { x: cx + bottom / 2, y: cy + h / 2 },
        { x: cx - bottom / 2, y: cy + h / 2 },
      ];
      return { kind: "polygon", points: corners.map((corner) => rotateAbout(corner, centre, rotation)) };
    }
    case "triangle": {
      const base = atLeast(2, width * u);
      const h = atLeast(2, num(layer.heightMm, width) * u);
      const centre = { x: cx, y: cy };
      const corners = [
        { x: cx, y: cy - h / 2 },
        { x: cx + base / 2, y: cy + h / 2 },
        { x: cx - base / 2, y: cy + h / 2 },
      ];
      return { kind: "polygon", points: corners.map((corner) => rotateAbout(corner, centre, rotation)) };
    }
    default: {
      const w = atLeast(2, width * u);
      const h = atLeast(2, num(layer.heightMm, width) * u);
      return { kind: "rect", x: cx - w / 2, y: cy - h / 2, width: w, height: h, rx: Math.max(0, num(layer.rx, 0) * u), rotation, cx, cy };
    }
  }
}

/**
 * A layer at a point given as fractions (x, y) of a box; `unitsPerMm` defaults to 0.0075 of the
 * box height.
 */
export function layerGeometry(
  layer: PortShapeLayer,
  x: number,
  y: number,
  boxWidth: number,
  boxHeight: number,
  options: LayerGeometryOptions = {},
): LayerGeometry {
  const u = options.unitsPerMm ?? DEFAULT_UNITS_PER_BOX_HEIGHT * boxHeight;
  return layerGeometryAt(layer, x * boxWidth, y * boxHeight, u, options.minimumSizes ?? true);
}

export interface FaceBounds {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Millimetres around the port point; rotation is left out. */
export function layerBounds(layer: PortShapeLayer): FaceBounds {
  if (layer.kind === "line") {
    const x1 = num(layer.x1Mm, 0);
    const x2 = num(layer.x2Mm, 0);
    const y1 = num(layer.y1Mm, 0);
    const y2 = num(layer.y2Mm, 0);
    return { left: Math.min(x1, x2), right: Math.max(x1, x2), top: Math.min(y1, y2), bottom: Math.max(y1, y2) };
  }
  const x = num(layer.xMm, 0);
  const y = num(layer.yMm, 0);
  if (layer.kind === "text") return { left: x, right: x, top: y, bottom: y };
  const width = num(layer.widthMm, 10);
  if (layer.kind === "circle") return { left: x - width / 2, right: x + width / 2, top: y - width / 2, bottom: y + width / 2 };
  const across = Math.max(width, layer.kind === "trapezoid" ? num(layer.topWidthMm, width) : width) / 2;
  const down = num(layer.heightMm, width) / 2;
  return { left: x - across, right: x + across, top: y - down, bottom: y + down };
}

/** The union of the layers' bounds; nothing at all is the point itself. */
export function faceBounds(layers: readonly PortShapeLayer[]): FaceBounds {
  if (layers.length === 0) return { left: 0, right: 0, top: 0, bottom: 0 };
  return layers.map(layerBounds).reduce((a, b) => ({
    left: Math.min(a.left, b.left),
    right: Math.max(a.right, b.right),
    top: Math.min(a.top, b.top),
    bottom: Math.max(a.bottom, b.bottom),
  }));
}
