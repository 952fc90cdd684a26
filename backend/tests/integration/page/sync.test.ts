// The page's sync engine with the real cloud store, local store and recovery copies against the
// stand-in: overwriting keeps the cloud's copy and meets a save that lands in between, and a
// refusal that no retry can overcome stops the retries.
import { IDBFactory } from "fake-indexeddb";
import { randomUUID } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CloudError } from "../../../../src/cloud/cloudError";
import { loadCloudProject, saveCloudProject } from "../../../../src/cloud/cloudProjects";
import { emptyProjectBundle, type ProjectBundle } from "../../../../src/model/bundle";
import { setDatabaseFactory } from "../../../../src/storage/database";
import { setLocalDataOwner } from "../../../../src/storage/localDataOwner";
import {
  createProject as createLocalProject,
  getProjectMeta,
  installBrowserProjectStore,
  installMemoryProjectStore,
  loadProjectBundle,
  setCloudMapping,
  setCloudSyncState,
} from "../../../../src/storage/projectStore";
import { createRecoveryCopy, RECOVERY_DATABASE, type RecoveryCopyInput } from "../../../../src/storage/recoveryCopies";
import { readRecords } from "../../../../src/storage/testing/databases";
import { createPendingChanges } from "../../../../src/sync/pendingChanges";
import { createSyncEngine } from "../../../../src/sync/syncEngine";
import { createProject, newUser, type User } from "../harness";
import { signUpOnPage, type PageUser } from "./pageHarness";

const document = (label: string): ProjectBundle => ({ ...emptyProjectBundle(), devices: [{ id: "dev-1", label }] }) as unknown as ProjectBundle;

/** An engine of the page over the real modules, with a hook around each recovery copy and save. */
function pageEngine(options: { afterCopy?: (input: RecoveryCopyInput) => Promise<void> } = {}) {
  const pending = createPendingChanges({ writeMeta: setCloudSyncState, readMeta: getProjectMeta });
  let saves = 0;
  const engine = createSyncEngine({
    saveCloudProject: (id, o) => ((saves += 1), saveCloudProject(id, o)),
    loadCloudProject,
    setCloudMapping,
    setCloudSyncState,
    loadProjectBundle: (id) => loadProjectBundle(id),
    createRecoveryCopy: async (input) => {
      const id = await createRecoveryCopy(input);
      await options.afterCopy?.(input);
      return id;
    },
    isCloudError: (error): error is CloudError => error instanceof CloudError,
    getClientId: () => "page-client",
    getClientType: () => "web",
    pending,
  });
  return { engine, pending, saves: () => saves };
}

/** A local copy linked to the cloud project at `revision`, and the engine's session over it. */
async function linkedSession(user: PageUser, cloudProjectId: string, ownerId: string, revision: number, role: string, engine: ReturnType<typeof pageEngine>) {
  let current = document("locale");
  const localId = await createLocalProject("Progetto", current);
  await setCloudMapping(localId, {
    cloudProjectId,
    cloudRevision: revision,
    cloudOwnerId: ownerId,
    cloudSavedAt: Date.now(),
    cloudLinkedUserId: user.id,
    cloudAccessRole: role,
  });
  engine.pending.bindEntityTracking(localId);
  engine.pending.bindChangeCategories(localId);
  engine.engine.startSession({
    localId,
    cloudProjectId,
    cloudRevision: revision,
    cloudOwnerId: ownerId,
    cloudLinkedUserId: user.id,
    userId: user.id,
    accessRole: role,
    canEdit: true,
    getBundle: () => current,
    getName: () => "Progetto",
  });
  return {
    localId,
    edit(label: string) {
      current = document(label);
      engine.pending.markEntityDirty({ type: "device", id: "dev-1" });
      engine.engine.notifyMutation(Date.now(), localId);
    },
  };
}

async function saveAs(user: User, projectId: string, expected: number, label: string) {
  const { data, error } = await user.client.rpc("save_project_revision", {
    p_project_id: projectId,
    p_expected_revision: expected,
    p_project_bundle: document(label),
    p_client_id: randomUUID(),
    p_client_type: "web",
  });
  expect(error).toBeNull();
  return (data as { status: string; new_revision: number }[])[0]!;
}

beforeAll(() => {
  installMemoryProjectStore();
  setDatabaseFactory(new IDBFactory());
});

afterAll(() => {
  setLocalDataOwner(null);
  installBrowserProjectStore();
  setDatabaseFactory(null);
});

describe("resolving a conflict by overwriting the cloud", () => {
  let owner: PageUser;
  let editor: User;
  let organizationId: string;

  beforeAll(async () => {
    editor = await newUser("sync-editor");
    owner = await signUpOnPage("sync-owner");
    setLocalDataOwner(owner.id);
    const { data: org } = await (await import("../../../../src/cloud/backendClient")).backendClient().rpc("create_organization", { p_name: "Studio sync" });
    organizationId = (org as { id: string }[])[0]!.id;
    const added = await (await import("../../../../src/cloud/backendClient"))
      .backendClient()
      .from("organization_members")
      .insert({ organization_id: organizationId, user_id: editor.id, role: "member" });
    expect(added.error).toBeNull();
  });

  async function sharedProject(): Promise<string> {
    const { backendClient } = await import("../../../../src/cloud/backendClient");
    const id = randomUUID();
    const inserted = await backendClient()
      .from("projects")
      .insert({ id, owner_id: owner.id, name: "Condiviso", project_bundle: document("iniziale"), organization_id: organizationId });
    expect(inserted.error).toBeNull();
    expect((await backendClient().from("project_members").insert({ project_id: id, user_id: editor.id, role: "editor" })).error).toBeNull();
    return id;
  }

  it("keeps the cloud's copy as conflict-cloud, then writes over it", async () => {
    const cloudId = await sharedProject();
    const sync = pageEngine();
    const session = await linkedSession(owner, cloudId, owner.id, 1, "owner", sync);
    expect((await saveAs(editor, cloudId, 1, "dal collaboratore")).status).toBe("ok");
    session.edit("mia");
    expect(await sync.engine.runSync("manual_save")).toBe("conflict");
    expect(sync.engine.getSyncState()).toMatchObject({ status: "conflict", conflict: { currentRevision: 2, currentName: "Condiviso" } });

    expect(await sync.engine.overwriteCloudCopy()).toEqual({ ok: true });
    const copies = (await readRecords(RECOVERY_DATABASE, "copies")) as { kind: string; cloudRevision: number; bundle: string; cloudProjectId: string }[];
    const kept = copies.filter((c) => c.cloudProjectId === cloudId);
    expect(kept).toHaveLength(1);
    expect(kept[0]).toMatchObject({ kind: "conflict-cloud", cloudRevision: 2 });
    expect(JSON.parse(kept[0]!.bundle).devices).toEqual([{ id: "dev-1", label: "dal collaboratore" }]);
    const cloud = await loadCloudProject(cloudId);
    expect(cloud).toMatchObject({ cloudRevision: 3 });
    expect(cloud.bundle.devices).toEqual([{ id: "dev-1", label: "mia" }]);
    expect(sync.engine.getSyncState()).toMatchObject({ status: "synced", cloudRevision: 3 });
    expect(await getProjectMeta(session.localId)).toMatchObject({ cloudRevision: 3, cloudDirty: false });
  });

  it("meets a conflict when a save lands between keeping the cloud's copy and writing", async () => {
    const cloudId = await sharedProject();
    const sync = pageEngine({
      afterCopy: async (input) => {
        if (input.kind === "conflict-cloud") expect((await saveAs(editor, cloudId, 2, "arrivato nel frattempo")).status).toBe("ok");
      },
    });
    const session = await linkedSession(owner, cloudId, owner.id, 1, "owner", sync);
    expect((await saveAs(editor, cloudId, 1, "dal collaboratore")).status).toBe("ok");
    session.edit("mia");
    expect(await sync.engine.runSync("manual_save")).toBe("conflict");
    expect(await sync.engine.overwriteCloudCopy()).toMatchObject({ ok: false, kind: "conflict", message: "Il progetto è stato modificato da un altro client." });
    expect(sync.engine.getSyncState()).toMatchObject({ status: "conflict", conflict: { currentRevision: 3 } });
    // The save that landed is still the cloud's: nothing vanished without a copy.
    expect((await loadCloudProject(cloudId)).bundle.devices).toEqual([{ id: "dev-1", label: "arrivato nel frattempo" }]);
  });
});

describe("refusals no retry overcomes", () => {
  it("stops at forbidden for an editor made viewer, and at not_found for a deleted project", async () => {
    const owner = await newUser("sync-refusal-owner");
    const org = await owner.client.rpc("create_organization", { p_name: "Studio rifiuti" });
    const organizationId = (org.data as { id: string }[])[0]!.id;
    const editor = await signUpOnPage("sync-refusal-editor");
    setLocalDataOwner(editor.id);
    expect((await owner.client.from("organization_members").insert({ organization_id: organizationId, user_id: editor.id, role: "member" })).error).toBeNull();
    const demoted = await createProject(owner, { organization_id: organizationId });
    const deleted = await createProject(owner, { organization_id: organizationId });
    for (const { id } of [demoted, deleted]) {
      expect((await owner.client.from("project_members").insert({ project_id: id, user_id: editor.id, role: "editor" })).error).toBeNull();
    }
    const first = pageEngine();
    const second = pageEngine();
    const demotedSession = await linkedSession(editor, demoted.id, owner.id, 1, "editor", first);
    const deletedSession = await linkedSession(editor, deleted.id, owner.id, 1, "editor", second);

    expect((await owner.client.from("project_members").update({ role: "viewer" }).eq("project_id", demoted.id).eq("user_id", editor.id)).error).toBeNull();
    expect((await owner.client.from("projects").delete().eq("id", deleted.id)).error).toBeNull();
    demotedSession.edit("dopo la retrocessione");
    deletedSession.edit("dopo la cancellazione");
    expect(await first.engine.manualSyncNow()).toBe("failed");
    expect(await second.engine.manualSyncNow()).toBe("failed");
    expect(first.engine.getSyncState()).toMatchObject({ status: "error", errorKind: "forbidden" });
    expect(second.engine.getSyncState()).toMatchObject({ status: "error", errorKind: "not_found" });
    expect(await getProjectMeta(demotedSession.localId)).toMatchObject({ syncStatus: "error" });
    expect(first.engine.hasUnsentAfterFailure()).toBe(false);
    // The first retry would come after 5 s: none comes.
    await new Promise((r) => setTimeout(r, 5_500));
    expect([first.saves(), second.saves()]).toEqual([1, 1]);
  }, 20_000);
});
