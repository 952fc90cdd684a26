// Reading the type history: what changed between two versions, the question asked before a
// restore, and the custom types a project import brings into a library (with their version 1).
// The versions themselves are recorded by libraryWrites.ts.
import { translate, translatePlural } from "../i18n";
import { canonicalJson } from "../model/canonicalJson";
import { newId } from "../model/ids";
import { isRecord, type Connection, type Device, type DeviceType, type KitInstance, type Port } from "../model/records";
import { typePortChangeImpact } from "../utils/endpoints";
import { historySnapshot, type TypeHistoryEntry } from "./libraryWrites";
import type { LibraryKind } from "./libraryStore";

export const METADATA_FIELDS = ["name", "manufacturer", "model", "partNumber", "category", "description", "color", "textColor", "borderColor", "borderWidth", "icon", "isSwitch"] as const;
export const DIMENSION_FIELDS = ["width", "height", "ru", "physicalWidthMm", "physicalHeightMm", "physicalDepthMm"] as const;
export const POWER_FIELDS = ["wattsMax", "poeSupplyWatts", "poeDrawWatts"] as const;

export interface FieldChange {
  field: string;
  before: unknown;
  after: unknown;
}

export interface SnapshotDiff {
  metadataChanges: FieldChange[];
  dimensionChanges: FieldChange[];
  powerChanges: FieldChange[];
  portChanges: { added: Port[]; removed: Port[]; changed: { port: Port; members: string[] }[] };
  compositeChanges: boolean;
}

type Snapshot = Record<string, unknown>;

// Canonical JSON: synced entries come back with their keys reordered, which is no change.
const same = (a: unknown, b: unknown) => canonicalJson(a ?? null) === canonicalJson(b ?? null);

function fieldChanges(before: Snapshot, after: Snapshot, fields: readonly string[]): FieldChange[] {
  return fields.filter((field) => !same(before[field], after[field])).map((field) => ({ field, before: before[field] ?? null, after: after[field] ?? null }));
}

function portsById(value: unknown): Map<string, Port> {
  const byId = new Map<string, Port>();
  if (Array.isArray(value)) for (const port of value) if (isRecord(port) && typeof port.id === "string" && !byId.has(port.id)) byId.set(port.id, port as Port);
  return byId;
}

export function diffSnapshots(before: Snapshot, after: Snapshot): SnapshotDiff {
  const old = portsById(before.ports);
  const next = portsById(after.ports);
  const added = [...next.values()].filter((port) => !old.has(port.id));
  const removed = [...old.values()].filter((port) => !next.has(port.id));
  const changed: SnapshotDiff["portChanges"]["changed"] = [];
  for (const [id, port] of next) {
    const previous = old.get(id);
    if (!previous) continue;
    const members = [...new Set([...Object.keys(previous), ...Object.keys(port)])].filter((key) => !same(previous[key], port[key]));
    if (members.length > 0) changed.push({ port, members });
  }
  return {
    metadataChanges: fieldChanges(before, after, METADATA_FIELDS),
    dimensionChanges: fieldChanges(before, after, DIMENSION_FIELDS),
    powerChanges: fieldChanges(before, after, POWER_FIELDS),
    portChanges: { added, removed, changed },
    compositeChanges: !same(before.compositeComponents, after.compositeComponents),
  };
}

export function diffIsEmpty(diff: SnapshotDiff): boolean {
  const { portChanges: ports } = diff;
  return (
    diff.metadataChanges.length + diff.dimensionChanges.length + diff.powerChanges.length + ports.added.length + ports.removed.length + ports.changed.length === 0 &&
    !diff.compositeChanges
  );
}

/** The labels of the diff's fields, as the history view shows them. */
export function diffFieldLabel(field: string): string {
  const labels: Record<string, string> = {
    name: translate("Nome"),
    manufacturer: translate("Marca"),
    model: translate("Modello"),
    partNumber: translate("Codice prodotto"),
    category: translate("Categoria"),
    description: translate("Descrizione"),
    color: translate("Colore"),
    textColor: translate("Colore testo"),
    borderColor: translate("Colore bordo"),
    borderWidth: translate("Spessore bordo"),
    icon: translate("Icona"),
    isSwitch: translate("È uno switch"),
    width: translate("Larghezza"),
    height: translate("Altezza"),
    ru: translate("RU"),
    physicalWidthMm: translate("Larghezza (mm)"),
    physicalHeightMm: translate("Altezza (mm)"),
    physicalDepthMm: translate("Profondità (mm)"),
    wattsMax: translate("Potenza max"),
    poeSupplyWatts: translate("PoE erogato"),
    poeDrawWatts: translate("PoE assorbito"),
  };
  return labels[field] ?? field;
}

/** "label: before → after", "—" for none. */
export function fieldChangeLine(change: FieldChange): string {
  const shown = (value: unknown) =>
    value === null || value === undefined || value === "" ? "—" : typeof value === "string" ? value : JSON.stringify(value);
  return `${diffFieldLabel(change.field)}: ${shown(change.before)} → ${shown(change.after)}`;
}

/** The versions as the view lists them: newest first. */
export function versionsNewestFirst(history: readonly TypeHistoryEntry[]): TypeHistoryEntry[] {
  return [...history].reverse();
}

export interface RestoreProject {
  devices: readonly Device[];
  connections: readonly Connection[];
  kitInstances: readonly KitInstance[];
}

/** "Ripristinare la versione {0}? {1}{2}": inside a project with the usage and the cable warning. */
export function restoreQuestion(typeId: string, entry: TypeHistoryEntry, project: RestoreProject | null): string {
  if (!project) return translate("Ripristinare la versione {0}? {1}{2}", [String(entry.version), "", ""]);
  const devices = project.devices.filter((device) => device.typeId === typeId).length;
  const kits = project.kitInstances.filter((kit) => kit.productTypeId === typeId).length;
  let usage: string;
  if (devices + kits === 0) usage = translate("Nessun dispositivo nel progetto usa attualmente questo tipo.");
  else {
    const deviceText = translatePlural(devices, "{n} dispositivo", "{n} dispositivi");
    const kitText = kits > 0 ? ` ${translatePlural(kits, "e {n} kit", "e {n} kit")}` : "";
    usage = translatePlural(devices + kits, "{0}{1} nel progetto usa questo tipo.", "{0}{1} nel progetto usano questo tipo.", [deviceText, kitText]);
  }
  const ports = Array.isArray(entry.snapshot.ports) ? entry.snapshot.ports : [];
  const impact = typePortChangeImpact(project.devices, project.connections, typeId, ports);
  const cables = new Set(impact.affectedConnections.map((end) => end.connectionId)).size;
  const warning =
    cables > 0
      ? ` ${translatePlural(
          cables,
          "ATTENZIONE: {n} connessione fa riferimento a porte che non esistono nella versione scelta — dopo il ripristino potrebbe richiedere un remap (Project Health la segnalerà).",
          "ATTENZIONE: {n} connessioni fanno riferimento a porte che non esistono nella versione scelta — dopo il ripristino potrebbero richiedere un remap (Project Health le segnalerà).",
        )}`
      : "";
  return translate("Ripristinare la versione {0}? {1}{2}", [String(entry.version), usage, warning]);
}

/** Does restoring the version change the type's rack units (the project then re-checks its racks)? */
export function restoreChangesRackUnits(current: DeviceType | null, entry: TypeHistoryEntry): boolean {
  const ru = (value: unknown) => (typeof value === "number" ? value : 0);
  return ru(current?.ru) !== ru(entry.snapshot.ru);
}

// Project import: new custom types with their first version, into an explicit library scope.

export interface ScopedLibraryWrites {
  hasIn(scope: string, kind: LibraryKind, id: string): boolean;
  putManyIn(scope: string, items: readonly { kind: LibraryKind; id: string; data: Record<string, unknown> }[]): number;
  persistError(): unknown;
  userId(): string | null;
}

export class ImportedTypesError extends Error {}

/** Writes the types the scope lacks, each with a version 1 of the same time and user; answers how many. */
export function recordImportedTypes(types: readonly DeviceType[], scope: string | null | undefined, library: ScopedLibraryWrites, now: Date = new Date()): number {
  if (typeof scope !== "string" || scope === "") throw new Error("recordImportedTypes: an explicit destination library scope is required");
  const fresh = types.filter((type, index) => typeof type.id === "string" && type.id !== "" && !library.hasIn(scope, "custom_device", type.id) && types.findIndex((other) => other.id === type.id) === index);
  if (fresh.length === 0) return 0;
  const createdAt = now.toISOString();
  const createdBy = library.userId();
  const items = fresh.flatMap((type) => {
    const entry: TypeHistoryEntry = { id: newId("deviceTypeHistory"), deviceTypeId: type.id, version: 1, createdAt, createdBy, snapshot: historySnapshot(type) };
    return [
      { kind: "custom_device" as const, id: type.id, data: structuredClone(type) },
      { kind: "device_type_history" as const, id: entry.id, data: entry as unknown as Record<string, unknown> },
    ];
  });
  const stored = library.putManyIn(scope, items);
  if (stored !== items.length || library.persistError()) throw new ImportedTypesError(translate("Impossibile salvare i nuovi tipi dispositivo nella libreria: importazione annullata."));
  return fresh.length;
}
