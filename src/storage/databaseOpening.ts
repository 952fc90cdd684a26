// Opening an IndexedDB database by schema, apart from the rest of the plumbing: the library cache
// opens its database at start-up, and this keeps the start-up chunk small.

export interface StoreSchema {
  name: string;
  keyPath: string;
  indexes?: readonly { name: string; keyPath: string }[];
}

export interface DatabaseSchema {
  name: string;
  /** Raised when a store is added: opening at a higher version creates the stores that are missing. */
  version?: number;
  stores: readonly StoreSchema[];
}

const VERSION = 1;

let injectedFactory: IDBFactory | null = null;

/** For tests (fake-indexeddb); null goes back to the page's own factory. */
export function setDatabaseFactory(factory: IDBFactory | null): void {
  injectedFactory = factory;
}

function databaseFactory(): IDBFactory {
  const factory = injectedFactory ?? (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (!factory) throw new Error("IndexedDB is not available");
  return factory;
}

/** Opens by schema; `factory` defaults to the injected one or the page's own. */
export function openDatabase(schema: DatabaseSchema, factory?: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let settled = false;
    const request = (factory ?? databaseFactory()).open(schema.name, schema.version ?? VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const store of schema.stores) {
        if (db.objectStoreNames.contains(store.name)) continue;
        const created = db.createObjectStore(store.name, { keyPath: store.keyPath });
        for (const index of store.indexes ?? []) created.createIndex(index.name, index.keyPath);
      }
    };
    request.onsuccess = () => {
      const db = request.result;
      // An open already refused as blocked must not stay open.
      if (settled) {
        db.close();
        return;
      }
      settled = true;
      // The device wipe deletes databases by name: never hold one up.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => {
      settled = true;
      reject(request.error ?? new Error(`IndexedDB open failed: ${schema.name}`));
    };
    request.onblocked = () => {
      settled = true;
      reject(new Error(`IndexedDB open blocked: ${schema.name}`));
    };
  });
}

/**
 * Settles once a transaction whose requests were all made has ended: for work that reads the
 * results only after it has committed.
 */
export function transactionEnded(tx: IDBTransaction, failed: string, aborted: string): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = (event) => {
      const error = (event.target as { error?: DOMException | null } | null)?.error;
      // Requests cut short by an abort: the abort event tells the outcome.
      if (error?.name === "AbortError") return;
      reject(error ?? tx.error ?? new Error(failed));
    };
    tx.onabort = () => reject(tx.error ?? new Error(aborted));
  });
}

/** One request in a transaction of its own on a kept connection. */
export interface KeptDatabase {
  run<T>(store: string, mode: IDBTransactionMode, work: (objects: IDBObjectStore) => IDBRequest<T>): Promise<T>;
}

/**
 * A connection opened on first use and kept; a failed open, a close, another page's version
 * change (the wipe) or a transaction refused on a closed connection forgets it, so the next call
 * opens again.
 */
export function keptDatabase(schema: DatabaseSchema, factory?: IDBFactory): KeptDatabase {
  let connection: Promise<IDBDatabase> | null = null;
  const database = (): Promise<IDBDatabase> => {
    if (connection) return connection;
    const opening: Promise<IDBDatabase> = openDatabase(schema, factory).then((db) => {
      const forget = () => {
        if (connection === opening) connection = null;
      };
      db.addEventListener("versionchange", forget);
      db.addEventListener("close", forget);
      return db;
    });
    void opening.catch(() => {
      if (connection === opening) connection = null;
    });
    connection = opening;
    return opening;
  };
  return {
    async run(store, mode, work) {
      const opening = database();
      const db = await opening;
      let tx: IDBTransaction;
      let request: ReturnType<typeof work>;
      try {
        tx = db.transaction(store, mode);
        request = work(tx.objectStore(store));
      } catch (error) {
        if (connection === opening) connection = null;
        throw error;
      }
      await transactionEnded(tx, `${schema.name}: transaction failed`, `${schema.name}: transaction aborted`);
      return request.result;
    },
  };
}
