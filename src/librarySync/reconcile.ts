// Reconciling one key of a scope: the local entry against the server's copy and the contents the
// server recorded as deleted. Pure: it answers the entry to keep, the write to send and what to
// archive; the store applies them. Entering a conflict never loses local data, and a conflict
// always keeps its own copy of the server's.
import type { AnyRecord } from "../model/records";
import { contentHash, sameContent, type ArchiveItem, type LibraryEntry, type ServerCopy } from "./libraryData";

export type PushOperation =
  | { type: "insert"; kind: LibraryEntry["kind"]; id: string; lift: boolean }
  | { type: "update"; kind: LibraryEntry["kind"]; id: string; token: string }
  | { type: "delete"; kind: LibraryEntry["kind"]; id: string; token: string };

export interface Reconciled {
  /** The entry to keep, or null to drop it. */
  entry: LibraryEntry | null;
  push?: PushOperation;
  /** Local data the change sets aside (reason `remote_deleted`). */
  archived?: Pick<ArchiveItem, "kind" | "id" | "data" | "reason">;
}

const copy = (remote: ServerCopy): ServerCopy => ({ data: structuredClone(remote.data), token: remote.token });

/** An entry equal to the server's copy. */
export function syncedFrom(kind: LibraryEntry["kind"], id: string, remote: ServerCopy, at: number): LibraryEntry {
  const data = structuredClone(remote.data);
  return { kind, id, state: "synced", data, token: remote.token, base: { data, token: remote.token }, conflict: null, at };
}

function withoutFailure(entry: LibraryEntry): LibraryEntry {
  if (!entry.flag || !("failed" in entry.flag)) return entry;
  const { flag: _dropped, ...rest } = entry;
  return rest;
}

export interface KeyState {
  kind: LibraryEntry["kind"];
  id: string;
  /** The local entry, if any. */
  entry?: LibraryEntry;
  /** The server's row, if any. */
  remote?: ServerCopy;
  /** The content hashes the server recorded as deleted for the key. */
  tombstones?: ReadonlySet<string>;
}

/** One key of a scope, reconciled. */
export function reconcileKey({ kind, id, entry, remote, tombstones }: KeyState, now: number): Reconciled {
  const deletedBefore = tombstones !== undefined && tombstones.size > 0;
  if (!entry) return { entry: remote ? syncedFrom(kind, id, remote, now) : null };
  const sameAsRemote = (data: AnyRecord | null | undefined) => remote !== undefined && sameContent(data ?? null, remote.data);
  // An entry the server refused for good is not sent again until it changes here.
  const failed = entry.flag !== undefined && "failed" in entry.flag;

  switch (entry.state) {
    case "synced":
      if (!remote) return { entry: null, archived: { kind, id, data: entry.data, reason: "remote_deleted" } };
      if (sameAsRemote(entry.data)) return { entry: { ...entry, token: remote.token, base: { data: entry.data, token: remote.token } } };
      return { entry: syncedFrom(kind, id, remote, now) };

    case "new":
      if (!remote) {
        if (deletedBefore && entry.origin !== "confirmed" && (tombstones.has(contentHash(entry.data)) || entry.origin !== "edit")) {
          return { entry: { ...entry, state: "conflict", conflict: { type: "recreate_vs_deleted", remote: null } } };
        }
        return failed ? { entry } : { entry, push: { type: "insert", kind, id, lift: deletedBefore } };
      }
      if (sameAsRemote(entry.data)) return { entry: withoutFailure(syncedFrom(kind, id, remote, now)) };
      return { entry: { ...entry, state: "conflict", conflict: { type: "create_create", remote: copy(remote) } } };

    case "modified":
      if (!remote) return { entry: { ...entry, state: "conflict", conflict: { type: "edit_vs_remote_delete", remote: null } } };
      if (sameAsRemote(entry.data)) return { entry: withoutFailure(syncedFrom(kind, id, remote, now)) };
      if (sameAsRemote(entry.base?.data)) {
        const updated = { ...entry, base: { data: entry.base?.data ?? null, token: remote.token } };
        return failed ? { entry: updated } : { entry: updated, push: { type: "update", kind, id, token: remote.token } };
      }
      return { entry: { ...entry, state: "conflict", conflict: { type: "edit_edit", remote: copy(remote) } } };

    case "deleted":
      if (!remote) return { entry: null };
      if (sameAsRemote(entry.base?.data)) {
        return { entry: { ...entry, base: { data: entry.base?.data ?? null, token: remote.token } }, push: { type: "delete", kind, id, token: remote.token } };
      }
      return { entry: { ...entry, state: "conflict", data: null, conflict: { type: "delete_vs_remote_edit", remote: copy(remote) } } };

    case "conflict": {
      const type = entry.conflict?.type ?? "edit_edit";
      if (type === "delete_vs_remote_edit") {
        if (!remote) return { entry: null };
        if (sameAsRemote(entry.base?.data)) {
          return {
            entry: { ...entry, state: "deleted", data: null, conflict: null, base: { data: entry.base?.data ?? null, token: remote.token } },
            push: { type: "delete", kind, id, token: remote.token },
          };
        }
        return { entry: { ...entry, conflict: { type, remote: copy(remote) } } };
      }
      if (remote && sameAsRemote(entry.data)) return { entry: withoutFailure(syncedFrom(kind, id, remote, now)) };
      if (!remote) {
        return { entry: { ...entry, conflict: { type: type === "recreate_vs_deleted" ? type : "edit_vs_remote_delete", remote: null } } };
      }
      const nextType = type === "edit_vs_remote_delete" || type === "recreate_vs_deleted" ? "create_create" : type;
      return { entry: { ...entry, conflict: { type: nextType, remote: copy(remote) } } };
    }

    default:
      return { entry };
  }
}
