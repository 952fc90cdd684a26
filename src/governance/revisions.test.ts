import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCurrentActor } from "../audit/actor";
import { CloudError } from "../cloud/cloudError";
import { createProjectApi } from "../project/api";
import { testStore } from "../project/project.fixture";
import { buildProjectBundle } from "../provider/projectBundle";
import { REVISIONS_DATABASE, listRevisionSnapshotIds } from "../storage/revisionSnapshots";
import { seedRecords, withFakeDatabases } from "../storage/testing/databases";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { installStoreSeams } from "../stores/seams";
import { zoneStore } from "../stores/zoneStore";
import { createRevision, loadSnapshotForRevision, restoreRevision, shareRevision } from "./revisions";
import { sharingStateOf } from "./sharing";

const cloud = vi.hoisted(() => ({
  createRevisionSnapshot: vi.fn(),
  getRevisionSnapshot: vi.fn(),
}));
vi.mock("../cloud/governance", () => cloud);

withFakeDatabases();

beforeEach(() => {
  setCurrentActor({ kind: "user", id: "u-1", name: "Ada" });
  cloud.createRevisionSnapshot.mockReset();
  cloud.getRevisionSnapshot.mockReset();
  hydrateCatalogStores({ zones: [{ id: "zone-a", name: "Sala" }] });
});
afterEach(() => setCurrentActor(null));

function openProject(accessRole = "owner") {
  const { store } = testStore({ accessRole });
  const api = createProjectApi(store);
  const create = (name: string, cloudProjectId: string | null = null) =>
    createRevision({
      projectId: "p1",
      cloudProjectId,
      revisions: store.getState().revisions,
      lifecycleState: store.getState().lifecycle.state,
      name,
      document: buildProjectBundle(store.getState()),
      addRevision: api.addRevision,
      adoptRevisionNumbers: api.adoptRevisionNumbers,
    });
  const restore = (target: { id: string; number: number }, extra: Partial<Parameters<typeof restoreRevision>[0]> = {}) =>
    restoreRevision({
      projectId: "p1",
      target,
      revisions: store.getState().revisions,
      lifecycleState: store.getState().lifecycle.state,
      document: buildProjectBundle(store.getState()),
      restoreRevisionAction: api.restoreRevision,
      canRestore: () => store.can("revision.restore"),
      ...extra,
    });
  const deviceLabel = (id: string) => store.getState().devices.find((device) => device.id === id)?.label;
  return { store, api, create, restore, deviceLabel };
}

describe("creating revisions", () => {
  it("stores the snapshot, records the event with the revision's event id, and adopts a differing server number", async () => {
    const { store, create } = openProject();
    cloud.createRevisionSnapshot.mockResolvedValueOnce({ display_number: 4 });
    const revision = await create("Gara", "cloud-1");
    expect(revision.number).toBe(1);
    expect(store.getState().revisions.map((entry) => [entry.id, entry.number])).toEqual([[revision.id, 4]]);
    const [, sent, snapshot] = cloud.createRevisionSnapshot.mock.calls[0]!;
    expect(sent).toMatchObject({ id: revision.id, auditEventId: revision.auditEventId });
    expect(Object.keys(snapshot as object)).not.toContain("auditEvents");
    expect(store.getState().auditEvents.at(-1)).toMatchObject({ id: revision.auditEventId, type: "revision_created", summary: "Revisione creata: R1 — Gara" });
    expect(await listRevisionSnapshotIds("p1")).toEqual(new Set([revision.id]));
    expect(sharingStateOf(revision.id).state).toBe("shared");
  });

  it("keeps a revision whose share failed, marked failed with the message", async () => {
    const { store, create } = openProject();
    cloud.createRevisionSnapshot.mockRejectedValueOnce(new CloudError("Impossibile contattare il server", "network"));
    const revision = await create("Offline", "cloud-1");
    expect(store.getState().revisions).toHaveLength(1);
    expect(sharingStateOf(revision.id)).toEqual({ state: "failed", message: "Impossibile contattare il server" });
    expect(await shareRevision({ projectId: "p1", cloudProjectId: null, revision })).toBe(false);
  });
});

describe("restoring revisions", () => {
  it("restores R2 when R5 is the newest: checkpoint R6, R2's content, current stage, six revisions, no undo", async () => {
    const { store, api, create, restore, deviceLabel } = openProject();
    await create("R1");
    api.renameDevice("cam1", "Camera R2");
    const r2 = await create("R2");
    const labelAtR2 = deviceLabel("cam1");
    for (const name of ["R3", "R4", "R5"]) {
      api.renameDevice("cam1", `Camera ${name}`);
      await create(name);
    }
    zoneStore.add({ id: "zone-late", name: "Dopo" });
    api.setLifecycle("installation");
    const marks: string[] = [];
    const undo = installStoreSeams({ markEntityDirty: (ref) => marks.push(`dirty ${ref.type}:${ref.id}`), markEntityDeleted: (ref) => marks.push(`deleted ${ref.type}:${ref.id}`) });

    const checkpoint = await restore(r2).finally(undo);

    expect(checkpoint).toMatchObject({ number: 6, kind: "pre_restore", name: "Prima del ripristino di R2", restoredFrom: r2.id, lifecycleState: "installation" });
    const state = store.getState();
    expect(deviceLabel("cam1")).toBe(labelAtR2);
    expect(state.lifecycle.state).toBe("installation");
    expect(state.revisions.map((revision) => revision.number)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(state.auditEvents.slice(-2).map((event) => [event.type, event.id])).toEqual([
      ["revision_checkpoint", checkpoint.auditEventId],
      ["revision_restored", checkpoint.auditEventId!.slice(0, -1)],
    ]);
    expect(store.canUndo()).toBe(false);
    expect(zoneStore.get().map((zone) => zone.id)).toEqual(["zone-a"]);
    expect(marks).toEqual(expect.arrayContaining(["deleted zone:zone-late", "dirty zone:zone-a"]));
  });

  it.each([
    ["offline, the checkpoint cannot be shared", "offline"],
    ["the project closes during the share", "closed"],
    ["the role is lost during the share", "role"],
  ])("changes nothing when %s", async (_name, mode) => {
    const { store, api, create, restore } = openProject();
    cloud.createRevisionSnapshot.mockResolvedValue({ display_number: 1 });
    const r1 = await create("R1", "cloud-1");
    api.renameDevice("cam1", "Dopo");
    zoneStore.add({ id: "zone-late", name: "Dopo" });
    let open = true;
    cloud.createRevisionSnapshot.mockImplementationOnce(async () => {
      if (mode === "offline") throw new CloudError("rete", "network");
      if (mode === "closed") open = false;
      if (mode === "role") store.setAccessRole("viewer");
      return { display_number: 2 };
    });
    const before = store.getState();
    const message =
      mode === "offline"
        ? "Il checkpoint prima del ripristino non è stato salvato nel cloud: ripristino annullato (riprova quando la connessione è disponibile)."
        : "Ripristino non riuscito.";
    await expect(restore(r1, { cloudProjectId: "cloud-1", stillOpen: () => open })).rejects.toThrow(message);
    expect(store.getState()).toBe(before);
    expect(zoneStore.get().map((zone) => zone.id)).toEqual(["zone-a", "zone-late"]);
    expect((await listRevisionSnapshotIds("p1")).size).toBe(2);
  });

  it("refuses a role without the restore right, and a snapshot missing here and on the server", async () => {
    const { create, restore } = openProject("editor");
    const r1 = await create("R1");
    await expect(restore(r1)).rejects.toThrow("Il tuo ruolo non consente di ripristinare una revisione.");
    const owner = openProject();
    cloud.getRevisionSnapshot.mockResolvedValue(null);
    await expect(owner.restore({ id: "rev-gone", number: 9 }, { cloudProjectId: "cloud-1" })).rejects.toThrow(
      "Istantanea della revisione non disponibile (né su questo dispositivo né nel cloud).",
    );
    await expect(owner.restore({ id: "rev-gone", number: 9 })).rejects.toThrow("Istantanea della revisione non disponibile su questo dispositivo.");
  });
});

describe("loading snapshots", () => {
  const newer = "Revisione creata con una versione più recente di Zunta: aggiorna l’app per aprirla.";

  it("refuses a snapshot of a newer schema, stored here or on the server", async () => {
    await seedRecords(REVISIONS_DATABASE, "snapshots", [{ revisionId: "rev-2", projectId: "p1", schemaVersion: 2, json: "{}", storedAt: 0 }]);
    await expect(loadSnapshotForRevision("p1", "rev-2", null)).rejects.toThrow(newer);
    cloud.getRevisionSnapshot.mockResolvedValue({ snapshot: {}, schemaVersion: 2 });
    await expect(loadSnapshotForRevision("p1", "rev-3", "cloud-1")).rejects.toThrow(newer);
  });

  it("keeps a server snapshot locally once loaded", async () => {
    cloud.getRevisionSnapshot.mockResolvedValue({ snapshot: { devices: [{ id: "d" }] }, schemaVersion: 1 });
    expect(await loadSnapshotForRevision("p1", "rev-s", "cloud-1")).toEqual({ devices: [{ id: "d" }] });
    expect(await listRevisionSnapshotIds("p1")).toEqual(new Set(["rev-s"]));
    expect(await loadSnapshotForRevision("p1", "rev-s", null)).toEqual({ devices: [{ id: "d" }] });
  });
});
