// IndexedDB plumbing shared by the project, attachment, revision and recovery databases: one
// connection per piece of work, and transactions that settle only once they have ended
// (committed or rolled back). Opening by schema is in databaseOpening.ts.
import { translate } from "../i18n";
import { openDatabase, type DatabaseSchema } from "./databaseOpening";

export { setDatabaseFactory, type DatabaseSchema, type StoreSchema } from "./databaseOpening";

const cancelled = () => translate("Transazione annullata.");

/**
 * Opens the database for one piece of work and closes it afterwards. Connections are not kept:
 * a save every few hundred milliseconds would otherwise pile them up until collected.
 */
export async function withDatabase<T>(schema: DatabaseSchema, work: (db: IDBDatabase) => Promise<T>): Promise<T> {
  const db = await openDatabase(schema);
  try {
    return await work(db);
  } finally {
    db.close();
  }
}

export interface TransactionScope {
  readonly tx: IDBTransaction;
  /** Runs `next` with the request's result; a throw inside rolls the transaction back with it. */
  onResult<R>(request: IDBRequest<R>, next: (result: R) => void): void;
  /** Rolls the transaction back; the transaction then fails with `error`. */
  fail(error: unknown): void;
}

/**
 * One transaction whose body works on request callbacks only (awaiting anything else inside would
 * let it commit early). Resolves when it has committed; on any failure it is aborted and rejects
 * once it has ended, with the first error, or with `abortedMessage` when it ended without one.
 */
export function runTransaction(
  db: IDBDatabase,
  stores: string | string[],
  mode: IDBTransactionMode,
  body: (scope: TransactionScope) => void,
  abortedMessage: () => string = cancelled,
): Promise<void> {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(stores, mode);
    let failure: { error: unknown } | null = null;
    const fail = (error: unknown) => {
      failure ??= { error };
      try {
        tx.abort();
      } catch {
        // Already ending: its abort or error event still settles the promise.
      }
    };
    tx.oncomplete = () => resolve();
    tx.onerror = (event) => {
      const error = (event.target as { error?: DOMException | null } | null)?.error;
      // Requests cut short by an abort report AbortError; the cause was recorded before.
      if (error && error.name !== "AbortError") failure ??= { error };
    };
    tx.onabort = () => reject(failure ? failure.error : (tx.error ?? new Error(abortedMessage())));
    const scope: TransactionScope = {
      tx,
      onResult(request, next) {
        request.onsuccess = () => {
          try {
            next(request.result);
          } catch (error) {
            fail(error);
          }
        };
      },
      fail,
    };
    try {
      body(scope);
    } catch (error) {
      fail(error);
    }
  });
}

/** Every record of a store, read through a cursor so each can be looked at and dropped. */
export function visitRecords(
  db: IDBDatabase,
  store: string,
  visit: (value: unknown) => void,
  abortedMessage: () => string = cancelled,
): Promise<void> {
  return runTransaction(
    db,
    store,
    "readonly",
    ({ tx, onResult }) => {
      const request = tx.objectStore(store).openCursor();
      onResult(request, (cursor) => {
        if (!cursor) return;
        visit(cursor.value);
        cursor.continue();
      });
    },
    abortedMessage,
  );
}

/** One record by key, or undefined. */
export async function getRecord(db: IDBDatabase, store: string, key: IDBValidKey, abortedMessage = cancelled): Promise<unknown> {
  let value: unknown;
  await runTransaction(
    db,
    store,
    "readonly",
    ({ tx, onResult }) =>
      onResult(tx.objectStore(store).get(key), (result) => {
        value = result;
      }),
    abortedMessage,
  );
  return value;
}

export async function getAllRecords(db: IDBDatabase, store: string, abortedMessage = cancelled): Promise<unknown[]> {
  let values: unknown[] = [];
  await runTransaction(
    db,
    store,
    "readonly",
    ({ tx, onResult }) =>
      onResult(tx.objectStore(store).getAll(), (result) => {
        values = result;
      }),
    abortedMessage,
  );
  return values;
}

/**
 * Hands over a document stored as JSON text. Text that does not parse is passed over: nothing can
 * be restored from it, so nothing it names needs keeping.
 */
export function visitJson(text: unknown, visit: (document: unknown) => void): void {
  if (typeof text !== "string") return;
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    return;
  }
  visit(document);
}
