// The projects page's move of a cloud project, with the page's own services, against the stand-in:
// the library carried into the destination before the move, a custom signal type the destination
// lacks refusing the move before anything is written, shares ending with the move, and the
// refusals the page must show as failures (a viewer's cloud delete, a move by someone not the owner).
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { deleteCloudProject, listCloudProjects } from "../../../../src/cloud/cloudProjects";
import { analyseMove, copyProjectLibrary, pageLibraryCopy, pageMoveServices, runMove, type MoveProject } from "../../../../src/components/Dashboard/projectMove";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { setLocalDataOwner } from "../../../../src/storage/localDataOwner";
import { createProject as createLocalProject, getProjectMeta, installMemoryProjectStore, setCloudMapping } from "../../../../src/storage/projectStore";
import { createOrganization, createProject, newUser, type User } from "../harness";
import { failure, signInOnPage } from "./pageHarness";

let owner: User;
let member: User;
let viewer: User;
let studio: string;
let other: string;
let clientId: string;
const stamp = Date.now().toString(36);

const signInAs = (user: User) => signInOnPage({ id: user.id, email: user.email, storages: null as never });

async function libraryEntry(user: User, scope: string, kind: string, entryId: string, data: Record<string, unknown>) {
  const { error } = await user.client.from("device_library_entries").insert({ scope_key: scope, entry_kind: kind, entry_id: entryId, created_by: user.id, data });
  expect(error).toBeNull();
}

async function entriesOf(scope: string, entryId: string) {
  const { data, error } = await owner.client.from("device_library_entries").select("entry_kind, data").eq("scope_key", scope).eq("entry_id", entryId);
  expect(error).toBeNull();
  return data as { entry_kind: string; data: Record<string, unknown> }[];
}

async function placeOf(projectId: string) {
  const { data, error } = await owner.client.from("projects").select("organization_id, client_id").eq("id", projectId).single();
  expect(error).toBeNull();
  return data as { organization_id: string | null; client_id: string | null };
}

const moving = (id: string, name: string, organizationId: string | null, organizationName: string | null = null): MoveProject => ({
  id,
  name,
  ownerId: owner.id,
  organizationId,
  organizationName,
  clientName: null,
});

beforeAll(async () => {
  [owner, member, viewer] = await Promise.all([newUser("move-owner"), newUser("move-member"), newUser("move-viewer")]);
  studio = await createOrganization(owner, `Studio ${stamp}`, [member, viewer]);
  other = await createOrganization(owner, `Altro ${stamp}`);
  const client = await owner.client.from("clients").insert({ organization_id: studio, display_name: `Cliente ${stamp}` }).select("id").single();
  expect(client.error).toBeNull();
  clientId = (client.data as { id: string }).id;
}, 60_000);

beforeEach(() => {
  installMemoryProjectStore();
  setLocalDataOwner(null);
});

describe("moving a cloud project with the page's services", () => {
  it("carries a personal project's custom type into the organisation, updates the local copy, and the library copy then finds nothing", async () => {
    const type = { id: `custom-mx-${stamp}`, name: `Matrice ${stamp}`, category: "video", width: 120, height: 60, ports: [] };
    await libraryEntry(owner, `acct:${owner.id}`, "custom_device", type.id, type);
    const name = `Personale ${stamp}`;
    const project = await createProject(owner, { name, project_bundle: { devices: [{ id: "dev-1", typeId: type.id, label: "MX-1", x: 0, y: 0 }] } });
    await signInAs(owner);
    setLocalDataOwner(owner.id);
    const localId = await createLocalProject(name, emptyProjectBundle());
    await setCloudMapping(localId, {
      cloudProjectId: project.id,
      cloudRevision: project.cloud_revision,
      cloudOwnerId: owner.id,
      cloudOrganizationId: null,
      cloudClientId: null,
      cloudSavedAt: Date.now(),
      cloudLinkedUserId: owner.id,
      cloudAccessRole: "owner",
    });

    const services = pageMoveServices(owner.id);
    const destination = { organizationId: studio, name: `Studio ${stamp}` };
    const analysis = await analyseMove(services, moving(project.id, name, null), destination);
    expect(analysis).toMatchObject({ kind: "ready", losing: [], signalTypes: { missing: [], differing: [] } });
    expect(analysis.kind === "ready" && analysis.plan.customTypes.map((entry) => entry.id)).toEqual([type.id]);

    const result = await runMove(services, moving(project.id, name, null), destination, clientId);
    expect(result).toEqual({
      ok: true,
      message: `"${name}" spostato in Studio ${stamp}. Copiati nella libreria di destinazione: un tipo dispositivo personalizzato.`,
    });
    expect(await placeOf(project.id)).toEqual({ organization_id: studio, client_id: clientId });
    expect((await entriesOf(`org:${studio}`, type.id)).map((entry) => [entry.entry_kind, entry.data.name])).toEqual([["custom_device", type.name]]);
    expect(await getProjectMeta(localId)).toMatchObject({ cloudOrganizationId: studio, cloudClientId: clientId });

    expect(await copyProjectLibrary(services, pageLibraryCopy, owner.id, project.id, studio)).toEqual({
      ok: true,
      message: "La libreria di destinazione ha già tutto quello che il progetto usa.",
    });
  });

  it("refuses a project using a custom signal type the destination lacks, writing nothing", async () => {
    const signal = { id: `sig-dante-${stamp}`, label: `Dante ${stamp}`, color: "#AA3300", connector: "RJ45" };
    const type = { id: `custom-dsp-${stamp}`, name: `DSP ${stamp}`, category: "audio", width: 100, height: 40, ports: [] };
    await libraryEntry(owner, `acct:${owner.id}`, "port_type_override", signal.id, signal);
    await libraryEntry(owner, `acct:${owner.id}`, "custom_device", type.id, type);
    const name = `Segnali ${stamp}`;
    const project = await createProject(owner, {
      name,
      project_bundle: {
        devices: [
          { id: "dev-1", typeId: type.id, label: "DSP-1", x: 0, y: 0 },
          { id: "dev-2", typeId: type.id, label: "DSP-2", x: 50, y: 0 },
        ],
        connections: [{ id: "cbl-1", from: { deviceId: "dev-1", portId: "p1" }, to: { deviceId: "dev-2", portId: "p1" }, type: signal.id }],
      },
    });
    await signInAs(owner);
    const services = pageMoveServices(owner.id);
    const destination = { organizationId: studio, name: `Studio ${stamp}` };
    const refusal = `Il progetto usa tipi di segnale personalizzati che la libreria di destinazione non ha: ${signal.label}. Aggiungili alla libreria di destinazione (stesso nome) e riprova: non lo sposto così.`;

    const analysis = await analyseMove(services, moving(project.id, name, null), destination);
    expect(analysis).toMatchObject({ kind: "ready", signalTypes: { missing: [signal.label], differing: [] } });
    expect(await runMove(services, moving(project.id, name, null), destination, null)).toEqual({ ok: false, message: refusal, kind: "conflict" });
    expect(await placeOf(project.id)).toEqual({ organization_id: null, client_id: null });
    // The custom type it would have carried is not in the destination either.
    expect(await entriesOf(`org:${studio}`, type.id)).toEqual([]);
  });

  it("ends the share of a member who is not in the destination organisation, and counts it", async () => {
    const name = `Condiviso ${stamp}`;
    const project = await createProject(owner, { name, organization_id: studio });
    expect((await owner.client.from("project_members").insert({ project_id: project.id, user_id: member.id, role: "editor" })).error).toBeNull();
    await signInAs(owner);
    const services = pageMoveServices(owner.id);
    const destination = { organizationId: other, name: `Altro ${stamp}` };

    expect(await analyseMove(services, moving(project.id, name, studio, `Studio ${stamp}`), destination)).toMatchObject({ kind: "ready", losing: [member.email] });
    expect(await runMove(services, moving(project.id, name, studio, `Studio ${stamp}`), destination, null)).toEqual({
      ok: true,
      message: `"${name}" spostato in Altro ${stamp}. Un accesso condiviso rimosso.`,
    });
    expect(await placeOf(project.id)).toEqual({ organization_id: other, client_id: null });
    const shares = await owner.client.from("project_members").select("user_id").eq("project_id", project.id);
    expect(shares.data).toEqual([]);
  });

  it("refuses a viewer's cloud delete and a member's move, and the project stays where it was", async () => {
    const name = `Di altri ${stamp}`;
    const project = await createProject(owner, { name, organization_id: studio });
    for (const [user, role] of [
      [viewer, "viewer"],
      [member, "editor"],
    ] as const) {
      expect((await owner.client.from("project_members").insert({ project_id: project.id, user_id: user.id, role })).error).toBeNull();
    }

    await signInAs(viewer);
    expect((await listCloudProjects()).find((row) => row.id === project.id)).toMatchObject({ accessRole: "viewer", canDelete: false });
    expect(await failure(deleteCloudProject(project.id))).toMatchObject({ kind: "not_found" });
    expect((await owner.client.from("projects").select("id").eq("id", project.id)).data).toEqual([{ id: project.id }]);

    await signInAs(member);
    const result = await runMove(pageMoveServices(member.id), { ...moving(project.id, name, studio, `Studio ${stamp}`), ownerId: owner.id }, { organizationId: null, name: "Progetto personale" }, null);
    expect(result.ok).toBe(false);
    expect(result.message).toMatch(/solo il proprietario/);
    expect(await placeOf(project.id)).toEqual({ organization_id: studio, client_id: null });
    expect((await owner.client.from("project_members").select("user_id").eq("project_id", project.id)).data).toHaveLength(2);
  });
});
