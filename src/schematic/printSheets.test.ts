import { describe, expect, it } from "vitest";
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, Point } from "../model/records";
import { LayoutCancelledError } from "../router/cableLayout";
import type { BranchPath, CableRoute } from "../router/types";
import { insetRect, rectContains, type Rect } from "../sheets/types";
import { codeLabelBox } from "../symbols/codeLabel";
import { prepareSchematic, previewSchematicPlan, schematicPageList, type SchematicPrintInputs, type SchematicPrintOptions } from "./printSheets";
import type { ExactLayout } from "./printRegions";
import { tileContent } from "./tileContent";
import { sheetSvg, PLAN_CABLE_CLIP } from "./printSheetSvg";
import { svgToString, walkSvg } from "../deviceRenderer/svgTree";
import { getPortTypes } from "../library/signalTypes";
import { newTestDocument, readBack, strings } from "../pdf/testing/readBack";
import { titleBlockData } from "../pdf/furniture/titleBlock";
import { drawSchematicSheet } from "./printSheetVector";

const zones: Zone[] = [
  { id: "za", name: "Regia" },
  { id: "zb", name: "Sala" },
  { id: "zc", name: "Vuota" },
];
const device = (id: string, zoneId: string, x: number, y: number): Device => ({ id, typeId: "t", label: `Dev ${id}`, x, y, zoneId, zone: "" });
const cable = (id: string, from: string, to: string, extra: Partial<Connection> = {}): Connection =>
  ({ id, code: `C-${id}`, type: "lan", fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p", ...extra });
const sizeOf = () => ({ width: 100, height: 60 });

const route = (connection: Connection, points: Point[], labelAt?: Point, extraPaths: BranchPath[] = []): CableRoute => ({
  connection,
  points,
  hopPoints: [],
  d: "",
  labelPos: labelAt ? { ...labelAt, vertical: false } : null,
  extraPaths,
  fromMissingPortId: null,
  toMissingPortId: null,
  segmentMarkers: [],
  renderSegments: null,
});
const branch = (deviceId: string, points: Point[]): BranchPath => ({ deviceId, portId: "p", branchId: `b-${deviceId}`, points, d: "", missingPortId: null, renderSegments: null, segmentMarkers: [] });

// Straight from the right edge of one block to the left edge of the other, the label in the middle;
// a cable with `branchTo` gets a branch from x 400 down and across to that device.
function fakeRoutes(devices: readonly Device[], cables: readonly Connection[]): CableRoute[] {
  const at = (id: string) => devices.find((d) => d.id === id)!;
  return cables.map((c) => {
    const a = at(c.fromDeviceId as string);
    const b = at(c.toDeviceId as string);
    const start = { x: a.x + 100, y: a.y + 30 };
    const end = { x: b.x, y: b.y + 30 };
    const mid = { x: (start.x + end.x) / 2, y: start.y };
    const points = start.y === end.y ? [start, end] : [start, { x: mid.x, y: start.y }, { x: mid.x, y: end.y }, end];
    const target = typeof c.branchTo === "string" ? devices.find((d) => d.id === c.branchTo) : undefined;
    const branches = target ? [branch(target.id, [{ x: 400, y: start.y }, { x: 400, y: target.y + 30 }, { x: target.x, y: target.y + 30 }])] : [];
    return route(c, points, { x: (start.x + mid.x) / 2, y: start.y }, branches);
  });
}
const exact: ExactLayout = (devices, cables) => Promise.resolve(fakeRoutes(devices, cables));

const inputs = (devices: Device[], connections: Connection[], extra: Partial<SchematicPrintInputs> = {}): SchematicPrintInputs => ({
  devices,
  connections,
  zones,
  printAreas: [],
  zoneFilter: null,
  projectName: "Villa",
  titleBlockVariant: "compact",
  labelScale: 1,
  cableTextScale: 1,
  sizeOf,
  portTypes: { get: () => ({ color: "#000", label: "LAN" }) },
  ...extra,
});
const options: SchematicPrintOptions = { mode: "automatic", paper: "A3", orientation: "landscape", readable: true, minTextMm: 2, useCurrentFilter: false };

// Two zones of one sheet each.
const twoZones = inputs([device("a1", "za", 0, 0), device("a2", "za", 300, 0), device("b1", "zb", 0, 0), device("b2", "zb", 300, 0)], [cable("x", "a1", "a2"), cable("y", "b1", "b2")]);
// One zone too wide for one readable sheet at 3 mm: two tiles, a cable across the cut, and a
// branch from that cable down to a device on the far tile.
const wide = inputs(
  [device("l", "za", 0, 0), device("r", "za", 1500, 0), device("r2", "za", 1500, 300)],
  [cable("x", "l", "r", { branchTo: "r2" })],
);

describe("the schematic's pages", () => {
  it.each<[string, SchematicPrintInputs, boolean | undefined, number[], number]>([
    ["one sheet: no cover, no index", inputs([device("a1", "za", 0, 0), device("a2", "za", 300, 0)], [cable("x", "a1", "a2")]), undefined, [1], 1],
    ["two sheets: cover and index first", twoZones, undefined, [3, 4], 4],
    ["two sheets without cover and index", twoZones, false, [1, 2], 2],
  ])("%s", async (_, given, coverIndex, numbers, total) => {
    const prepared = await prepareSchematic(given, { ...options, coverIndex }, exact);
    const list = schematicPageList(prepared.sheets, coverIndex, "standard");
    expect(list.pages.map((page) => [page.number, page.total])).toEqual(numbers.map((n) => [n, total]));
    expect(list.pages.map((page) => page.id)).toEqual(prepared.sheets.map((s) => `plan-${s.sheet.id}`));
    expect(list.coverIndex).toBe(numbers[0] === 3);
  });

  it("an empty zone gives only the empty-region warning", async () => {
    const prepared = await prepareSchematic(twoZones, { ...options, mode: "zones", zoneKeys: ["zc"] }, exact);
    expect(prepared.sheets).toEqual([]);
    expect(prepared.warnings.map((w) => w.code)).toEqual(["empty-region"]);
  });

  it("a print area with chosen devices prints only them and the cables between them", async () => {
    const given = inputs([device("a1", "za", 0, 0), device("a2", "za", 300, 0), device("a3", "za", 150, 200)], [cable("x", "a1", "a2"), cable("y", "a1", "a3")], {
      printAreas: [{ id: "p", name: "Rack", x: -50, y: -50, width: 600, height: 400, deviceIds: ["a1", "a2"] }],
    });
    const routed: number[] = [];
    const counting: ExactLayout = (devices, cables, o) => (routed.push(devices.length), exact(devices, cables, o));
    const prepared = await prepareSchematic(given, { ...options, mode: "printAreas" }, counting);
    // Only the area's drawing is routed: no area shows the whole.
    expect(routed).toEqual([2]);
    expect(prepared.sheets).toHaveLength(1);
    const [sheet] = prepared.sheets;
    expect([...sheet!.deviceIds].sort()).toEqual(["a1", "a2"]);
    expect(sheet!.routes.map((r) => r.connection.id)).toEqual(["x"]);
    expect(sheet!.zoneLabel).toBe("Rack");
  });

  it("cancelling the layout ends with LayoutCancelledError, and routing reports cables over all drawings", async () => {
    const seen: number[] = [];
    await prepareSchematic(twoZones, options, exact, { onProgress: (p) => seen.push(p.current) });
    expect(seen.at(-1)).toBe(2);
    let asked = 0;
    await expect(prepareSchematic(twoZones, options, exact, { shouldCancel: () => ++asked > 1 })).rejects.toBeInstanceOf(LayoutCancelledError);
  });

  it("the preview routes small drawings only", () => {
    const many = Array.from({ length: 81 }, (_, i) => cable(`c${i}`, "a1", "a2"));
    const layoutCalls: number[] = [];
    const sync = (devices: readonly Device[], cables: readonly Connection[]) => (layoutCalls.push(cables.length), fakeRoutes(devices, cables));
    expect(previewSchematicPlan(inputs([device("a1", "za", 0, 0), device("a2", "za", 300, 0)], many), options, sync)).toMatchObject({ estimated: true });
    expect(layoutCalls).toEqual([]);
    expect(previewSchematicPlan(twoZones, options, sync).estimated).toBe(false);
  });
});

describe("tiles of a cable across a cut", () => {
  it("clips at the border, labels it in each tile, marks both sheets, labels the branch leaving its cell", async () => {
    const prepared = await prepareSchematic(wide, { ...options, minTextMm: 3 }, exact);
    const tileOf = (id: string) => prepared.sheets.find((s) => s.sheet.kind === "detail" && s.tile.ownedDeviceIds.has(id))!;
    const [left, right, below] = [tileOf("l"), tileOf("r"), tileOf("r2")];
    expect(new Set([left.sheet.id, right.sheet.id, below.sheet.id]).size).toBe(3);
    const box = codeLabelBox("C-x", 1);
    const labelInside = (label: { x: number; y: number; vertical: boolean }, cell: Rect) => {
      const [w, h] = label.vertical ? [box.height, box.width] : [box.width, box.height];
      const inner = insetRect(cell, 1);
      return rectContains(inner, { x: label.x - w / 2, y: label.y - h / 2 }) && rectContains(inner, { x: label.x + w / 2, y: label.y + h / 2 });
    };
    for (const [tile, other] of [
      [left, right],
      [right, left],
    ] as const) {
      const owned = tile.sheet.owned!;
      // The cell, then only the owned device grown by 24: the cable stops at the border.
      expect(tile.tile.clipRects[0]).toEqual(owned);
      expect(tile.tile.clipRects.every((r) => r.x >= owned.x - 24 - 100 && r.x + r.w <= owned.x + owned.w + 24)).toBe(true);
      expect(labelInside(tile.tile.labels.get("x")!, owned)).toBe(true);
      expect(tile.markers.some((m) => m.connectionId === "x" && m.branchId === null && m.otherSheetId === other.sheet.id)).toBe(true);
    }
    // The branch leaves the left cell and enters the one below: a label of its own on each; the
    // main run never reaches the cell below, so no main label there.
    for (const tile of [left, below]) {
      expect(tile.tile.extraLabels.map((l) => l.branchId)).toEqual(["b-r2"]);
      expect(labelInside(tile.tile.extraLabels[0]!.position, tile.sheet.owned!)).toBe(true);
    }
    expect(right.tile.extraLabels).toEqual([]);
    expect(below.tile.labels.get("x")).toBeNull();

    // The sheet's SVG: its viewport as view box, every cable under the clip of the tile's rectangles,
    // the code on a knock-out once for the run and once for the branch, only the sheet's blocks.
    const svg = sheetSvg(left, {
      titleBlock: { showPortAttachmentLabels: true, schematicPrintMonochromeDevices: false },
      labelScale: 1,
      cableTextScale: 1,
      drawingTextScale: 1,
      zones,
      signalTypes: getPortTypes(),
      blockTypeOf: () => ({ width: 100, height: 60, ports: [] }),
      measure: (text, font) => text.length * font.size * 0.6,
    });
    const nodes = [...walkSvg(svg)];
    const v = left.sheet.viewport;
    expect(svg.attrs).toMatchObject({ viewBox: `${v.x} ${v.y} ${v.w} ${v.h}`, "data-pdf-vector": "true" });
    const clip = nodes.find((n) => n.tag === "clipPath")!;
    expect(clip.attrs.id).toBe(PLAN_CABLE_CLIP);
    expect(clip.children).toHaveLength(left.tile.clipRects.length);
    expect(nodes.find((n) => n.attrs["data-role"] === "cables")!.attrs["clip-path"]).toBe(`url(#${PLAN_CABLE_CLIP})`);
    const labelGroup = nodes.find((n) => n.attrs["data-role"] === "cable-labels")!;
    expect(svgToString(labelGroup).match(/>C-x</g)).toHaveLength(2);
    expect(svgToString(labelGroup)).toContain('fill="#ffffff"');
    expect(nodes.filter((n) => n.attrs["data-role"] === "devices").flatMap((n) => n.children)).toHaveLength(left.deviceIds.size);

    // On paper: the continuation line naming the neighbour, the marker naming the far device and
    // sheet, the footer with the document's page number.
    const doc = newTestDocument("a3", left.sheet.orientation);
    const drawnInto: Rect[] = [];
    await drawSchematicSheet(doc, left, { current: 3, total: 6 }, { titleBlock: titleBlockData(null, "Regia"), logo: null, drawSvg: (r) => void drawnInto.push(r) });
    const text = strings((await readBack(doc.output("arraybuffer")))[0]!).join("\n");
    expect(drawnInto).toEqual([left.sheet.drawingRect]);
    expect(text).toContain(`LINEA DI CONTINUAZIONE — VEDI ${right.sheet.id}`);
    expect(text).toContain(right.sheet.id);
    expect(text).toMatch(/verso/);
    expect(text).toContain(`${left.sheet.id} · Foglio 3 di 6`);
  });
});

describe("labels of a detail sheet", () => {
  const cell: Rect = { x: 0, y: 0, w: 500, h: 400 };
  const c = cable("k", "a", "b");
  it.each<[string, CableRoute, "kept" | "none" | "placed"]>([
    ["no run in the cell: no label", route(c, [{ x: 600, y: 100 }, { x: 900, y: 100 }], { x: 750, y: 100 }), "none"],
    ["label inside the cell less 1: kept", route(c, [{ x: 100, y: 100 }, { x: 900, y: 100 }], { x: 200, y: 100 }), "kept"],
    ["leaves the cell, label outside: a new one inside", route(c, [{ x: 100, y: 100 }, { x: 900, y: 100 }], { x: 700, y: 100 }), "placed"],
    ["inside the cell, label over its edge: kept, no other sheet draws it", route(c, [{ x: 100, y: 398 }, { x: 400, y: 398 }], { x: 250, y: 398 }), "kept"],
  ])("%s", (_, given, expected) => {
    const { labels } = tileContent({ owned: cell, deviceRects: new Map(), routes: [given], cableTextScale: 1 });
    const label = labels.get("k");
    if (expected === "none") expect(label).toBeNull();
    else if (expected === "kept") expect(label).toBe(given.labelPos);
    else {
      expect(label).not.toBe(given.labelPos);
      // The middle of the in-cell piece, which is the cheapest spot.
      expect(label).toEqual({ x: 300, y: 100, vertical: false });
    }
  });

  it("a new label avoids a device and a branch leaving the cell gets its own", () => {
    const withBranch = route(c, [{ x: 100, y: 100 }, { x: 900, y: 100 }], { x: 700, y: 100 }, [branch("z", [{ x: 50, y: 100 }, { x: 50, y: 600 }])]);
    const { labels, extraLabels } = tileContent({ owned: cell, deviceRects: new Map([["d", { x: 280, y: 80, w: 60, h: 40 }]]), routes: [withBranch], cableTextScale: 1 });
    expect(labels.get("k")).toEqual({ x: 100 + 400 * 0.32, y: 100, vertical: false });
    expect(extraLabels).toHaveLength(1);
    expect(extraLabels[0]!.position.vertical).toBe(true);
    expect(extraLabels[0]!.position.x).toBe(50);
  });
});
