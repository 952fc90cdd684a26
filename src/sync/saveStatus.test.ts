import { describe, expect, it } from "vitest";
import { deriveSaveStatus, type SaveStatusInput, type SaveStatusKey, type SaveStatusOutbox } from "./saveStatus";

const outbox = (patch: Partial<SaveStatusOutbox>): SaveStatusOutbox => ({
  status: "idle",
  pendingRevisions: 0,
  pendingAudit: 0,
  lastErrorKind: null,
  lastError: null,
  ...patch,
});

describe("deriveSaveStatus", () => {
  it.each<[string, SaveStatusInput, SaveStatusKey, string]>([
    ["a local save error", { syncStatus: "synced", localSaveError: new Error("disco pieno") }, "local-failed", "bad"],
    ["a local error over a paused save", { localSaveError: "x", savingBlocked: true }, "local-failed", "bad"],
    ["stores not hydrated while synced", { syncStatus: "synced", savingBlocked: true }, "paused", "bad"],
    ["a conflict", { syncStatus: "conflict" }, "conflict", "bad"],
    ["a newer revision while dirty, no merge", { syncStatus: "dirty", remoteNewer: true }, "conflict", "bad"],
    ["a newer revision while a merge runs", { syncStatus: "dirty", remoteNewer: true, merging: true }, "syncing", "progress"],
    ["read-only", { syncStatus: "read-only" }, "read-only", "neutral"],
    ["no sync status", {}, "saved-local", "neutral"],
    ["syncing", { syncStatus: "syncing" }, "syncing", "progress"],
    ["the outbox sending", { syncStatus: "synced", outbox: outbox({ status: "sending" }) }, "syncing", "progress"],
    ["offline", { syncStatus: "offline" }, "offline", "warn"],
    ["the outbox waiting after a network error", { syncStatus: "synced", outbox: outbox({ status: "waiting", lastErrorKind: "network" }) }, "offline", "warn"],
    ["the outbox waiting after a server error", { syncStatus: "synced", outbox: outbox({ status: "waiting", lastErrorKind: "server" }) }, "failed", "bad"],
    ["the outbox blocked", { syncStatus: "synced", outbox: outbox({ status: "blocked" }) }, "failed", "bad"],
    ["a sync error", { syncStatus: "error", lastSyncError: "boom" }, "failed", "bad"],
    ["dirty", { syncStatus: "dirty" }, "pending", "warn"],
    ["audit events pending", { syncStatus: "synced", outbox: outbox({ pendingAudit: 2 }) }, "pending", "warn"],
    ["synced", { syncStatus: "synced", outbox: outbox({}) }, "synced", "ok"],
  ])("%s", (_name, input, key, tone) => {
    const status = deriveSaveStatus(input);
    expect([status.key, status.tone]).toEqual([key, tone]);
    expect(status.retryable).toBe(["local-failed", "failed", "offline", "pending"].includes(key));
  });

  it.each<[string, SaveStatusInput, string]>([
    ["a local failure: its message", { localSaveError: new Error("Quota superata") }, "Quota superata"],
    ["revoked access", { syncStatus: "error", errorKind: "rls", lastSyncError: "x" }, "Accesso al progetto cloud revocato"],
    ["forbidden from the outbox", { syncStatus: "synced", outbox: outbox({ status: "blocked", lastErrorKind: "forbidden" }) }, "Accesso al progetto cloud revocato"],
    ["a project gone", { syncStatus: "error", errorKind: "not_found" }, "Il progetto cloud non esiste più"],
    ["an expired session", { syncStatus: "error", errorKind: "auth" }, "Sessione scaduta"],
    ["another kind: the sync's error", { syncStatus: "error", errorKind: "server", lastSyncError: "Errore 500" }, "Errore 500"],
    ["else the outbox's error", { syncStatus: "synced", outbox: outbox({ status: "blocked", lastErrorKind: "server", lastError: "Coda bloccata" }) }, "Coda bloccata"],
    ["offline", { syncStatus: "offline" }, "Le modifiche restano su questo dispositivo"],
    ["synced: none", { syncStatus: "synced", lastSyncError: "old" }, ""],
  ])("details: %s", (_name, input, detail) => {
    const found = deriveSaveStatus(input).detail;
    if (detail === "") expect(found).toBe("");
    else expect(found.startsWith(detail)).toBe(true);
  });

  it("counts pending revisions and audit events as the outbox's pending work", () => {
    expect(deriveSaveStatus({ syncStatus: "syncing", outbox: outbox({ pendingRevisions: 2, pendingAudit: 3 }) }).outboxPending).toBe(5);
    expect(deriveSaveStatus({}).outboxPending).toBe(0);
  });
});
