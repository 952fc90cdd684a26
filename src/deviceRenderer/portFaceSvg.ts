// One port face: its layers drawn around the port point at a scale, turned with the port's side.
import { faceBounds, layerGeometryAt, type LayerGeometry, type PortShapeLayer } from "../library/faceGeometry";
import { formatSvgNumber, svgNode, type SvgAttrValue, type SvgNode } from "./svgTree";

export const FACE_FALLBACK_COLOR = "#94a3b8";
export const FACE_OUTLINE = "#0f172a";
/** Light rim under a face's first layer, so the face reads on any body colour. */
export const FACE_HALO = "#f8fafc";
export const DRAWING_FONT = "Inter, system-ui, sans-serif";

export interface FaceDrawing {
  /** The port point. */
  x: number;
  y: number;
  unitsPerMm: number;
  /** Degrees about the port point (top 0, right 90, bottom 180, left 270). */
  rotation?: number;
  /** Colour of the port's signal type, for layers without their own. */
  signalColor?: string;
  minimumSizes?: boolean;
  /** Extra attributes on the face's group (data-role, data-port-id …). */
  attrs?: Record<string, SvgAttrValue>;
}

const points = (list: readonly { x: number; y: number }[]) => list.map((p) => `${formatSvgNumber(p.x)},${formatSvgNumber(p.y)}`).join(" ");

function shapeNode(geometry: Exclude<LayerGeometry, { kind: "line" } | { kind: "text" }>, paint: Record<string, SvgAttrValue>): SvgNode {
  switch (geometry.kind) {
    case "circle":
      return svgNode("circle", { cx: geometry.cx, cy: geometry.cy, r: geometry.r, ...paint });
    case "polygon":
      return svgNode("polygon", { points: points(geometry.points), ...paint });
    default:
      return svgNode("rect", {
        x: geometry.x,
        y: geometry.y,
        width: geometry.width,
        height: geometry.height,
        rx: geometry.rx || undefined,
        transform: geometry.rotation ? `rotate(${formatSvgNumber(geometry.rotation)} ${formatSvgNumber(geometry.cx)} ${formatSvgNumber(geometry.cy)})` : undefined,
        ...paint,
      });
  }
}

/** Layer colour, else the signal colour, else grey; outlines 0.6 at least unless the layer says 0. */
export function renderPortFace(layers: readonly PortShapeLayer[], face: FaceDrawing): SvgNode {
  const nodes: SvgNode[] = [];
  layers.forEach((layer, index) => {
    const geometry = layerGeometryAt(layer, face.x, face.y, face.unitsPerMm, face.minimumSizes ?? true);
    const color = layer.color ?? face.signalColor ?? FACE_FALLBACK_COLOR;
    if (geometry.kind === "line") {
      nodes.push(svgNode("line", { x1: geometry.x1, y1: geometry.y1, x2: geometry.x2, y2: geometry.y2, stroke: color, "stroke-width": geometry.strokeWidth }));
      return;
    }
    if (geometry.kind === "text") {
      nodes.push(
        svgNode(
          "text",
          { x: geometry.x, y: geometry.y, fill: color, "font-size": geometry.fontSize, "font-family": DRAWING_FONT, "text-anchor": "middle", "dominant-baseline": "central" },
          [geometry.text],
        ),
      );
      return;
    }
    const outline = layer.borderWidth === 0 ? 0 : Math.max(layer.borderWidth ?? 0.5, 0.6);
    if (index === 0) nodes.push(shapeNode(geometry, { fill: "none", stroke: FACE_HALO, "stroke-width": outline + 1 }));
    nodes.push(shapeNode(geometry, { fill: color, stroke: outline > 0 ? (layer.borderColor ?? FACE_OUTLINE) : undefined, "stroke-width": outline > 0 ? outline : undefined }));
  });
  const turn = face.rotation ? `rotate(${formatSvgNumber(face.rotation)} ${formatSvgNumber(face.x)} ${formatSvgNumber(face.y)})` : undefined;
  return svgNode("g", { ...face.attrs, transform: turn }, nodes);
}

/** A face fitted into a box, centred and as large as the box allows (a jack's connector icon); null without a drawable face. */
export function renderFittedPortFace(layers: readonly PortShapeLayer[], box: { x: number; y: number; width: number; height: number }, signalColor?: string): SvgNode | null {
  const bounds = faceBounds(layers);
  const width = bounds.right - bounds.left;
  const height = bounds.bottom - bounds.top;
  if (!(width > 0) || !(height > 0)) return null;
  const unitsPerMm = Math.min(box.width / width, box.height / height);
  return renderPortFace(layers, {
    x: box.x + box.width / 2 - ((bounds.left + bounds.right) / 2) * unitsPerMm,
    y: box.y + box.height / 2 - ((bounds.top + bounds.bottom) / 2) * unitsPerMm,
    unitsPerMm,
    signalColor,
    minimumSizes: false,
  });
}
