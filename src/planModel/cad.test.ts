import { describe, expect, it } from "vitest";
import { getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones } from "../stores/layoutStores";
import { getDimensions } from "../stores/dimensionStore";
import { getRacks } from "../stores/rackStore";
import type { CadClipboard } from "./commands";
import { effectiveSelection } from "./controller";
import { gridLines } from "./grid";
import { jointBounds } from "./geometry";
import { itemBounds, planItemsOf, type PlanItem } from "./items";
import { openPlan, planBundle, planDevice, planView as view } from "./plan.fixture";
import { CAD_SETTINGS_KEY, DEFAULT_CAD_SETTINGS, readCadSettings, writeCadSettings, type CadSettings } from "./settings";
import { createMoveSnapper, snapAngle, snapPoint } from "./snapping";

type Plan = ReturnType<typeof openPlan>;

const at = (plan: Plan, id: string) => [Number(plan.device(id).layoutX), Number(plan.device(id).layoutY)];
const round = (value: number) => Math.round(value * 1e6) / 1e6 + 0;

describe("settings", () => {
  const storage = (text: string | null) => {
    const data = new Map(text === null ? [] : [[CAD_SETTINGS_KEY, text]]);
    return { getItem: (key: string) => data.get(key) ?? null, setItem: (key: string, value: string) => void data.set(key, value), data };
  };

  it.each([
    ["an angle step of 30 reads as 45", { angleStep: 30 }, { angleStep: 45 }],
    ["a tolerance of 0 reads as 8", { snapTolerancePx: 0 }, { snapTolerancePx: 8 }],
    ["a grid step of 100001 reads as 100", { gridStepMm: 100001 }, { gridStepMm: 100 }],
    ["accepted values stay", { gridStepMm: 250, angleStep: 0, snapGrid: false, dimensionKind: "vertical", dimensionPrecision: 3 }, { gridStepMm: 250, angleStep: 0, snapGrid: false, dimensionKind: "vertical", dimensionPrecision: 3 }],
    ["a wrong type is its default", { snapEnabled: "yes", dimensionUnit: "in" }, { snapEnabled: true, dimensionUnit: "mm" }],
  ])("%s", (_name, stored, expected) => {
    expect(readCadSettings(storage(JSON.stringify(stored)))).toEqual({ ...DEFAULT_CAD_SETTINGS, ...expected });
  });

  it("gives the defaults when storage throws or holds no JSON, and stores what it normalised", () => {
    const throwing = { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("denied"); } };
    expect(readCadSettings(throwing)).toEqual(DEFAULT_CAD_SETTINGS);
    expect(readCadSettings(storage("{not json"))).toEqual(DEFAULT_CAD_SETTINGS);
    expect(writeCadSettings({ ...DEFAULT_CAD_SETTINGS, gridStepMm: 500 }, throwing).gridStepMm).toBe(500);
    const kept = storage(null);
    writeCadSettings({ gridStepMm: 0 }, kept);
    expect(JSON.parse(kept.data.get(CAD_SETTINGS_KEY)!)).toEqual(DEFAULT_CAD_SETTINGS);
  });
});

describe("selection", () => {
  it("keeps existing keys only, tied to the view's selected device", () => {
    const byKey = new Map<string, PlanItem>(planItemsOf({ drawing: openPlan().drawing("d1"), devices: planBundle().devices, racks: getRacks(), zones: getLayoutZones(), floors: getLayoutFloors(), routes: [], junctions: [], dimensions: [] }).map((item) => [item.key, item]));
    const stored = ["device:cam", "zone:lz-1", "device:cam2", "zone:gone"];
    expect(effectiveSelection(stored, byKey, null)).toEqual(["zone:lz-1"]);
    expect(effectiveSelection(stored, byKey, "device:cam2")).toEqual(["device:cam", "zone:lz-1", "device:cam2"]);
    expect(effectiveSelection(stored, byKey, "rack:rack-1")).toEqual(["rack:rack-1"]);
  });

  it("makes the last selected device the view's selection, and a zone alone deselects it", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "zone:lz-1", "device:cam2");
    expect(plan.store.getState().selection).toEqual({ kind: "device", id: "cam2" });
    expect(v.cad.selection).toEqual(["device:cam", "zone:lz-1", "device:cam2"]);
    v.cad.selectKey("zone:lz-1");
    expect(plan.store.getState().selection).toBeNull();
    v.cad.selectKey("zone:lz-1", true);
    expect(v.cad.selection).toEqual([]);
  });

  it("selects by window, by crossing (borders count), and adds with Shift without dropping anything", () => {
    const plan = openPlan();
    const v = view(plan);
    // cam: 150 × 100 at (100, 100); cam2: 180 × 110 at (300, 100).
    v.cad.areaSelect({ minX: 90, minY: 90, maxX: 260, maxY: 210 }, "window");
    expect(v.cad.selection).toEqual(["device:cam"]);
    // A strip between the two cameras meets both on its borders, and the floor it lies in.
    v.cad.areaSelect({ minX: 250, minY: 150, maxX: 300, maxY: 160 }, "crossing");
    expect(v.cad.selection).toEqual(["device:cam", "device:cam2", "floor:fl-a"]);
    v.cad.areaSelect({ minX: 0, minY: 0, maxX: 5, maxY: 5 }, "crossing", true);
    v.cad.areaSelect({ minX: 90, minY: 90, maxX: 260, maxY: 210 }, "window", true);
    expect(v.cad.selection).toEqual(["device:cam", "device:cam2", "floor:fl-a"]);
    v.cad.selectAll();
    expect(v.cad.selection).toHaveLength(9);
    v.cad.clear();
    expect(v.cad.selection).toEqual([]);
  });
});

describe("commands", () => {
  it("nudges by one grid step, 100 mm by default (1 m with ten steps); 1 unit without a step", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam");
    v.cad.run("nudge", { dx: 1, dy: 0 });
    expect(at(plan, "cam")).toEqual([150, 100]);
    plan.tick();
    v.cad.run("nudge", { dx: 0, dy: 10 });
    expect(at(plan, "cam")).toEqual([150, 600]);
  });

  it("duplicates the items that can, offset by the grid step, and selects the copies (records, then devices)", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "zone:lz-1", "floor:fl-a", "dimension:dim-1");
    expect(v.cad.run("duplicate")).toBe(true);
    const copy = plan.store.getState().devices.at(-1)!;
    expect(copy).toMatchObject({ layoutDrawingId: "d1", layoutX: 150, layoutY: 150, layoutFloorId: "fl-a" });
    expect(getLayoutZones().at(-1)).toMatchObject({ name: "Sala (copia)", drawingId: "d1", points: [{ x: 70, y: 70 }, { x: 170, y: 70 }, { x: 170, y: 170 }, { x: 70, y: 170 }] });
    expect(getLayoutZones().at(-1)!.id).toMatch(/^lzone-[0-9a-z]+-[0-9a-z]{1,4}$/);
    expect(getDimensions().at(-1)).toMatchObject({ a: { x: 50, y: 500 }, b: { x: 150, y: 500 } });
    expect(getLayoutFloors()).toHaveLength(3);
    expect(v.cad.selection).toEqual([`zone:${getLayoutZones().at(-1)!.id}`, `dimension:${getDimensions().at(-1)!.id}`, `device:${copy.id}`]);
    plan.project.undo();
    expect([getLayoutZones().length, getDimensions().length, plan.store.getState().devices.length]).toEqual([1, 1, 5]);
  });

  it("pastes only devices, zones, routes and dimensions of the clipboard, on the drawing shown, offset by the step", () => {
    const plan = openPlan();
    const shared = { clipboard: null as CadClipboard | null };
    const source = view(plan, "d1", shared);
    const items = new Map(source.cad.items.map((item) => [item.key, item]));
    shared.clipboard = {
      items: [],
      drawingId: "d1",
      sources: ["rack:rack-1", "junction:j-1:fl-a", "device:cam", "route:route-1"].map((key) => items.get(key)!),
      copiedAt: 1,
    };
    const other = view(plan, "d2", shared);
    expect(other.cad.hasClipboard).toBe(true);
    // d2 is not calibrated: a grid step of 1 is 1 unit, and the copies move by it.
    other.cad.setSettings({ gridStepMm: 1 });
    expect(other.cad.run("paste")).toBe(true);
    const copy = plan.store.getState().devices.at(-1)!;
    expect(copy).toMatchObject({ layoutDrawingId: "d2", layoutX: 101, layoutY: 101 });
    expect(getCableRoutes().at(-1)).toMatchObject({ drawingId: "d2", name: "Dorsale (copia)", points: [{ x: 11, y: 301 }, { x: 391, y: 301 }] });
    expect(getRacks()).toHaveLength(1);
    expect(getJunctions()).toHaveLength(1);
    expect(other.cad.selection).toEqual([`route:${getCableRoutes().at(-1)!.id}`, `device:${copy.id}`]);
  });

  it("copies the items that can be duplicated into the page's clipboard, and nothing when none can", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("rack:rack-1");
    expect(v.cad.run("copy")).toBe(false);
    expect(v.shared.clipboard).toBeNull();
    v.select("rack:rack-1", "zone:lz-1");
    v.cad.run("copy");
    expect(v.shared.clipboard).toMatchObject({ drawingId: "d1", items: [{ id: "zone:lz-1" }] });
    expect(v.shared.clipboard!.sources.map((item) => item.key)).toEqual(["zone:lz-1"]);
  });

  it("deletes dimensions and takes devices off the drawing, leaves the rest, and clears the selection", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "dimension:dim-1", "zone:lz-1");
    v.cad.run("delete");
    expect(plan.device("cam")).toMatchObject({ layoutDrawingId: null, layoutFloorId: null });
    expect([getDimensions().length, getLayoutZones().length]).toEqual([0, 1]);
    expect(v.cad.selection).toEqual([]);
  });

  it("rotates about the joint centre, 350 + 20 giving 10, and sets a rotation from the first item's", () => {
    const plan = openPlan();
    plan.project.applyCadTransaction({ drawingId: "d1", deviceUpdates: [{ id: "cam", layoutRotation: 350 }], deviceCopies: [], storesBefore: {} as never, storesAfter: {} as never, gestureId: null });
    const v = view(plan);
    v.select("device:cam");
    v.cad.run("rotate", 20);
    expect(plan.device("cam").layoutRotation).toBe(10);
    expect(at(plan, "cam").map(round)).toEqual([100, 100]);
    plan.tick();
    v.cad.run("setRotation", -90);
    expect(plan.device("cam").layoutRotation).toBe(270);
    v.select("device:cam", "device:cam2");
    plan.tick();
    v.cad.run("rotate");
    expect(plan.device("cam2").layoutRotation).toBe(90);
  });

  it("mirrors about the joint centre: positions flip, the rotation turns back and the flag toggles", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "device:cam2");
    v.cad.run("mirror", "horizontal");
    // Joint box 100..480: cam's centre 175 goes to 405.
    expect(plan.device("cam")).toMatchObject({ layoutX: 330, layoutMirrorX: true });
    expect(plan.device("cam2")).toMatchObject({ layoutX: 100, layoutMirrorX: true });
  });

  it("aligns from 2 items and distributes from 3; one and two do nothing", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam");
    expect(v.cad.run("align", "left")).toBe(false);
    v.select("device:cam", "device:cam2");
    expect(v.cad.run("distribute", "x")).toBe(false);
    expect(v.cad.run("align", "bottom")).toBe(true);
    // cam: 100 high at y 100; cam2: 110 high: bottoms meet at 210.
    expect(at(plan, "cam")).toEqual([100, 110]);
    v.select("device:cam", "device:cam2", "zone:lz-1");
    plan.tick();
    expect(v.cad.run("distribute", "x")).toBe(true);
    // zone 20..120, cam 150 wide, cam2 ends at 480: gap (480 − 20 − 100 − 150 − 180) / 2 = 15.
    expect(plan.device("cam").layoutX).toBe(135);
  });

  it("moves the joint box's corner or centre to a position, an axis without a value staying", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "device:cam2");
    v.cad.run("setPosition", { target: { x: 0 }, anchor: "topLeft" });
    expect([at(plan, "cam"), at(plan, "cam2")]).toEqual([[0, 100], [200, 100]]);
    plan.tick();
    v.cad.run("setPosition", { target: { x: 500, y: 500 }, anchor: "center" });
    expect(at(plan, "cam")).toEqual([310, 445]);
  });

  it("sizes only when every item can resize: never with a junction point in the selection", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("zone:lz-1", "junction:j-1:fl-a");
    expect(v.cad.run("setSize", { width: 500, lock: false })).toBe(false);
    expect(v.cad.run("setDepth", 450)).toBe(false);
  });

  it("sizes one rectangle from its corner, the lock keeping its proportions", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam");
    v.cad.run("setSize", { width: 300, lock: true });
    expect(plan.device("cam")).toMatchObject({ layoutX: 100, layoutY: 100, layoutWidthMm: 600, layoutHeightMm: 400 });
    plan.tick();
    v.cad.run("setDepth", 450);
    expect(plan.device("cam").layoutDepthMm).toBe(450);
  });

  it.each([
    ["at 90° the factors swap", 90, false, [150, 200]],
    ["at 30° both take their mean", 30, false, [225, 150]],
    ["with the lock both take the width's", 90, true, [300, 200]],
  ])("sizes several items about their corner: %s", (_name, rotation, lock, size) => {
    const [width, height] = size as [number, number];
    const plan = openPlan();
    plan.project.applyCadTransaction({ drawingId: "d1", deviceUpdates: [{ id: "cam", layoutRotation: rotation }], deviceCopies: [], storesBefore: {} as never, storesAfter: {} as never, gestureId: null });
    const v = view(plan);
    v.select("device:cam", "zone:lz-1");
    const box = jointBounds(v.cad.selectedItems.map(itemBounds))!;
    // Twice as wide; the height given only through the lock.
    v.cad.run("setSize", { width: (box.maxX - box.minX) * 2, height: null, lock });
    expect(Number(plan.device("cam").layoutWidthMm) / 2).toBeCloseTo(width, 6);
    expect(Number(plan.device("cam").layoutHeightMm) / 2).toBeCloseTo(height, 6);
    expect(getLayoutZones()[0]!.points[0]).toEqual({ x: 20, y: lock ? box.minY + (20 - box.minY) * 2 : 20 });
  });

  it("stacks devices: to the front and back, and one place on, never past a selected neighbour", () => {
    const bundle = planBundle();
    bundle.devices = [...bundle.devices, planDevice("d3", { layoutDrawingId: "d1", layoutX: 0, layoutY: 0 }), planDevice("d4", { layoutDrawingId: "d1", layoutX: 0, layoutY: 0, layoutZ: 0 })];
    const plan = openPlan(bundle);
    const v = view(plan);
    const order = () => ["cam", "cam2", "d3", "d4"].map((id) => plan.device(id).layoutZ ?? null);
    // Stacking: cam, cam2, d3 (no z, in item order), then d4 (z 0).
    v.select("device:cam", "device:cam2");
    v.cad.run("order", "forward");
    expect(order()).toEqual([1, 2, 0, 3]);
    plan.tick();
    v.cad.run("order", "forward");
    expect(order()).toEqual([2, 3, 0, 1]);
    plan.tick();
    v.cad.run("order", "back");
    expect(order()).toEqual([0, 1, 2, 3]);
    plan.tick();
    v.select("device:d3");
    v.cad.run("order", "front");
    expect(order()).toEqual([0, 1, 3, 2]);
  });
});

describe("grid", () => {
  it("grows the step until no axis shows more than 120 lines, majors on every tenth base step", () => {
    const grid = gridLines({ minX: 0, minY: 0, maxX: 30_000, maxY: 1000 }, 100)!;
    expect(grid.step).toBe(500);
    expect(grid.xs).toHaveLength(61);
    expect(grid.xs.filter((line) => line.major).map((line) => line.value)).toEqual(Array.from({ length: 31 }, (_, i) => i * 1000));
    expect(gridLines({ minX: 0, minY: 0, maxX: 100, maxY: 100 }, 0)).toBeNull();
  });
});

describe("snapping", () => {
  const options = (patch: Partial<CadSettings> = {}, step = 0, tolerance = 8) => ({ settings: { ...DEFAULT_CAD_SETTINGS, ...patch }, step, tolerance });
  const route = (id: string, points: { x: number; y: number }[]): PlanItem => ({
    key: `route:${id}`,
    kind: "route",
    id,
    label: id,
    z: null,
    caps: new Set(["move"]),
    geometry: { kind: "points", points, closed: false },
    ref: { id },
  });

  it("takes the grid before objects and key points on a tie, a later candidate only when nearer by more than 1e-12", () => {
    const post = route("post", [{ x: 103, y: 1000 }, { x: 103, y: 1001 }]);
    const box = { minX: 0, minY: 0, maxX: 0, maxY: 0 };
    // Grid 100 and the post's edge at 103 are both 3 from the point at 103 − 3 = 100 or 106.
    expect(createMoveSnapper([post], options({}, 100)).snap(box, 103, 500).guides[0]).toEqual({ axis: "x", value: 103, source: "object" });
    const tie = createMoveSnapper([post], options({}, 100)).snap(box, 101.5, 500);
    expect([tie.dx, tie.guides[0]]).toEqual([100, { axis: "x", value: 100, source: "grid" }]);
    const near = route("near", [{ x: 102 + 1e-13, y: 2000 }, { x: 102 + 1e-13, y: 2001 }]);
    const nearer = route("nearer", [{ x: 102 + 1e-11, y: 3000 }, { x: 102 + 1e-11, y: 3001 }]);
    expect(createMoveSnapper([near], options({}, 100)).snap(box, 101, 500).guides[0]!.source).toBe("grid");
    expect(createMoveSnapper([nearer], options({ snapGrid: false }, 100)).snap(box, 101, 500).dx).toBeCloseTo(102, 9);
    expect(createMoveSnapper([post], options({ snapEnabled: false }, 100)).snap(box, 101.5, 500)).toEqual({ dx: 101.5, dy: 500, guides: [] });
  });

  it("looks for intersections among the 400 edges nearest the point only", () => {
    const crossing = [route("v", [{ x: 1, y: -500 }, { x: 1, y: 1500 }]), route("h", [{ x: -500, y: 1 }, { x: 1500, y: 1 }])];
    const clutter = (count: number) => Array.from({ length: count }, (_, i) => route(`s${i}`, [{ x: 20, y: 20 + i * 0.01 }, { x: 21, y: 20 + i * 0.01 }]));
    const only = options({ snapGrid: false, snapObjects: false, snapKeyPoints: false });
    expect(snapPoint([...crossing, ...clutter(398)], new Set(), { x: 0, y: 0 }, only).point).toEqual({ x: 1, y: 1 });
    expect(snapPoint([...crossing, ...clutter(399)], new Set(), { x: 0, y: 0 }, only).point).toEqual({ x: 0, y: 0 });
  });

  it.each([
    ["edges that touch", [{ x: -3, y: 0 }, { x: 10, y: 0 }], [{ x: 5, y: 0 }, { x: 5, y: 10 }], { x: 5, y: 0 }],
    ["edges that cross", [{ x: -3, y: 0 }, { x: 10, y: 0 }], [{ x: 5, y: -7 }, { x: 5, y: 10 }], { x: 5, y: 0 }],
    ["parallel edges, never", [{ x: -3, y: 0 }, { x: 10, y: 0 }], [{ x: 2, y: 0 }, { x: 12, y: 0 }], { x: 5.5, y: 1 }],
  ])("snaps to the intersection of %s", (_name, first, second, expected) => {
    const items = [route("a", first), route("b", second)];
    expect(snapPoint(items, new Set(), { x: 5.5, y: 1 }, options({ snapKeyPoints: false, snapGrid: false, snapObjects: false })).point).toEqual(expected);
  });

  it("snaps a point to the nearest key point before the grid, and leaves out the excluded items", () => {
    const items = [route("a", [{ x: 10, y: 10 }, { x: 50, y: 10 }])];
    expect(snapPoint(items, new Set(), { x: 12, y: 13 }, options({}, 100)).point).toEqual({ x: 10, y: 10 });
    expect(snapPoint(items, new Set(["route:a"]), { x: 12, y: 13 }, options({}, 100)).point).toEqual({ x: 12, y: 13 });
    expect(snapPoint(items, new Set(["route:a"]), { x: 18, y: 13 }, options({}, 20)).point).toEqual({ x: 20, y: 20 });
  });

  it.each([
    [43, 45, 45],
    [39, 45, 39],
    [358, 45, 0],
    [358, 0, 358],
    [94, 90, 90],
    [97, 90, 97],
  ])("snaps the angle %s at a step of %s to %s", (angle, step, expected) => {
    expect(snapAngle(angle, step)).toBe(expected);
  });
});

describe("transactions", () => {
  it("makes one undo step of a gesture's moves, each from the group's start", () => {
    const plan = openPlan();
    const v = view(plan);
    v.select("device:cam", "zone:lz-1");
    const group = v.cad.selectedItems.map((item) => ({ key: item.key, start: item.geometry }));
    const steps = plan.undoSteps();
    for (const dx of [10, 20, 30]) {
      v.cad.moveFrom(group, dx, 5, "cad:1");
      plan.tick(100);
    }
    expect(at(plan, "cam")).toEqual([130, 105]);
    expect(getLayoutZones()[0]!.points[0]).toEqual({ x: 50, y: 25 });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(at(plan, "cam")).toEqual([100, 100]);
    expect(getLayoutZones()[0]!.points[0]).toEqual({ x: 20, y: 20 });
  });

  it("creates and updates dimensions through transactions, and selects a new one", () => {
    const plan = openPlan();
    const v = view(plan);
    const id = v.cad.createDimension({ kind: "aligned", a: { x: 0, y: 0 }, b: { x: 30, y: 40 }, offset: 5 })!;
    expect(getDimensions().at(-1)).toEqual({ id, drawingId: "d1", kind: "aligned", a: { x: 0, y: 0 }, b: { x: 30, y: 40 }, offset: 5, unit: "mm", precision: 0, text: null });
    expect(v.cad.selection).toEqual([`dimension:${id}`]);
    v.cad.updateDimension(id, { precision: 7, text: "  " });
    expect(getDimensions().at(-1)).toMatchObject({ precision: 0, text: null });
    v.cad.updateDimension(id, { unit: "cm", precision: 2, text: "L = <>" });
    expect(getDimensions().at(-1)).toMatchObject({ unit: "cm", precision: 2, text: "L = <>" });
  });

  it("changes no store, and no device, when the project refuses the commit", () => {
    const plan = openPlan(planBundle(), { canEdit: false });
    const v = view(plan);
    const zone = v.cad.byKey.get("zone:lz-1")!;
    expect(v.cad.moveFrom([{ key: zone.key, start: zone.geometry }], 50, 50, "cad:2")).toBe(false);
    expect(v.cad.createDimension({ kind: "aligned", a: { x: 0, y: 0 }, b: { x: 1, y: 1 }, offset: 0 })).toBeNull();
    expect(getLayoutZones()[0]!.points[0]).toEqual({ x: 20, y: 20 });
    expect(getDimensions()).toHaveLength(1);
  });
});
