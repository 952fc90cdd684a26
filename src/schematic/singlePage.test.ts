import { describe, expect, it } from "vitest";
import type { Zone } from "../model/catalogRecords";
import type { Connection, Device, PrintArea } from "../model/records";
import type { CableRoute } from "../router/types";
import type { SchematicPrintInputs } from "./printSheets";
import { offPageReferences, placeOffPageTags, singlePageContent, singlePageModel, type OffPageReference } from "./singlePage";

const zones: Zone[] = [
  { id: "za", name: "Regia" },
  { id: "zb", name: "Sala" },
];
const device = (id: string, zoneId: string, x: number, y: number): Device => ({ id, typeId: "t", label: id, x, y, zoneId, zone: "" });
const cable = (id: string, from: string, to: string, type = "lan"): Connection => ({ id, code: `C-${id}`, type, fromDeviceId: from, fromPortId: "p", toDeviceId: to, toPortId: "p" });
const route = (connection: Connection, points: { x: number; y: number }[]): CableRoute => ({
  connection,
  points,
  hopPoints: [],
  d: "",
  labelPos: null,
  extraPaths: [],
  fromMissingPortId: null,
  toMissingPortId: null,
  segmentMarkers: [],
  renderSegments: null,
});
const inputs = (devices: Device[], connections: Connection[]): SchematicPrintInputs => ({
  devices,
  connections,
  zones,
  printAreas: [],
  zoneFilter: null,
  projectName: "Villa",
  titleBlockVariant: "compact",
  labelScale: 1,
  cableTextScale: 1,
  sizeOf: () => ({ width: 100, height: 60 }),
});
const known = new Set(["lan", "audio"]);
const signalType = (id: string) => (known.has(id) ? { color: "#2563eb", label: id.toUpperCase() } : null);

describe("a single schematic page", () => {
  const devices = [device("a", "za", 0, 0), device("b", "za", 400, 0), device("c", "zb", 0, 500)];
  const cables = [cable("ab", "a", "b"), cable("ac", "a", "c", "audio"), cable("bb", "b", "b", "mystery")];

  it("draws the zone filter's view fitted to the page's drawing box, with the legend of its signal types", () => {
    const given = inputs(devices, cables);
    const content = singlePageContent(given, { zoneFilter: ["za"] });
    expect(content.devices.map((entry) => entry.device.id)).toEqual(["a", "b"]);
    const model = singlePageModel(given, content, [route(cables[0]!, [{ x: 100, y: 30 }, { x: 400, y: 30 }])], { signalType });
    const { viewport } = model.svg.sheet;
    expect(viewport.w / viewport.h).toBeCloseTo(model.box.w / model.box.h, 6);
    // Blocks 0…500 wide grown by 40 on each side.
    expect(viewport.w).toBeCloseTo(580, 6);
    expect(model.legendTypes).toEqual(["lan"]);
    expect(model.box).toMatchObject({ x: 28, y: 18, w: 374 });
  });

  it("a print area shows its own rectangle and only its devices; an empty zone says so", () => {
    const area = { id: "p", name: "Palco", x: -10, y: -10, width: 300, height: 200, deviceIds: ["a", "c"] } as PrintArea;
    const given = inputs(devices, cables);
    const content = singlePageContent(given, { area });
    expect([content.devices.map((entry) => entry.device.id), content.cables.map((c) => c.id)]).toEqual([["a", "c"], ["ac"]]);
    expect(singlePageModel(given, content, [], { area, signalType }).svg.sheet.viewport).toEqual({ x: -10, y: -10, w: 300, h: 200 });
    const empty = singlePageModel(given, singlePageContent(given, { zoneFilter: ["nowhere"] }), [], { signalType });
    expect(empty.empty).toBe(true);
  });

  it("refers to each cable end whose far device is not drawn, tags pushed apart", () => {
    const content = singlePageContent(inputs(devices, cables), { zoneFilter: ["za"] });
    const refs = offPageReferences(content, cables, (d) => ({ point: { x: d.x + 100, y: d.y + 30 }, side: "right" }));
    expect(refs.map((ref) => [ref.cableId, ref.point])).toEqual([["ac", { x: 100, y: 30 }]]);
    const same: OffPageReference[] = ["C-1", "C-2", "C-3"].map((code) => ({ cableId: code, code, type: "lan", point: { x: 100, y: 30 }, side: "right" }));
    const tags = placeOffPageTags(same, 1);
    for (const [i, tag] of tags.entries()) {
      expect(tag.box.x).toBeGreaterThan(100);
      for (const other of tags.slice(i + 1)) expect(tag.box.y + tag.box.h <= other.box.y || other.box.y + other.box.h <= tag.box.y).toBe(true);
    }
  });
});
