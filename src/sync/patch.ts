// The patch that travels with every cloud save (schema 1): the whole records of the entities
// changed since the last save, the ids of those deleted, and the six project settings when one of
// them changed. Other clients' merge engines apply it onto the cloud copy and compare patches to
// decide whether two sets of changes can meet.
import type { ProjectBundleKey } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";
import { PROJECT_META_KEYS, REDUCER_ENTITY_TYPES } from "../provider/cloudMarking";
import { CATALOG_STORES } from "../stores/catalogDocument";

export const PATCH_SCHEMA_VERSION = 1;

function invert(table: Readonly<Record<string, string>>): Record<string, ProjectBundleKey> {
  return Object.fromEntries(Object.entries(table).map(([key, type]) => [type, key as ProjectBundleKey]));
}

/** Entity type → the bundle key that holds its records: the reducer's lists and the catalog stores. */
export const CLOUD_ENTITY_KEYS: Readonly<Record<string, ProjectBundleKey>> = Object.freeze({
  ...invert(REDUCER_ENTITY_TYPES),
  ...Object.fromEntries(Object.values(CATALOG_STORES).map((store) => [store.entityType, store.name as ProjectBundleKey])),
});

export type PatchOperation =
  | { op: "upsert"; entityType: string; entityId: string; value: unknown }
  | { op: "delete"; entityType: string; entityId: string }
  | { op: "project_meta"; value: Record<string, unknown> }
  // Whole-project operations arrive in change sets of other clients; this client never makes them.
  | { op: "project_replace" | "project_initialization"; value?: unknown };

export interface EntityChangesSnapshot {
  dirtyKeys: ReadonlySet<string> | readonly string[];
  deletedKeys: ReadonlySet<string> | readonly string[];
  projectMetaDirty: boolean;
}

export const entityKey = (type: string, id: string): string => `${type}:${id}`;

/** The type and id of a key; the id may itself hold colons. */
export function splitEntityKey(key: string): { type: string; id: string } | null {
  const colon = key.indexOf(":");
  return colon <= 0 ? null : { type: key.slice(0, colon), id: key.slice(colon + 1) };
}

const listOf = (bundle: AnyRecord, key: ProjectBundleKey | undefined): unknown[] => {
  const list = key === undefined ? undefined : bundle[key];
  return Array.isArray(list) ? list : [];
};

const idOf = (record: unknown): unknown => (isRecord(record) ? record.id : undefined);

/** Upserts of the dirty keys still present, then the deletes, then the settings. */
export function buildPatchOperations(changes: EntityChangesSnapshot, bundle: object): PatchOperation[] {
  const document = bundle as AnyRecord;
  // Each list indexed once (the first record of an id, as a search finds it), not searched per key.
  const indexes = new Map<ProjectBundleKey | undefined, Map<unknown, unknown>>();
  const recordOf = (key: ProjectBundleKey | undefined, id: string): unknown => {
    let index = indexes.get(key);
    if (!index) {
      index = new Map();
      for (const item of listOf(document, key)) if (!index.has(idOf(item))) index.set(idOf(item), item);
      indexes.set(key, index);
    }
    return index.get(id);
  };
  const upserts: PatchOperation[] = [];
  for (const key of changes.dirtyKeys) {
    const parts = splitEntityKey(key);
    if (!parts) continue;
    const record = recordOf(CLOUD_ENTITY_KEYS[parts.type], parts.id);
    if (record !== undefined) upserts.push({ op: "upsert", entityType: parts.type, entityId: parts.id, value: record });
  }
  const deletes: PatchOperation[] = [];
  for (const key of changes.deletedKeys) {
    const parts = splitEntityKey(key);
    if (parts) deletes.push({ op: "delete", entityType: parts.type, entityId: parts.id });
  }
  const operations = [...upserts, ...deletes];
  if (changes.projectMetaDirty) {
    operations.push({ op: "project_meta", value: Object.fromEntries(PROJECT_META_KEYS.map((key) => [key, document[key]])) });
  }
  return operations;
}

/** The operations of a patch, whether given as a list or as a change set ({operations}). */
function operationsOf(patch: unknown): unknown[] {
  if (Array.isArray(patch)) return patch;
  if (isRecord(patch) && Array.isArray(patch.operations)) return patch.operations;
  return [];
}

const REMOVED = Symbol("removed");

/** A list being patched: removed records leave a hole until the end; each id's positions, ascending. */
interface PatchedList {
  items: unknown[];
  positions: Map<unknown, number[]>;
}

// Ids are matched with ===, which a Map's keys follow except for NaN: that matches nothing.
const positionsOf = (list: PatchedList, id: unknown): number[] | undefined => (Number.isNaN(id) ? undefined : list.positions.get(id));

function place(list: PatchedList, id: unknown, at: number): void {
  const positions = list.positions.get(id);
  if (!positions) list.positions.set(id, [at]);
  else {
    let i = positions.length;
    while (i > 0 && positions[i - 1]! > at) i -= 1;
    positions.splice(i, 0, at);
  }
}

/** A new bundle with the operations applied in order; unknown types and whole-project operations are skipped. */
export function applyPatch<T extends object>(bundle: T, patch: unknown): T {
  const out: AnyRecord = { ...(bundle as AnyRecord) };
  // Each touched list is copied and indexed once, not searched and copied again per operation.
  const patched = new Map<ProjectBundleKey, PatchedList>();
  const listFor = (key: ProjectBundleKey): PatchedList => {
    let list = patched.get(key);
    if (!list) {
      list = { items: [...listOf(out, key)], positions: new Map() };
      for (let at = 0; at < list.items.length; at += 1) place(list, idOf(list.items[at]), at);
      patched.set(key, list);
    }
    return list;
  };
  const settle = () => {
    for (const [key, list] of patched) out[key] = list.items.filter((item) => item !== REMOVED);
    patched.clear();
  };
  for (const operation of operationsOf(patch)) {
    if (!isRecord(operation)) continue;
    if (operation.op === "project_meta") {
      // Settings may name any key: the lists patched so far are written first.
      settle();
      if (isRecord(operation.value)) Object.assign(out, operation.value);
      continue;
    }
    if (operation.op !== "upsert" && operation.op !== "delete") continue;
    const key = typeof operation.entityType === "string" ? CLOUD_ENTITY_KEYS[operation.entityType] : undefined;
    if (key === undefined) continue;
    const list = listFor(key);
    if (operation.op === "delete") {
      for (const at of positionsOf(list, operation.entityId) ?? []) list.items[at] = REMOVED;
      if (!Number.isNaN(operation.entityId)) list.positions.delete(operation.entityId);
      continue;
    }
    const id = idOf(operation.value) ?? operation.entityId;
    const at = positionsOf(list, id)?.[0];
    if (at === undefined) {
      list.items.push(operation.value);
      place(list, idOf(operation.value), list.items.length - 1);
      continue;
    }
    list.items[at] = operation.value;
    const newId = idOf(operation.value);
    if (newId !== id) {
      // Stored under the id it now has (none, when the value is not a record with one).
      const positions = list.positions.get(id)!;
      positions.shift();
      if (positions.length === 0) list.positions.delete(id);
      place(list, newId, at);
    }
  }
  settle();
  return out as T;
}

/** The entity keys a patch upserts or deletes. */
export function touchedEntityKeys(patch: unknown): Set<string> {
  const keys = new Set<string>();
  for (const operation of operationsOf(patch)) {
    if (!isRecord(operation) || (operation.op !== "upsert" && operation.op !== "delete")) continue;
    if (typeof operation.entityType === "string" && typeof operation.entityId === "string") {
      keys.add(entityKey(operation.entityType, operation.entityId));
    }
  }
  return keys;
}

const PROJECT_WIDE = new Set(["project_replace", "project_initialization", "project_meta"]);

/** The patch changes the project as a whole: a replacement, an initialisation or the settings. */
export function hasProjectWideOp(patch: unknown): boolean {
  return operationsOf(patch).some((operation) => isRecord(operation) && PROJECT_WIDE.has(String(operation.op)));
}

export function patchesOverlap(a: unknown, b: unknown): boolean {
  if (hasProjectWideOp(a) || hasProjectWideOp(b)) return true;
  const touched = touchedEntityKeys(a);
  for (const key of touchedEntityKeys(b)) if (touched.has(key)) return true;
  return false;
}
