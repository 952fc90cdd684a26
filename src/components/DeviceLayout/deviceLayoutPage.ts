// The Device Layout page's rules that draw nothing: the road of an imported file, the replacement
// notice, the device list with its zone filter, arming, the CAD entity selection, the keyboard
// map, the reveal box and the tooltip's placement. Plain functions, tested in Node.
import { drawingImportRoad, fileExtension, type DrawingImportRoad } from "../../drawing/drawingFiles";
import type { Drawing } from "../../drawing/types";
import { translate } from "../../i18n";
import type { Rack, Zone } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { compareNatural } from "../../utils/naturalOrder";
import { devicePlanSize, isOnDrawing } from "../../utils/deviceLayoutCable";
import { isInZoneFilter, zoneRowsWithDevices, type ZoneRow } from "../../utils/zones";
import type { ContentRect } from "../CanvasKit/navigation";

export const IMPORT_EXTENSIONS = ["png", "jpg", "jpeg", "pdf", "svg", "dxf", "dwg"] as const;

export type ImportRoad = DrawingImportRoad | "unsupported";

/** Where a chosen or dropped file goes; a type the page does not take is refused before any import. */
export function importRoad(file: { name: string; type: string }, desktop: boolean): ImportRoad {
  if (!(IMPORT_EXTENSIONS as readonly string[]).includes(fileExtension(file.name))) return "unsupported";
  return drawingImportRoad(file, desktop);
}

export function unsupportedImportText(name: string): string {
  return translate("Formato non supportato ({0}) — importabili: PNG, JPG, PDF, SVG, DXF, DWG.", [name]);
}

type Size = Pick<Drawing, "width" | "height">;

/** The notice after a replacement: the sizes when they changed, else none (nothing was rescaled). */
export function replacementNotice(before: Size, after: Size): string | null {
  const [w0, h0, w1, h1] = [before.width, before.height, after.width, after.height].map((value) => String(Math.round(value)));
  if (before.width === after.width && before.height === after.height) return null;
  return translate("Disegno sostituito — dimensioni cambiate ({0}×{1} → {2}×{3} px), zone, piani, dispositivi, percorsi cavo, ritaglio e calibrazione riproporzionati automaticamente.", [w0!, h0!, w1!, h1!]);
}

export function rescaleNotice(before: { width: number; height: number }, after: Size): string {
  return translate("Contenuto riproporzionato da {0}×{1} a {2}×{3} px.", [before.width, before.height, after.width, after.height].map((value) => String(Math.round(value))));
}

/** Replacements under way, by drawing: a second one of the same drawing is ignored while the first runs. */
export function createReplacementGuard(): { begin(drawingId: string): boolean; end(drawingId: string): void } {
  const running = new Set<string>();
  return {
    begin(drawingId) {
      if (running.has(drawingId)) return false;
      running.add(drawingId);
      return true;
    },
    end(drawingId) {
      running.delete(drawingId);
    },
  };
}

/** Placed on some drawing (itself, or inside a rack that is). */
export function isPlaced(device: Device, racksById: ReadonlyMap<string, Pick<Rack, "id"> & { layoutDrawingId?: unknown; layoutX?: unknown }>): boolean {
  if (typeof device.layoutDrawingId === "string" && device.layoutDrawingId !== "") return true;
  const rack = typeof device.rackId === "string" ? racksById.get(device.rackId) : undefined;
  return !!rack && typeof rack.layoutDrawingId === "string" && isOnDrawing(device, rack.layoutDrawingId, racksById);
}

export const deviceLabel = (device: Device) => (typeof device.label === "string" && device.label.trim() !== "" ? device.label : typeof device.uniqueCode === "string" ? device.uniqueCode : device.id);

export interface DeviceGroup {
  row: ZoneRow;
  devices: Device[];
}

export type DeviceList =
  | { kind: "all"; unplaced: number; groups: DeviceGroup[] }
  | { kind: "zone"; zone: Zone; placed: number; total: number; devices: { device: Device; placed: boolean }[]; others: number; otherGroups: DeviceGroup[] };

function groupUnplaced(devices: readonly Device[], zones: readonly Zone[], placed: (device: Device) => boolean, skipKey: string | null): DeviceGroup[] {
  const { rows, byRowKey } = zoneRowsWithDevices(devices, zones);
  const seen = new Set<string>();
  const groups: DeviceGroup[] = [];
  for (const row of rows) {
    if (row.key === skipKey) continue;
    const members = (byRowKey.get(row.key) ?? []).map((member) => member.device).filter((device) => !seen.has(device.id) && !placed(device));
    members.forEach((device) => seen.add(device.id));
    if (members.length > 0) groups.push({ row, devices: members.sort((a, b) => compareNatural(deviceLabel(a), deviceLabel(b))) });
  }
  return groups;
}

/** The side list: unplaced devices by zone, or with a zone filter that zone's devices (extra zones count) and the others' unplaced ones. */
export function deviceList(devices: readonly Device[], zones: readonly Zone[], racks: readonly Rack[], zoneFilter: string): DeviceList {
  const racksById = new Map(racks.map((rack) => [rack.id, rack]));
  const placed = (device: Device) => isPlaced(device, racksById);
  const zone = zoneFilter ? zones.find((entry) => entry.id === zoneFilter) : undefined;
  if (!zone) {
    const groups = groupUnplaced(devices, zones, placed, null);
    return { kind: "all", unplaced: devices.filter((device) => !placed(device)).length, groups };
  }
  const filter = [zone.id, zone.name.trim()].filter((key) => key !== "");
  const members = devices.filter((device) => isInZoneFilter(device, filter));
  const memberIds = new Set(members.map((device) => device.id));
  const rest = devices.filter((device) => !memberIds.has(device.id));
  return {
    kind: "zone",
    zone,
    placed: members.filter(placed).length,
    total: members.length,
    devices: members.map((device) => ({ device, placed: placed(device) })).sort((a, b) => compareNatural(deviceLabel(a.device), deviceLabel(b.device))),
    others: rest.filter((device) => !placed(device)).length,
    otherGroups: groupUnplaced(rest, zones, placed, zone.id),
  };
}

/** The armed device after pressing a device's "📍": another one takes over, the same one disarms. */
export const nextArmed = (armed: string | null, pressed: string): string | null => (armed === pressed ? null : pressed);

/** What can be selected on the plan besides the project's devices and cables. */
export type PlanRecordKind = "route" | "zone" | "floor" | "junction" | "rack";

export interface RecordSelectionPatch {
  selectedRouteId?: string | null;
  zoneId?: string | null;
  editingZoneId?: null;
  floorId?: string | null;
  editingFloorId?: null;
  rackId?: string | null;
  junctionId?: string | null;
  pendingJunction?: null;
}

/**
 * Selecting a record on the plan: a route, zone, floor or rack takes the project's selection away
 * (a zone or floor also ends its shape editing); a junction drops a pending junction placement.
 */
export function recordSelection(what: PlanRecordKind, id: string | null): { clearsProjectSelection: boolean; patch: RecordSelectionPatch } {
  const clearsProjectSelection = id !== null && what !== "junction";
  switch (what) {
    case "route":
      return { clearsProjectSelection, patch: { selectedRouteId: id } };
    case "zone":
      return { clearsProjectSelection, patch: { zoneId: id, editingZoneId: null } };
    case "floor":
      return { clearsProjectSelection, patch: { floorId: id, editingFloorId: null } };
    case "rack":
      return { clearsProjectSelection, patch: { rackId: id } };
    case "junction":
      return { clearsProjectSelection, patch: { junctionId: id, pendingJunction: null } };
  }
}

/** Selecting a device or a cable drops the selected shared route; clearing leaves it. */
export const projectSelectionPatch = (id: string | null): RecordSelectionPatch | null => (id ? { selectedRouteId: null } : null);

/** An entity click: with Shift the index toggles, else it is the only one; a miss clears unless Shift is held. */
export function entityClickSelection(selected: ReadonlySet<number>, index: number | null, shift: boolean): Set<number> {
  if (index === null) return shift ? new Set(selected) : new Set();
  if (!shift) return new Set([index]);
  const next = new Set(selected);
  if (next.has(index)) next.delete(index);
  else next.add(index);
  return next;
}

/** An area result: with Shift each index toggles, else it replaces the selection. */
export function entityAreaSelection(selected: ReadonlySet<number>, indices: readonly number[], shift: boolean): Set<number> {
  if (!shift) return new Set(indices);
  const next = new Set(selected);
  for (const index of indices) {
    if (next.has(index)) next.delete(index);
    else next.add(index);
  }
  return next;
}

export interface PageKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export interface PageKeyState {
  /** A drawing is active and has its CAD controller. */
  controller: boolean;
  cadSelection: number;
  clipboard: number;
  planItems: number;
  selectedEntities: number;
  hasGeometryFile: boolean;
  canUndoEntities: boolean;
  canRedoEntities: boolean;
}

export type PageKeyAction =
  | "copy"
  | "paste"
  | "duplicate"
  | "select-all"
  | "delete"
  | "clear"
  | { nudge: { dx: number; dy: number } }
  | "clear-entities"
  | "delete-entities"
  | "undo-entities"
  | "redo-entities";

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

/** What a key does on the page, or null to let it through (the project's undo takes Ctrl+Z then). */
export function pageKeyAction(event: PageKey, state: PageKeyState): PageKeyAction | null {
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const entities = state.selectedEntities > 0;
  if (state.controller) {
    if (mod && key === "c" && state.cadSelection > 0) return "copy";
    if (mod && key === "v" && state.clipboard > 0) return "paste";
    if (mod && key === "d" && state.cadSelection > 0) return "duplicate";
    if (mod && key === "a" && state.planItems > 0) return "select-all";
    if ((key === "Delete" || key === "Backspace") && state.cadSelection > 0 && !entities) return "delete";
    const arrow = ARROWS[key];
    if (arrow && !mod && state.cadSelection > 0) {
      const step = event.shiftKey ? 10 : 1;
      return { nudge: { dx: arrow[0] * step, dy: arrow[1] * step } };
    }
    if (key === "Escape" && state.cadSelection > 0 && !entities) return "clear";
  }
  if (key === "Escape" && entities) return "clear-entities";
  if ((key === "Delete" || key === "Backspace") && entities) return "delete-entities";
  if (mod && key === "z" && state.hasGeometryFile) {
    if (event.shiftKey) return state.canRedoEntities ? "redo-entities" : null;
    return state.canUndoEntities ? "undo-entities" : null;
  }
  return null;
}

/** A focused field keeps its keys. */
export function isFieldTarget(target: { tagName?: string; isContentEditable?: boolean } | null): boolean {
  if (!target) return false;
  const tag = (target.tagName ?? "").toUpperCase();
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || target.isContentEditable === true;
}

/**
 * The box the canvas jumps to when revealing a placed device: its plan size (real size on a
 * calibrated drawing) with a margin of three times its larger side.
 */
export function revealBox(device: Device, drawing: Pick<Drawing, "scale" | "units">): ContentRect | null {
  if (typeof device.layoutX !== "number" || typeof device.layoutY !== "number") return null;
  const { width, height } = devicePlanSize(device, drawing);
  const m = 3 * Math.max(width, height);
  return { x1: device.layoutX - m, y1: device.layoutY - m, x2: device.layoutX + width + m, y2: device.layoutY + height + m };
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const TOOLTIP_GAP = 8;

/** Centred below the element, above it when it would leave the window, kept 8 px from the sides. */
export function tooltipPosition(element: Box, tip: { width: number; height: number }, window: { width: number; height: number }): { left: number; top: number; above: boolean } {
  let left = element.left + element.width / 2 - tip.width / 2;
  left = Math.max(TOOLTIP_GAP, Math.min(left, window.width - TOOLTIP_GAP - tip.width));
  const below = element.top + element.height + TOOLTIP_GAP;
  const above = below + tip.height > window.height;
  return { left, top: above ? element.top - TOOLTIP_GAP - tip.height : below, above };
}
