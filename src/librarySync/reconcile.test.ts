import { describe, expect, it } from "vitest";
import { contentHash, type LibraryEntry, type ServerCopy } from "./libraryData";
import { reconcileKey } from "./reconcile";

const LOCAL = { name: "local" };
const BASE = { name: "base" };
const OTHER = { name: "other" };
const LATER = { name: "later" };

type Remote = "absent" | "equal" | "base" | "other";
type Tombstones = "none" | "local" | "other";

function entry(state: LibraryEntry["state"], fields: Partial<LibraryEntry> = {}): LibraryEntry {
  return { kind: "custom_device", id: "t1", state, data: LOCAL, token: "t0", base: { data: BASE, token: "t0" }, conflict: null, at: 1, ...fields };
}

const remoteOf = (which: Remote): ServerCopy | undefined =>
  which === "absent" ? undefined : { data: which === "equal" ? LOCAL : which === "base" ? BASE : OTHER, token: "t9" };

const tombstonesOf = (which: Tombstones) => (which === "none" ? undefined : new Set([contentHash(which === "local" ? LOCAL : { gone: true })]));

const ENTRIES: Record<string, LibraryEntry | undefined> = {
  none: undefined,
  synced: entry("synced", { data: BASE }),
  "new (edit)": entry("new", { base: null, token: null, origin: "edit" }),
  "new (import)": entry("new", { base: null, token: null, origin: "import" }),
  "new (confirmed)": entry("new", { base: null, token: null, origin: "confirmed" }),
  modified: entry("modified"),
  deleted: entry("deleted", { data: null }),
  edit_edit: entry("conflict", { conflict: { type: "edit_edit", remote: { data: LATER, token: "t5" } } }),
  edit_vs_remote_delete: entry("conflict", { conflict: { type: "edit_vs_remote_delete", remote: null } }),
  recreate_vs_deleted: entry("conflict", { base: null, conflict: { type: "recreate_vs_deleted", remote: null } }),
  delete_vs_remote_edit: entry("conflict", { data: null, conflict: { type: "delete_vs_remote_edit", remote: { data: LATER, token: "t5" } } }),
};

// What comes out: the state (or conflict type, or "dropped"/"nothing"), the push, the archive.
const CASES: [keyof typeof ENTRIES, Remote, Tombstones, string, string?, string?][] = [
  ["none", "absent", "none", "nothing"],
  ["none", "other", "none", "synced"],
  ["synced", "absent", "none", "dropped", undefined, "remote_deleted"],
  ["synced", "base", "none", "synced"],
  ["synced", "other", "none", "synced"],
  ["new (edit)", "absent", "none", "new", "insert"],
  ["new (edit)", "absent", "local", "recreate_vs_deleted"],
  ["new (edit)", "absent", "other", "new", "insert lift"],
  ["new (import)", "absent", "other", "recreate_vs_deleted"],
  ["new (import)", "absent", "none", "new", "insert"],
  ["new (confirmed)", "absent", "local", "new", "insert lift"],
  ["new (edit)", "equal", "local", "synced"],
  ["new (edit)", "other", "none", "create_create"],
  ["modified", "absent", "none", "edit_vs_remote_delete"],
  ["modified", "equal", "none", "synced"],
  ["modified", "base", "none", "modified", "update t9"],
  ["modified", "other", "other", "edit_edit"],
  ["deleted", "absent", "none", "dropped"],
  ["deleted", "base", "none", "deleted", "delete t9"],
  ["deleted", "other", "none", "delete_vs_remote_edit"],
  ["edit_edit", "absent", "none", "edit_vs_remote_delete"],
  ["edit_edit", "equal", "none", "synced"],
  ["edit_edit", "other", "none", "edit_edit"],
  ["edit_vs_remote_delete", "other", "none", "create_create"],
  ["edit_vs_remote_delete", "absent", "local", "edit_vs_remote_delete"],
  ["recreate_vs_deleted", "absent", "local", "recreate_vs_deleted"],
  ["recreate_vs_deleted", "other", "local", "create_create"],
  ["recreate_vs_deleted", "equal", "local", "synced"],
  ["delete_vs_remote_edit", "absent", "none", "dropped"],
  ["delete_vs_remote_edit", "base", "none", "deleted", "delete t9"],
  ["delete_vs_remote_edit", "other", "none", "delete_vs_remote_edit"],
];

describe("reconciling one key", () => {
  it.each(CASES)("%s against a server copy %s, tombstones %s: %s", (local, remote, tombstones, outcome, push, archived) => {
    const result = reconcileKey({ kind: "custom_device", id: "t1", entry: ENTRIES[local], remote: remoteOf(remote), tombstones: tombstonesOf(tombstones) }, 100);
    const shown = result.entry === null ? (ENTRIES[local] ? "dropped" : "nothing") : result.entry.state === "conflict" ? result.entry.conflict!.type : result.entry.state;
    expect(shown).toBe(outcome);
    const pushed = result.push && [result.push.type, "lift" in result.push && result.push.lift ? "lift" : "", "token" in result.push ? result.push.token : ""].filter(Boolean).join(" ");
    expect(pushed).toBe(push);
    expect(result.archived?.reason).toBe(archived);
  });

  it("never loses local data and keeps its own copy of the server's in a conflict", () => {
    const remote = remoteOf("other")!;
    const result = reconcileKey({ kind: "custom_device", id: "t1", entry: ENTRIES.modified, remote }, 100);
    expect(result.entry?.data).toBe(LOCAL);
    expect(result.entry?.conflict?.remote).toEqual(remote);
    expect(result.entry?.conflict?.remote?.data).not.toBe(remote.data);
  });

  it("takes the server's token for a copy that did not change, and the base's token before an update", () => {
    expect(reconcileKey({ kind: "custom_device", id: "t1", entry: ENTRIES.synced, remote: remoteOf("base") }, 1).entry).toMatchObject({ token: "t9", base: { token: "t9" } });
    expect(reconcileKey({ kind: "custom_device", id: "t1", entry: ENTRIES.modified, remote: remoteOf("base") }, 1).entry).toMatchObject({ token: "t0", base: { data: BASE, token: "t9" } });
  });

  it("does not send again an entry the server refused for good until it changes", () => {
    const failed = { ...ENTRIES["new (edit)"]!, flag: { failed: { code: "23514", message: "no", at: 1 } } };
    expect(reconcileKey({ kind: "custom_device", id: "t1", entry: failed }, 1)).toEqual({ entry: failed });
  });
});
