// A device block as the schematic draws it, on the canvas and in print: the body turned with the
// device, the port faces on its sides, port numbers and port group captions, and the upright name
// and code. The output is the renderer's SVG tree; the canvas adds pointer roles through `interactive`.
import { renderDrawing } from "../deviceRenderer/drawingSvg";
import { DRAWING_FONT, renderPortFace } from "../deviceRenderer/portFaceSvg";
import { readDrawing } from "../library/deviceDrawing";
import { svgNode, type SvgNode } from "../deviceRenderer/svgTree";
import { translate } from "../i18n";
import { faceHalfExtentAlongSide, faceScaleForDevice, portFaceLayers } from "../library/portFaces";
import { effectivePortSide, fitImageRect, portAnchorPoint, rotatePointAboutCentre, rotateSide } from "../library/portGeometry";
import type { PortTypeTable } from "../library/signalTypes";
import type { Point, Port, PortSide } from "../model/records";
import type { PlacedLabel } from "./blockLabel";
import { blockStyle, canvasBackground, type BlockStyleInput, type ColorContext } from "./colors";
import { PORT_NUMBER_FONT } from "./textFit";

export interface DetailFlags {
  portDots: boolean;
  portLabels: boolean;
  portGroupCaptions: boolean;
}

export const FULL_DETAIL: DetailFlags = { portDots: true, portLabels: true, portGroupCaptions: true };

export type PortState = "occupied" | "valid" | "invalid" | "source";

export interface BlockType extends BlockStyleInput {
  width: number;
  height: number;
  ports: readonly Port[];
  /** Drawn as its rear photo: only ports without a photo anchor get faces and numbers. */
  rearImage?: { assetId: string; aspect: number } | null;
  /** The type's top-view drawing, shown instead of text and ports when the top view is asked for. */
  drawingTop?: unknown;
}

export interface DeviceBlockInput {
  id: string;
  x: number;
  y: number;
  rotation?: number;
  type: BlockType;
  label: PlacedLabel;
  guest?: boolean;
  selection?: "selected" | "multi" | null;
  portStates?: ReadonlyMap<string, PortState>;
  portsDraggable?: boolean;
  labelScale: number;
  detail: DetailFlags;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  /** Pointer roles, hit circles and tooltips for the canvas. */
  interactive?: boolean;
  /** An image element's address for the rear photo, once loaded. */
  rearImageHref?: string | null;
  /** Drawn at the origin, for a caller that moves it with a group of its own (the canvas during drags). */
  atOrigin?: boolean;
  /** Show the type's top-view drawing, when it has one, instead of text and ports. */
  topView?: boolean;
  /** The project's drawing text scale, for the top-view drawing's texts. */
  drawingTextScale?: number;
}

const SIDE_TURN: Readonly<Record<PortSide, number>> = { top: 0, right: 90, bottom: 180, left: 270 };
const STATE_STROKE: Readonly<Record<PortState, string>> = {
  invalid: "#dc2626",
  valid: "#16a34a",
  source: "#f59e0b",
  occupied: "rgba(148,163,184,0.6)",
};

export function outwardOf(side: string): Point {
  if (side === "top") return { x: 0, y: -1 };
  if (side === "bottom") return { x: 0, y: 1 };
  if (side === "left") return { x: -1, y: 0 };
  if (side === "right") return { x: 1, y: 0 };
  return { x: 0, y: 0 };
}

/** "Label · signal (connector)", then "· occupata" and "· trascina per spostare" as they apply. */
export function portTooltip(port: Port, signalTypes: PortTypeTable, occupied: boolean, draggable: boolean): string {
  const signal = signalTypes.get(port.type);
  let text = `${port.label} · ${signal.label} (${signal.connector})`;
  if (occupied) text += ` · ${translate("occupata")}`;
  if (draggable) text += ` · ${translate("trascina per spostare")}`;
  return text;
}

interface TurnedPort {
  port: Port;
  /** The anchor in the body's own frame. */
  local: Point;
  /** The anchor turned with the device, in the block's frame (origin at the body's corner). */
  turned: Point;
  side: string;
}

function turnedPorts(type: BlockType, rotation: number): TurnedPort[] {
  const box = { width: type.width, height: type.height };
  return type.ports
    .filter((port) => !port.imageAnchor || !type.rearImage)
    .filter((port) => Object.hasOwn(SIDE_TURN, port.side) || port.imageAnchor)
    .map((port) => {
      const local = portAnchorPoint(box, port);
      return { port, local, turned: rotatePointAboutCentre(local, box, rotation), side: rotateSide(effectivePortSide(box, port), rotation) };
    });
}

function portNumber(entry: TurnedPort, fontSize: number, fill: string): SvgNode {
  const { x, y } = entry.turned;
  const base = { fill, "font-family": DRAWING_FONT, "font-weight": "bold", "font-size": fontSize, "fill-opacity": 0.85, "pointer-events": "none", "data-role": "port-number" };
  switch (entry.side) {
    case "left":
      return svgNode("text", { ...base, x: x + 8, y, "text-anchor": "start", "dominant-baseline": "central" }, [entry.port.label]);
    case "right":
      return svgNode("text", { ...base, x: x - 8, y, "text-anchor": "end", "dominant-baseline": "central" }, [entry.port.label]);
    case "top":
      return svgNode("text", { ...base, x, y: y + 8, "text-anchor": "end", "dominant-baseline": "central", transform: `rotate(-90 ${x} ${y + 8})` }, [entry.port.label]);
    default:
      return svgNode("text", { ...base, x, y: y - 8, "text-anchor": "start", "dominant-baseline": "central", transform: `rotate(-90 ${x} ${y - 8})` }, [entry.port.label]);
  }
}

export interface PortGroupCaption {
  side: string;
  type: string;
  text: string;
  /** Centre of the group on its side, in the block's frame. */
  centre: Point;
}

/** One caption per side and signal type: the short label, "×n" when the group has several ports. */
export function portGroupCaptions(type: BlockType, rotation: number, signalTypes: PortTypeTable): PortGroupCaption[] {
  const groups = new Map<string, { side: string; type: string; min: number; max: number; count: number; along: "x" | "y"; at: number }>();
  for (const entry of turnedPorts(type, rotation)) {
    const along = entry.side === "top" || entry.side === "bottom" ? "x" : "y";
    const across = along === "x" ? entry.turned.y : entry.turned.x;
    const value = entry.turned[along];
    const key = `${entry.side}\u0000${entry.port.type}`;
    const group = groups.get(key);
    if (group) {
      group.min = Math.min(group.min, value);
      group.max = Math.max(group.max, value);
      group.count += 1;
    } else {
      groups.set(key, { side: entry.side, type: entry.port.type, min: value, max: value, count: 1, along, at: across });
    }
  }
  return [...groups.values()].map((group) => {
    const middle = (group.min + group.max) / 2;
    const short = signalTypes.get(group.type).shortLabel;
    return {
      side: group.side,
      type: group.type,
      text: group.count > 1 ? `${short} ×${group.count}` : short,
      centre: group.along === "x" ? { x: middle, y: group.at } : { x: group.at, y: middle },
    };
  });
}

function groupCaption(caption: PortGroupCaption, fontSize: number, color: string, halo: string): SvgNode {
  const out = outwardOf(caption.side);
  const x = caption.centre.x + out.x * 18;
  const y = caption.centre.y + out.y * 18;
  const anchor = caption.side === "left" ? "end" : caption.side === "right" ? "start" : "middle";
  const baseline = caption.side === "top" ? "auto" : caption.side === "bottom" ? "hanging" : "central";
  return svgNode(
    "text",
    {
      x,
      y,
      fill: color,
      stroke: halo,
      "stroke-width": 3,
      "paint-order": "stroke",
      "font-family": DRAWING_FONT,
      "font-weight": "bold",
      "font-size": fontSize,
      "text-anchor": anchor,
      "dominant-baseline": baseline,
      "pointer-events": "none",
      "data-role": "port-group-caption",
    },
    [caption.text],
  );
}

export function renderDeviceBlock(input: DeviceBlockInput): SvgNode {
  const { type, labelScale, detail, signalTypes, colors } = input;
  const rotation = input.rotation ?? 0;
  const style = blockStyle(type, colors);
  const halo = canvasBackground(colors);
  const monochrome = colors.medium === "print" && colors.monochrome === true;
  const w = type.width;
  const h = type.height;
  const guest = input.guest === true;
  const bodyAttrs = {
    x: 0,
    y: 0,
    width: w,
    height: h,
    rx: 8,
    fill: style.fill,
    stroke: style.border,
    "stroke-width": style.borderWidth,
    "data-role": input.interactive ? "device-body" : undefined,
    "data-device-id": input.interactive ? input.id : undefined,
  };
  if (input.selection === "selected") Object.assign(bodyAttrs, { stroke: "#facc15", "stroke-width": 3 });
  else if (input.selection === "multi") Object.assign(bodyAttrs, { stroke: "#22d3ee", "stroke-width": 3 });
  else if (guest && !monochrome) Object.assign(bodyAttrs, { stroke: "#38bdf8", "stroke-width": 2, "stroke-dasharray": "5 3" });

  const turnedBody: (SvgNode | null)[] = [];
  if (guest && !monochrome) turnedBody.push(svgNode("rect", { x: -6, y: -6, width: w + 12, height: h + 12, rx: 12, fill: "#38bdf8", "fill-opacity": 0.12, "pointer-events": "none" }));
  turnedBody.push(svgNode("rect", bodyAttrs));
  if (type.rearImage) {
    const picture = fitImageRect(w, h, type.rearImage.aspect);
    turnedBody.push(
      input.rearImageHref
        ? svgNode("image", { href: input.rearImageHref, x: picture.x, y: picture.y, width: picture.w, height: picture.h, preserveAspectRatio: "xMidYMid meet", "pointer-events": "none" })
        : svgNode("rect", { x: picture.x, y: picture.y, width: picture.w, height: picture.h, fill: "none", stroke: style.text, "stroke-opacity": 0.5, "stroke-dasharray": "4 3", "pointer-events": "none" }),
    );
  }

  const top = input.topView ? readDrawing(type.drawingTop) : null;
  if (top && top.elements.length > 0) {
    turnedBody.push(renderDrawing({ elements: top.elements, ports: type.ports, signalTypes, box: { x: 0, y: 0, w, h }, background: style.fill, textScale: input.drawingTextScale, halo }));
    const drawing = svgNode("g", rotation ? { transform: `rotate(${rotation} ${w / 2} ${h / 2})` } : {}, turnedBody);
    if (input.atOrigin) return svgNode("g", {}, [drawing]);
    return svgNode("g", { transform: `translate(${input.x} ${input.y})`, "data-role": input.interactive ? "device" : "print-device", "data-device-id": input.id }, [drawing]);
  }

  const ports = turnedPorts(type, rotation);
  const sided = ports.filter((entry) => !entry.port.imageAnchor);
  const size = { width: w, height: h };
  const faceScale = faceScaleForDevice(sided.map((entry) => entry.port), (port) => portAnchorPoint(size, port), (port) => signalTypes.get(port.type));
  const radiusOf = (port: Port) => faceHalfExtentAlongSide(portFaceLayers(signalTypes.get(port.type), port)) * faceScale;
  if (detail.portDots) {
    for (const entry of sided) {
      const signal = signalTypes.get(entry.port.type);
      const state = input.portStates?.get(entry.port.id);
      const face = renderPortFace(portFaceLayers(signal, entry.port), {
        x: entry.local.x,
        y: entry.local.y,
        unitsPerMm: faceScale,
        rotation: SIDE_TURN[entry.port.side],
        signalColor: monochrome ? "#000000" : signal.color,
        attrs: { "data-role": "port-face", "data-port-id": entry.port.id, opacity: state === "occupied" ? 0.75 : undefined, "pointer-events": "none" },
      });
      turnedBody.push(face);
      if (state) {
        turnedBody.push(
          svgNode("circle", {
            cx: entry.local.x,
            cy: entry.local.y,
            r: radiusOf(entry.port) + 2,
            fill: state === "occupied" ? "#475569" : "none",
            "fill-opacity": state === "occupied" ? 0.35 : undefined,
            stroke: STATE_STROKE[state],
            "stroke-width": state === "occupied" ? 1 : 2,
            "pointer-events": "none",
          }),
        );
      }
      if (input.portsDraggable) {
        turnedBody.push(svgNode("circle", { cx: entry.local.x, cy: entry.local.y, r: radiusOf(entry.port) + 4, fill: "none", stroke: "#38bdf8", "stroke-dasharray": "3 2", "pointer-events": "none" }));
      }
    }
  }

  const cx = w / 2;
  const cy = h / 2;
  const upright: (SvgNode | null)[] = [];
  if (detail.portLabels) {
    for (const entry of sided) upright.push(portNumber(entry, PORT_NUMBER_FONT * labelScale, style.text));
  }
  if (detail.portGroupCaptions) {
    for (const caption of portGroupCaptions({ ...type, ports: sided.map((entry) => entry.port) }, rotation, signalTypes)) {
      upright.push(groupCaption(caption, 9 * labelScale, monochrome ? "#000000" : signalTypes.get(caption.type).color, halo));
    }
  }
  const label = input.label;
  const text = (line: string, y: number, size: number, bold: boolean, opacity?: number, role?: string) =>
    svgNode(
      "text",
      {
        "data-role": role,
        x: cx,
        y: cy + y,
        fill: style.text,
        "fill-opacity": opacity,
        "font-family": DRAWING_FONT,
        "font-weight": bold ? "bold" : undefined,
        "font-size": size,
        "text-anchor": "middle",
        "pointer-events": "none",
      },
      [line],
    );
  if (!type.rearImage) {
    label.nameLines.forEach((line, i) => upright.push(text(line, label.nameBaselines[i]!, label.nameFont.size, true)));
    label.codeLines.forEach((line, i) => upright.push(text(line, label.codeBaselines[i]!, label.codeFont.size, false, 0.75, "block-code")));
  }
  if (input.interactive) {
    for (const entry of ports) {
      const state = input.portStates?.get(entry.port.id);
      const occupied = state === "occupied";
      upright.push(
        svgNode(
          "circle",
          {
            cx: entry.turned.x,
            cy: entry.turned.y,
            r: Math.max(10, radiusOf(entry.port)),
            fill: "transparent",
            "data-role": "port",
            "data-device-id": input.id,
            "data-port-id": entry.port.id,
            "data-port-type": entry.port.type,
            "data-occupied": occupied ? "true" : "false",
            style: `cursor: ${input.portsDraggable ? "move" : occupied ? "not-allowed" : "crosshair"}`,
          },
          [svgNode("title", {}, [portTooltip(entry.port, signalTypes, occupied, input.portsDraggable === true)])],
        ),
      );
    }
  }
  const body = svgNode("g", rotation ? { transform: `rotate(${rotation} ${cx} ${cy})` } : {}, turnedBody);
  if (input.atOrigin) return svgNode("g", {}, [body, ...upright]);
  return svgNode("g", { transform: `translate(${input.x} ${input.y})`, "data-role": input.interactive ? "device" : "print-device", "data-device-id": input.id }, [body, ...upright]);
}
