// The rack drawing: every rack in segments of at most 20 units, a schematic column beside a
// proportional front elevation, at a fixed scale on the A3 sheet.
import { translate } from "../../i18n";
import { effectiveRackAccessoryType } from "../../library/accessoryTypes";
import { RACK_UNIT_MM } from "../../library/deviceDrawing";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Rack } from "../../model/catalogRecords";
import type { Device, DeviceType, RackAccessory } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import { DEFAULT_RACK_UNITS, deviceRackUnits } from "../../utils/racks";
import { shortenToWidth, type TextMeasure } from "../textMeasure";
import { roundedRect } from "./shapes";
import { dxfSheet, drawTitleBlock, zoneCountText, type PageInfo } from "./titleBlock";
import { DxfWriter, type DxfSink, type Extents } from "./writer";

export const RACK_WIDTH_MM = 482.6;
const RAIL_MM = (RACK_WIDTH_MM - 450) / 2;
const SEGMENT_UNITS = 20;
const COLUMN_WIDTH = 100;
const MISSING_DEVICE_COLOR = "#64748b";
const UNKNOWN_ACCESSORY_COLOR = "#57534e";

export type DeviceTypeOf = (device: Device) => DeviceType;

export interface RackDxfInput {
  racks: readonly Rack[];
  devices: readonly Device[];
  accessories: readonly RackAccessory[];
  titleBlock: TitleBlock | null | undefined;
  zoneText?: string;
  page?: PageInfo | null;
  measure: TextMeasure;
  typeOf?: DeviceTypeOf;
}

/** The scale every rack is drawn at: 20 units and their margins fill the drawing frame's height. */
export function rackDrawingScale(): number {
  return Math.min(1, dxfSheet().drawingFrame.h / (SEGMENT_UNITS * RACK_UNIT_MM + 80));
}

export interface RackSegment {
  first: number;
  last: number;
}

/** U1–U20, U21–U40, … up to the rack's height. */
export function rackSegments(totalU: number): RackSegment[] {
  const units = Math.max(1, Math.floor(totalU));
  const segments: RackSegment[] = [];
  for (let first = 1; first <= units; first += SEGMENT_UNITS) segments.push({ first, last: Math.min(units, first + SEGMENT_UNITS - 1) });
  return segments;
}

const rackUnitsOf = (rack: Rack) => (typeof rack.totalU === "number" && rack.totalU >= 1 ? Math.floor(rack.totalU) : DEFAULT_RACK_UNITS);

interface RackItem {
  position: number;
  ru: number;
  column: "full" | "left" | "right";
  label: string;
  color: string;
}

function hexDigits(color: string): string {
  const match = /^#?([0-9a-f]{6}|[0-9a-f]{3})$/i.exec(color.trim());
  return match ? match[1]!.toUpperCase() : "UNKNOWN";
}

function rackItems(rack: Rack, input: RackDxfInput): RackItem[] {
  const typeOf = input.typeOf ?? getEffectiveDeviceTypeCached;
  const items: RackItem[] = [];
  const column = (value: unknown) => (value === "left" || value === "right" ? value : "full");
  for (const accessory of input.accessories) {
    if (accessory.rackId !== rack.id || typeof accessory.rackPosition !== "number") continue;
    const type = effectiveRackAccessoryType(accessory);
    const label = (typeof accessory.label === "string" && accessory.label.trim()) || type?.name || accessory.typeId;
    items.push({ position: accessory.rackPosition, ru: Math.max(1, Number(accessory.ru) || 1), column: column(accessory.rackColumn), label, color: type?.color || UNKNOWN_ACCESSORY_COLOR });
  }
  for (const device of input.devices) {
    if (device.rackId !== rack.id || device.containerId || typeof device.rackPosition !== "number") continue;
    const type = typeOf(device);
    const missing = type.unresolved === true;
    const { ru } = deviceRackUnits(device, new Map([[device.typeId, type]]));
    items.push({
      position: device.rackPosition,
      ru: Math.max(1, ru),
      column: column(device.rackColumn),
      label: device.label,
      color: missing ? MISSING_DEVICE_COLOR : (typeof device.customColor === "string" && device.customColor) || type.color || MISSING_DEVICE_COLOR,
    });
  }
  return items;
}

function rackHeader(rack: Rack, segment: RackSegment, several: boolean, units: number): string {
  const zone = typeof rack.zone === "string" ? rack.zone.trim() : "";
  if (several) {
    return zone
      ? translate("{0} (U{1}-U{2}) — {3}U totali — Zona: {4}", [rack.name, segment.first, segment.last, units, zone])
      : translate("{0} (U{1}-U{2}) — {3}U totali", [rack.name, segment.first, segment.last, units]);
  }
  return zone ? translate("{0} — {1}U — Zona: {2}", [rack.name, units, zone]) : `${rack.name} — ${units}U`;
}

/** Draws every rack from (0, 0); answers the content's extent. */
export function drawRacks(sink: DxfSink, input: RackDxfInput): { width: number; height: number } {
  const s = rackDrawingScale();
  const unit = RACK_UNIT_MM * s;
  const schemaFrame = sink.layer("RACK-SCHEMA-FRAME", "#94a3b8");
  const schemaText = sink.layer("TEXT-RACK-SCHEMA", "#e2e8f0");
  const cadFrame = sink.layer("RACK-CAD-FRAME", "#94a3b8");
  const cadText = sink.layer("TEXT-RACK-CAD", "#e2e8f0");
  const header = sink.layer("TEXT-RACK-HEADER", "#f8fafc");
  const font = "400 4px system-ui, sans-serif";
  let x = 0;
  let width = 0;
  let height = 0;
  input.racks.forEach((rack, rackIndex) => {
    if (rackIndex > 0) x += 30;
    const units = rackUnitsOf(rack);
    const segments = rackSegments(units);
    const items = rackItems(rack, input);
    segments.forEach((segment, index) => {
      if (index > 0) x += 20;
      const topMargin = (index === 0 ? 40 : 4) * s;
      const bottomMargin = (index === segments.length - 1 ? 40 : 4) * s;
      const top = 12;
      const unitsTop = top + topMargin;
      const count = segment.last - segment.first + 1;
      const elevationHeight = topMargin + count * unit + bottomMargin;
      sink.text(header, x, 9, 5, rackHeader(rack, segment, segments.length > 1, units));
      // The schematic column.
      sink.polyline(schemaFrame, roundedRect(x, unitsTop, COLUMN_WIDTH, count * unit, 0), true);
      // The elevation: caps, rails and the outer frame.
      const ex = x + COLUMN_WIDTH + 20;
      const outer = RACK_WIDTH_MM * s;
      const rail = RAIL_MM * s;
      sink.polyline(cadFrame, roundedRect(ex, top, outer, topMargin, 0), true);
      sink.polyline(cadFrame, roundedRect(ex, unitsTop + count * unit, outer, bottomMargin, 0), true);
      sink.polyline(cadFrame, roundedRect(ex, unitsTop, rail, count * unit, 0), true);
      sink.polyline(cadFrame, roundedRect(ex + outer - rail, unitsTop, rail, count * unit, 0), true);
      sink.polyline(cadFrame, roundedRect(ex, top, outer, elevationHeight, 0), true);
      for (const item of items) {
        if (item.position < segment.first || item.position > segment.last) continue;
        const layer = sink.layer(`RACK-ITEM-${hexDigits(item.color)}`, item.color);
        const y = unitsTop + (item.position - segment.first) * unit;
        const h = Math.min(item.ru, segment.last - item.position + 1) * unit;
        const half = item.column !== "full";
        const cx = x + (item.column === "right" ? COLUMN_WIDTH / 2 : 0);
        const cw = half ? COLUMN_WIDTH / 2 : COLUMN_WIDTH;
        sink.polyline(layer, roundedRect(cx, y, cw, h, 0), true);
        const prefix = `U${item.position} `;
        sink.text(schemaText, cx + 1.5, y + h / 2 + 1.4, 4, shortenToWidth(prefix + item.label, cw - 3, font, input.measure));
        const inner = outer - 2 * rail;
        const ix = ex + rail + (item.column === "right" ? inner / 2 : 0);
        const iw = half ? inner / 2 : inner;
        sink.polyline(layer, roundedRect(ix, y, iw, h, 0), true);
        sink.text(cadText, ix + iw / 2, y + h / 2 + 1.4 * s, 4 * s, item.label, 0, 1);
      }
      x = ex + outer;
      width = Math.max(width, x);
      height = Math.max(height, top + elevationHeight);
    });
  });
  return { width, height };
}

/** The rack drawing alone (text), or drawn into a shared writer at an offset ({maxX, maxY}). */
export function rackDxf(input: RackDxfInput): string;
export function rackDxf(input: RackDxfInput, into: { writer: DxfSink; dx: number; dy: number }): { maxX: number; maxY: number };
export function rackDxf(input: RackDxfInput, into?: { writer: DxfSink; dx: number; dy: number }): string | { maxX: number; maxY: number } {
  const writer = into ? into.writer.offset(into.dx, into.dy) : new DxfWriter();
  const sheet = dxfSheet();
  const origin = sheet.drawingFrame;
  const size = drawRacks(writer.offset(origin.x, origin.y), input);
  drawTitleBlock(writer, { titleBlock: input.titleBlock, zoneText: input.zoneText ?? zoneCount(input.racks), page: input.page, measure: input.measure });
  const maxX = Math.max(sheet.pageWidth, origin.x + size.width);
  const maxY = Math.max(sheet.pageHeight, origin.y + size.height);
  if (into) return { maxX: into.dx + maxX, maxY: into.dy + maxY };
  const extents: Extents = { x1: 0, y1: 0, x2: maxX, y2: maxY };
  return (writer as DxfWriter).toText(extents);
}

function zoneCount(racks: readonly Rack[]): string {
  const zones = new Set(racks.map((rack) => (typeof rack.zone === "string" ? rack.zone.trim() : "")).filter((zone) => zone !== ""));
  return zoneCountText(zones.size);
}
