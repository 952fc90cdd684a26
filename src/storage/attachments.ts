// Photos and files attached to issues. Documents refer to them by `blobId` from their `attachments`
// entries; a blob may be shared by several projects (a duplicate shares its source's blobs), so
// blobs are never deleted with a project, only by the sweep of unreferenced ones.
import { isRecord } from "../model/records";
import { getAllRecords, getRecord, runTransaction, withDatabase, type DatabaseSchema } from "./database";
import { randomUuid } from "./randomUuid";

const BLOBS = "blobs";

export const ATTACHMENTS_DATABASE: DatabaseSchema = { name: "zunta-attachments", stores: [{ name: BLOBS, keyPath: "blobId" }] };

/** A blob younger than this may belong to an edit not saved yet: the sweep leaves it alone. */
export const UNREFERENCED_BLOB_MIN_AGE_MS = 86_400_000;

export interface AttachmentBlobRecord {
  blobId: string;
  blob: Blob;
  /** The project it was stored for; other projects may refer to it as well. */
  projectId: string | null;
  storedAt: number;
}

export async function putAttachmentBlob(blob: Blob, projectId: string | null = null): Promise<string> {
  const record: AttachmentBlobRecord = { blobId: `blob-${randomUuid()}`, blob, projectId, storedAt: Date.now() };
  await withDatabase(ATTACHMENTS_DATABASE, (db) =>
    runTransaction(db, BLOBS, "readwrite", ({ tx }) => {
      tx.objectStore(BLOBS).add(record);
    }),
  );
  return record.blobId;
}

/** The stored blob; null for an empty id, an unknown one, or any failure to read it. */
export async function getAttachmentBlob(blobId: string): Promise<Blob | null> {
  if (!blobId) return null;
  try {
    const record = await withDatabase(ATTACHMENTS_DATABASE, (db) => getRecord(db, BLOBS, blobId));
    return isRecord(record) && record.blob instanceof Blob ? record.blob : null;
  } catch {
    return null;
  }
}

/** Every non-empty `blobId` of the documents' `attachments` entries, added to `into`. */
export function collectAttachmentBlobIds(documents: Iterable<unknown>, into: Set<string> = new Set()): Set<string> {
  for (const document of documents) {
    if (!isRecord(document) || !Array.isArray(document.attachments)) continue;
    for (const entry of document.attachments) {
      if (isRecord(entry) && typeof entry.blobId === "string" && entry.blobId !== "") into.add(entry.blobId);
    }
  }
  return into;
}

function ageOf(record: Record<string, unknown>, now: number): number {
  return now - (typeof record.storedAt === "number" ? record.storedAt : 0);
}

/** Deletes the blobs nobody refers to that are older than a day; answers how many. */
export async function deleteUnreferencedBlobs(referenced: ReadonlySet<string>, now: number = Date.now()): Promise<number> {
  return withDatabase(ATTACHMENTS_DATABASE, async (db) => {
    const doomed = (await getAllRecords(db, BLOBS))
      .filter(isRecord)
      .filter((record) => typeof record.blobId === "string" && !referenced.has(record.blobId))
      .filter((record) => ageOf(record, now) > UNREFERENCED_BLOB_MIN_AGE_MS)
      .map((record) => record.blobId as string);
    if (doomed.length === 0) return 0;
    await runTransaction(db, BLOBS, "readwrite", ({ tx }) => {
      const store = tx.objectStore(BLOBS);
      for (const blobId of doomed) store.delete(blobId);
    });
    return doomed.length;
  });
}
