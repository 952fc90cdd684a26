import { describe, expect, it } from "vitest";
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, Point, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import { defaultZoneChoice } from "../exports/zoneReadability";
import type { SchematicPrintInputs } from "./printSheets";
import type { DrawingContent } from "./printRegions";
import { analyseZones, cableGroups, flaggedZoneOf, hasTiles, planZones, zonePagesWithoutTiles, type AnalysisLayout, type PlanLayout } from "./zonePrint";

const zones: Zone[] = [
  { id: "za", name: "Auditorium" },
  { id: "zb", name: "Bar" },
  { id: "zc", name: "Corridoio" },
];
const device = (id: string, zoneId: string, x: number, y: number): Device => ({ id, typeId: "t", label: `Dev ${id}`, x, y, zoneId, zone: "" });
const cable = (id: string, from: string, to: string, extra: Partial<Connection> = {}): Connection =>
  ({ id, code: `C-${id}`, type: "lan", fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p", ...extra });

// Straight between the blocks' facing edges, the label in the middle; `detourY` bends the route
// through that height, `labelDy` moves the label off the run.
function fakeRoutes(devices: readonly { id: string; x: number; y: number }[], cables: readonly Connection[]): CableRoute[] {
  const at = (id: unknown) => devices.find((d) => d.id === id)!;
  return cables.map((c) => {
    const a = at(c.fromDeviceId);
    const b = at(c.toDeviceId);
    const start = { x: a.x + 100, y: a.y + 30 };
    const end = { x: b.x, y: b.y + 30 };
    const detour = typeof c.detourY === "number" ? c.detourY : null;
    const points: Point[] = detour === null ? [start, end] : [start, { x: start.x + 10, y: start.y }, { x: start.x + 10, y: detour }, { x: end.x - 10, y: detour }, { x: end.x - 10, y: end.y }, end];
    const dy = typeof c.labelDy === "number" ? c.labelDy : 0;
    return { connection: c, points, hopPoints: [], d: "", labelPos: { x: (start.x + end.x) / 2, y: start.y + dy, vertical: false }, extraPaths: [], fromMissingPortId: null, toMissingPortId: null, segmentMarkers: [], renderSegments: null };
  });
}

function countingLayout() {
  const calls: string[] = [];
  const layout: AnalysisLayout & PlanLayout = (content: DrawingContent, key: string) => {
    calls.push(key);
    return Promise.resolve(fakeRoutes(content.devices.map((entry) => entry.placed), content.cables));
  };
  return { calls, layout };
}

const inputs = (devices: Device[], connections: Connection[], printAreas: PrintArea[] = []): SchematicPrintInputs => ({
  devices,
  connections,
  zones,
  printAreas,
  zoneFilter: null,
  projectName: "Villa",
  titleBlockVariant: "compact",
  labelScale: 1,
  cableTextScale: 1,
  sizeOf: () => ({ width: 100, height: 60 }),
  portTypes: { get: () => ({ color: "#000", label: "LAN" }) },
});

// Auditorium far too wide for one readable page; Bar small; Corridoio a little above the minimum
// (borderline): only it is laid out to be sure.
const wideZone = (count: number, types: string[]) => {
  const devices = [device("a1", "za", 0, 0), device("a2", "za", 4000, 0)];
  const cables = Array.from({ length: count }, (_, i) => cable(`a${i}`, "a1", "a2", { type: types[i % types.length] }));
  return { devices, cables };
};
const small = { devices: [device("b1", "zb", 0, 0), device("b2", "zb", 300, 0)], cables: [cable("b", "b1", "b2")] };
const borderline = { devices: [device("c1", "zc", 0, 0), device("c2", "zc", 1300, 0)], cables: [cable("c", "c1", "c2")] };

describe("readability of zones", () => {
  it.each<[string, number, string[], boolean]>([
    ["40 cables in two groups", 40, ["lan", "audio"], true],
    ["39 cables in two groups", 39, ["lan", "audio"], false],
    ["40 cables in one group", 40, ["lan", "knx"], false],
  ])("dense: %s → %s", async (_, count, types, dense) => {
    const zone = wideZone(count, types);
    const rows = await analyseZones(inputs(zone.devices, zone.cables), countingLayout());
    expect(rows).toHaveLength(1);
    expect(rows![0]).toMatchObject({ rowKey: "za", connectionCount: count, dense, areas: null });
    expect(rows![0]!.tiles).toBeGreaterThan(1);
  });

  it("lays out only the borderline zone, once, and reports only the unreadable one", async () => {
    const zone = wideZone(2, ["lan"]);
    const { calls, layout } = countingLayout();
    const rows = await analyseZones(inputs([...zone.devices, ...small.devices, ...borderline.devices], [...zone.cables, ...small.cables, ...borderline.cables]), { layout });
    expect(rows!.map((row) => row.rowKey)).toEqual(["za"]);
    expect(calls).toEqual(["zone:zc"]);
  });

  it("groups cables by type in table order, unknown types as other", () => {
    expect(cableGroups([{ type: "power" }, { type: "lan" }, { type: "mystery" }, { type: "hdmi2" }, { type: "audio" }, { type: "lan" }]).map((g) => [g.id, g.count])).toEqual([
      ["av", 1],
      ["data", 2],
      ["power", 1],
      ["other", 2],
    ]);
  });

  const area = (id: string, rect: { x: number; y: number; width: number; height: number }, deviceIds?: string[]): PrintArea => ({ id, name: `Area ${id}`, ...rect, ...(deviceIds ? { deviceIds } : {}) });
  const around = { x: -20, y: -20, width: 4140, height: 100 };
  it.each<[string, Partial<Connection>, boolean]>([
    ["holding devices, routes and labels", {}, true],
    ["cut by a route", { detourY: -300 }, false],
    ["cutting a code label", { labelDy: 45 }, false],
  ])("a print area %s covers: %s", async (_, extra, covered) => {
    const zone = wideZone(2, ["lan"]);
    const cables = zone.cables.map((c, i) => (i === 0 ? { ...c, ...extra } : c));
    const { calls, layout } = countingLayout();
    const rows = await analyseZones(inputs(zone.devices, cables, [area("p1", around, ["a1", "a2"]), area("far", { x: 9000, y: 9000, width: 10, height: 10 })]), { layout });
    expect(rows![0]!.areas).toEqual({ covered, areaIds: covered ? ["p1"] : [], areaNames: covered ? ["Area p1"] : [], nearCount: 1 });
    // Every drawing at most once.
    expect(new Set(calls).size).toBe(calls.length);
    expect(defaultZoneChoice(flaggedZoneOf(rows![0]!))).toEqual(covered ? { mode: "areas", areaIds: ["p1"] } : { mode: "boxes", groups: null });
  });

  it("a cancellation before a zone ends the analysis with null; a failing layout fails it", async () => {
    const zone = wideZone(2, ["lan"]);
    expect(await analyseZones(inputs(zone.devices, zone.cables), { ...countingLayout(), shouldCancel: () => true })).toBeNull();
    await expect(analyseZones(inputs(borderline.devices, borderline.cables), { layout: () => Promise.reject(new Error("router down")) })).rejects.toThrow("router down");
  });

  it("has tiles only when some zone is not printed on one page", () => {
    expect([hasTiles(null), hasTiles({ za: { mode: "page" } }), hasTiles({ za: { mode: "page" }, zb: { mode: "boxes", groups: null } })]).toEqual([false, false, true]);
  });
});

describe("zone plans", () => {
  it.each<[string, string[], number[], number]>([
    ["one zone: page 1 of 1, no cover", ["zb"], [1], 1],
    ["two zones: cover and index, pages 3 and 4", ["zb", "zc"], [3, 4], 4],
  ])("%s", async (_, keys, numbers, total) => {
    const plan = await planZones(inputs([...small.devices, ...borderline.devices], [...small.cables, ...borderline.cables]), { zoneKeys: keys, choices: null, ...countingLayout() });
    expect(plan!.pages.map((page) => page.page)).toEqual(numbers);
    expect(plan!.total).toBe(total);
    expect(plan!.leading).toBe(keys.length > 1 ? 2 : 0);
  });

  it("prints a print area chosen by two zones once, under the first; a deviceless group adds nothing", async () => {
    const zone = wideZone(3, ["lan"]);
    const shared = { id: "p1", name: "Palco", x: -20, y: -20, width: 700, height: 100, deviceIds: ["b1", "b2"] } as PrintArea;
    const { calls, layout } = countingLayout();
    const plan = await planZones(inputs([...zone.devices, ...small.devices], [...zone.cables, ...small.cables], [shared]), {
      choices: { za: { mode: "boxes", groups: ["data", "power"] }, zb: { mode: "areas", areaIds: ["p1"] } },
      layout,
    });
    expect(calls).toEqual(["zone:za|data", "zone:za|power", "area:p1"]);
    expect(plan!.regions.map((region) => region.key)).toEqual(["zone:za|data", "area:p1"]);
    // Auditorium tiles, then the area's sheet under Bar; the index names each sheet.
    const rows = plan!.pages.map((page) => page.row.key);
    expect(rows[rows.length - 1]).toBe("zb");
    expect(plan!.entries[0]!.label).toMatch(/^S-001 {2}Auditorium — Rete\/Dati/);
    expect(plan!.pages[0]!.page).toBe(plan!.leading + 1);
    const twice = await planZones(inputs([...zone.devices, ...small.devices], [...zone.cables, ...small.cables], [shared]), {
      choices: { za: { mode: "areas", areaIds: ["p1"] }, zb: { mode: "areas", areaIds: ["p1"] } },
      ...countingLayout(),
    });
    expect(twice!.regions.map((region) => region.key)).toEqual(["area:p1"]);
    expect(twice!.items.map((item) => item.regionKeys)).toEqual([["area:p1"], []]);
  });

  it("reports layout progress before each drawing and ends with null when cancelled between drawings", async () => {
    const zone = wideZone(3, ["lan", "audio"]);
    const seen: { before: number; total: number }[] = [];
    let routed = 0;
    const plan = await planZones(inputs(zone.devices, zone.cables), {
      choices: { za: { mode: "boxes", groups: ["data", "av"] } },
      layout: (content, _key, progress) => {
        seen.push(progress);
        routed += 1;
        return Promise.resolve(fakeRoutes(content.devices.map((entry) => entry.placed), content.cables));
      },
      shouldCancel: () => routed >= 1,
    });
    expect(plan).toBeNull();
    expect(seen).toEqual([{ before: 0, total: 3 }]);
  });

  it("prints the zones holding a cable, every zone row when none does", () => {
    const devices = [device("x", "za", 0, 0), device("y", "zb", 0, 0), device("y2", "zb", 300, 0)];
    expect(zonePagesWithoutTiles(inputs(devices, []), null).rows.map((row) => row.key)).toEqual(["za", "zb", "zc"]);
    expect(zonePagesWithoutTiles(inputs(devices, [cable("k", "y", "y2")]), null).rows.map((row) => row.key)).toEqual(["zb"]);
  });

  // A standard A3 index holds 129 entries: past that the index gets a second page.
  const many = (n: number) => {
    const catalog: Zone[] = Array.from({ length: n }, (_, i) => ({ id: `z${i}`, name: `Zona ${String(i).padStart(3, "0")}` }));
    return { ...inputs(catalog.map((zone, i) => device(`d${i}`, zone.id, 0, 0)), []), zones: catalog };
  };
  it.each<[number, string, number, number]>([
    [130, "standard", 2, 4],
    [129, "standard", 1, 3],
    [130, "tabular", 1, 3],
  ])("%i single-page zones with a %s index: %i index pages, the first zone on page %i", async (n, variant, indexPages, first) => {
    const withoutTiles = zonePagesWithoutTiles(many(n), null, variant);
    expect([withoutTiles.indexPages, withoutTiles.entries[0]!.page, withoutTiles.total]).toEqual([indexPages, first, n + 1 + indexPages]);
    const planned = await planZones(many(n), { choices: null, indexVariant: variant, ...countingLayout() });
    expect([planned!.indexPages, planned!.pages[0]!.page]).toEqual([indexPages, first]);
  });
});
