// Cable codes in the classic format: a prefix from the destination zone and its floor, an optional
// local tag, and a number that restarts per prefix (or comes from a block reserved per prefix in
// `triciclo` mode). Also the retagging when the local tag is switched and the regeneration of every
// code in list order. Codes are never changed implicitly: only the callers' actions do that.
import { markForTranslation } from "../i18n";
import type { CableNumberingMode } from "../model/bundle";
import type { Floor, Zone } from "../model/catalogRecords";
import { isRecord, type CodeFormatPart, type Connection, type Device } from "../model/records";
import { NO_ZONE_KEY } from "../model/zoneKeys";
import { nameInitials } from "./nameInitials";
import { mapList, patched } from "./records";
import { resolveZoneKey, type ZoneFilter } from "./zones";

export const CODE_FORMAT_STYLES = [
  { value: "initials", label: markForTranslation("Iniziali (fino a 3 parole)") },
  { value: "firstLetter", label: markForTranslation("Solo prima lettera") },
  { value: "manual", label: markForTranslation("Codice manuale (se impostato)") },
] as const;

export const CODE_FORMAT_SOURCES = [
  { value: "zone", label: markForTranslation("Zona") },
  { value: "floor", label: markForTranslation("Piano") },
] as const;

/** What the classic format reads of the project's settings. */
export interface ClassicCodeSettings {
  mode: CableNumberingMode;
  localTagEnabled: boolean;
  codeFormat: readonly CodeFormatPart[];
  blockSize: number;
}

export interface CodeCatalogs {
  zones: readonly Zone[];
  floors: readonly Floor[];
}

/** The zones at the two ends of a cable, by name and, when known, catalog id. */
export interface CableZones {
  fromZone: string;
  toZone: string;
  fromZoneId?: string | null;
  toZoneId?: string | null;
}

export function classicSettingsOf(doc: {
  cableNumberingMode: CableNumberingMode;
  localCableTagEnabled: boolean;
  codeFormat: readonly CodeFormatPart[];
  tricicloBlockSize: number;
}): ClassicCodeSettings {
  return { mode: doc.cableNumberingMode, localTagEnabled: doc.localCableTagEnabled, codeFormat: doc.codeFormat, blockSize: doc.tricicloBlockSize };
}

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");
const givenId = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** The value of one format part for a name and the zone or floor record bearing it. */
export function codeFormatPartValue(name: string, style: string, record?: { code?: unknown } | null): string {
  const code = text(record?.code);
  if (style === "manual" && code !== "") return code.toUpperCase();
  if (style === "firstLetter") return ([...name.trim()][0] ?? "").toUpperCase();
  return nameInitials(name);
}

/** The zone record of a cable end: by id when one is given, else the first zone of that name. */
export function findCodeZone(zones: readonly Zone[], zoneName: string, zoneId?: string | null): Zone | undefined {
  const id = givenId(zoneId);
  const byId = id === null ? undefined : zones.find((zone) => isRecord(zone) && zone.id === id);
  if (byId) return byId;
  const name = zoneName.trim();
  return name === "" ? undefined : zones.find((zone) => isRecord(zone) && text(zone.name) === name);
}

/** The prefix of codes of cables ending in this zone: its own `cablePrefix`, else the format's parts. */
export function zoneCablePrefix(zoneName: string, codeFormat: readonly CodeFormatPart[], zones: readonly Zone[], floors: readonly Floor[], zoneId?: string | null): string {
  const zone = findCodeZone(zones, zoneName, zoneId);
  const own = text(zone?.cablePrefix);
  if (own !== "") return own.toUpperCase();
  const name = zoneName.trim() || text(zone?.name);
  const floorName = text(zone?.floor);
  return codeFormat
    .map((part) => {
      if (part.source === "zone") return codeFormatPartValue(name, part.style, zone) || "ND";
      if (part.source !== "floor" || floorName === "") return "";
      const floor = floors.find((entry) => isRecord(entry) && text(entry.name) === floorName);
      return codeFormatPartValue(floorName, part.style, floor);
    })
    .join("");
}

/** Both ends in one zone: the same id when either end has one, else the same non-blank name. */
export function isLocalCable(fromZoneName: string, toZoneName: string, fromZoneId?: string | null, toZoneId?: string | null): boolean {
  const fromId = givenId(fromZoneId);
  const toId = givenId(toZoneId);
  if (fromId !== null || toId !== null) return fromId !== null && fromId === toId;
  return fromZoneName.trim() !== "" && fromZoneName.trim() === toZoneName.trim();
}

const LEADING_DIGITS = /^\d+/;
const CODE_PREFIX = /^([A-Z0-9]+)-/;

function startNumberOf(zone: Zone | undefined): number | null {
  const start = zone?.cableStartNumber;
  return typeof start === "number" && Number.isInteger(start) && start >= 0 ? start : null;
}

/** The first number of the triciclo block of a prefix: blocks go to prefixes in order of first appearance. */
function blockBase(codes: readonly string[], prefix: string, blockSize: number): number {
  const seen: string[] = [];
  for (const code of codes) {
    const found = CODE_PREFIX.exec(code)?.[1];
    if (found !== undefined && !seen.includes(found)) seen.push(found);
  }
  const index = seen.indexOf(prefix);
  return (index < 0 ? seen.length : index) * blockSize + 1;
}

function codesOf(connections: readonly { code?: unknown }[]): string[] {
  return connections.map((connection) => (typeof connection.code === "string" ? connection.code : ""));
}

/** The classic code of one new cable, numbered after the cables already present. */
export function nextCableCode(existing: readonly { code?: unknown }[], ends: CableZones, settings: ClassicCodeSettings, catalogs: CodeCatalogs): string {
  const prefix = zoneCablePrefix(ends.toZone, settings.codeFormat, catalogs.zones, catalogs.floors, ends.toZoneId);
  const localForm = `${prefix}-S-`;
  const plainForm = `${prefix}-`;
  const codes = codesOf(existing);
  const start = startNumberOf(findCodeZone(catalogs.zones, ends.toZone, ends.toZoneId));
  const first = start ?? 1;
  const floor = Math.max(0, first - 1);
  // Local and plain cables of one prefix share one sequence.
  let highest = floor;
  for (const code of codes) {
    const rest = code.startsWith(localForm) ? code.slice(localForm.length) : code.startsWith(plainForm) ? code.slice(plainForm.length) : null;
    const digits = rest === null ? undefined : LEADING_DIGITS.exec(rest)?.[0];
    if (digits === undefined) continue;
    const value = Number.parseInt(digits, 10);
    if (value >= first && value > highest) highest = value;
  }
  const number = settings.mode === "triciclo" && highest === floor && start === null ? blockBase(codes, prefix, settings.blockSize) : highest + 1;
  const local = settings.localTagEnabled && isLocalCable(ends.fromZone, ends.toZone, ends.fromZoneId, ends.toZoneId);
  return `${local ? localForm : plainForm}${String(number).padStart(2, "0")}`;
}

function deviceZone(device: Device | undefined): { zone: string; zoneId: string | null } {
  const zone = text(device?.zone);
  return { zone, zoneId: zone === "" ? null : givenId(device?.zoneId) };
}

/** The zones of an existing cable: its devices' zones, or a spare cable's own zones. */
export function cableZones(connection: Connection, devicesById: ReadonlyMap<string, Device>): CableZones {
  if (connection.spare === true) {
    return { fromZone: text(connection.fromZone), toZone: text(connection.toZone), fromZoneId: givenId(connection.fromZoneId), toZoneId: givenId(connection.toZoneId) };
  }
  const from = deviceZone(typeof connection.fromDeviceId === "string" ? devicesById.get(connection.fromDeviceId) : undefined);
  const to = deviceZone(typeof connection.toDeviceId === "string" ? devicesById.get(connection.toDeviceId) : undefined);
  return { fromZone: from.zone, toZone: to.zone, fromZoneId: from.zoneId, toZoneId: to.zoneId };
}

/** A new cable's zones: both ends in the zone filter's only zone, else each end in its device's zone. */
export function newCableZones(
  ends: { fromDeviceId: string | null; toDeviceId: string | null },
  devices: readonly Device[],
  zoneFilter: ZoneFilter,
  zones: readonly Zone[],
): CableZones {
  if (zoneFilter && zoneFilter.length === 1 && zoneFilter[0] !== NO_ZONE_KEY) {
    const zone = resolveZoneKey(zoneFilter[0], zones);
    return { fromZone: zone.name, toZone: zone.name, fromZoneId: zone.id, toZoneId: zone.id };
  }
  const find = (id: string | null) => (id === null ? undefined : devices.find((device) => device.id === id));
  const from = deviceZone(find(ends.fromDeviceId));
  const to = deviceZone(find(ends.toDeviceId));
  return { fromZone: from.zone, toZone: to.zone, fromZoneId: from.zoneId, toZoneId: to.zoneId };
}

export function devicesByIdOf(devices: readonly Device[]): Map<string, Device> {
  const byId = new Map<string, Device>();
  for (const device of devices) if (!byId.has(device.id)) byId.set(device.id, device);
  return byId;
}

/** Every code again in list order, each numbered against the codes given before it. */
export function regenerateClassicCodes(
  connections: readonly Connection[],
  devices: readonly Device[],
  settings: ClassicCodeSettings,
  catalogs: CodeCatalogs,
): readonly Connection[] {
  const byId = devicesByIdOf(devices);
  const placed: Connection[] = [];
  return mapList(connections, (connection) => {
    const next = patched(connection, { code: nextCableCode(placed, cableZones(connection, byId), settings, catalogs) });
    placed.push(next);
    return next;
  });
}

/** Codes of the classic format with the local tag added or removed; other codes stay as they are. */
export function retagLocalCodes(
  connections: readonly Connection[],
  devices: readonly Device[],
  localTagEnabled: boolean,
  codeFormat: readonly CodeFormatPart[],
  catalogs: CodeCatalogs,
): readonly Connection[] {
  const byId = devicesByIdOf(devices);
  return mapList(connections, (connection) => {
    const code = typeof connection.code === "string" ? connection.code : "";
    const ends = cableZones(connection, byId);
    const prefix = zoneCablePrefix(ends.toZone, codeFormat, catalogs.zones, catalogs.floors, ends.toZoneId);
    const rest = code.startsWith(`${prefix}-S-`) ? code.slice(prefix.length + 3) : code.startsWith(`${prefix}-`) ? code.slice(prefix.length + 1) : null;
    if (rest === null) return connection;
    const local = localTagEnabled && isLocalCable(ends.fromZone, ends.toZone, ends.fromZoneId, ends.toZoneId);
    return patched(connection, { code: `${prefix}-${local ? "S-" : ""}${rest}` });
  });
}

const SAMPLE_ZONE = { name: "Sala Regia", code: "SR" };
const SAMPLE_FLOOR = { name: "Piano 1", code: "P1" };

/** How the format writes the first cable into a sample zone (Sala Regia on Piano 1). */
export function codeFormatExample(codeFormat: readonly CodeFormatPart[]): string {
  const prefix = codeFormat
    .map((part) =>
      part.source === "zone"
        ? codeFormatPartValue(SAMPLE_ZONE.name, part.style, SAMPLE_ZONE) || "ND"
        : part.source === "floor"
          ? codeFormatPartValue(SAMPLE_FLOOR.name, part.style, SAMPLE_FLOOR)
          : "",
    )
    .join("");
  return `${prefix}-01`;
}

/**
 * The classic code of a cable being created, numbered after `existing`: the zones come with the
 * action (zone wiring copies, spare cables) or from the zone filter and the devices.
 */
export function newCableCode(
  doc: {
    devices: readonly Device[];
    zoneFilter: ZoneFilter;
    cableNumberingMode: CableNumberingMode;
    localCableTagEnabled: boolean;
    codeFormat: readonly CodeFormatPart[];
    tricicloBlockSize: number;
  },
  existing: readonly { code?: unknown }[],
  ends: { fromDeviceId: string | null; toDeviceId: string | null; fromZone?: string; toZone?: string; fromZoneId?: string | null; toZoneId?: string | null },
  catalogs: CodeCatalogs,
): string {
  const zones: CableZones =
    typeof ends.fromZone === "string" || typeof ends.toZone === "string"
      ? { fromZone: ends.fromZone ?? "", toZone: ends.toZone ?? "", fromZoneId: ends.fromZoneId, toZoneId: ends.toZoneId }
      : newCableZones(ends, doc.devices, doc.zoneFilter, catalogs.zones);
  return nextCableCode(existing, zones, classicSettingsOf(doc), catalogs);
}
