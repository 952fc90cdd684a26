// What changed in the open project since its last cloud save: entity keys made dirty or deleted,
// whether the project settings changed, and the change categories of the actions. Kept in memory
// for the bound project and stored in its meta (`pendingEntity…`, `pendingChangeCategories`), once
// per change however many keys it marked, so a reload sends them with the next save.
//
// A save snapshots them and, once it succeeded, clears what it sent. A key marked again while the
// save ran was not sent in that state: it stays (each mark counts up the key's generation, and
// clearing removes a key only at the generation the snapshot saw).
import type { ProjectMeta } from "../storage/projectStore";
import { entityKey, type EntityChangesSnapshot } from "./patch";

export interface EntityChangesInput {
  dirtyKeys?: readonly string[] | null;
  deletedKeys?: readonly string[] | null;
  projectMetaDirty?: boolean | null;
}

export interface EntitySnapshot extends EntityChangesSnapshot {
  readonly dirtyKeys: ReadonlySet<string>;
  readonly deletedKeys: ReadonlySet<string>;
  readonly projectMetaDirty: boolean;
  /** The generation of every key (and of the settings flag, under "") when the snapshot was taken. */
  readonly generations: ReadonlyMap<string, number>;
}

export interface CategoriesSnapshot {
  readonly categories: readonly string[];
  readonly generations: ReadonlyMap<string, number>;
}

export interface PendingChangesDeps {
  /** Writes fields of the project's meta; failures are ignored by the caller. */
  writeMeta(localId: string, patch: Partial<ProjectMeta>): Promise<void>;
  readMeta(localId: string): Promise<ProjectMeta | undefined>;
  /** Runs a function after the current change (a microtask), so one change writes once. */
  defer?(run: () => void): void;
}

const META_KEY = "";

/** One kind of pending changes: a bound project, generations per key, one write per change. */
function createTracker<S>(deps: PendingChangesDeps, stored: (state: S) => Partial<ProjectMeta>) {
  let boundId: string | null = null;
  let state: S | null = null;
  // Until the stored changes are adopted, nothing is written: a write would replace them.
  let ready = true;
  let writeScheduled = false;
  const generations = new Map<string, number>();
  const listeners = new Set<() => void>();
  const defer = deps.defer ?? ((run: () => void) => queueMicrotask(run));

  const persist = () => {
    if (writeScheduled || !ready) return;
    writeScheduled = true;
    defer(() => {
      writeScheduled = false;
      if (boundId === null || state === null) return;
      deps.writeMeta(boundId, stored(state)).catch(() => undefined);
    });
  };

  return {
    bind(localId: string, initial: S, awaitStored = false): void {
      boundId = localId;
      state = initial;
      ready = !awaitStored;
      generations.clear();
    },
    unbind(): void {
      boundId = null;
      state = null;
      ready = true;
      generations.clear();
    },
    /** The stored changes are in: writes may go out (the merged state, when `changed`). */
    adopted(changed: boolean): void {
      ready = true;
      if (changed) persist();
    },
    boundId: () => boundId,
    state: () => state,
    bump(key: string): void {
      generations.set(key, (generations.get(key) ?? 0) + 1);
    },
    generation: (key: string) => generations.get(key) ?? 0,
    changed(): void {
      persist();
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

interface EntityState {
  dirty: Set<string>;
  deleted: Set<string>;
  metaDirty: boolean;
}

interface CategoryState {
  categories: Set<string>;
}

export function createPendingChanges(deps: PendingChangesDeps) {
  const entities = createTracker<EntityState>(deps, (s) => ({
    pendingEntityDirtyKeys: [...s.dirty],
    pendingEntityDeletedKeys: [...s.deleted],
    pendingEntityMetaDirty: s.metaDirty,
  }));
  const categories = createTracker<CategoryState>(deps, (s) => ({ pendingChangeCategories: [...s.categories] }));

  function mark(ref: { type: string; id: string }, into: "dirty" | "deleted"): void {
    const s = entities.state();
    if (!s || typeof ref?.type !== "string" || typeof ref.id !== "string") return;
    const key = entityKey(ref.type, ref.id);
    const other = into === "dirty" ? s.deleted : s.dirty;
    const target = into === "dirty" ? s.dirty : s.deleted;
    entities.bump(key);
    const left = other.delete(key);
    if (!target.has(key)) target.add(key);
    else if (!left) return;
    entities.changed();
  }

  // A save that ended after its project was closed still clears what it sent, in the stored meta.
  async function clearStored(localId: string, remove: (meta: ProjectMeta) => Partial<ProjectMeta>): Promise<void> {
    try {
      const meta = await deps.readMeta(localId);
      if (meta) await deps.writeMeta(localId, remove(meta));
    } catch {
      // The keys stay pending: the next save sends them again.
    }
  }

  return {
    /**
     * `awaitStored`: the stored changes are still being read; marks made meanwhile are kept and
     * merged with them by `adoptStoredEntityChanges`, and nothing is written before.
     */
    bindEntityTracking(localId: string, initial: EntityChangesInput = {}, options: { awaitStored?: boolean } = {}): void {
      entities.bind(
        localId,
        {
          dirty: new Set(initial.dirtyKeys ?? []),
          deleted: new Set(initial.deletedKeys ?? []),
          metaDirty: initial.projectMetaDirty === true,
        },
        options.awaitStored === true,
      );
    },
    /**
     * Merges the project's stored changes under what was marked since binding (a newer mark wins);
     * answers whether anything had been marked meanwhile.
     */
    adoptStoredEntityChanges(localId: string, stored: EntityChangesInput): boolean {
      const s = entities.state();
      if (!s || entities.boundId() !== localId) return false;
      const marked = s.dirty.size + s.deleted.size > 0 || s.metaDirty;
      for (const key of stored.dirtyKeys ?? []) if (!s.deleted.has(key)) s.dirty.add(key);
      for (const key of stored.deletedKeys ?? []) if (!s.dirty.has(key)) s.deleted.add(key);
      s.metaDirty ||= stored.projectMetaDirty === true;
      entities.adopted(marked);
      return marked;
    },
    unbindEntityTracking: () => entities.unbind(),
    entityTrackingLocalId: () => entities.boundId(),
    markEntityDirty: (ref: { type: string; id: string }) => mark(ref, "dirty"),
    markEntityDeleted: (ref: { type: string; id: string }) => mark(ref, "deleted"),
    markProjectMetaDirty(): void {
      const s = entities.state();
      if (!s) return;
      entities.bump(META_KEY);
      if (s.metaDirty) return;
      s.metaDirty = true;
      entities.changed();
    },
    snapshotEntityChanges(): EntitySnapshot {
      const s = entities.state();
      const generations = new Map<string, number>();
      if (!s) return { dirtyKeys: new Set(), deletedKeys: new Set(), projectMetaDirty: false, generations };
      for (const key of [...s.dirty, ...s.deleted, META_KEY]) generations.set(key, entities.generation(key));
      return { dirtyKeys: new Set(s.dirty), deletedKeys: new Set(s.deleted), projectMetaDirty: s.metaDirty, generations };
    },
    /** Removes what the snapshot held and was not marked again since; `localId` reaches a project no longer bound. */
    clearEntityChanges(snapshot: EntitySnapshot, localId?: string | null): Promise<void> {
      const s = entities.state();
      if (s && (localId === undefined || localId === null || entities.boundId() === localId)) {
        const unchanged = (key: string) => entities.generation(key) === snapshot.generations.get(key);
        let removed = false;
        for (const key of snapshot.dirtyKeys) if (unchanged(key) && s.dirty.delete(key)) removed = true;
        for (const key of snapshot.deletedKeys) if (unchanged(key) && s.deleted.delete(key)) removed = true;
        if (snapshot.projectMetaDirty && s.metaDirty && unchanged(META_KEY)) {
          s.metaDirty = false;
          removed = true;
        }
        if (removed) entities.changed();
        return Promise.resolve();
      }
      if (!localId) return Promise.resolve();
      return clearStored(localId, (meta) => ({
        pendingEntityDirtyKeys: (meta.pendingEntityDirtyKeys ?? []).filter((key) => !snapshot.dirtyKeys.has(key)),
        pendingEntityDeletedKeys: (meta.pendingEntityDeletedKeys ?? []).filter((key) => !snapshot.deletedKeys.has(key)),
        pendingEntityMetaDirty: snapshot.projectMetaDirty ? false : meta.pendingEntityMetaDirty === true,
      }));
    },
    clearAllEntityChanges(): void {
      const s = entities.state();
      if (!s) return;
      for (const key of [...s.dirty, ...s.deleted, META_KEY]) entities.bump(key);
      s.dirty.clear();
      s.deleted.clear();
      s.metaDirty = false;
      entities.changed();
    },
    subscribeEntityChanges: entities.subscribe,

    bindChangeCategories(localId: string, initial: readonly string[] | null | undefined = [], options: { awaitStored?: boolean } = {}): void {
      categories.bind(localId, { categories: new Set(initial ?? []) }, options.awaitStored === true);
    },
    adoptStoredChangeCategories(localId: string, stored: readonly string[] | null | undefined): boolean {
      const s = categories.state();
      if (!s || categories.boundId() !== localId) return false;
      const marked = s.categories.size > 0;
      for (const c of stored ?? []) s.categories.add(c);
      categories.adopted(marked);
      return marked;
    },
    unbindChangeCategories: () => categories.unbind(),
    addChangeCategory(category: string): void {
      const s = categories.state();
      if (!s || typeof category !== "string") return;
      categories.bump(category);
      if (s.categories.has(category)) return;
      s.categories.add(category);
      categories.changed();
    },
    snapshotChangeCategories(): CategoriesSnapshot {
      const s = categories.state();
      const list = s ? [...s.categories] : [];
      return { categories: list, generations: new Map(list.map((c) => [c, categories.generation(c)])) };
    },
    clearChangeCategories(snapshot: CategoriesSnapshot, localId?: string | null): Promise<void> {
      const s = categories.state();
      if (s && (localId === undefined || localId === null || categories.boundId() === localId)) {
        let removed = false;
        for (const c of snapshot.categories) {
          if (categories.generation(c) === snapshot.generations.get(c) && s.categories.delete(c)) removed = true;
        }
        if (removed) categories.changed();
        return Promise.resolve();
      }
      if (!localId) return Promise.resolve();
      const sent = new Set(snapshot.categories);
      return clearStored(localId, (meta) => ({ pendingChangeCategories: (meta.pendingChangeCategories ?? []).filter((c) => !sent.has(c)) }));
    },
    clearAllChangeCategories(): void {
      const s = categories.state();
      if (!s) return;
      for (const c of s.categories) categories.bump(c);
      if (s.categories.size === 0) return;
      s.categories.clear();
      categories.changed();
    },
  };
}

export type PendingChanges = ReturnType<typeof createPendingChanges>;
