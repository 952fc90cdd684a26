import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { getPortTypes } from "../library/signalTypes";
import type { Connection, Device } from "../model/records";
import type { CableRoute } from "../router/types";
import { prepareSchematic, type SchematicPrintInputs } from "../schematic/printSheets";
import type { ExactLayout } from "../schematic/printRegions";
import { schematicSheetDescriptors } from "./schematicSheetPages";

const device = (id: string, zoneId: string, x: number): Device => ({ id, typeId: "t", label: `Dev ${id}`, x, y: 0, zoneId, zone: "" });
const cable = (id: string, from: string, to: string): Connection => ({ id, code: `C-${id}`, type: "lan", fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p" });
const straight: ExactLayout = (devices, cables) =>
  Promise.resolve(
    cables.map((connection): CableRoute => {
      const a = devices.find((d) => d.id === connection.fromDeviceId)!;
      const b = devices.find((d) => d.id === connection.toDeviceId)!;
      const points = [
        { x: a.x + 100, y: 30 },
        { x: b.x, y: 30 },
      ];
      return { connection, points, hopPoints: [], d: "", labelPos: { x: (a.x + 100 + b.x) / 2, y: 30, vertical: false }, extraPaths: [], fromMissingPortId: null, toMissingPortId: null, segmentMarkers: [], renderSegments: null };
    }),
  );
const inputs: SchematicPrintInputs = {
  devices: [device("a1", "za", 0), device("a2", "za", 300), device("b1", "zb", 0), device("b2", "zb", 300)],
  connections: [cable("x", "a1", "a2"), cable("y", "b1", "b2")],
  zones: [
    { id: "za", name: "Regia" },
    { id: "zb", name: "Sala" },
  ],
  printAreas: [],
  zoneFilter: null,
  projectName: "Villa",
  titleBlockVariant: "compact",
  labelScale: 1,
  cableTextScale: 1,
  sizeOf: () => ({ width: 100, height: 60 }),
};
const svg = {
  labelScale: 1,
  cableTextScale: 1,
  drawingTextScale: 1,
  zones: inputs.zones,
  signalTypes: getPortTypes(),
  blockTypeOf: () => ({ width: 100, height: 60, ports: [] }),
  measure: (text: string, font: { size: number }) => text.length * font.size * 0.6,
};

describe("the printed schematic's descriptors", () => {
  it("puts cover and index before several sheets, each sheet a mounted vector page of its paper", async () => {
    const { sheets } = await prepareSchematic(inputs, { mode: "automatic", paper: "A3", orientation: "landscape", readable: true, useCurrentFilter: false }, straight);
    const pages = schematicSheetDescriptors({ sheets, titleBlock: null, svg, loader: () => Promise.resolve(null) });
    expect(pages.map((page) => [page.id, page.kind])).toEqual([
      ["plan-cover", "cover"],
      ["plan-index-1", "index"],
      ["plan-S-001", "planSheet"],
      ["plan-S-002", "planSheet"],
    ]);
    const sheet = pages[2]!;
    expect(sheet).toMatchObject({ paper: "A3", orientation: "landscape", needsMountForVector: true });
    const markup = renderToStaticMarkup(<>{sheet.render!()}</>);
    expect(markup).toContain('class="print-a3-sheet"');
    expect(markup).toContain("width:420mm;height:297mm");
    expect(markup).toMatch(/<svg[^>]*data-pdf-vector="true"/);
    expect(markup).toContain("plan-cable-clip");
    expect(markup).toContain(">C-x<");

    const alone = schematicSheetDescriptors({ sheets, coverIndex: false, titleBlock: null, svg });
    expect(alone.map((page) => page.id)).toEqual(["plan-S-001", "plan-S-002"]);
  });
});
