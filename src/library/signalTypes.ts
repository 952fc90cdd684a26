// Signal types of ports and cables: the 32 built-in types, the user's edits and custom types
// (library entries of kind `port_type_override`), compatibility and the type of a new cable.
import { markForTranslation, translate } from "../i18n";
import { isRecord, type AnyRecord } from "../model/records";
import type { PortShapeLayer } from "./faceGeometry";
import { libraryStore, type LibraryListEntry } from "./libraryStore";

/** A simple face: one rectangle or circle in millimetres. */
export interface SimplePortShape {
  kind?: "rect" | "circle";
  widthMm?: number;
  heightMm?: number;
  color?: string;
  borderColor?: string;
  borderWidth?: number;
}

/** A face composed in the port shape editor; it replaces the connector library's face. */
export interface CompositePortShape {
  kind: "composite";
  layers: PortShapeLayer[];
}

export type PortShape = SimplePortShape | CompositePortShape;

export interface PortType {
  id: string;
  label: string;
  connector: string;
  shortLabel: string;
  color: string;
  /** Recommended maximum cable length; null or absent means no limit. */
  maxLengthMeters?: number | null;
  fixedLengthMeters?: number;
  impedanceOhm?: number;
  shape?: PortShape;
  /** Further types a cable may join without a warning. */
  compatibleWith?: string[];
  [key: string]: unknown;
}

const OVERRIDE_KIND = "port_type_override";
const BORDER_COLOR = "#0f172a";
const BORDER_WIDTH = 0.5;

// [id, label, connector, short label, colour, max length, face kind, width, height?, extra]
// A text wrapped as [text] is shown as stored; the marked ones pass through the translation.
type Text = string | readonly [string];
type Row = readonly [string, Text, Text, Text, string, number | null, "rect" | "circle", number, number?, Partial<PortType>?];

const ROWS: readonly Row[] = [
  ["lan", markForTranslation("LAN / Rete"), ["RJ45"], markForTranslation("RJ45"), "#2563eb", 90, "rect", 16, 13.5],
  ["phone", markForTranslation("Telefonia analogica (FXS/FXO)"), ["RJ11"], markForTranslation("TEL"), "#f97316", 100, "rect", 10, 8],
  ["dante", markForTranslation("Audio Dante (AoIP)"), ["RJ45"], markForTranslation("RJ45 Dante"), "#0891b2", 90, "rect", 16, 13.5],
  ["video", markForTranslation("Video (HDMI)"), ["HDMI"], markForTranslation("HDMI"), "#7c3aed", 10, "rect", 14, 5],
  ["audio", markForTranslation("Audio linea"), ["XLR"], markForTranslation("XLR"), "#f59e0b", 30, "circle", 24, 24],
  ["speaker", markForTranslation("Audio diffusore (speaker level)"), ["Speakon / NL4"], markForTranslation("SPK"), "#84cc16", 30, "circle", 24, 24],
  ["speaker-terminal", markForTranslation("Audio diffusore (cavo diretto ai morsetti)"), markForTranslation("Morsetti a pressione/vite"), markForTranslation("SPK MORS"), "#65a30d", 30, "rect", 12, 8],
  ["antenna", markForTranslation("Antenna RF"), ["N-Type · LMR-400"], markForTranslation("LMR400"), "#78716c", 30, "circle", 16, 16, { impedanceOhm: 50 }],
  ["optical", markForTranslation("Fibra Ottica"), ["LC / SC"], markForTranslation("FIBRA"), "#eab308", 300, "rect", 13, 8],
  ["rca", markForTranslation("RCA / Composito"), ["RCA"], markForTranslation("RCA"), "#6366f1", 15, "circle", 9, 9],
  ["starlink", markForTranslation("Starlink (cavo proprietario)"), ["Starlink Cable"], markForTranslation("STARLINK"), "#ec4899", null, "rect", 20, 10, { fixedLengthMeters: 25 }],
  ["control", markForTranslation("Controllo (RS232 / IR)"), ["RS232 / IR"], markForTranslation("RS232/IR"), "#10b981", 15, "rect", 13, 5],
  ["power", markForTranslation("Alimentazione"), ["IEC / DC"], markForTranslation("PWR"), "#ef4444", 3, "rect", 20, 15],
  ["any", markForTranslation("Generico / Da definire"), ["—"], markForTranslation("GEN"), "#94a3b8", null, "circle", 10, 10],
  ["sfp", markForTranslation("Rete ottica (SFP/QSFP)"), ["SFP/SFP+/SFP28/QSFP"], markForTranslation("SFP"), "#0ea5e9", 300, "rect", 13, 8],
  ["displayport", markForTranslation("Video (DisplayPort)"), ["DisplayPort"], markForTranslation("DP"), "#a855f7", 10, "rect", 16, 5],
  ["vga", markForTranslation("Video (VGA/DVI)"), ["VGA / DVI"], markForTranslation("VGA/DVI"), "#fb7185", 15, "rect", 15, 8],
  ["composite", markForTranslation("Video composito (BNC)"), ["BNC"], markForTranslation("BNC"), "#facc15", 30, "circle", 9, 9],
  ["sdi", markForTranslation("Video SDI (BNC 75 Ω)"), ["BNC (75 Ω)"], ["SDI"], "#eab308", null, "circle", 9, 9, { impedanceOhm: 75 }],
  ["rf-coax", markForTranslation("RF coassiale TV/SAT (F-Type)"), ["F-Type"], ["F-TYPE"], "#57534e", 30, "circle", 10, 10],
  ["euroblock", markForTranslation("Audio (Euroblock/Phoenix)"), ["Euroblock / Phoenix"], markForTranslation("EURO"), "#14b8a6", 30, "rect", 10, 8],
  ["jack", markForTranslation("Audio Jack (3.5/6.3mm)"), ["Jack 3.5/6.3mm"], markForTranslation("JACK"), "#db2777", 10, "circle", 6, 6],
  ["toslink", markForTranslation("Audio ottico (Toslink)"), ["Toslink"], markForTranslation("TOSLINK"), "#fbbf24", 10, "rect", 9, 9],
  ["spdif", markForTranslation("Audio digitale coassiale (S/PDIF)"), ["RCA (S/PDIF)"], markForTranslation("SPDIF"), "#fde047", 15, "circle", 9, 9],
  ["usb", markForTranslation("USB"), ["USB A/C/B"], markForTranslation("USB"), "#22d3ee", 5, "rect", 12, 5],
  ["knx", markForTranslation("Bus KNX"), markForTranslation("KNX (2 fili)"), markForTranslation("KNX"), "#16a34a", null, "rect", 8, 6],
  ["dali", markForTranslation("Bus DALI"), markForTranslation("DALI (2 fili)"), markForTranslation("DALI"), "#ea580c", null, "rect", 8, 6],
  ["relay", markForTranslation("I/O allarme / relè (morsetti)"), markForTranslation("Morsetti"), ["I/O"], "#be123c", null, "rect", 10, 8],
  ["serial", markForTranslation("Seriale (RS-232/RS-422, DB9)"), ["DB9"], markForTranslation("DB9"), "#0d9488", 15, "rect", 12, 8],
  ["iec-c14", markForTranslation("Alimentazione IEC C14 (in)"), ["IEC C14"], ["C14"], "#dc2626", 3, "rect", 18, 13],
  ["iec-c20", markForTranslation("Alimentazione IEC C20 (in, alta corrente)"), ["IEC C20"], ["C20"], "#b91c1c", 3, "rect", 22, 16],
  ["powercon", markForTranslation("Alimentazione con blocco (PowerCON o equivalente)"), ["PowerCON-style"], markForTranslation("PWRCON"), "#991b1b", 3, "circle", 18, 18],
];

function shape(kind: "rect" | "circle", widthMm: number, heightMm: number | undefined, color: string): PortShape {
  return { kind, widthMm, heightMm: heightMm ?? widthMm, color, borderColor: BORDER_COLOR, borderWidth: BORDER_WIDTH };
}

function text(value: Text, show: (italian: string) => string): string {
  return typeof value === "string" ? show(value) : value[0];
}

function buildType(row: Row, show: (italian: string) => string): PortType {
  const [id, label, connector, shortLabel, color, maxLengthMeters, kind, width, height, extra] = row;
  const type: PortType = {
    id,
    label: text(label, show),
    connector: text(connector, show),
    shortLabel: text(shortLabel, show),
    color,
    shape: shape(kind, width, height, color),
    ...extra,
  };
  if (maxLengthMeters !== null) type.maxLengthMeters = maxLengthMeters;
  return type;
}

/** The built-in table with its Italian texts, in table order. */
export const BUILT_IN_PORT_TYPES: readonly PortType[] = ROWS.map((row) => buildType(row, (italian) => italian));

const BUILT_IN_IDS = new Set(BUILT_IN_PORT_TYPES.map((type) => type.id));

export function isCustomSignalType(id: string): boolean {
  return !BUILT_IN_IDS.has(id);
}

const UNKNOWN_COLOR = "#94a3b8";

/** What a signal type id that nothing defines reads as. */
export function unknownPortType(id: string): PortType {
  return {
    id,
    label: translate("Segnale sconosciuto ({0})", [id]),
    connector: "?",
    shortLabel: "?",
    color: UNKNOWN_COLOR,
    maxLengthMeters: null,
    shape: shape("rect", 10, 10, UNKNOWN_COLOR),
  };
}

/** The merged table: built-in types with their overrides, then custom types. */
export class PortTypeTable implements Iterable<PortType> {
  readonly #types: ReadonlyMap<string, PortType>;
  readonly #unknown = new Map<string, PortType>();

  constructor(types: ReadonlyMap<string, PortType>) {
    this.#types = types;
  }

  /** The type of this id; the unknown type for an id that is not in the table. */
  get(id: string): PortType {
    const found = this.#types.get(id);
    if (found) return found;
    let unknown = this.#unknown.get(id);
    if (!unknown) this.#unknown.set(id, (unknown = unknownPortType(id)));
    return unknown;
  }

  has(id: string): boolean {
    return this.#types.has(id);
  }

  get size(): number {
    return this.#types.size;
  }

  ids(): IterableIterator<string> {
    return this.#types.keys();
  }

  [Symbol.iterator](): IterableIterator<PortType> {
    return this.#types.values();
  }
}

// Translated lazily: the interface language table is loaded before the first call, not before
// this module is imported.
let translatedBuiltIns: readonly PortType[] | null = null;
let cached: { overrides: readonly LibraryListEntry[]; table: PortTypeTable } | null = null;

function builtIns(): readonly PortType[] {
  // i18n-marked: the texts of ROWS
  translatedBuiltIns ??= ROWS.map((row) => buildType(row, (italian) => translate(italian)));
  return translatedBuiltIns;
}

// The store keeps an unchanged entry's object, so a type whose entry did not change stays the same
// object across tables: views that draw by type redraw only the types a write changed.
const mergedTypes = new WeakMap<AnyRecord, { base: PortType | null; type: PortType }>();

function merged(override: AnyRecord, base: PortType | null, id = base?.id ?? ""): PortType {
  const known = mergedTypes.get(override);
  if (known && known.base === base) return known.type;
  const type = (base ? { ...base, ...override, id: base.id } : { ...override, id }) as PortType;
  mergedTypes.set(override, { base, type });
  return type;
}

/** The merged table; the same object until the stored overrides change. */
export function getPortTypes(): PortTypeTable {
  const overrides = libraryStore.list(OVERRIDE_KIND);
  if (cached?.overrides === overrides) return cached.table;
  const byId = new Map<string, AnyRecord>();
  for (const entry of overrides) byId.set(entry.id, entry.data);
  const types = new Map<string, PortType>();
  for (const type of builtIns()) {
    const override = byId.get(type.id);
    types.set(type.id, override ? merged(override, type) : type);
  }
  for (const [id, data] of byId) {
    if (!types.has(id)) types.set(id, merged(data, null, id));
  }
  const table = new PortTypeTable(types);
  cached = { overrides, table };
  return table;
}

/** Merges the patch into the stored entry of this id; undefined fields are stored as null. */
export function savePortTypeOverride(id: string, patch: Partial<PortType>): boolean {
  const stored = libraryStore.get(OVERRIDE_KIND, id);
  const next: AnyRecord = { ...(isRecord(stored) ? stored : {}) };
  for (const [key, value] of Object.entries(patch)) next[key] = value === undefined ? null : value;
  next.id = id;
  return libraryStore.put(OVERRIDE_KIND, id, next);
}

/** The user's stored entry for a signal type, as stored. */
export function getPortTypeOverride(id: string): AnyRecord | undefined {
  return libraryStore.get(OVERRIDE_KIND, id);
}

/**
 * Puts one member of the stored entry back as it was before an edit: `undefined` removes the member
 * (a stored null would hide a built-in type's own value).
 */
export function restorePortTypeOverrideMember(id: string, member: string, value: unknown): boolean {
  const stored = libraryStore.get(OVERRIDE_KIND, id);
  const next: AnyRecord = { ...(isRecord(stored) ? stored : {}), id };
  if (value === undefined) delete next[member];
  else next[member] = structuredClone(value);
  return libraryStore.put(OVERRIDE_KIND, id, next);
}

/** Removes a custom type; built-in types cannot be deleted. */
export function removeCustomPortType(id: string): void {
  if (!isCustomSignalType(id) || libraryStore.get(OVERRIDE_KIND, id) === undefined) return;
  libraryStore.remove(OVERRIDE_KIND, id);
}

let customTypeCounter = 0;

/** Creates a custom signal type named `name`; its new id, or null for a blank name. */
export function createCustomPortType(name: string): string | null {
  const label = name.trim();
  if (label === "") return null;
  const slug = label
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
  // A name with no letter or digit numbers its ids from "tipo", also when they collide.
  const base = slug === "" ? "tipo" : slug;
  let id = slug === "" ? `tipo-${++customTypeCounter}` : slug;
  const table = getPortTypes();
  while (table.has(id)) id = `${base}-${++customTypeCounter}`;
  savePortTypeOverride(id, {
    label,
    shortLabel: label.slice(0, 8).toUpperCase(),
    connector: "",
    color: "#38bdf8",
    maxLengthMeters: null,
  });
  return id;
}

const COMPATIBLE_PAIRS: readonly (readonly [string, string])[] = [
  ["dante", "lan"],
  ["speaker", "speaker-terminal"],
];

function lists(table: PortTypeTable, from: string, other: string): boolean {
  if (!table.has(from)) return false;
  const extra = table.get(from).compatibleWith;
  return Array.isArray(extra) && extra.includes(other);
}

/** Whether a cable may join ports of these types without a warning. */
export function arePortsCompatible(a: string, b: string): boolean {
  if (a === "any" || b === "any" || a === b) return true;
  if (COMPATIBLE_PAIRS.some(([x, y]) => (a === x && b === y) || (a === y && b === x))) return true;
  const table = getPortTypes();
  return lists(table, a, b) || lists(table, b, a);
}

/** The signal type given to a new cable between ports of types a and b. */
export function cableSignalType(a: string, b: string): string {
  if (a === "any") return b;
  if (b === "any") return a;
  if (a === "dante" || b === "dante") return "dante";
  if (a === "speaker" || b === "speaker") return "speaker";
  return a;
}
