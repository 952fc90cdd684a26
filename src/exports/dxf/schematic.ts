// The schematic drawing: the devices in view for a zone filter at their zone positions, their
// printed (grown) blocks with name, code, ports and guest captions, and every cable laid out in
// full, fitted above the compact title block of the A3 sheet.
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { effectivePortSide, fitImageRect, portWorldPosition, rotatePointAboutCentre, rotateSide } from "../../library/portGeometry";
import { getPortTypes } from "../../library/signalTypes";
import { physicalCableTypeLabel, type PhysicalCableType, type Zone } from "../../model/catalogRecords";
import { isRecord, type Connection, type Device, type DeviceType, type Point } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import { createCableLayoutJob } from "../../router/cableLayoutCore";
import { withBlockSizes } from "../../router/blockSizes";
import { pointAtFraction } from "../../router/polyline";
import type { CableRoute } from "../../router/types";
import { fitContent } from "../../sheets/fit";
import { blockCode } from "../../symbols/blockLabel";
import { connectionSegmentBase } from "../../utils/cableSegments";
import {
  isGuestOnly,
  isVisibleInZoneFilter,
  noZoneLabel,
  positionInZoneFilter,
  resolvedDeviceZoneKey,
  rotationInZoneFilter,
  visibleConnections,
  zoneRows,
  type ZoneFilter,
} from "../../utils/zones";
import { type TextMeasure } from "../textMeasure";
import { drawingSymbols, type SchematicSymbols } from "./schematicSymbols";
import { drawRun, roundedRect } from "./shapes";
import { unionRect, type Rect } from "../../sheets/types";
import { dxfSheet, drawTitleBlock, TITLE_LINES_LAYER, TITLE_TEXTS_LAYER, zoneCountText, type PageInfo } from "./titleBlock";
import { DxfWriter, type DxfSink, type Extents, type Vertex } from "./writer";

export type DeviceTypeOf = (device: Device) => DeviceType;

export interface SchematicDxfInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  zoneFilter: ZoneFilter;
  titleBlock: TitleBlock | null | undefined;
  page?: PageInfo | null;
  zones: readonly Zone[];
  physicalCableTypes: readonly PhysicalCableType[];
  measure: TextMeasure;
  /** Routes laid out beforehand (the export router's, for the same devices and cables); else laid out here. */
  routes?: readonly CableRoute[];
  /** The schematic's symbols with `measure` by default. */
  symbols?: SchematicSymbols;
  typeOf?: DeviceTypeOf;
}

export interface SchematicViewContent {
  devices: Device[];
  connections: Connection[];
}

/**
 * The devices in view for the filter at their zone positions and rotations, and the cables with
 * both ends among them (not all ends guests), with the manual points of the filter's one zone.
 */
export function schematicViewContent(devices: readonly Device[], connections: readonly Connection[], filter: ZoneFilter, zones: readonly Zone[]): SchematicViewContent {
  const shown = devices
    .filter((device) => isVisibleInZoneFilter(device, filter))
    .map((device) => {
      const position = positionInZoneFilter(device, filter, zones);
      const rotation = rotationInZoneFilter(device, filter, zones);
      const same = position.x === device.x && position.y === device.y && rotation === (device.rotation ?? 0);
      return same ? device : { ...device, x: position.x, y: position.y, rotation };
    });
  const zoneKey = filter && filter.length === 1 ? filter[0]! : null;
  const cables = visibleConnections(devices, connections, filter).map((connection) => {
    const byZone = zoneKey && isRecord(connection.manualPointsByZone) ? connection.manualPointsByZone[zoneKey] : undefined;
    return Array.isArray(byZone) ? { ...connection, manualPoints: byZone } : connection;
  });
  return { devices: shown, connections: cables };
}

/** The zone line of the title block: the one zone's label, else the number of zones shown. */
export function schematicZoneText(devices: readonly Device[], zones: readonly Zone[], filter: ZoneFilter): string {
  const rows = zoneRows(devices, zones);
  if (filter && filter.length === 1) return rows.find((row) => row.key === filter[0])?.label ?? filter[0]!;
  return zoneCountText(filter ? filter.length : rows.length);
}

const quarter = (rotation: number) => ((Math.round(rotation / 90) % 4) + 4) % 4;

/** The block's rectangle on the page once turned (quarter turns swap its sides about the centre). */
function blockRect(device: Device, size: { width: number; height: number }): Rect {
  const turned = quarter(device.rotation ?? 0) % 2 === 1;
  const w = turned ? size.height : size.width;
  const h = turned ? size.width : size.height;
  return { x: device.x + (size.width - w) / 2, y: device.y + (size.height - h) / 2, w, h };
}

/** A caption's width in the band above or below a side: 5 + min(12, length) × 1.8 + 7. */
const captionWidth = (label: string) => 5 + Math.min(12, [...label].length) * 3 * 0.6 + 3 + 4;

function homeZoneLabel(device: Device, zones: readonly Zone[]): string {
  const key = resolvedDeviceZoneKey(device, zones);
  return zoneRows([device], zones).find((row) => row.key === key)?.label || (typeof device.zone === "string" && device.zone.trim()) || noZoneLabel();
}

function drawDevice(
  sink: DxfSink,
  device: Device,
  type: DeviceType,
  size: { width: number; height: number },
  input: SchematicDxfInput,
  symbols: SchematicSymbols,
  layers: Record<"devices" | "text" | "ports" | "frame" | "portText", string>,
  page: Rect,
  obstacles: readonly Rect[],
): void {
  const rect = blockRect(device, size);
  const rotation = device.rotation ?? 0;
  const box = { width: size.width, height: size.height };
  if (quarter(rotation) * 90 === (((rotation % 360) + 360) % 360)) sink.polyline(layers.devices, roundedRect(rect.x, rect.y, rect.w, rect.h), true);
  else {
    const corners = [
      { x: 0, y: 0 },
      { x: size.width, y: 0 },
      { x: size.width, y: size.height },
      { x: 0, y: size.height },
    ].map((corner) => {
      const turned = rotatePointAboutCentre(corner, box, rotation);
      return { x: turned.x + device.x, y: turned.y + device.y };
    });
    sink.polyline(layers.devices, corners, true);
  }
  const ports = Array.isArray(type.ports) ? type.ports : [];
  const placement = { x: device.x, y: device.y, rotation };
  const sides = ports.map((port) => ({ port, side: rotateSide(effectivePortSide(box, port), rotation), point: portWorldPosition(placement, box, port) }));

  // The name and code corridor between the port caption bands.
  const band = (side: string) => {
    const widths = sides.filter((entry) => entry.side === side).map((entry) => captionWidth(String(entry.port.label ?? "")));
    return widths.length > 0 ? Math.max(...widths) : 6;
  };
  const sideWidths = sides.filter((entry) => entry.side === "left" || entry.side === "right").map((entry) => captionWidth(String(entry.port.label ?? "")));
  const inset = sideWidths.length > 0 ? Math.max(...sideWidths) - 6 : 3;
  const top = band("top");
  const bottom = band("bottom");
  const corridor = Math.max(15, rect.h - top - bottom);
  const relaxed = Math.max(15, corridor + 8);
  const code = blockCode(device.uniqueCode, type.partNumber);
  const fitted = symbols.fitLabel(
    { name: device.label, code, width: Math.max(15, rect.w - 12 - 2 * Math.max(0, inset)), corridorHeight: corridor, relaxedHeight: relaxed, nameSize: 8, nameLine: 9, codeSize: 5, codeLine: 6, gap: 3 },
    input.measure,
  );
  const codeLine = 6 * fitted.codeScale;
  const gap = fitted.codeLines.length > 0 && fitted.nameLines.length > 0 ? 3 * fitted.gapFactor : 0;
  const textHeight = fitted.nameLines.length * 9 + gap + fitted.codeLines.length * codeLine;
  const cx = rect.x + rect.w / 2;
  let y = rect.y + top + (corridor - textHeight) / 2;
  y = Math.max(rect.y + 2, Math.min(y, rect.y + rect.h - 2 - textHeight));
  for (const line of fitted.nameLines) {
    sink.text(layers.text, cx, y + 0.72 * 9, 8, line, 0, 1);
    y += 9;
  }
  y += gap;
  for (const line of fitted.codeLines) {
    sink.text(layers.text, cx, y + 0.72 * codeLine, 5 * fitted.codeScale, line, 0, 1);
    y += codeLine;
  }

  // A rear picture's frame.
  const anchored = ports.find((port) => port.imageAnchor);
  if (anchored?.imageAnchor) {
    const frame = fitImageRect(size.width, size.height, anchored.imageAnchor.aspect);
    const corners: Vertex[] = [
      { x: frame.x, y: frame.y },
      { x: frame.x + frame.w, y: frame.y },
      { x: frame.x + frame.w, y: frame.y + frame.h },
      { x: frame.x, y: frame.y + frame.h },
    ].map((corner) => {
      const turned = rotatePointAboutCentre(corner, box, rotation);
      return { x: turned.x + device.x, y: turned.y + device.y };
    });
    sink.polyline(layers.frame, corners, true);
  }

  for (const { port, side, point } of sides) {
    sink.circle(layers.ports, point.x, point.y, 3);
    if (port.imageAnchor) continue;
    const label = String(port.label ?? "");
    if (side === "left") sink.text(layers.portText, point.x + 5, point.y, 3, label, 0, 0);
    else if (side === "right") sink.text(layers.portText, point.x - 5, point.y, 3, label, 0, 2);
    else if (side === "top") sink.text(layers.portText, point.x, point.y + 5, 3, label, 90, 2);
    else sink.text(layers.portText, point.x, point.y - 5, 3, label, 90, 0);
  }

  if (isGuestOnly(device, input.zoneFilter)) {
    const caption = `Prestito da ${homeZoneLabel(device, input.zones)}`;
    const side = symbols.captionSide({ box: rect, text: caption, ports: sides.map(({ point, side: s }) => ({ point, side: s })), obstacles, page });
    if (side === "above") sink.text(layers.text, cx, rect.y - 6, 5, caption, 0, 1);
    else if (side === "below") sink.text(layers.text, cx, rect.y + rect.h + 11, 5, caption, 0, 1);
    else if (side === "left") sink.text(layers.text, rect.x - 6, rect.y + 8, 5, caption, 0, 2);
    else sink.text(layers.text, rect.x + rect.w + 6, rect.y + 8, 5, caption, 0, 0);
  }
}

function layoutRoutes(devices: readonly Device[], connections: readonly Connection[], symbols: SchematicSymbols, typeOf: DeviceTypeOf): CableRoute[] {
  const resolver = withBlockSizes<Device>((device) => symbols.blockSize(device, typeOf(device)), (device) => typeOf(device));
  const job = createCableLayoutJob(devices, connections, resolver);
  while (!job.step(Infinity));
  return job.result ?? [];
}

/** The schematic alone (text), or drawn into a shared writer at an offset ({maxX, maxY}). */
export function schematicDxf(input: SchematicDxfInput): string;
export function schematicDxf(input: SchematicDxfInput, into: { writer: DxfSink; dx: number; dy: number }): { maxX: number; maxY: number };
export function schematicDxf(input: SchematicDxfInput, into?: { writer: DxfSink; dx: number; dy: number }): string | { maxX: number; maxY: number } {
  const symbols = input.symbols ?? drawingSymbols(input.measure);
  const typeOf = input.typeOf ?? getEffectiveDeviceTypeCached;
  const writer = into ? into.writer.offset(into.dx, into.dy) : new DxfWriter();
  const sheet = dxfSheet();
  const signalTypes = getPortTypes();
  const layers = {
    devices: writer.layer("DEVICES", "#e2e8f0"),
    text: writer.layer("TEXT-DEVICE", "#f8fafc"),
    ports: writer.layer("PORTS", "#94a3b8"),
    frame: writer.layer("IMAGE-FRAME", "#94a3b8"),
    portText: writer.layer("TEXT-PORT", "#94a3b8"),
  };
  writer.layer(TITLE_LINES_LAYER, "#ffffff");
  writer.layer(TITLE_TEXTS_LAYER, "#ffffff");
  const physicalLayer = writer.layer("CABLE-PHYSICAL-TYPE", "#a78bfa");
  for (const type of signalTypes) writer.layer(`CABLE-${type.id}`, type.color);

  const content = schematicViewContent(input.devices, input.connections, input.zoneFilter, input.zones);
  const sizes = new Map(content.devices.map((device) => [device.id, symbols.blockSize(device, typeOf(device))]));
  const routes = input.routes ?? layoutRoutes(content.devices, content.connections, symbols, typeOf);
  const rects = content.devices.map((device) => blockRect(device, sizes.get(device.id)!));
  const points = routes.flatMap((route) => [...route.points, ...route.extraPaths.flatMap((path) => path.points)]);
  const box = unionRect(rects, points) ?? { x: 0, y: 0, w: 1, h: 1 };

  // Drawn in content units through the fit: content coordinates and sizes scaled onto the sheet.
  const fitted = fitContent({ w: box.w, h: box.h }, sheet.drawingFrame, 5);
  const local = writer.transformed({ scale: fitted.scale, dx: fitted.x - box.x * fitted.scale, dy: fitted.y - box.y * fitted.scale });
  const page = { x: box.x, y: box.y, w: box.w, h: box.h };
  content.devices.forEach((device, i) => {
    // The other blocks matter only to a guest's caption.
    const obstacles = isGuestOnly(device, input.zoneFilter) ? rects.filter((_, j) => j !== i) : [];
    drawDevice(local, device, typeOf(device), sizes.get(device.id)!, input, symbols, layers, page, obstacles);
  });
  const identity = (point: Point) => point;
  for (const route of routes) {
    const connection = route.connection;
    const signal = signalTypes.get(connection.type);
    const layer = local.layer(`CABLE-${connection.type}`, signal.color);
    const base = connectionSegmentBase(connection);
    const common = {
      layer,
      hops: route.hopPoints,
      base,
      cableStatus: typeof connection.installStatus === "string" ? connection.installStatus : "",
      physicalTypeLayer: physicalLayer,
      physicalTypeLabel: (id: string | null) => physicalCableTypeLabel(input.physicalCableTypes, id),
      map: identity,
    };
    drawRun(local, { ...common, points: route.points, segments: connection.segments });
    const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
    for (const path of route.extraPaths) {
      const branch = branches.find((entry) => isRecord(entry) && (entry.id === path.branchId || (!entry.id && entry.deviceId === path.deviceId && entry.portId === path.portId)));
      drawRun(local, { ...common, hops: [], points: path.points, segments: branch?.segments });
    }
    if (connection.code) {
      const at = route.labelPos ?? pointAtFraction(route.points, 0.5);
      local.text(layer, at.x, at.y - 3, 4, connection.code, 0, 0);
    }
  }

  drawTitleBlock(writer, { titleBlock: input.titleBlock, zoneText: schematicZoneText(input.devices, input.zones, input.zoneFilter), page: input.page, measure: input.measure });
  if (into) return { maxX: into.dx + sheet.pageWidth, maxY: into.dy + sheet.pageHeight };
  const extents: Extents = { x1: 0, y1: 0, x2: sheet.pageWidth, y2: sheet.pageHeight };
  return (writer as DxfWriter).toText(extents);
}
