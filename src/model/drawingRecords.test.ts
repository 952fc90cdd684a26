import { describe, expect, it } from "vitest";
import { normalizeProjectBundle } from "./normalize";

const line = { kind: "line", x1: 0, y1: 0, x2: 1, y2: 1 };
const inline = (ranges: unknown) => ({ id: "d", layers: [], vectorEntities: [line, line, line, line], geometryFileId: null, cadEdits: { geometryFileId: null, deletedEntityRanges: ranges } });
const inFile = (ranges: unknown) => ({ id: "d", layers: [], vectorEntities: [], geometryFileId: "geo-1", cadEdits: { geometryFileId: "geo-1", deletedEntityRanges: ranges } });
const loaded = (drawing: unknown) => normalizeProjectBundle({ drawings: [drawing] }).drawings[0]!;

describe("stored drawings on load", () => {
  it("gives a drawing without layers or entities empty lists, dropping entries that are not records", () => {
    expect(loaded({ id: "d", name: "Piano" })).toMatchObject({ id: "d", name: "Piano", layers: [], vectorEntities: [] });
    expect(loaded({ id: "d", layers: [null, { name: "A" }], vectorEntities: "x", cadEdits: "x" })).toMatchObject({ layers: [{ name: "A" }], vectorEntities: [], cadEdits: null });
  });

  it.each<[string, (ranges: unknown) => object, unknown, unknown]>([
    ["a range past the inline entities", inline, [[1, 2], [0, 1e12]], [[1, 2]]],
    ["a range ending at the last inline entity", inline, [[0], [2, 3]], [[0], [2, 3]]],
    ["a reversed pair", inline, [[2, 1], [3]], [[3]]],
    ["fractions, negatives, texts and empty ranges", inline, [[0.5], [-1, 2], ["1"], [], [1, 2, 3], null, [2]], [[2]]],
    ["overlapping and descending ranges", inline, [[1, 2], [2, 3], [0]], [[1, 2]]],
    ["ranges that are not a list", inline, { 0: [1] }, []],
    ["a huge range into a geometry file, counted by its reader", inFile, [[0, 1e12], [1e13]], [[0, 1e12], [1e13]]],
    ["a non-integer bound into a geometry file", inFile, [[0, Infinity], [5]], [[5]]],
  ])("keeps only the sound ranges of %s", (_name, make, ranges, kept) => {
    expect((loaded(make(ranges)) as { cadEdits: { deletedEntityRanges: unknown } }).cadEdits.deletedEntityRanges).toEqual(kept);
  });

  it("keeps valid drawings, and their lists, as the same objects", () => {
    const drawings = [inline([[0, 1], [3]]), inFile([[7]]), { id: "old", layers: [{ name: "0" }], vectorEntities: [], cadEdits: null }];
    const bundle = normalizeProjectBundle({ drawings });
    expect(bundle.drawings).toBe(drawings);
  });
});
