// How devices and accessories occupy a rack: their rack units, full-width and half-width columns,
// overlaps that are not allowed, and positions outside the rack. The rack slot action and its
// verdict live with the reducer (`SET_DEVICE_RACK_SLOT`, `rackSlotVerdict`); these are the reads.
import { getDeviceType } from "../library/deviceLibrary";
import type { Device, DeviceType, RackAccessory, RackColumn } from "../model/records";

/** The height of a new rack, and of a rack whose height is unreadable. */
export const DEFAULT_RACK_UNITS = 42;

export interface RackOccupant {
  kind: "device" | "accessory";
  id: string;
  rackPosition: number;
  ru: number;
  column: RackColumn;
}

export interface RackConflicts {
  overlapping: RackOccupant[];
  outOfBounds: RackOccupant[];
}

export interface RackCapacity {
  /** Rack id + "|" + occupant key → units outside 1..totalU. */
  capacity: Map<string, number>;
  /** Rack id + "|" + the two occupant keys sorted and joined by "|" → shared units. */
  overlap: Map<string, number>;
}

export type TypeLookup = ReadonlyMap<string, DeviceType>;

function typeOf(typeId: string, typesById?: TypeLookup): DeviceType | null {
  if (typesById) return typesById.get(typeId) ?? null;
  const type = getDeviceType(typeId);
  return type.unresolved ? null : type;
}

/** The device's own rack-unit override, else its type's units; unknown when the type does not resolve. */
export function deviceRackUnits(device: Device, typesById?: TypeLookup): { ru: number; known: boolean } {
  if (typeof device.customRu === "number" && Number.isFinite(device.customRu)) return { ru: Math.max(0, device.customRu), known: true };
  const type = typeOf(device.typeId, typesById);
  if (!type) return { ru: 0, known: false };
  return { ru: typeof type.ru === "number" && Number.isFinite(type.ru) ? Math.max(0, type.ru) : 0, known: true };
}

/** What an override field stores: null for none (empty, not a number, or the default itself). */
export function parseOverrideNumber(input: unknown, defaultValue: number): number | null {
  if (input === undefined || input === null || (typeof input === "string" && input.trim() === "")) return null;
  const value = typeof input === "number" ? input : Number(input);
  if (!Number.isFinite(value)) return null;
  const rounded = Math.max(0, Math.round(value));
  return rounded === defaultValue ? null : rounded;
}

const columnOf = (column: unknown): RackColumn => (column === "left" || column === "right" ? column : "full");
const positionOf = (position: unknown) => (typeof position === "number" && Number.isFinite(position) ? position : 0);

/** Devices sitting directly in the rack with at least one unit, then the rack's accessories. */
export function rackOccupants(devices: readonly Device[], accessories: readonly RackAccessory[], rackId: string, typesById?: TypeLookup): RackOccupant[] {
  const occupants: RackOccupant[] = [];
  for (const device of devices) {
    if (device.rackId !== rackId || device.containerId) continue;
    const { ru } = deviceRackUnits(device, typesById);
    if (ru > 0) occupants.push({ kind: "device", id: device.id, rackPosition: positionOf(device.rackPosition), ru, column: columnOf(device.rackColumn) });
  }
  for (const accessory of accessories) {
    if (accessory.rackId !== rackId) continue;
    occupants.push({ kind: "accessory", id: accessory.id, rackPosition: positionOf(accessory.rackPosition), ru: Math.max(0, positionOf(accessory.ru)), column: columnOf(accessory.rackColumn) });
  }
  return occupants;
}

const top = (occupant: RackOccupant) => occupant.rackPosition + occupant.ru - 1;

export function occupantsAt(occupants: readonly RackOccupant[], unit: number): RackOccupant[] {
  return occupants.filter((occupant) => unit >= occupant.rackPosition && unit <= top(occupant));
}

/** Racked devices outside containers whose type is unknown and that take no units: they cannot be drawn. */
export function unmountableUnknownDevices(devices: readonly Device[], typesById?: TypeLookup): Device[] {
  return devices.filter((device) => {
    if (!device.rackId || device.containerId) return false;
    const units = deviceRackUnits(device, typesById);
    return !units.known && units.ru <= 0;
  });
}

function sharedUnits(a: RackOccupant, b: RackOccupant): number {
  return Math.max(0, Math.min(top(a), top(b)) - Math.max(a.rackPosition, b.rackPosition) + 1);
}

/** Two half-width occupants side by side, starting together with the same height, may share units. */
function mayShare(a: RackOccupant, b: RackOccupant): boolean {
  return a.column !== "full" && b.column !== "full" && a.column !== b.column && a.rackPosition === b.rackPosition && a.ru === b.ru;
}

function forbiddenPairs(occupants: readonly RackOccupant[]): [RackOccupant, RackOccupant, number][] {
  const pairs: [RackOccupant, RackOccupant, number][] = [];
  for (let i = 0; i < occupants.length; i += 1) {
    for (let j = i + 1; j < occupants.length; j += 1) {
      const a = occupants[i]!;
      const b = occupants[j]!;
      const shared = sharedUnits(a, b);
      if (shared > 0 && !mayShare(a, b)) pairs.push([a, b, shared]);
    }
  }
  return pairs;
}

const outOfRange = (occupant: RackOccupant, totalU: number | null | undefined) =>
  occupant.rackPosition < 1 || (typeof totalU === "number" && top(occupant) > totalU);

export function rackConflicts(devices: readonly Device[], accessories: readonly RackAccessory[], rackId: string, totalU?: number | null, typesById?: TypeLookup): RackConflicts {
  const occupants = rackOccupants(devices, accessories, rackId, typesById);
  const overlapping = new Set<RackOccupant>();
  for (const [a, b] of forbiddenPairs(occupants)) {
    overlapping.add(a);
    overlapping.add(b);
  }
  return { overlapping: occupants.filter((occupant) => overlapping.has(occupant)), outOfBounds: occupants.filter((occupant) => outOfRange(occupant, totalU)) };
}

export const occupantKey = (occupant: Pick<RackOccupant, "kind" | "id">) => `${occupant.kind}:${occupant.id}`;

export function rackCapacity(devices: readonly Device[], accessories: readonly RackAccessory[], rackId: string, totalU: number, typesById?: TypeLookup): RackCapacity {
  const occupants = rackOccupants(devices, accessories, rackId, typesById);
  const capacity = new Map<string, number>();
  for (const occupant of occupants) {
    let outside = 0;
    for (let unit = occupant.rackPosition; unit <= top(occupant); unit += 1) if (unit < 1 || unit > totalU) outside += 1;
    if (outside > 0) capacity.set(`${rackId}|${occupantKey(occupant)}`, outside);
  }
  const overlap = new Map<string, number>();
  for (const [a, b, shared] of forbiddenPairs(occupants)) overlap.set(`${rackId}|${[occupantKey(a), occupantKey(b)].sort().join("|")}`, shared);
  return { capacity, overlap };
}

/** Some other occupant covers the device's start unit and cannot share it (heights not compared). */
export function isRackSlotTaken(device: Pick<Device, "id" | "rackPosition" | "rackColumn">, occupants: readonly RackOccupant[]): boolean {
  const start = positionOf(device.rackPosition);
  const column = columnOf(device.rackColumn);
  return occupantsAt(occupants, start).some(
    (occupant) =>
      !(occupant.kind === "device" && occupant.id === device.id) &&
      (occupant.column === "full" || column === "full" || occupant.column === column || occupant.rackPosition !== start),
  );
}
