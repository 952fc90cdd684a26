// Files of cloud projects kept on this device (drawing sources, rasters, vector geometry, logos),
// by file id of the file service or a local key (`local-dwg-<sha256>` …), so that each crosses the
// network at most once per device. Nothing is evicted; the device wipe deletes the database.
import { isRecord } from "../model/records";
import { getRecord, runTransaction, withDatabase, type DatabaseSchema } from "./database";

const FILES = "files";

export const FILE_CACHE_DATABASE: DatabaseSchema = { name: "zunta-file-cache", stores: [{ name: FILES, keyPath: "fileId" }] };

export interface FileCacheEntry {
  fileId: string;
  blob: Blob;
  /** Lower-case hexadecimal SHA-256 of the bytes, or null when not known. */
  contentHash: string | null;
  /** Milliseconds since the epoch. */
  cachedAt: number;
}

/** Stores or replaces the entry. Database errors (a full quota among them) reach the caller. */
export async function putCachedFile(fileId: string, blob: Blob, contentHash: string | null = null): Promise<void> {
  const entry: FileCacheEntry = { fileId, blob, contentHash, cachedAt: Date.now() };
  await withDatabase(FILE_CACHE_DATABASE, (db) =>
    runTransaction(db, FILES, "readwrite", ({ tx }) => {
      tx.objectStore(FILES).put(entry);
    }),
  );
}

export async function getCachedFileEntry(fileId: string): Promise<FileCacheEntry | null> {
  const record = await withDatabase(FILE_CACHE_DATABASE, (db) => getRecord(db, FILES, fileId));
  return isRecord(record) && record.blob instanceof Blob ? (record as unknown as FileCacheEntry) : null;
}

export async function getCachedFile(fileId: string): Promise<Blob | null> {
  return (await getCachedFileEntry(fileId))?.blob ?? null;
}
