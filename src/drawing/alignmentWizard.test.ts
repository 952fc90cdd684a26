import { describe, expect, it } from "vitest";
import { buildAlignmentUpdates, solveSimilarityTransform } from "./alignment";
import { alignmentGhosts, alignmentWizardReducer, WIZARD_START, wizardMarkers, wizardPicks, wizardSide, type WizardAction, type WizardState } from "./alignmentWizard";

const run = (actions: WizardAction[], from: WizardState = WIZARD_START) => actions.reduce(alignmentWizardReducer, from);
const pick = (x: number, y: number): WizardAction => ({ type: "pick", point: { x, y } });
const points = (state: WizardState) => ({ a: state.a, b: state.b, a2: state.a2, b2: state.b2, c: state.c, c2: state.c2 });
const marks = (state: WizardState) => wizardMarkers(state).map((marker) => `${marker.label}${marker.color}`);

/** Target chosen, A, B, A′, B′ picked. */
const PICKED = run([{ type: "choose-target", id: "d2" }, { type: "start-picking" }, pick(0, 0), pick(10, 0), pick(100, 100), pick(100, 120)]);

describe("the alignment wizard's steps", () => {
  it("starts picking only once a target is chosen, then takes A, B on the old drawing and A′, B′ on the new", () => {
    expect(run([{ type: "start-picking" }]).step).toBe("select-target");
    const steps: string[] = [];
    let state = run([{ type: "choose-target", id: "d2" }, { type: "start-picking" }]);
    for (const point of [pick(0, 0), pick(10, 0), pick(100, 100), pick(100, 120)]) {
      steps.push(`${state.step} ${wizardSide(state)} ${marks(state).join(",")}`);
      state = alignmentWizardReducer(state, point);
    }
    expect(steps).toEqual(["pick-old-a old ", "pick-old-b old A#f59e0b", "pick-new-a new ", "pick-new-b new A'#22c55e"]);
    expect(state).toEqual(PICKED);
    expect([state.step, wizardSide(state), wizardPicks(state), marks(state)]).toEqual(["optional-c", "new", false, ["A'#22c55e", "B'#22c55e"]]);
  });

  it.each([
    // "Ripeti ultimo punto" takes back the point picked last and returns to its step.
    ["pick-old-b", 1, "pick-old-a", { a: null }],
    ["pick-new-a", 2, "pick-old-b", { b: null }],
    ["pick-new-b", 3, "pick-new-a", { a2: null }],
    ["optional-c", 4, "pick-new-b", { b2: null }],
  ])("in %s takes back the last point", (_step, picks, back, cleared) => {
    const all = [pick(0, 0), pick(10, 0), pick(100, 100), pick(100, 120)];
    const before = run([{ type: "choose-target", id: "d2" }, { type: "start-picking" }, ...all.slice(0, picks)]);
    const after = alignmentWizardReducer(before, { type: "undo-point" });
    expect(after.step).toBe(back);
    expect(points(after)).toEqual({ ...points(before), ...cleared });
  });

  it("picks C on the old drawing and C′ on the new once the check is ticked; later picks replace C′ and undo takes back C′, then C", () => {
    expect(run([pick(1, 1)], PICKED)).toEqual(PICKED);
    let state = run([{ type: "set-check", on: true }], PICKED);
    expect([wizardSide(state), wizardPicks(state)]).toEqual(["old", true]);
    state = run([pick(5, 5)], state);
    expect([wizardSide(state), state.c]).toEqual(["new", { x: 5, y: 5 }]);
    state = run([pick(90, 110), pick(91, 111)], state);
    expect([state.c, state.c2, marks(state)]).toEqual([{ x: 5, y: 5 }, { x: 91, y: 111 }, ["A'#22c55e", "B'#22c55e", "C'#a78bfa"]]);
    state = run([{ type: "undo-point" }], state);
    expect([state.c, state.c2, wizardSide(state)]).toEqual([{ x: 5, y: 5 }, null, "new"]);
    state = run([{ type: "undo-point" }], state);
    expect([state.c, wizardSide(state), state.step, state.b2]).toEqual([null, "old", "optional-c", { x: 100, y: 120 }]);
  });

  it("solves into the scope step, or stays with the reason; a new B′ clears it; Ricomincia keeps only the target", () => {
    const close = run([{ type: "choose-target", id: "d2" }, { type: "start-picking" }, pick(0, 0), pick(0, 0.0000001), pick(1, 1), pick(2, 2), { type: "solve" }]);
    expect([close.step, close.error]).toEqual(["optional-c", "old-points-too-close"]);
    const again = run([{ type: "undo-point" }, pick(3, 3)], close);
    expect(again.error).toBeNull();

    const solved = run([{ type: "solve" }], PICKED);
    expect(solved.step).toBe("scope");
    expect(solved.transform!.scale).toBeCloseTo(2);
    expect(solved.transform!.rotationRad).toBeCloseTo(Math.PI / 2);
    const toggled = run([{ type: "toggle-category", category: "zones" }, { type: "toggle-category", category: "devices" }, { type: "toggle-category", category: "zones" }], solved);
    expect(toggled.categories).toEqual(["zones", "routes", "junctions", "floors"]);
    expect(run([{ type: "preview" }, { type: "back" }], toggled).step).toBe("scope");
    expect(run([{ type: "restart" }], toggled)).toEqual({ ...WIZARD_START, targetId: "d2", step: "pick-old-a", categories: toggled.categories });
  });

  it("ghosts the moved shapes, both kinds of routes, the junction points on the source's floors and the devices", () => {
    const solved = solveSimilarityTransform({ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 1000, y: 0 }, { x: 1010, y: 0 });
    if (!solved.ok) throw new Error("unsolved");
    const square = [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }];
    const updates = buildAlignmentUpdates({
      sourceDrawingId: "d1",
      targetDrawingId: "d2",
      transform: solved.transform,
      selectedCategories: ["devices", "zones", "routes", "junctions", "floors"],
      devices: [{ id: "cam", layoutDrawingId: "d1", layoutX: 5, layoutY: 6 }, { id: "cam2", layoutDrawingId: "d1", layoutX: 1, layoutY: 1 }] as never,
      connections: [{ id: "c1", fromDeviceId: "cam", toDeviceId: "cam2", layoutRoute: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 2, y: 0 }] }] as never,
      zones: [{ id: "z", drawingId: "d1", points: square }] as never,
      floors: [{ id: "f", drawingId: "d1", points: square }, { id: "g", drawingId: "d2", points: square }] as never,
      routes: [{ id: "r", drawingId: "d1", points: [{ x: 7, y: 7 }, { x: 8, y: 8 }] }] as never,
      junctions: [{ id: "j", points: [{ floorId: "f", x: 3, y: 3 }, { floorId: "g", x: 4, y: 4 }] }] as never,
    });
    const ghosts = alignmentGhosts(updates, new Set(["f"]));
    expect(ghosts.zones).toEqual([[{ x: 1000, y: 0 }, { x: 1100, y: 0 }, { x: 1100, y: 100 }]]);
    expect(ghosts.floors).toHaveLength(1);
    expect(ghosts.routes).toEqual([[{ x: 1007, y: 7 }, { x: 1008, y: 8 }], [{ x: 1000, y: 0 }, { x: 1001, y: 0 }, { x: 1002, y: 0 }]]);
    expect(ghosts.junctions).toEqual([{ x: 1003, y: 3 }]);
    expect(ghosts.devices).toEqual([{ x: 1005, y: 6 }, { x: 1001, y: 1 }]);
  });
});
