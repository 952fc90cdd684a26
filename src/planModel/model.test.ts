import { describe, expect, it } from "vitest";
import { getCableRoutes, getJunctions, getLayoutFloors, getLayoutZones, layoutFloorAt, layoutFloorStore } from "../stores/layoutStores";
import { getDimensions } from "../stores/dimensionStore";
import { getDrawings } from "../stores/drawingsStore";
import { getRacks, rackStore } from "../stores/rackStore";
import { devicePlanSize, deviceRealSize } from "../utils/deviceLayoutCable";
import { floorLookup, tracedZoneFloor } from "./floors";
import { edges, keyPoints, normalizeRotation, type PlanGeometry } from "./geometry";
import { planItemsOf, type PlanRecords } from "./items";
import {
  addJunctionAt,
  deleteDrawing,
  dragDevice,
  dragRack,
  placeDevice,
  placeRack,
  removeDeviceFromDrawing,
  removeRackFromDrawing,
  saveTracedFloor,
} from "./placement";
import { openPlan, planBundle, planDevice } from "./plan.fixture";
import { rescaleDrawingLayout } from "./rescale";

const round = (value: number) => Math.round(value * 1e6) / 1e6 + 0;
const rounded = (points: readonly { x: number; y: number }[]) => points.map((p) => [round(p.x), round(p.y)]);

function records(plan: ReturnType<typeof openPlan>, drawingId = "d1"): PlanRecords {
  return {
    drawing: plan.drawing(drawingId),
    devices: plan.store.getState().devices,
    racks: getRacks(),
    zones: getLayoutZones(),
    floors: getLayoutFloors(),
    routes: getCableRoutes(),
    junctions: getJunctions(),
    dimensions: getDimensions(),
  };
}

describe("plan size of a device", () => {
  it.each([
    ["uncalibrated: the schematic size", "d2", {}, { width: 180, height: 110 }],
    ["calibrated, type without physical width: still the schematic size", "d1", { customPhysicalHeightMm: 200 }, { width: 180, height: 110 }],
    ["calibrated with both physical sides: mm / mm per unit", "d1", { customPhysicalWidthMm: 300, customPhysicalHeightMm: 200 }, { width: 150, height: 100 }],
    ["calibrated, mm mixed per axis (own width, type's height)", "d1", { layoutWidthMm: 400, customPhysicalHeightMm: 100 }, { width: 200, height: 50 }],
  ])("%s", (_name, drawingId, fields, expected) => {
    const plan = openPlan();
    expect(devicePlanSize(planDevice("x", fields), plan.drawing(drawingId))).toEqual(expected);
  });

  it("shows the real size from the device, else its type, else nothing", () => {
    expect(deviceRealSize(planDevice("x", { layoutWidthMm: 400, customPhysicalWidthMm: 300, customPhysicalHeightMm: 250 }))).toEqual({ widthMm: 400, heightMm: 250 });
    expect(deviceRealSize(planDevice("x"))).toEqual({ widthMm: null, heightMm: null });
  });
});

describe("plan items", () => {
  it("lists the drawing's items in order, leaving out devices of a rack placed on it", () => {
    const items = planItemsOf(records(openPlan()));
    expect(items.map((item) => item.key)).toEqual([
      "device:cam",
      "device:cam2",
      "rack:rack-1",
      "zone:lz-1",
      "floor:fl-a",
      "floor:fl-b",
      "route:route-1",
      "junction:j-1:fl-a",
      "dimension:dim-1",
    ]);
    expect(items.map((item) => item.label)).toEqual(["cam", "cam2", "Rack A", "Sala", "Piano A", "Piano B", "Dorsale", "Cavedio", "Quota"]);
  });

  it("gives devices `resize` only on a calibrated drawing, and each kind its capabilities", () => {
    const plan = openPlan();
    const capsOf = (drawingId: string) => new Map(planItemsOf(records(plan, drawingId)).map((item) => [item.kind, [...item.caps].sort().join(" ")]));
    const calibrated = capsOf("d1");
    expect(calibrated.get("device")).toBe("delete duplicate mirror move order resize rotate");
    expect(capsOf("d2").get("device")).toBe("delete duplicate mirror move order rotate");
    expect(Object.fromEntries(calibrated)).toMatchObject({
      rack: "move",
      zone: "duplicate mirror move resize rotate vertices",
      floor: "mirror move resize rotate vertices",
      route: "duplicate mirror move resize rotate vertices",
      junction: "move",
      dimension: "delete duplicate mirror move rotate vertices",
    });
  });

  it("makes a rack's footprint 600 × 800 mm (300 × 400 units at 2 mm per unit), else 100 × 140 units, centred on the rack", () => {
    const plan = openPlan();
    const rack = (drawingId: string) => planItemsOf(records(plan, drawingId)).find((item) => item.kind === "rack")?.geometry;
    expect(rack("d1")).toMatchObject({ x: 450, y: 0, width: 300, height: 400, rotation: 0 });
    rackStore.patch("rack-1", { layoutDrawingId: "d2" });
    expect(rack("d2")).toMatchObject({ x: 550, y: 130, width: 100, height: 140 });
  });

  it.each([
    [-90, 270],
    [360 - 1e-9, 0],
    [720.5, 0.5],
    [Number.NaN, 0],
  ])("normalises the rotation %s to %s", (input, expected) => {
    expect(normalizeRotation(input)).toBe(expected);
  });

  it("keeps the item of an unchanged record when rebuilt", () => {
    const plan = openPlan();
    const cache = { items: new WeakMap(), junctionPoints: new WeakMap() };
    const first = planItemsOf(records(plan), cache);
    plan.project.moveDeviceLayout("cam2", 310, 100);
    const second = planItemsOf(records(plan), cache);
    expect(second.map((item, i) => item === first[i])).toEqual([true, false, true, true, true, true, true, true, true]);
  });
});

describe("derived geometry", () => {
  const turned: PlanGeometry = { x: 0, y: 0, width: 20, height: 10, rotation: 90, mirrorX: false, mirrorY: false, depth: null };

  it("turns a rectangle's corners and midpoints about its centre, clockwise", () => {
    expect(keyPoints(turned).map((p) => [p.kind, round(p.x), round(p.y)])).toEqual([
      ["corner", 15, -5],
      ["corner", 15, 15],
      ["corner", 5, 15],
      ["corner", 5, -5],
      ["midpoint", 15, 5],
      ["midpoint", 10, 15],
      ["midpoint", 5, 5],
      ["midpoint", 10, -5],
      ["center", 10, 5],
    ]);
    expect(edges(turned).map(([a, b]) => [...rounded([a]), ...rounded([b])])).toEqual([
      [[15, -5], [15, 15]],
      [[15, 15], [5, 15]],
      [[5, 15], [5, -5]],
      [[5, -5], [15, -5]],
    ]);
  });

  it.each([
    ["open", false, ["vertex", "vertex", "vertex", "midpoint", "midpoint", "center"], 2],
    ["closed", true, ["vertex", "vertex", "vertex", "midpoint", "midpoint", "midpoint", "center"], 3],
  ])("an %s point list: vertices, segment midpoints, the centre; its edges", (_name, closed, kinds, edgeCount) => {
    const list: PlanGeometry = { kind: "points", points: [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }], closed };
    expect(keyPoints(list).map((p) => p.kind)).toEqual(kinds);
    expect(keyPoints(list).at(-1)).toMatchObject({ x: 5, y: 5 });
    expect(edges(list)).toHaveLength(edgeCount);
    expect(edges({ kind: "points", points: [{ x: 0, y: 0 }, { x: 1, y: 1 }], closed: true })).toHaveLength(1);
  });
});

describe("placement", () => {
  it("creates no junction (and no point) outside every traced floor", () => {
    openPlan();
    expect(addJunctionAt("Nuovo", "d1", { x: 450, y: 450 })).toBeNull();
    expect(getJunctions()).toHaveLength(1);
    expect(addJunctionAt("Nuovo", "d1", { x: 50, y: 50 })).toMatchObject({ kind: "junction" });
    expect(getJunctions().at(-1)).toMatchObject({ name: "Nuovo", color: "#a78bfa", points: [{ floorId: "fl-a", x: 50, y: 50 }] });
  });

  it("gives a saved floor to the devices already placed inside it, never to a rack's", () => {
    const plan = openPlan();
    placeDevice(plan.api, "free", "d1", { x: 450, y: 450 });
    expect(plan.device("free").layoutFloorId ?? null).toBeNull();
    const saved = saveTracedFloor(plan.api, { drawingId: "d1", name: "Terrazza", points: [{ x: 420, y: 420 }, { x: 480, y: 420 }, { x: 480, y: 480 }, { x: 420, y: 480 }, { x: 420, y: 420 }] });
    expect(saved).toMatchObject({ kind: "floor" });
    expect(plan.device("free").layoutFloorId).toBe(saved!.id);
    expect(plan.device("cam").layoutFloorId).toBe("fl-a");
  });

  it("drags a device on the floors it crosses, and out of every floor to none", () => {
    const plan = openPlan();
    dragDevice(plan.api, "cam", "d1", 600, 100);
    expect(plan.device("cam")).toMatchObject({ layoutX: 600, layoutY: 100, layoutFloorId: "fl-b" });
    dragDevice(plan.api, "cam", "d1", 450, 450);
    expect(plan.device("cam")).toMatchObject({ layoutX: 450, layoutY: 450, layoutFloorId: null });
  });

  it("moves a rack as one undo step per drag, its devices to its centre (those elsewhere too) and onto the floor there", () => {
    const plan = openPlan();
    const steps = plan.undoSteps();
    for (const x of [620, 660, 700]) {
      dragRack(plan.api, "rack-1", plan.drawing("d1"), { x, y: 300 }, "drag:1");
      plan.tick(50);
    }
    expect(getRacks()[0]).toMatchObject({ layoutX: 700, layoutY: 300 });
    for (const id of ["sw", "sw2"]) expect(plan.device(id)).toMatchObject({ layoutDrawingId: "d1", layoutX: 700, layoutY: 300, layoutFloorId: "fl-b" });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(getRacks()[0]).toMatchObject({ layoutX: 600, layoutY: 200 });
    expect(plan.device("sw2")).toMatchObject({ layoutDrawingId: "d2", layoutX: 50, layoutY: 50, layoutFloorId: "fl-c" });
  });

  it("places and removes a rack with its devices as one undo step each; the placed rack becomes selected", () => {
    const bundle = planBundle();
    bundle.racks = [...bundle.racks, { id: "rack-2", name: "Rack B", totalU: 42 }];
    bundle.devices = [...bundle.devices, planDevice("r2", { typeId: "switch-24p", rackId: "rack-2" })];
    const plan = openPlan(bundle);
    const steps = plan.undoSteps();
    expect(placeRack(plan.api, "rack-2", plan.drawing("d1"), { x: 100, y: 50 })).toEqual({ kind: "rack", id: "rack-2" });
    expect(rackStore.find("rack-2")).toMatchObject({ layoutDrawingId: "d1", layoutX: 100, layoutY: 50 });
    expect(plan.device("r2")).toMatchObject({ layoutDrawingId: "d1", layoutX: 100, layoutY: 50, layoutFloorId: "fl-a", layoutRotation: 0 });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(rackStore.find("rack-2")?.layoutDrawingId).toBeUndefined();
    expect(plan.device("r2").layoutDrawingId ?? null).toBeNull();

    plan.tick();
    expect(removeRackFromDrawing(plan.api, "rack-1")).toBe(true);
    expect(rackStore.find("rack-1")).toMatchObject({ layoutDrawingId: null, layoutX: null });
    for (const id of ["sw", "sw2"]) expect(plan.device(id)).toMatchObject({ layoutDrawingId: null, layoutFloorId: null });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(rackStore.find("rack-1")).toMatchObject({ layoutDrawingId: "d1", layoutX: 600 });
    expect(plan.device("sw2")).toMatchObject({ layoutDrawingId: "d2", layoutFloorId: "fl-c" });
  });

  it.each([
    ["unplacing clears the floor", (plan: ReturnType<typeof openPlan>) => removeDeviceFromDrawing(plan.api, "cam"), "cam", null],
    ["placing outside every floor of another drawing drops a floor of the old one", (plan: ReturnType<typeof openPlan>) => placeDevice(plan.api, "cam", "d2", { x: 2000, y: 2000 }), "cam", null],
    ["placing outside every floor of the same drawing keeps the floor", (plan: ReturnType<typeof openPlan>) => placeDevice(plan.api, "cam", "d1", { x: 450, y: 450 }), "cam", "fl-a"],
    ["placing inside a floor takes it", (plan: ReturnType<typeof openPlan>) => placeDevice(plan.api, "cam", "d2", { x: 20, y: 20 }), "cam", "fl-c"],
  ])("floor: %s", (_name, act, id, floor) => {
    const plan = openPlan();
    act(plan);
    expect(plan.device(id).layoutFloorId ?? null).toBe(floor);
  });

  it("deletes a drawing: its devices are unplaced, its traced records, dimensions and racks stay", () => {
    const plan = openPlan();
    deleteDrawing(plan.api, "d1");
    expect(getDrawings().map((drawing) => drawing.id)).toEqual(["d2"]);
    expect(plan.device("cam")).toMatchObject({ layoutDrawingId: null, layoutFloorId: null });
    expect([getLayoutZones(), getLayoutFloors(), getCableRoutes(), getDimensions()].map((list) => list.length)).toEqual([1, 3, 1, 1]);
    expect(getRacks()[0]).toMatchObject({ layoutDrawingId: "d1" });
  });
});

describe("the floor at a point, for many points", () => {
  it("answers as the store's lookup: the first floor in store order, outlines overlapping or not", () => {
    openPlan();
    layoutFloorStore.add({ id: "fl-over", drawingId: "d1", name: "Sopra", color: "", points: [{ x: 300, y: 300 }, { x: 700, y: 300 }, { x: 500, y: 480 }] });
    const lookup = floorLookup(getLayoutFloors(), "d1");
    for (let x = -50; x <= 1000; x += 37) {
      for (let y = -50; y <= 500; y += 23) expect(lookup({ x, y }), `${x},${y}`).toBe(layoutFloorAt({ x, y }, "d1"));
    }
    expect(lookup({ x: 350, y: 350 })).toBe("fl-a");
    expect(lookup({ x: 450, y: 320 })).toBe("fl-over");
  });

  it.each([
    ["its own floor", { floorId: "fl-b", points: [{ x: 10, y: 10 }] }, "fl-b"],
    ["the floor holding its first point", { floorId: null, points: [{ x: 600, y: 10 }, { x: 10, y: 10 }] }, "fl-b"],
    ["none outside every floor", { floorId: "", points: [{ x: 450, y: 450 }] }, null],
  ])("gives a traced zone %s", (_name, zone, floor) => {
    openPlan();
    expect(tracedZoneFloor({ drawingId: "d1", ...zone }, getLayoutFloors())).toBe(floor);
  });
});

describe("rescaling a drawing whose file changed from 1000 × 500 to 2000 × 1000", () => {
  function snapshot(plan: ReturnType<typeof openPlan>) {
    const drawing = plan.drawing("d1");
    return {
      cam: [plan.device("cam").layoutX, plan.device("cam").layoutY],
      sw: [plan.device("sw").layoutX, plan.device("sw").layoutY],
      sw2: [plan.device("sw2").layoutX, plan.device("sw2").layoutY],
      route: plan.store.getState().connections[0]!.layoutRoute,
      rack: [getRacks()[0]!.layoutX, getRacks()[0]!.layoutY],
      zone: getLayoutZones()[0]!.points,
      floor: getLayoutFloors()[1]!.points,
      floorElsewhere: getLayoutFloors()[2]!.points,
      shared: getCableRoutes()[0]!.points,
      junction: getJunctions()[0]!.points,
      dimension: [getDimensions()[0]!.a, getDimensions()[0]!.b, getDimensions()[0]!.offset],
      crop: drawing.crop,
      calibration: drawing.calibration,
      scale: drawing.scale,
    };
  }

  it("doubles every layout coordinate of the drawing, racks and dimensions too, halves the scale, as one undo step", () => {
    const plan = openPlan();
    const before = snapshot(plan);
    const steps = plan.undoSteps();
    expect(rescaleDrawingLayout(plan.api, "d1", 2, 2)).toBe(true);
    const after = snapshot(plan);
    expect(after).toEqual({
      cam: [200, 200],
      sw: [1200, 400],
      sw2: [50, 50],
      route: [{ x: 0, y: 0 }, { x: 400, y: 600 }, { x: 18, y: 18 }],
      rack: [1200, 400],
      zone: before.zone.map((p) => ({ x: p.x * 2, y: p.y * 2 })),
      floor: before.floor.map((p) => ({ x: p.x * 2, y: p.y * 2 })),
      floorElsewhere: before.floorElsewhere,
      shared: [{ x: 20, y: 600 }, { x: 780, y: 600 }],
      junction: [{ floorId: "fl-a", x: 700, y: 700 }, { floorId: "fl-c", x: 10, y: 10 }],
      dimension: [{ x: 0, y: 900 }, { x: 200, y: 900 }, 20],
      crop: { minX: 20, minY: 40, maxX: 1800, maxY: 960 },
      calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 200, y: 0 }, realDistance: 200, unit: "mm" },
      scale: 1,
    });
    expect(plan.undoSteps()).toBe(steps + 1);
    plan.project.undo();
    expect(snapshot(plan)).toEqual(before);
    plan.project.redo();
    expect(snapshot(plan)).toEqual(after);
  });

  it("changes nothing without the edit right", () => {
    const plan = openPlan(planBundle(), { canEdit: false });
    const before = snapshot(plan);
    expect(rescaleDrawingLayout(plan.api, "d1", 2, 2)).toBe(false);
    expect(snapshot(plan)).toEqual(before);
  });

  it("gives a drawing with nothing but stores its own undo step", () => {
    const bundle = planBundle();
    bundle.devices = bundle.devices.filter((device) => device.layoutDrawingId !== "d1");
    bundle.connections = [];
    const plan = openPlan(bundle);
    expect(rescaleDrawingLayout(plan.api, "d1", 2, 1)).toBe(true);
    expect(getLayoutZones()[0]!.points[1]).toEqual({ x: 240, y: 20 });
    plan.project.undo();
    expect(getLayoutZones()[0]!.points[1]).toEqual({ x: 120, y: 20 });
  });
});
