import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { getPortTypes } from "../library/signalTypes";
import type { Connection, Device, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import type { SchematicPrintInputs } from "../schematic/printSheets";
import type { SchematicPrintSetup } from "./schematicPlanBuilder";
import { currentPageDescriptors, prepareZonePageDescriptors, printAreaPageDescriptors, ZonePrintBlock, zonePageDescriptors } from "./schematicZonePages";

const device = (id: string, zoneId: string, x: number): Device => ({ id, typeId: "t", label: `Dev ${id}`, x, y: 0, zoneId, zone: "" });
const cable = (id: string, from: string, to: string): Connection => ({ id, code: `C-${id}`, type: "lan", fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p" });
const straight = (devices: readonly Device[], cables: readonly Connection[]): CableRoute[] =>
  cables.map((connection) => {
    const a = devices.find((d) => d.id === connection.fromDeviceId)!;
    const b = devices.find((d) => d.id === connection.toDeviceId)!;
    return {
      connection,
      points: [
        { x: a.x + 100, y: 30 },
        { x: b.x, y: 30 },
      ],
      hopPoints: [],
      d: "",
      labelPos: { x: (a.x + 100 + b.x) / 2, y: 30, vertical: false },
      extraPaths: [],
      fromMissingPortId: null,
      toMissingPortId: null,
      segmentMarkers: [],
      renderSegments: null,
    };
  });

function setupOf(devices: Device[], connections: Connection[], printAreas: PrintArea[] = []): SchematicPrintSetup {
  const zones = [
    { id: "za", name: "Regia" },
    { id: "zb", name: "Sala" },
  ];
  const inputs: SchematicPrintInputs = { devices, connections, zones, printAreas, zoneFilter: null, projectName: "Villa", titleBlockVariant: "compact", labelScale: 1, cableTextScale: 1, sizeOf: () => ({ width: 100, height: 60 }) };
  const signalTypes = getPortTypes();
  return {
    inputs,
    svg: { labelScale: 1, cableTextScale: 1, drawingTextScale: 1, zones, signalTypes, blockTypeOf: () => ({ width: 100, height: 60, ports: [] }), measure: (text, font) => text.length * font.size * 0.6 },
    layout: (d, c) => Promise.resolve(straight(d, c)),
    sync: straight,
    portEnd: (d) => ({ point: { x: d.x + 100, y: 30 }, side: "right" }),
    signalType: (id) => (signalTypes.has(id) ? { color: "#2563eb", label: id } : null),
  };
}
const loader = () => Promise.resolve(null);
const twoZones = setupOf([device("a1", "za", 0), device("a2", "za", 300), device("b1", "zb", 0), device("b2", "zb", 3000)], [cable("x", "a1", "a2"), cable("y", "b1", "b2")]);

describe("the schematic's single pages and zone documents", () => {
  it("names the current, print-area and zone pages; none without an area or zone rows", () => {
    const context = { setup: twoZones, titleBlock: null, loader };
    expect(currentPageDescriptors(context, ["za"]).map((page) => [page.id, page.kind, page.key])).toEqual([["schematic-current", "current", "current"]]);
    const area = { id: "p", name: "Palco", x: 0, y: 0, width: 500, height: 200, deviceIds: ["a1"] } as PrintArea;
    expect(printAreaPageDescriptors(context, area).map((page) => [page.id, page.kind, page.key])).toEqual([["schematic-capture-Palco", "captureWindow", "Palco"]]);
    expect(printAreaPageDescriptors(context, null)).toEqual([]);
    expect(zonePageDescriptors(context, ["za", "zb"]).map((page) => [page.id, page.key])).toEqual([
      ["schematic-cover", "cover"],
      ["schematic-index-0", "index-0"],
      ["schematic-zone-za", "za"],
      ["schematic-zone-zb", "zb"],
    ]);
    expect(zonePageDescriptors(context, [])).toEqual([]);
  });

  it("with tiles, prints the zone on one page and the tiled zone as plan sheets after cover and index", async () => {
    const pages = await prepareZonePageDescriptors({ setup: twoZones, titleBlock: null, loader }, { choices: { zb: { mode: "boxes", groups: null } }, minTextMm: 3 });
    const ids = pages.map((page) => page.id);
    expect(ids.slice(0, 3)).toEqual(["schematic-cover", "schematic-index-0", "schematic-zone-za"]);
    expect(ids.slice(3).every((id) => id.startsWith("plan-S-"))).toBe(true);
    expect(ids.length).toBeGreaterThan(4);
    const cancelled = await prepareZonePageDescriptors({ setup: twoZones, titleBlock: null, loader }, { choices: { zb: { mode: "boxes", groups: null } } }, { shouldCancel: () => true });
    expect(cancelled).toEqual([]);
  });

  it("the zone print block holds cover, index and one print-zone-page per zone; nothing without zone rows; an empty zone says so", () => {
    const markup = renderToStaticMarkup(<ZonePrintBlock setup={twoZones} titleBlock={null} zoneKeys={null} />);
    expect(markup).toMatch(/^<div class="print-only"/);
    expect(markup.match(/class="print-zone-page"/g)).toHaveLength(4);
    expect(markup).toContain("Zona: Sala");
    expect(markup).toMatch(/<svg[^>]*data-pdf-vector="true"/);
    expect(renderToStaticMarkup(<ZonePrintBlock setup={twoZones} titleBlock={null} zoneKeys={["nowhere"]} />)).toBe("");
    const empty = setupOf([device("a1", "za", 0)], []);
    const emptyMarkup = renderToStaticMarkup(<ZonePrintBlock setup={empty} titleBlock={null} zoneKeys={["zb"]} />);
    expect(emptyMarkup).toContain("Nessun dispositivo in questa zona.");
    expect(emptyMarkup).not.toContain("data-pdf-vector");
  });
});
