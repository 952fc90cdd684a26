import { describe, expect, it } from "vitest";
import { createDrawingRecord } from "../../drawing/drawingRecord";
import type { Drawing, VectorEntity } from "../../drawing/types";
import type { CableRoute, Junction, LayoutFloor } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import {
  autoRoute,
  BOTH_TOGGLES_ON,
  cleanRoute,
  createLengthIndex,
  estimateText,
  pinFromPointer,
  pinPosition,
  planObstacles,
  routeToolsShown,
  sameFloor,
  shownCables,
  shownRoutes,
  withCableToggles,
  type CableToggles,
} from "./index";

// ptz-camera: 180 × 110 on the schematic.
const device = (id: string, fields: Partial<Device> = {}): Device => ({ id, typeId: "ptz-camera", label: id, x: 0, y: 0, zone: "A", zoneId: null, ...fields });
const cable = (id: string, from: string, to: string, fields: Partial<Connection> = {}): Connection => ({
  id,
  fromDeviceId: from,
  fromPortId: "lan",
  toDeviceId: to,
  toPortId: "lan",
  type: "lan",
  code: id.toUpperCase(),
  ...fields,
});
const drawing = (id: string, fields: Partial<Drawing> = {}): Drawing => ({ ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 1000, name: id }), id, ...fields });
const metric = (id: string) => drawing(id, { units: "m", scale: 0.01 }); // 1 unit = 1 cm
const floor = (id: string, drawingId: string, elevationM: number | null): LayoutFloor => ({ id, drawingId, name: id, color: "", points: [], elevationM });
const round = (value: number | null) => (value === null ? null : Math.round(value * 1000) / 1000);

describe("pins", () => {
  const plain = drawing("d");

  it.each([
    ["the top side", { x: 90, y: 5 }, { side: "top", offset: 0.5 }],
    ["the bottom side", { x: 45, y: 107 }, { side: "bottom", offset: 0.25 }],
    ["the left side", { x: 2, y: 55 }, { side: "left", offset: 0.5 }],
    ["the right side", { x: 179, y: 11 }, { side: "right", offset: 0.1 }],
    ["a corner tie, won by the top", { x: 0, y: 0 }, { side: "top", offset: 0 }],
    ["a pointer far outside, clamped to the rectangle", { x: 500, y: 33 }, { side: "right", offset: 0.3 }],
  ])("a pointer near %s", (_name, pointer, expected) => {
    const pin = pinFromPointer(device("a", { layoutX: 0, layoutY: 0 }), plain, pointer);
    expect({ side: pin.side, offset: round(pin.offset) }).toEqual(expected);
  });

  it("finds the pin of a turned device where it is drawn, and the side back from there", () => {
    const turned = device("a", { layoutX: 100, layoutY: 200, layoutRotation: 90, layoutPorts: { lan: { side: "top", offset: 0.25 } } });
    const pin = pinPosition(turned, "lan", plain);
    // Top edge turned a quarter clockwise about the centre (190, 255): it becomes the right edge.
    expect([round(pin.x), round(pin.y)]).toEqual([245, 210]);
    const back = pinFromPointer(turned, plain, pin);
    expect({ side: back.side, offset: round(back.offset) }).toEqual({ side: "top", offset: 0.25 });
    expect(pinPosition(turned, "video", plain)).toEqual({ x: 100, y: 200 });
  });
});

describe("estimated lengths", () => {
  const d1 = metric("d1");
  const snapshot = (devices: Device[], extra: { routes?: CableRoute[]; floors?: LayoutFloor[]; junctions?: Junction[]; drawings?: Drawing[] } = {}) =>
    createLengthIndex({ devices, drawings: extra.drawings ?? [d1], routes: extra.routes ?? [], floors: extra.floors ?? [], junctions: extra.junctions ?? [] });
  const a = device("a", { layoutDrawingId: "d1", layoutX: 0, layoutY: 0, zone: "A" });
  const b = device("b", { layoutDrawingId: "d1", layoutX: 300, layoutY: 400, zone: "B" });
  const route = (id: string, signalTypes: string[], points = [{ x: 0, y: 100 }, { x: 300, y: 100 }]): CableRoute => ({ id, drawingId: "d1", name: id, points, fromZone: "B", toZone: "A", signalTypes });

  it("measures a route of exactly 2 points as a straight line, and does not count it as a route", () => {
    const estimate = snapshot([a, b]).estimate(cable("c", "a", "b", { layoutRoute: [{ x: 9, y: 9 }, { x: 1, y: 1 }] }));
    expect(estimate).toEqual({ id: "c", code: "C", hasRoute: false, estimatedLengthMeters: 5, estimatedLengthLabel: "5.0 m", sharedRouteName: null });
  });

  it("measures a cable's own route from its pins through its inner points", () => {
    const estimate = snapshot([a, b]).estimate(cable("c", "a", "b", { layoutRoute: [{ x: 77, y: 77 }, { x: 0, y: 400 }, { x: 77, y: 77 }] }));
    expect([estimate.hasRoute, estimate.estimatedLengthMeters]).toEqual([true, 7]);
  });

  it("matches a shared route only among the routes shown, preferring one of the cable's type, else the first", () => {
    const routes = [route("Generica", []), route("Video", ["video"]), route("Dati", ["lan"])];
    const index = snapshot([a, b], { routes });
    const c = cable("c", "a", "b");
    expect(index.estimate(c).sharedRouteName).toBe("Dati");
    expect(index.estimate(c, []).sharedRouteName).toBeNull();
    expect(index.estimate(c, []).estimatedLengthMeters).toBe(5);
    expect(index.estimate(c, [routes[0]!, routes[1]!]).sharedRouteName).toBe("Generica");
    // Entry: the end nearer to a, (0, 100); 1 m to it, 3 m along, then 3 m from (300, 100) to b.
    expect(index.estimate(c, [routes[1]!]).estimatedLengthMeters).toBe(7);
  });

  it.each([
    ["with a shared route", { estimatedLengthMeters: 7, sharedRouteName: "Dati" }, "it-IT", "Lunghezza stimata: 7,0 m (via Dati)"],
    ["without", { estimatedLengthMeters: 1234.56, sharedRouteName: null }, "it-IT", "Lunghezza stimata: 1234,6 m"],
    ["in English figures", { estimatedLengthMeters: 5, sharedRouteName: null }, "en-GB", "Lunghezza stimata: 5.0 m"],
    ["without an estimate", { estimatedLengthMeters: null, sharedRouteName: null }, "it-IT", "Calibra questo disegno per stimare la lunghezza."],
  ])("says the estimate %s", (_name, estimate, locale, text) => {
    expect(estimateText(estimate, locale)).toBe(text);
  });

  describe("between floors", () => {
    const d2 = drawing("d2", { units: "mm", scale: 10 }); // 1 unit = 1 cm as well
    const floors = [floor("f1", "d1", 0), floor("f2", "d2", 3.5), floor("f3", "d1", null)];
    const up = device("b", { layoutDrawingId: "d2", layoutX: 0, layoutY: 300, layoutFloorId: "f2" });
    const here = { ...a, layoutFloorId: "f1" };
    const junctions: Junction[] = [
      { id: "j-far", name: "Lontano", color: "", points: [{ floorId: "f1", x: 0, y: 900 }, { floorId: "f2", x: 0, y: 900 }] },
      { id: "j-near", name: "Vicino", color: "", points: [{ floorId: "f1", x: 0, y: 100 }, { floorId: "f2", x: 0, y: 100 }] },
    ];
    const estimate = (devices: Device[], list: Junction[] = junctions, floorList = floors) =>
      snapshot(devices, { drawings: [d1, d2], floors: floorList, junctions: list }).estimate(cable("c", "a", "b")).estimatedLengthMeters;

    it("goes through the first junction in store order, each drawing's part in its own metres", () => {
      expect(round(estimate([here, up]))).toBe(9 + 3.5 + 6);
      expect(round(estimate([here, up], [...junctions].reverse()))).toBe(1 + 3.5 + 2);
    });

    it.each([
      ["no junction links the floors", () => estimate([here, up], [])],
      ["a floor has no elevation", () => estimate([here, { ...up, layoutDrawingId: "d1", layoutFloorId: "f3" }])],
      ["a device has no floor", () => estimate([a, up])],
      ["a drawing is not calibrated", () => snapshot([here, up], { drawings: [d1, drawing("d2")], floors, junctions }).estimate(cable("c", "a", "b")).estimatedLengthMeters],
    ])("has no estimate when %s", (_name, run) => {
      expect(run()).toBeNull();
    });

    it("counts a floor only on its device's drawing: a stale floor of another drawing is no way through a junction", () => {
      const stale = { ...b, layoutFloorId: "f2" }; // on d1, with d2's floor
      expect(sameFloor(here, stale, floors)).toBe(true);
      expect(estimate([here, stale])).toBe(5);
    });

    it("treats two devices without floors on one calibrated drawing as on the same floor", () => {
      expect(estimate([a, b])).toBe(5);
      expect(sameFloor(here, { ...b, layoutFloorId: "f3" }, floors)).toBe(false);
    });
  });
});

describe("what the view shows", () => {
  const on = (id: string, zone: string, fields: Partial<Device> = {}) => device(id, { layoutDrawingId: "d1", layoutX: 0, layoutY: 0, zone, ...fields });
  const devices = [on("a1", "A"), on("a2", "A"), on("b1", "B"), device("racked", { rackId: "r1", zone: "A" }), device("off", { zone: "A" })];
  const cables = [cable("local", "a1", "a2"), cable("between", "a1", "b1"), cable("in-rack", "racked", "a2"), cable("off", "a1", "off")];
  const racks = [{ id: "r1", layoutDrawingId: "d1", layoutX: 5 }];
  const routes: CableRoute[] = [
    { id: "r-local", drawingId: "d1", name: "", points: [], fromZone: "A", toZone: "A" },
    { id: "r-between", drawingId: "d1", name: "", points: [], fromZone: "A", toZone: "B" },
    { id: "r-other", drawingId: "d2", name: "", points: [], fromZone: "A", toZone: "B" },
  ];

  it.each<[string, CableToggles, string[], string[]]>([
    ["both toggles on", BOTH_TOGGLES_ON, ["local", "between", "in-rack"], ["r-local", "r-between"]],
    ["local cables only", { local: true, betweenZones: false }, ["local", "in-rack"], ["r-local"]],
    ["cables between zones only", { local: false, betweenZones: true }, ["between"], ["r-between"]],
    ["both off", { local: false, betweenZones: false }, [], []],
  ])("%s", (_name, toggles, cableIds, routeIds) => {
    expect(shownCables(cables, devices, racks, "d1", toggles).map((entry) => entry.id)).toEqual(cableIds);
    expect(shownRoutes(routes, "d1", toggles).map((entry) => entry.id)).toEqual(routeIds);
    expect(routeToolsShown(toggles)).toBe(cableIds.length > 0);
  });

  it("turning both off deselects the shared route, drops its draft and leaves a route tool for pan", () => {
    const state = { tool: "shared-route", selectedRouteId: "r-local", sharedRouteDraft: { points: [] }, other: 1 };
    expect(withCableToggles(state, { local: false, betweenZones: false })).toEqual({ tool: "pan", selectedRouteId: null, sharedRouteDraft: null, other: 1 });
    expect(withCableToggles({ ...state, tool: "crop" }, { local: false, betweenZones: false }).tool).toBe("crop");
    expect(withCableToggles(state, { local: true, betweenZones: false })).toBe(state);
  });
});

describe("automatic routes", () => {
  const line = (x1: number, y1: number, x2: number, y2: number, layer = "MURI"): VectorEntity => ({ kind: "line", x1, y1, x2, y2, layer });
  const walled = (entities: VectorEntity[], fields: Partial<Drawing> = {}) =>
    drawing("d1", { layers: [{ name: "MURI", visible: true, color: "#fff", obstacle: true }, { name: "TESTI", visible: true, color: "#fff" }], ...fields, vectorEntities: entities });

  it("makes walls of the obstacle layers' lines, polylines and arcs only, 5 cm thick on a calibrated drawing", () => {
    const entities: VectorEntity[] = [
      line(0, 10, 100, 10),
      line(50, 0, 50, 80),
      line(0, 0, 30, 40),
      { kind: "polyline", points: [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }], closed: true, layer: "MURI" },
      { kind: "arc", cx: 0, cy: 0, r: 10, startAngle: 0, endAngle: Math.PI, layer: "MURI" },
      { kind: "circle", cx: 0, cy: 0, r: 10, layer: "MURI" },
      { kind: "text", x: 0, y: 0, value: "x", height: 1, rotation: 0, layer: "MURI" },
      line(0, 0, 100, 0, "TESTI"),
      line(0, 500, 100, 500),
    ];
    const calibrated = walled(entities, { units: "mm", scale: 2, cadEdits: { geometryFileId: null, deletedEntityRanges: [[8]] } });
    const { walls } = planObstacles(calibrated, [], [], entities);
    expect(walls).toHaveLength(1 + 1 + 1 + 3 + 12);
    expect(walls.slice(0, 3)).toEqual([
      { left: 0, right: 100, top: -2.5, bottom: 22.5 },
      { left: 37.5, right: 62.5, top: 0, bottom: 80 },
      { left: -12.5, right: 42.5, top: -12.5, bottom: 52.5 },
    ]);
    expect(planObstacles(walled(entities), [], [], entities).walls[0]).toEqual({ left: 0, right: 100, top: 7, bottom: 13 });
  });

  it("makes an obstacle of each placed device, swapped at 90°, grown by 20, less those left out", () => {
    const devices = [device("a", { layoutDrawingId: "d1", layoutX: 0, layoutY: 0, layoutRotation: 90 }), device("b", { layoutDrawingId: "d1", layoutX: 500, layoutY: 0 }), device("c")];
    const { devices: boxes } = planObstacles(walled([]), devices, ["b"], []);
    expect(boxes).toEqual([{ left: 15, right: 165, top: -55, bottom: 165 }]);
  });

  it("runs along a wall's border", () => {
    const obstacles = planObstacles(walled([line(0, 10, 100, 10)]), [], [], [line(0, 10, 100, 10)]);
    expect(autoRoute({ x: -20, y: 7 }, { x: 120, y: 7 }, obstacles)).toEqual([{ x: -20, y: 7 }, { x: 120, y: 7 }]);
  });

  it("goes round a wall in its way, and still routes from inside a device's grown rectangle", () => {
    const wall = [line(50, -100, 50, 100)];
    const route = autoRoute({ x: 0, y: 0 }, { x: 100, y: 0 }, planObstacles(walled(wall), [], [], wall));
    expect(route.length).toBeGreaterThan(2);
    expect(route.some((p) => Math.abs(p.y) >= 100)).toBe(true);
    const inside = planObstacles(walled([]), [device("a", { layoutDrawingId: "d1", layoutX: 0, layoutY: 0 })], [], []);
    expect(autoRoute({ x: -10, y: 50 }, { x: 400, y: 50 }, inside)).toEqual([{ x: -10, y: 50 }, { x: 400, y: 50 }]);
  });

  it("answers start, (end x, start y), end when the end is walled in", () => {
    const box = [line(0, 0, 100, 0), line(100, 0, 100, 100), line(100, 100, 0, 100), line(0, 100, 0, 0)];
    const route = autoRoute({ x: -100, y: -100 }, { x: 50, y: 50 }, planObstacles(walled(box), [], [], box));
    expect(route).toEqual([{ x: -100, y: -100 }, { x: 50, y: -100 }, { x: 50, y: 50 }]);
  });

  it("cleans a route: near points collapse, middle points of straight runs go", () => {
    expect(cleanRoute([{ x: 0, y: 0 }, { x: 0.005, y: 0.009 }, { x: 10, y: 0 }, { x: 20, y: 0 }, { x: 20, y: 10 }, { x: 20, y: 5 }])).toEqual([
      { x: 0, y: 0 },
      { x: 20, y: 0 },
      { x: 20, y: 10 },
      { x: 20, y: 5 },
    ]);
  });
});
