// What the schematic shows: the devices of the zone filter at their positions there (a guest of a
// one-zone view at its position in that zone), the cables whose ends are shown, and the zone
// filter's own rules: "select all", the zone a dropped type lands in, and the filter that keeps a
// device the user has just placed in sight.
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, Point } from "../model/records";
import { NO_ZONE_KEY } from "../model/zoneKeys";
import { connectionEndpoints } from "../utils/endpoints";
import {
  devicePrimaryZoneKeys,
  isGuestOnly,
  isVisibleInZoneFilter,
  positionInZoneFilter,
  resolveZoneKey,
  rotationInZoneFilter,
  visibleConnections,
  type ZoneFilter,
  type ZoneRow,
} from "../utils/zones";

/** A device as the schematic places it: its own record, or a copy at its guest placement. */
export interface PlacedDevice {
  device: Device;
  /** The record the router and the drawing read: `device` itself unless the placement differs. */
  placed: Device;
  /** Shown only as a guest of the filtered zones. */
  guest: boolean;
}

const placements = new WeakMap<Device, { key: string; placed: Device }>();

function placedCopy(device: Device, position: Point, rotation: number): Device {
  const own = typeof device.rotation === "number" ? device.rotation : 0;
  if (position.x === device.x && position.y === device.y && rotation === own) return device;
  const key = `${position.x},${position.y},${rotation}`;
  const known = placements.get(device);
  if (known?.key === key) return known.placed;
  const placed = { ...device, x: position.x, y: position.y, rotation };
  placements.set(device, { key, placed });
  return placed;
}

/**
 * The devices in view, in project order. With an active print-area view only its listed devices
 * are in view (the filter is then every zone).
 */
export function devicesInView(devices: readonly Device[], filter: ZoneFilter, zones: readonly Zone[], only: ReadonlySet<string> | null = null): PlacedDevice[] {
  const out: PlacedDevice[] = [];
  for (const device of devices) {
    if (only && !only.has(device.id)) continue;
    if (!isVisibleInZoneFilter(device, filter)) continue;
    const placed = placedCopy(device, positionInZoneFilter(device, filter, zones), rotationInZoneFilter(device, filter, zones));
    out.push({ device, placed, guest: isGuestOnly(device, filter) });
  }
  return out;
}

const routed = new WeakMap<Connection, { key: string; connection: Connection }>();

/** The cable with its route for the one zone shown standing in for its own manual points. */
function withZoneRoute<C extends Connection>(connection: C, zoneKey: string): C {
  const byZone = connection.manualPointsByZone;
  const points = byZone && Object.hasOwn(byZone, zoneKey) ? byZone[zoneKey] : null;
  const known = routed.get(connection);
  if (known?.key === zoneKey) return known.connection as C;
  const copy = { ...connection, manualPoints: Array.isArray(points) ? points : null };
  routed.set(connection, { key: zoneKey, connection: copy });
  return copy;
}

/**
 * The cables drawn: both ends in view, not every end a guest, the signal type not hidden. In a
 * one-zone view a cable with a guest end takes that zone's route (none when it has no entry).
 */
export function cablesInView<C extends Connection>(inView: readonly PlacedDevice[], connections: readonly C[], filter: ZoneFilter, hiddenTypes: readonly string[]): C[] {
  const devices = inView.map((entry) => entry.device);
  const shown = new Set(devices.map((device) => device.id));
  const guests = new Set(inView.filter((entry) => entry.guest).map((entry) => entry.device.id));
  const hidden = new Set(hiddenTypes);
  const oneZone = filter !== null && filter.length === 1 ? filter[0]! : null;
  return visibleConnections(devices, connections, filter)
    .filter((connection) => shown.has(connection.fromDeviceId ?? "") && shown.has(connection.toDeviceId ?? "") && !hidden.has(connection.type))
    .map((connection) => (oneZone !== null && (guests.has(connection.fromDeviceId!) || guests.has(connection.toDeviceId!)) ? withZoneRoute(connection, oneZone) : connection));
}

/**
 * "Seleziona tutte le zone": every zone row's key, and always the group of devices without a
 * zone, so a device placed without one is never hidden by the filter.
 */
export function allZoneKeys(rows: readonly ZoneRow[]): string[] {
  const keys = rows.map((row) => row.key);
  return keys.includes(NO_ZONE_KEY) ? keys : [...keys, NO_ZONE_KEY];
}

/**
 * The zone filter of an active print-area view: every zone key and every zone name, and the group
 * of devices without a zone, so that only the area's device list decides what is in view.
 */
export function printAreaViewFilter(rows: readonly ZoneRow[], zones: readonly Zone[]): string[] {
  const keys = new Set<string>(rows.map((row) => row.key));
  for (const row of rows) if (row.name) keys.add(row.name);
  for (const zone of zones) if (zone.name) keys.add(zone.name);
  keys.add(NO_ZONE_KEY);
  return [...keys];
}

/** The zone a new device goes to: the only selected zone (other than "no zone"), else none. */
export function dropZone(filter: ZoneFilter, zones: readonly Zone[]): { zone: string; zoneId: string | null } | null {
  if (!filter || filter.length !== 1 || filter[0] === NO_ZONE_KEY) return null;
  const resolved = resolveZoneKey(filter[0], zones);
  return { zone: resolved.name, zoneId: resolved.id };
}

/**
 * The filter after a device was placed: unchanged when it already shows the device, else with
 * the device's zone added, so what the user has just placed stays in sight.
 */
export function filterShowingPlaced(filter: ZoneFilter, placed: Device): ZoneFilter {
  if (filter === null) return null;
  const keys = devicePrimaryZoneKeys(placed);
  if (keys.some((key) => filter.includes(key))) return filter;
  return [...filter, keys[0]!];
}

/** Centred on a point: the top-left corner of a block of this size (80 × 60 when unknown). */
export function centredAt(point: Point, size: { width?: number; height?: number } | null): Point {
  const width = size?.width && size.width > 0 ? size.width : 80;
  const height = size?.height && size.height > 0 ? size.height : 60;
  return { x: point.x - width / 2, y: point.y - height / 2 };
}

export interface Attenuation {
  /** Device categories shown faded; a type without category counts as `custom`. */
  dimmedCategories: ReadonlySet<string>;
  /** The presentation filters' match; null when no filter is set. */
  highlighted: ((device: Device) => boolean) | null;
}

export const NO_ATTENUATION: Attenuation = { dimmedCategories: new Set(), highlighted: null };

/**
 * The devices in view drawn faded: of a dimmed category or left out by the presentation filters,
 * unless selected or involved in the current action.
 */
export function attenuatedDevices(inView: readonly PlacedDevice[], categoryOf: (device: Device) => unknown, attenuation: Attenuation, involved: ReadonlySet<string>): ReadonlySet<string> {
  const { dimmedCategories, highlighted } = attenuation;
  if (dimmedCategories.size === 0 && !highlighted) return new Set();
  const out = new Set<string>();
  for (const { device } of inView) {
    if (involved.has(device.id)) continue;
    const category = categoryOf(device);
    const dimmed = dimmedCategories.has(typeof category === "string" && category !== "" ? category : "custom");
    if (dimmed || (highlighted && !highlighted(device))) out.add(device.id);
  }
  return out;
}

/** A cable is faded when every one of its ends (branches included) is on a faded device. */
export function cableAttenuated(connection: Connection, attenuated: ReadonlySet<string>): boolean {
  if (attenuated.size === 0) return false;
  return connectionEndpoints(connection).every((end) => end.deviceId !== null && attenuated.has(end.deviceId));
}
