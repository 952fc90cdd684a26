// Whole device pictures built from the pieces: the front of a type in any box, a schematic-style
// block with its port faces on its sides, and the small preview of the type editor.
import { translate } from "../i18n";
import { effectiveElements, portRowsOf, RACK_UNIT_MM, readDrawing, type DrawingBodyStyle } from "../library/deviceDrawing";
import type { Box } from "../library/panelSymbols";
import { faceScaleForDevice, portFaceLayers } from "../library/portFaces";
import { portAnchorPoint } from "../library/portGeometry";
import type { PortTypeTable } from "../library/signalTypes";
import type { DeviceType, Port, PortSide } from "../model/records";
import { bodyFill, renderBody, renderDrawing } from "./drawingSvg";
import { blockColors, type RenderPalette } from "./palette";
import { DRAWING_FONT, renderPortFace } from "./portFaceSvg";
import { svgNode, type SvgNode } from "./svgTree";

export type FrontType = Pick<DeviceType, "color" | "ports" | "drawing" | "portRows">;

function bodyStyleOf(drawing: unknown): DrawingBodyStyle | null {
  return readDrawing(drawing)?.bodyStyle ?? null;
}

/** The front of a type (its drawing, or its ports placed automatically) filling the box. */
export function renderDeviceFront(type: FrontType, box: Box, signalTypes: PortTypeTable, palette: RenderPalette, textScale = 1): SvgNode {
  const ports = Array.isArray(type.ports) ? type.ports : [];
  const bodyStyle = bodyStyleOf(type.drawing);
  return svgNode("g", { "data-role": "device-front" }, [
    renderBody(box, bodyStyle, type.color),
    renderDrawing({
      elements: effectiveElements(type.drawing, ports, portRowsOf(type)),
      ports,
      signalTypes,
      box,
      background: bodyFill(bodyStyle, type.color),
      textScale,
      halo: palette.halo,
    }),
  ]);
}

const SIDE_TURN: Readonly<Record<PortSide, number>> = { top: 0, right: 90, bottom: 180, left: 270 };

export interface FaceBlock {
  name?: string;
  color?: string;
  width: number;
  height: number;
  ports: readonly Port[];
}

/**
 * A device block as the schematic shows it: the body at the origin and each port's face at its
 * anchor, turned to its side, all at the one scale at which neighbours do not overlap.
 */
export function renderFaceBlock(block: FaceBlock, signalTypes: PortTypeTable, palette: RenderPalette): SvgNode {
  const colors = blockColors(block.color ?? "#334155", palette);
  const size = { width: block.width, height: block.height };
  const sided = block.ports.filter((port) => Object.hasOwn(SIDE_TURN, port.side) && !port.imageAnchor);
  const typeOf = (port: Port) => signalTypes.get(port.type);
  const scale = faceScaleForDevice(sided, (port) => portAnchorPoint(size, port), typeOf);
  const faces = sided.map((port) => {
    const at = portAnchorPoint(size, port);
    const type = typeOf(port);
    return renderPortFace(portFaceLayers(type, port), {
      x: at.x,
      y: at.y,
      unitsPerMm: scale,
      rotation: SIDE_TURN[port.side],
      signalColor: type.color,
      attrs: { "data-role": "port-face", "data-port-id": port.id, "data-side": port.side },
    });
  });
  return svgNode("g", { "data-role": "device-block", "data-face-scale": scale }, [
    svgNode("rect", {
      x: 0,
      y: 0,
      width: block.width,
      height: block.height,
      rx: 8,
      fill: colors.fill,
      stroke: colors.outline ?? "none",
      "stroke-width": 1.5,
    }),
    block.name
      ? svgNode(
          "text",
          {
            x: block.width / 2,
            y: block.height / 2,
            fill: colors.text,
            "font-family": DRAWING_FONT,
            "font-weight": "bold",
            "font-size": 12,
            "text-anchor": "middle",
            "dominant-baseline": "central",
          },
          [block.name],
        )
      : null,
    ...faces,
  ]);
}

export const PREVIEW_WIDTH = 260;
export const PREVIEW_HEIGHT = 110;
const STANDARD_RACK_WIDTH_MM = 450;

export interface PreviewInput {
  mode: "rack" | "top";
  ru?: number;
  /** Millimetres in rack mode; the schematic width and height in top mode. */
  width?: number;
  height?: number;
  color?: string;
  drawing: unknown;
  ports: readonly Port[];
  portRows?: number;
  bodyStyle?: DrawingBodyStyle | null;
  signalTypes: PortTypeTable;
  palette: RenderPalette;
  textScale?: number;
}

export type Preview = { svg: SvgNode; caption: string | null; hint: null } | { svg: null; caption: null; hint: string };

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/** The type editor's 260 × 110 picture of a drawing, or the hint saying which size is missing. */
export function drawingPreview(input: PreviewInput): Preview {
  const ru = positive(input.ru) ? input.ru : 0;
  const rackUnits = input.mode === "rack" && ru > 0;
  const width = rackUnits ? (positive(input.width) ? input.width : STANDARD_RACK_WIDTH_MM) : input.width;
  const height = rackUnits ? ru * RACK_UNIT_MM : input.height;
  if (!positive(width) || !positive(height)) {
    const hint = input.mode === "rack" ? translate("Inserisci la larghezza per vedere il disegno") : translate("Inserisci larghezza e altezza per vedere il disegno");
    return { svg: null, caption: null, hint };
  }
  const scale = Math.min(232 / width, 82 / height);
  const w = width * scale;
  const h = height * scale;
  const box = { x: (PREVIEW_WIDTH - w) / 2, y: (PREVIEW_HEIGHT - h) / 2, w, h };
  const bodyStyle = input.bodyStyle ?? bodyStyleOf(input.drawing);
  const elements = input.mode === "top" ? (readDrawing(input.drawing)?.elements ?? []) : effectiveElements(input.drawing, input.ports, input.portRows);
  const standard = STANDARD_RACK_WIDTH_MM * scale;
  const svg = svgNode("svg", { width: PREVIEW_WIDTH, height: PREVIEW_HEIGHT, viewBox: `0 0 ${PREVIEW_WIDTH} ${PREVIEW_HEIGHT}`, "data-role": "drawing-preview" }, [
    rackUnits
      ? svgNode("rect", { x: (PREVIEW_WIDTH - standard) / 2, y: box.y, width: standard, height: h, fill: "none", stroke: input.palette.ink, "stroke-opacity": 0.45, "stroke-dasharray": "4 3" })
      : null,
    renderBody(box, bodyStyle, input.color),
    renderDrawing({
      elements,
      ports: input.ports,
      signalTypes: input.signalTypes,
      box,
      background: bodyFill(bodyStyle, input.color),
      textScale: input.textScale ?? 1,
      halo: input.palette.halo,
    }),
  ]);
  if (input.mode === "top") return { svg, caption: null, hint: null };
  const caption = `${Math.round(width)} × ${Math.round(height)} mm${rackUnits ? ` (${ru}U)` : ""}`;
  return { svg, caption, hint: null };
}
