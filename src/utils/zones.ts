// Which zone a device belongs to, the zone rows every picker, filter and grouping shows, and what a
// zone filter lets through. Zone keys are catalog zone ids, legacy zone names (older projects name
// zones by text only) or NO_ZONE_KEY.
import { translate, translatePlural } from "../i18n";
import type { Floor, Zone } from "../model/catalogRecords";
import { isRecord, type Connection, type Device, type Point } from "../model/records";
import { NO_ZONE_KEY, noZoneLabel } from "../model/zoneKeys";
import { nameInitials } from "./nameInitials";
import { compareNatural } from "./naturalOrder";

export { NO_ZONE_KEY, fillZoneIds, noZoneLabel } from "../model/zoneKeys";

export interface ZoneRow {
  key: string;
  id: string | null;
  name: string;
  floor: string | null;
  label: string;
}

/** Zone keys shown; null means no filter, an empty list shows nothing. */
export type ZoneFilter = readonly string[] | null;

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");

interface ZoneIndex {
  byId: Map<string, Zone>;
  /** Catalog zones by trimmed name, in catalog order. */
  byName: Map<string, Zone[]>;
}

const indexes = new WeakMap<readonly Zone[], ZoneIndex>();

function zoneIndex(zones: readonly Zone[]): ZoneIndex {
  let index = indexes.get(zones);
  if (!index) {
    index = { byId: new Map(), byName: new Map() };
    for (const zone of zones) {
      if (!isRecord(zone) || typeof zone.id !== "string") continue;
      if (!index.byId.has(zone.id)) index.byId.set(zone.id, zone);
      const name = trimmed(zone.name);
      const named = index.byName.get(name);
      if (named) named.push(zone);
      else index.byName.set(name, [zone]);
    }
    indexes.set(zones, index);
  }
  return index;
}

/** The device's trimmed zone name, or NO_ZONE_KEY when it has none. */
export function deviceZoneName(device: Device): string {
  return trimmed(device.zone) || NO_ZONE_KEY;
}

export function deviceZoneKey(device: Device): string {
  return device.zoneId || deviceZoneName(device);
}

/** [zoneId, zone name] without empty entries; [NO_ZONE_KEY] for a device with neither. */
export function devicePrimaryZoneKeys(device: Device): string[] {
  const keys: string[] = [];
  if (typeof device.zoneId === "string" && device.zoneId !== "") keys.push(device.zoneId);
  const name = trimmed(device.zone);
  if (name !== "") keys.push(name);
  return keys.length > 0 ? keys : [NO_ZONE_KEY];
}

function guestZones(device: Device): string[] {
  return Array.isArray(device.extraZones) ? device.extraZones.filter((key) => typeof key === "string" && key !== "") : [];
}

/** The primary keys followed by the guest zones. */
export function deviceZoneKeys(device: Device): string[] {
  return [...devicePrimaryZoneKeys(device), ...guestZones(device)];
}

/** The id of the only catalog zone with this name, the name itself otherwise, NO_ZONE_KEY if blank. */
export function zoneKeyOfName(name: string, zones: readonly Zone[]): string {
  const key = name.trim();
  if (key === "") return NO_ZONE_KEY;
  const named = zoneIndex(zones).byName.get(key);
  return named?.length === 1 ? named[0]!.id : key;
}

export function resolvedDeviceZoneKey(device: Device, zones: readonly Zone[]): string {
  if (device.zoneId) return device.zoneId;
  return zoneKeyOfName(trimmed(device.zone), zones);
}

function catalogLabel(zone: Zone, index: ZoneIndex): string {
  const name = typeof zone.name === "string" ? zone.name : "";
  const floor = trimmed(zone.floor);
  const shared = (index.byName.get(name.trim())?.length ?? 0) > 1;
  return shared && floor !== "" ? `${floor} — ${name}` : name;
}

function noZoneRow(): ZoneRow {
  return { key: NO_ZONE_KEY, id: null, name: "", floor: null, label: noZoneLabel() };
}

/** Whether the device has a catalog zone through its id. */
function hasCatalogZone(device: Device, index: ZoneIndex): boolean {
  return typeof device.zoneId === "string" && index.byId.has(device.zoneId);
}

/** Catalog zones and legacy names in natural order, then the row of devices without a zone. */
export function zoneRows(devices: readonly Device[], zones: readonly Zone[]): ZoneRow[] {
  const index = zoneIndex(zones);
  const rows: ZoneRow[] = [...index.byId.values()].map((zone) => ({
    key: zone.id,
    id: zone.id,
    name: typeof zone.name === "string" ? zone.name : "",
    floor: trimmed(zone.floor) || null,
    label: catalogLabel(zone, index),
  }));
  const legacy = new Set<string>();
  let withoutZone = false;
  for (const device of devices) {
    if (hasCatalogZone(device, index)) continue;
    const name = trimmed(device.zone);
    if (name === "") withoutZone = true;
    else if (!index.byName.has(name)) legacy.add(name);
  }
  for (const name of legacy) rows.push({ key: name, id: null, name, floor: null, label: name });
  rows.sort((a, b) => compareNatural(a.label, b.label) || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  if (withoutZone) rows.push(noZoneRow());
  return rows;
}

export interface ZoneRowMember {
  device: Device;
  /** The device names its zone by text only and several catalog zones bear that name. */
  ambiguous: boolean;
}

export function zoneRowsWithDevices(
  devices: readonly Device[],
  zones: readonly Zone[],
): { rows: ZoneRow[]; byRowKey: Map<string, ZoneRowMember[]>; catalogById: Map<string, Zone> } {
  const index = zoneIndex(zones);
  const rows = zoneRows(devices, zones);
  const byRowKey = new Map<string, ZoneRowMember[]>(rows.map((row) => [row.key, []]));
  const add = (key: string, member: ZoneRowMember) => byRowKey.get(key)?.push(member);
  for (const device of devices) {
    if (typeof device.zoneId === "string" && byRowKey.has(device.zoneId)) {
      add(device.zoneId, { device, ambiguous: false });
      continue;
    }
    const name = trimmed(device.zone);
    const candidates = name === "" ? undefined : index.byName.get(name);
    if (candidates) {
      for (const zone of candidates) add(zone.id, { device, ambiguous: candidates.length > 1 });
    } else {
      add(name || NO_ZONE_KEY, { device, ambiguous: false });
    }
  }
  return { rows, byRowKey, catalogById: index.byId };
}

/** The devices that certainly belong to a row (ambiguous ones left out). */
export function devicesOfZoneRow(devices: readonly Device[], zones: readonly Zone[], key: string): Device[] {
  const members = zoneRowsWithDevices(devices, zones).byRowKey.get(key) ?? [];
  return members.filter((member) => !member.ambiguous).map((member) => member.device);
}

/** For a device without zone id, the catalog zones bearing its zone name. */
export function candidateZonesOf(device: Device, zones: readonly Zone[]): Zone[] {
  if (device.zoneId) return [];
  const name = trimmed(device.zone);
  return name === "" ? [] : [...(zoneIndex(zones).byName.get(name) ?? [])];
}

export function resolveZoneKey(
  key: string | null | undefined,
  zones: readonly Zone[],
): { name: string; id: string | null; label: string } {
  if (key === null || key === undefined || key === NO_ZONE_KEY) return { name: "", id: null, label: noZoneLabel() };
  const index = zoneIndex(zones);
  const zone = index.byId.get(key);
  if (zone) return { name: typeof zone.name === "string" ? zone.name : "", id: zone.id, label: catalogLabel(zone, index) };
  return { name: key, id: null, label: key };
}

export function zoneFilterLabel(filter: ZoneFilter, zones: readonly Zone[]): string | null {
  if (!filter || filter.length === 0) return null;
  if (filter.length === 1) return resolveZoneKey(filter[0], zones).label;
  return translatePlural(filter.length, "{n} zona", "{n} zone");
}

/** The device's zone, prefixed with its floor's code (or the floor name's initials) when it has a floor. */
export function zoneLabelWithFloorCode(device: Device, zones: readonly Zone[], floors: readonly Floor[]): string {
  const index = zoneIndex(zones);
  const name = trimmed(device.zone);
  const byId = typeof device.zoneId === "string" ? index.byId.get(device.zoneId) : undefined;
  const zone = byId ?? (name === "" ? undefined : index.byName.get(name)?.[0]);
  const label = (byId ? trimmed(byId.name) : "") || name || noZoneLabel();
  const floorName = trimmed(zone?.floor);
  if (floorName === "") return label;
  const floor = floors.find((entry) => isRecord(entry) && trimmed(entry.name) === floorName);
  const code = trimmed(floor?.code) || nameInitials(floorName);
  return `${code} - ${label}`;
}

const NO_FLOOR_RANK = 1_000_000_000;

/** Zones by the position of their floor in the floor catalog; catalog order within a floor. */
export function sortZonesByFloor<Z extends Zone>(zones: readonly Z[], floors: readonly Floor[]): Z[] {
  const rank = new Map<string, number>();
  floors.forEach((floor, i) => {
    const name = trimmed(floor.name);
    if (!rank.has(name)) rank.set(name, i);
  });
  const rankOf = (zone: Z) => rank.get(trimmed(zone.floor)) ?? NO_FLOOR_RANK;
  return zones.slice().sort((a, b) => rankOf(a) - rankOf(b));
}

export interface ZoneRowGroup {
  /** The floor's name; null for the single group of a project without floors. */
  label: string | null;
  rows: ZoneRow[];
}

export function groupRowsByFloor(rows: readonly ZoneRow[], floors: readonly Floor[]): ZoneRowGroup[] {
  if (floors.length === 0) return rows.length > 0 ? [{ label: null, rows: [...rows] }] : [];
  const groups: ZoneRowGroup[] = [];
  const placed = new Set<ZoneRow>();
  for (const floor of floors) {
    const name = trimmed(floor.name);
    const members = rows.filter((row) => !placed.has(row) && row.floor !== null && row.floor === name);
    members.forEach((row) => placed.add(row));
    groups.push({ label: typeof floor.name === "string" ? floor.name : "", rows: members });
  }
  groups.push({ label: translate("Senza piano"), rows: rows.filter((row) => !placed.has(row)) });
  return groups.filter((group) => group.rows.length > 0);
}

// Zone filter.

export function isInZoneFilter(device: Device, filter: ZoneFilter): boolean {
  if (filter === null) return true;
  if (filter.length === 0) return false;
  return deviceZoneKeys(device).some((key) => filter.includes(key));
}

/** Shown in the filter only as a guest: none of its own zones is filtered, a guest zone is. */
export function isGuestOnly(device: Device, filter: ZoneFilter): boolean {
  if (!filter || filter.length === 0) return false;
  if (devicePrimaryZoneKeys(device).some((key) => filter.includes(key))) return false;
  return guestZones(device).some((key) => filter.includes(key));
}

/** The filtered zones where the device is a guest, not in its own zone: the placements a "remove from here" ends. */
export function filteredGuestZones(device: Device, filter: ZoneFilter): string[] {
  if (!filter || filter.length === 0) return [];
  const own = devicePrimaryZoneKeys(device);
  const guests = guestZones(device);
  return filter.filter((key) => guests.includes(key) && !own.includes(key));
}

/** In the filter, and on the schematic or shown there as a guest. */
export function isVisibleInZoneFilter(device: Device, filter: ZoneFilter): boolean {
  return isInZoneFilter(device, filter) && (device.onSchematic !== false || isGuestOnly(device, filter));
}

/** The guest zone whose stored placement applies: the filter's only key, when not the device's own. */
function guestPlacementKeys(device: Device, filter: ZoneFilter, zones: readonly Zone[]): string[] {
  if (!filter || filter.length !== 1) return [];
  const key = filter[0]!;
  if (devicePrimaryZoneKeys(device).includes(key)) return [];
  const index = zoneIndex(zones);
  const zone = index.byId.get(key) ?? index.byName.get(key.trim())?.[0];
  return [zone?.id, key, zone?.name].filter((entry): entry is string => typeof entry === "string");
}

const isPoint = (value: unknown): value is Point =>
  isRecord(value) && typeof value.x === "number" && typeof value.y === "number";

export function positionInZoneFilter(device: Device, filter: ZoneFilter, zones: readonly Zone[]): Point {
  const stored = isRecord(device.extraPositions) ? device.extraPositions : {};
  for (const key of guestPlacementKeys(device, filter, zones)) {
    const position = Object.hasOwn(stored, key) ? stored[key] : undefined;
    if (isPoint(position)) return { x: position.x, y: position.y };
  }
  return { x: device.x, y: device.y };
}

export function rotationInZoneFilter(device: Device, filter: ZoneFilter, zones: readonly Zone[]): number {
  const stored = isRecord(device.extraRotations) ? device.extraRotations : {};
  for (const key of guestPlacementKeys(device, filter, zones)) {
    const rotation = Object.hasOwn(stored, key) ? stored[key] : undefined;
    if (typeof rotation === "number") return rotation;
  }
  return typeof device.rotation === "number" ? device.rotation : 0;
}

// Cables under a zone filter.

function connectionVisibility(devices: readonly Device[], filter: ZoneFilter): (connection: Connection) => boolean {
  const byId = new Map<string, Device>();
  for (const device of devices) if (!byId.has(device.id)) byId.set(device.id, device);
  const states = new Map<Device, { visible: boolean; guestOnly: boolean }>();
  const state = (device: Device) => {
    let known = states.get(device);
    if (!known) {
      known = { visible: isVisibleInZoneFilter(device, filter), guestOnly: isGuestOnly(device, filter) };
      states.set(device, known);
    }
    return known;
  };
  const find = (id: unknown) => (typeof id === "string" ? byId.get(id) : undefined);
  return (connection) => {
    const from = find(connection.fromDeviceId);
    const to = find(connection.toDeviceId);
    if (!from || !to || !state(from).visible || !state(to).visible) return false;
    if (!state(from).guestOnly || !state(to).guestOnly) return true;
    // Both main ends are guests here: the cable shows only when a branch ends on a non-guest.
    const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
    return branches.some((branch) => {
      const device = isRecord(branch) ? find(branch.deviceId) : undefined;
      return !device || !state(device).guestOnly;
    });
  };
}

/** Cables whose two devices show, unless every end of the cable is only a guest there. */
export function visibleConnections<C extends Connection>(devices: readonly Device[], connections: readonly C[], filter: ZoneFilter): C[] {
  return connections.filter(connectionVisibility(devices, filter));
}

/** The distinct signal types of the visible cables, in first-seen order. */
export function visibleSignalTypes(devices: readonly Device[], connections: readonly Connection[], filter: ZoneFilter): string[] {
  const types = new Set<string>();
  for (const connection of visibleConnections(devices, connections, filter)) {
    if (typeof connection.type === "string" && connection.type !== "") types.add(connection.type);
  }
  return [...types];
}

/** The rows whose own filter shows at least one cable; all rows when none does. */
export function rowsWithConnections<R extends ZoneRow>(rows: readonly R[], devices: readonly Device[], connections: readonly Connection[]): R[] {
  const withCables = rows.filter((row) => connections.some(connectionVisibility(devices, [row.key])));
  return withCables.length > 0 ? withCables : [...rows];
}

function dropZoneKey<V>(map: Record<string, V> | undefined, key: string): Record<string, V> | undefined {
  if (!isRecord(map) || !Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

/** The device without the guest zone and its position and rotation there. */
export function withoutGuestZone(device: Device, zone: string): Device {
  const extraZones = Array.isArray(device.extraZones) && device.extraZones.includes(zone) ? device.extraZones.filter((key) => key !== zone) : device.extraZones;
  const extraRotations = dropZoneKey(device.extraRotations, zone);
  const extraPositions = dropZoneKey(device.extraPositions, zone);
  if (extraZones === device.extraZones && extraRotations === device.extraRotations && extraPositions === device.extraPositions) return device;
  return { ...device, extraZones, extraRotations, extraPositions };
}
