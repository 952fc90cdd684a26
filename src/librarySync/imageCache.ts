// Downloaded product photos kept on this device, per account, scope and asset, in the browser
// database `zunta-library-image-cache`, bounded to a byte budget by least recent use. Without a
// browser database (or when opening it fails) the photos are kept in memory for the page's life.
import { openDatabase, transactionEnded, type DatabaseSchema } from "../storage/databaseOpening";

export const IMAGE_CACHE_DATABASE = "zunta-library-image-cache";
export const IMAGE_CACHE_BUDGET_BYTES = 209_715_200;
const STORE = "images";

const SCHEMA: DatabaseSchema = {
  name: IMAGE_CACHE_DATABASE,
  stores: [{ name: STORE, keyPath: "key", indexes: [{ name: "owner", keyPath: "owner" }] }],
};

export interface ImageCacheRecord {
  key: string;
  owner: string;
  scope: string;
  assetId: string;
  blob: Blob;
  usedAt: number;
}

export interface ImageCache {
  get(owner: string, scope: string, assetId: string): Promise<Blob | null>;
  put(owner: string, scope: string, assetId: string, blob: Blob): Promise<void>;
  remove(owner: string, scope: string, assetId: string): Promise<void>;
  purgeScope(owner: string, scope: string): Promise<void>;
  purgeOwner(owner: string): Promise<void>;
  purgeAll(): Promise<void>;
}

export interface ImageCacheOptions {
  budgetBytes?: number;
  /** For tests; null means the page has no browser database. */
  indexedDB?: IDBFactory | null;
  now?: () => number;
}

export const imageCacheKey = (owner: string, scope: string, assetId: string): string => `${owner}|${scope}|${assetId}`;

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });
}

function memoryCache(): ImageCache {
  const records = new Map<string, Blob>();
  const dropWhere = (test: (key: string) => boolean) => {
    for (const key of [...records.keys()]) if (test(key)) records.delete(key);
  };
  return {
    get: async (owner, scope, assetId) => records.get(imageCacheKey(owner, scope, assetId)) ?? null,
    put: async (owner, scope, assetId, blob) => void records.set(imageCacheKey(owner, scope, assetId), blob),
    remove: async (owner, scope, assetId) => void records.delete(imageCacheKey(owner, scope, assetId)),
    purgeScope: async (owner, scope) => dropWhere((key) => key.startsWith(`${owner}|${scope}|`)),
    purgeOwner: async (owner) => dropWhere((key) => key.startsWith(`${owner}|`)),
    purgeAll: async () => records.clear(),
  };
}

export function createImageCache(options: ImageCacheOptions = {}): ImageCache {
  const budget = options.budgetBytes ?? IMAGE_CACHE_BUDGET_BYTES;
  const now = options.now ?? Date.now;
  const factory = options.indexedDB === undefined ? ((globalThis as { indexedDB?: IDBFactory }).indexedDB ?? null) : options.indexedDB;
  const fallback = memoryCache();
  let opened: Promise<IDBDatabase | null> | null = null;
  const database = () =>
    (opened ??= (async () => {
      if (!factory) return null;
      try {
        return await openDatabase(SCHEMA, factory);
      } catch (error) {
        console.warn("[libraryImages] no image cache database, keeping photos in memory", error);
        return null;
      }
    })());

  async function write(work: (store: IDBObjectStore) => void): Promise<void> {
    const db = await database();
    if (!db) return;
    const tx = db.transaction(STORE, "readwrite");
    work(tx.objectStore(STORE));
    await transactionEnded(tx, "image cache write failed", "image cache write aborted");
  }

  async function trim(db: IDBDatabase): Promise<void> {
    const tx = db.transaction(STORE, "readwrite");
    const store = tx.objectStore(STORE);
    const all = store.getAll() as IDBRequest<ImageCacheRecord[]>;
    all.onsuccess = () => {
      const records = all.result;
      let total = records.reduce((sum, record) => sum + (record.blob?.size ?? 0), 0);
      if (total <= budget) return;
      for (const record of [...records].sort((a, b) => a.usedAt - b.usedAt)) {
        if (total <= budget) break;
        store.delete(record.key);
        total -= record.blob?.size ?? 0;
      }
    };
    await transactionEnded(tx, "image cache trim failed", "image cache trim aborted");
  }

  async function deleteOwned(owner: string, keep: (record: ImageCacheRecord) => boolean): Promise<void> {
    await write((store) => {
      const cursor = store.index("owner").openCursor(owner);
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        if (!keep(at.value as ImageCacheRecord)) at.delete();
        at.continue();
      };
    });
  }

  return {
    async get(owner, scope, assetId) {
      const db = await database();
      if (!db) return fallback.get(owner, scope, assetId);
      const key = imageCacheKey(owner, scope, assetId);
      const record = (await requestResult(db.transaction(STORE, "readonly").objectStore(STORE).get(key))) as ImageCacheRecord | undefined;
      if (!record?.blob) return null;
      // A hit counts as a use; nobody waits for the note.
      void write((store) => store.put({ ...record, usedAt: now() })).catch(() => undefined);
      return record.blob;
    },
    async put(owner, scope, assetId, blob) {
      const db = await database();
      if (!db) return fallback.put(owner, scope, assetId, blob);
      const record: ImageCacheRecord = { key: imageCacheKey(owner, scope, assetId), owner, scope, assetId, blob, usedAt: now() };
      await write((store) => store.put(record));
      await trim(db).catch(() => undefined);
    },
    async remove(owner, scope, assetId) {
      if (!(await database())) return fallback.remove(owner, scope, assetId);
      await write((store) => store.delete(imageCacheKey(owner, scope, assetId)));
    },
    async purgeScope(owner, scope) {
      if (!(await database())) return fallback.purgeScope(owner, scope);
      await deleteOwned(owner, (record) => record.scope !== scope);
    },
    async purgeOwner(owner) {
      if (!(await database())) return fallback.purgeOwner(owner);
      await deleteOwned(owner, () => false);
    },
    async purgeAll() {
      if (!(await database())) return fallback.purgeAll();
      await write((store) => store.clear());
    },
  };
}
