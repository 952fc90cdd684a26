// The recovery copies database: versions of a project kept when a conflict was resolved by
// replacing one side. What the project store needs of it lives here: the legacy owner stamping
// and reading every copy's document for the attachment sweep.
import { isRecord } from "../model/records";
import { runTransaction, visitJson, visitRecords, withDatabase, type DatabaseSchema } from "./database";

const COPIES = "copies";

export const RECOVERY_DATABASE: DatabaseSchema = { name: "zunta-recovery", stores: [{ name: COPIES, keyPath: "id" }] };

export type RecoveryCopyKind = "conflict-local" | "conflict-cloud" | "remote-deleted" | "access-revoked";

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
