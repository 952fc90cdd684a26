import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import type { LayoutFloor, LayoutZone } from "../model/catalogRecords";
import type { Device } from "../model/records";
import { floorPlanPages, type FloorPlanPrintInput, type PlanPageSpec, type PlanSheetSpec, type TableSpec } from "../planModel/printPages";
import { FloorPlanPlanPage, FloorPlanTablePage, floorPlanDescriptors, planCanvasInputs, planPageBox } from "./floorPlanPages";

const PX = 96 / 25.4;
const drawing = (fields: Partial<Drawing> = {}): Drawing => ({ ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 500, name: "Pianta" }), id: "d", ...fields });
const square = (x: number, y: number, size: number) => [
  { x, y },
  { x: x + size, y },
  { x: x + size, y: y + size },
  { x, y: y + size },
];
const device = (id: string, fields: Partial<Device> = {}): Device =>
  ({ id, typeId: "ptz-camera", label: id, x: 0, y: 0, zone: "Sala", zoneId: null, extraZones: [], extraRotations: {}, extraPositions: {}, layoutDrawingId: "d", layoutX: 200, layoutY: 200, ...fields });

function input(fields: Partial<FloorPlanPrintInput> = {}): FloorPlanPrintInput {
  const zones: LayoutZone[] = [
    { id: "z1", drawingId: "d", name: "Sala", points: square(100, 100, 200), color: "#f00", floorId: "f1" },
    { id: "z2", drawingId: "d", name: "Ufficio", points: square(600, 100, 200), color: "#0f0" },
  ];
  const floors: LayoutFloor[] = [
    { id: "f1", drawingId: "d", name: "Terra", points: square(50, 50, 400), color: "#00f" },
    { id: "f2", drawingId: "d", name: "Primo", points: square(550, 50, 400), color: "#00f" },
  ];
  return { devices: [], titleBlock: { projectName: "Villa", deviceDrawingTextScale: 1.5 }, drawings: [drawing()], layoutZones: zones, layoutFloors: floors, zones: [], floors: [], ...fields };
}

describe("the plan page's box", () => {
  it.each([
    ["small calibrated content prints at real size", { w: 100, h: 50 }, false, { units: "mm" as const, scale: 1 }, 1, [100, 50]],
    ["large calibrated content is scaled to the safe rectangle", { w: 10000, h: 5000 }, false, { units: "mm" as const, scale: 1 }, 0.037, [370, 185]],
    ["uncalibrated content fills the box", { w: 10, h: 10 }, false, {}, 1, [370, 257]],
    ["turned content swaps width and height", { w: 100, h: 400 }, true, { units: "mm" as const, scale: 1, rotation: 90 }, 0.925, [370, 92.5]],
  ])("%s", (_case, size, rotated, fields, factor, [widthMm, heightMm]) => {
    const box = planPageBox({ bounds: { x: 0, y: 0, ...size }, rotated }, drawing(fields));
    expect(box.factor).toBeCloseTo(factor);
    expect(box.widthPx).toBeCloseTo(widthMm! * PX);
    expect(box.heightPx).toBeCloseTo(heightMm! * PX);
    expect(box.rotation).toBe(rotated ? 180 : 0);
  });
});

describe("the plan page's canvas", () => {
  const pages = floorPlanPages(input(), {}).pages;
  const zonePage = pages.find((page): page is PlanPageSpec => page.id === "zone-z1")!;
  const drawingPage = pages.find((page): page is PlanPageSpec => page.id === "drawing-d")!;

  it("shows a zone page's zone and floor only, framed to the zone; a drawing page all of them", () => {
    const zone = planCanvasInputs(zonePage, input())!;
    expect(zone.zones.map((entry) => entry.id)).toEqual(["z1"]);
    expect(zone.floors.map((entry) => entry.id)).toEqual(["f1"]);
    expect(zone.fitBounds).toEqual({ x1: 100, y1: 100, x2: 300, y2: 300 });
    expect(zone).toMatchObject({ printStrokeColor: "#0f172a", deviceDrawingTextScale: 1.5, fitPadding: undefined });
    const whole = planCanvasInputs(drawingPage, input())!;
    expect(whole.zones.map((entry) => entry.id)).toEqual(["z1", "z2"]);
    expect(whole.floors.map((entry) => entry.id)).toEqual(["f1", "f2"]);
    // Traced floors frame the drawing: their box grown by 40.
    expect(whole.fitBounds).toEqual({ x1: 10, y1: 10, x2: 990, y2: 490 });
  });

  it("frames a plan sheet's drawing area without padding", () => {
    const planned = floorPlanPages(input(), { plan: { mode: "zones" } }).pages.find((page): page is PlanSheetSpec => page.kind === "planSheet")!;
    const inputs = planCanvasInputs(planned, input())!;
    expect(inputs.fitPadding).toBe(0);
    expect(inputs.fitBounds).toEqual({ x1: planned.view.x, y1: planned.view.y, x2: planned.view.x + planned.view.w, y2: planned.view.y + planned.view.h });
    expect(inputs.widthPx).toBeCloseTo(planned.box.w * PX);
  });

  it("draws every device placed on the drawing, racked ones too, and no rack", () => {
    const given = input({ devices: [device("cam"), device("sw", { rackId: "r1", layoutX: 500, layoutY: 300 }), device("elsewhere", { layoutDrawingId: "other" })] });
    const markup = renderToStaticMarkup(<FloorPlanPlanPage spec={drawingPage} input={given} />);
    expect(markup).toContain('data-device-id="cam"');
    expect(markup).toContain('data-device-id="sw"');
    expect(markup).not.toContain('data-device-id="elsewhere"');
    expect(markup).not.toContain("rack-body");
    expect(markup).toContain("Pianta");
    expect(markup).toContain("data-floor-plan-canvas");
  });
});

describe("the table page", () => {
  const rows = [
    { id: "a", label: "Cam 1", description: "Telecamera", category: "video", manufacturer: "Acme", partNumber: "", zone: "Sala" },
    { id: "b", label: "Cam 2", description: "", category: "video", manufacturer: "Acme", partNumber: "AC-2", zone: "Sala" },
  ];
  const spec: TableSpec = { id: "zone-table-z1-0", key: "z1", kind: "table", orientation: "landscape", paper: "A3", title: "Sala — Dispositivi", zoneLabel: "PT - Sala", rows, page: { current: 4, total: 5 } };
  const markup = renderToStaticMarkup(<FloorPlanTablePage spec={spec} input={input()} />);
  const cells = (tag: "th" | "td") => [...markup.matchAll(new RegExp(`<${tag}[^>]*>([^<]*)</${tag}>`, "g"))].map((match) => match[1]);

  it("has the schedule's eight columns in blue, striped rows and a dash in every empty cell", () => {
    expect(cells("th")).toEqual(["Dispositivo", "Descrizione", "Categoria", "Produttore", "Codice prodotto", "Quantità", "Zona", "Rack"]);
    expect(markup).toContain("background:#1d4ed8");
    expect(markup).toContain("border-bottom:2px solid #1d4ed8");
    expect(markup).toMatch(/<tr style="background:#ffffff">.*<tr style="background:#f8fafc">/);
    expect(cells("td")).toEqual(["Cam 1", "Telecamera", "video", "Acme", "—", "—", "Sala", "—", "Cam 2", "—", "video", "Acme", "AC-2", "—", "Sala", "—"]);
    expect(markup).toContain("Sala — Dispositivi — Zona: PT - Sala");
    expect(markup).toContain("font-size:8.5px");
    expect(markup).toContain("Foglio 4 di 5");
  });
});

describe("the descriptors", () => {
  it("draws cover, index and tables as vectors and captures plan pages with a written overlay", () => {
    const described = (list: ReturnType<typeof floorPlanDescriptors>) =>
      list.map((page) => [page.id, page.kind, page.drawVector !== undefined ? "vector" : "captured", "drawOverlay" in page && page.drawOverlay !== undefined]);
    const withTable = input({ titleBlock: { deviceLayoutPrintShowEquipmentTable: true }, layoutZones: [{ ...input().layoutZones[0]!, zone: "Sala" }], devices: [device("cam")] });
    expect(described(floorPlanDescriptors(floorPlanPages(withTable, {}), withTable))).toEqual([
      ["dl-cover", "cover", "vector", false],
      ["dl-index-1", "index", "vector", false],
      ["drawing-d", "drawing", "captured", true],
      ["zone-z1", "zone", "captured", true],
      ["zone-table-z1-0", "table", "vector", false],
    ]);
    expect(described(floorPlanDescriptors(floorPlanPages(input(), { plan: { mode: "zones" } }), input()))).toEqual([
      ["dl-cover", "cover", "vector", false],
      ["dl-index-1", "index", "vector", false],
      ["dl-plan-S-001", "planSheet", "captured", true],
      ["dl-plan-S-002", "planSheet", "captured", true],
    ]);
  });

  it("leaves a captured page's title and sheet number to the overlay", () => {
    const spec = floorPlanPages(input(), {}).pages.find((page): page is PlanPageSpec => page.id === "zone-z1")!;
    const shown = renderToStaticMarkup(<FloorPlanPlanPage spec={spec} input={input()} />);
    const captured = renderToStaticMarkup(<FloorPlanPlanPage spec={spec} input={input()} capture />);
    expect(shown).toContain("Foglio 4 di 5");
    expect(captured).not.toContain("Foglio");
    expect(captured).not.toContain("Zona: Sala");
  });
});

describe("the multi-sheet dialog's Device Layout planner", () => {
  it("previews the sheets, their scales and the uncalibrated warning", async () => {
    const { floorPlanPlanPreviewer } = await import("./floorPlanBuilder");
    const project = {
      devices: [],
      connections: [],
      zones: [],
      captureWindows: [],
      titleBlock: {},
      racks: [],
      rackAccessories: [],
      drawings: [drawing({ units: "mm", scale: 10 }), { ...drawing(), id: "png", name: "Foto" }],
      deviceLayoutZones: input().layoutZones,
      deviceLayoutFloors: input().layoutFloors,
      floors: [],
    };
    const preview = floorPlanPlanPreviewer({ project, zoneFilter: null })({ variant: "deviceLayout", mode: "zones", paper: "A3", orientation: "landscape", maxDenominator: 50, overview: "auto", coverIndex: true });
    expect(preview.warnings).toEqual(["\"Foto\" non è calibrata: nessuna scala reale, stampata adattata al foglio."]);
    expect(preview.sheets.map((sheet) => [sheet.id, sheet.title])).toEqual([
      ["S-001", "Sala"],
      ["S-002", "Ufficio"],
    ]);
    for (const sheet of preview.sheets) expect(Number(/^1:(\d+)$/.exec(sheet.scaleLabel)?.[1])).toBeLessThanOrEqual(50);
  });
});
