import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MergeContext } from "../cloud/cloudProjects";
import { emptyProjectBundle } from "../model/bundle";
import type { AnyRecord } from "../model/records";
import { MERGE_CONFLICT_MESSAGES, REPEATED_CONFLICT_MESSAGE } from "./mergeAnalysis";
import { createMergeEngine, SETTLE_CHECKS, type MergeBinding } from "./mergeEngine";
import type { SyncOutcome } from "./syncEngine";

const device = (id: string, label: string) => ({ id, typeId: "t", label, x: 0, y: 0 });
const BASE = { ...emptyProjectBundle(), devices: [device("A", "a"), device("B", "b")] } as unknown as AnyRecord;
const withDevices = (...devices: AnyRecord[]) => ({ ...BASE, devices });

function setup(options: { status?: string; dirtyKeys?: string[]; local?: AnyRecord; context?: Partial<MergeContext> } = {}) {
  const sync = { status: options.status ?? "dirty", cloudRevision: 3 as number | null, remoteNewer: false, remoteRevision: null as number | null };
  const stamp = { history: 1, external: 0, dispatched: 0 };
  let document: AnyRecord = options.local ?? withDevices(device("A", "a-local"), device("B", "b"));
  let settled = true;
  let ownIntents = false;
  const cloud: AnyRecord = withDevices(device("A", "a"), device("B", "b-remote"));
  const context: MergeContext = {
    currentRevision: 5,
    schemaVersion: 2,
    bundle: cloud,
    changeSets: [{ patchSchemaVersion: 1, operations: [{ op: "upsert", entityType: "device", entityId: "B", value: device("B", "b-remote") }] }],
    historyIncomplete: false,
    ...options.context,
  };
  const deps = {
    getSyncState: () => sync,
    hasUnsentAfterFailure: () => false,
    markDirtyForMerge: vi.fn(),
    setRemoteNewer: vi.fn((flag: boolean, revision: number | null = null) => {
      sync.remoteNewer = flag;
      sync.remoteRevision = flag ? revision : null;
    }),
    setLocalBaseRevision: vi.fn((revision: number) => {
      sync.cloudRevision = revision;
    }),
    resumeAfterConflictResolved: vi.fn((revision: number) => {
      Object.assign(sync, { status: "synced", cloudRevision: revision, remoteNewer: false, remoteRevision: null });
    }),
    cancelPendingAutosync: vi.fn(),
    runSync: vi.fn(async (_source: string): Promise<SyncOutcome> => "saved"),
    snapshotEntityChanges: () => ({ dirtyKeys: options.dirtyKeys ?? ["device:A"], deletedKeys: [], projectMetaDirty: false }),
    hasOwnEditIntents: () => ownIntents,
    loadCloudProject: vi.fn(async () => ({ bundle: cloud, cloudRevision: 5 })),
    getProjectMergeContext: vi.fn(async (_id: string, _base: number | null) => context),
  };
  const engine = createMergeEngine(deps);
  const binding: MergeBinding = {
    cloudProjectId: "cp-1",
    getBundle: () => document,
    applyMergedBundle: vi.fn(async (bundle: AnyRecord) => {
      document = bundle;
      stamp.history += 1;
    }),
    getEditStamp: () => ({ ...stamp }),
    isRenderSettled: vi.fn(() => settled),
  };
  engine.bindMergeEngine(binding);
  return {
    engine,
    deps,
    binding,
    sync,
    stamp,
    context,
    document: () => document,
    setSettled: (value: boolean) => (settled = value),
    setOwnIntents: (value: boolean) => (ownIntents = value),
  };
}

const labels = (bundle: AnyRecord) => (bundle.devices as AnyRecord[]).map((item) => item.label);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the merge with local changes", () => {
  it("rebases the local change onto the cloud copy and saves it as an automatic merge", async () => {
    const t = setup();
    await t.engine.onRemoteNewer(5);
    expect(t.deps.cancelPendingAutosync).toHaveBeenCalled();
    expect(t.deps.getProjectMergeContext).toHaveBeenCalledWith("cp-1", 3);
    expect(labels(t.document())).toEqual(["a-local", "b-remote"]);
    expect(t.deps.setLocalBaseRevision).toHaveBeenCalledWith(5);
    expect(t.deps.runSync).toHaveBeenCalledExactlyOnceWith("auto_merge");
    expect([t.sync.remoteNewer, t.engine.getMergeState()]).toEqual([false, { state: "idle", lastConflict: null }]);
  });

  it.each<[string, Parameters<typeof setup>[0], string, string[]]>([
    ["both changed device B", { dirtyKeys: ["device:B"], local: withDevices(device("A", "a"), device("B", "b-local")) }, "entity_overlap", ["device:B"]],
    ["a remote patch of schema 2", { context: { changeSets: [{ patchSchemaVersion: 2, operations: [] }] } }, "unsupported_patch_schema", []],
    ["an incomplete history", { context: { historyIncomplete: true } }, "history_incomplete", []],
    ["another cable code template on one side", { local: { ...withDevices(device("A", "a-local"), device("B", "b")), cableCodeTemplate: { tokens: ["zone"], separator: "-", pad: 3 } } }, "project_wide_change", []],
  ])("stops at a conflict: %s; nothing is loaded or saved", async (_label, options, reason, overlap) => {
    const t = setup(options);
    const before = t.document();
    await t.engine.onRemoteNewer(5);
    expect(t.engine.getMergeState()).toEqual({ state: "merge-conflict", lastConflict: { reason, overlap, message: MERGE_CONFLICT_MESSAGES[reason as "entity_overlap"] } });
    expect([t.document(), t.deps.runSync.mock.calls.length, t.sync.remoteNewer, t.sync.remoteRevision]).toEqual([before, 0, true, 5]);
  });

  it("records the newer revision and goes idle when the editor does not settle in 20 checks", async () => {
    const t = setup();
    t.setSettled(false);
    const run = t.engine.onRemoteNewer(5);
    await vi.runAllTimersAsync();
    await run;
    expect(t.binding.isRenderSettled).toHaveBeenCalledTimes(SETTLE_CHECKS);
    expect([t.sync.remoteNewer, t.sync.remoteRevision, t.engine.getMergeState().state]).toEqual([true, 5, "idle"]);
    expect(t.deps.getProjectMergeContext).not.toHaveBeenCalled();
  });

  it("repeats an attempt whose document changed during the fetch; three such end idle with the context's revision", async () => {
    const t = setup();
    t.deps.getProjectMergeContext.mockImplementation(async () => {
      t.stamp.dispatched += 1;
      return { ...t.context, currentRevision: 6 + t.deps.getProjectMergeContext.mock.calls.length };
    });
    await t.engine.onRemoteNewer(5);
    expect(t.deps.getProjectMergeContext).toHaveBeenCalledTimes(3);
    expect([t.sync.remoteNewer, t.sync.remoteRevision, t.engine.getMergeState().state]).toEqual([true, 9, "idle"]);
    expect(t.binding.applyMergedBundle).not.toHaveBeenCalled();

    // One stale attempt, then a clean one: merged.
    const u = setup();
    u.deps.getProjectMergeContext.mockImplementationOnce(async () => {
      u.stamp.external += 1;
      return u.context;
    });
    await u.engine.onRemoteNewer(5);
    expect(u.deps.runSync).toHaveBeenCalledExactlyOnceWith("auto_merge");
  });

  it("gives up after three saves that met a conflict", async () => {
    const t = setup();
    t.deps.runSync.mockResolvedValue("conflict");
    await t.engine.onRemoteNewer(5);
    expect(t.deps.runSync).toHaveBeenCalledTimes(3);
    expect(t.engine.getMergeState()).toEqual({ state: "merge-conflict", lastConflict: { reason: "entity_overlap", overlap: [], message: REPEATED_CONFLICT_MESSAGE } });
  });

  it("loads nothing when another project is bound during the fetch", async () => {
    const t = setup();
    t.deps.getProjectMergeContext.mockImplementation(async () => {
      t.engine.bindMergeEngine({ ...t.binding, cloudProjectId: "cp-2" });
      return t.context;
    });
    const before = t.document();
    await t.engine.onRemoteNewer(5);
    expect([t.document(), t.deps.runSync.mock.calls.length, t.deps.setRemoteNewer.mock.calls.length, t.engine.getMergeState().state]).toEqual([before, 0, 0, "checking-merge"]);
    // The new binding is free to run its own merge.
    t.deps.getProjectMergeContext.mockResolvedValue(t.context);
    await t.engine.onRemoteNewer(5);
    expect(t.deps.runSync).toHaveBeenCalledWith("auto_merge");
  });

  it("keeps the newer-version notice and the document when the fetch fails", async () => {
    const t = setup();
    t.sync.remoteNewer = true;
    t.deps.getProjectMergeContext.mockRejectedValue(new Error("offline"));
    const before = t.document();
    await t.engine.onRemoteNewer(5);
    expect([t.engine.getMergeState().state, t.sync.remoteNewer, t.document()]).toEqual(["merge-error", true, before]);
  });

  it("only records the revision while a save runs, and ignores announcements without a binding", async () => {
    const t = setup({ status: "syncing" });
    await t.engine.onRemoteNewer(5);
    expect([t.sync.remoteNewer, t.sync.remoteRevision, t.deps.getProjectMergeContext.mock.calls.length]).toEqual([true, 5, 0]);
    t.engine.unbindMergeEngine();
    t.sync.status = "dirty";
    await t.engine.onRemoteNewer(6);
    expect(t.deps.getProjectMergeContext).not.toHaveBeenCalled();
  });
});

describe("the fast-forward", () => {
  it("loads the cloud copy and ends synced without a save", async () => {
    const t = setup({ status: "synced" });
    await t.engine.onRemoteNewer(5);
    expect(labels(t.document())).toEqual(["a", "b-remote"]);
    expect(t.deps.resumeAfterConflictResolved).toHaveBeenCalledWith(5, 2);
    expect([t.sync.status, t.sync.cloudRevision, t.sync.remoteNewer, t.deps.runSync.mock.calls.length, t.engine.getMergeState().state]).toEqual(["synced", 5, false, 0, "idle"]);
  });

  it("records the revision and loads nothing while the user is editing something", async () => {
    const t = setup({ status: "synced" });
    t.setOwnIntents(true);
    await t.engine.onRemoteNewer(5);
    expect([t.sync.remoteNewer, t.sync.remoteRevision, t.deps.loadCloudProject.mock.calls.length, t.engine.getMergeState().state]).toEqual([true, 5, 0, "idle"]);
  });

  it.each<[string, (t: ReturnType<typeof setup>) => void, string]>([
    [
      "an edit during the load",
      (t) =>
        t.deps.loadCloudProject.mockImplementationOnce(async () => {
          t.stamp.history += 1;
          return { bundle: t.context.bundle, cloudRevision: 5 };
        }),
      "idle",
    ],
    ["a failed load", (t) => t.deps.loadCloudProject.mockRejectedValueOnce(new Error("offline")), "merge-error"],
  ])("keeps the document after %s", async (_label, arrange, state) => {
    const t = setup({ status: "synced" });
    arrange(t);
    const before = t.document();
    await t.engine.onRemoteNewer(5);
    expect([t.document(), t.sync.remoteNewer, t.sync.remoteRevision, t.engine.getMergeState().state]).toEqual([before, true, 5, state]);
  });
});
