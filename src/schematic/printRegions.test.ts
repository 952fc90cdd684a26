import { describe, expect, it } from "vitest";
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import {
  drawingContent,
  estimateRoutes,
  grownBlockSizes,
  printAreaRegions,
  routeDrawings,
  schematicDrawings,
  schematicPlanOptions,
  schematicRegion,
  SheetContentIndex,
  type DrawingsInput,
} from "./printRegions";
import { LayoutCancelledError } from "../router/cableLayout";

const zones: Zone[] = [
  { id: "za", name: "Regia" },
  { id: "zb", name: "Sala" },
  { id: "zc", name: "Magazzino" },
];
const device = (id: string, zoneId: string, x: number, y: number, extra: Partial<Device> = {}): Device => ({ id, typeId: "t", label: id, x, y, zoneId, zone: "", ...extra });
const cable = (id: string, from: string, to: string, extra: Partial<Connection> = {}): Connection =>
  ({ id, code: `C-${id}`, type: "lan", fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p", ...extra });
const sizeOf = () => ({ width: 100, height: 60 });

// A fake router: straight runs between block corners, the label in the middle.
const fakeRoute = (connection: Connection, devices: readonly Device[]): CableRoute => {
  const a = devices.find((d) => d.id === connection.fromDeviceId)!;
  const b = devices.find((d) => d.id === connection.toDeviceId)!;
  const points = [
    { x: a.x + 100, y: a.y + 30 },
    { x: b.x, y: a.y + 30 },
    { x: b.x, y: b.y + 30 },
  ];
  return { connection, points, hopPoints: [], d: "", labelPos: { x: (a.x + 100 + b.x) / 2, y: a.y + 30, vertical: false }, extraPaths: [], fromMissingPortId: null, toMissingPortId: null, segmentMarkers: [], renderSegments: null };
};
const syncLayout = (devices: readonly Device[], cables: readonly Connection[]) => cables.map((c) => fakeRoute(c, devices));

const devices = [device("a1", "za", 0, 0), device("a2", "za", 400, 0), device("b1", "zb", 0, 500), device("c1", "zc", 0, 900)];
const base: DrawingsInput = {
  mode: "automatic",
  useZoneFilter: false,
  zoneFilter: null,
  devices,
  connections: [cable("x", "a1", "a2")],
  zones,
  printAreas: [],
  projectName: "Villa",
};

describe("the schematic's drawings", () => {
  it.each<[string, Partial<DrawingsInput>, string[]]>([
    ["automatic over several zones: those with a cable", {}, ["zone:za"]],
    ["zones without any cable: every zone, in natural order", { connections: [] }, ["zone:zc", "zone:za", "zone:zb"]],
    ["chosen zones", { mode: "zones", chosenZones: ["zb", "zc"] }, ["zone:zc", "zone:zb"]],
    ["automatic with the zone filter: the whole with it", { useZoneFilter: true, zoneFilter: ["zb"] }, ["full"]],
    ["grid: the whole", { mode: "grid" }, ["full"]],
    [
      "print areas: the whole plus areas with a device list",
      { mode: "printAreas", printAreas: [{ id: "p1", name: "Rack", x: 0, y: 0, width: 50, height: 50, deviceIds: ["a1"] }, { id: "p2", name: "Tutto", x: 0, y: 0, width: 50, height: 50, deviceIds: null }] },
      ["full", "area:p1"],
    ],
  ])("%s", (_, extra, keys) => {
    expect(schematicDrawings({ ...base, ...extra }).map((drawing) => drawing.key)).toEqual(keys);
  });

  it("titles the whole with the project's name, else System Schematic, and keeps the filter for grid", () => {
    expect(schematicDrawings({ ...base, mode: "grid", useZoneFilter: true, zoneFilter: ["zb"] })[0]).toMatchObject({ title: "Villa", filter: ["zb"] });
    expect(schematicDrawings({ ...base, mode: "onePage", projectName: " " })[0]).toMatchObject({ title: "System Schematic", filter: null });
  });

  it("leaves out a cable whose ends are all guests, and an area drawing holds only its devices", () => {
    const guest = device("g", "zb", 0, 0, { extraZones: ["za"] });
    const guest2 = device("g2", "zb", 300, 0, { extraZones: ["za"] });
    const content = drawingContent({ key: "zone:za", title: "Regia", filter: ["za"], only: null }, [...devices, guest, guest2], [cable("x", "a1", "a2"), cable("gg", "g", "g2"), cable("ga", "g", "a1")], zones);
    expect(content.cables.map((c) => c.id)).toEqual(["x", "ga"]);
    const area = drawingContent({ key: "area:p", title: "P", filter: null, only: new Set(["a1", "a2"]) }, devices, [cable("x", "a1", "a2"), cable("y", "a1", "b1")], zones);
    expect([area.devices.map((e) => e.device.id), area.cables.map((c) => c.id)]).toEqual([["a1", "a2"], ["x"]]);
  });
});

describe("regions", () => {
  const content = drawingContent({ key: "zone:za", title: "Regia", filter: ["za"], only: null }, devices, [cable("x", "a1", "a2", { code: "LAN-LONG-CODE-0001" })], zones);

  it("bounds blocks, routes and the code label grown by 40", () => {
    const routes = syncLayout(content.devices.map((e) => e.placed), content.cables);
    // A label far above everything widens the bounds upwards.
    routes[0]!.labelPos = { x: 250, y: -100, vertical: false };
    const region = schematicRegion({ content, routes, sizeOf, cableTextScale: 2 });
    const labelHeight = 1.3 * 8.5 * 2;
    expect(region.bounds!.y).toBeCloseTo(-100 - labelHeight / 2 - 40, 6);
    expect(region.bounds!.x).toBe(-40);
    expect(region.bounds!.x + region.bounds!.w).toBe(540);
    expect(region).toMatchObject({ key: "zone:za", tagGutterMm: 17, legendTypes: ["lan"] });
    expect(region.occupancy).toEqual([
      { x: 49.5, y: 29.5, w: 1, h: 1 },
      { x: 449.5, y: 29.5, w: 1, h: 1 },
    ]);
  });

  it("grows a printed block whose label does not fit, keeps one that fits or shows a rear photo", () => {
    const measure = (text: string, font: { size: number }) => text.length * font.size * 0.6;
    const type = (width: number, extra: Record<string, unknown> = {}) => () => ({ width, height: 60, ports: [], ...extra });
    const long = device("g1", "za", 0, 0, { label: "Matrice video sala", uniqueCode: "SW-01" });
    expect(grownBlockSizes(type(100), measure)(device("s", "za", 0, 0, { label: "Switch", uniqueCode: "SW-01" }))).toEqual({ width: 100, height: 60 });
    expect(grownBlockSizes(type(100), measure)(long)).toEqual({ width: 100, height: 66 });
    expect(grownBlockSizes(type(100, { rearImage: { assetId: "a", aspect: 2 } }), measure)(long)).toEqual({ width: 100, height: 60 });
  });

  it("takes a print area's rectangle, paper and orientation", () => {
    const area: PrintArea = { id: "p", name: "Rack", x: 10, y: 20, width: 300, height: 200, paper: "A4", orientation: "portrait", deviceIds: null };
    const [region] = printAreaRegions([area], new Map([["full", content]]), new Map([["full", null]]), sizeOf, 1);
    expect(region).toMatchObject({ key: "area:p", title: "Rack", bounds: { x: 10, y: 20, w: 300, h: 200 }, prefs: { paper: "A4", orientation: "portrait" } });
  });

  it.each([
    [1, 1, 2, 2 / 8.5],
    [0.5, 1, 2, 2 / 6.5],
    [1, 1, 3, 3 / 8.5],
  ])("minimum scale at label scale %d, cable text scale %d, %d mm", (labelScale, cableTextScale, minTextMm, minScale) => {
    const options = schematicPlanOptions({ paper: "A3", orientation: "auto", titleBlockVariant: "compact", onePage: false, readability: true, minTextMm, labelScale, cableTextScale, largestDevice: 120 });
    expect(options.minScale).toBeCloseTo(minScale, 12);
    expect(options).toMatchObject({ fit: "readable", overlap: 80, scaleModel: { kind: "logical" } });
  });

  it("plans one page when readability is off or one page is asked", () => {
    const options = (extra: { onePage: boolean; readability: boolean }) =>
      schematicPlanOptions({ paper: "A3", orientation: "auto", titleBlockVariant: "compact", labelScale: 1, cableTextScale: 1, largestDevice: 0, ...extra }).fit;
    expect([options({ onePage: true, readability: true }), options({ onePage: false, readability: false })]).toEqual(["one-page", "one-page"]);
  });
});

describe("routing for the plan", () => {
  const many = (n: number) => {
    const list = Array.from({ length: n + 1 }, (_, i) => device(`d${i}`, "za", i * 200, 0));
    return { list, cables: Array.from({ length: n }, (_, i) => cable(`c${i}`, `d${i}`, `d${i + 1}`)) };
  };
  const contentOf = (n: number, key: string) => {
    const { list, cables } = many(n);
    return drawingContent({ key, title: key, filter: null, only: null }, list, cables, zones);
  };

  it("routes drawings of up to 80 cables for the estimate, not 81", () => {
    let calls = 0;
    const { routes, estimated } = estimateRoutes([contentOf(80, "a"), contentOf(81, "b")], (d, c) => (calls++, syncLayout(d, c)));
    expect([routes.get("a")?.length, routes.get("b"), estimated, calls]).toEqual([80, null, true, 1]);
    expect(estimateRoutes([contentOf(80, "a")], syncLayout).estimated).toBe(false);
  });

  it("sums progress over the drawings and passes a cancel on", async () => {
    const seen: number[] = [];
    const exact = async (d: readonly Device[], c: readonly Connection[], options: { onProgress?: (p: { routed: number; total: number }) => void; shouldCancel?: () => boolean }) => {
      options.onProgress?.({ routed: 1, total: c.length });
      if (options.shouldCancel?.()) throw new LayoutCancelledError();
      return syncLayout(d, c);
    };
    const routes = await routeDrawings([contentOf(3, "a"), contentOf(2, "b")], exact, { onProgress: (p) => seen.push(p.current) });
    expect(seen).toEqual([1, 3, 4, 5]);
    expect(routes.get("b")).toHaveLength(2);
    await expect(routeDrawings([contentOf(3, "a")], exact, { shouldCancel: () => true })).rejects.toBeInstanceOf(LayoutCancelledError);
  });

  it("draws on a sheet the devices within 60 and the cables within 30 of its viewport", () => {
    const content = contentOf(3, "a");
    const index = new SheetContentIndex(content, syncLayout(content.devices.map((e) => e.placed), content.cables), sizeOf, 1);
    // Blocks at x 0, 200, 400, 600 (100 wide); the viewport starts 59 past the second block's end.
    const { deviceIds, cableIds } = index.query({ x: 359, y: -1000, w: 1, h: 2000 });
    expect([...deviceIds].sort()).toEqual(["d1", "d2"]);
    expect([...cableIds].sort()).toEqual(["c1"]);
    expect([...index.query({ x: 5000, y: 0, w: 10, h: 10 }).deviceIds]).toEqual([]);
  });
});
