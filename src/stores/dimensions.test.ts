import { describe, expect, it } from "vitest";
import { applyDimensionChanges, getDimensions, newDimensionId, setDimensions } from "./dimensionStore";
import {
  dimensionGeometry,
  dimensionKindFromClicks,
  dimensionOffsetAt,
  dimensionText,
  normalizeDimension,
  type DimensionRecord,
} from "./dimensions";
import { beginProjectHydration } from "./projectHydration";

const base = { id: "dim-1", drawingId: "d1", kind: "aligned", a: { x: 0, y: 0 }, b: { x: 30, y: 40 }, offset: 0, unit: "mm", precision: 0, text: null };

function dimension(fields: Partial<DimensionRecord> = {}): DimensionRecord {
  return { ...base, ...fields } as DimensionRecord;
}

describe("dimension normalisation", () => {
  it("keeps a valid record as the same object", () => {
    const valid = dimension();
    expect(normalizeDimension(valid)).toBe(valid);
  });

  it.each([
    ["precision 5", { precision: 5 }, { precision: 0 }],
    ["precision 1.5", { precision: 1.5 }, { precision: 0 }],
    ["unit in", { unit: "in" }, { unit: "mm" }],
    ["an unknown kind", { kind: "linear" }, { kind: "aligned" }],
    ["a blank text", { text: "  " }, { text: null }],
    ["a drawing id that is not text", { drawingId: 7 }, { drawingId: null }],
    ["no offset", { offset: undefined }, { offset: 0 }],
    ["an infinite offset", { offset: Infinity }, { offset: 0 }],
  ])("corrects %s", (_name, fields, expected) => {
    expect(normalizeDimension({ ...base, ...fields })).toEqual({ ...base, ...expected });
  });

  it.each([
    ["no b", { b: undefined }],
    ["an a with a text coordinate", { a: { x: "1", y: 0 } }],
    ["an empty id", { id: "" }],
    ["a numeric id", { id: 3 }],
  ])("drops a record with %s", (_name, fields) => {
    expect(normalizeDimension({ ...base, ...fields })).toBeNull();
  });

  it("normalises on hydration and on upserts, dropping invalid records", () => {
    beginProjectHydration("proj-dim");
    setDimensions([dimension({ id: "dim-a", unit: "km" as never }), { id: "dim-bad" } as never]);
    expect(getDimensions()).toEqual([dimension({ id: "dim-a" })]);
    const id = newDimensionId();
    expect(id).toMatch(/^dim-/);
    applyDimensionChanges({ upserts: [dimension({ id, precision: 9 }), { id: "dim-bad" } as never], deletes: [] });
    expect(getDimensions().map((d) => [d.id, d.precision])).toEqual([
      ["dim-a", 0],
      [id, 0],
    ]);
  });
});

describe("dimension text", () => {
  it.each([
    ["aligned, no scale", {}, null, "50 u"],
    ["horizontal, no scale", { kind: "horizontal" }, null, "30 u"],
    ["vertical with two decimals", { kind: "vertical", precision: 2 }, null, "40,00 u"],
    ["calibrated, in centimetres", { unit: "cm", precision: 1 }, 2, "10,0 cm"],
    ["calibrated, in metres", { unit: "m", precision: 3 }, 25, "1,250 m"],
    ["a text with <> in the middle", { text: "L=<> circa" }, null, "L=50 u circa"],
    ["a text with <> twice", { text: "<>/<>" }, 1, "50 mm/50 mm"],
    ["a text of its own", { text: "vedi nota" }, 1, "vedi nota"],
  ])("%s", (_name, fields, mmPerUnit, expected) => {
    expect(dimensionText(dimension(fields as Partial<DimensionRecord>), mmPerUnit, "it-IT")).toBe(expected);
  });
});

describe("dimension geometry", () => {
  it.each([
    ["horizontal: above the higher point", { kind: "horizontal", a: { x: 0, y: 10 }, b: { x: 20, y: 5 }, offset: 3 }, { x: 0, y: 2 }, { x: 20, y: 2 }, 0],
    ["vertical: right of the rightmost point", { kind: "vertical", a: { x: 4, y: 20 }, b: { x: 0, y: 0 }, offset: 2 }, { x: 6, y: 20 }, { x: 6, y: 0 }, 90],
    ["aligned: shifted along the normal", { kind: "aligned", a: { x: 0, y: 0 }, b: { x: 10, y: 0 }, offset: 5 }, { x: 0, y: -5 }, { x: 10, y: -5 }, 0],
    ["aligned right to left: text not upside down", { kind: "aligned", a: { x: 10, y: 0 }, b: { x: 0, y: 0 }, offset: 5 }, { x: 10, y: 5 }, { x: 0, y: 5 }, 0],
  ])("%s", (_name, fields, start, end, angle) => {
    const geometry = dimensionGeometry(dimension(fields as Partial<DimensionRecord>));
    expect(geometry.start).toEqual(start);
    expect(geometry.end).toEqual(end);
    expect(geometry.textAt).toEqual({ x: (start.x + end.x) / 2, y: (start.y + end.y) / 2 });
    expect(geometry.textAngle).toBeCloseTo(angle);
  });

  it("gives back the offset under the pointer for every kind", () => {
    for (const kind of ["horizontal", "vertical", "aligned"] as const) {
      const d = dimension({ kind, a: { x: 2, y: 3 }, b: { x: 12, y: 8 } });
      const pointer = { x: 20, y: -7 };
      const offset = dimensionOffsetAt(d, pointer);
      const { start, normal } = dimensionGeometry({ ...d, offset });
      // The line passes through the pointer: no distance along the normal.
      expect((pointer.x - start.x) * normal.x + (pointer.y - start.y) * normal.y).toBeCloseTo(0);
    }
  });

  it.each([
    [{ x: 5, y: 50 }, undefined, "horizontal"],
    [{ x: 50, y: 5 }, undefined, "vertical"],
    [{ x: 50, y: 50 }, undefined, "aligned"],
    [{ x: 5, y: 50 }, "aligned", "aligned"],
  ] as const)("three clicks ending at %o (forced %s) make a %s dimension", (pointer, forced, kind) => {
    expect(dimensionKindFromClicks({ x: 10, y: 0 }, { x: 0, y: 10 }, pointer, forced)).toBe(kind);
  });
});
