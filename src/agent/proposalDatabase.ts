// Where proposals live in the page: the browser database `zunta-agent-proposals`, one record per
// proposal indexed by account. The device wipe deletes the database by this name.
import { isRecord } from "../model/records";
import { keptDatabase, type DatabaseSchema } from "../storage/databaseOpening";
import type { Proposal, ProposalBackend } from "./proposalInbox";

const PROPOSALS = "proposals";

export const PROPOSALS_DATABASE: DatabaseSchema = {
  name: "zunta-agent-proposals",
  stores: [{ name: PROPOSALS, keyPath: "id", indexes: [{ name: "accountId", keyPath: "accountId" }] }],
};

export function createProposalIdb(indexedDB?: IDBFactory): ProposalBackend {
  const kept = keptDatabase(PROPOSALS_DATABASE, indexedDB);
  const run = <T,>(mode: IDBTransactionMode, work: (objects: IDBObjectStore) => IDBRequest<T>): Promise<T> => kept.run(PROPOSALS, mode, work);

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
