// The rack view's lists, built once per change of the devices, accessories and racks: what waits to
// be racked, what goes into drawers, what is racked with a type that no longer resolves.
import type { Rack, Zone } from "../../model/catalogRecords";
import type { Device, RackAccessory } from "../../model/records";
import { deviceRackUnits, rackConflicts, unmountableUnknownDevices } from "../../utils/racks";
import { deviceZoneKeys, zoneKeyOfName, zoneRows } from "../../utils/zones";

export type ArmedItem = { kind: "device"; deviceId: string; label: string } | { kind: "accessorySpec"; spec: { typeId: string; ru: number; outletCount?: number }; label: string };

export type LocalSelection = { kind: "device" | "accessory"; id: string } | null;

export interface RackLists {
  unassigned: Device[];
  free: Device[];
  unavailable: Device[];
  /** Items of each rack that overlap another or lie outside it. */
  conflicted: Set<string>;
}

export function rackLists(devices: readonly Device[], accessories: readonly RackAccessory[], racks: readonly Rack[]): RackLists {
  const unavailable = unmountableUnknownDevices(devices);
  const unavailableIds = new Set(unavailable.map((device) => device.id));
  const unassigned: Device[] = [];
  const free: Device[] = [];
  for (const device of devices) {
    const { ru } = deviceRackUnits(device);
    const racked = typeof device.rackId === "string" && device.rackId !== "";
    if (ru > 0 && !racked) unassigned.push(device);
    else if (ru === 0 && !device.containerId && !unavailableIds.has(device.id)) free.push(device);
  }
  const conflicted = new Set<string>();
  for (const rack of racks) {
    const conflicts = rackConflicts(devices, accessories, rack.id, rack.totalU);
    for (const occupant of [...conflicts.overlapping, ...conflicts.outOfBounds]) conflicted.add(`${occupant.kind}:${occupant.id}`);
  }
  return { unassigned, free, unavailable, conflicted };
}

/** Split by a zone filter key: the devices of that zone (guest zones included) and the others. */
export function splitByZone(devices: readonly Device[], zoneKey: string): { inZone: Device[]; others: Device[] } {
  const inZone: Device[] = [];
  const others: Device[] = [];
  for (const device of devices) (deviceZoneKeys(device).includes(zoneKey) ? inZone : others).push(device);
  return { inZone, others };
}

export interface CandidateGroup {
  key: string;
  label: string;
  devices: Device[];
}

/**
 * What "Aggiungi dispositivo non a rack" offers: devices of 0 units in no container and no rack,
 * grouped by zone in the zone rows' order (a name several catalog zones share groups under itself).
 */
export function containerCandidates(devices: readonly Device[], zones: readonly Zone[]): CandidateGroup[] {
  const candidates = devices.filter((device) => deviceRackUnits(device).ru === 0 && !device.containerId && !device.rackId);
  const rows = zoneRows(candidates, zones);
  const rowKeys = new Set(rows.map((row) => row.key));
  const byKey = new Map<string, Device[]>();
  for (const device of candidates) {
    const key = typeof device.zoneId === "string" && rowKeys.has(device.zoneId) ? device.zoneId : zoneKeyOfName(typeof device.zone === "string" ? device.zone : "", zones);
    const list = byKey.get(key);
    if (list) list.push(device);
    else byKey.set(key, [device]);
  }
  const groups = rows.flatMap((row) => {
    const list = byKey.get(row.key);
    return list ? [{ key: row.key, label: row.label, devices: list }] : [];
  });
  for (const [key, list] of byKey) if (!rowKeys.has(key)) groups.push({ key, label: key, devices: list });
  return groups;
}

/** What one rack card draws: the devices racked in it or held by its containers, and its accessories, in project order. */
export interface RackSlice {
  devices: Device[];
  accessories: RackAccessory[];
}

const sameItems = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, i) => item === b[i]);

/**
 * Per rack its slice, keeping the previous slice object while the rack's items are the same
 * records: after a change in one rack, the other cards see the same props and are not drawn again.
 */
export function incrementalRackSlices(): (racks: readonly Rack[], devices: readonly Device[], accessories: readonly RackAccessory[]) => ReadonlyMap<string, RackSlice> {
  let previous: ReadonlyMap<string, RackSlice> = new Map();
  return (racks, devices, accessories) => {
    const next = new Map<string, RackSlice>(racks.map((rack) => [rack.id, { devices: [], accessories: [] }]));
    const containerRack = new Map<string, string>();
    for (const accessory of accessories) {
      if (typeof accessory.rackId !== "string") continue;
      next.get(accessory.rackId)?.accessories.push(accessory);
      containerRack.set(accessory.id, accessory.rackId);
    }
    for (const device of devices) {
      const racked = typeof device.rackId === "string" ? device.rackId : null;
      const held = typeof device.containerId === "string" ? (containerRack.get(device.containerId) ?? null) : null;
      if (racked !== null) next.get(racked)?.devices.push(device);
      if (held !== null && held !== racked) next.get(held)?.devices.push(device);
    }
    for (const [rackId, slice] of next) {
      const was = previous.get(rackId);
      if (was && sameItems(was.devices, slice.devices) && sameItems(was.accessories, slice.accessories)) next.set(rackId, was);
    }
    previous = next;
    return next;
  };
}

/** Keeps the previous value of a key while it serialises the same, so memoised views skip it. */
export function stableValues<T>(): (values: ReadonlyMap<string, T>) => ReadonlyMap<string, T> {
  let previous = new Map<string, { json: string; value: T }>();
  return (values) => {
    const next = new Map<string, { json: string; value: T }>();
    for (const [key, value] of values) {
      const json = JSON.stringify(value);
      const was = previous.get(key);
      next.set(key, was && was.json === json ? was : { json, value });
    }
    previous = next;
    return new Map([...next].map(([key, entry]) => [key, entry.value]));
  };
}
