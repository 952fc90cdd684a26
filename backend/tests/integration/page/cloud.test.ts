// The page's accounts and cloud project store, unmodified, against the stand-in: what the user's
// actions send and how the server's answers and refusals come back as CloudError kinds.
import { randomUUID } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  changePassword,
  requestPasswordReset,
  signIn,
  signOut,
  signOutOtherDevices,
  signUp,
  updateProfile,
} from "../../../../src/accounts/authService";
import { CloudError } from "../../../../src/cloud/cloudError";
import {
  createCloudProject,
  currentCloudUserId,
  deleteCloudProject,
  fetchCloudAccess,
  getProjectMergeContext,
  listCloudProjects,
  loadCloudProject,
  renameCloudProject,
  saveCloudProject,
} from "../../../../src/cloud/cloudProjects";
import { emptyProjectBundle, type ProjectBundle } from "../../../../src/model/bundle";
import { client, mailLink, newUser, PASSWORD, startServer, type OwnServer, type User } from "../harness";
import { failure, signInOnPage, signUpOnPage, type PageUser } from "./pageHarness";

const SESSION_KEY = "sb-127-auth-token";

// A document the page would save; one device tells revisions apart.
function bundle(label: string, state = "draft"): ProjectBundle {
  const base = emptyProjectBundle();
  return { ...base, devices: [{ id: `dev-${label}`, label }], lifecycle: { ...base.lifecycle, state } } as unknown as ProjectBundle;
}

const NOT_YOURS = "Progetto cloud non trovato (o non è più tuo).";

describe("accounts through the page", () => {
  it("signs up, signs out and in again, keeping the session where the remember choice says", async () => {
    const user = await signUpOnPage("page-account");
    expect(user.storages.local.values.has(SESSION_KEY)).toBe(true);

    expect(await signOut()).toEqual({ data: null, error: null });
    expect(await failure(currentCloudUserId())).toMatchObject({ kind: "auth", message: "Accedi nuovamente per usare il cloud." });
    expect(user.storages.local.values.get(SESSION_KEY)).toBeUndefined();

    expect(await signIn(user.email, "not-the-password")).toEqual({ data: null, error: "Email o password non corretti." });
    expect((await signIn(user.email, PASSWORD)).error).toBeNull();
    expect(await currentCloudUserId()).toBe(user.id);
    // Not remembered (the default): the session lives in this tab only.
    expect(user.storages.session.values.has(SESSION_KEY)).toBe(true);
    expect(user.storages.local.values.has(SESSION_KEY)).toBe(false);
    expect(user.storages.local.values.get("zunta-auth-remember")).toBe("0");

    expect((await signIn(user.email, PASSWORD, { remember: true })).error).toBeNull();
    expect(user.storages.local.values.has(SESSION_KEY)).toBe(true);
    expect(user.storages.session.values.has(SESSION_KEY)).toBe(false);
    expect(user.storages.auth.isVolatile()).toBe(false);

    expect(await signUp(user.email, PASSWORD)).toEqual({ data: null, error: "Esiste già un account con questa email." });
  });

  it("updates the profile and the password, and signs the other devices out while this one stays", async () => {
    const user = await signUpOnPage("page-profile");
    const updated = await updateProfile({ first_name: "Anna", job_title: "Progettista AV" });
    expect(updated.data?.user_metadata).toMatchObject({ first_name: "Anna", job_title: "Progettista AV" });

    expect(await changePassword(user.email, "not-the-password", "new-pass-1")).toEqual({ data: null, error: "La password attuale non è corretta." });
    expect((await changePassword(user.email, PASSWORD, "new-pass-1")).error).toBeNull();
    const other = client();
    expect((await other.auth.signInWithPassword({ email: user.email, password: "new-pass-1" })).error).toBeNull();

    expect(await signOutOtherDevices()).toEqual({ data: null, error: null });
    // The other session is gone on the server; this page's still answers as the user.
    const ended = await other.auth.getUser();
    expect([ended.data.user, ended.error?.name]).toEqual([null, "AuthSessionMissingError"]);
    expect(await currentCloudUserId()).toBe(user.id);
    expect((await updateProfile({ phone: "+39 02 1234" })).error).toBeNull();

    expect(await requestPasswordReset(user.email)).toEqual({ data: null, error: null });
    expect(await mailLink(user.email, "recovery")).toMatch(/\/auth\/v1\/verify\?/);
  });
});

describe("cloud projects through the page", () => {
  let owner: PageUser;
  let projectId: string;

  beforeAll(async () => {
    owner = await signUpOnPage("page-owner");
  });

  it("creates a project, saves a revision and reads both back", async () => {
    const first = bundle("A", "engineering");
    const created = await createCloudProject("Uffici", first);
    projectId = created.id;
    expect(created).toMatchObject({ cloudRevision: 1, ownerId: owner.id, accessRole: "owner", canEdit: true, canDelete: true });

    const operations = [{ op: "upsert", entityType: "device", entityId: "dev-B", value: { id: "dev-B", label: "B" } }];
    const saved = await saveCloudProject(projectId, {
      name: "Uffici piano 2",
      bundle: bundle("B", "installation"),
      expectedRevision: 1,
      clientId: "client-1",
      clientType: "web",
      changeSource: "autosync",
      changeSummary: { categories: ["devices"] },
      patchSchemaVersion: 1,
      patchOperations: operations,
    });
    expect(saved).toMatchObject({ id: projectId, cloudRevision: 2, eventId: expect.any(String), updatedAt: expect.any(String) });

    const loaded = await loadCloudProject(projectId);
    expect(loaded).toMatchObject({ id: projectId, ownerId: owner.id, name: "Uffici piano 2", cloudRevision: 2, accessRole: "owner" });
    expect(loaded.bundle.devices).toEqual([{ id: "dev-B", label: "B" }]);
    // The lifecycle column (taken from the first bundle) is the authority, not the saved bundle's.
    expect(loaded.bundle.lifecycle).toMatchObject({ state: "engineering" });

    const context = await getProjectMergeContext(projectId, 1);
    expect(context).toMatchObject({ currentRevision: 2, schemaVersion: 2, historyIncomplete: false });
    expect(context.changeSets).toEqual([{ revision: 2, patchSchemaVersion: 1, operations }]);

    const newer = await createCloudProject("Magazzino", bundle("C"));
    const listed = await listCloudProjects();
    expect(listed.map((p) => p.id)).toEqual([newer.id, projectId]);
    expect(listed[1]).toMatchObject({ name: "Uffici piano 2", cloudRevision: 2, schemaVersion: 2, accessRole: "owner", organizationName: null });
    expect(await fetchCloudAccess(projectId)).toEqual({ status: "ok", userId: owner.id, accessRole: "owner", canEdit: true });

    expect(await renameCloudProject(newer.id, "Magazzino nord")).toEqual({ id: newer.id, name: "Magazzino nord" });
    await deleteCloudProject(newer.id);
    expect((await listCloudProjects()).map((p) => p.id)).toEqual([projectId]);
  });

  it("refuses a save against an older revision as a conflict, writing nothing, until the user forces it", async () => {
    const stale = await failure(saveCloudProject(projectId, { name: "Vecchio", bundle: bundle("old"), expectedRevision: 1 }));
    expect(stale).toBeInstanceOf(CloudError);
    expect(stale).toMatchObject({
      kind: "conflict",
      message: "Il progetto è stato modificato da un altro client.",
      currentRevision: 2,
      currentName: "Uffici piano 2",
      currentUpdatedAt: expect.any(String),
    });
    expect((await loadCloudProject(projectId)).cloudRevision).toBe(2);

    const forced = await saveCloudProject(projectId, { name: "Vecchio", bundle: bundle("old"), expectedRevision: 1, force: true });
    expect(forced.cloudRevision).toBe(3);
    expect((await loadCloudProject(projectId)).bundle.devices).toEqual([{ id: "dev-old", label: "old" }]);
  });
});

describe("who may do what", () => {
  let owner: User;
  let organizationId: string;
  let projectId: string;
  let viewer: PageUser;
  let editor: PageUser;
  let stranger: PageUser;

  beforeAll(async () => {
    viewer = await signUpOnPage("page-viewer");
    editor = await signUpOnPage("page-editor");
    stranger = await signUpOnPage("page-stranger");
    owner = await newUser("page-org-owner");
    const organization = await owner.client.rpc("create_organization", { p_name: "Studio Pagina" });
    organizationId = (organization.data as { id: string }[])[0]!.id;
    for (const member of [viewer, editor]) {
      const added = await owner.client.from("organization_members").insert({ organization_id: organizationId, user_id: member.id, role: "member" });
      expect(added.error).toBeNull();
    }
    const created = await owner.client
      .from("projects")
      .insert({ id: randomUUID(), owner_id: owner.id, name: "Condiviso", project_bundle: bundle("S"), organization_id: organizationId })
      .select("id")
      .single();
    projectId = (created.data as { id: string }).id;
    const share = await owner.client.from("project_members").insert({ project_id: projectId, user_id: editor.id, role: "editor" });
    expect(share.error).toBeNull();
  });

  it("lets an organisation member without a project role read as a viewer and refuses the viewer's save", async () => {
    await signInOnPage(viewer);
    const loaded = await loadCloudProject(projectId);
    expect(loaded).toMatchObject({ accessRole: "viewer", canEdit: false, canManage: false, name: "Condiviso" });
    expect(await fetchCloudAccess(projectId)).toEqual({ status: "ok", userId: viewer.id, accessRole: "viewer", canEdit: false });
    const listed = (await listCloudProjects()).find((p) => p.id === projectId);
    expect(listed).toMatchObject({ accessRole: "viewer", organizationName: "Studio Pagina" });

    const refused = await failure(saveCloudProject(projectId, { name: "Mio", bundle: bundle("V"), expectedRevision: loaded.cloudRevision }));
    expect(refused).toMatchObject({ kind: "forbidden" });
    expect(refused.message).toMatch(/non permette di salvare nel cloud/);
  });

  it("reports a delete that the server refused as a failure, and the project stays", async () => {
    await signInOnPage(editor);
    const loaded = await loadCloudProject(projectId);
    expect(loaded).toMatchObject({ accessRole: "editor", canEdit: true, canDelete: false });
    // An editor saves but may not delete: row security deletes nothing and says nothing.
    await saveCloudProject(projectId, { name: "Condiviso", bundle: bundle("E"), expectedRevision: loaded.cloudRevision });
    expect(await failure(deleteCloudProject(projectId))).toMatchObject({ kind: "not_found", message: NOT_YOURS });
    const still = await owner.client.from("projects").select("id").eq("id", projectId);
    expect(still.data).toEqual([{ id: projectId }]);
  });

  it("refuses a second user everything about a project not shared with them", async () => {
    await signInOnPage(stranger);
    expect(await failure(loadCloudProject(projectId))).toMatchObject({ kind: "not_found", message: NOT_YOURS });
    expect(await fetchCloudAccess(projectId)).toEqual({ status: "denied" });
    expect((await listCloudProjects()).some((p) => p.id === projectId)).toBe(false);
    expect(await failure(saveCloudProject(projectId, { name: "x", bundle: bundle("X"), expectedRevision: 1 }))).toMatchObject({ kind: "not_found" });
    expect(await failure(renameCloudProject(projectId, "x"))).toMatchObject({ kind: "not_found", message: NOT_YOURS });
    expect(await failure(deleteCloudProject(projectId))).toMatchObject({ kind: "not_found", message: NOT_YOURS });
    expect(await failure(getProjectMergeContext(projectId, 1))).toMatchObject({ kind: "not_found" });
  });
});

describe("a session or a server that is gone", () => {
  let own: OwnServer | null = null;

  afterAll(async () => {
    await own?.stop();
  });

  it("reports a session that expired after being ended elsewhere as auth", async () => {
    own = await startServer({ accessTokenSeconds: 2 });
    const user = await signUpOnPage("page-expiring", own);
    const { id: projectId } = await createCloudProject("Breve", bundle("T"));

    // Signing out everywhere from another device leaves this page's access token valid until it expires.
    const elsewhere = client(own);
    expect((await elsewhere.auth.signInWithPassword({ email: user.email, password: PASSWORD })).error).toBeNull();
    expect((await elsewhere.auth.signOut({ scope: "global" })).error).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 3_000));

    for (const call of [currentCloudUserId, () => loadCloudProject(projectId), listCloudProjects]) {
      expect(await failure(call())).toMatchObject({ kind: "auth", message: "Accedi nuovamente per usare il cloud." });
    }
    await own.stop();
    own = null;
  });

  it("reports a server that stopped as network", async () => {
    own = await startServer({});
    const user = await signUpOnPage("page-offline", own);
    const { id: projectId } = await createCloudProject("Offline", bundle("N"));
    await own.stop();
    own = null;

    const network = { kind: "network", message: "Impossibile contattare il server — controlla la connessione internet." };
    expect(await failure(saveCloudProject(projectId, { name: "Offline", bundle: bundle("N2"), expectedRevision: 1 }))).toMatchObject(network);
    expect(await failure(createCloudProject("Altro", bundle("M")))).toMatchObject(network);
    expect(await fetchCloudAccess(projectId)).toEqual({ status: "unavailable" });
    expect(await signIn(user.email, PASSWORD)).toEqual({ data: null, error: network.message });
  }, 60_000);
});
