import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CloudError } from "../cloud/cloudError";
import type { LoadedCloudProject, SaveAnswer, SaveOptions } from "../cloud/cloudProjects";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { CloudMapping, ProjectMeta } from "../storage/projectStore";
import type { RecoveryCopyInput } from "../storage/recoveryCopies";
import { createPendingChanges } from "./pendingChanges";
import { BACKOFF_DELAYS_MS, createSyncEngine, type SessionStart } from "./syncEngine";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const bundleWith = (devices: object[] = [{ id: "dev-1", label: "A" }]): ProjectBundle => ({ ...emptyProjectBundle(), devices }) as unknown as ProjectBundle;

function cloudProject(revision: number, bundle: object = bundleWith([{ id: "dev-1", label: "cloud" }])): LoadedCloudProject {
  return {
    id: "cloud-1",
    ownerId: "user-owner",
    organizationId: "org-1",
    clientId: null,
    name: "Nel cloud",
    bundle: bundle as Record<string, unknown>,
    cloudRevision: revision,
    updatedAt: "2026-01-01T00:00:00Z",
    accessRole: "editor",
    canEdit: true,
    canManage: false,
    canDelete: false,
    canPropose: false,
  };
}

// The engine over recording fakes; every save waits for the test to answer it.
function harness() {
  const saves: { options: SaveOptions; answer: Deferred<SaveAnswer> }[] = [];
  const metaWrites: { id: string; patch: Partial<ProjectMeta> }[] = [];
  const mappings: { id: string; mapping: CloudMapping }[] = [];
  const copies: RecoveryCopyInput[] = [];
  const stored = new Map<string, ProjectMeta>();
  const writeMeta = (id: string, patch: Partial<ProjectMeta>) => {
    metaWrites.push({ id, patch });
    stored.set(id, { ...(stored.get(id) ?? ({ id } as ProjectMeta)), ...patch });
    return Promise.resolve();
  };
  const pending = createPendingChanges({ writeMeta, readMeta: (id) => Promise.resolve(stored.get(id)), defer: (run) => run() });
  const deps = {
    saveCloudProject: vi.fn((_id: string, options: SaveOptions) => {
      const answer = deferred<SaveAnswer>();
      saves.push({ options, answer });
      return answer.promise;
    }),
    loadCloudProject: vi.fn((_id: string) => Promise.resolve(cloudProject(7))),
    setCloudMapping: vi.fn((id: string, mapping: CloudMapping) => {
      mappings.push({ id, mapping });
      stored.set(id, { ...(stored.get(id) ?? ({ id } as ProjectMeta)), ...mapping, cloudDirty: false, lastSyncError: null });
      return Promise.resolve();
    }),
    setCloudSyncState: vi.fn(writeMeta),
    loadProjectBundle: vi.fn((_id: string) => Promise.resolve<ProjectBundle | null>(bundleWith())),
    createRecoveryCopy: vi.fn((input: RecoveryCopyInput) => {
      copies.push(input);
      return Promise.resolve(`rec-${copies.length}`);
    }),
    isCloudError: (error: unknown): error is CloudError => error instanceof CloudError,
    getClientId: () => "client-1",
    getClientType: () => "web",
    pending,
    now: () => 1_000,
  };
  const engine = createSyncEngine(deps);
  let document: ProjectBundle | null = bundleWith();
  let version = 0;
  const start = (extra: Partial<SessionStart> = {}) => {
    pending.bindEntityTracking("proj-1");
    pending.bindChangeCategories("proj-1");
    engine.startSession({
      localId: "proj-1",
      cloudProjectId: "cloud-1",
      cloudRevision: 3,
      cloudOwnerId: "user-owner",
      cloudLinkedUserId: "user-1",
      userId: "user-1",
      accessRole: "editor",
      canEdit: true,
      getBundle: () => document,
      getName: () => "Progetto",
      ...extra,
    });
  };
  const edit = (id = "dev-1") => {
    pending.markEntityDirty({ type: "device", id });
    pending.addChangeCategory("devices");
    version += 1;
    engine.notifyMutation(version, "proj-1");
  };
  const ok = (n: number, revision: number) => saves[n]!.answer.resolve({ id: "cloud-1", cloudRevision: revision, updatedAt: "t", eventId: `e-${revision}` });
  return {
    engine,
    deps,
    pending,
    saves,
    metaWrites,
    mappings,
    copies,
    stored,
    start,
    edit,
    ok,
    setDocument: (b: ProjectBundle | null) => (document = b),
    state: () => engine.getSyncState(),
  };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the sync session", () => {
  it.each<[string, Partial<SessionStart>, object]>([
    ["linked to another account", { cloudLinkedUserId: "user-other" }, { status: "local-only", cloudProjectId: null, accessRole: null }],
    ["of a meta without a linker, owned by another", { cloudLinkedUserId: undefined, cloudOwnerId: "user-other" }, { status: "local-only" }],
    ["without a cloud project", { cloudProjectId: null }, { status: "local-only" }],
    ["opened by a viewer", { canEdit: false, accessRole: "viewer" }, { status: "read-only", accessRole: "viewer", cloudProjectId: "cloud-1", cloudRevision: 3 }],
    ["opened without edit right and no role", { canEdit: false, accessRole: null }, { status: "read-only", accessRole: "viewer" }],
    ["stored dirty", { initialDirty: true }, { status: "dirty", accessRole: "editor" }],
    ["stored clean", {}, { status: "synced", accessRole: "editor", cloudRevision: 3 }],
  ])("%s", async (_label, extra, expected) => {
    const h = harness();
    h.start(extra);
    expect(h.state()).toMatchObject(expected);
    h.edit();
    await vi.advanceTimersByTimeAsync(10_000);
    // Only an editable session of the user's own link ever saves.
    const saves = (expected as { status: string }).status === "local-only" || (expected as { status: string }).status === "read-only" ? 0 : 1;
    expect(h.saves).toHaveLength(saves);
  });

  it("saves once, 2,500 ms after the last of two changes a second apart, with the patch and categories", async () => {
    const h = harness();
    h.start();
    h.edit("dev-1");
    await vi.advanceTimersByTimeAsync(1_000);
    h.edit("dev-1");
    await vi.advanceTimersByTimeAsync(2_499);
    expect(h.saves).toHaveLength(0);
    expect(h.state().status).toBe("dirty");
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves).toHaveLength(1);
    expect(h.state().status).toBe("syncing");
    expect(h.saves[0]!.options).toMatchObject({
      expectedRevision: 3,
      clientId: "client-1",
      clientType: "web",
      changeSource: "autosync",
      changeSummary: { categories: ["devices"] },
      patchSchemaVersion: 1,
      patchOperations: [{ op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1", label: "A" } }],
    });
    h.ok(0, 4);
    await settle();
    expect(h.state()).toMatchObject({ status: "synced", cloudRevision: 4, lastError: null });
    expect(h.mappings.at(-1)!.mapping).toMatchObject({ cloudProjectId: "cloud-1", cloudRevision: 4, cloudLinkedUserId: "user-1", cloudAccessRole: "editor" });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(0);
    expect(h.pending.snapshotChangeCategories().categories).toEqual([]);
    // A manual sync while synced sends nothing.
    expect(await h.engine.manualSyncNow()).toBe("skipped");
    expect(h.saves).toHaveLength(1);
    // A change that left nothing to patch: no summary, no patch.
    h.edit("dev-1");
    h.pending.clearAllEntityChanges();
    h.pending.clearAllChangeCategories();
    void h.engine.manualSyncNow();
    expect(h.saves[1]!.options).toMatchObject({ expectedRevision: 4, changeSource: "manual_save", changeSummary: null, patchSchemaVersion: null, patchOperations: null });
  });

  it("ends dirty after a save during which the user kept editing, keeps the stored meta dirty, and saves again", async () => {
    const h = harness();
    h.start();
    h.edit("dev-1");
    await vi.advanceTimersByTimeAsync(2_500);
    h.edit("dev-2");
    h.ok(0, 4);
    await settle();
    expect(h.state()).toMatchObject({ status: "dirty", cloudRevision: 4 });
    // The mapping cleared cloudDirty; the edit made during the save puts it back.
    expect(h.stored.get("proj-1")).toMatchObject({ cloudRevision: 4, cloudDirty: true, syncStatus: "dirty" });
    expect([...h.pending.snapshotEntityChanges().dirtyKeys]).toEqual(["device:dev-2"]);
    await vi.advanceTimersByTimeAsync(2_500);
    expect(h.saves).toHaveLength(2);
    expect(h.saves[1]!.options.expectedRevision).toBe(4);
  });

  it("keeps a key marked again during the save: its newer state was not sent", async () => {
    const h = harness();
    h.start();
    h.edit("dev-1");
    await vi.advanceTimersByTimeAsync(2_500);
    h.edit("dev-1");
    h.ok(0, 4);
    await settle();
    expect([...h.pending.snapshotEntityChanges().dirtyKeys]).toEqual(["device:dev-1"]);
    expect(h.pending.snapshotChangeCategories().categories).toEqual(["devices"]);
  });

  it.each<[string, unknown, object, object, boolean]>([
    ["a conflict", new CloudError("Il progetto è stato modificato da un altro client.", "conflict", { currentRevision: 9, currentUpdatedAt: "t9", currentName: "Altro" }),
      { status: "conflict", errorKind: "conflict", conflict: { currentRevision: 9, currentUpdatedAt: "t9", currentName: "Altro" } }, { syncStatus: "conflict" }, false],
    ["too_large", new CloudError("troppo", "too_large"), { status: "error", errorKind: "too_large", lastError: "troppo" }, { syncStatus: "error", lastSyncError: "troppo" }, false],
    ["not_found", new CloudError("sparito", "not_found"), { status: "error", errorKind: "not_found" }, { syncStatus: "error" }, false],
    ["unsupported_schema", new CloudError("schema", "unsupported_schema"), { status: "error" }, { syncStatus: "error" }, false],
    ["rls", new CloudError("rls", "rls"), { status: "error", errorKind: "rls" }, { syncStatus: "error" }, false],
    ["forbidden", new CloudError("ruolo", "forbidden"), { status: "error", errorKind: "forbidden" }, { syncStatus: "error" }, false],
    ["network", new CloudError("rete", "network"), { status: "offline", errorKind: "network" }, { syncStatus: "offline", lastSyncError: "rete" }, true],
    ["server", new CloudError("server", "server"), { status: "error", errorKind: "server" }, { syncStatus: "error" }, true],
    ["auth", new CloudError("accedi", "auth"), { status: "error", errorKind: "auth" }, { syncStatus: "error" }, true],
    ["no CloudError", new TypeError("boom"), { status: "error", errorKind: "server", lastError: "Errore imprevisto durante la sincronizzazione." }, { syncStatus: "error" }, true],
  ])("turns %s into its status, meta and retry", async (_label, error, state, meta, retried) => {
    const h = harness();
    h.start();
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    h.saves[0]!.answer.reject(error);
    await settle();
    expect(h.state()).toMatchObject(state);
    expect(h.metaWrites.at(-1)).toEqual({ id: "proj-1", patch: expect.objectContaining(meta) });
    expect(h.engine.hasUnsentAfterFailure()).toBe(retried);
    await vi.advanceTimersByTimeAsync(BACKOFF_DELAYS_MS[0]);
    expect(h.saves).toHaveLength(retried ? 2 : 1);
    // What failed stays pending for the next save.
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(1);
  });

  it("answers runSync with saved, conflict or failed", async () => {
    const h = harness();
    h.start();
    h.edit();
    const first = h.engine.runSync("manual_save");
    h.ok(0, 4);
    expect(await first).toBe("saved");
    h.edit();
    const second = h.engine.runSync("auto_merge");
    expect(h.saves[1]!.options.changeSource).toBe("auto_merge");
    h.saves[1]!.answer.reject(new CloudError("x", "network"));
    expect(await second).toBe("failed");
    h.engine.markDirtyForMerge();
    const third = h.engine.runSync("auto_merge");
    h.saves[2]!.answer.reject(new CloudError("x", "conflict"));
    expect(await third).toBe("conflict");
    expect(await h.engine.runSync("manual_save")).toBe("skipped");
  });

  it("waits 5, 15, 30 and 60 seconds after network failures, then 60 again; a success starts over", async () => {
    const h = harness();
    h.start();
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    const waits: number[] = [];
    for (let n = 0; n < 5; n++) {
      h.saves[n]!.answer.reject(new CloudError("rete", "network"));
      await settle();
      let waited = 0;
      while (h.saves.length === n + 1) {
        await vi.advanceTimersByTimeAsync(1_000);
        waited += 1_000;
      }
      waits.push(waited);
    }
    expect(waits).toEqual([5_000, 15_000, 30_000, 60_000, 60_000]);
    h.ok(5, 4);
    await settle();
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    h.saves[6]!.answer.reject(new CloudError("rete", "network"));
    await settle();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.saves).toHaveLength(8);
  });

  it("saves 800 ms after the browser is back online instead of waiting for the retry", async () => {
    const h = harness();
    h.start();
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    h.saves[0]!.answer.reject(new CloudError("rete", "network"));
    await settle();
    expect(h.state().status).toBe("offline");
    h.engine.onlineAgain();
    await vi.advanceTimersByTimeAsync(799);
    expect(h.saves).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves).toHaveLength(2);
    h.ok(1, 4);
    await vi.advanceTimersByTimeAsync(BACKOFF_DELAYS_MS[0]);
    expect(h.saves).toHaveLength(2);
    // Online while synced changes nothing.
    h.engine.onlineAgain();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.saves).toHaveLength(2);
  });

  it("holds autosync while a newer remote revision waits; the merge hooks resume it", async () => {
    const h = harness();
    h.start();
    h.engine.setRemoteNewer(true, 5);
    h.edit();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.saves).toHaveLength(0);
    expect(await h.engine.manualSyncNow()).toBe("skipped");
    expect(h.state()).toMatchObject({ status: "dirty", remoteNewer: true, remoteRevision: 5 });
    h.engine.setLocalBaseRevision(5);
    h.engine.resumeAfterConflictResolved(6, 42);
    expect(h.state()).toMatchObject({ status: "synced", remoteNewer: false, remoteRevision: null, cloudRevision: 6, conflict: null });
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    expect(h.saves[0]!.options.expectedRevision).toBe(6);
  });

  it("starts a final save when closed while dirty; its answer still stores the mapping and clears the keys by local id", async () => {
    const h = harness();
    h.start();
    h.edit("dev-1");
    h.engine.stopSession();
    h.pending.unbindEntityTracking();
    h.pending.unbindChangeCategories();
    expect(h.state().status).toBe("local-only");
    expect(h.saves).toHaveLength(1);
    expect(h.stored.get("proj-1")?.pendingEntityDirtyKeys).toEqual(["device:dev-1"]);
    h.ok(0, 4);
    await settle();
    expect(h.mappings.at(-1)).toMatchObject({ id: "proj-1", mapping: { cloudRevision: 4 } });
    expect(h.stored.get("proj-1")).toMatchObject({ pendingEntityDirtyKeys: [], pendingChangeCategories: [], cloudDirty: false });
    // The page's state is the next session's business.
    expect(h.state().status).toBe("local-only");
  });

  it("returns to dirty without a request while the project's stores are not loaded", async () => {
    const h = harness();
    h.start();
    h.setDocument(null);
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    expect(h.saves).toHaveLength(0);
    expect(h.state().status).toBe("dirty");
  });
});

describe("the user's choice at a conflict", () => {
  async function inConflict() {
    const h = harness();
    h.start();
    h.edit();
    await vi.advanceTimersByTimeAsync(2_500);
    h.saves[0]!.answer.reject(new CloudError("conflitto", "conflict", { currentRevision: 7 }));
    await settle();
    return h;
  }

  it.each<[string, boolean, object, boolean]>([
    ["kept when asked", true, bundleWith(), true],
    ["not kept when not asked and nothing is missing in the cloud", false, { ...bundleWith(), revisions: [{ id: "rev-a" }] }, false],
    ["kept though not asked: a revision the cloud lacks", false, { ...bundleWith(), revisions: [{ id: "rev-b" }] }, true],
    ["kept though not asked: an audit event the cloud lacks", false, { ...bundleWith(), auditEvents: [{ id: "evt-b" }] }, true],
  ])("downloads the cloud copy, the local one %s", async (_label, preserveLocal, local, copied) => {
    vi.useRealTimers();
    const h = await (async () => {
      const made = harness();
      made.start();
      return made;
    })();
    h.deps.loadCloudProject.mockResolvedValue(cloudProject(7, { ...bundleWith([{ id: "dev-1", label: "cloud" }]), revisions: [{ id: "rev-a" }] }));
    h.setDocument(local as ProjectBundle);
    const applied: unknown[] = [];
    h.engine.startSession({
      localId: "proj-1", cloudProjectId: "cloud-1", cloudRevision: 3, cloudOwnerId: "user-owner", cloudLinkedUserId: "user-1", userId: "user-1",
      accessRole: "editor", canEdit: true, getBundle: () => local as ProjectBundle, getName: () => "Progetto",
      applyBundle: (b) => (applied.push(b), Promise.resolve()), getChangeVersion: () => 11,
    });
    h.edit();
    expect(await h.engine.downloadCloudCopy({ preserveLocal })).toEqual({ ok: true });
    expect(h.copies).toHaveLength(copied ? 1 : 0);
    if (copied) expect(h.copies[0]).toMatchObject({ kind: "conflict-local", projectId: "proj-1", cloudProjectId: "cloud-1", cloudRevision: 3, bundle: local });
    expect(applied).toHaveLength(1);
    expect(h.mappings.at(-1)!.mapping).toMatchObject({ cloudRevision: 7, cloudOwnerId: "user-owner", cloudOrganizationId: "org-1", cloudLinkedUserId: "user-1" });
    expect(h.state()).toMatchObject({ status: "synced", cloudRevision: 7, conflict: null });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(0);
    // No save follows: the loaded copy is the cloud's own.
    await new Promise((r) => setTimeout(r, 50));
    expect(h.saves).toHaveLength(0);
  });

  it("replaces nothing when the local copy cannot be kept", async () => {
    const h = await inConflict();
    h.deps.createRecoveryCopy.mockRejectedValueOnce(new Error("Nessun account attivo: i dati locali di questo dispositivo non sono disponibili."));
    const applied = vi.fn(() => Promise.resolve());
    h.engine.startSession({ ...{ localId: "proj-1", cloudProjectId: "cloud-1", cloudRevision: 3, cloudLinkedUserId: "user-1", userId: "user-1", canEdit: true }, getBundle: () => bundleWith(), getName: () => "P", applyBundle: applied });
    expect(await h.engine.downloadCloudCopy()).toEqual({ ok: false, message: "Scaricamento non riuscito.", kind: "server" });
    expect(applied).not.toHaveBeenCalled();
  });

  it("overwrites the cloud copy expecting the revision of the copy it kept", async () => {
    const h = await inConflict();
    const overwriting = h.engine.overwriteCloudCopy();
    await vi.waitFor(() => expect(h.saves).toHaveLength(2));
    expect(h.copies).toEqual([expect.objectContaining({ kind: "conflict-cloud", cloudRevision: 7, projectName: "Nel cloud" })]);
    expect(h.saves[1]!.options).toMatchObject({ expectedRevision: 7, changeSource: "force_overwrite", patchOperations: [expect.objectContaining({ op: "upsert" })] });
    expect(h.saves[1]!.options.force).toBeUndefined();
    h.ok(1, 8);
    expect(await overwriting).toEqual({ ok: true });
    expect(h.state()).toMatchObject({ status: "synced", cloudRevision: 8 });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(0);
  });

  it("meets a conflict when a save lands between the kept copy and the overwrite", async () => {
    const h = await inConflict();
    const overwriting = h.engine.overwriteCloudCopy();
    await vi.waitFor(() => expect(h.saves).toHaveLength(2));
    h.saves[1]!.answer.reject(new CloudError("Il progetto è stato modificato da un altro client.", "conflict", { currentRevision: 8 }));
    expect(await overwriting).toEqual({ ok: false, message: "Il progetto è stato modificato da un altro client.", kind: "conflict" });
    expect(h.state()).toMatchObject({ status: "conflict", conflict: { currentRevision: 8 } });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(1);
  });

  it.each<[string, (h: ReturnType<typeof harness>) => void, string, string]>([
    ["the cloud copy cannot be loaded", (h) => h.deps.loadCloudProject.mockRejectedValueOnce(new CloudError("Impossibile contattare il server — controlla la connessione internet.", "network")),
      "Impossibile conservare la versione cloud: sovrascrittura annullata. Impossibile contattare il server — controlla la connessione internet.", "network"],
    ["the copy cannot be stored", (h) => h.deps.createRecoveryCopy.mockRejectedValueOnce(new Error("Transazione annullata.")),
      "Impossibile conservare la versione cloud: sovrascrittura annullata. Transazione annullata.", "network"],
  ])("does not overwrite when %s", async (_label, breakIt, message, kind) => {
    const h = await inConflict();
    breakIt(h);
    expect(await h.engine.overwriteCloudCopy()).toEqual({ ok: false, message, kind });
    expect(h.saves).toHaveLength(1);
    expect(h.state().status).toBe("conflict");
  });

  it("loads both documents for the comparison, or says it could not", async () => {
    const h = await inConflict();
    expect(await h.engine.compareWithCloud()).toMatchObject({ ok: true, title: "Questo dispositivo rispetto al cloud", cloudRevision: 7, local: bundleWith() });
    h.deps.loadCloudProject.mockRejectedValueOnce(new TypeError("x"));
    expect(await h.engine.compareWithCloud()).toEqual({ ok: false, message: "Confronto non riuscito." });
  });
});

describe("restoring a cloud version", () => {
  const restored = { ...bundleWith([{ id: "dev-restored" }]), lifecycle: { state: "design" } };

  function opened() {
    const h = harness();
    const applied: unknown[] = [];
    h.pending.bindEntityTracking("proj-1");
    h.pending.bindChangeCategories("proj-1");
    h.engine.startSession({
      localId: "proj-1", cloudProjectId: "cloud-1", cloudRevision: 3, cloudOwnerId: "user-owner", cloudOrganizationId: "org-1", cloudClientId: "cli-1",
      cloudLinkedUserId: "user-1", userId: "user-1", accessRole: "editor", canEdit: true,
      getBundle: () => bundleWith([{ id: "dev-local-edit" }]), getName: () => "Progetto",
      applyBundle: (b) => (applied.push(b), Promise.resolve()), getChangeVersion: () => 5,
    });
    // What the tab's call was given, and how many copies were kept by then.
    const calls: { expectedRevision: number | null; clientId: string; copiesBefore: number }[] = [];
    const restore = vi.fn((call: { expectedRevision: number | null; clientId: string }) => {
      calls.push({ ...call, copiesBefore: h.copies.length });
      return Promise.resolve({ newRevision: 4, bundle: restored });
    });
    return { h, applied, calls, restore };
  }

  it.each<[string, boolean, number]>([
    ["with an unsent edit keeps the editor's document first", true, 1],
    ["when synced keeps nothing", false, 0],
  ])("%s, then loads the restored document as the new base with nothing pending", async (_label, dirty, copies) => {
    const { h, applied, calls, restore } = opened();
    if (dirty) h.edit("dev-local-edit");
    expect(h.state().status).toBe(dirty ? "dirty" : "synced");

    expect(await h.engine.restoreCloudVersion(restore)).toEqual({ ok: true });
    expect(calls).toEqual([{ expectedRevision: 3, clientId: "client-1", clientType: "web", copiesBefore: copies }]);
    expect(h.copies).toHaveLength(copies);
    if (dirty) expect(h.copies[0]).toMatchObject({ kind: "conflict-local", projectId: "proj-1", cloudProjectId: "cloud-1", cloudRevision: 3, bundle: bundleWith([{ id: "dev-local-edit" }]) });
    expect(applied).toEqual([restored]);
    expect(h.mappings.at(-1)!.mapping).toMatchObject({ cloudRevision: 4, cloudOwnerId: "user-owner", cloudOrganizationId: "org-1", cloudClientId: "cli-1", cloudLinkedUserId: "user-1", cloudAccessRole: "editor", cloudSavedAt: 1_000 });
    expect(h.state()).toMatchObject({ status: "synced", cloudRevision: 4, lastError: null });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(0);
    expect(h.pending.snapshotChangeCategories().categories).toEqual([]);
    // The restored document is the cloud's own: nothing is sent back.
    await vi.advanceTimersByTimeAsync(3_000);
    expect(h.saves).toHaveLength(0);
  });

  it("does not call the server when the local document cannot be kept", async () => {
    const { h, applied, restore } = opened();
    h.edit();
    h.deps.createRecoveryCopy.mockRejectedValueOnce(new Error("Nessun account attivo."));
    const result = await h.engine.restoreCloudVersion(restore);
    expect(result).toMatchObject({ ok: false, message: "Impossibile conservare le modifiche locali: ripristino annullato. Nessun account attivo." });
    expect(restore).not.toHaveBeenCalled();
    expect(applied).toEqual([]);
  });

  it("changes nothing locally when another client saved meanwhile", async () => {
    const { h, applied } = opened();
    h.edit();
    const conflict = vi.fn(() => Promise.reject(new CloudError("Il progetto è stato modificato da un altro client dopo l’apertura della cronologia.", "conflict", { currentRevision: 5 })));
    expect(await h.engine.restoreCloudVersion(conflict)).toEqual({ ok: false, message: "Il progetto è stato modificato da un altro client dopo l’apertura della cronologia.", kind: "conflict" });
    expect(applied).toEqual([]);
    expect(h.mappings).toEqual([]);
    expect(h.state()).toMatchObject({ status: "dirty", cloudRevision: 3 });
    expect(h.pending.snapshotEntityChanges().dirtyKeys.size).toBe(1);
  });
});
