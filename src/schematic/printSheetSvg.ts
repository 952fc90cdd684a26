// The SVG of one printed schematic sheet: zone frames, the cables cut to the sheet's clip
// rectangles, the code labels on a white knock-out (and the tiles' extra labels), the device blocks
// in print colours, and guest captions kept off the cables and labels. Plain SVG tree, no DOM.
import type { PortTypeTable } from "../library/signalTypes";
import type { Zone } from "../model/catalogRecords";
import type { TitleBlock } from "../model/titleBlock";
import type { CableRoute } from "../router/types";
import type { Rect } from "../sheets/types";
import { svgNode, type SvgNode } from "../deviceRenderer/svgTree";
import { translate } from "../i18n";
import { blockCode, placeBlockLabel } from "../symbols/blockLabel";
import { codeLabelNode, renderCable } from "../symbols/cableSymbol";
import { placeCaption, type Rect as BoxRect } from "../symbols/placement";
import type { TextMeasurer } from "../symbols/textFit";
import { renderDeviceBlock, type BlockType } from "../symbols/deviceBlock";
import { frameStyle, printBands, zoneFrames, type FrameDevice, type ZoneFrame } from "../symbols/zoneFrames";
import { resolvedDeviceZoneKey, resolveZoneKey, type ZoneFilter } from "../utils/zones";
import type { PreparedSheet } from "./printSheets";
import { codeLabelRect, routeBoxes } from "./printRegions";

export const PLAN_CABLE_CLIP = "plan-cable-clip";
const CAPTION_FONT = "Inter, system-ui, sans-serif";
const BAND_GAP = 8;
const BAND_INSET = 2;
const WHITE = "#ffffff";
const CABLE_SEGMENT_GROWTH = 1;

export interface SheetSvgSettings {
  titleBlock: Pick<TitleBlock, "showPortAttachmentLabels" | "schematicPrintMonochromeDevices">;
  labelScale: number;
  cableTextScale: number;
  drawingTextScale: number;
  zones: readonly Zone[];
  signalTypes: PortTypeTable;
  /** The printed type of a device, at its grown size. */
  blockTypeOf: (device: PreparedSheet["content"]["devices"][number]["placed"]) => BlockType;
  measure: TextMeasurer;
  physicalTypeLabel?: (id: string | null) => string;
}

const toBox = (r: Rect): BoxRect => ({ x1: r.x, y1: r.y, x2: r.x + r.w, y2: r.y + r.h });
const zoneColor = (zones: readonly Zone[], key: string): string | null => {
  const color = zones.find((zone) => zone.id === key)?.color;
  return typeof color === "string" && color !== "" ? color : null;
};

type Shown = PreparedSheet["content"]["devices"];

function sheetFrameDevices(shown: Shown, rects: ReadonlyMap<string, Rect>, zones: readonly Zone[]): FrameDevice[] {
  return shown.map((entry) => {
    const homeKey = resolvedDeviceZoneKey(entry.device, zones);
    return { id: entry.device.id, rect: toBox(rects.get(entry.device.id)!), guest: entry.guest, homeKey, homeLabel: resolveZoneKey(homeKey, zones).label, homeColor: zoneColor(zones, homeKey) };
  });
}

/** The zone frames of a one-zone drawing with guests (before merging into bands); none otherwise. */
export function sheetZoneFrames(shown: Shown, rects: ReadonlyMap<string, Rect>, filter: ZoneFilter, zones: readonly Zone[]): ZoneFrame[] {
  if (!shown.some((entry) => entry.guest) || !filter || filter.length !== 1) return [];
  const frameDevices = sheetFrameDevices(shown, rects, zones);
  const viewed = resolveZoneKey(filter[0], zones);
  return zoneFrames({ devices: frameDevices, viewed: { key: filter[0]!, label: viewed.label, color: zoneColor(zones, filter[0]!) } });
}

/** What the SVG draws: a planned sheet, or a single page's whole view. */
export interface SheetSvgInput extends Pick<PreparedSheet, "content" | "deviceIds" | "routes" | "deviceRects" | "tile"> {
  sheet: Pick<PreparedSheet["sheet"], "viewport" | "regionKey">;
  /** Merged zone bands: gap and inset in content units (8 and 2 on plan sheets). */
  bands?: { gap: number; inset: number };
  /** The cables' clip path id when several drawings share one document (pages printed together). */
  clipId?: string;
  /** Drawn last (a single page's off-page references). */
  extra?: readonly SvgNode[];
}

/** The sheet's SVG in content units: its view box is the sheet's viewport. */
export function sheetSvg(prepared: SheetSvgInput, settings: SheetSvgSettings): SvgNode {
  const { sheet, content, tile } = prepared;
  const viewport = sheet.viewport;
  const root = (children: (SvgNode | null)[]) =>
    svgNode(
      "svg",
      { xmlns: "http://www.w3.org/2000/svg", viewBox: `${viewport.x} ${viewport.y} ${viewport.w} ${viewport.h}`, width: "100%", height: "100%", "data-pdf-vector": "true", "font-family": CAPTION_FONT },
      children,
    );
  const shown = content.devices.filter((entry) => prepared.deviceIds.has(entry.device.id));
  // A print area keeps its rectangle, even empty; a zone with nothing drawn says so.
  if (content.devices.length === 0 && !sheet.regionKey.startsWith("area:")) {
    return root([
      svgNode("text", { x: viewport.x + viewport.w / 2, y: viewport.y + viewport.h / 2, "text-anchor": "middle", "dominant-baseline": "central", "font-size": 14, fill: "#64748b" }, [translate("Nessun dispositivo in questa zona.")]),
    ]);
  }

  const clipId = prepared.clipId ?? PLAN_CABLE_CLIP;
  const clip = svgNode("clipPath", { id: clipId, clipPathUnits: "userSpaceOnUse" }, tile.clipRects.map((r) => svgNode("rect", { x: r.x, y: r.y, width: r.w, height: r.h })));
  const physical = settings.physicalTypeLabel ?? (() => "");
  const cables = prepared.routes.map((route) =>
    renderCable({ route, color: settings.signalTypes.get(route.connection.type).color, showCode: false, cableTextScale: settings.cableTextScale, background: WHITE, physicalTypeLabel: physical }),
  );
  const labels: SvgNode[] = [];
  const labelBoxes: Rect[] = [];
  const codeOf = (route: CableRoute) => (typeof route.connection.code === "string" ? route.connection.code : "");
  for (const route of prepared.routes) {
    const position = tile.labels.get(route.connection.id);
    const code = codeOf(route);
    if (!position || code === "") continue;
    const color = settings.signalTypes.get(route.connection.type).color;
    labels.push(codeLabelNode(code, position, color, WHITE, settings.cableTextScale));
    const box = codeLabelRect({ ...route, labelPos: position }, settings.cableTextScale);
    if (box) labelBoxes.push(box);
  }
  for (const extra of tile.extraLabels) {
    const route = prepared.routes.find((r) => r.connection.id === extra.cableId);
    if (!route) continue;
    labels.push(codeLabelNode(codeOf(route), extra.position, settings.signalTypes.get(route.connection.type).color, WHITE, settings.cableTextScale));
    const box = codeLabelRect({ ...route, labelPos: extra.position }, settings.cableTextScale);
    if (box) labelBoxes.push(box);
  }

  const colors = { medium: "print" as const, theme: "light" as const, monochrome: settings.titleBlock.schematicPrintMonochromeDevices === true };
  const detail = { portDots: true, portLabels: settings.titleBlock.showPortAttachmentLabels !== false, portGroupCaptions: true };
  const blocks = shown.map((entry) => {
    const type = settings.blockTypeOf(entry.placed);
    const label = placeBlockLabel(
      { width: type.width, height: type.height, rotation: entry.placed.rotation ?? 0, ports: type.ports, name: entry.device.label ?? "", code: blockCode(entry.device.uniqueCode, (type as { partNumber?: unknown }).partNumber) },
      settings.labelScale,
      settings.measure,
    );
    return renderDeviceBlock({
      id: entry.device.id,
      x: entry.placed.x,
      y: entry.placed.y,
      rotation: entry.placed.rotation ?? 0,
      type,
      label,
      guest: entry.guest,
      labelScale: settings.labelScale,
      detail,
      signalTypes: settings.signalTypes,
      colors,
      drawingTextScale: settings.drawingTextScale,
    });
  });

  // Zone frames of a one-zone drawing with guests, merged into bands where they qualify; guests of
  // a wider drawing get captions instead, kept off cables, labels and blocks.
  const frameDevices = sheetFrameDevices(shown, prepared.deviceRects, settings.zones);
  const overlays: SvgNode[] = [];
  const filter = content.drawing.filter;
  const fontSize = 9 * settings.labelScale;
  const frames = sheetZoneFrames(shown, prepared.deviceRects, filter, settings.zones);
  if (frames.length > 0) {
    const drawnFrames = printBands(frames, { view: toBox(viewport), gap: prepared.bands?.gap ?? BAND_GAP, inset: prepared.bands?.inset ?? BAND_INSET }) ?? frames;
    for (const frame of drawnFrames) {
      const style = frameStyle(frame);
      const { box, labelRect } = frame;
      overlays.push(
        svgNode("g", { "data-zone-frame": frame.kind }, [
          svgNode("rect", { x: box.x1, y: box.y1, width: box.x2 - box.x1, height: box.y2 - box.y1, rx: 12, fill: style.fill, "fill-opacity": style.fillOpacity, stroke: style.stroke, "stroke-width": 1.5, "stroke-dasharray": "6 4" }),
          svgNode("text", { x: (labelRect.x1 + labelRect.x2) / 2, y: (labelRect.y1 + labelRect.y2) / 2, fill: style.stroke, "font-weight": "bold", "font-size": fontSize, "text-anchor": "middle", "dominant-baseline": "central" }, [frame.label]),
        ]),
      );
    }
  }
  const captions: SvgNode[] = [];
  if (shown.some((entry) => entry.guest) && !(filter && filter.length === 1)) {
    const obstacles: BoxRect[] = [
      ...prepared.routes.flatMap((route) => routeBoxes({ ...route, labelPos: null }, settings.cableTextScale).map((r) => toBox({ x: r.x - CABLE_SEGMENT_GROWTH, y: r.y - CABLE_SEGMENT_GROWTH, w: r.w + 2, h: r.h + 2 }))),
      ...labelBoxes.map(toBox),
      ...frameDevices.map((device) => device.rect),
    ];
    for (const device of frameDevices) {
      if (!device.guest) continue;
      const text = device.homeLabel ?? "";
      const placed = placeCaption({ box: device.rect, text, obstacles: obstacles.filter((o) => o !== device.rect) });
      captions.push(
        svgNode("text", { x: (placed.rect.x1 + placed.rect.x2) / 2, y: (placed.rect.y1 + placed.rect.y2) / 2, fill: "#0369a1", "font-weight": "bold", "font-size": fontSize, "text-anchor": "middle", "dominant-baseline": "central", "data-role": "guest-caption" }, [text]),
      );
    }
  }

  return root([
    svgNode("defs", {}, [clip]),
    svgNode("rect", { x: viewport.x, y: viewport.y, width: viewport.w, height: viewport.h, fill: WHITE }),
    overlays.length > 0 ? svgNode("g", { "data-role": "zone-frames" }, overlays) : null,
    svgNode("g", { "clip-path": `url(#${clipId})`, "data-role": "cables" }, cables),
    svgNode("g", { "data-role": "cable-labels" }, labels),
    svgNode("g", { "data-role": "devices" }, blocks),
    captions.length > 0 ? svgNode("g", { "data-role": "guest-captions" }, captions) : null,
    prepared.extra && prepared.extra.length > 0 ? svgNode("g", { "data-role": "off-page" }, [...prepared.extra]) : null,
  ]);
}
