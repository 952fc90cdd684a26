// The rack view's rules: the rack's geometry, which column a drop may take, what a drop or a tap
// does, the schematic elevation's rows and labels, the rows of devices inside drawers and shelves,
// and the recolouring of a blank panel's logo. The view renders and dispatches what these answer.
import { getRackAccessoryType, rackAccessoryVariantName } from "../library/accessoryTypes";
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Rack } from "../model/catalogRecords";
import type { Device, RackAccessory, RackColumn } from "../model/records";
import { deviceRackUnits, occupantKey, rackOccupants, type RackOccupant, type TypeLookup } from "./racks";

/** Rack geometry in millimetres (EIA-310). */
export const RACK_MM = {
  unit: 44.45,
  panelWidth: 482.6,
  holeColumnDistance: 465.1,
  railWidth: 16.3,
  holeDiameter: 6.4,
  holePitch: 15.875,
  capHeight: 40,
  usableWidth: 450,
  halfWidth: 225,
  containerMargin: 2,
  unknownDeviceWidth: 140,
  unknownDeviceHeight: 80,
} as const;

/** Pixels per millimetre of the real-proportion drawing on screen. */
export const RACK_DRAWING_SCALE = 0.45;

/** The schematic elevation: pixels per unit and per cap (the drawing's 44.45 and 40 mm at 0.45). */
export const SCHEMATIC_UNIT_PX = 20;
export const SCHEMATIC_CAP_PX = 18;
export const SCHEMATIC_MIN_WIDTH = 240;

/** The unit under a point of the real-proportion drawing (pixels from its top); null on a cap or below the rack. */
export function drawingUnitAt(yPx: number, totalU: number, scale: number = RACK_DRAWING_SCALE): number | null {
  const offset = yPx / scale - RACK_MM.capHeight;
  if (!Number.isFinite(offset) || offset < 0) return null;
  const unit = Math.floor(offset / RACK_MM.unit) + 1;
  return unit <= totalU ? unit : null;
}

export const RACK_DRAG_TYPES = {
  device: "application/x-project-device-id",
  accessorySpec: "application/x-rack-accessory-spec",
  accessoryId: "application/x-rack-accessory-id",
} as const;

export interface AccessorySpec {
  typeId: string;
  ru: number;
  outletCount?: number;
}

export type RackPayload = { kind: "device"; deviceId: string } | { kind: "accessorySpec"; spec: AccessorySpec } | { kind: "accessoryId"; id: string };

const isCount = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value > 0;

/** A spec as dragged or armed; null for anything malformed or of an unknown type. */
export function parseAccessorySpec(value: unknown): AccessorySpec | null {
  if (typeof value !== "object" || value === null) return null;
  const { typeId, ru, outletCount } = value as Record<string, unknown>;
  if (typeof typeId !== "string" || !isCount(ru)) return null;
  const type = getRackAccessoryType(typeId);
  if (!type) return null;
  if (type.isPowerStrip) return isCount(outletCount) ? { typeId, ru, outletCount } : null;
  return { typeId, ru };
}

/** What a drop carries, read from the drag data; null for none of the three kinds or a bad one. */
export function readRackPayload(getData: (type: string) => string): RackPayload | null {
  const accessoryId = getData(RACK_DRAG_TYPES.accessoryId);
  if (accessoryId) return { kind: "accessoryId", id: accessoryId };
  const spec = getData(RACK_DRAG_TYPES.accessorySpec);
  if (spec) {
    try {
      const parsed = parseAccessorySpec(JSON.parse(spec));
      return parsed ? { kind: "accessorySpec", spec: parsed } : null;
    } catch {
      return null;
    }
  }
  const deviceId = getData(RACK_DRAG_TYPES.device);
  return deviceId ? { kind: "device", deviceId } : null;
}

const bottom = (occupant: Pick<RackOccupant, "rackPosition" | "ru">) => occupant.rackPosition + occupant.ru - 1;

/**
 * The column an item of `ru` units may take at `position`: the whole row when nothing else is
 * there, the other half beside one half-width item of the same start and height, else none.
 */
export function freeColumn(occupants: readonly RackOccupant[], totalU: number, ru: number, position: number, self?: Pick<RackOccupant, "kind" | "id">): RackColumn | null {
  if (position < 1 || position + ru - 1 > totalU) return null;
  const selfKey = self ? occupantKey(self) : null;
  const overlapping = occupants.filter((occupant) => occupantKey(occupant) !== selfKey && occupant.rackPosition <= position + ru - 1 && bottom(occupant) >= position);
  if (overlapping.length === 0) return "full";
  if (overlapping.length !== 1) return null;
  const [other] = overlapping as [RackOccupant];
  if (other.column === "full" || other.rackPosition !== position || other.ru !== ru) return null;
  return other.column === "left" ? "right" : "left";
}

export interface RackProposal {
  category: "racks";
  targetId: string;
  summary: string;
  changes: {
    rackId: { from: string | null; to: string };
    rackPosition: { from: number | null; to: number };
    rackColumn: { from: RackColumn; to: RackColumn };
  };
}

export type RackPlacement =
  | { type: "container"; deviceId: string; containerId: string }
  | { type: "deviceSlot"; deviceId: string; rackId: string; position: number; column: RackColumn }
  | { type: "proposal"; proposal: RackProposal }
  | { type: "accessorySlot"; id: string; rackId: string; position: number; column: RackColumn }
  | { type: "addAccessory"; typeId: string; rackId: string; position: number; column: RackColumn; ru: number; label: string; extra?: { outletCount: number } };

export interface PlacementContext {
  devices: readonly Device[];
  accessories: readonly RackAccessory[];
  racks: readonly Rack[];
  /** The user can only propose changes. */
  proposeOnly: boolean;
  typesById?: TypeLookup;
}

const placeText = (rack: Rack | undefined, position: unknown) => `${rack?.name ?? "?"} · U${typeof position === "number" ? position : "?"}`;

/** A device's place as a proposal summary shows it. */
function currentPlace(device: Device, racks: readonly Rack[], notInRack: string): string {
  if (typeof device.rackId !== "string" || device.rackId === "") return notInRack;
  return placeText(
    racks.find((rack) => rack.id === device.rackId),
    device.rackPosition,
  );
}

/** The accessory that holds devices and covers the unit of the rack, if any. */
export function containerAt(accessories: readonly RackAccessory[], rackId: string, unit: number): RackAccessory | undefined {
  return accessories.find((accessory) => {
    if (accessory.rackId !== rackId || typeof accessory.rackPosition !== "number") return false;
    if (getRackAccessoryType(accessory.typeId)?.holdsDevices !== true) return false;
    return unit >= accessory.rackPosition && unit <= accessory.rackPosition + Math.max(1, accessory.ru) - 1;
  });
}

/**
 * What a drop or a tap of the payload on a unit of a rack does; null when it does nothing. A
 * proposer's device move becomes a proposal. `notInRack` is the shown text for an unracked place.
 */
export function planPlacement(payload: RackPayload, rackId: string, unit: number, context: PlacementContext, notInRack: string): RackPlacement | null {
  const rack = context.racks.find((entry) => entry.id === rackId);
  if (!rack) return null;
  const occupants = rackOccupants(context.devices, context.accessories, rackId, context.typesById);
  if (payload.kind === "device") {
    const device = context.devices.find((entry) => entry.id === payload.deviceId);
    if (!device) return null;
    const { ru } = deviceRackUnits(device, context.typesById);
    if (ru <= 0) {
      const container = containerAt(context.accessories, rackId, unit);
      return container ? { type: "container", deviceId: device.id, containerId: container.id } : null;
    }
    const column = freeColumn(occupants, rack.totalU, ru, unit, { kind: "device", id: device.id });
    if (!column) return null;
    if (context.proposeOnly) {
      const from = { rackId: typeof device.rackId === "string" && device.rackId !== "" ? device.rackId : null, position: typeof device.rackPosition === "number" ? device.rackPosition : null };
      const summary = `${device.label}: da "${currentPlace(device, context.racks, notInRack)}" a "${placeText(rack, unit)}"`;
      return {
        type: "proposal",
        proposal: {
          category: "racks",
          targetId: device.id,
          summary,
          changes: {
            rackId: { from: from.rackId, to: rackId },
            rackPosition: { from: from.rackId === null ? null : from.position, to: unit },
            rackColumn: { from: device.rackColumn ?? "full", to: column },
          },
        },
      };
    }
    return { type: "deviceSlot", deviceId: device.id, rackId, position: unit, column };
  }
  if (payload.kind === "accessoryId") {
    const accessory = context.accessories.find((entry) => entry.id === payload.id);
    if (!accessory) return null;
    const column = freeColumn(occupants, rack.totalU, Math.max(1, accessory.ru), unit, { kind: "accessory", id: accessory.id });
    return column ? { type: "accessorySlot", id: accessory.id, rackId, position: unit, column } : null;
  }
  const spec = parseAccessorySpec(payload.spec);
  const type = spec ? getRackAccessoryType(spec.typeId) : null;
  if (!spec || !type) return null;
  const column = freeColumn(occupants, rack.totalU, spec.ru, unit);
  if (!column) return null;
  return {
    type: "addAccessory",
    typeId: spec.typeId,
    rackId,
    position: unit,
    column,
    ru: spec.ru,
    label: rackAccessoryVariantName(type.name, spec.ru, spec.outletCount),
    ...(spec.outletCount !== undefined ? { extra: { outletCount: spec.outletCount } } : {}),
  };
}

export type LabelMode = "name" | "code";

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** In "code" mode the unique code, else the part number, else the label; in "name" mode the label. */
export function deviceElevationLabel(device: Device, mode: LabelMode): string {
  if (mode === "name") return device.label;
  return text(device.uniqueCode) || text(getEffectiveDeviceTypeCached(device).partNumber) || device.label;
}

export interface ElevationItem {
  kind: "device" | "accessory";
  id: string;
  position: number;
  ru: number;
  column: RackColumn;
  label: string;
  title: string;
  color: string;
  /** Containers: what they hold, as lines. */
  contentLines: string[];
}

export type ElevationRow = { kind: "free"; unit: number } | { kind: "band"; unit: number; units: number; full: ElevationItem | null; left: ElevationItem | null; right: ElevationItem | null };

export interface Elevation {
  width: number;
  rows: ElevationRow[];
}

export interface ElevationInput {
  rack: Rack;
  devices: readonly Device[];
  accessories: readonly RackAccessory[];
  labelMode: LabelMode;
  /** The deviceLabel and containerContents role sizes over their defaults. */
  labelScale: number;
  contentScale: number;
  typesById?: TypeLookup;
}

/** Lines of a container's contents: one per content while they fit the block, else one joined line. */
export function containerContentLines(labels: readonly string[], ru: number, contentScale: number): string[] {
  if (labels.length === 0) return [];
  const fit = Math.floor((ru * SCHEMATIC_UNIT_PX) / (9 * contentScale)) - 1;
  return labels.length <= fit ? [...labels] : [labels.join(", ")];
}

function unitsTitle(position: number, ru: number) {
  return ru > 1 ? `U${position}-U${position + ru - 1}` : `U${position}`;
}

/** The rows of the schematic elevation from unit 1 downwards, and its width in pixels. */
export function buildElevation({ rack, devices, accessories, labelMode, labelScale, contentScale, typesById }: ElevationInput): Elevation {
  const byId = new Map(devices.map((device) => [device.id, device]));
  const items: ElevationItem[] = rackOccupants(devices, accessories, rack.id, typesById).map((occupant) => {
    if (occupant.kind === "device") {
      const device = byId.get(occupant.id)!;
      const type = getEffectiveDeviceTypeCached(device);
      return {
        kind: "device",
        id: occupant.id,
        position: occupant.rackPosition,
        ru: occupant.ru,
        column: occupant.column,
        label: deviceElevationLabel(device, labelMode),
        title: `${unitsTitle(occupant.rackPosition, occupant.ru)} · ${text(type.partNumber)}`,
        color: typeof type.color === "string" ? type.color : "#334155",
        contentLines: [],
      };
    }
    const accessory = accessories.find((entry) => entry.id === occupant.id)!;
    const type = getRackAccessoryType(accessory.typeId);
    const contents = type?.holdsDevices ? devices.filter((device) => device.containerId === accessory.id).map((device) => device.label) : [];
    return {
      kind: "accessory",
      id: occupant.id,
      position: occupant.rackPosition,
      ru: occupant.ru,
      column: occupant.column,
      label: accessory.label,
      title: `${occupant.ru}U · ${type?.name ?? accessory.typeId}${contents.length > 0 ? ` · Contiene: ${contents.join(", ")}` : ""}`,
      color: type?.color ?? "#334155",
      contentLines: containerContentLines(contents, Math.max(1, occupant.ru), contentScale),
    };
  });
  let width = SCHEMATIC_MIN_WIDTH;
  for (const item of items) {
    const longest = Math.max(item.label.length, ...item.contentLines.map((line) => line.length));
    width = Math.max(width, longest * 5.2 * labelScale + 34);
  }
  const rows: ElevationRow[] = [];
  const total = Math.max(0, Math.floor(rack.totalU));
  let unit = 1;
  while (unit <= total) {
    const covering = (from: number, to: number) => items.filter((item) => item.ru > 0 && item.position <= to && item.position + item.ru - 1 >= from);
    let end = unit;
    let band = covering(unit, end);
    if (band.length === 0) {
      rows.push({ kind: "free", unit });
      unit += 1;
      continue;
    }
    // Grow the band until every item touching it ends inside it.
    for (;;) {
      const next = Math.min(total, Math.max(end, ...band.map((item) => item.position + item.ru - 1)));
      const grown = covering(unit, next);
      if (next === end && grown.length === band.length) break;
      end = next;
      band = grown;
    }
    const full = band.find((item) => item.column === "full") ?? null;
    rows.push({
      kind: "band",
      unit,
      units: end - unit + 1,
      full,
      left: full ? null : (band.find((item) => item.column === "left") ?? null),
      right: full ? null : (band.find((item) => item.column === "right") ?? null),
    });
    unit = end + 1;
  }
  return { width, rows };
}

/** Distinct items that overlap another or lie outside the rack. */
export function conflictCount(conflicts: { overlapping: readonly RackOccupant[]; outOfBounds: readonly RackOccupant[] }): number {
  return new Set([...conflicts.overlapping, ...conflicts.outOfBounds].map(occupantKey)).size;
}

export interface ContainerBox {
  widthMm: number;
  heightMm: number;
}

export function containerBox(accessory: Pick<RackAccessory, "ru" | "rackColumn">): ContainerBox {
  const column = accessory.rackColumn ?? "full";
  return { widthMm: column === "full" ? RACK_MM.usableWidth : RACK_MM.halfWidth, heightMm: Math.max(1, accessory.ru) * RACK_MM.unit };
}

/** A contained device's size in the box: its physical size (140 × 80 when unknown), at most the box less 4 mm. */
export function containedSize(device: Device, box: ContainerBox): { widthMm: number; heightMm: number } {
  const type = getEffectiveDeviceTypeCached(device);
  const measure = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback);
  const inner = 2 * RACK_MM.containerMargin;
  return {
    widthMm: Math.min(measure(type.physicalWidthMm, RACK_MM.unknownDeviceWidth), box.widthMm - inner),
    heightMm: Math.min(measure(type.physicalHeightMm, RACK_MM.unknownDeviceHeight), box.heightMm - inner),
  };
}

export interface ContainedPlacement {
  deviceId: string;
  xMm: number;
  yMm: number;
  widthMm: number;
  heightMm: number;
}

const fraction = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

/** Where the container's devices sit: their stored fractions, else lined up from the left, 2 mm apart, centred. */
export function containedPlacements(accessory: RackAccessory, devices: readonly Device[]): ContainedPlacement[] {
  const box = containerBox(accessory);
  let cursor = RACK_MM.containerMargin;
  return devices
    .filter((device) => device.containerId === accessory.id)
    .map((device) => {
      const size = containedSize(device, box);
      const x = fraction(device.containerX);
      const y = fraction(device.containerY);
      const placed =
        x !== null && y !== null ? { xMm: x * box.widthMm, yMm: y * box.heightMm } : { xMm: cursor, yMm: (box.heightMm - size.heightMm) / 2 };
      if (x === null || y === null) cursor += size.widthMm + RACK_MM.containerMargin;
      return { deviceId: device.id, ...placed, ...size };
    });
}

/** Keeps a box inside the container and answers the stored fractions. */
export function clampedFractions(box: ContainerBox, placement: Pick<ContainedPlacement, "xMm" | "yMm" | "widthMm" | "heightMm">): { containerX: number; containerY: number } {
  const x = Math.min(Math.max(0, placement.xMm), Math.max(0, box.widthMm - placement.widthMm));
  const y = Math.min(Math.max(0, placement.yMm), Math.max(0, box.heightMm - placement.heightMm));
  return { containerX: x / box.widthMm, containerY: y / box.heightMm };
}

export interface ArrangeSkip {
  /** The container's label, else its type's name, else null (the caller's word), and the rack name. */
  label: string | null;
  rackName: string;
  neededMm: number;
  usableMm: number;
}

export interface ArrangeResult {
  moves: { deviceId: string; containerX: number; containerY: number }[];
  arranged: number;
  skipped: ArrangeSkip[];
}

/**
 * Every container of every rack laid out in one row along its top edge, in the devices' current
 * order from the left, with equal gaps; a container whose devices do not fit in one row is skipped.
 */
export function arrangeInContainers(racks: readonly Rack[], accessories: readonly RackAccessory[], devices: readonly Device[]): ArrangeResult {
  const result: ArrangeResult = { moves: [], arranged: 0, skipped: [] };
  for (const rack of racks) {
    for (const accessory of accessories) {
      if (accessory.rackId !== rack.id) continue;
      const placements = containedPlacements(accessory, devices);
      if (placements.length === 0) continue;
      const box = containerBox(accessory);
      const usable = box.widthMm - 2 * RACK_MM.containerMargin;
      const total = placements.reduce((sum, placement) => sum + placement.widthMm, 0);
      if (total > usable + 1e-9) {
        const type = getRackAccessoryType(accessory.typeId);
        result.skipped.push({ label: text(accessory.label) || type?.name || null, rackName: rack.name, neededMm: total, usableMm: usable });
        continue;
      }
      const gap = (usable - total) / (placements.length + 1);
      let x = RACK_MM.containerMargin + gap;
      for (const placement of [...placements].sort((a, b) => a.xMm - b.xMm)) {
        result.moves.push({ deviceId: placement.deviceId, containerX: x / box.widthMm, containerY: RACK_MM.containerMargin / box.heightMm });
        x += placement.widthMm + gap;
      }
      result.arranged += 1;
    }
  }
  return result;
}

const luma = (r: number, g: number, b: number) => 0.299 * r + 0.587 * g + 0.114 * b;

/** The colour every opaque pixel of a panel logo takes so it reads on its background; null to keep it. */
export function logoRecolour(rgba: ArrayLike<number>, backgroundLuma: number): "#0f172a" | "#f8fafc" | null {
  const pixels = Math.floor(rgba.length / 4);
  if (pixels === 0) return null;
  let transparent = 0;
  let greyish = 0;
  let light = 0;
  let dark = 0;
  for (let i = 0; i < pixels; i += 1) {
    const r = rgba[i * 4]!;
    const g = rgba[i * 4 + 1]!;
    const b = rgba[i * 4 + 2]!;
    const a = rgba[i * 4 + 3]!;
    if (a <= 32) {
      transparent += 1;
      continue;
    }
    if (Math.max(r, g, b) - Math.min(r, g, b) > 28) continue;
    greyish += 1;
    const y = luma(r, g, b);
    if (y > 225) light += 1;
    else if (y < 40) dark += 1;
  }
  // Without any greyish pixel "90 % of them" would hold for a colourful logo too.
  if (greyish === 0 || transparent < 0.2 * pixels) return null;
  if (backgroundLuma > 127 && light >= 0.9 * greyish) return "#0f172a";
  if (backgroundLuma <= 127 && dark >= 0.9 * greyish) return "#f8fafc";
  return null;
}

/** The luma of a "#rrggbb" colour (mid-grey for anything else). */
export function colourLuma(colour: string): number {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour.trim());
  if (!match) return 128;
  return luma(parseInt(match[1]!, 16), parseInt(match[2]!, 16), parseInt(match[3]!, 16));
}
