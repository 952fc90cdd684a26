// Where proposals live in the page: the browser database `zunta-agent-proposals`, one record per
// proposal indexed by account. The device wipe deletes the database by this name.
import { isRecord } from "../model/records";
import { openDatabase, transactionEnded, type DatabaseSchema } from "../storage/databaseOpening";
import type { Proposal, ProposalBackend } from "./proposalInbox";

const PROPOSALS = "proposals";

export const PROPOSALS_DATABASE: DatabaseSchema = {
  name: "zunta-agent-proposals",
  stores: [{ name: PROPOSALS, keyPath: "id", indexes: [{ name: "accountId", keyPath: "accountId" }] }],
};

export function createProposalIdb(indexedDB?: IDBFactory): ProposalBackend {
  let connection: Promise<IDBDatabase> | null = null;

  // Opened on first use and kept; a failed open, a close or the wipe's version change is forgotten
  // so that the next operation opens again.
  function database(): Promise<IDBDatabase> {
    if (connection) return connection;
    const opening: Promise<IDBDatabase> = openDatabase(PROPOSALS_DATABASE, indexedDB).then((db) => {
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
  }

  async function run<T>(mode: IDBTransactionMode, work: (objects: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    const opening = database();
    const db = await opening;
    let tx: IDBTransaction;
    let request: IDBRequest<T>;
    try {
      tx = db.transaction(PROPOSALS, mode);
      request = work(tx.objectStore(PROPOSALS));
    } catch (error) {
      if (connection === opening) connection = null;
      throw error;
    }
    await transactionEnded(tx, `${PROPOSALS_DATABASE.name}: transaction failed`, `${PROPOSALS_DATABASE.name}: transaction aborted`);
    return request.result;
  }

  return {
    async all(accountId) {
      const rows: unknown[] = await run("readonly", (objects) => objects.index("accountId").getAll(accountId));
      return rows.filter((row): row is Proposal => isRecord(row) && typeof row.id === "string" && row.accountId === accountId);
    },
    async put(record) {
      await run("readwrite", (objects) => objects.put(record));
    },
    async remove(id) {
      await run("readwrite", (objects) => objects.delete(id));
    },
  };
}
