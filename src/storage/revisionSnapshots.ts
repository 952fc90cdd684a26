// Snapshot contents of revisions, kept outside the document (which holds only the small revision
// records). Records are only added, never changed, and go when their project is deleted.
import { translate } from "../i18n";
import { isRecord } from "../model/records";
import { getRecord, runTransaction, visitJson, visitRecords, withDatabase, type DatabaseSchema } from "./database";

const SNAPSHOTS = "snapshots";
const BY_PROJECT = "projectId";

export const REVISIONS_DATABASE: DatabaseSchema = {
  name: "zunta-revisions",
  stores: [{ name: SNAPSHOTS, keyPath: "revisionId", indexes: [{ name: BY_PROJECT, keyPath: "projectId" }] }],
};

export interface RevisionSnapshotRecord {
  revisionId: string;
  /** The local project id. */
  projectId: string;
  schemaVersion: number;
  /** The snapshot as JSON text. */
  json: string;
  storedAt: number;
}

/** Fails when the revision id is stored already: a snapshot never changes. */
export async function storeRevisionSnapshot(revisionId: string, projectId: string, schemaVersion: number, snapshot: unknown): Promise<void> {
  if (!revisionId || !projectId) throw new Error(translate("Revisione senza identità."));
  const record: RevisionSnapshotRecord = { revisionId, projectId, schemaVersion, json: JSON.stringify(snapshot), storedAt: Date.now() };
  await withDatabase(REVISIONS_DATABASE, (db) =>
    runTransaction(db, SNAPSHOTS, "readwrite", ({ tx }) => {
      tx.objectStore(SNAPSHOTS).add(record);
    }),
  );
}

/** The snapshot, or null when it is missing or was stored for another project. */
export async function loadRevisionSnapshot(revisionId: string, projectId: string): Promise<{ schemaVersion: number; snapshot: unknown } | null> {
  if (!revisionId) return null;
  const record = await withDatabase(REVISIONS_DATABASE, (db) => getRecord(db, SNAPSHOTS, revisionId));
  if (!isRecord(record) || record.projectId !== projectId || typeof record.json !== "string") return null;
  return { schemaVersion: Number(record.schemaVersion), snapshot: JSON.parse(record.json) };
}

export async function listRevisionSnapshotIds(projectId: string): Promise<Set<string>> {
  let keys: IDBValidKey[] = [];
  await withDatabase(REVISIONS_DATABASE, (db) =>
    runTransaction(db, SNAPSHOTS, "readonly", ({ tx, onResult }) =>
      onResult(tx.objectStore(SNAPSHOTS).index(BY_PROJECT).getAllKeys(projectId), (result) => (keys = result)),
    ),
  );
  return new Set(keys.filter((key): key is string => typeof key === "string"));
}

export function removeRevisionSnapshots(projectId: string): Promise<void> {
  return withDatabase(REVISIONS_DATABASE, (db) =>
    runTransaction(db, SNAPSHOTS, "readwrite", ({ tx, onResult }) => {
      const store = tx.objectStore(SNAPSHOTS);
      onResult(store.index(BY_PROJECT).getAllKeys(projectId), (keys) => {
        for (const key of keys) store.delete(key);
      });
    }),
  );
}

/** Each stored snapshot's document, parsed one at a time (the attachment sweep reads them all). */
export function visitRevisionSnapshotDocuments(visit: (document: unknown) => void): Promise<void> {
  return withDatabase(REVISIONS_DATABASE, (db) =>
    visitRecords(db, SNAPSHOTS, (record) => {
      if (isRecord(record)) visitJson(record.json, visit);
    }),
  );
}
