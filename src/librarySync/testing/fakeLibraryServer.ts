// A library backend in memory that answers like the stand-in: conditional writes on the token,
// one tombstone per distinct deleted content, refused plain re-creation. Tests reach in to change
// rows as another device would, and can replace any call.
import type { AnyRecord } from "../../model/records";
import { canonicalJson, entryKey, type LibraryKind, type ServerCopy } from "../libraryData";
import type { LibraryTransport, RemoteRow, RemoteTombstone } from "../libraryTransport";

export interface FakeLibraryServer extends LibraryTransport {
  rows: Map<string, Map<string, ServerCopy & { kind: LibraryKind; id: string }>>;
  tombstones: Map<string, RemoteTombstone[]>;
  calls: string[];
  /** As another device: writes a row directly (a new token each time). */
  setRow(scope: string, kind: LibraryKind, id: string, data: AnyRecord): string;
  /** As another device: deletes a row, leaving its tombstone. */
  deleteRow(scope: string, kind: LibraryKind, id: string): void;
}

export function createFakeLibraryServer(): FakeLibraryServer {
  let clock = Date.parse("2026-01-01T00:00:00Z");
  const nextToken = () => new Date((clock += 1)).toISOString();
  const rows: FakeLibraryServer["rows"] = new Map();
  const tombstones: FakeLibraryServer["tombstones"] = new Map();
  const calls: string[] = [];
  const scopeRows = (scope: string) => {
    let map = rows.get(scope);
    if (!map) rows.set(scope, (map = new Map()));
    return map;
  };
  const scopeTombstones = (scope: string) => {
    let list = tombstones.get(scope);
    if (!list) tombstones.set(scope, (list = []));
    return list;
  };
  const bury = (scope: string, kind: LibraryKind, id: string, data: unknown) => {
    const list = scopeTombstones(scope);
    if (!list.some((t) => t.kind === kind && t.id === id && canonicalJson(t.data) === canonicalJson(data))) list.push({ kind, id, data: structuredClone(data) });
  };
  const setRow = (scope: string, kind: LibraryKind, id: string, data: AnyRecord) => {
    const token = nextToken();
    scopeRows(scope).set(entryKey(kind, id), { kind, id, data: structuredClone(data), token });
    return token;
  };

  return {
    rows,
    tombstones,
    calls,
    setRow,
    deleteRow(scope, kind, id) {
      const row = scopeRows(scope).get(entryKey(kind, id));
      if (!row) return;
      scopeRows(scope).delete(entryKey(kind, id));
      bury(scope, kind, id, row.data);
    },
    async fetchScope(scope) {
      calls.push(`fetchScope ${scope}`);
      const order = (a: { kind: string; id: string }, b: { kind: string; id: string }) => (a.kind + "|" + a.id < b.kind + "|" + b.id ? -1 : 1);
      const list: RemoteRow[] = [...scopeRows(scope).values()].sort(order).map((row) => ({ ...row, data: structuredClone(row.data) }));
      return { rows: list, tombstones: [...scopeTombstones(scope)].sort(order) };
    },
    async fetchEntry(scope, kind, id) {
      calls.push(`fetchEntry ${kind}/${id}`);
      const row = scopeRows(scope).get(entryKey(kind, id));
      return row ? { data: structuredClone(row.data), token: row.token } : null;
    },
    async insertEntry(scope, kind, id, data, _account, { lift }) {
      calls.push(`insert ${kind}/${id}${lift ? " lift" : ""}`);
      const key = entryKey(kind, id);
      if (scopeRows(scope).has(key)) return { failure: "exists" };
      if (!lift && scopeTombstones(scope).some((t) => t.kind === kind && t.id === id)) return { failure: "refused" };
      return { token: setRow(scope, kind, id, data) };
    },
    async updateEntry(scope, kind, id, data, expected) {
      calls.push(`update ${kind}/${id}`);
      const row = scopeRows(scope).get(entryKey(kind, id));
      if (!row || row.token !== expected) return { failure: "stale" };
      return { token: setRow(scope, kind, id, data) };
    },
    async removeEntry(scope, kind, id, expected) {
      calls.push(`delete ${kind}/${id}`);
      const row = scopeRows(scope).get(entryKey(kind, id));
      if (!row || row.token !== expected) return { failure: "stale" };
      scopeRows(scope).delete(entryKey(kind, id));
      bury(scope, kind, id, row.data);
      return { removed: true };
    },
  };
}
