// Zone keys as the document stores them (guest zones, per-zone positions and routes): a catalog
// zone id, a legacy zone name, or the fixed key of "no zone". The key of "no zone" is stored, so
// it must not depend on the interface language; only its label is translated.
import { translate } from "../i18n";
import type { Zone } from "./catalogRecords";
import { isRecord, type Connection, type Device, type Point } from "./records";

export const NO_ZONE_KEY = "__no_zone__";

export function noZoneLabel(): string {
  return translate("Senza zona");
}

/** Trimmed names mapped to the id of the only catalog zone bearing them, or null when several do. */
export function zoneIdsByName(zones: readonly Zone[]): Map<string, string | null> {
  const byName = new Map<string, string | null>();
  for (const zone of zones) {
    if (!isRecord(zone) || typeof zone.name !== "string") continue;
    const name = zone.name.trim();
    byName.set(name, byName.has(name) ? null : zone.id);
  }
  return byName;
}

/** The id of the only catalog zone with this name; null when none or several have it. */
export function uniqueZoneIdByName(name: string, zones: readonly Zone[]): string | null {
  const trimmed = name.trim();
  if (trimmed === "") return null;
  return zoneIdsByName(zones).get(trimmed) ?? null;
}

function trimmedZoneName(device: Device): string {
  return typeof device.zone === "string" ? device.zone.trim() : "";
}

/**
 * Devices without `zoneId` but with a zone name get the id of the only catalog zone of that name.
 * The list and every untouched device keep their identity.
 */
export function fillZoneIds<T extends Device>(devices: readonly T[], zones: readonly Zone[]): readonly T[] {
  const byName = zoneIdsByName(zones);
  let result: T[] | null = null;
  devices.forEach((device, index) => {
    if (device.zoneId) return;
    const name = trimmedZoneName(device);
    if (name === "") return;
    const id = byName.get(name);
    if (!id) return;
    result ??= devices.slice();
    result[index] = { ...device, zoneId: id };
  });
  return result ?? devices;
}

/**
 * Older documents used the translated text of "no zone" as its key. Those texts are read back as
 * the fixed key, except a text that is also the name of a catalog zone.
 */
export function legacyNoZoneMarkers(zones: readonly Zone[]): Set<string> {
  const markers = new Set(["Senza zona", noZoneLabel()]);
  for (const zone of zones) if (isRecord(zone) && typeof zone.name === "string") markers.delete(zone.name.trim());
  return markers;
}

function renameKeys(map: unknown, markers: Set<string>): Record<string, unknown> | null {
  if (!isRecord(map)) return null;
  const keys = Object.keys(map);
  if (!keys.some((key) => markers.has(key))) return null;
  const renamed: Record<string, unknown> = {};
  for (const key of keys) {
    const target = markers.has(key) ? NO_ZONE_KEY : key;
    // An entry already stored under the fixed key wins over a legacy one.
    if (target === NO_ZONE_KEY && key !== NO_ZONE_KEY && Object.hasOwn(map, NO_ZONE_KEY)) continue;
    renamed[target] = map[key];
  }
  return renamed;
}

export function migrateDeviceZoneKeys<T extends Device>(device: T, markers: Set<string>): T {
  if (markers.size === 0) return device;
  let patch: Partial<Device> | null = null;
  if (typeof device.zone === "string" && markers.has(device.zone.trim())) patch = { zone: "" };
  if (Array.isArray(device.extraZones) && device.extraZones.some((key) => markers.has(key))) {
    const keys = device.extraZones.map((key) => (markers.has(key) ? NO_ZONE_KEY : key));
    patch = { ...patch, extraZones: [...new Set(keys)] };
  }
  const positions = renameKeys(device.extraPositions, markers);
  if (positions) patch = { ...patch, extraPositions: positions as Record<string, Point> };
  const rotations = renameKeys(device.extraRotations, markers);
  if (rotations) patch = { ...patch, extraRotations: rotations as Record<string, number> };
  return patch ? { ...device, ...patch } : device;
}

export function migrateConnectionZoneKeys<T extends Connection>(connection: T, markers: Set<string>): T {
  if (markers.size === 0) return connection;
  const routes = renameKeys(connection.manualPointsByZone, markers);
  return routes ? { ...connection, manualPointsByZone: routes as Record<string, Point[]> } : connection;
}
