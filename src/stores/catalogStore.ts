// One module-level list of the open project and the ways it changes. Every catalog store (and the
// drawings store) is built from this, so all of them mark, save and notify in the same order:
// edit intents, cloud marks, the persistent-mutation count, then subscribers. The list is replaced
// on every change and records are replaced, never changed in place: an unchanged record keeps its
// identity, and a reader holding an older list keeps a consistent snapshot.
import { isRecord } from "../model/records";
import { markStoreHydrated, storeModuleInitialized } from "./projectHydration";
import { storeSeams } from "./seams";

export interface StoreRecord {
  id: string;
  [key: string]: unknown;
}

/** A batch of upserts and deletes (CAD transactions, undo and redo, batch edits). */
export interface StoreChanges<T> {
  upserts: readonly T[];
  deletes: readonly string[];
}

/** New values of some fields of one record. */
export interface RecordPatch<T> {
  id: string;
  fields: Partial<T>;
}

export interface CatalogStoreOptions<T> {
  /** The document key the store registers under. */
  name: string;
  /** The name under which changes are marked for the cloud and edit intents are announced. */
  entityType: string;
  /** The list before the first hydration and for a missing list (default: empty). */
  missingList?: () => readonly T[];
  /** Turns a stored record into a valid one, or null to drop it (hydration and upserts). */
  normalize?: (raw: unknown) => T | null;
}

export interface CatalogStore<T extends StoreRecord> {
  readonly name: string;
  readonly entityType: string;
  get(): readonly T[];
  find(id: string): T | undefined;
  subscribe(listener: () => void): () => void;
  /** Replaces the whole list for the project being opened; marks nothing and saves nothing. */
  hydrate(list: readonly T[] | null | undefined): void;
  add(record: T): string;
  /** Sets the named fields of an existing record, with an edit intent; false when nothing changed. */
  patch(id: string, fields: Partial<T>): boolean;
  /** Replaces an existing record by what `change` makes of it, with an edit intent. */
  update(id: string, change: (record: T) => T): boolean;
  /** Sets fields of several records at once, without edit intents; unknown ids are skipped. */
  patchMany(patches: readonly RecordPatch<T>[]): boolean;
  remove(id: string): boolean;
  applyChanges(changes: StoreChanges<T>): void;
  /** Sets the whole list as a change of the project: every record marked changed, every id it lacks deleted. */
  replaceList(items: readonly unknown[] | null | undefined): void;
}

/** The trimmed name, or null for a name that is empty once trimmed (the add functions refuse it). */
export function requiredName(name: unknown): string | null {
  const trimmed = typeof name === "string" ? name.trim() : "";
  return trimmed === "" ? null : trimmed;
}

function sameFields<T extends object>(record: T, fields: Partial<T>): boolean {
  return Object.entries(fields).every(([key, value]) => Object.is((record as Record<string, unknown>)[key], value));
}

export function createCatalogStore<T extends StoreRecord>(options: CatalogStoreOptions<T>): CatalogStore<T> {
  const { name, entityType, normalize } = options;
  const missingList = options.missingList ?? (() => []);
  let list: readonly T[] = missingList();
  const listeners = new Set<() => void>();

  function notify(): void {
    for (const listener of [...listeners]) listener();
  }

  function commit(next: readonly T[], marks: { intents?: readonly string[]; dirty?: readonly string[]; deleted?: readonly string[] }): void {
    list = next;
    const seams = storeSeams();
    for (const id of marks.intents ?? []) seams.startEditIntent({ type: entityType, id });
    for (const id of marks.deleted ?? []) seams.markEntityDeleted({ type: entityType, id });
    for (const id of marks.dirty ?? []) seams.markEntityDirty({ type: entityType, id });
    seams.notifyPersistentMutation();
    notify();
  }

  function normalized(items: readonly unknown[]): readonly T[] {
    if (!normalize) return items.every(isRecord) ? (items as readonly T[]) : (items.filter(isRecord) as unknown as T[]);
    let changed = false;
    const out: T[] = [];
    for (const item of items) {
      const record = normalize(item);
      if (record !== item) changed = true;
      if (record) out.push(record);
    }
    return changed ? out : (items as readonly T[]);
  }

  function indexOf(id: string): number {
    return list.findIndex((record) => record.id === id);
  }

  function replaceAt(index: number, record: T): readonly T[] {
    const next = list.slice();
    next[index] = record;
    return next;
  }

  storeModuleInitialized(name);

  return {
    name,
    entityType,
    get: () => list,
    find: (id) => list.find((record) => record.id === id),
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    hydrate(items) {
      list = Array.isArray(items) ? normalized(items) : missingList();
      markStoreHydrated(name);
      notify();
    },
    add(record) {
      commit([...list, record], { dirty: [record.id] });
      return record.id;
    },
    patch(id, fields) {
      const index = indexOf(id);
      const record = list[index];
      if (!record || sameFields(record, fields)) return false;
      commit(replaceAt(index, { ...record, ...fields, id }), { intents: [id], dirty: [id] });
      return true;
    },
    update(id, change) {
      const index = indexOf(id);
      const record = list[index];
      if (!record) return false;
      const next = change(record);
      if (next === record) return false;
      commit(replaceAt(index, { ...next, id }), { intents: [id], dirty: [id] });
      return true;
    },
    patchMany(patches) {
      const byId = new Map(patches.map((entry) => [entry.id, entry.fields]));
      const dirty: string[] = [];
      const next = list.map((record) => {
        const fields = byId.get(record.id);
        if (!fields || sameFields(record, fields)) return record;
        dirty.push(record.id);
        return { ...record, ...fields, id: record.id };
      });
      if (dirty.length === 0) return false;
      commit(next, { dirty });
      return true;
    },
    remove(id) {
      const index = indexOf(id);
      if (index < 0) return false;
      commit(
        list.filter((_, i) => i !== index),
        { deleted: [id] },
      );
      return true;
    },
    applyChanges({ upserts, deletes }) {
      if (upserts.length === 0 && deletes.length === 0) return;
      const valid = normalized(upserts);
      if (valid.length === 0 && deletes.length === 0) return;
      const deleted = new Set(deletes);
      const byId = new Map(valid.map((record) => [record.id, record]));
      const next = list.filter((record) => !deleted.has(record.id) || byId.has(record.id)).map((record) => byId.get(record.id) ?? record);
      const present = new Set(next.map((record) => record.id));
      for (const record of valid) {
        if (!present.has(record.id)) {
          next.push(record);
          present.add(record.id);
        }
      }
      commit(next, { deleted: deletes.filter((id) => !byId.has(id)), dirty: [...byId.keys()] });
    },
    replaceList(items) {
      const next = Array.isArray(items) ? normalized(items) : missingList();
      const kept = new Set(next.map((record) => record.id));
      const deleted = list.filter((record) => !kept.has(record.id)).map((record) => record.id);
      commit(next, { deleted, dirty: [...kept] });
    },
  };
}
