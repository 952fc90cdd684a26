// The I/O mapping view's rules besides the port status (switchPorts.ts): where a bank's port labels
// go and what they say, the switch-port patch of a VLAN choice, which jacks a drag may end on,
// what a release does, the connection picker's rows, the status override over the device's own
// ports, the recently unplugged list and the VLAN editor's defaults. The view dispatches what
// these answer.
import { translate, translatePlural } from "../i18n";
import { frontPanelGroups, portBlocks, portRowsDefault } from "../library/deviceDrawing";
import { arePortsCompatible, cableSignalType } from "../library/signalTypes";
import { sheetGeometry } from "../sheets/geometry";
import type { Vlan } from "../model/catalogRecords";
import type { AnyRecord, Connection, Device, Port } from "../model/records";
import { findRestorableCable, type DetachedCable } from "./detachedCables";
import { portKey } from "./endpoints";
import type { PortLink } from "./switchPorts";

export type PortLabelMode = "name" | "code" | "cable" | "poe";
export const PORT_LABEL_MODES: readonly PortLabelMode[] = ["name", "code", "cable", "poe"];
export type IoSubView = "panel" | "vlan";

/** A peer text is at most this long; a longer one keeps 13 characters and "…". */
export const PEER_TEXT_MAX = 14;
export const UNPLUGGED_LIMIT = 30;
/** A release within this many pixels of the press, on the same port, is a click. */
export const CLICK_SLOP_PX = 4;

export function cutPeerText(text: string): string {
  const chars = Array.from(text);
  return chars.length > PEER_TEXT_MAX ? `${chars.slice(0, PEER_TEXT_MAX - 1).join("")}…` : text;
}

/** Where a bank's label goes for a jack in row `row` of `rows`: above in the first (or only), below in the last, none between. */
export function labelPlacement(row: number, rows: number): "above" | "below" | null {
  if (row === 0 || rows <= 1) return "above";
  return row === rows - 1 ? "below" : null;
}

export interface PeerFacts {
  label: string;
  uniqueCode?: unknown;
  partNumber?: unknown;
  cableCode?: unknown;
  /** Watts the peer draws on this link. */
  watts: number;
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** The jack's peer text for the label mode, cut at 14 characters; empty for a free port or 0 W. */
export function peerText(mode: PortLabelMode, peer: PeerFacts | null): string {
  if (!peer) return "";
  let value: string;
  if (mode === "name") value = peer.label;
  else if (mode === "code") value = text(peer.uniqueCode) || text(peer.partNumber);
  else if (mode === "cable") value = text(peer.cableCode);
  else value = peer.watts > 0 ? `${Math.round(peer.watts * 10) / 10}W` : "";
  return cutPeerText(value);
}

/** The switch-port patch for a VLAN choice: trunk stays trunk, a VLAN makes access, clearing keeps the mode. */
export function vlanPortPatch(record: AnyRecord | null | undefined, vlanId: string | null): { mode: string; untaggedVlanId: string | null } {
  const mode = typeof record?.mode === "string" ? record.mode : "";
  if (mode === "trunk") return { mode, untaggedVlanId: vlanId };
  return { mode: vlanId !== null ? "access" : mode, untaggedVlanId: vlanId };
}

export interface JackRef {
  deviceId: string;
  portId: string;
  /** The port's signal type. */
  type: string;
}

/** Another port, free and compatible with the pressed one. */
export function isValidTarget(origin: JackRef, target: JackRef, used: ReadonlySet<string>): boolean {
  if (origin.deviceId === target.deviceId && origin.portId === target.portId) return false;
  return !used.has(portKey(target.deviceId, target.portId)) && arePortsCompatible(origin.type, target.type);
}

export type ReleaseOutcome =
  | { kind: "click" }
  | { kind: "repatch"; connectionId: string; end: "from" | "to"; deviceId: string; portId: string; signalType: string }
  | { kind: "branchEnd" }
  | { kind: "reattach"; connection: Connection }
  | { kind: "codeClash"; code: string }
  | { kind: "newCable"; from: JackRef; to: JackRef }
  | { kind: "nothing" }
  | { kind: "picker" };

export interface ReleaseInput {
  origin: JackRef;
  /** The cable end at the pressed port, if one ends there. */
  originLink: PortLink | null;
  /** The jack under the pointer on release; null for empty space. */
  target: JackRef | null;
  distancePx: number;
  used: ReadonlySet<string>;
  connections: readonly Connection[];
  detached: readonly DetachedCable[];
  /** The signal type of the port at the cable's other end. */
  otherEndType: string | null;
}

/**
 * What releasing a dragged jack does: a click on the same port within 4 px; on a valid port a
 * re-patch of the pressed end, else a re-attachment of a cable unplugged from one of the two ports
 * (refused with its code when that code is taken), else a new cable; nothing on an invalid port;
 * the picker elsewhere. A branch end has no `from` or `to` to move: refused.
 */
export function releaseOutcome(input: ReleaseInput): ReleaseOutcome {
  const { origin, target } = input;
  if (!target) return { kind: "picker" };
  if (target.deviceId === origin.deviceId && target.portId === origin.portId) return input.distancePx <= CLICK_SLOP_PX ? { kind: "click" } : { kind: "nothing" };
  if (!isValidTarget(origin, target, input.used)) return { kind: "nothing" };
  const link = input.originLink;
  if (link) {
    if (typeof link.end === "number") return { kind: "branchEnd" };
    const signalType = cableSignalType(target.type, input.otherEndType ?? target.type);
    return { kind: "repatch", connectionId: link.connection.id, end: link.end, deviceId: target.deviceId, portId: target.portId, signalType };
  }
  const restorable = findRestorableCable(input.detached, input.connections, origin, target);
  if (restorable?.ok === false) return { kind: "codeClash", code: restorable.code };
  if (restorable?.ok) return { kind: "reattach", connection: restorable.connection };
  return { kind: "newCable", from: origin, to: target };
}

export interface PickerRow {
  deviceId: string;
  portId: string;
  deviceLabel: string;
  portLabel: string;
  type: string;
}

/** Every free port of every other device compatible with the origin, filtered by "device port" containing the query. */
export function pickerRows(origin: JackRef, devices: readonly Device[], portsOf: (device: Device) => readonly Port[], used: ReadonlySet<string>, query: string): PickerRow[] {
  const needle = query.trim().toLowerCase();
  const rows: PickerRow[] = [];
  for (const device of devices) {
    if (device.id === origin.deviceId) continue;
    for (const port of portsOf(device)) {
      if (used.has(portKey(device.id, port.id)) || !arePortsCompatible(origin.type, port.type)) continue;
      if (needle !== "" && !`${device.label} ${port.label}`.toLowerCase().includes(needle)) continue;
      rows.push({ deviceId: device.id, portId: port.id, deviceLabel: device.label, portLabel: port.label, type: port.type });
    }
  }
  return rows;
}

export type StatusOverride = "occupied" | "poe" | "uplink";

/**
 * The device's whole port list with one port's override set (or removed with null). It starts
 * from the device's own ports, never from its type's alone, because the list is stored whole.
 */
export function portsWithOverride(ports: readonly Port[], portId: string, override: StatusOverride | null): Port[] {
  return ports.map((port) => {
    if (port.id !== portId) return port;
    if (override !== null) return { ...port, statusOverride: override };
    const { statusOverride: _dropped, ...rest } = port;
    return rest;
  });
}

export interface UnpluggedEntry {
  deviceId: string;
  portId: string;
}

/** The device goes first, once, and the list keeps at most 30. */
export function rememberUnplugged(list: readonly UnpluggedEntry[], entry: UnpluggedEntry): UnpluggedEntry[] {
  return [entry, ...list.filter((item) => item.deviceId !== entry.deviceId)].slice(0, UNPLUGGED_LIMIT);
}

export const VLAN_COLOR_CYCLE = ["#38bdf8", "#f97316", "#22c55e", "#a855f7", "#ec4899", "#eab308", "#14b8a6", "#ef4444"] as const;

/** The colour offered for the next VLAN. */
export function nextVlanColor(count: number): string {
  return VLAN_COLOR_CYCLE[((count % VLAN_COLOR_CYCLE.length) + VLAN_COLOR_CYCLE.length) % VLAN_COLOR_CYCLE.length]!;
}

/** A new VLAN's number and name: an empty ID takes the highest number + 1 (1 with none), an empty name "VLAN n". */
export function newVlanFields(vlans: readonly Vlan[], idText: string, name: string, nameOf: (number: number) => string): { number: number; name: string } | null {
  const trimmedId = idText.trim();
  const trimmedName = name.trim();
  if (trimmedId === "" && trimmedName === "") return null;
  let number: number;
  if (trimmedId === "") {
    const numbers = vlans.map((vlan) => vlan.number).filter((value) => typeof value === "number" && Number.isFinite(value));
    number = numbers.length > 0 ? Math.max(...numbers) + 1 : 1;
  } else {
    number = Number(trimmedId);
    if (!Number.isInteger(number) || number < 0) return null;
  }
  return { number, name: trimmedName !== "" ? trimmedName : nameOf(number) };
}

let vlanCounter = 0;

/** "vlan-custom-" + milliseconds in base 36 + "-" + a counter. */
export function newVlanId(now: number = Date.now()): string {
  vlanCounter += 1;
  return `vlan-custom-${now.toString(36)}-${vlanCounter}`;
}

/** The question before deleting a VLAN in use; null when nothing uses it. */
export function vlanDeleteQuestion(vlan: Pick<Vlan, "number" | "name">, usage: { subnets: number; interfaces: number; switchPorts: number }): string | null {
  if (usage.subnets + usage.interfaces + usage.switchPorts === 0) return null;
  const label = typeof vlan.number === "number" && Number.isFinite(vlan.number) ? String(vlan.number) : String(vlan.name ?? "");
  return translate("VLAN {0} è usata da {1}, {2} e {3}. Eliminarla le scollega tutte.", [
    label,
    translatePlural(usage.subnets, "{n} subnet", "{n} subnet"),
    translatePlural(usage.interfaces, "{n} interfaccia", "{n} interfacce"),
    translatePlural(usage.switchPorts, "{n} porta switch", "{n} porte switch"),
  ]);
}

// ---- The printable page ----

/** A printed jack's cell in px (jack, number and peer text), the gaps, the panel's padding. */
export const PRINT_JACK = { width: 52, height: 50, gap: 4, bankGap: 16, padding: 10, sideTitle: 16 } as const;

export interface PrintedJack {
  port: Port;
  x: number;
  y: number;
  /** Where the bank's label goes for this jack. */
  placement: "above" | "below" | null;
}

export interface PrintedPanel {
  jacks: PrintedJack[];
  /** The other sides' titles and where they sit. */
  sides: { side: string; y: number }[];
  width: number;
  height: number;
}

/** The printed front panel: banks side by side, each in its rows, the other sides below, in px. */
export function printedPanelLayout(ports: readonly Port[], rows: number = portRowsDefault(ports)): PrintedPanel {
  const shown = ports.filter((port) => port.type !== "power");
  const groups = frontPanelGroups(shown);
  const step = { x: PRINT_JACK.width + PRINT_JACK.gap, y: PRINT_JACK.height + PRINT_JACK.gap };
  const jacks: PrintedJack[] = [];
  let x = PRINT_JACK.padding;
  let bankHeight = 0;
  for (const columns of portBlocks(groups.mainPorts, rows)) {
    if (columns.length === 0) continue;
    const bankRows = Math.max(...columns.map((column) => column.length));
    columns.forEach((column, c) => column.forEach((port, r) => jacks.push({ port, x: x + c * step.x, y: PRINT_JACK.padding + r * step.y, placement: labelPlacement(r, bankRows) })));
    x += columns.length * step.x - PRINT_JACK.gap + PRINT_JACK.bankGap;
    bankHeight = Math.max(bankHeight, bankRows * step.y - PRINT_JACK.gap);
  }
  let width = Math.max(x - PRINT_JACK.bankGap + PRINT_JACK.padding, 2 * PRINT_JACK.padding);
  let y = PRINT_JACK.padding + bankHeight;
  const sides: { side: string; y: number }[] = [];
  for (const { side, ports: sidePorts } of groups.otherSides) {
    y += PRINT_JACK.bankGap;
    sides.push({ side, y });
    y += PRINT_JACK.sideTitle;
    sidePorts.forEach((port, i) => jacks.push({ port, x: PRINT_JACK.padding + i * step.x, y, placement: "above" }));
    width = Math.max(width, 2 * PRINT_JACK.padding + sidePorts.length * step.x - PRINT_JACK.gap);
    y += PRINT_JACK.height;
  }
  return { jacks, sides, width, height: y + PRINT_JACK.padding };
}

/** The reference switch every switch prints at the scale of: 48 ports plus 4 "SFP+ {0}" on one side. */
export function referenceSwitchPorts(sfpLabel: (n: number) => string): Port[] {
  const port = (id: string, label: string): Port => ({ id, label, type: "lan", side: "top", offset: 0 });
  return [...Array.from({ length: 48 }, (_, i) => port(`ref-${i + 1}`, String(i + 1))), ...Array.from({ length: 4 }, (_, i) => port(`ref-sfp-${i + 1}`, sfpLabel(i + 1)))];
}

const PX_PER_MM = 96 / 25.4;
const LEGEND = { item: 16, perChar: 6.5, between: 16, row: 15, rowGap: 4, band: 16 } as const;

/** The legend band's height in px: its items laid in rows of the available width. */
export function legendBandHeight(labels: readonly string[], availableWidth: number): number {
  if (labels.length === 0) return LEGEND.band;
  let rows = 1;
  let used = 0;
  for (const label of labels) {
    const width = LEGEND.item + LEGEND.perChar * Array.from(label).length;
    if (used > 0 && used + LEGEND.between + width > availableWidth) {
      rows += 1;
      used = width;
    } else used += (used > 0 ? LEGEND.between : 0) + width;
  }
  return rows * LEGEND.row + (rows - 1) * LEGEND.rowGap + LEGEND.band;
}

/** The area a switch page's panel may fill, in px: the A3 landscape drawing area less 4 mm each side and the legend band. */
export function frontPanelPrintArea(variant: unknown, legendLabels: readonly string[]): { width: number; height: number; legend: number } {
  const area = sheetGeometry({ paper: "A3", orientation: "landscape", variant }).drawingArea;
  const width = (area.w - 8) * PX_PER_MM;
  const legend = legendBandHeight(legendLabels, width);
  return { width, height: (area.h - 8) * PX_PER_MM - legend, legend };
}

/**
 * The scale a panel prints at: the one that fits the reference switch into the area, so that all
 * switches print alike; a panel that would not fit at it is fitted on its own.
 */
export function frontPanelPrintScale(panel: { width: number; height: number }, reference: { width: number; height: number }, area: { width: number; height: number }): { scale: number; canonical: boolean } {
  const canonical = Math.min(area.width / reference.width, area.height / reference.height);
  if (panel.width * canonical <= area.width && panel.height * canonical <= area.height) return { scale: canonical, canonical: true };
  return { scale: Math.min(area.width / panel.width, area.height / panel.height), canonical: false };
}
