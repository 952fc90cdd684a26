import { beforeEach, describe, expect, it } from "vitest";
import { createDrawingRecord, deletedEntityIndices } from "../drawing/drawingRecord";
import type { Drawing, DrawingLayer } from "../drawing/types";
import { normalizeProjectBundle } from "../model/normalize";
import { hydrateCatalogStores } from "./catalogDocument";
import { beginProjectHydration, storeGenerationOf } from "./projectHydration";
import { recordStoreEvents } from "./seams.fixture";
import {
  addDrawing,
  drawingsStore,
  getDrawings,
  hideDrawingLayers,
  removeDrawing,
  replaceDrawingFile,
  resetDrawingLayerColors,
  setAllDrawingLayersVisible,
  setDrawingCadEdits,
  setDrawingCalibration,
  setDrawingColorByLayer,
  setDrawingCrop,
  setDrawingGeometryFileId,
  setDrawingLayerColorOverride,
  setDrawingLayerObstacle,
  setDrawingLayerVisible,
  setDrawingName,
  setDrawingOpacity,
  setDrawingRasterFileId,
  setDrawingRevision,
  setDrawingRotation,
  setDrawings,
} from "./drawingsStore";

const events = recordStoreEvents(drawingsStore);

function layer(name: string, fields: Partial<DrawingLayer> = {}): DrawingLayer {
  return { name, visible: true, color: "#38bdf8", ...fields };
}

function drawing(fields: Partial<Drawing> = {}): Drawing {
  return {
    ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 500, name: "Piano terra", layers: [layer("WALLS"), layer("DOORS"), layer("0")] }),
    id: "drawing-1",
    rotation: 30,
    opacity: 0.8,
    ...fields,
  };
}

const current = () => getDrawings()[0]!;

beforeEach(() => {
  beginProjectHydration("proj-drawings");
  setDrawings([drawing(), drawing({ id: "drawing-2" })]);
  events.length = 0;
});

describe("hydration", () => {
  it("replaces the list, marks the store hydrated, and marks nothing for the cloud", () => {
    const generation = beginProjectHydration("proj-other");
    const list = [drawing()];
    setDrawings(list);
    expect(getDrawings()).toBe(list);
    expect(storeGenerationOf("drawings")).toBe(generation);
    setDrawings(null);
    expect(getDrawings()).toEqual([]);
    expect(events).toEqual(["notify", "notify"]);
  });
});

describe("setters", () => {
  it.each<[string, () => void, Partial<Drawing>]>([
    ["rotation -90", () => setDrawingRotation("drawing-1", -90), { rotation: 270 }],
    ["rotation 720", () => setDrawingRotation("drawing-1", 720), { rotation: 0 }],
    ["rotation 359.5", () => setDrawingRotation("drawing-1", 359.5), { rotation: 359.5 }],
    ["opacity 1.5", () => setDrawingOpacity("drawing-1", 1.5), { opacity: 1 }],
    ["opacity -0.2", () => setDrawingOpacity("drawing-1", -0.2), { opacity: 0 }],
    ["opacity 0.4", () => setDrawingOpacity("drawing-1", 0.4), { opacity: 0.4 }],
    [
      "calibration over 100 units, 5 m",
      () => setDrawingCalibration("drawing-1", { pointA: { x: 0, y: 0 }, pointB: { x: 60, y: 80 }, realDistance: 5, unit: "m" }),
      { scale: 0.05, units: "m" },
    ],
    [
      "calibration on one point",
      () => setDrawingCalibration("drawing-1", { pointA: { x: 3, y: 3 }, pointB: { x: 3, y: 3 }, realDistance: 5, unit: "cm" }),
      { scale: null, units: "cm", calibration: { pointA: { x: 3, y: 3 }, pointB: { x: 3, y: 3 }, realDistance: 5, unit: "cm" } },
    ],
    ["name", () => setDrawingName("drawing-1", "  Piano 1 "), { name: "  Piano 1 " }],
    ["revision", () => setDrawingRevision("drawing-1", "B"), { revision: "B" }],
    ["crop", () => setDrawingCrop("drawing-1", { minX: 1, minY: 2, maxX: 3, maxY: 4 }), { crop: { minX: 1, minY: 2, maxX: 3, maxY: 4 } }],
    ["colours by layer", () => setDrawingColorByLayer("drawing-1", true), { colorByLayer: true }],
  ])("%s", (_name, act, expected) => {
    act();
    expect(current()).toMatchObject(expected);
    expect(events).toEqual(["intent:drawing:drawing-1", "dirty:drawing:drawing-1", "persist", "notify"]);
    expect(getDrawings()[1]).toEqual(drawing({ id: "drawing-2" }));
  });

  it("clearing the calibration keeps the units", () => {
    setDrawingCalibration("drawing-1", { pointA: { x: 0, y: 0 }, pointB: { x: 10, y: 0 }, realDistance: 1, unit: "ft" });
    setDrawingCalibration("drawing-1", null);
    expect(current()).toMatchObject({ calibration: null, scale: null, units: "ft" });
  });

  it.each<[string, () => void]>([
    ["an unknown id", () => setDrawingRotation("drawing-9", 90)],
    ["an unknown layer", () => setDrawingLayerVisible("drawing-1", "ROOF", false)],
    ["a layer already so", () => setDrawingLayerVisible("drawing-1", "WALLS", true)],
    ["no colour overrides to reset", () => resetDrawingLayerColors("drawing-1")],
    ["a rotation that is not a number", () => setDrawingRotation("drawing-1", Number.NaN)],
    ["replacing the file of an unknown drawing", () => replaceDrawingFile("drawing-9", drawing())],
    ["removing an unknown drawing", () => removeDrawing("drawing-9")],
  ])("changes nothing for %s", (_name, act) => {
    const before = getDrawings();
    act();
    expect(getDrawings()).toBe(before);
    expect(events).toEqual([]);
  });

  it("adds and removes with a changed and a deleted mark, and no edit intent", () => {
    const added = createDrawingRecord({ sourceType: "image", width: 10, height: 10, name: "Foto" });
    expect(addDrawing(added)).toBe(added.id);
    removeDrawing("drawing-1");
    expect(getDrawings().map((d) => d.id)).toEqual(["drawing-2", added.id]);
    expect(events).toEqual([`dirty:drawing:${added.id}`, "persist", "notify", "deleted:drawing:drawing-1", "persist", "notify"]);
  });

  it("moves inline content to files without an edit intent", () => {
    setDrawings([drawing({ rasterBackground: { dataUrl: "data:", mimeType: "image/png", fileName: "a.png" }, vectorEntities: [{ kind: "circle", cx: 0, cy: 0, r: 1 }] })]);
    events.length = 0;
    setDrawingRasterFileId("drawing-1", "file-r");
    setDrawingGeometryFileId("drawing-1", "file-g");
    expect(current()).toMatchObject({ rasterBackground: null, rasterFileId: "file-r", vectorEntities: [], geometryFileId: "file-g" });
    expect(events).toEqual(["dirty:drawing:drawing-1", "persist", "notify", "dirty:drawing:drawing-1", "persist", "notify"]);
  });
});

describe("layers", () => {
  it("changes the named layer only, keeping the others' identity", () => {
    const before = current().layers;
    setDrawingLayerVisible("drawing-1", "DOORS", false);
    setDrawingLayerObstacle("drawing-1", "WALLS", true);
    const layers = current().layers;
    expect(layers.map((l) => [l.name, l.visible, l.obstacle ?? false])).toEqual([
      ["WALLS", true, true],
      ["DOORS", false, false],
      ["0", true, false],
    ]);
    expect(layers[2]).toBe(before[2]);
  });

  it("reads an empty layer name as layer 0", () => {
    setDrawingLayerVisible("drawing-1", "", false);
    expect(current().layers[2]).toMatchObject({ name: "0", visible: false });
  });

  it("hides the listed layers, shows all, and overrides and resets colours", () => {
    hideDrawingLayers("drawing-1", ["WALLS", "0", "ROOF"]);
    expect(current().layers.map((l) => l.visible)).toEqual([false, true, false]);
    setAllDrawingLayersVisible("drawing-1", true);
    expect(current().layers.map((l) => l.visible)).toEqual([true, true, true]);
    setDrawingLayerColorOverride("drawing-1", "DOORS", "#ff0000");
    expect(current().layers[1]?.colorOverride).toBe("#ff0000");
    resetDrawingLayerColors("drawing-1");
    expect(current().layers.map((l) => l.colorOverride ?? null)).toEqual([null, null, null]);
  });
});

describe("deleted entities", () => {
  it("stores {7, 3, 4, 5, 9} as [3, 5], [7], [9] for the geometry file, and an empty set as null", () => {
    setDrawingCadEdits("drawing-1", "geo-1", new Set([7, 3, 4, 5, 9]));
    expect(current().cadEdits).toEqual({ geometryFileId: "geo-1", deletedEntityRanges: [[3, 5], [7], [9]] });
    setDrawingCadEdits("drawing-1", "geo-1", new Set());
    expect(current().cadEdits).toBeNull();
  });
});

describe("replaceDrawingFile", () => {
  it("takes the new content, keeps the user's settings and a layer colour override by name, and forgets deletions", () => {
    setDrawings([
      drawing({
        revision: "A",
        crop: { minX: 0, minY: 0, maxX: 10, maxY: 10 },
        rotation: 90,
        opacity: 0.5,
        colorByLayer: true,
        localImport: { converter: "local" },
        layers: [layer("WALLS", { colorOverride: "#123456", visible: false }), layer("OLD", { colorOverride: "#abcdef" })],
        cadEdits: { geometryFileId: "geo-old", deletedEntityRanges: [[1]] },
        geometryFileId: "geo-old",
        note: "kept",
      }),
    ]);
    const content = {
      ...createDrawingRecord({ sourceType: "svg", width: 2000, height: 1000, name: "new.svg", layers: [layer("WALLS"), layer("NEW")] }),
      geometryFileId: undefined,
      sourceFileId: "src-1",
    } as unknown as Drawing;
    replaceDrawingFile("drawing-1", content);
    expect(current()).toMatchObject({
      id: "drawing-1",
      name: "Piano terra",
      revision: "A",
      rotation: 90,
      opacity: 0.5,
      colorByLayer: true,
      localImport: { converter: "local" },
      note: "kept",
      sourceType: "svg",
      width: 2000,
      height: 1000,
      bounds: { minX: 0, minY: 0, maxX: 2000, maxY: 1000 },
      geometryFileId: null,
      sourceFileId: "src-1",
      cadEdits: null,
      importProfile: content.importProfile,
    });
    expect(current().layers).toEqual([layer("WALLS", { colorOverride: "#123456" }), layer("NEW", { colorOverride: null })]);
    expect(events.slice(-4)).toEqual(["intent:drawing:drawing-1", "dirty:drawing:drawing-1", "persist", "notify"]);
  });
});

describe("a stored drawing from an older document", () => {
  // No layers, no entity list, a deletion range far past anything the drawing holds.
  const stored = { id: "old-1", name: "Vecchio", sourceType: "dxf", width: 10, height: 10, geometryFileId: null, cadEdits: { geometryFileId: null, deletedEntityRanges: [[0, 1e12]] } };

  beforeEach(() => {
    beginProjectHydration("proj-old");
    hydrateCatalogStores(normalizeProjectBundle({ drawings: [stored] }));
    events.length = 0;
  });

  it.each<[string, () => void, unknown]>([
    ["a layer's visibility", () => setDrawingLayerVisible("old-1", "WALLS", false), []],
    ["a layer's obstacle flag", () => setDrawingLayerObstacle("old-1", "WALLS", true), []],
    ["every layer's visibility", () => setAllDrawingLayersVisible("old-1", false), []],
    ["a layer's colour", () => setDrawingLayerColorOverride("old-1", "WALLS", "#ff0000"), []],
    ["the colours' reset", () => resetDrawingLayerColors("old-1"), []],
    ["hiding layers", () => hideDrawingLayers("old-1", ["WALLS"]), []],
    ["new content", () => replaceDrawingFile("old-1", drawing()), [layer("WALLS", { colorOverride: null }), layer("DOORS", { colorOverride: null }), layer("0", { colorOverride: null })]],
  ])("loads with empty lists and takes %s", (_name, act, layers) => {
    expect(current()).toMatchObject({ layers: [], vectorEntities: [], cadEdits: { deletedEntityRanges: [] } });
    act();
    expect(current().layers).toEqual(layers);
  });

  it("reads a damaged range that reaches a reader only up to the entities it holds", () => {
    const damaged = { geometryFileId: "geo-1", cadEdits: { geometryFileId: "geo-1", deletedEntityRanges: [[2, 1e12]] as [number, number][] } };
    expect(deletedEntityIndices(damaged, 5)).toEqual(new Set([2, 3, 4]));
  });
});
