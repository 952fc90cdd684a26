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

/** The local and plain forms of a prefix's codes: local and plain cables share one sequence. */
interface Sequence {
  localForm: string;
  plainForm: string;
  /** Per first number: the highest number at or above it, else the one just below it. */
  highest: Map<number, number>;
}

/** The number in a code of the sequence (local or plain form), or null. */
function sequenceNumber(code: string, { localForm, plainForm }: Sequence): number | null {
  const rest = code.startsWith(localForm) ? code.slice(localForm.length) : code.startsWith(plainForm) ? code.slice(plainForm.length) : null;
  const digits = rest === null ? undefined : LEADING_DIGITS.exec(rest)?.[0];
  return digits === undefined ? null : Number.parseInt(digits, 10);
}

const codeText = (value: unknown): string => (typeof value === "string" ? value : "");

/** Classic codes for cables added one after another, each numbered after the codes given before it. */
export interface ClassicNumbering {
  /** The code of the next cable into these zones; it counts once passed to `add`. */
  next(ends: CableZones): string;
  /** A code now taken, numbered by this or given by hand. */
  add(code: unknown): void;
}

/**
 * Numbering over `existing`, scanned once per prefix and start: the highest number of each
 * sequence and the triciclo prefix order are kept up to date as codes are added.
 */
export function classicNumbering(existing: readonly { code?: unknown }[], settings: ClassicCodeSettings, catalogs: CodeCatalogs): ClassicNumbering {
  const codes = existing.map((connection) => codeText(connection.code));
  const sequences = new Map<string, Sequence>();
  // Prefixes in order of first appearance, found once triciclo needs them: blocks go in this order.
  let blockOrder: Map<string, number> | null = null;

  const count = (order: Map<string, number>, code: string) => {
    const found = CODE_PREFIX.exec(code)?.[1];
    if (found !== undefined && !order.has(found)) order.set(found, order.size);
  };
  const blockBase = (prefix: string): number => {
    if (blockOrder === null) {
      blockOrder = new Map();
      for (const code of codes) count(blockOrder, code);
    }
    return (blockOrder.get(prefix) ?? blockOrder.size) * settings.blockSize + 1;
  };
  const highestOf = (prefix: string, first: number): number => {
    let sequence = sequences.get(prefix);
    if (!sequence) sequences.set(prefix, (sequence = { localForm: `${prefix}-S-`, plainForm: `${prefix}-`, highest: new Map() }));
    let value = sequence.highest.get(first);
    if (value === undefined) {
      value = Math.max(0, first - 1);
      for (const code of codes) {
        const number = sequenceNumber(code, sequence);
        if (number !== null && number >= first && number > value) value = number;
      }
      sequence.highest.set(first, value);
    }
    return value;
  };

  return {
    next(ends) {
      const prefix = zoneCablePrefix(ends.toZone, settings.codeFormat, catalogs.zones, catalogs.floors, ends.toZoneId);
      const start = startNumberOf(findCodeZone(catalogs.zones, ends.toZone, ends.toZoneId));
      const first = start ?? 1;
      const top = highestOf(prefix, first);
      const number = settings.mode === "triciclo" && top === Math.max(0, first - 1) && start === null ? blockBase(prefix) : top + 1;
      const local = settings.localTagEnabled && isLocalCable(ends.fromZone, ends.toZone, ends.fromZoneId, ends.toZoneId);
      return `${prefix}-${local ? "S-" : ""}${String(number).padStart(2, "0")}`;
    },
    add(value) {
      const code = codeText(value);
      codes.push(code);
      if (blockOrder !== null) count(blockOrder, code);
      for (const sequence of sequences.values()) {
        const number = sequenceNumber(code, sequence);
        if (number === null) continue;
        for (const [first, top] of sequence.highest) if (number >= first && number > top) sequence.highest.set(first, number);
      }
    },
  };
}

/** The classic code of one new cable, numbered after the cables already present. */
export function nextCableCode(existing: readonly { code?: unknown }[], ends: CableZones, settings: ClassicCodeSettings, catalogs: CodeCatalogs): string {
  return classicNumbering(existing, settings, catalogs).next(ends);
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
  const numbering = classicNumbering([], settings, catalogs);
  return mapList(connections, (connection) => {
    const code = numbering.next(cableZones(connection, byId));
    numbering.add(code);
    return patched(connection, { code });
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

const SAMPLE_ZONE: Zone = { id: "sample-zone", name: "Sala Regia", floor: "Piano 1", code: "SR" };
const SAMPLE_FLOOR: Floor = { id: "sample-floor", name: "Piano 1", code: "P1" };

/** How the format writes the first cable into a sample zone (Sala Regia on Piano 1). */
export function codeFormatExample(codeFormat: readonly CodeFormatPart[]): string {
  return `${zoneCablePrefix(SAMPLE_ZONE.name, codeFormat, [SAMPLE_ZONE], [SAMPLE_FLOOR])}-01`;
}

/** What the classic numbering of new cables reads of the document. */
export interface NumberingDocument {
  devices: readonly Device[];
  zoneFilter: ZoneFilter;
  cableNumberingMode: CableNumberingMode;
  localCableTagEnabled: boolean;
  codeFormat: readonly CodeFormatPart[];
  tricicloBlockSize: number;
}

/** The ends of a cable being created: zones given with the action (zone wiring copies, spare cables), else its devices. */
export interface NewCableEndZones {
  fromDeviceId: string | null;
  toDeviceId: string | null;
  fromZone?: string;
  toZone?: string;
  fromZoneId?: string | null;
  toZoneId?: string | null;
}

/** Classic codes of cables being created, numbered after `existing` and after each other once added. */
export interface NewCableNumbering {
  next(ends: NewCableEndZones): string;
  add(code: unknown): void;
}

/**
 * Classic numbering of cables being created: the zones come with the action or from the zone
 * filter and the devices.
 */
export function newCableNumbering(doc: NumberingDocument, existing: readonly { code?: unknown }[], catalogs: CodeCatalogs): NewCableNumbering {
  const numbering = classicNumbering(existing, classicSettingsOf(doc), catalogs);
  return {
    next(ends) {
      const zones: CableZones =
        typeof ends.fromZone === "string" || typeof ends.toZone === "string"
          ? { fromZone: ends.fromZone ?? "", toZone: ends.toZone ?? "", fromZoneId: ends.fromZoneId, toZoneId: ends.toZoneId }
          : newCableZones(ends, doc.devices, doc.zoneFilter, catalogs.zones);
      return numbering.next(zones);
    },
    add: (code) => numbering.add(code),
  };
}

/** The classic code of one cable being created, numbered after `existing`. */
export function newCableCode(doc: NumberingDocument, existing: readonly { code?: unknown }[], ends: NewCableEndZones, catalogs: CodeCatalogs): string {
  return newCableNumbering(doc, existing, catalogs).next(ends);
}
