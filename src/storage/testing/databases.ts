// Fresh fake browser databases for each test, and raw access to them for seeding and inspecting
// records the way an older version or another module would have left them.
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach } from "vitest";
import { getAllRecords, runTransaction, setDatabaseFactory, withDatabase, type DatabaseSchema } from "../database";

/** Every test of the calling file starts with empty databases. */
export function withFakeDatabases(): void {
  beforeEach(() => setDatabaseFactory(new IDBFactory()));
  afterEach(() => setDatabaseFactory(null));
}

export function seedRecords(schema: DatabaseSchema, store: string, records: readonly unknown[]): Promise<void> {
  return withDatabase(schema, (db) =>
    runTransaction(db, store, "readwrite", ({ tx }) => {
      for (const record of records) tx.objectStore(store).put(record);
    }),
  );
}

export function readRecords(schema: DatabaseSchema, store: string): Promise<unknown[]> {
  return withDatabase(schema, (db) => getAllRecords(db, store));
}
