import { describe, expect, it } from "vitest";
import type { CableRoute, Junction, LayoutFloor, LayoutZone } from "../model/catalogRecords";
import type { Connection, Device } from "../model/records";
import {
  ALIGNMENT_CATEGORIES,
  alignmentSnapshots,
  applySimilarity,
  buildAlignmentUpdates,
  checkPointError,
  collectDrawingContent,
  formatCheckPointError,
  solveFailureText,
  solveSimilarityTransform,
  type AlignmentCategory,
  type SimilarityTransform,
} from "./alignment";

const solved = (a: [number, number], b: [number, number], a2: [number, number], b2: [number, number]): SimilarityTransform => {
  const result = solveSimilarityTransform({ x: a[0], y: a[1] }, { x: b[0], y: b[1] }, { x: a2[0], y: a2[1] }, { x: b2[0], y: b2[1] });
  if (!result.ok) throw new Error(result.reason);
  return result.transform;
};
const near = (p: { x: number; y: number }, x: number, y: number) => {
  expect(p.x).toBeCloseTo(x, 9);
  expect(p.y).toBeCloseTo(y, 9);
};

// A(0,0) B(10,0) onto A′(100,100) B′(100,120): twice the size, a quarter turn.
const QUARTER = solved([0, 0], [10, 0], [100, 100], [100, 120]);

describe("the similarity transform", () => {
  it("carries A and B onto A′ and B′", () => {
    expect(QUARTER.scale).toBeCloseTo(2, 12);
    expect((QUARTER.rotationRad * 180) / Math.PI).toBeCloseTo(90, 12);
    near(applySimilarity({ x: 0, y: 0 }, QUARTER), 100, 100);
    near(applySimilarity({ x: 10, y: 0 }, QUARTER), 100, 120);
    const skew = solved([3, -4], [17, 9], [-50, 2], [12, 40]);
    near(applySimilarity({ x: 3, y: -4 }, skew), -50, 2);
    near(applySimilarity({ x: 17, y: 9 }, skew), 12, 40);
  });

  it.each([
    ["old-points-too-close", [1, 1], [1, 1.0000001], [0, 0], [5, 5], "I punti A/B sul disegno originale sono troppo vicini tra loro: sceglili più distanti."],
    ["new-points-too-close", [0, 0], [5, 5], [2, 2], [2, 2], "I punti A'/B' sul nuovo disegno sono troppo vicini tra loro: sceglili più distanti."],
  ] as const)("refuses points closer than 0.000001: %s", (reason, a, b, a2, b2, text) => {
    const result = solveSimilarityTransform({ x: a[0], y: a[1] }, { x: b[0], y: b[1] }, { x: a2[0], y: a2[1] }, { x: b2[0], y: b2[1] });
    expect(result).toEqual({ ok: false, reason });
    expect(solveFailureText(reason)).toBe(text);
  });

  it("measures the check point's error in mm on a calibrated target, else in drawing units", () => {
    const error = checkPointError({ x: 0, y: 5 }, { x: 90 + 3.25, y: 100 }, QUARTER);
    expect(error).toBeCloseTo(3.25, 9);
    expect(formatCheckPointError(3.25, { scale: 0.01, units: "m" })).toBe("32.5 mm");
    expect(formatCheckPointError(3.25, { scale: null, units: "m" })).toBe("3.3 px");
  });
});

const device = (id: string, drawing: string, x: number, y: number, rotation?: number): Device => ({
  id,
  typeId: "t",
  label: id,
  x: 0,
  y: 0,
  layoutDrawingId: drawing,
  layoutX: x,
  layoutY: y,
  ...(rotation === undefined ? {} : { layoutRotation: rotation }),
});
const cable = (id: string, from: string, to: string, points: number): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: "p",
  toDeviceId: to,
  toPortId: "p",
  type: "ethernet",
  code: id,
  layoutRoute: Array.from({ length: points }, (_, i) => ({ x: i, y: 0 })),
});
const square = (x: number, y: number, size: number) => [
  { x, y },
  { x: x + size, y },
  { x: x + size, y: y + size },
  { x, y: y + size },
];

function project() {
  return {
    devices: [device("cam", "old", 5, 5, 270), device("ap", "old", -1.5, -1.5), device("far", "new", 1, 1)],
    connections: [cable("c2", "cam", "ap", 2), cable("c3", "cam", "ap", 3), cable("out", "cam", "far", 4)],
    zones: [{ id: "z1", drawingId: "old", name: "Z", points: square(0, 0, 4), color: "#fff" }] as LayoutZone[],
    // f-old holds the camera once moved; f-target is the target's own floor, under the access point's landing.
    floors: [
      { id: "f-old", drawingId: "old", name: "P0", points: square(0, 0, 10), color: "#fff" },
      { id: "f-target", drawingId: "new", name: "P1", points: square(95, 95, 10), color: "#fff" },
    ] as LayoutFloor[],
    junctions: [
      { id: "j1", name: "J", color: "#fff", points: [{ floorId: "f-old", x: 1, y: 0 }, { floorId: "f-elsewhere", x: 7, y: 7 }] },
      { id: "j2", name: "K", color: "#fff", points: [{ floorId: "f-elsewhere", x: 1, y: 1 }] },
    ] as Junction[],
    routes: [{ id: "r1", drawingId: "old", name: "R", points: [{ x: 0, y: 0 }, { x: 10, y: 0 }] }] as CableRoute[],
  };
}

describe("what an alignment moves", () => {
  it("collects a drawing's content: cables with more than 2 points between its own devices", () => {
    const content = collectDrawingContent("old", project());
    expect(content.connections.map((c) => c.id)).toEqual(["c3"]);
    expect(content.junctions.map((j) => j.id)).toEqual(["j1"]);
    expect(content.counts).toEqual({ devices: 2, zones: 1, routes: 2, junctions: 1, floors: 1 });
  });

  it("moves and turns the devices, landing each on a floor by even-odd, moved floors first", () => {
    const updates = buildAlignmentUpdates({ ...project(), sourceDrawingId: "old", targetDrawingId: "new", transform: QUARTER, selectedCategories: ALIGNMENT_CATEGORIES });
    const [cam, ap] = updates.deviceUpdates;
    expect(cam).toMatchObject({ id: "cam", layoutDrawingId: "new", layoutRotation: 0, layoutFloorId: "f-old" });
    near({ x: cam!.layoutX, y: cam!.layoutY }, 90, 110);
    // The access point lands on (103, 97): outside the moved floor, inside the target's own.
    expect(ap).toMatchObject({ layoutRotation: 90, layoutFloorId: "f-target" });
    near({ x: ap!.layoutX, y: ap!.layoutY }, 103, 97);
    expect(updates.connectionUpdates.map((c) => [c.id, c.layoutRoute.length])).toEqual([["c3", 3]]);
    expect(updates.zoneUpdates[0]).toMatchObject({ id: "z1", drawingId: "new" });
    near(updates.routeUpdates[0]!.points[1]!, 100, 120);
  });

  it.each([
    ["every category", ALIGNMENT_CATEGORIES, "f-old"],
    ["floors unticked", ["devices", "zones", "routes", "junctions"], null],
  ] as [string, readonly AlignmentCategory[], string | null][])("with %s, junction points on the source's floors move", (_name, categories, camFloor) => {
    const updates = buildAlignmentUpdates({ ...project(), sourceDrawingId: "old", targetDrawingId: "new", transform: QUARTER, selectedCategories: categories });
    expect(updates.floorUpdates.length).toBe(categories.includes("floors") ? 1 : 0);
    const [moved, kept] = updates.junctionUpdates[0]!.points;
    expect(moved!.floorId).toBe("f-old");
    near(moved!, 100, 102);
    expect(kept).toEqual({ floorId: "f-elsewhere", x: 7, y: 7 });
    expect(updates.deviceUpdates[0]!.layoutFloorId).toBe(camFloor);
  });

  it("leaves out a category not ticked, and snapshots the four stores on both sides", () => {
    const lists = project();
    const updates = buildAlignmentUpdates({ ...lists, sourceDrawingId: "old", targetDrawingId: "new", transform: QUARTER, selectedCategories: ["zones", "junctions"] });
    expect([updates.deviceUpdates, updates.connectionUpdates, updates.routeUpdates, updates.floorUpdates]).toEqual([[], [], [], []]);
    const { nonReducerBefore, nonReducerAfter } = alignmentSnapshots(updates, lists);
    expect(nonReducerBefore).toEqual({
      zones: [{ id: "z1", drawingId: "old", points: square(0, 0, 4) }],
      floors: [],
      routes: [],
      junctions: [{ id: "j1", points: lists.junctions[0]!.points }],
    });
    expect(nonReducerAfter.zones).toBe(updates.zoneUpdates);
    expect(nonReducerAfter.junctions).toBe(updates.junctionUpdates);
  });
});
