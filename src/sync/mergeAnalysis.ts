// What decides whether a local patch can be rebased onto a newer cloud copy: the context's
// validity, the entity keys both sides touched, and, when one side replaced a product, whether the
// other side's records refer to that device or the merged document breaks a rack or PoE figure that
// neither side broke alone. Pure: the merge engine (`mergeEngine.ts`) runs the steps.
import { translate, markForTranslation } from "../i18n";
import { projectDeviceTypeFallbacks, withProjectDeviceTypeFallbacks } from "../library/deviceLibrary";
import { isRecord, type AnyRecord, type Connection, type Device, type RackAccessory, type TypeSnapshot } from "../model/records";
import { analyzePoeOnce } from "../utils/poe";
import { outletsPerStripOf, poeCablesOf, rackOutlets, rackPoeBudgets } from "../utils/rackPower";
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

function push<K, V>(index: Map<K, V[]>, key: K, value: V): void {
  const items = index.get(key);
  if (items) items.push(value);
  else index.set(key, [value]);
}

/** A bundle's lists, and the records each rack's figures read, indexed once. */
interface FigureInputs {
  devices: Device[];
  connections: Connection[];
  accessories: RackAccessory[];
  /** Last one wins, as the rack PoE budgets look devices up. */
  racks: Map<unknown, AnyRecord>;
  devicesById: Map<unknown, Device>;
  devicesByRack: Map<string, Device[]>;
  accessoriesByRack: Map<string, RackAccessory[]>;
  /** The racks used by a device or an accessory, in list order. */
  rackIds: string[];
}

function figureInputs(bundle: AnyRecord): FigureInputs {
  const devices = list<Device>(bundle, "devices");
  const connections = list<Connection>(bundle, "connections");
  const accessories = list<RackAccessory>(bundle, "rackAccessories");
  const racks = new Map(list<AnyRecord>(bundle, "racks").filter(isRecord).map((rack) => [rack.id, rack]));
  const devicesById = new Map(devices.map((device) => [device.id, device]));
  const devicesByRack = new Map<string, Device[]>();
  const accessoriesByRack = new Map<string, RackAccessory[]>();
  const rackIds = new Set<string>();
  for (const device of devices) if (typeof device.rackId === "string") push(devicesByRack, device.rackId, device);
  for (const accessory of accessories) if (typeof accessory.rackId === "string") push(accessoriesByRack, accessory.rackId, accessory);
  for (const holder of [...devices, ...accessories]) if (typeof holder.rackId === "string" && holder.rackId !== "") rackIds.add(holder.rackId);
  return { devices, connections, accessories, racks, devicesById, devicesByRack, accessoriesByRack, rackIds: [...rackIds] };
}

const NONE: readonly never[] = [];
const sameItems = (a: readonly unknown[] | undefined, b: readonly unknown[] | undefined): boolean => {
  const left = a ?? NONE;
  const right = b ?? NONE;
  return left.length === right.length && left.every((item, i) => item === right[i]);
};

/** The rack, its devices and its accessories are the same records: its occupancy is the same. */
const sameOccupancyInputs = (a: FigureInputs, b: FigureInputs, rackId: string): boolean =>
  a.racks.get(rackId) === b.racks.get(rackId) && sameItems(a.devicesByRack.get(rackId), b.devicesByRack.get(rackId)) && sameItems(a.accessoriesByRack.get(rackId), b.accessoriesByRack.get(rackId));

/**
 * Over the same cable list, the same devices in the rack and the same peers at the other end of
 * their cables: the rack's PoE budgets are the same. Another list could change whether a peer draws
 * PoE (its power port cabled), so it is computed.
 */
function samePoeInputs(a: FigureInputs, b: FigureInputs, rackId: string): boolean {
  if (a.connections !== b.connections) return false;
  for (const device of a.devicesByRack.get(rackId) ?? NONE) {
    for (const cable of poeCablesOf(a.connections, device.id)) {
      if (a.devicesById.get(cable.fromDeviceId) !== b.devicesById.get(cable.fromDeviceId) || a.devicesById.get(cable.toDeviceId) !== b.devicesById.get(cable.toDeviceId)) return false;
    }
  }
  return true;
}

/** Which figures to compute; a rack left out contributes nothing to them. */
interface FigureScope {
  occupancy(rackId: string): boolean;
  rackPoe(rackId: string): boolean;
  outlets(rackId: string): boolean;
  graphPoe: boolean;
}

const EVERY_FIGURE: FigureScope = { occupancy: () => true, rackPoe: () => true, outlets: () => true, graphPoe: true };

const noFigures = (): DependencyFigures => ({ capacity: new Map(), overlap: new Map(), graphPoe: new Map(), rackPoe: new Map(), outlets: new Map() });

/** The figures of a bundle under whatever type snapshots are installed now. */
function figuresNow(inputs: FigureInputs, scope: FigureScope = EVERY_FIGURE): DependencyFigures {
  const { devices, connections, accessories } = inputs;
  const figures = noFigures();
  for (const rackId of inputs.rackIds) {
    const rack = inputs.racks.get(rackId);
    if (scope.occupancy(rackId)) {
      const totalU = typeof rack?.totalU === "number" && Number.isFinite(rack.totalU) ? rack.totalU : DEFAULT_RACK_UNITS;
      // Only the rack's own records: the occupancy reads no other.
      const occupancy = rackCapacity(inputs.devicesByRack.get(rackId) ?? NONE, inputs.accessoriesByRack.get(rackId) ?? NONE, rackId, totalU);
      for (const [identity, amount] of occupancy.capacity) figures.capacity.set(identity, amount);
      for (const [identity, amount] of occupancy.overlap) figures.overlap.set(identity, amount);
    }
    if (scope.rackPoe(rackId)) {
      // The whole cable list: its index is built once per list and kept for every rack.
      for (const budget of rackPoeBudgets(devices, connections, rackId)) {
        if (budget.usedWatts > budget.supplyWatts) figures.rackPoe.set(`${rackId}|${budget.deviceId}`, budget.usedWatts - budget.supplyWatts);
      }
    }
    if (scope.outlets(rackId)) {
      const shortfall = rackOutlets(devices, connections, rackId, outletsPerStripOf(rack?.outletsPerStrip), accessories).shortfall;
      if (typeof shortfall === "number" && shortfall > 0) figures.outlets.set(rackId, shortfall);
    }
  }
  if (scope.graphPoe) {
    // The same analysis the outlets read, computed once per document.
    for (const source of analyzePoeOnce(devices, connections).sources) {
      if (source.allocatedWatts > source.budgetWatts) figures.graphPoe.set(source.deviceId, source.allocatedWatts - source.budgetWatts);
    }
  }
  return figures;
}

const snapshotsOf = (bundle: AnyRecord): readonly TypeSnapshot[] => list<TypeSnapshot>(bundle, "deviceTypeFallbacks");
const sameSnapshots = (a: readonly TypeSnapshot[], b: readonly TypeSnapshot[]): boolean => a === b || deepEqual(a, b);

/**
 * Runs `run` with the given snapshots installed. Equal snapshots give the same types, so the
 * installed list stays when it equals them: a switch would drop every cached effective type.
 */
function withSnapshots<T>(snapshots: readonly TypeSnapshot[], run: () => T): T {
  const installed = projectDeviceTypeFallbacks();
  return withProjectDeviceTypeFallbacks(sameSnapshots(snapshots, installed) ? installed : snapshots, run);
}

/** The figures of a bundle read with its own type snapshots; the open project's are back afterwards. */
export function dependencyFigures(bundle: AnyRecord): DependencyFigures {
  return withSnapshots(snapshotsOf(bundle), () => figuresNow(figureInputs(bundle)));
}

// Without "|" in rack ids, a rack figure's identity names its rack before the first "|".
const rackOf = (identity: string): string => identity.slice(0, identity.indexOf("|"));

/**
 * What the local and remote figures must hold to judge the candidate's: only identities the
 * candidate reports can conflict, so only their racks, and the project PoE analysis only when the
 * candidate has a source over budget or a rack short of outlets. Null: nothing to compare.
 */
function scopeFor(candidate: DependencyFigures): FigureScope | null {
  const occupancy = new Set([...candidate.capacity.keys(), ...candidate.overlap.keys()].map(rackOf));
  const rackPoe = new Set([...candidate.rackPoe.keys()].map(rackOf));
  const outlets = new Set(candidate.outlets.keys());
  if (occupancy.size === 0 && rackPoe.size === 0 && outlets.size === 0 && candidate.graphPoe.size === 0) return null;
  return { occupancy: (id) => occupancy.has(id), rackPoe: (id) => rackPoe.has(id), outlets: (id) => outlets.has(id), graphPoe: candidate.graphPoe.size > 0 };
}

/**
 * The first identity, in figure order, whose candidate amount exceeds both sides'. A rack whose
 * records in the candidate are the remote copy's own (with equal snapshots) has the remote's
 * amounts there, which cannot exceed them, so it is not computed.
 */
function figureConflict(localBundle: AnyRecord, remoteBundle: AnyRecord, candidateBundle: AnyRecord): DependencyFinding | null {
  const snapshots = { local: snapshotsOf(localBundle), remote: snapshotsOf(remoteBundle), candidate: snapshotsOf(candidateBundle) };
  const inputs = { local: figureInputs(localBundle), remote: figureInputs(remoteBundle), candidate: figureInputs(candidateBundle) };
  const remoteAlike = sameSnapshots(snapshots.remote, snapshots.candidate);
  const localAlike = sameSnapshots(snapshots.local, snapshots.candidate);
  // A rack id holding "|" could share identities with another rack: then every figure is computed.
  const exact = [inputs.local, inputs.remote, inputs.candidate].some((side) => side.rackIds.some((rackId) => rackId.includes("|")));
  const fromCandidate = (rackId: string, same: (a: FigureInputs, b: FigureInputs, rackId: string) => boolean) => exact || !remoteAlike || !same(inputs.candidate, inputs.remote, rackId);
  const candidateScope: FigureScope = {
    occupancy: (rackId) => fromCandidate(rackId, sameOccupancyInputs),
    rackPoe: (rackId) => fromCandidate(rackId, (a, b, id) => sameOccupancyInputs(a, b, id) && samePoeInputs(a, b, id)),
    // A rack's outlets read the project PoE analysis, which any record can change.
    outlets: () => true,
    graphPoe: true,
  };
  let local: DependencyFigures | undefined;
  let remote: DependencyFigures | undefined;
  let scope: FigureScope | null = null;
  // Sides with the candidate's snapshots are read under the same installation.
  const candidate = withSnapshots(snapshots.candidate, () => {
    const figures = figuresNow(inputs.candidate, candidateScope);
    scope = exact ? EVERY_FIGURE : scopeFor(figures);
    if (scope && remoteAlike) remote = figuresNow(inputs.remote, scope);
    if (scope && localAlike) local = figuresNow(inputs.local, scope);
    return figures;
  });
  const needed: FigureScope | null = scope;
  if (!needed) return null;
  remote ??= withSnapshots(snapshots.remote, () => figuresNow(inputs.remote, needed));
  local ??= withSnapshots(snapshots.local, () => figuresNow(inputs.local, needed));
  for (const kind of FIGURE_KINDS) {
    for (const [identity, amount] of candidate[kind]) {
      const localAmount = local[kind].get(identity) ?? 0;
      const remoteAmount = remote[kind].get(identity) ?? 0;
      if (amount > localAmount && amount > remoteAmount) return { kind, identity, candidate: amount, local: localAmount, remote: remoteAmount };
    }
  }
  return null;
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

  const figure = figureConflict(input.localBundle, input.remoteBundle, input.candidateBundle);
  if (figure) return { safe: false, reason: "dependency_conflict", overlap: [], dependency: figure };
  return { safe: true };
}
