// What decides whether a local patch can be rebased onto a newer cloud copy: the context's
// validity, the entity keys both sides touched, and, when one side replaced a product, whether the
// other side's records refer to that device or the merged document breaks a rack or PoE figure that
// neither side broke alone. Pure: the merge engine (`mergeEngine.ts`) runs the steps.
import { translate, markForTranslation } from "../i18n";
import { withProjectDeviceTypeFallbacks } from "../library/deviceLibrary";
import { isRecord, type AnyRecord, type Connection, type Device, type RackAccessory, type TypeSnapshot } from "../model/records";
import { analyzePoeOnce } from "../utils/poe";
import { outletsPerStripOf, rackOutlets, rackPoeBudgets } from "../utils/rackPower";
import { DEFAULT_RACK_UNITS, rackCapacity } from "../utils/racks";
import { hasProjectWideOp, patchesOverlap, splitEntityKey, touchedEntityKeys } from "./patch";

export const SUPPORTED_PATCH_SCHEMA_VERSION = 1;
// The document versions the cloud loader accepts; a merge must not save another one back as ours.
const OLDEST_PROJECT_SCHEMA = 1;
const NEWEST_PROJECT_SCHEMA = 2;

export type MergeConflictReason =
  | "entity_overlap"
  | "dependency_conflict"
  | "project_wide_change"
  | "history_incomplete"
  | "unsupported_patch_schema"
  | "unsupported_project_schema"
  | "invalid_patch"
  | "permission_revoked";

export const MERGE_CONFLICT_MESSAGES: Readonly<Record<MergeConflictReason | "other", string>> = Object.freeze({
  entity_overlap: markForTranslation("Un elemento è stato modificato sia localmente che da un collaboratore."),
  dependency_conflict: markForTranslation("La sostituzione di un prodotto è in conflitto con collegamenti o carichi aggiunti da un collaboratore."),
  project_wide_change: markForTranslation("Una modifica su larga scala del progetto è in conflitto con le modifiche locali."),
  history_incomplete: markForTranslation("Lo storico delle modifiche non è completo per un merge sicuro."),
  unsupported_patch_schema: markForTranslation("Una revisione remota usa un formato patch non supportato da questo client."),
  unsupported_project_schema: markForTranslation("Il progetto remoto usa una versione dati non supportata da questo client."),
  invalid_patch: markForTranslation("Il contesto di merge ricevuto non è valido."),
  permission_revoked: markForTranslation("I permessi di modifica non sono più validi per questo progetto."),
  other: markForTranslation("Conflitto rilevato — modifica non unita automaticamente."),
});

export const REPEATED_CONFLICT_MESSAGE = markForTranslation("Conflitto ripetuto — risolvi manualmente.");

/** The text for an analysis; null when it is safe. */
export function mergeConflictMessage(analysis: { safe?: boolean; valid?: boolean; reason?: string } | null | undefined): string | null {
  if (!analysis || analysis.safe === true || analysis.valid === true) return null;
  const reason = analysis.reason;
  const text = reason !== undefined && Object.hasOwn(MERGE_CONFLICT_MESSAGES, reason) ? MERGE_CONFLICT_MESSAGES[reason as MergeConflictReason] : MERGE_CONFLICT_MESSAGES.other;
  // i18n-marked: the texts of MERGE_CONFLICT_MESSAGES
  return translate(text);
}

export interface ChangeSetLike {
  patchSchemaVersion?: unknown;
  operations?: unknown;
}

export function validateMergeContext(context: unknown, supportedPatchSchema = SUPPORTED_PATCH_SCHEMA_VERSION): { valid: true } | { valid: false; reason: MergeConflictReason } {
  if (!isRecord(context)) return { valid: false, reason: "invalid_patch" };
  if (context.historyIncomplete === true) return { valid: false, reason: "history_incomplete" };
  const changeSets = context.changeSets ?? [];
  if (!Array.isArray(changeSets)) return { valid: false, reason: "invalid_patch" };
  if (changeSets.some((set) => !isRecord(set) || set.patchSchemaVersion !== supportedPatchSchema)) return { valid: false, reason: "unsupported_patch_schema" };
  const schema = context.schemaVersion;
  if (typeof schema !== "number" || !Number.isInteger(schema) || schema < OLDEST_PROJECT_SCHEMA || schema > NEWEST_PROJECT_SCHEMA) {
    return { valid: false, reason: "unsupported_project_schema" };
  }
  return { valid: true };
}

const operationsOf = (set: unknown): unknown[] => (isRecord(set) && Array.isArray(set.operations) ? set.operations : []);

/** Every operation of the remote change sets, in order. */
export function remoteOperations(changeSets: readonly unknown[]): unknown[] {
  return changeSets.flatMap(operationsOf);
}

export interface SafetyAnalysis {
  safe: boolean;
  reason?: MergeConflictReason;
  localTouched: Set<string>;
  remoteTouched: Set<string>;
  overlap: string[];
}

export function analyzeMergeSafety(localPatch: readonly unknown[], remoteChangeSets: readonly unknown[]): SafetyAnalysis {
  const localTouched = touchedEntityKeys(localPatch);
  const remote = remoteOperations(remoteChangeSets);
  const remoteTouched = touchedEntityKeys(remote);
  if (remoteChangeSets.length === 0 || !patchesOverlap(localPatch, remote)) return { safe: true, localTouched, remoteTouched, overlap: [] };
  if (hasProjectWideOp(localPatch) || hasProjectWideOp(remote)) return { safe: false, reason: "project_wide_change", localTouched, remoteTouched, overlap: [] };
  const overlap = [...localTouched].filter((key) => remoteTouched.has(key)).sort();
  return { safe: false, reason: "entity_overlap", localTouched, remoteTouched, overlap };
}

/** The cable code template travels in no patch: any difference between the two copies must be asked about. */
export function templatesDiffer(local: AnyRecord, cloud: AnyRecord): boolean {
  return !deepEqual(local.cableCodeTemplate ?? null, cloud.cableCodeTemplate ?? null);
}

function deepEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => deepEqual(item, b[i]));
  }
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a).filter((key) => a[key] !== undefined);
  const otherKeys = Object.keys(b).filter((key) => b[key] !== undefined);
  return keys.length === otherKeys.length && keys.every((key) => deepEqual(a[key], b[key]));
}

// ---- Dependency figures ----

export const FIGURE_KINDS = ["capacity", "overlap", "graphPoe", "rackPoe", "outlets"] as const;
export type FigureKind = (typeof FIGURE_KINDS)[number];
export type DependencyFigures = Record<FigureKind, Map<string, number>>;

const list = <T>(bundle: AnyRecord, key: string): T[] => (Array.isArray(bundle[key]) ? (bundle[key] as T[]) : []);

const endsOf = (connection: Connection): unknown[] => [connection.fromDeviceId, connection.toDeviceId, ...(Array.isArray(connection.toEndpoints) ? connection.toEndpoints.map((end) => (isRecord(end) ? end.deviceId : null)) : [])];

/** Each device's cables with their index in the list, branch ends included. */
function cablesByDevice(connections: readonly Connection[]): Map<unknown, number[]> {
  const index = new Map<unknown, number[]>();
  connections.forEach((connection, at) => {
    for (const end of new Set(endsOf(connection))) {
      if (typeof end !== "string") continue;
      const list = index.get(end);
      if (list) list.push(at);
      else index.set(end, [at]);
    }
  });
  return index;
}

/**
 * The cables a rack's PoE budgets can read: those of its devices and of their peers (whose own
 * power cables decide whether they draw PoE), in list order, so the budgets equal those over all.
 */
function rackCables(devices: readonly Device[], rackId: string, cablesOf: Map<unknown, number[]>, connections?: readonly Connection[]): Connection[] {
  const all = connections ?? [];
  const inRack = devices.filter((device) => device.rackId === rackId).map((device) => device.id);
  const picked = new Set<number>();
  const peers = new Set<unknown>();
  for (const id of inRack) for (const at of cablesOf.get(id) ?? []) for (const end of endsOf(all[at]!)) peers.add(end);
  for (const id of [...inRack, ...peers]) for (const at of cablesOf.get(id) ?? []) picked.add(at);
  return [...picked].sort((a, b) => a - b).map((at) => all[at]!);
}

/** The figures of a bundle under whatever type snapshots are installed now. */
function figuresNow(bundle: AnyRecord): DependencyFigures {
  const devices = list<Device>(bundle, "devices");
  const connections = list<Connection>(bundle, "connections");
  const accessories = list<RackAccessory>(bundle, "rackAccessories");
  const racks = new Map(list<AnyRecord>(bundle, "racks").filter(isRecord).map((rack) => [rack.id, rack]));
  const figures: DependencyFigures = { capacity: new Map(), overlap: new Map(), graphPoe: new Map(), rackPoe: new Map(), outlets: new Map() };
  const cablesOf = cablesByDevice(connections);
  const rackIds = new Set<string>();
  for (const holder of [...devices, ...accessories]) if (typeof holder.rackId === "string" && holder.rackId !== "") rackIds.add(holder.rackId);
  for (const rackId of rackIds) {
    const rack = racks.get(rackId);
    const totalU = typeof rack?.totalU === "number" && Number.isFinite(rack.totalU) ? rack.totalU : DEFAULT_RACK_UNITS;
    const occupancy = rackCapacity(devices, accessories, rackId, totalU);
    for (const [identity, amount] of occupancy.capacity) figures.capacity.set(identity, amount);
    for (const [identity, amount] of occupancy.overlap) figures.overlap.set(identity, amount);
    for (const budget of rackPoeBudgets(devices, rackCables(devices, rackId, cablesOf, connections), rackId)) {
      if (budget.usedWatts > budget.supplyWatts) figures.rackPoe.set(`${rackId}|${budget.deviceId}`, budget.usedWatts - budget.supplyWatts);
    }
    const shortfall = rackOutlets(devices, connections, rackId, outletsPerStripOf(rack?.outletsPerStrip), accessories).shortfall;
    if (typeof shortfall === "number" && shortfall > 0) figures.outlets.set(rackId, shortfall);
  }
  // The same analysis the outlets read, computed once per document.
  for (const source of analyzePoeOnce(devices, connections).sources) {
    if (source.allocatedWatts > source.budgetWatts) figures.graphPoe.set(source.deviceId, source.allocatedWatts - source.budgetWatts);
  }
  return figures;
}

/** The figures of a bundle read with its own type snapshots; the open project's are back afterwards. */
export function dependencyFigures(bundle: AnyRecord): DependencyFigures {
  return withProjectDeviceTypeFallbacks(list<TypeSnapshot>(bundle, "deviceTypeFallbacks"), () => figuresNow(bundle));
}

// ---- Dependency check ----

export type DependencyFinding =
  | { kind: "reference"; deviceId: string; entity: { kind: string; id: string } }
  | { kind: FigureKind; identity: string; candidate: number; local: number; remote: number };

export type DependencyResult = { safe: true } | { safe: false; reason: "dependency_conflict"; overlap: []; dependency: DependencyFinding };

export interface DependencyInput {
  localPatch: readonly unknown[];
  remoteChangeSets: readonly unknown[];
  localBundle: AnyRecord;
  remoteBundle: AnyRecord;
  candidateBundle: AnyRecord;
}

const deviceIdsOf = (keys: ReadonlySet<string>): Set<string> => {
  const ids = new Set<string>();
  for (const key of keys) {
    const parts = splitEntityKey(key);
    if (parts?.type === "device") ids.add(parts.id);
  }
  return ids;
};

const typeIdsById = (bundle: AnyRecord): Map<unknown, unknown> => new Map(list<AnyRecord>(bundle, "devices").filter(isRecord).map((device) => [device.id, device.typeId]));

function refersTo(type: string, record: AnyRecord, deviceId: string): boolean {
  switch (type) {
    case "connection":
      return record.fromDeviceId === deviceId || record.toDeviceId === deviceId || (Array.isArray(record.toEndpoints) && record.toEndpoints.some((end) => isRecord(end) && end.deviceId === deviceId));
    case "network_interface":
    case "switch_port":
      return record.deviceId === deviceId;
    case "kit_instance":
      return Array.isArray(record.components) && record.components.some((component) => isRecord(component) && component.deviceId === deviceId);
    default:
      return false;
  }
}

const REFERRING_LISTS: Readonly<Record<string, string>> = { connection: "connections", network_interface: "networkInterfaces", switch_port: "switchPorts", kit_instance: "kitInstances" };

function findReference(deviceId: string, otherKeys: ReadonlySet<string>, otherBundle: AnyRecord): DependencyFinding | null {
  for (const key of otherKeys) {
    const parts = splitEntityKey(key);
    const listKey = parts ? REFERRING_LISTS[parts.type] : undefined;
    if (!parts || !listKey) continue;
    const record = list<unknown>(otherBundle, listKey).find((item) => isRecord(item) && item.id === parts.id);
    if (isRecord(record) && refersTo(parts.type, record, deviceId)) return { kind: "reference", deviceId, entity: { kind: parts.type, id: parts.id } };
  }
  return null;
}

export function dependencyCheck(input: DependencyInput): DependencyResult {
  const localKeys = touchedEntityKeys(input.localPatch);
  const remoteKeys = touchedEntityKeys(remoteOperations(input.remoteChangeSets));
  const localDevices = deviceIdsOf(localKeys);
  const remoteDevices = deviceIdsOf(remoteKeys);
  const localTypes = typeIdsById(input.localBundle);
  const remoteTypes = typeIdsById(input.remoteBundle);
  const changes: { deviceId: string; side: "local" | "remote" }[] = [];
  const consider = (ids: Set<string>, others: Set<string>, side: "local" | "remote") => {
    for (const id of ids) {
      if (others.has(id) || !localTypes.has(id) || !remoteTypes.has(id)) continue;
      if (localTypes.get(id) !== remoteTypes.get(id)) changes.push({ deviceId: id, side });
    }
  };
  consider(localDevices, remoteDevices, "local");
  consider(remoteDevices, localDevices, "remote");
  if (changes.length === 0) return { safe: true };

  for (const change of changes) {
    const found = change.side === "local" ? findReference(change.deviceId, remoteKeys, input.remoteBundle) : findReference(change.deviceId, localKeys, input.localBundle);
    if (found) return { safe: false, reason: "dependency_conflict", overlap: [], dependency: found };
  }

  const local = dependencyFigures(input.localBundle);
  const remote = dependencyFigures(input.remoteBundle);
  const candidate = dependencyFigures(input.candidateBundle);
  for (const kind of FIGURE_KINDS) {
    for (const [identity, amount] of candidate[kind]) {
      const localAmount = local[kind].get(identity) ?? 0;
      const remoteAmount = remote[kind].get(identity) ?? 0;
      if (amount > localAmount && amount > remoteAmount) {
        return { safe: false, reason: "dependency_conflict", overlap: [], dependency: { kind, identity, candidate: amount, local: localAmount, remote: remoteAmount } };
      }
    }
  }
  return { safe: true };
}
