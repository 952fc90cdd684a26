import { afterEach, describe, expect, it } from "vitest";
import { sampleBundle, sampleState } from "../project/project.fixture";
import { publishCommittedState } from "../provider/committedPublication";
import { buildProjectBundle } from "../provider/projectBundle";
import { installSyncStateSource, type SyncState } from "../provider/syncState";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { beginProjectHydration, claimProvider, currentHydration, endProjectHydration, persistBlockReason } from "../stores/projectHydration";
import { committedProject } from "./committedProject";
import { createOpenFlagsReader, type OpenProjectFlags } from "./openProject";
import { readOpenProjectFlags } from "./pageReadSources";
import { createOpenAdapter } from "./readSources";

const noFlags: OpenProjectFlags = { unsavedChanges: null, cloudDirty: null, lastSyncError: null, baseCloudRevision: null };

function adapter(buildBundle: (state: unknown) => unknown = (state) => buildProjectBundle(state as never)) {
  return createOpenAdapter({ currentHydration, persistBlockReason, committed: committedProject, buildBundle, readFlags: readOpenProjectFlags, epoch: "epoch-1" });
}

/** The provider's effect after a committed change, in the desktop build. */
const publish = (providerId: string) => publishCommittedState(providerId, sampleState(), { desktop: () => true, hydration: currentHydration, publisher: committedProject });

function openProject(projectId: string, providerId: string): void {
  beginProjectHydration(projectId);
  claimProvider(providerId);
  hydrateCatalogStores(sampleBundle());
}

afterEach(() => {
  committedProject.clear();
  endProjectHydration();
});

describe("the open-project reader over the provider's publications", () => {
  it("answers closed for no project or another one, and ok with the bundle and flags for the hydrated one", () => {
    const open = adapter();
    expect(open.readOpen("proj-1")).toEqual({ status: "closed" });
    openProject("proj-1", "prov-1");
    publish("prov-1");
    expect(open.readOpen("proj-2")).toEqual({ status: "closed" });
    expect(open.openProjectId()).toBe("proj-1");
    const read = open.readOpen("proj-1");
    if (read.status !== "ok") throw new Error(`expected ok, got ${read.status}`);
    expect(read.instance).toEqual({ projectId: "proj-1", generation: currentHydration().generation, providerId: "prov-1", epoch: "epoch-1" });
    expect(Object.isFrozen(read.instance)).toBe(true);
    expect((read.bundle.devices as { id: string }[]).map((device) => device.id)).toEqual(["sw", "cam1", "cam2", "k1", "k2"]);
    expect(read.state).toEqual(noFlags);
  });

  it.each([
    ["while the stores are still hydrating", () => {
      beginProjectHydration("proj-1");
      claimProvider("prov-1");
      publish("prov-1");
    }],
    ["before a provider claimed the project", () => {
      beginProjectHydration("proj-1");
      hydrateCatalogStores(sampleBundle());
      committedProject.publish({ projectId: "proj-1", generation: currentHydration().generation, providerId: "prov-1", state: sampleState() });
    }],
    ["with a committed state of an earlier generation", () => {
      openProject("proj-1", "prov-1");
      publish("prov-1");
      openProject("proj-1", "prov-1");
    }],
    ["with a committed state of another provider", () => {
      openProject("proj-1", "prov-1");
      committedProject.publish({ projectId: "proj-1", generation: currentHydration().generation, providerId: "prov-2", state: sampleState() });
    }],
    ["after the editor was rebuilt around the project", () => {
      openProject("proj-1", "prov-1");
      publish("prov-1");
      claimProvider("prov-2");
    }],
    ["with nothing committed", () => openProject("proj-1", "prov-1")],
  ])("answers unavailable %s", (_name, arrange) => {
    arrange();
    expect(adapter().readOpen("proj-1")).toEqual({ status: "unavailable" });
  });

  it("answers unavailable when the bundle cannot be built", () => {
    openProject("proj-1", "prov-1");
    publish("prov-1");
    const throwing = adapter(() => {
      throw new Error("broken state");
    });
    expect(throwing.readOpen("proj-1")).toEqual({ status: "unavailable" });
    expect(adapter(() => null).readOpen("proj-1")).toEqual({ status: "unavailable" });
  });

  it("reads the flags of the sync session the engine installed", () => {
    openProject("proj-1", "prov-1");
    publish("prov-1");
    const remove = installSyncStateSource({ sessionLocalId: () => "proj-1", syncState: () => ({ status: "syncing", cloudProjectId: "c-1", cloudRevision: 12 }) });
    try {
      const read = adapter().readOpen("proj-1");
      expect(read.status === "ok" && read.state).toEqual({ unsavedChanges: null, cloudDirty: true, lastSyncError: false, baseCloudRevision: 12 });
    } finally {
      remove();
    }
  });
});

describe("the open project's flags", () => {
  const persistence = { localId: "proj-1", unsaved: false, saving: false, failed: false };

  it.each<[string, Partial<typeof persistence>, SyncState, Partial<OpenProjectFlags>]>([
    ["saved and synced", {}, { status: "synced", cloudProjectId: "c", cloudRevision: 3 }, { unsavedChanges: false, cloudDirty: false, lastSyncError: false, baseCloudRevision: 3 }],
    ["a save in flight", { saving: true }, { status: "synced", cloudProjectId: "c", cloudRevision: 3 }, { unsavedChanges: true }],
    ["a failed save", { failed: true }, { status: "dirty", cloudProjectId: "c", cloudRevision: 3 }, { unsavedChanges: true, cloudDirty: true }],
    ["in conflict", {}, { status: "conflict", cloudProjectId: "c", cloudRevision: 3 }, { cloudDirty: true, lastSyncError: false }],
    ["offline", {}, { status: "offline", cloudProjectId: "c", cloudRevision: 3 }, { cloudDirty: true, lastSyncError: true }],
    ["a failure that retrying cannot mend", {}, { status: "error", errorKind: "rls", cloudProjectId: "c", cloudRevision: 3 }, { cloudDirty: false, lastSyncError: true }],
    ["a network failure", {}, { status: "error", errorKind: "network", cloudProjectId: "c", cloudRevision: 3 }, { cloudDirty: true, lastSyncError: true }],
    ["a revision that is not an integer", {}, { status: "synced", cloudProjectId: "c", cloudRevision: 2.5 }, { baseCloudRevision: null }],
  ])("%s", (_name, save, sync, expected) => {
    const flags = createOpenFlagsReader({
      persistence: () => ({ ...persistence, ...save }),
      sessionLocalId: () => "proj-1",
      syncState: () => sync,
      hasUnsentAfterFailure: (state) => state.status === "offline" || (state.status === "error" && state.errorKind !== "rls"),
    });
    expect(flags("proj-1")).toMatchObject(expected);
  });

  it("leaves every flag null for another project, and for an id that is not text", () => {
    const flags = createOpenFlagsReader({
      persistence: () => persistence,
      sessionLocalId: () => "proj-1",
      syncState: () => ({ status: "dirty", cloudProjectId: "c", cloudRevision: 1 }),
      hasUnsentAfterFailure: () => true,
    });
    expect(flags("proj-2")).toEqual(noFlags);
    expect(flags(42)).toEqual(noFlags);
  });
});
