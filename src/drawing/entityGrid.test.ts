import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  buildEntityGrid,
  entityDistance,
  entityInRect,
  findEntityClusters,
  forEachEntryInRect,
  measureTextEntity,
  pickEntityAt,
  pickEntityInGrid,
  primaryCluster,
  queryEntityGrid,
  segmentsMeet,
  selectEntitiesInRect,
  selectEntityIndicesInGrid,
  selectTextsInRect,
  setTextMeasuringContext,
  textDistance,
  type SelectionMode,
} from "./entityGrid";
import type { Bounds, TextEntity, VectorEntity } from "./types";

const line = (x1: number, y1: number, x2: number, y2: number, layer = "0"): VectorEntity => ({ kind: "line", layer, x1, y1, x2, y2 });
const rect = (minX: number, minY: number, maxX: number, maxY: number): Bounds => ({ minX, minY, maxX, maxY });

// Every character 0.6 em wide, 0.75 em above the baseline and 0.25 below, at the measuring size.
beforeAll(() =>
  setTextMeasuringContext({
    font: "",
    measureText: (text: string) => ({ width: text.length * 60, fontBoundingBoxAscent: 75, fontBoundingBoxDescent: 25 }),
  }),
);
afterAll(() => setTextMeasuringContext(null));

describe("clusters", () => {
  // `count` lines across a square of side `size` at (x, y), close enough to touch neighbouring cells.
  const clump = (count: number, x: number, y: number, size: number) =>
    Array.from({ length: count }, (_, i) => line(x, y + (i * size) / count, x + size, y + (i * size) / count));

  it.each([
    [95, "second"],
    [85, "first"],
  ])("with 100 and %i entities, the %s is primary (the second is smaller on its diagonal)", (second, winner) => {
    const entities = [...clump(100, 0, 0, 300), ...clump(second, 700, 700, 150)];
    const clusters = findEntityClusters(entities, 1000, 1000);
    expect(clusters.map((cluster) => cluster.entityCount)).toEqual([100, second]);
    const primary = primaryCluster(entities, 1000, 1000)!;
    expect(primary.clusterCount).toBe(2);
    expect(primary.entityCount).toBe(winner === "second" ? second : 100);
    expect(primary.bounds.minX).toBe(winner === "second" ? 700 : 0);
  });

  it("finds none without entities or without a size", () => {
    expect(findEntityClusters([], 10, 10)).toEqual([]);
    expect(primaryCluster([line(0, 0, 1, 1)], 0, 10)).toBeNull();
  });
});

describe("distances and picks", () => {
  it("measures a circle from its centre as r, and does not pick it with a tolerance below r", () => {
    const circle: VectorEntity = { kind: "circle", cx: 10, cy: 10, r: 5 };
    expect(entityDistance(circle, 10, 10)).toBe(5);
    expect(pickEntityAt([circle], 10, 10, 4.9)).toBeNull();
    expect(pickEntityAt([circle], 10, 10, 5)).toMatchObject({ layer: "0", entityKind: "circle", distance: 5, index: 0 });
  });

  it("measures an arc off its sweep to its nearer end, and keeps the earlier entity on equal distances", () => {
    const arc: VectorEntity = { kind: "arc", cx: 0, cy: 0, r: 10, startAngle: 0, endAngle: Math.PI / 2 };
    expect(entityDistance(arc, 0, 12)).toBe(2);
    expect(entityDistance(arc, -10, 0)).toBeCloseTo(Math.hypot(10, 10), 9);
    const twins = [line(0, 0, 10, 0, "A"), line(0, 2, 10, 2, "B")];
    expect(pickEntityAt(twins, 5, 1, 3)?.layer).toBe("A");
    expect(pickEntityAt(twins, 5, 1, 3, new Set(["B"]))?.layer).toBe("B");
    expect(pickEntityAt([{ kind: "polyline", points: [{ x: 0, y: 0 }], closed: false }], 0, 0, 1)).toBeNull();
  });

  it("finds a point inside a rotated text's box at distance 0", () => {
    const text: TextEntity = { kind: "text", x: 0, y: 0, value: "abcd", height: 10, rotation: 90 };
    expect(measureTextEntity(text)).toEqual({ width: 24, ascent: 7.5, descent: 2.5 });
    // Turned 90° clockwise (Y downward), the box runs down from the insertion point.
    expect(textDistance(text, 0, 12)).toBe(0);
    expect(textDistance(text, 0, -3)).toBeCloseTo(3, 9);
  });
});

describe("area selection", () => {
  const box = rect(0, 0, 10, 10);

  it.each<[string, VectorEntity, boolean, boolean]>([
    ["a line crossing with both ends outside", line(-5, 5, 15, 5), false, true],
    ["a line inside", line(1, 1, 9, 9), true, true],
    ["a line ending on an edge", line(-5, 5, 0, 5), false, true],
    ["a line along an edge, collinear", line(2, 0, 8, 0), true, true],
    ["a line collinear with an edge, beyond it", line(11, 0, 20, 0), false, false],
    ["a circle enclosing the rectangle", { kind: "circle", cx: 5, cy: 5, r: 20 }, false, false],
    ["a circle crossing an edge", { kind: "circle", cx: 0, cy: 5, r: 2 }, false, true],
    ["a circle inside", { kind: "circle", cx: 5, cy: 5, r: 2 }, true, true],
    ["an arc whose circle crosses only off its sweep", { kind: "arc", cx: 0, cy: 5, r: 2, startAngle: Math.PI / 2 + 0.3, endAngle: (3 * Math.PI) / 2 - 0.3 }, false, false],
    ["an arc crossing an edge on its sweep", { kind: "arc", cx: 0, cy: 5, r: 2, startAngle: -Math.PI / 2 - 0.3, endAngle: Math.PI / 2 + 0.3 }, false, true],
    ["a closed polyline around the rectangle", { kind: "polyline", points: [{ x: -1, y: -1 }, { x: 11, y: -1 }, { x: 11, y: 11 }], closed: true }, false, true],
    ["a text", { kind: "text", x: 1, y: 1, value: "x", height: 1, rotation: 0 }, false, false],
  ])("%s: window %s, crossing %s", (_name, entity, window, crossing) => {
    expect(entityInRect(entity, box, "window")).toBe(window);
    expect(entityInRect(entity, box, "crossing")).toBe(crossing);
  });

  it("meets touching and collinear segments", () => {
    const p = (x: number, y: number) => ({ x, y });
    expect(segmentsMeet(p(0, 0), p(10, 0), p(10, 0), p(10, 5))).toBe(true);
    expect(segmentsMeet(p(0, 0), p(10, 0), p(5, 0), p(15, 0))).toBe(true);
    expect(segmentsMeet(p(0, 0), p(10, 0), p(11, 0), p(15, 0))).toBe(false);
    expect(segmentsMeet(p(0, 0), p(10, 0), p(5, 1), p(5, 5))).toBe(false);
  });

  it("selects a text whose box only overlaps the rectangle's corner in crossing mode only", () => {
    const text: TextEntity = { kind: "text", layer: "T", x: 9, y: 11, value: "abcd", height: 10, rotation: 0 };
    expect(selectTextsInRect([text], box, "crossing")).toEqual([text]);
    expect(selectTextsInRect([text], box, "window")).toEqual([]);
    expect(selectTextsInRect([text], box, "crossing", new Set(["0"]))).toEqual([]);
  });
});

describe("the grid against brute force", () => {
  function seeded(seed: number) {
    let state = seed;
    return () => {
      state = (state * 1664525 + 1013904223) % 4294967296;
      return state / 4294967296;
    };
  }

  function plan(count: number, outlier: boolean): { entities: VectorEntity[]; width: number; height: number } {
    const random = seeded(7);
    const entities: VectorEntity[] = [];
    for (let i = 0; i < count; i += 1) {
      const x = random() * 1000;
      const y = random() * 800;
      const layer = `L${i % 5}`;
      switch (i % 4) {
        case 0:
          entities.push(line(x, y, x + random() * 30, y + random() * 30, layer));
          break;
        case 1:
          entities.push({ kind: "circle", layer, cx: x, cy: y, r: random() * 10 });
          break;
        case 2:
          entities.push({ kind: "arc", layer, cx: x, cy: y, r: random() * 15, startAngle: random() * 6, endAngle: random() * 6 });
          break;
        default:
          entities.push({ kind: "polyline", layer, points: [{ x, y }, { x: x + 10, y }, { x: x + 10, y: y + 10 }], closed: random() > 0.5 });
      }
    }
    entities.push({ kind: "text", x: 5, y: 5, value: "not in the grid", height: 2, rotation: 0 });
    entities.push({ kind: "polyline", points: [{ x: 500, y: 400 }], closed: false });
    if (outlier) entities.push(line(1e7, 1e7, 1e7 + 1, 1e7));
    return { entities, width: outlier ? 1e7 + 10 : 1010, height: outlier ? 1e7 + 10 : 810 };
  }

  it.each([false, true])("answers points and areas as a scan of every entity does (far outlier: %s)", (outlier) => {
    const { entities, width, height } = plan(4000, outlier);
    const grid = buildEntityGrid(entities, width, height);
    const random = seeded(11);
    const visibleLayers = new Set(["L0", "L1", "L3", "L4"]);
    for (let i = 0; i < 200; i += 1) {
      const x = random() * 1000;
      const y = random() * 800;
      const layers = i % 2 === 0 ? undefined : visibleLayers;
      const brute = pickEntityAt(entities, x, y, 3, layers);
      expect(pickEntityInGrid(grid, x, y, 3, layers)?.index ?? null).toBe(brute?.index ?? null);
    }
    for (let i = 0; i < 40; i += 1) {
      const x = random() * 1000;
      const y = random() * 800;
      const area = rect(x, y, x + random() * 120, y + random() * 120);
      for (const mode of ["window", "crossing"] as SelectionMode[]) {
        const brute = selectEntitiesInRect(entities, area, mode).map((entity) => entities.indexOf(entity));
        expect(Array.from(selectEntityIndicesInGrid(grid, area, mode))).toEqual(brute);
      }
    }
  });

  it("answers a query column by column, rows inside, each entity once where it is first met, texts left out", () => {
    // A 64 × 64 drawing: cells of one unit.
    const a = line(2.2, 0.5, 2.8, 0.5);
    const b = line(0.5, 1.5, 3.5, 1.5);
    const c = line(0.2, 3.5, 0.4, 3.5);
    const d: VectorEntity = { kind: "text", x: 1.5, y: 1.5, value: "x", height: 1, rotation: 0 };
    const e: VectorEntity = { kind: "circle", cx: 1.5, cy: 0.5, r: 0.2 };
    // Touches the rectangle's right edge only.
    const f = line(4, 0.5, 5, 0.5);
    const g = line(10, 10, 11, 11);
    const grid = buildEntityGrid([a, b, c, d, e, f, g], 64, 64);
    expect(grid.cells.get(0 * 64 + 1)).toEqual(Int32Array.of(1));
    expect(queryEntityGrid(grid, rect(0, 0, 4, 4))).toEqual([b, c, e, a, f]);
  });

  it("gives the same entries in the same order when the walk pauses after every cell and goes on", () => {
    const { entities, width, height } = plan(4000, false);
    const grid = buildEntityGrid(entities, width, height);
    for (const area of [rect(-50, -50, 2000, 2000), rect(100, 100, 400, 300), rect(500, 400, 500, 400)]) {
      const whole: number[] = [];
      forEachEntryInRect(grid, area, (index) => whole.push(index));
      const resumed: number[] = [];
      let pauses = 0;
      let next = forEachEntryInRect(grid, area, (index) => resumed.push(index), 0, () => true);
      while (next >= 0) {
        pauses += 1;
        next = forEachEntryInRect(grid, area, (index) => resumed.push(index), next, () => true);
      }
      expect(resumed).toEqual(whole);
      expect(whole.length).toBeGreaterThan(0);
      // One pause between each two cells the rectangle covers.
      const cells = (b: Bounds) => (Math.min(63, Math.floor(b.maxX / (width / 64))) - Math.max(0, Math.floor(b.minX / (width / 64))) + 1) * (Math.min(63, Math.floor(b.maxY / (height / 64))) - Math.max(0, Math.floor(b.minY / (height / 64))) + 1);
      expect(pauses).toBe(cells(area) - 1);
    }
  });

  it("clamps a query reaching beyond the drawing and still finds the entities of the border cells", () => {
    const entities = [line(0, 0, 1, 1), line(99, 99, 100, 100)];
    const grid = buildEntityGrid(entities, 100, 100);
    expect(queryEntityGrid(grid, rect(-500, -500, 0.5, 0.5))).toEqual([entities[0]]);
    expect(queryEntityGrid(grid, rect(99.5, 99.5, 1e6, 1e6))).toEqual([entities[1]]);
  });
});
