// What a typed value of a device type's field becomes: the commit rules shared by every form that
// edits a type or a placed device's own ports. Each commit answers the value to write, or null when
// the typed text changes nothing (the field then shows the stored value again).
import { parseNumber } from "../i18n/numbers";
import { timeId } from "../model/ids";
import type { DeviceType, Port, PortSide } from "../model/records";
import { readableTextColor } from "./colors";
import { offsetForNewPort, redistributePortOffsets } from "./portGeometry";

export const MIN_BLOCK_SIZE = 30;
export const DEFAULT_FILL = "#334155";
export const DEFAULT_BORDER = "#ffffff";
export const BORDER_WIDTH = { min: 0, max: 8, step: 0.5, shown: 1 } as const;
export const PORT_ROWS_ARROWS = { min: 1, max: 8, step: 1 } as const;

function typedNumber(text: string): number | null {
  const plain = parseNumber(text);
  return plain === "" ? null : Number(plain);
}

/** Schematic width or height: whole, at least 30; null (restore the old value) for a non-number. */
export function commitBlockSize(text: string): number | null {
  const n = typedNumber(text);
  return n === null ? null : Math.max(MIN_BLOCK_SIZE, Math.round(n));
}

/** Rack units: rounded, at least 0; empty, non-number or the current value write nothing. */
export function commitRackUnits(text: string, current: number | undefined): number | null {
  const n = typedNumber(text);
  if (n === null) return null;
  const ru = Math.max(0, Math.round(n));
  return ru === (current ?? 0) ? null : ru;
}

export type MeasureCommit = { kind: "set"; value: number } | { kind: "remove" } | { kind: "ignore" };

/** Millimetres and watts, at least 0: an empty field removes the member, a non-number is ignored. */
export function commitMeasure(text: string): MeasureCommit {
  if (text.trim() === "") return { kind: "remove" };
  const n = typedNumber(text);
  return n === null ? { kind: "ignore" } : { kind: "set", value: Math.max(0, n) };
}

export const PHYSICAL_FIELDS = ["physicalWidthMm", "physicalHeightMm", "physicalDepthMm"] as const;
export type PhysicalField = (typeof PHYSICAL_FIELDS)[number];

/** A racked type shows only its rack width; any other all three measures. */
export function shownPhysicalFields(ru: number | undefined): readonly PhysicalField[] {
  return (ru ?? 0) > 0 ? ["physicalWidthMm"] : PHYSICAL_FIELDS;
}

/** Port rows: whole, at least 1; below 1 or a non-number is ignored. */
export function commitPortRows(text: string): number | null {
  const n = typedNumber(text);
  if (n === null) return null;
  const rows = Math.round(n);
  return rows >= 1 ? rows : null;
}

/** A port's offset along its side: clamped to 0..1; null for a non-number. */
export function commitOffset(text: string): number | null {
  const n = typedNumber(text);
  return n === null ? null : Math.min(1, Math.max(0, n));
}

/** Border thickness: 0..8 on the half step. */
export function commitBorderWidth(text: string): number | null {
  const n = typedNumber(text);
  if (n === null) return null;
  return Math.min(BORDER_WIDTH.max, Math.max(BORDER_WIDTH.min, Math.round(n / BORDER_WIDTH.step) * BORDER_WIDTH.step));
}

/** The value an arrow key gives: one step up or down, kept within the bounds. */
export function stepValue(value: number, direction: 1 | -1, step: number, min: number, max: number): number {
  const next = Math.round((value + direction * step) / step) * step;
  return Math.min(max, Math.max(min, next));
}

export const fillColor = (type: Pick<DeviceType, "color">): string => (typeof type.color === "string" && type.color !== "" ? type.color : DEFAULT_FILL);

/** The text colour shown, and whether it is the automatic one. */
export function textColorOf(type: Pick<DeviceType, "color" | "textColor">): { color: string; auto: boolean } {
  if (typeof type.textColor === "string" && type.textColor !== "") return { color: type.textColor, auto: false };
  return { color: readableTextColor(fillColor(type)), auto: true };
}

export const borderColorOf = (type: Pick<DeviceType, "borderColor">): string =>
  typeof type.borderColor === "string" && type.borderColor.startsWith("#") ? type.borderColor : DEFAULT_BORDER;

export const borderWidthOf = (type: Pick<DeviceType, "borderWidth">): number =>
  typeof type.borderWidth === "number" && Number.isFinite(type.borderWidth) ? type.borderWidth : BORDER_WIDTH.shown;

/** Picking the selected icon again clears it. */
export const pickIcon = (current: string | undefined, picked: string): string | undefined => (current === picked ? undefined : picked);

// The port list.

export const PORT_SIDES: readonly PortSide[] = ["top", "right", "bottom", "left"];
const SPEED_SIGNALS: ReadonlySet<string> = new Set(["lan", "dante"]);
export const PORT_SPEEDS = ["10/100M", "1G", "2.5G", "5G", "10G", "HDBaseT"] as const;
export const POE_CLASSES = ["PoE", "PoE+", "PoE++", "PoE Ultra", "Passivo"] as const;
export const POE_DIRECTIONS = ["out", "in"] as const;

/** Ports grouped by side, in the order top, right, bottom, left, each with its list indexes. */
export function portGroups(ports: readonly Port[]): { side: PortSide; indexes: number[] }[] {
  return PORT_SIDES.map((side) => ({ side, indexes: ports.flatMap((port, index) => (port.side === side ? [index] : [])) }));
}

/** The side's offsets spread in list order (0.08 to 0.92); a side needs two ports. */
export function distributeSide(ports: readonly Port[], side: PortSide): Port[] | null {
  return ports.filter((port) => port.side === side).length >= 2 ? redistributePortOffsets(ports, side) : null;
}

export function newPort(ports: readonly Port[], now: number = Date.now()): Port {
  return { id: timeId("custom-port", now), label: `P${ports.length + 1}`, type: "any", side: "right", offset: offsetForNewPort(ports, "right") };
}

/** The port moved to another side, with the offset for a new port there. */
export function changePortSide(ports: readonly Port[], index: number, side: PortSide): Port[] {
  const port = ports[index];
  if (!port || port.side === side) return ports.slice();
  const others = ports.filter((_, i) => i !== index);
  const next = ports.slice();
  next[index] = { ...port, side, offset: offsetForNewPort(others, side) };
  return next;
}

/** A changed signal type drops the members the new type does not take. */
export function changePortType(port: Port, type: string): Port {
  const next: Port = { ...port, type };
  if (!SPEED_SIGNALS.has(type)) {
    delete next.speed;
    delete next.poeClass;
    delete next.poeDirection;
  }
  delete next.connector;
  return next;
}

/** The port with a member set, or removed when the value is empty; no class means no direction. */
export function setPortMember(port: Port, member: "speed" | "poeClass" | "poeDirection" | "connector", value: string): Port {
  const next: Port = { ...port };
  if (value === "") delete next[member];
  else next[member] = value;
  if (member === "poeClass" && value === "") delete next.poeDirection;
  return next;
}

export const portTakesSpeed = (port: Pick<Port, "type">): boolean => SPEED_SIGNALS.has(port.type);
export const portTakesDirection = (port: Pick<Port, "type" | "poeClass">): boolean => portTakesSpeed(port) && typeof port.poeClass === "string" && port.poeClass !== "";
export const canRemovePort = (ports: readonly Port[]): boolean => ports.length > 1;
