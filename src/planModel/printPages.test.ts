import { describe, expect, it } from "vitest";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing, VectorEntity } from "../drawing/types";
import type { LayoutFloor, LayoutZone } from "../model/catalogRecords";
import type { Device } from "../model/records";
import { indexEntriesPerPage } from "../pdf/furniture/coverIndex";
import { createPrimaryBounds, drawingPageBounds, type GeometryLoader } from "./printBounds";
import { drawingScaling, floorPlanPages, type FloorPlanPrintInput, type PlanPageSpec, type PlanSheetSpec, type TableSpec } from "./printPages";

const drawing = (id: string, fields: Partial<Drawing> = {}): Drawing => ({ ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 500, name: `Piano ${id}` }), id, ...fields });
const square = (x: number, y: number, size: number) => [
  { x, y },
  { x: x + size, y },
  { x: x + size, y: y + size },
  { x, y: y + size },
];
const zone = (id: string, drawingId: string, fields: Partial<LayoutZone> = {}): LayoutZone => ({ id, drawingId, name: `Zona ${id}`, points: square(100, 100, 200), color: "#f00", ...fields });
const floor = (id: string, drawingId: string, fields: Partial<LayoutFloor> = {}): LayoutFloor => ({ id, drawingId, name: `P${id}`, points: square(50, 50, 400), color: "#00f", ...fields });
const device = (id: string, zoneName: string): Device => ({ id, typeId: "x", label: id, x: 0, y: 0, zone: zoneName, zoneId: null, extraZones: [], extraRotations: {}, extraPositions: {} });

function input(fields: Partial<FloorPlanPrintInput> = {}): FloorPlanPrintInput {
  return { devices: [], titleBlock: {}, drawings: [], layoutZones: [], layoutFloors: [], zones: [], floors: [], ...fields };
}
const types = { effectiveType: () => ({ description: "Telecamera", category: "video", manufacturer: "Acme", partNumber: "AC-1" }) };
const ids = (pages: { id: string }[]) => pages.map((page) => page.id);
const numbers = (pages: readonly object[]) => pages.flatMap((page) => ("page" in page ? [`${(page.page as { current: number }).current}/${(page.page as { total: number }).total}`] : []));
const manyDevices = (n: number) => Array.from({ length: n }, (_, i) => device(`dev${i}`, "Sala Regia"));
const perIndexPage = indexEntriesPerPage("standard", "A3", "landscape");

describe("floor-plan pages without a plan", () => {
  it.each([
    ["nothing without drawings or zones", input(), [], []],
    ["one drawing, no zones: one page, 1 of 1", input({ drawings: [drawing("a")] }), ["drawing-a"], ["1/1"]],
    ["two drawings: cover, one index page, 3 and 4 of 4", input({ drawings: [drawing("a"), drawing("b")] }), ["dl-cover", "dl-index-1", "drawing-a", "drawing-b"], ["3/4", "4/4"]],
    ["a zone of two points gets no page", input({ drawings: [drawing("a")], layoutZones: [zone("z", "a", { points: square(0, 0, 10).slice(0, 2) })] }), ["drawing-a"], ["1/1"]],
    ["a zone whose drawing is gone gets no page", input({ drawings: [drawing("a")], layoutZones: [zone("z", "gone")] }), ["drawing-a"], ["1/1"]],
    [
      "41 devices with the option on: two table pages after the zone",
      input({ titleBlock: { deviceLayoutPrintShowEquipmentTable: true }, drawings: [drawing("a")], layoutZones: [zone("z", "a", { name: "Sala Regia", zone: "Sala Regia" })], devices: manyDevices(41) }),
      ["dl-cover", "dl-index-1", "drawing-a", "zone-z", "zone-table-z-0", "zone-table-z-1"],
      ["3/6", "4/6", "5/6", "6/6"],
    ],
    [
      "the option off: no tables",
      input({ drawings: [drawing("a")], layoutZones: [zone("z", "a", { zone: "Sala Regia" })], devices: manyDevices(41) }),
      ["dl-cover", "dl-index-1", "drawing-a", "zone-z"],
      ["3/4", "4/4"],
    ],
    [
      "an unlinked zone: no tables",
      input({ titleBlock: { deviceLayoutPrintShowEquipmentTable: true }, drawings: [drawing("a")], layoutZones: [zone("z", "a")], devices: manyDevices(41) }),
      ["dl-cover", "dl-index-1", "drawing-a", "zone-z"],
      ["3/4", "4/4"],
    ],
  ])("%s", (_case, given, expectedIds, expectedNumbers) => {
    const { pages, pending } = floorPlanPages(given, types);
    expect(ids(pages)).toEqual(expectedIds);
    expect(numbers(pages)).toEqual(expectedNumbers);
    expect(pending).toBe(false);
  });

  it("lists drawings and zones but not tables in the index, numbered past the tables", () => {
    const given = input({
      titleBlock: { deviceLayoutPrintShowEquipmentTable: true },
      drawings: [drawing("a")],
      layoutZones: [zone("z", "a", { name: "Sala Regia", zone: "Sala Regia" }), zone("y", "a", { name: "Ufficio" })],
      zones: [{ id: "zr", name: "Sala Regia", floor: "Piano terra" }],
      floors: [{ id: "pt", name: "Piano terra", code: "PT" }],
      devices: manyDevices(41),
    });
    const { pages } = floorPlanPages(given, types);
    const index = pages.find((page) => page.kind === "index")!;
    expect(index.kind === "index" && index.entries).toEqual([
      { label: "Piano a", page: 3 },
      { label: "Sala Regia — PT - Sala Regia", page: 4 },
      { label: "Ufficio", page: 7 },
    ]);
    const table = pages.find((page): page is TableSpec => page.id === "zone-table-z-1")!;
    expect(table).toMatchObject({ title: "Sala Regia — Dispositivi", zoneLabel: "PT - Sala Regia" });
    expect(table.rows).toEqual([{ id: "dev40", label: "dev40", description: "Telecamera", category: "video", manufacturer: "Acme", partNumber: "AC-1", zone: "PT - Sala Regia" }]);
    const zonePage = pages.find((page): page is PlanPageSpec => page.id === "zone-z")!;
    expect(zonePage).toMatchObject({ title: "Sala Regia", zoneLabel: "PT - Sala Regia", bounds: { x: 100, y: 100, w: 200, h: 200 }, framed: true, zoneIds: ["z"] });
  });

  it("takes two index pages when the entries do not fit on one", () => {
    const zones = Array.from({ length: perIndexPage }, (_, i) => zone(`z${i}`, "a"));
    const { pages } = floorPlanPages(input({ drawings: [drawing("a")], layoutZones: zones }));
    expect(ids(pages).slice(0, 4)).toEqual(["dl-cover", "dl-index-1", "dl-index-2", "drawing-a"]);
    const second = pages[2]!;
    expect(second.kind === "index" && second.entries.length).toBe(1);
    expect(second.kind === "index" && second.entries[0]).toEqual({ label: `Zona z${perIndexPage - 1}`, page: perIndexPage + 4 });
  });

  it("turns content that fits better turned on a landscape page", () => {
    const { pages } = floorPlanPages(input({ drawings: [drawing("tall", { width: 300, height: 1000 })] }));
    expect(pages[0]).toMatchObject({ orientation: "landscape", rotated: true });
  });
});

describe("a drawing's page bounds", () => {
  it.each([
    ["the crop", drawing("a", { crop: { minX: 10, minY: 20, maxX: 110, maxY: 220 } }), [], { x: 10, y: 20, w: 100, h: 200 }, true],
    ["a raster: the whole drawing", drawing("a", { rasterFileId: "r1", geometryFileId: "g1" }), [floor("f", "a")], { x: 0, y: 0, w: 1000, h: 500 }, false],
    ["the floors' box grown by 40", drawing("a"), [floor("f", "a"), floor("g", "a", { points: square(600, 100, 100) })], { x: 10, y: 10, w: 730, h: 480 }, true],
    ["the floors' box clamped at the edge", drawing("a"), [floor("f", "a", { points: square(20, 300, 190) })], { x: 0, y: 260, w: 250, h: 240 }, true],
    ["a floor of two points does not count", drawing("a"), [floor("f", "a", { points: square(20, 20, 10).slice(0, 2) })], { x: 0, y: 0, w: 1000, h: 500 }, false],
    ["nothing: the whole drawing", drawing("a"), [], { x: 0, y: 0, w: 1000, h: 500 }, false],
  ])("%s", (_case, given, floors, bounds, framed) => expect(drawingPageBounds(given, floors, null)).toEqual({ bounds, framed }));

  it("takes the primary bounds when there is nothing else", () => {
    expect(drawingPageBounds(drawing("a"), [], { x: 1, y: 2, w: 3, h: 4 })).toEqual({ bounds: { x: 1, y: 2, w: 3, h: 4 }, framed: false });
  });
});

describe("geometry for the bounds", () => {
  // Two groups of lines: a dense one (the primary content) and a far single line.
  const entities: VectorEntity[] = [
    ...Array.from({ length: 20 }, (_, i): VectorEntity => ({ kind: "line", layer: "0", x1: 100 + i, y1: 100, x2: 100 + i, y2: 200 })),
    { kind: "line", layer: "0", x1: 950, y1: 450, x2: 960, y2: 460 },
  ] as VectorEntity[];

  function deferredLoader(cached: Record<string, readonly VectorEntity[]>) {
    const calls: string[] = [];
    const waiting = new Map<string, { resolve(value: readonly VectorEntity[]): void; reject(error: Error): void }>();
    const loader: GeometryLoader = {
      cached: (fileId) => cached[fileId] ?? null,
      load: (fileId) => {
        calls.push(fileId);
        return new Promise((resolve, reject) => waiting.set(fileId, { resolve, reject }));
      },
    };
    return { loader, calls, waiting };
  }

  it("loads each file once, skips a cached one, stays pending until all settle and prints a failed one whole", async () => {
    const { loader, calls, waiting } = deferredLoader({ g3: entities });
    const bounds = createPrimaryBounds(loader);
    const drawings = [drawing("a", { geometryFileId: "g1" }), drawing("b", { geometryFileId: "g2" }), drawing("c", { geometryFileId: "g3" }), drawing("d", { geometryFileId: "g1" })];
    // Not concerned: a crop, a raster, a traced floor.
    const others = [drawing("e", { geometryFileId: "g4", crop: { minX: 0, minY: 0, maxX: 10, maxY: 10 } }), drawing("f", { geometryFileId: "g5", rasterFileId: "r" }), drawing("g", { geometryFileId: "g6" })];
    const given = input({ drawings: [...drawings, ...others], layoutFloors: [floor("fl", "g")] });
    const page = (list: ReturnType<typeof floorPlanPages>, id: string) => list.pages.find((entry): entry is PlanPageSpec => entry.id === `drawing-${id}`)!;

    const first = floorPlanPages(given, { primaryBounds: bounds });
    expect(first.pending).toBe(true);
    expect(page(first, "a").bounds).toEqual({ x: 0, y: 0, w: 1000, h: 500 });
    expect(page(first, "c").bounds).toEqual({ x: 100, y: 100, w: 19, h: 100 });
    floorPlanPages(given, { primaryBounds: bounds });
    expect(calls).toEqual(["g1", "g2"]);

    waiting.get("g1")!.resolve(entities);
    await Promise.resolve();
    expect(floorPlanPages(given, { primaryBounds: bounds }).pending).toBe(true);
    waiting.get("g2")!.reject(new Error("offline"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    const last = floorPlanPages(given, { primaryBounds: bounds });
    expect(last.pending).toBe(false);
    expect(page(last, "a").bounds).toEqual({ x: 100, y: 100, w: 19, h: 100 });
    expect(page(last, "d").bounds).toEqual({ x: 100, y: 100, w: 19, h: 100 });
    expect(page(last, "b").bounds).toEqual({ x: 0, y: 0, w: 1000, h: 500 });
    expect(calls).toEqual(["g1", "g2"]);
  });
});

describe("floor-plan pages with a plan", () => {
  const calibrated = (id: string, fields: Partial<Drawing> = {}) => drawing(id, { units: "mm", scale: 10, ...fields });
  const sheetsOf = (pages: ReturnType<typeof floorPlanPages>["pages"]) => pages.filter((page): page is PlanSheetSpec => page.kind === "planSheet");

  it("warns once for an uncalibrated drawing and fits it, but not under one page", () => {
    const given = input({ drawings: [drawing("a", { name: "Pianta" })] });
    const readable = floorPlanPages(given, { plan: {} });
    expect(readable.warnings).toEqual([{ code: "uncalibrated", regionKey: "drawing:a", message: "\"Pianta\" non è calibrata: nessuna scala reale, stampata adattata al foglio." }]);
    expect(sheetsOf(readable.pages).map((page) => [page.id, page.sheet.kind, page.sheet.denominator])).toEqual([["dl-plan-S-001", "single", null]]);
    expect(ids(readable.pages)).toEqual(["dl-plan-S-001"]);
    expect(floorPlanPages(given, { plan: { mode: "onePage" } }).warnings).toEqual([]);
  });

  it.each([
    [10, "readable", 100, { minScale: 0.1, overlap: 100 }],
    [10, "one-page", 100, { minScale: 0, overlap: 100 }],
    [2, "readable", 50, { minScale: 0.04, overlap: 250 }],
    [null, "readable", 100, { minScale: 0, overlap: 0 }],
  ] as const)("scaling of %s mm per unit, %s, 1:%s", (mpu, fit, denominator, expected) => {
    expect(drawingScaling(mpu, fit, denominator)).toMatchObject({ ...expected, scaleModel: { kind: mpu === null ? "logical" : "physical" } });
  });

  it.each([
    ["floors without floors: the drawing", "floors", [calibrated("a")], [], [], ["drawing:a"]],
    ["floors", "floors", [calibrated("a")], [floor("f", "a"), floor("g", "a", { name: "" })], [], ["floor:f", "floor:g"]],
    ["zones without zones: no sheet", "zones", [calibrated("a")], [], [], []],
    ["zones", "zones", [calibrated("a")], [], [zone("z", "a")], ["zone:z"]],
    ["automatic, the drawing fits: the drawing", "automatic", [calibrated("a")], [floor("f", "a")], [], ["drawing:a"]],
    ["automatic, the drawing needs more sheets: its floors", "automatic", [calibrated("a", { width: 20000, height: 10000 })], [floor("f", "a", { points: square(100, 100, 8000) })], [], ["floor:f"]],
    ["grid: the drawing", "grid", [calibrated("a")], [floor("f", "a")], [zone("z", "a")], ["drawing:a"]],
  ])("mode %s", (_case, mode, drawings, layoutFloors, layoutZones, regionKeys) => {
    const { pages } = floorPlanPages(input({ drawings, layoutFloors, layoutZones }), { plan: { mode } });
    expect([...new Set(sheetsOf(pages).map((page) => page.sheet.regionKey))]).toEqual(regionKeys);
  });

  it("titles floors, names sheets, puts cover and index before several sheets and shows each region's zones and floors", () => {
    const given = input({
      drawings: [calibrated("a", { name: "Pianta" })],
      layoutFloors: [floor("f", "a", { name: "" }), floor("g", "a", { name: "Primo", points: square(500, 50, 300) })],
      layoutZones: [zone("z", "a", { floorId: "g", points: square(520, 60, 100) }), zone("y", "a")],
    });
    const floors = floorPlanPages(given, { plan: { mode: "floors" } });
    expect(sheetsOf(floors.pages).map((page) => [page.id, page.sheet.title, page.zoneIds, page.floorIds])).toEqual([
      ["dl-plan-S-001", "Pianta — Piano", ["z", "y"], ["f", "g"]],
      ["dl-plan-S-002", "Pianta — Primo", ["z", "y"], ["f", "g"]],
    ]);
    expect(ids(floors.pages).slice(0, 2)).toEqual(["dl-cover", "dl-index-1"]);
    expect(numbers(floors.pages)).toEqual(["3/4", "4/4"]);
    expect(floors.coverIndex?.labels).toEqual(["S-001  Pianta — Piano", "S-002  Pianta — Primo"]);
    expect(ids(floorPlanPages(given, { plan: { mode: "floors", coverIndex: false } }).pages)).toEqual(["dl-plan-S-001", "dl-plan-S-002"]);

    const zones = sheetsOf(floorPlanPages(given, { plan: { mode: "zones" } }).pages);
    expect(zones.map((page) => [page.sheet.title, page.zoneIds, page.floorIds])).toEqual([
      ["Zona z", ["z"], ["g"]],
      ["Zona y", ["y"], ["f"]],
    ]);
  });

  it("centres the drawing area on the sheet's viewport at the sheet's scale", () => {
    const { pages } = floorPlanPages(input({ drawings: [calibrated("a", { width: 100, height: 50 })] }), { plan: { maxDenominator: 50 } });
    const [page] = sheetsOf(pages);
    const { sheet, box, view } = page!;
    expect(box).toEqual({ x: sheet.geometry.drawingArea.x + 3, y: sheet.geometry.drawingArea.y + 3, w: sheet.geometry.drawingArea.w - 6, h: sheet.geometry.drawingArea.h - 6 });
    expect(view.w).toBeCloseTo(box.w / sheet.scale);
    expect(view.h).toBeCloseTo(box.h / sheet.scale);
    expect(view.x + view.w / 2).toBeCloseTo(sheet.viewport.x + sheet.viewport.w / 2);
    expect(view.y + view.h / 2).toBeCloseTo(sheet.viewport.y + sheet.viewport.h / 2);
  });
});
