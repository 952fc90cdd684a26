import { describe, expect, it } from "vitest";
import { ALIGNMENT_CATEGORIES, solveSimilarityTransform, type AlignmentCategory, type SimilarityTransform } from "../drawing/alignment";
import { removeDrawing } from "../stores/drawingsStore";
import { getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones } from "../stores/layoutStores";
import { openPlan, planBundle } from "./plan.fixture";
import { applyRevisionAlignment } from "./revisionAlignment";

// d1 onto d2 shifted by (1000, 0): every moved x grows by 1000.
const SHIFT = (() => {
  const solved = solveSimilarityTransform({ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 1000, y: 0 }, { x: 1010, y: 0 });
  if (!solved.ok) throw new Error("unsolved");
  return solved.transform;
})();

function snapshot(plan: ReturnType<typeof openPlan>) {
  const cam = plan.device("cam");
  return {
    cam: [cam.layoutDrawingId, cam.layoutX, cam.layoutY, cam.layoutFloorId],
    route: plan.store.getState().connections.find((cable) => cable.id === "c1")!.layoutRoute,
    zone: [getLayoutZones()[0]!.drawingId, getLayoutZones()[0]!.points[0]],
    floor: [getLayoutFloors()[0]!.drawingId, getLayoutFloors()[0]!.points[0]],
    shared: [getCableRoutes()[0]!.drawingId, getCableRoutes()[0]!.points[0]],
    junction: getJunctions()[0]!.points,
  };
}

const request = (categories: readonly AlignmentCategory[] = ALIGNMENT_CATEGORIES, transform: SimilarityTransform = SHIFT) => ({
  sourceDrawingId: "d1",
  targetDrawingId: "d2",
  transform,
  selectedCategories: categories,
});

describe("applying a revision alignment", () => {
  it("moves devices, cables and the four stores as one step that undo and redo take whole", () => {
    const plan = openPlan();
    const before = snapshot(plan);
    const steps = plan.undoSteps();
    expect(applyRevisionAlignment(plan.api, request())).toBe("applied");
    const after = snapshot(plan);
    expect(after).toEqual({
      // The camera lands at (1100, 100): inside d1's floor moved along, found before d2's own.
      cam: ["d2", 1100, 100, "fl-a"],
      route: [{ x: 1000, y: 0 }, { x: 1200, y: 300 }, { x: 1009, y: 9 }],
      zone: ["d2", { x: 1020, y: 20 }],
      floor: ["d2", { x: 1000, y: 0 }],
      shared: ["d2", { x: 1010, y: 300 }],
      junction: [{ floorId: "fl-a", x: 1350, y: 350 }, { floorId: "fl-c", x: 10, y: 10 }],
    });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(snapshot(plan)).toEqual(before);
    plan.project.redo();
    expect(snapshot(plan)).toEqual(after);
  });

  it("undoes and redoes an alignment of zones alone", () => {
    const plan = openPlan();
    const before = snapshot(plan);
    expect(applyRevisionAlignment(plan.api, request(["zones"]))).toBe("applied");
    expect(snapshot(plan)).toEqual({ ...before, zone: ["d2", { x: 1020, y: 20 }] });
    plan.project.undo();
    expect(snapshot(plan)).toEqual(before);
    plan.project.redo();
    expect(snapshot(plan).zone).toEqual(["d2", { x: 1020, y: 20 }]);
  });

  it("changes nothing when the project refuses it or a drawing is gone", () => {
    const refused = openPlan(planBundle(), { canEdit: false });
    const before = snapshot(refused);
    expect(applyRevisionAlignment(refused.api, request())).toBe("refused");
    expect(snapshot(refused)).toEqual(before);

    const plan = openPlan();
    removeDrawing("d2");
    const steps = plan.undoSteps();
    expect(applyRevisionAlignment(plan.api, request())).toBe("missing-drawing");
    expect([snapshot(plan), plan.undoSteps()]).toEqual([before, steps]);
  });
});
