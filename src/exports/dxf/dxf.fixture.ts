// Small projects for the DXF tests: device types of our own, a fixed text measure, simple symbols
// and the parsed read-back of a written file.
import DxfParser from "dxf-parser";
import type { Connection, Device, DeviceType, Port, PortSide } from "../../model/records";
import type { TextMeasure } from "../textMeasure";
import type { SchematicSymbols } from "./schematicSymbols";

/** Half the font size per character. */
export const fixedMeasure: TextMeasure = (text, font) => [...text].length * Number(/([\d.]+)px/.exec(font)?.[1] ?? 10) * 0.5;

export function port(id: string, side: PortSide, offset: number, type = "lan", extra: Partial<Port> = {}): Port {
  return { id, label: id, type, side, offset, ...extra };
}

export function deviceType(id: string, fields: Partial<DeviceType> = {}): DeviceType {
  return { id, name: id, width: 120, height: 60, color: "#3b82f6", partNumber: `PN-${id}`, ports: [], ...fields };
}

export function typeLookup(types: readonly DeviceType[]): (device: Device) => DeviceType {
  const byId = new Map(types.map((type) => [type.id, type]));
  return (device) => byId.get(device.typeId) ?? { id: device.typeId, name: device.typeId, ports: [], unresolved: true };
}

export function device(id: string, typeId: string, fields: Partial<Device> = {}): Device {
  return { id, typeId, label: id.toUpperCase(), x: 0, y: 0, ...fields };
}

export function connection(id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection {
  const [fromDeviceId, fromPortId] = from.split(".");
  const [toDeviceId, toPortId] = to.split(".");
  return { id, fromDeviceId: fromDeviceId!, fromPortId: fromPortId!, toDeviceId: toDeviceId!, toPortId: toPortId!, type: "lan", code: id.toUpperCase(), ...fields };
}

/** Blocks at their type's size; the name on one line, the code on another; captions above. */
export const plainSymbols: SchematicSymbols = {
  blockSize: (_device, type) => ({ width: type.width ?? 120, height: type.height ?? 60 }),
  fitLabel: (request) => ({ nameLines: request.name ? [request.name] : [], codeLines: request.code ? [request.code] : [], codeScale: 1, gapFactor: 1 }),
  captionSide: () => "above",
};

export interface ParsedEntity {
  type: string;
  layer: string;
  lineType?: string;
  shape?: boolean;
  vertices?: { x: number; y: number; bulge?: number }[];
  center?: { x: number; y: number };
  radius?: number;
  startPoint?: { x: number; y: number };
  text?: string;
  textHeight?: number;
  rotation?: number;
  halign?: number;
}

export interface Parsed {
  header: Record<string, unknown>;
  layers: Record<string, { colorIndex: number }>;
  lineTypes: Record<string, { description: string; pattern?: number[] }>;
  entities: ParsedEntity[];
}

export function readDxf(text: string): Parsed {
  const parsed = new DxfParser().parseSync(text) as unknown as {
    header: Record<string, unknown>;
    tables: { layer: { layers: Parsed["layers"] }; lineType: { lineTypes: Parsed["lineTypes"] } };
    entities: ParsedEntity[];
  };
  return { header: parsed.header, layers: parsed.tables.layer.layers, lineTypes: parsed.tables.lineType.lineTypes, entities: parsed.entities };
}

export const texts = (parsed: Parsed, layer?: string) => parsed.entities.filter((entity) => entity.type === "TEXT" && (!layer || entity.layer === layer));
