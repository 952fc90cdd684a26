// Where the project store keeps its two records per project: the browser database, or memory (for
// tests and tools). Every check of an entry and the write that depends on it happen in one
// transaction, so another write cannot slip in between.
import { translate } from "../i18n";
import { isRecord } from "../model/records";
import { getAllRecords, getRecord, runTransaction, withDatabase, type DatabaseSchema, type TransactionScope } from "./database";
import { ENTITIES_STORE, entityRecord, joinDocument, referencedKeys, rememberStored, splitDocument, type SplitDocument } from "./drawingEntities";

const META = "projects";
const DATA = "projectData";
const ENTITIES = ENTITIES_STORE;

export const PROJECTS_DATABASE: DatabaseSchema = {
  name: "av-schematic-projects",
  // 2: drawings' entities apart from the document (drawingEntities.ts).
  version: 2,
  stores: [
    { name: META, keyPath: "id" },
    { name: DATA, keyPath: "id" },
    { name: ENTITIES, keyPath: "key", indexes: [{ name: "projectId", keyPath: "projectId" }] },
  ],
};

/** The list entry of one project. Fields from `cloudProjectId` on are absent until it is linked. */
export interface ProjectMeta {
  id: string;
  name: string;
  createdAt: number;
  updatedAt: number;
  /** Missing on entries from before owners were recorded (see `ownerOfProjectMeta`). */
  ownerUserId?: string;
  agentProposalId?: string;
  cloudProjectId?: string;
  cloudRevision?: number;
  cloudOwnerId?: string;
  cloudOrganizationId?: string | null;
  cloudClientId?: string | null;
  cloudSavedAt?: number;
  cloudLinkedUserId?: string;
  cloudAccessRole?: string;
  cloudDirty?: boolean;
  syncStatus?: string;
  localChangeVersion?: number;
  lastSyncError?: string | null;
  pendingEntityDirtyKeys?: string[];
  pendingEntityDeletedKeys?: string[];
  pendingEntityMetaDirty?: boolean;
  pendingChangeCategories?: string[];
}

/** A guarded create whose guard answered false at write time; nothing was written. */
export class ProjectWriteAborted extends Error {
  readonly code = "aborted";
  constructor() {
    super("project_write_aborted");
    this.name = "ProjectWriteAborted";
  }
}

/** An insert-only create whose id is taken; nothing was written. */
export class ProjectIdTakenError extends Error {
  readonly code = "id_taken";
  constructor() {
    super("project_id_taken");
    this.name = "ProjectIdTakenError";
  }
}

export interface CreateMode {
  insertOnly: boolean;
  /** Asked immediately before the write; false aborts it. */
  guard: () => boolean;
}

export interface ProjectStoreBackend {
  allMeta(): Promise<ProjectMeta[]>;
  getMeta(id: string): Promise<ProjectMeta | undefined>;
  /** The stored document as it was written, or null; without `withEntities` false, drawings get their entities back. */
  getData(id: string, options?: { withEntities?: boolean }): Promise<unknown>;
  create(meta: ProjectMeta, bundle: unknown, mode: CreateMode): Promise<void>;
  /** `change` answers the new entry, or null to leave it; answers whether it wrote. */
  update(id: string, change: (meta: ProjectMeta) => ProjectMeta | null): Promise<boolean>;
  /** Writes the document and stamps `updatedAt` when `allowed` accepts the entry. */
  saveData(id: string, bundle: unknown, allowed: (meta: ProjectMeta) => boolean): Promise<boolean>;
  /** Removes entry and document when `allowed` accepts the entry. */
  remove(id: string, allowed: (meta: ProjectMeta) => boolean): Promise<boolean>;
}

const saveCancelled = () => translate("Salvataggio annullato.");

const isMeta = (value: unknown): value is ProjectMeta => isRecord(value) && typeof value.id === "string";

const isKeyConstraint = (error: unknown) => (error as { name?: unknown } | null)?.name === "ConstraintError";

/** One read-write transaction that reads the entry, then writes what `decide` does with it. */
function decideOnEntry(
  id: string,
  stores: string[],
  decide: (meta: ProjectMeta, scope: TransactionScope) => boolean,
): Promise<boolean> {
  return withDatabase(PROJECTS_DATABASE, async (db) => {
    let wrote = false;
    await runTransaction(
      db,
      stores,
      "readwrite",
      (scope) =>
        scope.onResult(scope.tx.objectStore(META).get(id), (meta) => {
          if (isMeta(meta)) wrote = decide(meta, scope);
        }),
      saveCancelled,
    );
    return wrote;
  });
}

/**
 * Inside a write: the document, the entity lists not stored yet, and the project's entity records
 * brought in line with the document (unreferenced ones deleted; a referenced one that went missing,
 * say under another tab's save, written again from the list in hand).
 */
function writeDocument(scope: TransactionScope, id: string, split: SplitDocument, put: (store: string, record: unknown) => void): void {
  const entities = scope.tx.objectStore(ENTITIES);
  put(DATA, { id, data: split.document });
  const written = new Set<string>();
  for (const { key, entities: list } of split.writes) {
    put(ENTITIES, entityRecord(id, key, list));
    written.add(key);
  }
  scope.onResult(entities.index("projectId").getAllKeys(id), (keys) => {
    const present = new Set(keys.map(String));
    for (const key of present) if (!split.referenced.has(key)) entities.delete(key);
    for (const { key, entities: list } of split.kept) {
      if (!present.has(key) && !written.has(key)) {
        entities.put(entityRecord(id, key, list));
        written.add(key);
      }
    }
  });
}

async function readDocument(db: IDBDatabase, id: string, withEntities: boolean): Promise<unknown> {
  let document: unknown = null;
  const records = new Map<string, unknown>();
  await runTransaction(
    db,
    withEntities ? [DATA, ENTITIES] : [DATA],
    "readonly",
    ({ tx, onResult }) =>
      onResult(tx.objectStore(DATA).get(id), (record) => {
        document = isRecord(record) && record.data !== undefined ? record.data : null;
        if (!withEntities) return;
        for (const key of referencedKeys(document)) onResult(tx.objectStore(ENTITIES).get(key), (value) => records.set(key, value));
      }),
    saveCancelled,
  );
  return withEntities ? joinDocument(id, document, records) : document;
}

export function browserProjectBackend(): ProjectStoreBackend {
  return {
    allMeta: () => withDatabase(PROJECTS_DATABASE, async (db) => (await getAllRecords(db, META, saveCancelled)).filter(isMeta)),

    getMeta: (id) =>
      withDatabase(PROJECTS_DATABASE, async (db) => {
        const meta = await getRecord(db, META, id, saveCancelled);
        return isMeta(meta) ? meta : undefined;
      }),

    getData: (id, options) => withDatabase(PROJECTS_DATABASE, (db) => readDocument(db, id, options?.withEntities ?? true)),

    create: (meta, bundle, { insertOnly, guard }) =>
      withDatabase(PROJECTS_DATABASE, async (db) => {
        // Asked only now: the account may have changed, or the caller given up, while it opened.
        if (!guard()) throw new ProjectWriteAborted();
        const split = splitDocument(meta.id, bundle);
        try {
          await runTransaction(
            db,
            [META, DATA, ENTITIES],
            "readwrite",
            (scope) => {
              const write = (store: string, record: unknown) =>
                insertOnly && store !== ENTITIES ? scope.tx.objectStore(store).add(record) : scope.tx.objectStore(store).put(record);
              writeDocument(scope, meta.id, split, write);
              write(META, meta);
            },
            saveCancelled,
          );
        } catch (error) {
          if (insertOnly && isKeyConstraint(error)) throw new ProjectIdTakenError();
          throw error;
        }
        rememberStored(meta.id, [...split.writes, ...split.kept]);
      }),

    update: (id, change) =>
      decideOnEntry(id, [META], (meta, { tx }) => {
        const next = change(meta);
        if (!next) return false;
        tx.objectStore(META).put(next);
        return true;
      }),

    saveData: async (id, bundle, allowed) => {
      // Outside the transaction: packing a list that came without its packed form takes a while.
      const split = splitDocument(id, bundle);
      const wrote = await decideOnEntry(id, [META, DATA, ENTITIES], (meta, scope) => {
        if (!allowed(meta)) return false;
        // Entry first: when the (far larger) document cannot be written, the new time goes too.
        scope.tx.objectStore(META).put({ ...meta, updatedAt: Date.now() });
        writeDocument(scope, id, split, (store, record) => scope.tx.objectStore(store).put(record));
        return true;
      });
      if (wrote) rememberStored(id, [...split.writes, ...split.kept]);
      return wrote;
    },

    remove: (id, allowed) =>
      decideOnEntry(id, [META, DATA, ENTITIES], (meta, scope) => {
        if (!allowed(meta)) return false;
        scope.tx.objectStore(META).delete(id);
        scope.tx.objectStore(DATA).delete(id);
        const entities = scope.tx.objectStore(ENTITIES);
        scope.onResult(entities.index("projectId").getAllKeys(id), (keys) => keys.forEach((key) => entities.delete(key)));
        return true;
      }),
  };
}

/** Keeps structured clones in the two maps and gives out clones, like the database would. */
export function memoryProjectBackend(metas: Map<string, ProjectMeta>, datas: Map<string, unknown>): ProjectStoreBackend {
  const clone = <T>(value: T): T => structuredClone(value);
  return {
    allMeta: async () => [...metas.values()].map(clone),
    getMeta: async (id) => {
      const meta = metas.get(id);
      return meta === undefined ? undefined : clone(meta);
    },
    getData: async (id) => (datas.has(id) ? clone(datas.get(id)) : null),
    create: async (meta, bundle, { insertOnly, guard }) => {
      if (!guard()) throw new ProjectWriteAborted();
      if (insertOnly && (metas.has(meta.id) || datas.has(meta.id))) throw new ProjectIdTakenError();
      const [storedMeta, storedData] = [clone(meta), clone(bundle)];
      datas.set(meta.id, storedData);
      metas.set(meta.id, storedMeta);
    },
    update: async (id, change) => {
      const meta = metas.get(id);
      const next = meta === undefined ? null : change(clone(meta));
      if (!next) return false;
      metas.set(id, clone(next));
      return true;
    },
    saveData: async (id, bundle, allowed) => {
      const meta = metas.get(id);
      if (meta === undefined || !allowed(clone(meta))) return false;
      const stored = clone(bundle);
      metas.set(id, { ...meta, updatedAt: Date.now() });
      datas.set(id, stored);
      return true;
    },
    remove: async (id, allowed) => {
      const meta = metas.get(id);
      if (meta === undefined || !allowed(clone(meta))) return false;
      metas.delete(id);
      datas.delete(id);
      return true;
    },
  };
}
