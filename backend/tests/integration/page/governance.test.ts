// Revisions, lifecycle changes and the audit log through the page's own modules and the real
// client: what the stand-in keeps, numbers and refuses, and what the upload queue sends.
import { beforeAll, describe, expect, it, vi } from "vitest";
import { setCurrentActor } from "../../../../src/audit/actor";
import { connectBackend } from "../../../../src/cloud/backendClient";
import { createCloudProject } from "../../../../src/cloud/cloudProjects";
import { backendClient, callProcedure } from "../../../../src/cloud/backendClient";
import { createRevisionSnapshot, listServerAuditEvents, listServerRevisions, transitionProjectLifecycle } from "../../../../src/cloud/governance";
import { createRevision, loadSnapshotForRevision } from "../../../../src/governance/revisions";
import { sharingStateOf } from "../../../../src/governance/sharing";
import { DEFAULT_UPLOAD_SERVICES, GovernanceUploadQueue } from "../../../../src/governance/uploadQueue";
import { getUploadState } from "../../../../src/governance/uploadState";
import { emptyProjectBundle, type ProjectBundle } from "../../../../src/model/bundle";
import { actionSeed } from "../../../../src/model/ids";
import { createProjectApi } from "../../../../src/project/api";
import { createProjectStore } from "../../../../src/project/store";
import { buildProjectBundle } from "../../../../src/provider/projectBundle";
import { listRevisionSnapshotIds } from "../../../../src/storage/revisionSnapshots";
import { setDatabaseFactory } from "../../../../src/storage/database";
import { withFakeDatabases } from "../../../../src/storage/testing/databases";
import { IDBFactory } from "fake-indexeddb";
import { server } from "../harness";
import { failure, MapStorage, signInOnPage, signUpOnPage, type PageUser } from "./pageHarness";

withFakeDatabases();

function bundle(label: string): ProjectBundle {
  const base = emptyProjectBundle();
  return { ...base, devices: [{ id: `dev-${label}`, label }], lifecycle: { ...base.lifecycle, state: "draft" } } as unknown as ProjectBundle;
}

/** The open project of one page, as its signed-in user. */
function openProject(user: PageUser, initial: ProjectBundle, accessRole: string) {
  setCurrentActor({ kind: "user", id: user.id, name: user.email });
  const store = createProjectStore({ initialProject: initial, accessRole, actor: () => ({ kind: "user", id: user.id, name: user.email }) });
  return { store, api: createProjectApi(store) };
}

function uploadServices(storage: MapStorage) {
  return { ...DEFAULT_UPLOAD_SERVICES, storage: () => storage };
}

let owner: PageUser;
let editor: PageUser;
let viewer: PageUser;
let projectId: string;

beforeAll(async () => {
  editor = await signUpOnPage("gov-editor");
  viewer = await signUpOnPage("gov-viewer");
  owner = await signUpOnPage("gov-owner");
  const organization = await callProcedure("create_organization", { p_name: "Studio Revisioni" });
  const organizationId = (organization.data as { id: string }[])[0]!.id;
  for (const member of [editor, viewer]) {
    expect((await backendClient().from("organization_members").insert({ organization_id: organizationId, user_id: member.id, role: "member" })).error).toBeNull();
  }
  projectId = (await createCloudProject("Revisioni", bundle("S"), organizationId)).id;
  expect((await backendClient().from("project_members").insert({ project_id: projectId, user_id: editor.id, role: "editor" })).error).toBeNull();
});

describe("revisions through the page", () => {
  it("the owner shares; a viewer lists and loads (keeping it locally) but cannot create", async () => {
    await signInOnPage(owner);
    const { store, api } = openProject(owner, bundle("R1"), "owner");
    const revision = await createRevision({
      projectId: "local-1",
      cloudProjectId: projectId,
      revisions: [],
      lifecycleState: "draft",
      name: "Prima",
      document: buildProjectBundle(store.getState()),
      addRevision: api.addRevision,
      adoptRevisionNumbers: api.adoptRevisionNumbers,
    });
    expect(sharingStateOf(revision.id).state).toBe("shared");

    // The viewer's own device: none of the owner's local snapshots.
    setDatabaseFactory(new IDBFactory());
    await signInOnPage(viewer);
    const listed = await listServerRevisions(projectId);
    expect(listed).toEqual([expect.objectContaining({ id: revision.id, number: 1, name: "Prima", contentHash: revision.contentHash, createdBy: { kind: "user", id: owner.id, name: owner.email } })]);
    const snapshot = await loadSnapshotForRevision("local-viewer", revision.id, projectId);
    expect(snapshot).toMatchObject({ devices: [{ id: "dev-R1" }] });
    expect(await listRevisionSnapshotIds("local-viewer")).toEqual(new Set([revision.id]));
    expect(await failure(createRevisionSnapshot(projectId, { ...revision, id: "rev-viewer" }, {}))).toMatchObject({ kind: "forbidden" });
    const events = (await listServerAuditEvents(projectId)).events;
    expect(events[0]).toMatchObject({ id: revision.auditEventId, type: "revision_created", verified: true, summary: "Revisione creata: R1 — Prima" });
  });

  it("gives two members who share number 3 distinct numbers, and the page adopts the server's", async () => {
    await signInOnPage(editor);
    const editorRow = await createRevisionSnapshot(projectId, { id: "rev-editor-3", number: 3, kind: "named", schemaVersion: 1 }, {});
    expect(editorRow?.display_number).toBe(3);

    await signInOnPage(owner);
    const { store, api } = openProject(owner, { ...bundle("R3"), revisions: [{ id: "r1", number: 1 }, { id: "r2", number: 2 }] }, "owner");
    const revision = await createRevision({
      projectId: "local-1",
      cloudProjectId: projectId,
      revisions: store.getState().revisions,
      lifecycleState: "draft",
      name: "Mia",
      document: buildProjectBundle(store.getState()),
      addRevision: api.addRevision,
      adoptRevisionNumbers: api.adoptRevisionNumbers,
    });
    expect(revision.number).toBe(3);
    expect(store.getState().revisions.find((entry) => entry.id === revision.id)?.number).toBe(4);
  });

  it("queues a revision made offline: waiting while the server is unreachable, shared when it is back", async () => {
    await signInOnPage(owner);
    const { store, api } = openProject(owner, bundle("offline"), "owner");
    const good = { backendUrl: server.apiUrl, publishableKey: server.settings.publishableKey, fileServiceUrl: server.fileUrl };
    connectBackend({ ...good, backendUrl: "http://127.0.0.1:9" }, owner.storages.auth);
    const revision = await createRevision({
      projectId: "local-2",
      cloudProjectId: projectId,
      revisions: [],
      lifecycleState: "draft",
      name: "Offline",
      document: buildProjectBundle(store.getState()),
      addRevision: api.addRevision,
      adoptRevisionNumbers: api.adoptRevisionNumbers,
    });
    expect(sharingStateOf(revision.id).state).toBe("failed");
    const queue = new GovernanceUploadQueue(uploadServices(new MapStorage()));
    const context = { localProjectId: "local-2", cloudProjectId: projectId, userId: owner.id, canWrite: true, revisions: store.getState().revisions, auditEvents: [], adoptRevisionNumbers: api.adoptRevisionNumbers };
    queue.update(context);
    await queue.flush();
    expect(getUploadState()).toMatchObject({ status: "waiting", lastErrorKind: "network" });

    connectBackend(good, owner.storages.auth);
    queue.online();
    await vi.waitFor(() => expect(getUploadState().status).toBe("idle"), { timeout: 5000 });
    queue.dispose();
    expect((await listServerRevisions(projectId)).map((row) => row.id)).toContain(revision.id);
    const number = store.getState().revisions.find((entry) => entry.id === revision.id)?.number;
    expect((await listServerRevisions(projectId)).find((row) => row.id === revision.id)?.number).toBe(number);
  });
});

describe("the lifecycle and the audit log through the page", () => {
  it("writes projects.lifecycle with the event id the local log carries; an editor is refused", async () => {
    await signInOnPage(owner);
    const { store, api } = openProject(owner, bundle("L"), "owner");
    const seed = actionSeed();
    await transitionProjectLifecycle(projectId, "commissioning", "Saltata", `evt-${seed}`);
    api.setLifecycle("commissioning", "Saltata", seed);
    const local = store.getState().auditEvents.at(-1)!;
    const row = await backendClient().from("projects").select("lifecycle").eq("id", projectId).single();
    expect(row.data?.lifecycle).toMatchObject({ state: "commissioning", note: "Saltata", by: { kind: "user", id: owner.id } });
    const server = (await listServerAuditEvents(projectId)).events.find((event) => event.type === "lifecycle_changed");
    expect(server).toMatchObject({ id: local.id, summary: local.summary });

    await signInOnPage(editor);
    expect(await failure(transitionProjectLifecycle(projectId, "draft", null, `evt-${actionSeed()}`))).toMatchObject({ kind: "forbidden" });
  });

  it("sends a merged event again at its higher count, and never the events made before the epoch", async () => {
    await signInOnPage(editor);
    const epochStorage = new MapStorage();
    const epoch = Date.now() - 60_000;
    epochStorage.setItem(`zunta-audit-epoch:${projectId}`, new Date(epoch).toISOString());
    const actor = { kind: "user", id: editor.id, name: editor.email };
    const merged = { id: "evt-merge-1", at: new Date(epoch + 1000).toISOString(), actor, type: "device_moved", domain: "device", target: null, summary: "D spostato", meta: {}, coalesce: "move:d", count: 2 };
    const old = { ...merged, id: "evt-old-1", coalesce: undefined, count: undefined, at: new Date(epoch - 1000).toISOString() };
    const queue = new GovernanceUploadQueue(uploadServices(epochStorage));
    const context = { localProjectId: "local-3", cloudProjectId: projectId, userId: editor.id, canWrite: true, revisions: [], auditEvents: [merged, old], adoptRevisionNumbers: () => {} };
    queue.update(context);
    await queue.flush();
    queue.update({ ...context, auditEvents: [{ ...merged, count: 5, lastAt: new Date(Date.now() + 1000).toISOString() }, old] });
    await queue.flush();
    queue.dispose();
    const events = (await listServerAuditEvents(projectId)).events;
    expect(events.find((event) => event.id === "evt-merge-1")).toMatchObject({ count: 5, actor: { id: editor.id } });
    expect(events.find((event) => event.id === "evt-old-1")).toBeUndefined();
  });
});
