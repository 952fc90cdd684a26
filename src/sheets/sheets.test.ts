import { describe, expect, it } from "vitest";
import { continuationMarkers, type CableRoute } from "./continuation";
import { chooseFitOrientation, fitContent } from "./fit";
import { fixedA3Geometry, gridColumnLabel, resolveTitleBlockVariant, sheetGeometry } from "./geometry";
import { layoutLegendStrip } from "./legendStrip";
import { paperOfSize } from "./papers";
import { planSheets, type PlanOptions, type Region, type TileLayout } from "./planner";
import { nextStandardDenominator, standardDenominatorAtLeast, standardDenominatorAtMost } from "./scales";

const portTypes = { get: (id: string) => ({ color: "#123456", label: id }) };
const plan = (regions: Region[], options: Partial<PlanOptions> = {}) =>
  planSheets(regions, { portTypes, orientation: "landscape", ...options });
const region = (over: Partial<Region> & Pick<Region, "bounds">): Region => ({ key: "r", title: "Zona", kind: "zone", ...over });

// A3 landscape, compact, no legend: the drawing area inset by 3 is 374 × 241 mm.
const AREA = { w: 374, h: 241 };

describe("sheet geometry", () => {
  it("lays out an A3 landscape sheet with its grid and compact title block", () => {
    const g = sheetGeometry({ paper: "A3", orientation: "landscape" });
    expect(g.frame).toEqual({ x: 20, y: 10, w: 390, h: 277 });
    expect(g.grid.columns).toEqual(["A", "B", "C", "D", "E", "F", "G", "H", "I", "L"]);
    expect(g.grid.rows).toEqual(["1", "2", "3", "4", "5", "6"]);
    expect(g.titleBlock).toEqual({ x: 230, y: 262, w: 180, h: 25 });
    expect(g.drawingArea).toEqual({ x: 25, y: 15, w: 380, h: 247 });
    expect(g.infoStrip).toEqual({ x: 25, y: 262, w: 203, h: 20 });
  });

  it.each([
    [0, "A"],
    [9, "L"],
    [20, "Z"],
    [21, "AA"],
    [42, "BA"],
  ])("names grid column %i %s", (index, label) => expect(gridColumnLabel(index)).toBe(label));

  it.each([
    ["wide", 290, "wide"],
    ["wide", 289, "compact"],
    ["strip", 340, "strip"],
    ["strip", 339, "compact"],
    ["bogus", 500, "compact"],
  ])("keeps %s on a frame %i wide as %s", (variant, width, expected) => expect(resolveTitleBlockVariant(variant, width)).toBe(expected));

  it("prints a strip requested on A4 landscape as compact", () => {
    const g = sheetGeometry({ paper: "A4", orientation: "landscape", variant: "strip" });
    expect(g.frame.w).toBe(267);
    expect(g.variant).toBe("compact");
    expect(sheetGeometry({ paper: "A2", variant: "strip" }).titleBlock).toEqual({ x: 20, y: 390, w: 564, h: 20 });
  });

  it.each([
    [594.6, 420.5, "A2"],
    [420.5, 594.6, "A2"],
    [600, 420, "A3"],
    [210, 297, "A4"],
  ])("reads %f × %f as %s", (w, h, paper) => expect(paperOfSize(w, h)).toBe(paper));

  it("keeps the fixed A3 frame", () => {
    const fixed = fixedA3Geometry("landscape", "wide");
    expect(fixed.frame).toEqual({ x: 20, y: 10, w: 390, h: 277 });
    expect(fixed.clip).toEqual({ x: 27, y: 17, w: 376, h: 263 });
    expect(fixed.drawingFrame.y + fixed.drawingFrame.h).toBe(287 - 13);
    expect(fixedA3Geometry("portrait").pageHeight).toBe(420);
  });

  it("lowers the drawing area by the legend strip", () => {
    const g = sheetGeometry({ legend: [{ id: "lan", color: "#00f", label: "LAN" }] });
    expect(g.legend!.rect).toEqual({ x: 230, y: 262 - 5, w: 180, h: 5 });
    expect(g.drawingArea.h).toBe(247 - 5);
  });
});

describe("legend strip", () => {
  const entries = (n: number, label = "Segnale") => Array.from({ length: n }, (_, i) => ({ id: `t${i}`, color: "#000", label: `${label} ${i}` }));

  it("flows items over two rows at most and counts the rest", () => {
    const one = layoutLegendStrip(entries(2), 180)!;
    expect(one.rows).toBe(1);
    expect(one.height).toBe(5);
    expect(one.more).toBeNull();
    expect(one.separators).toHaveLength(1);

    const full = layoutLegendStrip(entries(30), 180)!;
    expect(full.rows).toBe(2);
    expect(full.height).toBe(8);
    expect(full.more!.text).toBe(`+${30 - full.items.length} altri`);
    expect(full.more!.x + full.more!.w).toBeLessThanOrEqual(178);
    expect(Math.max(...full.items.map((item) => item.row))).toBe(1);
    expect(full.items.every((item) => item.x + item.w <= 178)).toBe(true);
  });

  it("makes no strip without items", () => expect(layoutLegendStrip([], 180)).toBeNull());
});

describe("scales", () => {
  it.each([
    [87, 100],
    [100, 100],
    [12000, 20000],
  ])("rounds the fit denominator %i up to %i", (d, expected) => expect(standardDenominatorAtLeast(d)).toBe(expected));

  it("rounds a minimum down and continues past 1:10000 by the same steps", () => {
    expect(standardDenominatorAtMost(180)).toBe(150);
    const steps = [10000];
    while (steps.length < 6) steps.push(nextStandardDenominator(steps[steps.length - 1]!));
    expect(steps).toEqual([10000, 20000, 25000, 50000, 100000, 200000]);
  });
});

describe("sheet plans", () => {
  it("prints a region whose fit equals the minimum on one sheet", () => {
    const { sheets, warnings } = plan([region({ bounds: { x: 0, y: 0, ...AREA } })], { minScale: 1 });
    expect(sheets).toHaveLength(1);
    expect(sheets[0]).toMatchObject({ id: "S-001", kind: "single", scale: 1, title: "Zona", keyPlan: null });
    expect(sheets[0]!.drawingRect).toEqual({ x: 28, y: 18, w: 374, h: 241 });
    expect(warnings).toEqual([]);
  });

  it("reduces a region needing 13 × 12 tiles to at most 144 and warns", () => {
    const bounds = { x: 0, y: 0, w: AREA.w * 12.5, h: AREA.h * 11.5 };
    const { sheets, warnings } = plan([region({ bounds })], { minScale: 1 });
    const details = sheets.filter((sheet) => sheet.kind === "detail");
    expect(details.length).toBeLessThanOrEqual(144);
    expect(details[0]!.scale).toBeCloseTo(0.9);
    expect(warnings).toEqual([expect.objectContaining({ code: "tile-cap", count: 144, message: "\"Zona\": limitato a 144 fogli — la scala è inferiore al minimo di leggibilità." })]);
  });

  it("ends an oversized physical region past 1:10000", () => {
    const { sheets, warnings } = plan([region({ bounds: { x: 0, y: 0, w: 1e9, h: 1e9 } })], {
      minScale: 1 / 100,
      scaleModel: { kind: "physical", mmPerUnit: 1 },
    });
    const detail = sheets.find((sheet) => sheet.kind === "detail")!;
    expect(detail.denominator).toBeGreaterThan(10000);
    expect(detail.scaleLabel).toBe(`1:${detail.denominator}`);
    expect(sheets.filter((sheet) => sheet.kind === "detail").length).toBeLessThanOrEqual(144);
    expect(warnings.map((w) => w.code)).toEqual(["tile-cap"]);
  });

  it("drops empty tiles, adds the overview from three and lets neighbours skip a dropped tile", () => {
    const square = (x: number, y: number) => ({ x, y, w: 1, h: 1 });
    // 2 × 2 tiles, the bottom right one empty.
    const four = plan([region({ bounds: { x: 0, y: 0, w: 700, h: 460 }, occupancy: [square(10, 10), square(500, 10), square(10, 300)] })], { minScale: 1 });
    expect(four.sheets.map((s) => [s.id, s.kind, s.title])).toEqual([
      ["S-001", "overview", "Zona — Vista d'insieme"],
      ["S-002", "detail", "Zona — Riquadro A1"],
      ["S-003", "detail", "Zona — Riquadro B1"],
      ["S-004", "detail", "Zona — Riquadro A2"],
    ]);
    expect(four.sheets[0]!.owned).toBeNull();
    expect(four.sheets[0]!.keyPlan!.tiles.map((t) => `${t.id} ${t.name}`)).toEqual(["S-002 A1", "S-003 B1", "S-004 A2"]);
    expect(four.sheets[2]!.neighbors).toEqual({ left: "S-002", right: null, up: null, down: null });

    // 3 × 1 tiles, the middle one empty: two details, no overview, A1's right neighbour is C1.
    const three = plan([region({ bounds: { x: 0, y: 0, w: 1000, h: 200 }, occupancy: [square(10, 10), square(900, 10)] })], { minScale: 1 });
    expect(three.sheets.map((s) => s.title)).toEqual(["Zona — Riquadro A1", "Zona — Riquadro C1"]);
    expect(three.sheets[0]!.neighbors!.right).toBe("S-002");
    expect(three.sheets[1]!.neighbors!.left).toBe("S-001");
    expect(three.layouts.get("r")!.sheetIds).toEqual([["S-001", null, "S-002"]]);
  });

  it("names tiles by column letter and row, and numbers all regions in one sequence", () => {
    const { sheets } = plan(
      [
        region({ key: "a", title: "Ingresso", bounds: { x: 0, y: 0, w: 100, h: 100 } }),
        region({ key: "b", title: "Sala", bounds: { x: 0, y: 0, w: 700, h: 700 } }),
      ],
      { minScale: 1, overview: "never" },
    );
    expect(sheets.map((s) => `${s.id} ${s.number}/${s.total} ${s.title}`)).toEqual([
      "S-001 1/7 Ingresso",
      "S-002 2/7 Sala — Riquadro A1",
      "S-003 3/7 Sala — Riquadro B1",
      "S-004 4/7 Sala — Riquadro A2",
      "S-005 5/7 Sala — Riquadro B2",
      "S-006 6/7 Sala — Riquadro A3",
      "S-007 7/7 Sala — Riquadro B3",
    ]);
  });

  it("moves cuts off devices when there is room, else warns of the cut devices", () => {
    const bounds = { x: 0, y: 0, w: 600, h: 200 };
    const clear = plan([region({ bounds, avoid: [{ x: 290, y: 50, w: 20, h: 20 }] })], { minScale: 1 });
    const cut = clear.layouts.get("r")!.xs[1]!;
    expect(cut <= 290 || cut >= 310).toBe(true);
    expect(Math.abs(cut - 300)).toBeCloseTo(10);
    expect(clear.warnings).toEqual([]);

    const blocked = plan([region({ bounds, avoid: [{ x: 150, y: 50, w: 300, h: 20 }] })], { minScale: 1 });
    expect(blocked.warnings).toEqual([
      expect.objectContaining({ code: "device-cut", count: 1, message: "\"Zona\": 1 dispositivo attraversato da un taglio tra riquadri (nessuno spazio libero per evitarlo)." }),
    ]);
  });

  it.each([
    [{ w: 100, h: 98 }, "landscape"],
    [{ w: 100, h: 150 }, "portrait"],
  ])("chooses portrait for %o only when it fits over 3 %% larger", (size, orientation) => {
    const { sheets } = plan([region({ bounds: { x: 0, y: 0, ...size } })], { orientation: "auto" });
    expect(sheets[0]!.orientation).toBe(orientation);
  });

  it("warns of empty regions and of one-page sheets below the readable minimum", () => {
    const { sheets, warnings } = plan(
      [region({ key: "e", title: "Vuota", bounds: null }), region({ bounds: { x: 0, y: 0, w: 3740, h: 2410 } })],
      { minScale: 1, fit: "one-page", scaleModel: { kind: "logical", refTextUnits: 13 } },
    );
    expect(sheets).toHaveLength(1);
    expect(warnings.map((w) => w.message)).toEqual([
      "\"Vuota\" non contiene nulla da stampare.",
      "\"Zona\" su un solo foglio: testo di riferimento alto circa 1,3 mm, sotto il minimo leggibile.",
    ]);
  });
});

describe("continuation markers", () => {
  const layout = (ids: (string | null)[]): TileLayout => ({ regionKey: "r", xs: [0, 100, 200, 300], ys: [0, 100], sheetIds: [ids] });
  const viewports = new Map([
    ["S-001", { x: 0, y: 0, w: 100, h: 100 }],
    ["S-002", { x: 100, y: 0, w: 100, h: 100 }],
    ["S-003", { x: 200, y: 0, w: 100, h: 100 }],
  ]);
  const route = (points: [number, number][], start = { x: 40, y: 40 }, end = { x: 260, y: 40 }): CableRoute => ({
    connectionId: "cbl-1",
    code: "C1",
    points: points.map(([x, y]) => ({ x, y })),
    start: { id: "dev-a", label: "Amplificatore", rect: { ...start, w: 20, h: 20 } },
    end: { id: "dev-b", label: "", code: "SPK-2", rect: { ...end, w: 20, h: 20 } },
  });
  const brief = (markers: ReturnType<typeof continuationMarkers>) =>
    markers.map((m) => `${m.sheetId} ${m.direction} ${m.point.x},${m.point.y} ${m.otherSheetId} ${m.farDevice?.label ?? "-"}`);

  it("marks a cable crossing two cuts on three sheets", () => {
    const markers = continuationMarkers(layout(["S-001", "S-002", "S-003"]), [route([[50, 50], [250, 50]])], { viewports });
    expect(brief(markers)).toEqual([
      "S-001 out 100,50 S-002 SPK-2",
      "S-002 in 100,50 S-001 Amplificatore",
      "S-002 out 200,50 S-003 SPK-2",
      "S-003 in 200,50 S-002 Amplificatore",
    ]);
  });

  it("puts the out marker where the cable entered a dropped tile", () => {
    const markers = continuationMarkers(layout(["S-001", null, "S-003"]), [route([[50, 50], [250, 50]])], { viewports });
    expect(brief(markers)).toEqual(["S-001 out 100,50 S-003 SPK-2", "S-003 in 200,50 S-001 Amplificatore"]);
  });

  it("names the far device only when it is off the sheet", () => {
    // Both devices on S-003; the cable makes a detour through S-002.
    const detour = route([[250, 40], [150, 40], [150, 60], [260, 60]], { x: 240, y: 30 }, { x: 250, y: 55 });
    const markers = continuationMarkers(layout(["S-001", "S-002", "S-003"]), [detour], { viewports });
    expect(brief(markers)).toEqual([
      "S-003 out 200,40 S-002 -",
      "S-002 in 200,40 S-003 Amplificatore",
      "S-002 out 200,60 S-003 SPK-2",
      "S-003 in 200,60 S-002 -",
    ]);
  });
});

describe("fitting", () => {
  it("centres content inside the padding", () => {
    expect(fitContent({ w: 100, h: 50 }, { x: 0, y: 0, w: 210, h: 210 })).toEqual({ scale: 2, x: 5, y: 55, w: 200, h: 100 });
  });

  it("keeps the default orientation within 3 % and turns content that fits over 3 % larger", () => {
    const landscape = { x: 0, y: 0, w: 400, h: 280 };
    const portrait = { x: 0, y: 0, w: 280, h: 400 };
    expect(chooseFitOrientation({ w: 100, h: 100 }, landscape, portrait, "portrait").orientation).toBe("portrait");
    const tall = chooseFitOrientation({ w: 100, h: 300 }, landscape, portrait, "landscape");
    expect(tall.orientation).toBe("landscape");
    expect(tall.rotated).toBe(true);
  });
});
