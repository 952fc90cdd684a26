// A device drawing drawn into a box: artwork in list order, then the port faces. The body under
// it is drawn by the caller (renderBody), so the same drawing serves racks, the I/O mapping view,
// previews and printed pages.
import { readableOnBackground } from "../library/colors";
import { ELEMENT_DEFAULTS, placedPorts, type DrawingBodyStyle, type DrawingElement, type PortElement, type TextElement } from "../library/deviceDrawing";
import { DEFAULT_UNITS_PER_BOX_HEIGHT } from "../library/faceGeometry";
import { powerSymbolGeometry, ventGrilleHoles, ventSlotRects, type Box } from "../library/panelSymbols";
import { portFaceLayers } from "../library/portFaces";
import type { PortType, PortTypeTable } from "../library/signalTypes";
import type { Port } from "../model/records";
import { PALETTES } from "./palette";
import { DRAWING_FONT, renderPortFace } from "./portFaceSvg";
import { formatSvgNumber, svgNode, type SvgAttrValue, type SvgNode } from "./svgTree";

export interface DrawingRender {
  elements: readonly DrawingElement[];
  /** The device's ports; port elements whose port is not among them are not drawn. */
  ports: readonly Port[];
  signalTypes: PortTypeTable;
  box: Box;
  /** The body's fill, against which texts are kept readable. */
  background: string;
  /** The project's drawing text scale (1 when not set). */
  textScale?: number;
  /** The canvas colour texts get as a halo. */
  halo?: string;
}

const DEFAULT_BODY = "#334155";
const BODY_STROKE = "#0f172a";

const painted = (color: unknown): color is string => typeof color === "string" && color !== "" && color !== "none";
const num = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** The body: the body style over the type colour, outline and corners relative to its height. */
export function renderBody(box: Box, bodyStyle: DrawingBodyStyle | null | undefined, typeColor: string | undefined, attrs: Record<string, SvgAttrValue> = {}): SvgNode {
  const style = bodyStyle ?? {};
  return svgNode("rect", {
    x: box.x,
    y: box.y,
    width: box.w,
    height: box.h,
    rx: num(style.rx, 0) * box.h || undefined,
    fill: style.fill ?? typeColor ?? DEFAULT_BODY,
    stroke: style.stroke ?? BODY_STROKE,
    "stroke-width": Math.max(0.5, num(style.strokeWidth, 0.01) * box.h),
    ...attrs,
  });
}

/** The fill a body style gives a body of this type colour. */
export function bodyFill(bodyStyle: DrawingBodyStyle | null | undefined, typeColor: string | undefined): string {
  return bodyStyle?.fill ?? typeColor ?? DEFAULT_BODY;
}

type Loose = Record<string, unknown>;

function outline(e: Loose, h: number): Record<string, SvgAttrValue> {
  const width = num(e.strokeWidth, 0.01);
  if (!painted(e.stroke) || !(width > 0)) return {};
  return { stroke: e.stroke, "stroke-width": Math.max(0.1, width * h) };
}

function fillOf(e: Loose, fallback: string | undefined): string {
  const color = e.color ?? fallback;
  return typeof color === "string" && color !== "" ? color : "none";
}

/** What a text is read against: its own background, else the last filled rect under its centre. */
function textBackground(elements: readonly DrawingElement[], index: number, text: TextElement, bodyBackground: string): string {
  if (painted(text.bgColor)) return text.bgColor;
  for (let i = index - 1; i >= 0; i--) {
    const e = elements[i]!;
    if (e.kind !== "rect" || !painted(e.color)) continue;
    if (text.x >= e.x && text.x <= e.x + e.w && text.y >= e.y && text.y <= e.y + e.h) return e.color;
  }
  return bodyBackground;
}

function renderText(e: TextElement, index: number, input: Omit<DrawingRender, "signalTypes">): SvgNode {
  const { box } = input;
  const scale = input.textScale ?? 1;
  const size = num(e.size, ELEMENT_DEFAULTS.text.size);
  const fontSize = Math.max(3, size * box.h * scale);
  const cx = box.x + e.x * box.w;
  const cy = box.y + e.y * box.h;
  const content = typeof e.text === "string" ? e.text : "";
  const color = readableOnBackground(typeof e.color === "string" ? e.color : ELEMENT_DEFAULTS.text.color!, textBackground(input.elements, index, e, input.background));
  const children: SvgNode[] = [];
  if (painted(e.bgColor)) {
    const width = [...content].length * fontSize * 0.58 + fontSize * 0.7;
    const height = fontSize * 1.5;
    children.push(
      svgNode("rect", {
        x: cx - width / 2,
        y: cy - height / 2,
        width,
        height,
        rx: 2,
        fill: e.bgColor,
        ...(painted(e.bgBorderColor) ? { stroke: e.bgBorderColor, "stroke-width": Math.max(0.5, num(e.bgBorderWidth, 0.01) * box.h) } : {}),
      }),
    );
  }
  children.push(
    svgNode(
      "text",
      {
        x: cx,
        y: cy,
        fill: color,
        "font-family": DRAWING_FONT,
        "font-weight": "normal",
        "font-size": fontSize,
        "text-anchor": "middle",
        "dominant-baseline": "central",
        stroke: input.halo ?? PALETTES.light.halo,
        "stroke-width": Math.max(1, size * box.h * scale * 0.22),
        "stroke-linejoin": "round",
        "paint-order": "stroke",
      },
      [content],
    ),
  );
  return children.length === 1 ? children[0]! : svgNode("g", {}, children);
}

function renderElement(element: DrawingElement, index: number, input: Omit<DrawingRender, "signalTypes">): SvgNode | null {
  const { box } = input;
  const { x: X, y: Y, w: W, h: H } = box;
  const e = element as DrawingElement & Loose;
  switch (element.kind) {
    case "led":
      return svgNode("circle", {
        cx: X + element.x * W,
        cy: Y + element.y * H,
        r: Math.max(1, num(element.size, ELEMENT_DEFAULTS.led.size) * H),
        fill: fillOf(e, ELEMENT_DEFAULTS.led.color),
        stroke: "#0f172a",
        "stroke-width": 0.5,
      });
    case "circle":
      return svgNode("circle", {
        cx: X + element.x * W,
        cy: Y + element.y * H,
        r: Math.max(1, num(element.r, ELEMENT_DEFAULTS.circle.r) * H),
        fill: fillOf(e, ELEMENT_DEFAULTS.circle.color),
        ...outline(e, H),
      });
    case "rect":
      return svgNode("rect", {
        x: X + element.x * W,
        y: Y + element.y * H,
        width: Math.max(0, element.w * W),
        height: Math.max(0, element.h * H),
        rx: num(element.rx, 0) * H || undefined,
        fill: fillOf(e, ELEMENT_DEFAULTS.rect.color),
        ...outline(e, H),
      });
    case "triangle": {
      const left = X + element.x * W;
      const top = Y + element.y * H;
      const right = left + element.w * W;
      const bottom = top + element.h * H;
      const apex = `${formatSvgNumber((left + right) / 2)},${formatSvgNumber(top)}`;
      return svgNode("polygon", {
        points: `${apex} ${formatSvgNumber(right)},${formatSvgNumber(bottom)} ${formatSvgNumber(left)},${formatSvgNumber(bottom)}`,
        fill: fillOf(e, ELEMENT_DEFAULTS.triangle.color),
        ...outline(e, H),
      });
    }
    case "line":
      return svgNode("line", {
        x1: X + element.x1 * W,
        y1: Y + element.y1 * H,
        x2: X + element.x2 * W,
        y2: Y + element.y2 * H,
        stroke: fillOf(e, ELEMENT_DEFAULTS.line.color),
        "stroke-width": Math.max(0.5, num(element.strokeWidth, ELEMENT_DEFAULTS.line.strokeWidth!) * H),
      });
    case "polyline": {
      const list = Array.isArray(element.points) ? element.points : [];
      if (list.length === 0) return null;
      const d = list.map((p, i) => `${i === 0 ? "M" : "L"}${formatSvgNumber(X + num(p.x, 0) * W)} ${formatSvgNumber(Y + num(p.y, 0) * H)}`).join(" ");
      return svgNode("path", {
        d: element.closed ? `${d} Z` : d,
        fill: "none",
        stroke: fillOf(e, ELEMENT_DEFAULTS.polyline.color),
        "stroke-width": Math.max(0.5, num(element.strokeWidth, ELEMENT_DEFAULTS.polyline.strokeWidth!) * H),
        "stroke-linejoin": "round",
      });
    }
    case "vent-grille":
    case "vent-slots": {
      const inner = { x: X + element.x * W, y: Y + element.y * H, w: element.w * W, h: element.h * H };
      const defaults = ELEMENT_DEFAULTS[element.kind];
      const paint = {
        fill: fillOf(e, defaults.color),
        stroke: painted(e.stroke) ? e.stroke : "none",
        "stroke-width": Math.max(0.3, num(element.strokeWidth, defaults.strokeWidth!) * H),
      };
      const parts =
        element.kind === "vent-grille"
          ? ventGrilleHoles(inner, element).map((hole) => svgNode("circle", { cx: hole.cx, cy: hole.cy, r: hole.r }))
          : ventSlotRects(inner, element).map((slot) => svgNode("rect", { x: slot.x, y: slot.y, width: slot.w, height: slot.h, rx: slot.rx }));
      return svgNode("g", paint, parts);
    }
    case "power-symbol": {
      const inner = { x: X + element.x * W, y: Y + element.y * H, w: element.w * W, h: element.h * H };
      const g = powerSymbolGeometry(inner, element);
      const stroke = painted(e.stroke) ? e.stroke : ELEMENT_DEFAULTS["power-symbol"].stroke!;
      const f = formatSvgNumber;
      return svgNode("g", {}, [
        g.discRadius !== null && svgNode("circle", { cx: g.centre.x, cy: g.centre.y, r: g.discRadius, fill: element.color }),
        svgNode("path", {
          d: `M${f(g.ringStart.x)} ${f(g.ringStart.y)} A${f(g.ringRadius)} ${f(g.ringRadius)} 0 1 1 ${f(g.ringEnd.x)} ${f(g.ringEnd.y)} M${f(g.barTop.x)} ${f(g.barTop.y)} L${f(g.barBottom.x)} ${f(g.barBottom.y)}`,
          fill: "none",
          stroke,
          "stroke-width": g.strokeWidth,
          "stroke-linecap": "round",
        }),
      ]);
    }
    case "text":
      return renderText(element, index, input);
    default:
      return null;
  }
}

/** One artwork element as `renderDrawing` draws it (null for ports), for views that redraw elements one by one. */
export function renderDrawingElement(element: DrawingElement, index: number, input: Omit<DrawingRender, "signalTypes">): SvgNode | null {
  return element.kind === "port" ? null : renderElement(element, index, input);
}

/** The face of one placed port as `renderDrawing` draws it. */
export function renderPlacedPortFace(element: PortElement, port: Port, input: Pick<DrawingRender, "signalTypes" | "box">): SvgNode {
  return renderPlacedPortFaceOf(element, port, input.signalTypes.get(port.type), input.box);
}

/** The same face from the port's own signal type, for callers that redraw it only when that type changes. */
export function renderPlacedPortFaceOf(element: PortElement, port: Port, type: PortType, box: Box): SvgNode {
  return renderPortFace(portFaceLayers(type, port), {
    x: box.x + element.x * box.w,
    y: box.y + element.y * box.h,
    unitsPerMm: DEFAULT_UNITS_PER_BOX_HEIGHT * box.h,
    signalColor: type.color,
    attrs: { "data-role": "port-face", "data-port-id": port.id },
  });
}

/** Artwork in list order, then the faces of the placed ports; never interactive. */
export function renderDrawing(input: DrawingRender): SvgNode {
  const artwork = input.elements.map((element, index) => renderDrawingElement(element, index, input));
  const faces = placedPorts(input.elements, input.ports)
    .filter(({ element }) => element !== null)
    .map(({ port, element }) => renderPlacedPortFace(element!, port, input));
  return svgNode("g", { "pointer-events": "none", style: "user-select:none" }, [...artwork, ...faces]);
}
