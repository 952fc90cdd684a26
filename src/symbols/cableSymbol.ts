// A cable as the schematic draws it: a wide invisible stroke for clicks, the route (or its spans
// with their dashes and the physical-type underlay), missing-port marks, branches, segment bound
// dots, the selection overlay and the code on its knock-out box.
import { DRAWING_FONT } from "../deviceRenderer/portFaceSvg";
import { svgNode, type SvgNode } from "../deviceRenderer/svgTree";
import { translate } from "../i18n";
import type { Connection, Point } from "../model/records";
import type { BranchPath, CableRoute, RenderSegment, SegmentMarker } from "../router/types";
import { stageLabel } from "../utils/workStages";
import { codeLabelBox } from "./codeLabel";

export const MISSING_PORT_COLOR = "#f97316";
const UNDERLAY = "#a78bfa";
const BOUND_DOT = "#facc15";

export interface CableDrawInput {
  route: CableRoute;
  color: string;
  selected?: boolean;
  /** Drawn at 0.15, code included (all its ends attenuated). */
  attenuated?: boolean;
  showCode: boolean;
  cableTextScale: number;
  /** Behind the code box: the canvas colour, white in print. */
  background: string;
  physicalTypeLabel: (id: string | null) => string;
  interactive?: boolean;
}

const percent = (fraction: number) => Math.round(fraction * 100);

/** "30–60%" with the status label and, when it differs, the physical type, joined by " · ". */
export function spanTooltip(span: RenderSegment, physicalTypeLabel: (id: string | null) => string): string {
  const parts = [`${percent(span.startFraction)}–${percent(span.endFraction)}%`, stageLabel(span.installStatus)];
  if (span.physicalTypeDiffers) parts.push(physicalTypeLabel(span.physicalCableTypeId));
  return parts.join(" · ");
}

function title(text: string): SvgNode {
  return svgNode("title", {}, [text]);
}

function spans(list: readonly RenderSegment[], color: string, width: number, opacity: number, tooltip: (span: RenderSegment) => string): SvgNode[] {
  const nodes: SvgNode[] = [];
  for (const span of list) {
    if (span.physicalTypeDiffers) nodes.push(svgNode("path", { d: span.d, fill: "none", stroke: UNDERLAY, "stroke-width": width + 5, "stroke-opacity": 0.32, "pointer-events": "none" }));
  }
  for (const span of list) {
    nodes.push(
      svgNode("path", { d: span.d, fill: "none", stroke: color, "stroke-width": width, "stroke-opacity": opacity, "stroke-dasharray": span.style.dash ?? undefined, "pointer-events": "none" }, [title(tooltip(span))]),
    );
  }
  return nodes;
}

function missingMark(at: Point, portId: string): SvgNode {
  return svgNode("g", { "data-role": "missing-port", "pointer-events": "none" }, [
    title(translate("PORTA MANCANTE · id storico: {0}", [portId])),
    svgNode("circle", { cx: at.x, cy: at.y, r: 8, fill: "#ffffff", "fill-opacity": 0.9, stroke: MISSING_PORT_COLOR, "stroke-width": 1.5, "stroke-dasharray": "3 2" }),
    svgNode("text", { x: at.x, y: at.y, fill: MISSING_PORT_COLOR, "font-family": DRAWING_FONT, "font-weight": "bold", "font-size": 11, "text-anchor": "middle", "dominant-baseline": "central" }, ["!"]),
    svgNode("text", { x: at.x, y: at.y + 18, fill: MISSING_PORT_COLOR, "font-family": DRAWING_FONT, "font-weight": "bold", "font-size": 7, "text-anchor": "middle" }, [translate("PORTA MANCANTE")]),
  ]);
}

function boundDots(markers: readonly SegmentMarker[], selected: boolean): SvgNode[] {
  return markers.map((marker) =>
    svgNode("circle", { cx: marker.x, cy: marker.y, r: selected ? 3.5 : 2.5, fill: BOUND_DOT, "fill-opacity": selected ? 1 : 0.4, "pointer-events": "none" }, [
      title(`${(Math.round(marker.fraction * 1000) / 10).toFixed(1)}%`),
    ]),
  );
}

function branchNodes(branch: BranchPath, connection: Connection, input: CableDrawInput, width: number): SvgNode[] {
  const opacity = input.selected ? 0.85 : 0.55;
  const nodes: SvgNode[] = [];
  if (input.interactive) {
    nodes.push(svgNode("path", { d: branch.d, fill: "none", stroke: "transparent", "stroke-width": 14, "data-role": "cable-branch", "data-connection-id": connection.id, "data-branch-id": branch.branchId }));
  }
  const color = branch.missingPortId ? MISSING_PORT_COLOR : input.color;
  if (branch.renderSegments) {
    const tooltip = (span: RenderSegment) => {
      const differs = span.physicalTypeDiffers ? ` · ${input.physicalTypeLabel(span.physicalCableTypeId)}` : "";
      return translate("Diramazione · {0} · {1}{2}", [`${percent(span.startFraction)}–${percent(span.endFraction)}%`, stageLabel(span.installStatus), differs]);
    };
    nodes.push(...spans(branch.renderSegments, color, width, opacity, tooltip));
  } else {
    const dashed = branch.missingPortId ? "5 3" : connection.installStatus === "da_posare" ? "2 2" : undefined;
    nodes.push(svgNode("path", { d: branch.d, fill: "none", stroke: color, "stroke-width": width, "stroke-opacity": opacity, "stroke-dasharray": dashed, "pointer-events": "none" }));
  }
  if (branch.missingPortId && branch.points.length > 0) nodes.push(missingMark(branch.points[branch.points.length - 1]!, branch.missingPortId));
  nodes.push(...boundDots(branch.segmentMarkers, input.selected === true));
  return nodes;
}

/** The code's knock-out box and text at the router's label position, turned on a vertical run. */
export function codeLabelNode(code: string, at: { x: number; y: number; vertical: boolean }, color: string, background: string, cableTextScale: number): SvgNode {
  const box = codeLabelBox(code, cableTextScale);
  return svgNode("g", { transform: at.vertical ? `rotate(-90 ${at.x} ${at.y})` : undefined, "data-role": "cable-code", "pointer-events": "none" }, [
    svgNode("rect", { x: at.x - box.width / 2, y: at.y - box.height / 2, width: box.width, height: box.height, rx: box.radius, fill: background }),
    svgNode("text", { x: at.x, y: at.y, fill: color, "font-family": DRAWING_FONT, "font-weight": "bold", "font-size": box.fontSize, "text-anchor": "middle", "dominant-baseline": "central" }, [code]),
  ]);
}

export function renderCable(input: CableDrawInput): SvgNode {
  const { route } = input;
  const connection = route.connection;
  const selected = input.selected === true;
  const width = selected ? 4 : 2.5;
  const opacity = selected ? 1 : 0.85;
  const missing = route.fromMissingPortId !== null || route.toMissingPortId !== null;
  const color = missing ? MISSING_PORT_COLOR : input.color;
  const nodes: SvgNode[] = [];
  if (input.interactive) nodes.push(svgNode("path", { d: route.d, fill: "none", stroke: "transparent", "stroke-width": 14, "data-role": "cable", "data-connection-id": connection.id }));
  if (route.renderSegments && !missing) {
    nodes.push(...spans(route.renderSegments, color, width, opacity, (span) => spanTooltip(span, input.physicalTypeLabel)));
  } else {
    nodes.push(svgNode("path", { d: route.d, fill: "none", stroke: color, "stroke-width": width, "stroke-opacity": opacity, "stroke-dasharray": missing ? "5 3" : undefined, "pointer-events": "none" }));
  }
  if (route.fromMissingPortId && route.points.length > 0) nodes.push(missingMark(route.points[0]!, route.fromMissingPortId));
  if (route.toMissingPortId && route.points.length > 0) nodes.push(missingMark(route.points[route.points.length - 1]!, route.toMissingPortId));
  for (const branch of route.extraPaths) nodes.push(...branchNodes(branch, connection, input, width));
  nodes.push(...boundDots(route.segmentMarkers, selected));
  if (selected) nodes.push(svgNode("path", { d: route.d, fill: "none", stroke: "#facc15", "stroke-width": 1.5, "stroke-dasharray": "6 4", "pointer-events": "none" }));
  const code = typeof connection.code === "string" ? connection.code : "";
  if (input.showCode && code !== "" && route.labelPos) nodes.push(codeLabelNode(code, route.labelPos, color, input.background, input.cableTextScale));
  return svgNode("g", { "data-role": "cable-group", "data-connection-id": connection.id, opacity: input.attenuated ? 0.15 : undefined }, nodes);
}
