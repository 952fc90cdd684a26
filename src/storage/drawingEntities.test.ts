import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDrawingRecord } from "../drawing/drawingRecord";
import { packEntities, rememberPackedForm } from "../drawing/entityPacking";
import type { Drawing, VectorEntity } from "../drawing/types";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { issueLocalWriteGrant, setLocalDataOwner } from "./localDataOwner";
import { createProject, deleteProject, installBrowserProjectStore, loadProjectBundle, PROJECTS_DATABASE, saveProjectBundle } from "./projectStore";
import { readRecords, seedRecords, withFakeDatabases } from "./testing/databases";

withFakeDatabases();

beforeEach(() => {
  installBrowserProjectStore();
  setLocalDataOwner("user-a");
});

afterEach(() => {
  setLocalDataOwner(null);
  vi.restoreAllMocks();
});

function entities(count: number, layer = "MURI"): VectorEntity[] {
  return Array.from({ length: count }, (_, i): VectorEntity =>
    i % 3 === 0
      ? { kind: "line", layer, x1: i, y1: 0, x2: i + 1, y2: 2 }
      : i % 3 === 1
        ? { kind: "polyline", layer, points: [{ x: i, y: 1 }, { x: i, y: 3 }, { x: i + 2, y: 3 }], closed: i % 2 === 0 }
        : { kind: "text", layer: "TESTI", x: i, y: 5, value: `Stanza ${i}`, height: 2.5, rotation: 0 },
  );
}

function vectorDrawing(name: string, list: VectorEntity[]): Drawing {
  return { ...createDrawingRecord({ sourceType: "dxf", width: 500, height: 100, name, vectorEntities: list }), cadEdits: null };
}

function withDrawings(...drawings: Drawing[]): ProjectBundle {
  return { ...emptyProjectBundle(), drawings };
}

const entityRecords = () => readRecords(PROJECTS_DATABASE, "drawingEntities") as Promise<{ key: string; projectId: string }[]>;
const storedDocument = async (id: string) =>
  ((await readRecords(PROJECTS_DATABASE, "projectData")) as { id: string; data: ProjectBundle }[]).find((record) => record.id === id)!.data;

describe("drawings' entities in the local project store", () => {
  it("are saved apart from the document and reopened equal", async () => {
    const plan = vectorDrawing("pianta.dxf", entities(3000));
    const raster = createDrawingRecord({ sourceType: "image", width: 2, height: 2, name: "foto.png" });
    const id = await createProject("Uffici", withDrawings(plan, raster));

    const stored = await storedDocument(id);
    expect(stored.drawings[0]).toMatchObject({ vectorEntities: [], storedEntities: { count: 3000 } });
    expect(stored.drawings[1]).toEqual(raster);
    expect((await entityRecords()).map((record) => record.projectId)).toEqual([id]);

    const loaded = (await loadProjectBundle(id))!;
    expect(loaded.drawings).toEqual([plan, raster]);
    expect(loaded.drawings[0]).not.toHaveProperty("storedEntities");
  });

  it("writes a list only when it is a new one, and keeps only the records the document names", async () => {
    const id = await createProject("Uffici", withDrawings(vectorDrawing("a.dxf", entities(10)), vectorDrawing("b.dxf", entities(20))));
    const grant = issueLocalWriteGrant();
    const loaded = (await loadProjectBundle(id))!;
    const before = (await entityRecords()).map((record) => record.key).sort();
    expect(before).toHaveLength(2);

    // The same lists again: nothing packed or written; the document still names both.
    const packing = vi.spyOn(await import("../drawing/entityPacking"), "packEntities");
    await saveProjectBundle(id, { ...loaded, name: "Uffici 2" } as ProjectBundle, grant);
    expect(packing).not.toHaveBeenCalled();
    expect((await entityRecords()).map((record) => record.key).sort()).toEqual(before);

    // A new list for the first drawing, the second drawing gone: one new record, both old ones dropped.
    const replaced = { ...(loaded.drawings[0] as Drawing), vectorEntities: entities(5, "NUOVO") };
    await saveProjectBundle(id, withDrawings(replaced), grant);
    expect(packing).toHaveBeenCalledTimes(1);
    const after = await entityRecords();
    expect(after).toHaveLength(1);
    expect(before).not.toContain(after[0]!.key);
    expect((await loadProjectBundle(id))!.drawings[0]!.vectorEntities).toEqual(entities(5, "NUOVO"));

    await deleteProject(id);
    expect(await entityRecords()).toEqual([]);
  });

  it("stores a list made from a worker's packed form without packing it again", async () => {
    const list = entities(50);
    rememberPackedForm(list, packEntities(list));
    const packing = vi.spyOn(await import("../drawing/entityPacking"), "packEntities");
    const id = await createProject("Uffici", withDrawings(vectorDrawing("a.dxf", list)));
    expect(packing).not.toHaveBeenCalled();
    expect((await loadProjectBundle(id))!.drawings[0]!.vectorEntities).toEqual(list);
  });

  it("writes a record again when another save removed it, and loads a drawing whose record is missing without entities", async () => {
    const id = await createProject("Uffici", withDrawings(vectorDrawing("a.dxf", entities(10))));
    const loaded = (await loadProjectBundle(id))!;
    // Another tab stored the project without the drawing meanwhile.
    const otherTab = (await loadProjectBundle(id))!;
    await saveProjectBundle(id, { ...otherTab, drawings: [] }, issueLocalWriteGrant());
    expect(await entityRecords()).toEqual([]);
    await saveProjectBundle(id, loaded, issueLocalWriteGrant());
    expect((await loadProjectBundle(id))!.drawings[0]!.vectorEntities).toEqual(entities(10));

    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await seedRecords(PROJECTS_DATABASE, "projectData", [{ id, data: { ...(await storedDocument(id)), drawings: [{ ...(await storedDocument(id)).drawings[0], storedEntities: { key: "lost", count: 3 } }] } }]);
    expect((await loadProjectBundle(id))!.drawings[0]!.vectorEntities).toEqual([]);
  });

  it("still opens a project stored before its entities were kept apart, and keeps them apart from its next save", async () => {
    const oldSchema = { name: PROJECTS_DATABASE.name, stores: PROJECTS_DATABASE.stores.slice(0, 2) };
    const plan = vectorDrawing("pianta.dxf", entities(30));
    await seedRecords(oldSchema, "projects", [{ id: "proj-old", name: "Vecchio", createdAt: 1, updatedAt: 1, ownerUserId: "user-a" }]);
    await seedRecords(oldSchema, "projectData", [{ id: "proj-old", data: withDrawings(plan) }]);

    const loaded = (await loadProjectBundle("proj-old"))!;
    expect(loaded.drawings).toEqual([plan]);
    await saveProjectBundle("proj-old", loaded, issueLocalWriteGrant());
    expect((await storedDocument("proj-old")).drawings[0]).toMatchObject({ vectorEntities: [], storedEntities: { count: 30 } });
    expect((await loadProjectBundle("proj-old"))!.drawings).toEqual([plan]);
  });
});
