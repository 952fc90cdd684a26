import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCurrentActor } from "../audit/actor";
import { emptyProjectBundle, PROJECT_BUNDLE_KEYS, type ProjectBundle } from "../model/bundle";
import { fullBundle } from "../model/fullBundle.fixture";
import { normalizeProjectBundle } from "../model/normalize";
import {
  issueLocalWriteGrant,
  LocalOwnerError,
  ownerOfProjectMeta,
  setLocalDataOwner,
  subscribeLocalDataOwner,
} from "./localDataOwner";
import {
  clearCloudMapping,
  createProject,
  deleteProject,
  duplicateProject,
  getProjectMeta,
  installBrowserProjectStore,
  installMemoryProjectStore,
  listProjects,
  listProjectsDeviceWide,
  loadProjectBundle,
  PROJECTS_DATABASE,
  ProjectIdTakenError,
  ProjectWriteAborted,
  renameProject,
  saveProjectBundle,
  setCloudMapping,
} from "./projectStore";
import { RECOVERY_DATABASE } from "./recoveryCopies";
import { listRevisionSnapshotIds, storeRevisionSnapshot } from "./revisionSnapshots";
import { readRecords, seedRecords, withFakeDatabases } from "./testing/databases";

const NO_ACCOUNT = "Nessun account attivo: i dati locali di questo dispositivo non sono disponibili.";
const NOT_FOUND = "Progetto non trovato.";
const BASE = { name: "P", createdAt: 1, updatedAt: 1 };

withFakeDatabases();

beforeEach(() => {
  installBrowserProjectStore();
  setLocalDataOwner("user-a");
});

afterEach(() => {
  setLocalDataOwner(null);
  setCurrentActor(null);
  vi.useRealTimers();
});

function withDevices(...ids: string[]): ProjectBundle {
  return { ...emptyProjectBundle(), devices: ids.map((id) => ({ id, typeId: "t", label: id })) } as unknown as ProjectBundle;
}

function mapping(account: string) {
  return { cloudProjectId: "c", cloudRevision: 3, cloudOwnerId: account, cloudSavedAt: 1, cloudLinkedUserId: account, cloudAccessRole: "owner" };
}

const deviceIds = (bundle: ProjectBundle | null) => bundle?.devices.map((device) => device.id);

async function storedData(id: string): Promise<Record<string, unknown> | undefined> {
  const rows = (await readRecords(PROJECTS_DATABASE, "projectData")) as { id: string; data: Record<string, unknown> }[];
  return rows.find((row) => row.id === id)?.data;
}

function atTime(ms: number): void {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(ms);
}

describe("create, save, load", () => {
  it("keeps every key of a full document through create, save and load, written in saving order", async () => {
    const id = await createProject("  Villa Rossi  ", fullBundle());
    expect(await loadProjectBundle(id)).toEqual(normalizeProjectBundle(fullBundle()));

    const shuffled = Object.fromEntries(Object.entries(withDevices("dev-2")).reverse());
    await saveProjectBundle(id, { ...shuffled, stray: 1 } as unknown as ProjectBundle, issueLocalWriteGrant());
    expect(Object.keys((await storedData(id))!)).toEqual(PROJECT_BUNDLE_KEYS);
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-2"]);
    expect((await getProjectMeta(id))?.name).toBe("Villa Rossi");
  });

  it("stamps times and lists the owner's projects by their last save, newest first", async () => {
    atTime(1_000);
    const older = await createProject("Older");
    atTime(2_000);
    const newer = await createProject("Newer");
    atTime(3_000);
    await saveProjectBundle(older, withDevices("dev-1"));
    expect(await getProjectMeta(older)).toMatchObject({ createdAt: 1_000, updatedAt: 3_000, ownerUserId: "user-a" });
    expect((await listProjects()).map((meta) => meta.id)).toEqual([older, newer]);
  });

  it("names a project with a blank name in the interface language", async () => {
    const id = await createProject("  ");
    expect((await getProjectMeta(id))?.name).toBe("Progetto senza nome");
  });

  it("completes a stored document on load, but leaves taking devices out of racks to the reducer's entry", async () => {
    const racked = { id: "dev-r", typeId: "old-type", rackId: "rack-1", rackPosition: 3, containerId: null };
    const id = await createProject("Rack");
    await seedRecords(PROJECTS_DATABASE, "projectData", [
      { id, data: { devices: [racked], connections: null, deviceTypeFallbacks: [{ id: "old-type", ru: 0 }] } },
    ]);
    const loaded = await loadProjectBundle(id);
    expect(loaded?.connections).toEqual([]);
    expect(loaded?.devices[0]).toMatchObject({ rackId: "rack-1", rackPosition: 3 });
  });

  it("fails with a rollback when the document cannot be written, leaving entry and document as they were", async () => {
    atTime(1_000);
    const id = await createProject("P", withDevices("dev-1"));
    atTime(5_000);
    const unstorable = withDevices("dev-2");
    (unstorable.devices[0] as unknown as Record<string, unknown>).onClick = () => undefined;
    await expect(saveProjectBundle(id, unstorable)).rejects.toHaveProperty("name", "DataCloneError");
    expect((await getProjectMeta(id))?.updatedAt).toBe(1_000);
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-1"]);
  });

  it("refuses a planned id that is taken and leaves that project untouched", async () => {
    const id = await createProject("First", withDevices("dev-1"), { id: "proj-planned" });
    expect(id).toBe("proj-planned");
    await expect(createProject("Second", withDevices("dev-2"), { id })).rejects.toBeInstanceOf(ProjectIdTakenError);
    expect((await getProjectMeta(id))?.name).toBe("First");
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-1"]);
  });

  it("rolls back a planned create whose entry alone survived, writing no document", async () => {
    await seedRecords(PROJECTS_DATABASE, "projects", [{ ...BASE, id: "proj-half", ownerUserId: "user-a" }]);
    const failure = await createProject("New", null, { id: "proj-half" }).catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: "ProjectIdTakenError", code: "id_taken", message: "project_id_taken" });
    expect(await storedData("proj-half")).toBeUndefined();
  });

  it.each([
    ["the account signs out while the database opens", () => setLocalDataOwner(null)],
    ["another account signs in while the database opens", () => setLocalDataOwner("user-b")],
  ])("aborts a create when %s", async (_case, change) => {
    const pending = createProject("Late");
    change();
    const failure = await pending.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ProjectWriteAborted);
    expect(failure).toMatchObject({ code: "aborted", message: "project_write_aborted" });
    expect(await listProjectsDeviceWide()).toEqual([]);
  });

  it("aborts a create whose own guard answers false at write time", async () => {
    let wanted = true;
    const pending = createProject("Proposal", null, { guard: () => wanted, agentProposalId: "prop-1" });
    wanted = false;
    await expect(pending).rejects.toBeInstanceOf(ProjectWriteAborted);
    const id = await createProject("Proposal", null, { guard: () => true, agentProposalId: "prop-1" });
    expect(await getProjectMeta(id)).toMatchObject({ agentProposalId: "prop-1" });
  });
});

describe("two accounts on one device", () => {
  it("keeps each account's projects apart", async () => {
    const id = await createProject("A's project", withDevices("dev-1"));
    setLocalDataOwner("user-b");
    expect(await listProjects()).toEqual([]);
    expect(await getProjectMeta(id)).toBeUndefined();
    expect(await loadProjectBundle(id)).toBeNull();
    await expect(saveProjectBundle(id, withDevices("dev-x"), issueLocalWriteGrant())).rejects.toThrow(new LocalOwnerError(NOT_FOUND));
    await expect(deleteProject(id)).rejects.toThrow(new LocalOwnerError(NOT_FOUND));
    await expect(duplicateProject(id)).rejects.toThrow(NOT_FOUND);
    await renameProject(id, "Taken over");
    await setCloudMapping(id, mapping("user-b"));

    setLocalDataOwner("user-a");
    expect(await getProjectMeta(id)).toEqual(expect.objectContaining({ name: "A's project", ownerUserId: "user-a" }));
    expect(await getProjectMeta(id)).not.toHaveProperty("cloudProjectId");
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-1"]);
  });

  it("without an account lists nothing and refuses every write", async () => {
    const id = await createProject("P");
    setLocalDataOwner(null);
    expect(await listProjects()).toEqual([]);
    for (const write of [
      () => createProject("Q"),
      () => saveProjectBundle(id, withDevices()),
      () => renameProject(id, "R"),
      () => deleteProject(id),
      () => clearCloudMapping(id),
    ]) {
      await expect(write()).rejects.toThrow(new LocalOwnerError(NO_ACCOUNT));
    }
  });

  it("refuses a forged write grant, and a real grant keeps the account that took it", async () => {
    const id = await createProject("P", withDevices("dev-1"));
    for (const forged of [Object.freeze({ ownerUserId: "user-a" }), null, "user-a"]) {
      await expect(saveProjectBundle(id, withDevices("dev-2"), forged as never)).rejects.toThrow(new LocalOwnerError(NO_ACCOUNT));
    }
    const grantOfA = issueLocalWriteGrant();
    setLocalDataOwner("user-b");
    const ofB = await createProject("B's", withDevices("dev-b"));
    await expect(saveProjectBundle(ofB, withDevices("dev-2"), grantOfA)).rejects.toThrow(NOT_FOUND);
    expect(deviceIds(await loadProjectBundle(ofB))).toEqual(["dev-b"]);
    setLocalDataOwner("user-a");
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-1"]);
  });

  it("calls owner listeners only when the owner changes", () => {
    const seen: (string | null)[] = [];
    const stop = subscribeLocalDataOwner((owner) => seen.push(owner));
    setLocalDataOwner("user-a");
    setLocalDataOwner("");
    setLocalDataOwner(undefined);
    setLocalDataOwner("user-b");
    stop();
    setLocalDataOwner("user-c");
    expect(seen).toEqual([null, "user-b"]);
  });
});

describe("rename, duplicate, delete", () => {
  it("renames an owned project with the trimmed name and keeps the name when the new one is blank", async () => {
    const id = await createProject("Old");
    await renameProject(id, "  New  ");
    expect((await getProjectMeta(id))?.name).toBe("New");
    await renameProject(id, "   ");
    expect((await getProjectMeta(id))?.name).toBe("New");
    await expect(renameProject("proj-missing", "X")).resolves.toBeUndefined();
  });

  it("duplicates with fresh governance, the same content and shared attachments, not linked to the cloud", async () => {
    setCurrentActor({ kind: "user", id: "user-a", name: "Anna" });
    const source: ProjectBundle = {
      ...withDevices("dev-1"),
      lifecycle: { state: "installation", since: "2024-01-01T00:00:00.000Z", by: null, note: "go" },
      revisions: [{ id: "rev-1", number: 1 }],
      auditEvents: [{ id: "evt-old" }, { id: "evt-older" }],
      attachments: [{ id: "att-1", blobId: "blob-1" }],
    };
    const id = await createProject("Impianto", source);
    await setCloudMapping(id, mapping("user-a"));
    expect(await getProjectMeta(id)).toMatchObject({ ...mapping("user-a"), cloudOrganizationId: null, cloudDirty: false, lastSyncError: null });
    atTime(Date.UTC(2025, 4, 6, 7, 8, 9));

    const copyId = await duplicateProject(id);
    const meta = await getProjectMeta(copyId);
    const copy = await loadProjectBundle(copyId);
    expect(meta?.name).toBe("Impianto (copia)");
    expect(meta).not.toHaveProperty("cloudProjectId");
    expect(copy?.lifecycle).toEqual({
      state: "installation",
      since: "2025-05-06T07:08:09.000Z",
      by: { kind: "user", id: "user-a", name: "Anna" },
      note: null,
    });
    expect(copy?.revisions).toEqual([]);
    expect(copy?.auditEvents).toEqual([
      {
        id: `evt-${Date.now().toString(36)}-dup`,
        at: "2025-05-06T07:08:09.000Z",
        actor: { kind: "user", id: "user-a", name: "Anna" },
        type: "project_duplicated",
        domain: "project",
        target: { type: "project", id: null, label: "Impianto" },
        summary: 'Progetto creato come copia di "Impianto"',
        meta: { sourceProjectId: id, sourceLifecycle: "installation" },
      },
    ]);
    expect(copy?.attachments).toEqual(source.attachments);
    expect(deviceIds(copy)).toEqual(["dev-1"]);
    expect((await loadProjectBundle(id))?.revisions).toHaveLength(1);
  });

  it("deletes entry, document and the project's revision snapshots, and nothing of other projects", async () => {
    const gone = await createProject("Gone");
    const kept = await createProject("Kept");
    await storeRevisionSnapshot("rev-g", gone, 1, {});
    await storeRevisionSnapshot("rev-k", kept, 1, {});
    await deleteProject(gone);
    expect(await listProjectsDeviceWide()).toEqual([expect.objectContaining({ id: kept })]);
    expect(await storedData(gone)).toBeUndefined();
    expect(await listRevisionSnapshotIds(gone)).toEqual(new Set());
    expect(await listRevisionSnapshotIds(kept)).toEqual(new Set(["rev-k"]));
    await expect(deleteProject(gone)).rejects.toThrow(new LocalOwnerError(NOT_FOUND));
  });

  it("removes every cloud field on clearing the mapping and stamps the owner", async () => {
    await seedRecords(PROJECTS_DATABASE, "projects", [
      { ...BASE, id: "p", ...mapping("x"), cloudLinkedUserId: "user-a", syncStatus: "dirty", cloudDirty: true, pendingChangeCategories: ["devices"] },
    ]);
    await clearCloudMapping("p");
    expect(await getProjectMeta("p")).toEqual({ ...BASE, id: "p", ownerUserId: "user-a", pendingChangeCategories: ["devices"] });
  });
});

describe("ownership of entries from earlier versions", () => {
  it.each([
    ["its own owner first", { ownerUserId: "a", cloudLinkedUserId: "b" }, "a"],
    ["else the account that linked it", { cloudLinkedUserId: "b", cloudOwnerId: "c", cloudProjectId: "p" }, "b"],
    ["else the cloud owner when no linker field exists", { cloudOwnerId: "c", cloudProjectId: "p" }, "c"],
    ["nobody when the linker field exists but is empty", { cloudLinkedUserId: "", cloudOwnerId: "c", cloudProjectId: "p" }, null],
    ["nobody for a cloud owner without a cloud project", { cloudOwnerId: "c" }, null],
    ["nobody for an empty owner", { ownerUserId: "" }, null],
  ])("belongs to %s", (_case, meta, owner) => {
    expect(ownerOfProjectMeta({ id: "x", ...meta })).toBe(owner);
  });

  it("writes the implied owner into entries and into ownerless recovery copies of their projects", async () => {
    await seedRecords(PROJECTS_DATABASE, "projects", [
      { ...BASE, id: "linked", cloudLinkedUserId: "user-a" },
      { ...BASE, id: "cloud", cloudProjectId: "c", cloudOwnerId: "user-a" },
      { ...BASE, id: "orphan", cloudProjectId: "c2", cloudOwnerId: "user-a", cloudLinkedUserId: "" },
    ]);
    await seedRecords(RECOVERY_DATABASE, "copies", [
      { id: "rec-1", projectId: "linked", bundle: "{}" },
      { id: "rec-2", projectId: "orphan", bundle: "{}" },
      { id: "rec-3", projectId: "cloud", ownerUserId: "user-z", bundle: "{}" },
    ]);
    expect((await listProjects()).map((meta) => meta.id).sort()).toEqual(["cloud", "linked"]);
    const owners = Object.fromEntries((await listProjectsDeviceWide()).map((meta) => [meta.id, meta.ownerUserId]));
    expect(owners).toEqual({ linked: "user-a", cloud: "user-a", orphan: undefined });
    const stored = (await readRecords(RECOVERY_DATABASE, "copies")) as { id: string; ownerUserId?: string }[];
    const copies = Object.fromEntries(stored.map((copy) => [copy.id, copy.ownerUserId]));
    expect(copies).toEqual({ "rec-1": "user-a", "rec-2": undefined, "rec-3": "user-z" });
  });

  it("runs the pass when nobody is signed in, and lists nothing", async () => {
    await seedRecords(PROJECTS_DATABASE, "projects", [{ ...BASE, id: "linked", cloudLinkedUserId: "user-a" }]);
    setLocalDataOwner(null);
    expect(await listProjects()).toEqual([]);
    expect((await listProjectsDeviceWide())[0]?.ownerUserId).toBe("user-a");
  });
});

describe("memory backend", () => {
  afterEach(() => installBrowserProjectStore());

  it("behaves as the database does and keeps copies, not the caller's objects", async () => {
    const { metas, datas } = installMemoryProjectStore();
    const bundle = withDevices("dev-1");
    const id = await createProject("Mem", bundle, { id: "proj-m" });
    (bundle.devices as unknown[]).push({ id: "dev-late" });
    expect(deviceIds(await loadProjectBundle(id))).toEqual(["dev-1"]);
    await expect(createProject("Again", null, { id })).rejects.toBeInstanceOf(ProjectIdTakenError);
    const meta = await getProjectMeta(id);
    meta!.name = "changed outside";
    expect(metas.get(id)?.name).toBe("Mem");
    setLocalDataOwner("user-b");
    await expect(saveProjectBundle(id, withDevices())).rejects.toThrow(NOT_FOUND);
    setLocalDataOwner("user-a");
    await deleteProject(id);
    expect([metas.size, datas.size]).toEqual([0, 0]);
  });
});
