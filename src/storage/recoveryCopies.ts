// The recovery copies database: versions of a project kept when a conflict was resolved by
// replacing one side. Here: making a copy (the conflict flows await it before the replacing write),
// listing, loading and removing the signed-in account's copies, the device-wide reads, the legacy
// owner stamping and reading every copy's document for the attachment sweep.
import { translate } from "../i18n";
import { randomBase36 } from "../model/ids";
import { isRecord } from "../model/records";
import type { ProjectBundle } from "../model/bundle";
import { getAllRecords, getRecord, runTransaction, visitJson, visitRecords, withDatabase, type DatabaseSchema } from "./database";
import { getLocalDataOwner, requireLocalDataOwner } from "./localDataOwner";

const COPIES = "copies";

export const RECOVERY_DATABASE: DatabaseSchema = { name: "zunta-recovery", stores: [{ name: COPIES, keyPath: "id" }] };

export const RECOVERY_COPY_KINDS = ["conflict-local", "conflict-cloud", "remote-deleted", "access-revoked"] as const;
export type RecoveryCopyKind = (typeof RECOVERY_COPY_KINDS)[number];

export interface RecoveryCopyRecord {
  id: string;
  /** Missing on copies made before owners were recorded, until the legacy pass stamps them. */
  ownerUserId: string | null;
  projectId: string | null;
  cloudProjectId: string | null;
  projectName: string;
  kind: RecoveryCopyKind;
  cloudRevision: number | null;
  note: string;
  createdAt: string;
  sizeBytes: number;
  stats: { devices: number; connections: number };
  /** The kept document as JSON text. */
  bundle: string;
}

/**
 * Copies without an owner take the owner of their local project, when it is known. Answers how
 * many were stamped.
 */
export function assignRecoveryCopyOwners(projectOwners: ReadonlyMap<string, string>): Promise<number> {
  let stamped = 0;
  return withDatabase(RECOVERY_DATABASE, async (db) => {
    await runTransaction(db, COPIES, "readwrite", ({ tx, onResult }) => {
      onResult(tx.objectStore(COPIES).openCursor(), (cursor) => {
        if (!cursor) return;
        const copy: unknown = cursor.value;
        if (isRecord(copy) && !(typeof copy.ownerUserId === "string" && copy.ownerUserId !== "") && typeof copy.projectId === "string") {
          const owner = projectOwners.get(copy.projectId);
          if (owner) {
            cursor.update({ ...copy, ownerUserId: owner });
            stamped += 1;
          }
        }
        cursor.continue();
      });
    });
    return stamped;
  });
}

/** Each copy's kept document, of every owner, parsed one at a time. */
export function visitRecoveryCopyDocuments(visit: (document: unknown) => void): Promise<void> {
  return withDatabase(RECOVERY_DATABASE, (db) =>
    visitRecords(db, COPIES, (copy) => {
      if (isRecord(copy)) visitJson(copy.bundle, visit);
    }),
  );
}

export interface RecoveryCopyInput {
  projectId: string | null;
  cloudProjectId?: string | null;
  projectName?: string | null;
  kind: string;
  bundle: unknown;
  cloudRevision?: number | null;
  note?: string | null;
}

const listeners = new Set<() => void>();

/** Called after every copy made or removed; answers the function that stops it. */
export function subscribeRecoveryCopies(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

const countOf = (list: unknown): number => (Array.isArray(list) ? list.length : 0);

/**
 * Keeps a document of the signed-in account as a recovery copy and answers its id. Refuses an
 * unknown kind and a document that is no object before anything is written; without an account it
 * fails with LocalOwnerError, so the flow that asked replaces nothing.
 */
export async function createRecoveryCopy(input: RecoveryCopyInput): Promise<string> {
  if (!(RECOVERY_COPY_KINDS as readonly string[]).includes(input.kind)) {
    throw new Error(translate("Tipo di copia di recupero sconosciuto: {0}", [String(input.kind)]));
  }
  if (!isRecord(input.bundle)) throw new Error(translate("Nessun contenuto da conservare."));
  const ownerUserId = requireLocalDataOwner();
  const bundle = JSON.stringify(input.bundle);
  const name = typeof input.projectName === "string" ? input.projectName.trim() : "";
  const record: RecoveryCopyRecord = {
    id: `rec-${Date.now().toString(36)}-${randomBase36(6)}`,
    ownerUserId,
    projectId: input.projectId ?? null,
    cloudProjectId: input.cloudProjectId ?? null,
    projectName: name || translate("Progetto"),
    kind: input.kind as RecoveryCopyKind,
    cloudRevision: typeof input.cloudRevision === "number" ? input.cloudRevision : null,
    note: input.note ?? "",
    createdAt: new Date().toISOString(),
    sizeBytes: bundle.length,
    stats: { devices: countOf(input.bundle.devices), connections: countOf(input.bundle.connections) },
    bundle,
  };
  await withDatabase(RECOVERY_DATABASE, (db) =>
    runTransaction(db, COPIES, "readwrite", ({ tx }) => {
      tx.objectStore(COPIES).add(record);
    }),
  );
  for (const listener of [...listeners]) listener();
  return record.id;
}

/** A copy as lists show it: everything but the kept document. */
export type RecoveryCopySummary = Omit<RecoveryCopyRecord, "bundle">;

const isCopy = (value: unknown): value is RecoveryCopyRecord => isRecord(value) && typeof value.id === "string" && typeof value.createdAt === "string";

// Newest first; copies made in the same millisecond by id, whose random tail is as good as any order.
const newestFirst = (a: RecoveryCopySummary, b: RecoveryCopySummary) =>
  a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : a.id < b.id ? 1 : a.id > b.id ? -1 : 0;

function summaryOf(copy: RecoveryCopyRecord): RecoveryCopySummary {
  const { bundle: _bundle, ...summary } = copy;
  return summary;
}

async function readCopies(keep: (copy: RecoveryCopyRecord) => boolean): Promise<RecoveryCopySummary[]> {
  const records = await withDatabase(RECOVERY_DATABASE, (db) => getAllRecords(db, COPIES));
  return records
    .filter(isCopy)
    .filter(keep)
    .map(summaryOf)
    .sort(newestFirst);
}

async function readCopy(id: string): Promise<RecoveryCopyRecord | null> {
  const record = await withDatabase(RECOVERY_DATABASE, (db) => getRecord(db, COPIES, id));
  return isCopy(record) ? record : null;
}

function parsedBundle(copy: RecoveryCopyRecord | null): ProjectBundle | null {
  if (!copy) return null;
  let document: unknown = null;
  visitJson(copy.bundle, (parsed) => (document = parsed));
  return isRecord(document) ? (document as unknown as ProjectBundle) : null;
}

/** The signed-in account's copies (none without one), of one local project when given, newest first. */
export async function listRecoveryCopies(projectId?: string | null): Promise<RecoveryCopySummary[]> {
  const owner = getLocalDataOwner();
  if (owner === null) return [];
  return readCopies((copy) => copy.ownerUserId === owner && (projectId == null || copy.projectId === projectId));
}

/** The kept document of a copy of the signed-in account; null for a missing or foreign copy. */
export async function loadRecoveryCopyBundle(id: string): Promise<ProjectBundle | null> {
  const owner = getLocalDataOwner();
  if (owner === null) return null;
  const copy = await readCopy(id);
  return copy && copy.ownerUserId === owner ? parsedBundle(copy) : null;
}

/** Deletes a copy of the signed-in account; a missing or foreign one is left alone. */
export async function removeRecoveryCopy(id: string): Promise<void> {
  const owner = requireLocalDataOwner();
  let removed = false;
  await withDatabase(RECOVERY_DATABASE, (db) =>
    runTransaction(db, COPIES, "readwrite", ({ tx, onResult }) => {
      const store = tx.objectStore(COPIES);
      // The owner check and the delete in one transaction: nothing comes between them.
      onResult(store.get(id), (copy) => {
        if (isCopy(copy) && copy.ownerUserId === owner) {
          store.delete(id);
          removed = true;
        }
      });
    }),
  );
  if (removed) for (const listener of [...listeners]) listener();
}

/** Every copy of every account, newest first. */
export function listRecoveryCopiesDeviceWide(): Promise<RecoveryCopySummary[]> {
  return readCopies(() => true);
}

/** A copy's kept document whoever owns it (the attachment sweep's read). */
export async function loadRecoveryCopyBundleDeviceWide(id: string): Promise<ProjectBundle | null> {
  return parsedBundle(await readCopy(id));
}
