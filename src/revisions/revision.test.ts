import { describe, expect, it } from "vitest";
import { revisionLabel } from "../project/reducers/governance";
import { buildRevision, documentSnapshot, nextRevisionNumber } from "./revision";
import { auditEventFromRow, revisionFromRow } from "./rows";

const base = { id: "rev-x", at: "2026-01-02T03:04:05.000Z", actor: { kind: "user", id: "u-1", name: "Ada" }, lifecycleState: "draft" };

describe("revision records", () => {
  it("numbers after the highest (non-numbers count as 0) and labels with the name", () => {
    const revisions = [{ number: 1 }, { number: 2 }, { number: 7 }, { number: "9" }, null];
    const revision = buildRevision({ ...base, revisions, name: "  Emissione  ", snapshot: {} });
    expect(nextRevisionNumber(revisions)).toBe(8);
    expect([revision.number, revisionLabel(revision)]).toEqual([8, "R8 — Emissione"]);
    expect(revisionLabel(buildRevision({ ...base, revisions, snapshot: {} }))).toBe("R8");
  });

  it("cuts name and note, counts the snapshot and hashes it", () => {
    const snapshot = { devices: [{}, {}], connections: [{}], issues: [] };
    const revision = buildRevision({ ...base, revisions: [], name: "n".repeat(130), note: ` ${"x".repeat(1010)} `, snapshot, restoredFrom: "rev-1", kind: "pre_restore" });
    expect(revision).toMatchObject({
      number: 1,
      kind: "pre_restore",
      schemaVersion: 1,
      stats: { devices: 2, connections: 1, issues: 0 },
      createdBy: { kind: "user", id: "u-1", name: "Ada" },
      restoredFrom: "rev-1",
      lifecycleState: "draft",
    });
    expect([revision.name.length, revision.note.length]).toEqual([120, 1000]);
    expect(revision.contentHash).toMatch(/^[0-9a-f]{8}$/);
    expect(buildRevision({ ...base, revisions: [], snapshot: { ...snapshot } }).contentHash).toBe(revision.contentHash);
  });

  it("snapshots the document without its log, its revisions and undefined members, as JSON values", () => {
    const snapshot = documentSnapshot({ devices: [{ id: "d", at: new Date(0) }], auditEvents: [1], revisions: [2], gone: undefined, lifecycle: { state: "draft" } });
    expect(snapshot).toEqual({ devices: [{ id: "d", at: "1970-01-01T00:00:00.000Z" }], lifecycle: { state: "draft" } });
  });
});

describe("server rows", () => {
  it("maps a revision row and an audit row", () => {
    expect(
      revisionFromRow({ revision_id: "rev-1", display_number: 3, kind: "named", name: null, note: null, created_at: "t", created_by: "u", creator_name: "Ada", lifecycle_state: null, schema_version: 1, stats: null, content_hash: "h", restored_from: null }),
    ).toEqual({ id: "rev-1", number: 3, kind: "named", name: "", note: "", createdAt: "t", createdBy: { kind: "user", id: "u", name: "Ada" }, lifecycleState: null, schemaVersion: 1, stats: {}, contentHash: "h" });
    const row = { event_id: "evt-1", seq: 7, actor_id: "u", actor_name: "Ada", received_at: "r", last_at: null, event_count: 1, event_type: "device_moved", domain: "device", target: null, summary: "s", meta: null };
    expect(auditEventFromRow(row)).toEqual({ id: "evt-1", at: "r", actor: { kind: "user", id: "u", name: "Ada" }, type: "device_moved", domain: "device", target: null, summary: "s", meta: {}, serverSeq: 7, verified: true });
    expect(auditEventFromRow({ ...row, event_count: 3 })).toMatchObject({ count: 3, lastAt: "r" });
    expect(auditEventFromRow({ ...row, event_count: 3, last_at: "l" })).toMatchObject({ count: 3, lastAt: "l" });
  });
});
