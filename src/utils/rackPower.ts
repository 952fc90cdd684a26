// The power figures of racks and of the whole project: total watts, heat with its source, the PoE
// budget of each supplying device in a rack, and the outlets a rack needs. The rack view, the
// equipment schedule, the project overview and the merge's dependency check read the same numbers.
import { getRackAccessoryType } from "../library/accessoryTypes";
import { getDeviceType as libraryDeviceType, getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Connection, Device, DeviceType, RackAccessory } from "../model/records";
import { usedPortKeysOnce } from "./endpoints";
import { analyzePoeOnce, isLocallyPowered, linkPoeWatts } from "./poe";

export const HEAT_SOURCES = {
  EXPLICIT_WATTS_MAX: "EXPLICIT_WATTS_MAX",
  POE_DRAW_FALLBACK: "POE_DRAW_FALLBACK",
  UNKNOWN: "UNKNOWN",
} as const;

export type HeatSource = (typeof HEAT_SOURCES)[keyof typeof HEAT_SOURCES];

export interface DeviceHeat {
  heatWatts: number | null;
  btuPerHour: number | null;
  source: HeatSource;
}

export interface HeatTotals {
  knownWatts: number;
  knownBtuPerHour: number;
  knownDeviceCount: number;
  unknownDeviceCount: number;
  devices: { deviceId: string; label: string; heatWatts: number | null; btuPerHour: number | null; source: HeatSource }[];
}

export interface RackPoeBudget {
  deviceId: string;
  label: string;
  supplyWatts: number;
  usedWatts: number;
  remainingWatts: number;
  overBudget: boolean;
  draws: { deviceId: string; label: string; watts: number }[];
}

export interface RackOutlets {
  outletCount: number;
  stripCount: number;
  outletsPerStrip: number | null;
  capacity: number | null;
  shortfall: number | null;
  devices: { deviceId: string; label: string }[];
}

export interface HeatLookups {
  /** The library's type of an id (its own `wattsMax`, not the device's override). */
  getDeviceType(typeId: string): DeviceType | null | undefined;
  getEffectiveDeviceType(device: Device): DeviceType | null | undefined;
}

const DEFAULT_LOOKUPS: HeatLookups = {
  getDeviceType: (typeId) => {
    const type = libraryDeviceType(typeId);
    return type.unresolved ? null : type;
  },
  getEffectiveDeviceType: (device) => {
    const type = getEffectiveDeviceTypeCached(device);
    return type.unresolved ? null : type;
  },
};

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const positive = (value: unknown) => (isNumber(value) && value > 0 ? value : 0);

export const DEFAULT_OUTLETS_PER_STRIP = 8;

export function wattsToBtuPerHour(watts: number): number {
  return watts * 3.412141633;
}

export function roundTo2(value: number): number {
  return Math.round(value * 100) / 100;
}

export function deviceHeat(device: Device, lookups: HeatLookups = DEFAULT_LOOKUPS): DeviceHeat {
  const explicit = isNumber(device.customWattsMax) ? device.customWattsMax : lookups.getDeviceType(device.typeId)?.wattsMax;
  if (isNumber(explicit)) return { heatWatts: explicit, btuPerHour: wattsToBtuPerHour(explicit), source: HEAT_SOURCES.EXPLICIT_WATTS_MAX };
  const draw = lookups.getEffectiveDeviceType(device)?.poeDrawWatts;
  if (isNumber(draw)) return { heatWatts: draw, btuPerHour: wattsToBtuPerHour(draw), source: HEAT_SOURCES.POE_DRAW_FALLBACK };
  return { heatWatts: null, btuPerHour: null, source: HEAT_SOURCES.UNKNOWN };
}

export function heatTotals(devices: readonly Device[], lookups: HeatLookups = DEFAULT_LOOKUPS): HeatTotals {
  const totals: HeatTotals = { knownWatts: 0, knownBtuPerHour: 0, knownDeviceCount: 0, unknownDeviceCount: 0, devices: [] };
  for (const device of devices) {
    const heat = deviceHeat(device, lookups);
    if (heat.heatWatts === null) totals.unknownDeviceCount += 1;
    else {
      totals.knownWatts += heat.heatWatts;
      totals.knownDeviceCount += 1;
    }
    totals.devices.push({ deviceId: device.id, label: device.label, ...heat });
  }
  totals.knownBtuPerHour = wattsToBtuPerHour(totals.knownWatts);
  return totals;
}

/** The rack's devices, contained ones included, by ascending position (none counts as 0). */
export function rackDevices(devices: readonly Device[], rackId: string): Device[] {
  const position = (device: Device) => (isNumber(device.rackPosition) ? device.rackPosition : 0);
  return devices.filter((device) => device.rackId === rackId).sort((a, b) => position(a) - position(b));
}

const effectiveWatts = (device: Device) => positive(getEffectiveDeviceTypeCached(device).wattsMax);

export function rackPower(devices: readonly Device[], rackId: string): { totalWatts: number; btuPerHour: number } {
  const totalWatts = rackDevices(devices, rackId).reduce((sum, device) => sum + effectiveWatts(device), 0);
  return { totalWatts, btuPerHour: wattsToBtuPerHour(totalWatts) };
}

export function rackHeat(devices: readonly Device[], rackId: string, lookups: HeatLookups = DEFAULT_LOOKUPS): HeatTotals {
  return heatTotals(rackDevices(devices, rackId), lookups);
}

const resolved = (device: Device) => {
  const type = getEffectiveDeviceTypeCached(device);
  return type.unresolved ? null : type;
};

interface PoeLinks {
  used: ReadonlySet<string>;
  /** Per device, its unbranched cables in project order (a branched cable carries no PoE, as in the project's PoE analysis). */
  byDevice: ReadonlyMap<string, Connection[]>;
}

const linksCache = new WeakMap<readonly Connection[], PoeLinks>();
const devicesByIdCache = new WeakMap<readonly Device[], ReadonlyMap<string, Device>>();

// Every rack of a view asks for its budgets after the same change: the cables are indexed once
// per cable list, not scanned whole per rack and per supplying device.
function poeLinks(connections: readonly Connection[]): PoeLinks {
  const cached = linksCache.get(connections);
  if (cached) return cached;
  const byDevice = new Map<string, Connection[]>();
  const add = (id: unknown, connection: Connection) => {
    if (typeof id !== "string") return;
    const list = byDevice.get(id);
    if (list) list.push(connection);
    else byDevice.set(id, [connection]);
  };
  for (const connection of connections) {
    if (Array.isArray(connection.toEndpoints) && connection.toEndpoints.length > 0) continue;
    add(connection.fromDeviceId, connection);
    if (connection.toDeviceId !== connection.fromDeviceId) add(connection.toDeviceId, connection);
  }
  const links = { used: usedPortKeysOnce(connections), byDevice };
  linksCache.set(connections, links);
  return links;
}

/** A device's unbranched cables, in list order: those its PoE budget, or a budget feeding it, reads. */
export function poeCablesOf(connections: readonly Connection[], deviceId: string): readonly Connection[] {
  return poeLinks(connections).byDevice.get(deviceId) ?? [];
}

function devicesById(devices: readonly Device[]): ReadonlyMap<string, Device> {
  let byId = devicesByIdCache.get(devices);
  if (!byId) {
    byId = new Map(devices.map((device) => [device.id, device]));
    devicesByIdCache.set(devices, byId);
  }
  return byId;
}

/** One budget per device of the rack that supplies PoE: what the devices cabled to it draw. */
export function rackPoeBudgets(devices: readonly Device[], connections: readonly Connection[], rackId: string): RackPoeBudget[] {
  const byId = devicesById(devices);
  const { used, byDevice } = poeLinks(connections);
  const budgets: RackPoeBudget[] = [];
  for (const source of rackDevices(devices, rackId)) {
    const supply = resolved(source)?.poeSupplyWatts;
    if (!isNumber(supply)) continue;
    const draws: RackPoeBudget["draws"] = [];
    let usedWatts = 0;
    for (const connection of byDevice.get(source.id) ?? []) {
      const peerEnd =
        connection.fromDeviceId === source.id ? { id: connection.toDeviceId, port: connection.toPortId } : connection.toDeviceId === source.id ? { id: connection.fromDeviceId, port: connection.fromPortId } : null;
      const peer = peerEnd && typeof peerEnd.id === "string" ? byId.get(peerEnd.id) : undefined;
      if (!peer || peer.id === source.id) continue;
      const peerType = resolved(peer);
      const peerPort = peerType?.ports?.find((port) => port.id === peerEnd!.port);
      const watts = linkPoeWatts(peerType, peerPort, isLocallyPowered(peer.id, peerType, used));
      usedWatts += watts;
      if (watts !== 0) draws.push({ deviceId: peer.id, label: peer.label, watts });
    }
    budgets.push({ deviceId: source.id, label: source.label, supplyWatts: supply, usedWatts, remainingWatts: supply - usedWatts, overBudget: usedWatts > supply, draws });
  }
  return budgets;
}

/** The rack's outlets per strip: rounded, at least 1; a missing or stored 0 counts as 8. */
export function outletsPerStripOf(value: unknown): number {
  if (!isNumber(value) || value === 0) return DEFAULT_OUTLETS_PER_STRIP;
  return Math.max(1, Math.round(value));
}

const isPowerStrip = (accessory: RackAccessory) => getRackAccessoryType(accessory.typeId)?.isPowerStrip === true;

/**
 * Devices with their own power need an outlet each, unless a device of the same rack feeds them
 * over PoE; placed strips give the capacity, else the strips are estimated.
 */
export function rackOutlets(
  devices: readonly Device[],
  connections: readonly Connection[],
  rackId: string,
  outletsPerStrip: number = DEFAULT_OUTLETS_PER_STRIP,
  rackAccessories: readonly RackAccessory[] = [],
): RackOutlets {
  const inRack = rackDevices(devices, rackId);
  const rackIds = new Set(inRack.map((device) => device.id));
  const poe = analyzePoeOnce(devices, connections);
  const needing = inRack.filter((device) => {
    if (effectiveWatts(device) <= 0) return false;
    const feeder = poe.devices.get(device.id)?.poweredByDeviceId;
    return !(typeof feeder === "string" && rackIds.has(feeder));
  });
  const outletCount = needing.length;
  const listed = needing.map((device) => ({ deviceId: device.id, label: device.label }));
  const strips = rackAccessories.filter((accessory) => accessory.rackId === rackId && isPowerStrip(accessory));
  if (strips.length > 0) {
    const capacity = strips.reduce((sum, strip) => sum + (isNumber(strip.outletCount) && strip.outletCount > 0 ? strip.outletCount : DEFAULT_OUTLETS_PER_STRIP), 0);
    return { outletCount, stripCount: strips.length, outletsPerStrip: null, capacity, shortfall: Math.max(0, outletCount - capacity), devices: listed };
  }
  const perStrip = outletsPerStripOf(outletsPerStrip);
  return { outletCount, stripCount: outletCount === 0 ? 0 : Math.ceil(outletCount / perStrip), outletsPerStrip: perStrip, capacity: null, shortfall: null, devices: listed };
}

export interface RackFigures {
  totalWatts: number;
  heat: HeatTotals;
  outlets: RackOutlets;
  poe: RackPoeBudget[];
}

/** Everything the figures panel of a rack shows, on screen and on its sheet. */
export function rackFigures(rack: { id: string; outletsPerStrip?: unknown }, devices: readonly Device[], connections: readonly Connection[], rackAccessories: readonly RackAccessory[]): RackFigures {
  return {
    totalWatts: rackPower(devices, rack.id).totalWatts,
    heat: rackHeat(devices, rack.id),
    outlets: rackOutlets(devices, connections, rack.id, outletsPerStripOf(rack.outletsPerStrip), rackAccessories),
    poe: rackPoeBudgets(devices, connections, rack.id),
  };
}
