import { describe, expect, it } from "vitest";
import { deletedEntityIndices, mergeEntityLayers, mmPerUnit, normalizeEntities, normalizeImportResult, unitToMetres } from "./drawingRecord";
import { arcBounds, compressEntityRanges, entityBounds, expandEntityRanges, translateEntity } from "./entityGeometry";
import type { ArcEntity, DrawingImportResult, VectorEntity } from "./types";

const line = (x1: number, y1: number, x2: number, y2: number, layer?: string): VectorEntity => ({ kind: "line", x1, y1, x2, y2, layer });

describe("normalizeEntities", () => {
  it("moves entities spanning 1000 by 10 by (20, 20) into a 1040 by 50 drawing", () => {
    const result = normalizeEntities([line(0, 0, 1000, 0), line(500, 10, 500, 5)]);
    expect(result.width).toBe(1040);
    expect(result.height).toBe(50);
    expect(result.entities[0]).toEqual(line(20, 20, 1020, 20));
  });

  it("uses the minimum margin of 1 for a drawing 30 units wide, and the width's margin on both axes", () => {
    const result = normalizeEntities([{ kind: "circle", cx: 115, cy: -40, r: 15 }, { kind: "text", x: 100, y: 200, value: "A", height: 5, rotation: 0 }]);
    expect(result.width).toBe(32);
    expect(result.height).toBe(257);
    expect(result.entities[1]).toMatchObject({ x: 1, y: 256 });
  });

  it("yields a 100 by 100 drawing with no entities when nothing has bounds", () => {
    expect(normalizeEntities([{ kind: "spline" } as never])).toEqual({ entities: [], width: 100, height: 100 });
    expect(normalizeEntities([])).toEqual({ entities: [], width: 100, height: 100 });
  });

  it("leaves entities of an unknown kind where they were", () => {
    const odd = { kind: "spline", layer: "X" } as never;
    expect(normalizeEntities([line(10, 10, 20, 20), odd]).entities[1]).toBe(odd);
  });
});

describe("layers", () => {
  it("appends the layers entities use in first-use order, layer-less entities under 0, colours cycling by position", () => {
    const given = [{ name: "WALLS", visible: false, color: "#000000" }];
    const names = ["DOORS", "", "WALLS", "A", "B", "C", "D", "E", "F", "DOORS"];
    const layers = mergeEntityLayers(given, names.map((name) => line(0, 0, 1, 1, name || undefined)));
    expect(layers.map((layer) => layer.name)).toEqual(["WALLS", "DOORS", "0", "A", "B", "C", "D", "E", "F"]);
    expect(layers[0]).toBe(given[0]);
    expect(layers[1]).toEqual({ name: "DOORS", visible: true, color: "#f472b6" });
    expect(layers[8]?.color).toBe("#38bdf8");
  });
});

describe("normalizeImportResult", () => {
  it("makes an image drawing with its raster inline and every setting at its creation value", () => {
    const drawing = normalizeImportResult({ sourceType: "image", width: 800, height: 600, dataUrl: "data:image/png;base64,AA", mimeType: "image/png", fileName: "pianta.png" });
    expect(drawing).toMatchObject({
      name: "pianta.png",
      revision: "",
      sourceType: "image",
      bounds: { minX: 0, minY: 0, maxX: 800, maxY: 600 },
      units: "mm",
      scale: null,
      rotation: 0,
      opacity: 1,
      colorByLayer: false,
      layers: [],
      vectorEntities: [],
      rasterBackground: { dataUrl: "data:image/png;base64,AA", mimeType: "image/png", fileName: "pianta.png" },
      rasterFileId: null,
      cadEdits: null,
      importProfile: { sourceType: "image", visualMode: "normal", units: "mm", opacity: 1, monochrome: false },
    });
    expect(drawing.id).toMatch(/^drawing-[0-9a-z]+-[0-9a-z]{1,4}$/);
  });

  it("moves vector entities and merges their layers", () => {
    const drawing = normalizeImportResult({ sourceType: "dxf", vectorEntities: [line(0, 0, 1000, 10, "MURI")], layers: [], fileName: "p.dxf" });
    expect([drawing.width, drawing.height]).toEqual([1040, 50]);
    expect(drawing.layers.map((layer) => layer.name)).toEqual(["MURI"]);
  });

  it("makes a 100 by 100 DWG placeholder with no layers", () => {
    const drawing = normalizeImportResult({ sourceType: "dwg", file: new Blob(), fileName: "p.dwg" });
    expect(drawing).toMatchObject({ sourceType: "dwg", width: 100, height: 100, layers: [], vectorEntities: [], rasterBackground: null });
  });

  it("refuses a source type no importer makes, naming it", () => {
    expect(() => normalizeImportResult({ sourceType: "tiff", fileName: "x" } as unknown as DrawingImportResult)).toThrow(
      'normalizeImportResult: nessun normalizzatore per sourceType "tiff"',
    );
  });
});

describe("entity bounds", () => {
  const arc = (startAngle: number, endAngle: number): ArcEntity => ({ kind: "arc", cx: 0, cy: 0, r: 10, startAngle, endAngle });

  it.each([
    ["0 to π/2 reaches the point at π/2", arc(0, Math.PI / 2), { minX: 0, minY: 0, maxX: 10, maxY: 10 }],
    ["3π/2 to π/2 passes 0", arc((3 * Math.PI) / 2, Math.PI / 2), { minX: 0, minY: -10, maxX: 10, maxY: 10 }],
    ["π/4 to 3π/4 passes π/2 only", arc(Math.PI / 4, (3 * Math.PI) / 4), { minX: -7.0711, minY: 7.0711, maxX: 7.0711, maxY: 10 }],
    ["equal angles is its end point", arc(Math.PI / 4, Math.PI / 4), { minX: 7.0711, minY: 7.0711, maxX: 7.0711, maxY: 7.0711 }],
  ])("an arc from %s", (_name, entity, expected) => {
    const bounds = arcBounds(entity);
    for (const key of ["minX", "minY", "maxX", "maxY"] as const) expect(bounds[key]).toBeCloseTo(expected[key], 3);
  });

  it.each([
    ["polyline", { kind: "polyline", points: [{ x: 3, y: 9 }, { x: -1, y: 2 }], closed: false }, { minX: -1, minY: 2, maxX: 3, maxY: 9 }],
    ["circle", { kind: "circle", cx: 5, cy: 5, r: 2 }, { minX: 3, minY: 3, maxX: 7, maxY: 7 }],
    ["text (its insertion point)", { kind: "text", x: 4, y: 6, value: "Sala", height: 10, rotation: 30 }, { minX: 4, minY: 6, maxX: 4, maxY: 6 }],
    ["unknown kind", { kind: "hatch" }, null],
  ])("%s", (_name, entity, expected) => {
    expect(entityBounds(entity as VectorEntity)).toEqual(expected);
  });

  it("translates every kind, points included, and leaves unknown kinds alone", () => {
    expect(translateEntity({ kind: "polyline", points: [{ x: 1, y: 1 }], closed: true, layer: "A" }, 2, 3)).toEqual({ kind: "polyline", points: [{ x: 3, y: 4 }], closed: true, layer: "A" });
    expect(translateEntity({ kind: "arc", cx: 1, cy: 1, r: 1, startAngle: 0, endAngle: 1 }, 2, 3)).toMatchObject({ cx: 3, cy: 4 });
  });
});

describe("entity ranges", () => {
  it.each([
    [[7, 3, 4, 5, 9], [[3, 5], [7], [9]]],
    [[], []],
    [[2, 2, 1], [[1, 2]]],
    [[0], [[0]]],
  ])("compresses %j into %j and back", (indices, ranges) => {
    expect(compressEntityRanges(indices)).toEqual(ranges);
    expect(expandEntityRanges(ranges)).toEqual(new Set(indices));
  });

  it("expands null to an empty set", () => {
    expect(expandEntityRanges(null)).toEqual(new Set());
  });

  it("applies deletions only while they were made for the drawing's current geometry file", () => {
    const cadEdits = { geometryFileId: "geo-1", deletedEntityRanges: [[3, 5] as [number, number]] };
    expect(deletedEntityIndices({ cadEdits, geometryFileId: "geo-1" }, 10)).toEqual(new Set([3, 4, 5]));
    expect(deletedEntityIndices({ cadEdits, geometryFileId: "geo-2" }, 10)).toEqual(new Set());
    expect(deletedEntityIndices({ cadEdits, geometryFileId: null }, 10)).toEqual(new Set());
    expect(deletedEntityIndices({ cadEdits: { geometryFileId: null, deletedEntityRanges: [[1]] }, geometryFileId: null }, 10)).toEqual(new Set([1]));
  });
});

describe("units", () => {
  it.each([
    ["mm", 0.001],
    ["ft", 0.3048],
    ["yd", 1],
  ])("%s is %s metres", (unit, metres) => {
    expect(unitToMetres(unit)).toBe(metres);
  });

  it("gives millimetres per drawing unit only for a calibrated drawing", () => {
    expect(mmPerUnit({ scale: 0.05, units: "m" })).toBeCloseTo(50);
    expect(mmPerUnit({ scale: 2, units: "in" })).toBeCloseTo(50.8);
    expect(mmPerUnit({ scale: null, units: "m" })).toBeNull();
  });
});
