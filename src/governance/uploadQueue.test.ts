import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../cloud/cloudError";
import { auditEpoch, GovernanceUploadQueue, selectAuditUploads, type UploadContext, type UploadServices } from "./uploadQueue";
import { getUploadState } from "./uploadState";

const T0 = Date.parse("2026-03-01T10:00:00.000Z");

function fakeServices(overrides: Partial<UploadServices> = {}) {
  const storage = new Map<string, string>();
  const base = {
    listServerRevisions: vi.fn<UploadServices["listServerRevisions"]>(async () => []),
    listSnapshotIds: vi.fn<UploadServices["listSnapshotIds"]>(async () => new Set(["rev-a", "rev-b"])),
    share: vi.fn<UploadServices["share"]>(async () => ({ display_number: 1 })),
    listAuditPage: vi.fn<UploadServices["listAuditPage"]>(async () => ({ events: [], nextBeforeSeq: null })),
    appendEvents: vi.fn<UploadServices["appendEvents"]>(async () => []),
    storage: () => ({ getItem: (key: string) => storage.get(key) ?? null, setItem: (key: string, value: string) => void storage.set(key, value) }),
    now: () => Date.now(),
  };
  const services: typeof base = Object.assign(base, overrides);
  return { services, storage };
}

function context(overrides: Partial<UploadContext> = {}): UploadContext {
  return {
    localProjectId: "p1",
    cloudProjectId: "c1",
    userId: "u1",
    canWrite: true,
    revisions: [
      { id: "rev-b", number: 2, createdAt: "2026-03-01T09:00:00.000Z" },
      { id: "rev-a", number: 1, createdAt: "2026-03-01T08:00:00.000Z" },
      { id: "rev-elsewhere", number: 3, createdAt: "2026-03-01T07:00:00.000Z" },
    ],
    auditEvents: [],
    adoptRevisionNumbers: vi.fn(),
    ...overrides,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

describe("the upload queue", () => {
  it("flushes 3,000 ms after the last change and shares the stored, unshared revisions oldest first", async () => {
    const { services } = fakeServices();
    const queue = new GovernanceUploadQueue(services);
    const ctx = context();
    queue.update(ctx);
    await vi.advanceTimersByTimeAsync(2000);
    queue.update(ctx);
    await vi.advanceTimersByTimeAsync(2999);
    expect(services.listServerRevisions).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(services.share.mock.calls.map(([request]) => request.revision.id)).toEqual(["rev-a", "rev-b"]);
    expect(ctx.adoptRevisionNumbers).toHaveBeenCalledWith({ "rev-b": 1 });
    expect(getUploadState()).toMatchObject({ status: "idle", pendingRevisions: 0, lastError: null, lastSuccessAt: new Date(T0 + 5000).toISOString() });
  });

  it("adopts the server's numbers and skips revisions already there", async () => {
    const { services } = fakeServices({ listServerRevisions: vi.fn(async () => [{ id: "rev-a", number: 5 }] as never) });
    const queue = new GovernanceUploadQueue(services);
    const ctx = context();
    queue.update(ctx);
    await vi.advanceTimersByTimeAsync(3000);
    expect(ctx.adoptRevisionNumbers).toHaveBeenCalledWith({ "rev-a": 5 });
    expect(services.share.mock.calls.map(([request]) => request.revision.id)).toEqual(["rev-b"]);
  });

  it("runs one flush at a time and flushes again at once when the context changed meanwhile", async () => {
    let release!: () => void;
    const { services } = fakeServices();
    services.listServerRevisions.mockImplementationOnce(() => new Promise((resolve) => (release = () => resolve([]))));
    const queue = new GovernanceUploadQueue(services);
    queue.update(context());
    await vi.advanceTimersByTimeAsync(3000);
    void queue.flush();
    queue.update(context({ auditEvents: [] }));
    expect(services.listServerRevisions).toHaveBeenCalledTimes(1);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(services.listServerRevisions).toHaveBeenCalledTimes(2);
  });

  it.each(["forbidden", "not_found", "rls", "unsupported_schema", "too_large"] as const)("blocks on %s until the user retries", async (kind) => {
    const { services } = fakeServices();
    services.listServerRevisions.mockRejectedValueOnce(new CloudError("rifiutato", kind));
    const queue = new GovernanceUploadQueue(services);
    queue.update(context());
    await vi.advanceTimersByTimeAsync(3000);
    expect(getUploadState()).toMatchObject({ status: "blocked", lastError: "rifiutato", lastErrorKind: kind, nextRetryAt: null });
    queue.update(context());
    await vi.advanceTimersByTimeAsync(600_000);
    expect(services.listServerRevisions).toHaveBeenCalledTimes(1);
    queue.retry();
    await vi.advanceTimersByTimeAsync(0);
    expect(getUploadState().status).toBe("idle");
  });

  it("waits 5, 15, 60 and 300 s after failures (the last repeated), and 800 ms after coming back online", async () => {
    const { services } = fakeServices();
    services.listServerRevisions.mockRejectedValue(new TypeError("Failed to fetch"));
    const queue = new GovernanceUploadQueue(services);
    queue.update(context());
    await vi.advanceTimersByTimeAsync(3000);
    const calls = [1];
    for (const delay of [5000, 15000, 60000, 300000, 300000]) {
      expect(getUploadState()).toMatchObject({ status: "waiting", lastErrorKind: "network", nextRetryAt: new Date(Date.now() + delay).toISOString() });
      await vi.advanceTimersByTimeAsync(delay - 1);
      calls.push(services.listServerRevisions.mock.calls.length);
      await vi.advanceTimersByTimeAsync(1);
    }
    expect(calls).toEqual([1, 1, 2, 3, 4, 5]);
    queue.online();
    await vi.advanceTimersByTimeAsync(799);
    expect(services.listServerRevisions).toHaveBeenCalledTimes(6);
    services.listServerRevisions.mockResolvedValue([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(getUploadState().status).toBe("idle");
  });

  it("drops the answers of a flush whose project changed meanwhile", async () => {
    let release!: (rows: never) => void;
    const { services } = fakeServices();
    services.listServerRevisions.mockImplementationOnce(() => new Promise((resolve) => (release = resolve)));
    const queue = new GovernanceUploadQueue(services);
    const first = context();
    queue.update(first);
    await vi.advanceTimersByTimeAsync(3000);
    queue.update(context({ localProjectId: "p2", cloudProjectId: "c2" }));
    release([{ id: "rev-a", number: 9 }] as never);
    await vi.advanceTimersByTimeAsync(0);
    expect(first.adoptRevisionNumbers).not.toHaveBeenCalled();
    expect(services.share).not.toHaveBeenCalled();
  });

  it("has nothing to do without a signed-in user, a cloud project or the right to write", async () => {
    const { services } = fakeServices();
    const queue = new GovernanceUploadQueue(services);
    for (const ctx of [context({ userId: null }), context({ cloudProjectId: null }), context({ canWrite: false })]) queue.update(ctx);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(services.listServerRevisions).not.toHaveBeenCalled();
    expect(getUploadState()).toMatchObject({ status: "idle", pendingRevisions: 0 });
  });
});

describe("the audit upload", () => {
  const event = (id: string, fields: Record<string, unknown> = {}) => ({
    id,
    at: "2026-03-01T10:00:00.000Z",
    actor: { kind: "user", id: "u1", name: "Ada" },
    type: "device_moved",
    domain: "device",
    target: null,
    summary: id,
    meta: {},
    ...fields,
  });

  it.each([
    ["the user's own new event", event("e"), true],
    ["another account's", event("e", { actor: { kind: "user", id: "u2", name: "Bo" } }), false],
    ["a local actor's", event("e", { actor: { kind: "local", id: null, name: "Utente locale" } }), false],
    ["a lifecycle change", event("e", { type: "lifecycle_changed", domain: "lifecycle" }), false],
    ["a revision creation", event("e", { type: "revision_created", domain: "revision" }), false],
    ["a checkpoint", event("e", { type: "revision_checkpoint", domain: "revision" }), false],
    ["any lifecycle-domain event", event("e", { type: "note", domain: "lifecycle" }), false],
    ["one made before the epoch", event("e", { at: "2026-03-01T09:59:59.999Z" }), false],
    ["one merged after the epoch", event("e", { at: "2026-03-01T09:00:00.000Z", lastAt: "2026-03-01T10:00:00.000Z" }), true],
    ["one the server holds at the same count", event("known", { coalesce: "move:d", count: 3 }), false],
    ["a merged one the server holds at a lower count", event("known", { coalesce: "move:d", count: 4 }), true],
    ["an unmerged one the server holds", event("known"), false],
  ])("selects %s: %s", (_name, candidate, selected) => {
    const picked = selectAuditUploads([candidate], "u1", "2026-03-01T10:00:00.000Z", new Map([["known", 3]]));
    expect(picked.length === 1).toBe(selected);
  });

  it("sends 450 events as 200, 200 and 50, and moves the epoch to the upload's start only on success", async () => {
    const events = Array.from({ length: 450 }, (_, i) => event(`e${i}`, { at: new Date(T0 + i).toISOString() }));
    const { services, storage } = fakeServices({ listSnapshotIds: vi.fn(async () => new Set<string>()) });
    expect(auditEpoch("c1", services)).toBe(new Date(T0).toISOString());
    services.appendEvents.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    const queue = new GovernanceUploadQueue(services);
    vi.setSystemTime(T0 + 1000);
    queue.update(context({ auditEvents: events }));
    await vi.advanceTimersByTimeAsync(3000);
    expect(storage.get("zunta-audit-epoch:c1")).toBe(new Date(T0).toISOString());
    expect(getUploadState().audit.lastError).toBe("Impossibile contattare il server — controlla la connessione internet.");
    services.appendEvents.mockClear();
    await vi.advanceTimersByTimeAsync(5000);
    expect(services.appendEvents.mock.calls.map(([, batch]) => batch.length)).toEqual([200, 200, 50]);
    expect(services.appendEvents.mock.calls[0]![1][0]).toEqual({ id: "e0", at: new Date(T0).toISOString(), type: "device_moved", domain: "device", target: null, summary: "e0", meta: {}, coalesce: undefined, count: 1 });
    expect(storage.get("zunta-audit-epoch:c1")).toBe(new Date(T0 + 9000).toISOString());
    expect(getUploadState().audit).toMatchObject({ pending: 0, lastError: null });
  });

  it("starts the epoch of 1970 when local storage is unavailable", () => {
    expect(auditEpoch("c1", { storage: () => null, now: () => T0 })).toBe("1970-01-01T00:00:00.000Z");
  });
});
