import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyProjectBundle } from "../model/bundle";
import { setLocalDataOwner } from "./localDataOwner";
import { installBrowserProjectStore, listProjects, loadProjectBundle } from "./projectStore";
import {
  createRecoveryCopy,
  listRecoveryCopies,
  listRecoveryCopiesDeviceWide,
  loadRecoveryCopyBundle,
  loadRecoveryCopyBundleDeviceWide,
  RECOVERY_DATABASE,
  removeRecoveryCopy,
  subscribeRecoveryCopies,
} from "./recoveryCopies";
import { restoreRecoveryCopyAsProject } from "./recoveryCopyActions";
import { readRecords, seedRecords, withFakeDatabases } from "./testing/databases";

withFakeDatabases();
afterEach(() => setLocalDataOwner(null));

describe("making a recovery copy", () => {
  it("keeps the document with its owner, counts and size, and tells the listeners", async () => {
    setLocalDataOwner("user-1");
    let told = 0;
    const stop = subscribeRecoveryCopies(() => (told += 1));
    const bundle = { ...emptyProjectBundle(), devices: [{ id: "d1" }, { id: "d2" }], connections: [{ id: "c1" }] };
    const id = await createRecoveryCopy({ projectId: "proj-1", cloudProjectId: "cloud-1", projectName: "  ", kind: "conflict-cloud", bundle, cloudRevision: 7 });
    stop();
    expect(id).toMatch(/^rec-[0-9a-z]+-[0-9a-z]{6}$/);
    expect(told).toBe(1);
    const [record] = (await readRecords(RECOVERY_DATABASE, "copies")) as Record<string, unknown>[];
    expect(record).toMatchObject({
      id,
      ownerUserId: "user-1",
      projectId: "proj-1",
      cloudProjectId: "cloud-1",
      projectName: "Progetto",
      kind: "conflict-cloud",
      cloudRevision: 7,
      note: "",
      sizeBytes: JSON.stringify(bundle).length,
      stats: { devices: 2, connections: 1 },
    });
    expect(JSON.parse(record!.bundle as string)).toEqual(bundle);
  });

  it.each<[string, () => void, object, RegExp]>([
    ["an unknown kind", () => setLocalDataOwner("user-1"), { kind: "conflict-both", bundle: {} }, /^Tipo di copia di recupero sconosciuto: conflict-both$/],
    ["no document", () => setLocalDataOwner("user-1"), { kind: "conflict-local", bundle: null }, /^Nessun contenuto da conservare\.$/],
    ["a document that is a list", () => setLocalDataOwner("user-1"), { kind: "conflict-local", bundle: [] }, /^Nessun contenuto da conservare\.$/],
    ["nobody signed in", () => setLocalDataOwner(null), { kind: "conflict-local", bundle: {} }, /^Nessun account attivo/],
  ])("refuses %s and writes nothing", async (_label, arrange, input, message) => {
    arrange();
    await expect(createRecoveryCopy({ projectId: "proj-1", ...input } as Parameters<typeof createRecoveryCopy>[0])).rejects.toThrow(message);
    expect(await readRecords(RECOVERY_DATABASE, "copies")).toEqual([]);
  });
});

describe("the account's recovery copies", () => {
  const bundleOf = (name: string) => ({ ...emptyProjectBundle(), devices: [{ id: name }] });

  it("lists, loads and removes only the signed-in account's copies, newest first, and tells the listeners", async () => {
    setLocalDataOwner("user-a");
    const a1 = await createRecoveryCopy({ projectId: "p-a", kind: "conflict-local", bundle: bundleOf("a1") });
    const a2 = await createRecoveryCopy({ projectId: "p-a2", projectName: "Villa", kind: "conflict-cloud", bundle: bundleOf("a2") });
    setLocalDataOwner("user-b");
    const b1 = await createRecoveryCopy({ projectId: "p-b", projectName: "Ufficio", kind: "conflict-local", bundle: bundleOf("b1") });

    expect((await listRecoveryCopies()).map((copy) => copy.id)).toEqual([b1]);
    expect(await loadRecoveryCopyBundle(a1)).toBeNull();
    let told = 0;
    const stop = subscribeRecoveryCopies(() => (told += 1));
    await removeRecoveryCopy(a1);
    expect(told).toBe(0);

    setLocalDataOwner("user-a");
    const mine = await listRecoveryCopies();
    expect(mine.map((copy) => [copy.id, copy.projectName])).toEqual([
      [a2, "Villa"],
      [a1, "Progetto"],
    ]);
    expect(mine[0]).not.toHaveProperty("bundle");
    expect((await listRecoveryCopies("p-a")).map((copy) => copy.id)).toEqual([a1]);
    expect((await loadRecoveryCopyBundle(a1))?.devices[0]?.id).toBe("a1");

    await removeRecoveryCopy(a1);
    stop();
    expect(told).toBe(1);
    expect((await listRecoveryCopies()).map((copy) => copy.id)).toEqual([a2]);
    expect((await listRecoveryCopiesDeviceWide()).map((copy) => copy.id).sort()).toEqual([a2, b1].sort());
    expect((await loadRecoveryCopyBundleDeviceWide(b1))?.devices[0]?.id).toBe("b1");

    setLocalDataOwner(null);
    expect(await listRecoveryCopies()).toEqual([]);
    await expect(removeRecoveryCopy(a2)).rejects.toThrow(/^Nessun account attivo/);
  });

  it("orders copies of the same time by id, and passes over a kept text that does not parse", async () => {
    setLocalDataOwner("user-a");
    const at = "2026-03-01T10:00:00.000Z";
    const copy = (id: string, createdAt: string, bundle = "{}") => ({ id, ownerUserId: "user-a", projectId: "p", cloudProjectId: null, projectName: "P", kind: "conflict-local", cloudRevision: null, note: "", createdAt, sizeBytes: 2, stats: { devices: 0, connections: 0 }, bundle });
    await seedRecords(RECOVERY_DATABASE, "copies", [copy("rec-a", at), copy("rec-c", at), copy("rec-b", "2026-03-02T00:00:00.000Z", "{broken")]);
    expect((await listRecoveryCopies()).map((record) => record.id)).toEqual(["rec-b", "rec-c", "rec-a"]);
    expect(await loadRecoveryCopyBundle("rec-b")).toBeNull();
  });
});

describe("restoring a recovery copy as a new project", () => {
  beforeEach(() => installBrowserProjectStore());

  it("gives a new, independent local project each time, named after the copy and the day", async () => {
    setLocalDataOwner("user-a");
    const kept = { ...emptyProjectBundle(), devices: [{ id: "lost-edit" }], revisions: [{ id: "rev-1" }], auditEvents: [{ id: "ae-1" }] };
    await createRecoveryCopy({ projectId: "p-1", projectName: "Hotel", kind: "conflict-local", bundle: kept });
    const [copy] = await listRecoveryCopies();
    const now = Date.parse("2026-05-04T09:30:00.000Z");
    const first = await restoreRecoveryCopyAsProject(copy!, now);
    const second = await restoreRecoveryCopyAsProject(copy!, now + 60_000);

    expect(first).not.toBe(second);
    const projects = await listProjects();
    expect(projects.map((meta) => meta.name)).toEqual(["Hotel (recupero 2026-05-04)", "Hotel (recupero 2026-05-04)"]);
    expect(projects.every((meta) => !meta.cloudProjectId)).toBe(true);
    const restored = await loadProjectBundle(first);
    expect(restored?.devices.map((device) => device.id)).toEqual(["lost-edit"]);
    expect(restored?.revisions).toEqual([]);
    expect(restored?.auditEvents.map((event) => [event.type, event.meta])).toEqual([["project_duplicated", { sourceProjectId: "p-1", sourceLifecycle: "draft" }]]);
    expect(restored?.auditEvents[0]?.id).toContain(`${now.toString(36)}-rec`);
    // The copy stays until it is deleted.
    expect(await listRecoveryCopies()).toHaveLength(1);
  });
});
