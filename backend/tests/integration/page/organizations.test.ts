// The page's organisation, member, standards, client and logo calls, unmodified, against the
// stand-in: what they write, what comes back, and refusals that must show as failures.
import { IDBFactory } from "fake-indexeddb";
import { beforeAll, describe, expect, it } from "vitest";
import { signOut } from "../../../../src/accounts/authService";
import { BrandAssetStoreError, createBrandLogos, loadBrandLogo, pageBrandLogoDeps, uploadBrandLogo } from "../../../../src/cloud/brandLogos";
import { archiveClient, createClient, listClients, unarchiveClient, updateClient } from "../../../../src/cloud/clients";
import { createCloudProject } from "../../../../src/cloud/cloudProjects";
import {
  addOrganizationMemberByEmail,
  addProjectMember,
  createOrganization,
  deleteOrganization,
  isOrganizationMember,
  listMyOrganizations,
  listOrganizationMembers,
  listProjectMembers,
  moveProjectAtomic,
  removeOrganizationMember,
  removeProjectMember,
  renameOrganization,
  setOrganizationMemberRole,
  setProjectMemberRole,
  updateOrganizationProfile,
} from "../../../../src/cloud/organizations";
import {
  createOrganizationTemplate,
  deleteOrganizationTemplate,
  getOrganizationStandards,
  listOrganizationTemplates,
  saveOrganizationStandards,
} from "../../../../src/cloud/organizationStandards";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { setDatabaseFactory } from "../../../../src/storage/database";
import { failure, signInOnPage, signUpOnPage, type PageUser } from "./pageHarness";

let owner: PageUser;
let colleague: PageUser;
let member: PageUser;
let stranger: PageUser;
let organizationId: string;

const roles = async () => Object.fromEntries((await listOrganizationMembers(organizationId)).map((m) => [m.email, m.role]));

beforeAll(async () => {
  stranger = await signUpOnPage("page-org-stranger");
  member = await signUpOnPage("page-org-member");
  colleague = await signUpOnPage("page-org-colleague");
  owner = await signUpOnPage("page-org-owner");
  organizationId = (await createOrganization("Studio Pagina")).id;
});

describe("organisations through the page", () => {
  it("creates, renames and writes the profile; the list carries the user's role", async () => {
    expect(await renameOrganization(organizationId, "Studio Pagina 2")).toEqual({ id: organizationId, name: "Studio Pagina 2" });
    const profile = await updateOrganizationProfile(organizationId, { vatNumber: "IT01234567890", city: "Roma", pec: null });
    expect(profile).toMatchObject({ vatNumber: "IT01234567890", city: "Roma", pec: null, name: "Studio Pagina 2" });
    const listed = (await listMyOrganizations()).find((o) => o.id === organizationId);
    expect(listed).toMatchObject({ name: "Studio Pagina 2", myRole: "owner", vatNumber: "IT01234567890", city: "Roma", legalName: null, createdBy: owner.id });
    expect(await isOrganizationMember(organizationId)).toBe(true);

    await signInOnPage(stranger);
    expect(await listMyOrganizations()).toEqual([]);
    expect(await isOrganizationMember(organizationId)).toBe(false);
    expect(await failure(renameOrganization(organizationId, "Mio"))).toMatchObject({
      kind: "not_found",
      message: "Organizzazione non trovata (o non hai i permessi).",
    });
  });

  it("adds members by address, changes their roles and removes them", async () => {
    await signInOnPage(owner);
    expect(await addOrganizationMemberByEmail(organizationId, `  ${colleague.email.toUpperCase()} `, "member")).toEqual({ userId: colleague.id, role: "member" });
    await addOrganizationMemberByEmail(organizationId, member.email, "member");
    expect(await failure(addOrganizationMemberByEmail(organizationId, member.email, "member"))).toMatchObject({ kind: "conflict" });
    expect(await failure(addOrganizationMemberByEmail(organizationId, "nessuno@example.com", "member"))).toMatchObject({ kind: "not_found" });
    await setOrganizationMemberRole(organizationId, colleague.id, "admin");
    expect(await roles()).toEqual({ [owner.email]: "owner", [colleague.email]: "admin", [member.email]: "member" });
    expect((await listOrganizationMembers(organizationId)).map((m) => m.userId)).toEqual([owner.id, colleague.id, member.id]);

    await signInOnPage(member);
    expect(await failure(addOrganizationMemberByEmail(organizationId, stranger.email, "member"))).toMatchObject({ kind: "forbidden" });
    await signInOnPage(stranger);
    expect(await failure(listOrganizationMembers(organizationId))).toMatchObject({ kind: "not_found" });
  });

  it("reports the last owner's demotion and an admin's changes to the owner as failures", async () => {
    await signInOnPage(owner);
    expect(await failure(setOrganizationMemberRole(organizationId, owner.id, "member"))).toMatchObject({ kind: "conflict" });

    await signInOnPage(colleague);
    expect(await failure(setOrganizationMemberRole(organizationId, owner.id, "member"))).toMatchObject({
      kind: "not_found",
      message: "Modifica ruolo non riuscita — deve sempre restare almeno un owner.",
    });
    expect(await failure(removeOrganizationMember(organizationId, owner.id))).toMatchObject({ message: "Rimozione non riuscita." });
    expect(await failure(deleteOrganization(organizationId))).toMatchObject({ message: "Impossibile eliminare l'organizzazione." });
    expect((await roles())[owner.email]).toBe("owner");

    await removeOrganizationMember(organizationId, member.id);
    expect(Object.keys(await roles())).not.toContain(member.email);
    await signInOnPage(owner);
    await addOrganizationMemberByEmail(organizationId, member.email, "member");
  });
});

describe("a project's sharing through the page", () => {
  it("shares with upsert, changes the role, removes; a reader's changes fail; a move answers who lost access", async () => {
    await signInOnPage(owner);
    const projectId = (await createCloudProject("Condiviso", emptyProjectBundle(), organizationId)).id;
    await addProjectMember(projectId, member.id, "viewer");
    expect((await listProjectMembers(projectId)).map((m) => [m.email, m.role])).toEqual([[member.email, "viewer"]]);
    await addProjectMember(projectId, member.id, "editor");
    await setProjectMemberRole(projectId, member.id, "technician");
    expect((await listProjectMembers(projectId)).map((m) => m.role)).toEqual(["technician"]);
    expect(await failure(addProjectMember(projectId, stranger.id, "viewer"))).toMatchObject({ kind: "rls" });

    await signInOnPage(member);
    expect(await failure(setProjectMemberRole(projectId, member.id, "editor"))).toMatchObject({ message: "Modifica ruolo non riuscita." });

    await signInOnPage(owner);
    await removeProjectMember(projectId, member.id);
    expect(await listProjectMembers(projectId)).toEqual([]);
    expect(await failure(removeProjectMember(projectId, member.id))).toMatchObject({ message: "Rimozione non riuscita." });

    await addProjectMember(projectId, member.id, "viewer");
    expect(await moveProjectAtomic(projectId, null, null)).toEqual({ removedMemberIds: [member.id] });
    expect(await listProjectMembers(projectId)).toEqual([]);
  });
});

describe("standards and templates through the page", () => {
  it("stores normalised defaults: a block size of 20,000 is dropped and a 300-character note cut to 200", async () => {
    await signInOnPage(owner);
    const saved = await saveOrganizationStandards(organizationId, {
      defaults: { cableNumberingMode: "triciclo", tricicloBlockSize: 20_000, titleBlock: { notes: "n".repeat(300), scale: "  " }, colour: "red" },
      defaultTemplateId: null,
    });
    const expected = { cableNumberingMode: "triciclo", titleBlock: { notes: "n".repeat(200) } };
    expect(saved.defaults).toEqual(expected);
    const read = await getOrganizationStandards(organizationId);
    expect(read).toMatchObject({ defaults: expected, defaultTemplateId: null });
    expect(Date.parse(read.updatedAt!)).toBeGreaterThan(0);
  });

  it("lists templates by name without their content; deleting the default clears it; members only read", async () => {
    await signInOnPage(owner);
    const second = await createOrganizationTemplate(organizationId, { name: "Zeta", description: "", devices: [{ id: "d" }] });
    const first = await createOrganizationTemplate(organizationId, { name: "Alfa", description: "Base", devices: [] });
    expect(second).toMatchObject({ name: "Zeta", description: "", organizationId });
    expect(second.sizeBytes).toBeGreaterThan(0);
    const listed = await listOrganizationTemplates(organizationId);
    expect(listed.map((t) => t.name)).toEqual(["Alfa", "Zeta"]);
    expect(Object.keys(listed[0]!).sort()).toEqual(["createdAt", "description", "id", "name", "organizationId", "sizeBytes", "updatedAt"]);
    await saveOrganizationStandards(organizationId, { defaults: {}, defaultTemplateId: first.id });

    await signInOnPage(member);
    expect((await listOrganizationTemplates(organizationId)).length).toBe(2);
    expect((await getOrganizationStandards(organizationId)).defaultTemplateId).toBe(first.id);
    const refused = "Non hai i permessi per modificare gli standard di questa organizzazione.";
    expect(await failure(saveOrganizationStandards(organizationId, { defaults: {}, defaultTemplateId: null }))).toMatchObject({ kind: "rls", message: refused });
    expect(await failure(deleteOrganizationTemplate(first.id))).toMatchObject({
      kind: "rls",
      message: "Non hai i permessi per eliminare questo modello (o non esiste più).",
    });

    await signInOnPage(owner);
    await deleteOrganizationTemplate(first.id);
    expect((await getOrganizationStandards(organizationId)).defaultTemplateId).toBeNull();
  });
});

describe("clients through the page", () => {
  it("creates and archives; lists active clients by name, then the archived; a member's writes are not found", async () => {
    await signInOnPage(owner);
    const beta = await createClient(organizationId, { displayName: "Beta", city: "Roma", notes: null });
    const alfa = await createClient(organizationId, { displayName: "alfa 10" });
    await createClient(organizationId, { displayName: "alfa 9", email: "alfa9@example.com" });
    expect(beta).toMatchObject({ organizationId, displayName: "Beta", city: "Roma", archivedAt: null, createdBy: owner.id });
    const archived = await archiveClient(beta.id);
    expect(Date.parse(archived.archivedAt!)).toBeGreaterThan(0);
    expect((await listClients(organizationId)).map((c) => c.displayName)).toEqual(["alfa 9", "alfa 10", "Beta"]);

    await signInOnPage(member);
    const notFound = { kind: "not_found", message: "Cliente non trovato (o non hai i permessi)." };
    expect(await failure(updateClient(alfa.id, { city: "Milano" }))).toMatchObject(notFound);
    expect(await failure(archiveClient(alfa.id))).toMatchObject(notFound);
    expect(await failure(unarchiveClient(beta.id))).toMatchObject(notFound);

    await signInOnPage(owner);
    expect((await unarchiveClient(beta.id)).archivedAt).toBeNull();
  });
});

describe("brand logos through the page", () => {
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, ...Array.from({ length: 5000 }, (_, i) => (i * 31) & 0xff)]);
  const gif = new Uint8Array([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 2, 3, 4]);

  it("uploads a PNG and loads it byte for byte on another device; the refusals carry their statuses", async () => {
    await signInOnPage(owner);
    setDatabaseFactory(new IDBFactory());
    const { assetId } = await uploadBrandLogo(`org:${organizationId}`, new Blob([png], { type: "image/png" }));
    expect((await loadBrandLogo(assetId))?.fromCache).toBe(true);

    await signInOnPage(member);
    setDatabaseFactory(new IDBFactory());
    const loaded = await loadBrandLogo(assetId);
    expect(loaded?.fromCache).toBe(false);
    expect(loaded?.blob.type).toBe("image/png");
    expect(new Uint8Array(await loaded!.blob.arrayBuffer())).toEqual(png);
    const refusedUpload = await failure(uploadBrandLogo(`org:${organizationId}`, new Blob([png], { type: "image/png" })));
    expect(refusedUpload).toBeInstanceOf(BrandAssetStoreError);
    expect(refusedUpload.status).toBe(403);

    await signInOnPage(stranger);
    setDatabaseFactory(new IDBFactory());
    const statuses: number[] = [];
    const watched = createBrandLogos({
      ...pageBrandLogoDeps,
      fetch: async (input, init) => {
        const response = await globalThis.fetch(input, init);
        statuses.push(response.status);
        return response;
      },
    });
    expect(await watched.loadBrandLogo(assetId)).toBeNull();
    expect(statuses).toEqual([404]);

    await signInOnPage(owner);
    expect(await failure(uploadBrandLogo(`org:${organizationId}`, new Blob([gif], { type: "image/png" })))).toMatchObject({
      name: "BrandAssetStoreError",
      status: 415,
    });
    await signOut();
    expect(await failure(uploadBrandLogo(`org:${organizationId}`, new Blob([png], { type: "image/png" })))).toMatchObject({
      status: 401,
      message: "Accedi per gestire i loghi.",
    });
  });
});
