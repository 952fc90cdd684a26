import { describe, expect, it } from "vitest";
import type { DrawingLayer, VectorEntity } from "../drawing/types";
import { layerStatistics, pendingLayerStatistics, selectedEntityLayer } from "./layerStats";

const layer = (name: string, fields: Partial<DrawingLayer> = {}): DrawingLayer => ({ name, visible: true, color: "#38bdf8", ...fields });
const line = (layerName: string | undefined, x1: number, y1: number, x2: number, y2: number): VectorEntity => ({ kind: "line", layer: layerName, x1, y1, x2, y2 });
const text = (layerName: string, x: number, y: number): VectorEntity => ({ kind: "text", layer: layerName, x, y, value: "Sala riunioni lunghissima", height: 500, rotation: 0 });

const byName = (stats: ReturnType<typeof layerStatistics>) => Object.fromEntries(stats.layers.map((entry) => [entry.name, entry]));

describe("layer statistics", () => {
  it("finds nothing to clean on layers in one area, a text counting at its insertion point", () => {
    const stats = layerStatistics(
      [layer("MURI"), layer("PORTE")],
      [line("MURI", 0, 0, 100, 0), line("MURI", 0, 0, 0, 80), line("PORTE", 10, 10, 20, 20), text("PORTE", 90, 70)],
    );
    expect(stats.dominant).toBe("MURI");
    expect(stats.cleanup).toEqual([]);
    expect(stats.layers.map((entry) => [entry.name, entry.count, entry.empty, entry.outlier])).toEqual([
      ["MURI", 2, false, false],
      ["PORTE", 2, false, false],
    ]);
    // The text's box is its insertion point, not its (huge) drawn extent.
    expect(byName(stats).PORTE!.bounds).toEqual({ minX: 10, minY: 10, maxX: 90, maxY: 70 });
  });

  it("lists a layer only the entities name as visible with no colour, and counts layer-less entities on 0", () => {
    const stats = layerStatistics([layer("MURI", { visible: false, colorOverride: "#ff0000", obstacle: true })], [line("MURI", 0, 0, 10, 10), line("TESTI", 1, 1, 2, 2), line(undefined, 3, 3, 4, 4), line("", 5, 5, 6, 6)]);
    const named = byName(stats);
    expect(stats.layers.map((entry) => entry.name)).toEqual(["MURI", "TESTI", "0"]);
    expect(named.TESTI).toMatchObject({ visible: true, color: "", colorOverride: null, obstacle: false, count: 1 });
    expect(named["0"]!.count).toBe(2);
    expect(named.MURI).toMatchObject({ visible: false, colorOverride: "#ff0000", obstacle: true });
  });

  it("marks empty and far-away layers for the clean-up and still lists them", () => {
    const walls = [line("MURI", 0, 0, 100, 0), line("MURI", 100, 0, 100, 100), line("MURI", 0, 0, 0, 100)];
    const stats = layerStatistics([layer("MURI"), layer("VUOTO"), layer("LONTANO"), layer("VICINO")], [...walls, line("LONTANO", 5000, 5000, 5010, 5010), line("VICINO", 150, 150, 160, 160)]);
    const named = byName(stats);
    expect(named.VUOTO).toMatchObject({ count: 0, empty: true, outlier: false, bounds: null });
    expect(named.LONTANO).toMatchObject({ count: 1, empty: false, outlier: true });
    // Union diagonal 160·√2 ≈ 226 is below 2.5 × 100·√2 ≈ 354.
    expect(named.VICINO!.outlier).toBe(false);
    expect(stats.cleanup).toEqual(["VUOTO", "LONTANO"]);
  });

  it("takes the first of equally large layers as dominant and flags nothing when its diagonal is 0", () => {
    const stats = layerStatistics([layer("A"), layer("B")], [line("A", 0, 0, 0, 0), line("B", 900, 900, 900, 900)]);
    expect(stats.dominant).toBe("A");
    expect(stats.cleanup).toEqual([]);
  });

  it("does not count deleted entities, so a layer whose entities are all deleted is empty", () => {
    const stats = layerStatistics([layer("MURI"), layer("NOTE")], [line("MURI", 0, 0, 100, 100), line("NOTE", 5000, 5000, 5001, 5001), line("MURI", 0, 0, 10, 10)], new Set([1, 2]));
    const named = byName(stats);
    expect(named.MURI!.count).toBe(1);
    expect(named.NOTE).toMatchObject({ count: 0, empty: true, outlier: false });
    expect(stats.cleanup).toEqual(["NOTE"]);
  });

  it("grows past its first allocation with many entity-only layers", () => {
    const entities = Array.from({ length: 40 }, (_, i) => line(`L${i}`, i, i, i + 1, i + 1));
    const stats = layerStatistics([], entities);
    expect(stats.layers).toHaveLength(40);
    expect(stats.layers[39]).toMatchObject({ name: "L39", count: 1, bounds: { minX: 39, minY: 39, maxX: 40, maxY: 40 } });
  });

  it("lists a loading drawing's layers with nothing to clean, where counting no entities would empty them all", () => {
    const layers = [layer("MURI", { visible: false }), layer("VUOTO"), layer("MURI")];
    expect(layerStatistics(layers, []).cleanup).toEqual(["MURI", "VUOTO"]);
    const pending = pendingLayerStatistics(layers);
    expect(pending).toMatchObject({ pending: true, dominant: null, cleanup: [] });
    expect(pending.layers.map((entry) => [entry.name, entry.visible, entry.empty, entry.outlier])).toEqual([
      ["MURI", false, false, false],
      ["VUOTO", true, false, false],
    ]);
  });
});

describe("the selected entities' layer", () => {
  const entities = [line("MURI", 0, 0, 1, 1), line("MURI", 0, 0, 2, 2), line(undefined, 0, 0, 3, 3), line("PORTE", 0, 0, 4, 4)];
  it.each([
    [[0, 1], "MURI"],
    [[2], "0"],
    [[0, 3], null],
    [[], null],
  ])("%j → %s", (selected, expected) => {
    expect(selectedEntityLayer(entities, new Set(selected))).toBe(expected);
  });
});
