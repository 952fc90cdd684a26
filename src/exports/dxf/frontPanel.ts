// The switch front panels: each switch's main ports in banks and rows with their status, label
// and peer, the other sides below, the panels stacked and fitted on the A3 sheet.
import { translate } from "../../i18n";
import { frontPanelGroups, portBlocks, portRowsDefault } from "../../library/deviceDrawing";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Connection, Device, DeviceType, Port } from "../../model/records";
import type { TitleBlock } from "../../model/titleBlock";
import { fitContent } from "../../sheets/fit";
import { isSwitchType, panelPorts, portLinkIndex, portStatus, PORT_STATUS_STYLES, type PortStatus } from "../../utils/switchPorts";
import { shortenToWidth, type TextMeasure } from "../textMeasure";
import { DxfRecorder } from "./recorder";
import { roundedRect } from "./shapes";
import { dxfSheet, drawTitleBlock, zoneCountText, type PageInfo } from "./titleBlock";
import { DxfWriter, type DxfSink, type Extents } from "./writer";

const SQUARE = 8;
const COLUMN_STEP = 10;
const ROW_STEP = 20.8;
const TEXT_HEIGHT = 2.4;
const TEXT_STEP = 3.2;
const PANEL_GAP = 16;
const MIN_PANEL_WIDTH = 40;
const PER_ROW = 24;
const PEER_FONT = "400 2.4px system-ui, sans-serif";

export type DeviceTypeOf = (device: Device) => DeviceType;

export interface FrontPanelDxfInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  titleBlock: TitleBlock | null | undefined;
  zoneText?: string;
  page?: PageInfo | null;
  measure: TextMeasure;
  typeOf?: DeviceTypeOf;
}

function sideName(side: string): string {
  if (side === "top") return translate("Sopra");
  if (side === "bottom") return translate("Sotto");
  if (side === "left") return translate("Sinistra");
  return side === "right" ? translate("Destra") : side;
}

/** The switches of the list, in its order. */
export function switchesOf(devices: readonly Device[], typeOf: DeviceTypeOf = getEffectiveDeviceTypeCached): Device[] {
  return devices.filter((device) => isSwitchType(typeOf(device)));
}

/** Draws the panels from (0, 0) in content units; answers their extent. */
export function drawFrontPanels(sink: DxfSink, input: FrontPanelDxfInput): { width: number; height: number } {
  const typeOf = input.typeOf ?? getEffectiveDeviceTypeCached;
  const byId = new Map(input.devices.map((device) => [device.id, device]));
  const links = portLinkIndex(input.connections);
  const typeOfId = (id: string) => {
    const device = byId.get(id);
    return device ? typeOf(device) : null;
  };
  const header = sink.layer("TEXT-PANEL-HEADER", "#f8fafc");
  const portText = sink.layer("TEXT-PANEL-PORT", "#cbd5e1");
  const statusLayer = (status: PortStatus) => sink.layer(`PANEL-PORT-${status.toUpperCase()}`, PORT_STATUS_STYLES[status].fill);
  let y = 0;
  let width = 0;
  const switches = switchesOf(input.devices, typeOf);
  switches.forEach((device, index) => {
    if (index > 0) y += PANEL_GAP;
    const type = typeOf(device);
    const ports = panelPorts(type.ports ?? []);
    const partNumber = (typeof device.customPartNumber === "string" && device.customPartNumber) || type.partNumber || "";
    sink.text(header, 0, y - 2, 4, partNumber ? `${device.label} — ${partNumber}` : device.label);
    let panelWidth = MIN_PANEL_WIDTH;
    const drawPort = (port: Port, x: number, top: number) => {
      const status = portStatus(device, type, port, links, typeOfId);
      sink.polyline(statusLayer(status), roundedRect(x, top, SQUARE, SQUARE, 0), true);
      const cx = x + SQUARE / 2;
      sink.text(portText, cx, top + SQUARE + TEXT_STEP, TEXT_HEIGHT, port.label, 0, 1);
      const link = links.get(device.id)?.get(port.id);
      const peer = link?.peerDeviceId ? byId.get(link.peerDeviceId) : undefined;
      if (peer) sink.text(portText, cx, top + SQUARE + 2 * TEXT_STEP, TEXT_HEIGHT, shortenToWidth(peer.label, 24, PEER_FONT, input.measure), 0, 1);
      panelWidth = Math.max(panelWidth, x + SQUARE);
    };
    const groups = frontPanelGroups(ports);
    const rows = portRowsDefault(ports);
    let rowTop = y + 10;
    for (const columns of portBlocks(groups.mainPorts, rows, PER_ROW)) {
      if (columns.length === 0) continue;
      const bankRows = Math.max(...columns.map((column) => column.length));
      columns.forEach((column, c) => column.forEach((port, r) => drawPort(port, c * COLUMN_STEP, rowTop + r * ROW_STEP)));
      rowTop += bankRows * ROW_STEP;
    }
    for (const { side, ports: sidePorts } of groups.otherSides) {
      sink.text(portText, 0, rowTop + 2.6, 2.6, sideName(side).toUpperCase());
      sidePorts.forEach((port, i) => drawPort(port, i * COLUMN_STEP, rowTop + 4));
      rowTop += 4 + ROW_STEP;
    }
    width = Math.max(width, panelWidth);
    y = rowTop;
  });
  return { width, height: Math.max(0, y) };
}

/** The front panels alone (text), or drawn into a shared writer at an offset ({maxX, maxY}). */
export function frontPanelDxf(input: FrontPanelDxfInput): string;
export function frontPanelDxf(input: FrontPanelDxfInput, into: { writer: DxfSink; dx: number; dy: number }): { maxX: number; maxY: number };
export function frontPanelDxf(input: FrontPanelDxfInput, into?: { writer: DxfSink; dx: number; dy: number }): string | { maxX: number; maxY: number } {
  const writer = into ? into.writer.offset(into.dx, into.dy) : new DxfWriter();
  const sheet = dxfSheet();
  const recorder = new DxfRecorder();
  // The headers sit above each panel's top: the stack starts 6 higher.
  const size = drawFrontPanels(recorder.offset(0, 6), input);
  const fitted = fitContent({ w: size.width, h: size.height + 6 }, sheet.drawingFrame, 5);
  recorder.replay(writer, fitted.scale, fitted.x, fitted.y);
  const zoneText = input.zoneText ?? zoneCountText(new Set(switchesOf(input.devices, input.typeOf).map((device) => device.zoneId || device.zone || "")).size);
  drawTitleBlock(writer, { titleBlock: input.titleBlock, zoneText, page: input.page, measure: input.measure });
  if (into) return { maxX: into.dx + sheet.pageWidth, maxY: into.dy + sheet.pageHeight };
  const extents: Extents = { x1: 0, y1: 0, x2: sheet.pageWidth, y2: sheet.pageHeight };
  return (writer as DxfWriter).toText(extents);
}
