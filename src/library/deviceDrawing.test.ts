import { describe, expect, it } from "vitest";
import type { Port, PortSide } from "../model/records";
import {
  autoPlacePorts,
  effectiveElements,
  physicalBox,
  placedPorts,
  portRowsDefault,
  provenanceLine,
  sidePosition,
  type DrawingElement,
} from "./deviceDrawing";

const port = (id: string, label: string, side: PortSide = "top", type = "lan", offset = 0.5): Port => ({ id, label, type, side, offset });
const numbered = (count: number, side: PortSide = "top") => Array.from({ length: count }, (_, i) => port(`p${i + 1}`, String(i + 1), side));
const at = (placed: { portId: string; x: number; y: number }[]) =>
  Object.fromEntries(placed.map(({ portId, x, y }) => [portId, [Math.round(x * 1e6) / 1e6, Math.round(y * 1e6) / 1e6]]));

describe("automatic port placement", () => {
  it("cuts 50 numbered ports in 2 rows into blocks of 48 and 2, the unnumbered ones last", () => {
    // Listed out of order: numbered ports are placed by their number.
    const ports = [...numbered(50).reverse(), port("sfp-a", "SFP1"), port("sfp-b", "SFP2")];
    const placed = at(autoPlacePorts(ports, 2));
    expect(Object.keys(placed)).toHaveLength(52);
    // Band 0.25..0.75 in two blocks of 0.25; first block 24 columns of 2.
    expect(placed.p1).toEqual([0.06, 0.25]);
    expect(placed.p2).toEqual([0.06, 0.5]);
    expect(placed.p3).toEqual([0.098261, 0.25]);
    expect(placed.p48).toEqual([0.94, 0.5]);
    // Second block: ports 49 and 50, then the SFP column.
    expect(placed.p49).toEqual([0.06, 0.5]);
    expect(placed.p50).toEqual([0.06, 0.75]);
    expect(placed["sfp-a"]).toEqual([0.94, 0.5]);
    expect(placed["sfp-b"]).toEqual([0.94, 0.75]);
  });

  it("puts the busiest side in the band and the other sides on one line below", () => {
    const ports = [
      port("in1", "IN 1", "left"),
      port("out1", "OUT 1", "right"),
      port("in2", "IN 2", "left"),
      port("lan", "LAN", "bottom"),
      port("rs", "RS232", "bottom"),
      port("pwr", "PWR", "top"),
    ];
    // Left and bottom tie at two: left comes first. Right follows the main side; then top and bottom.
    expect(at(autoPlacePorts(ports))).toEqual({
      in1: [0.06, 0.42],
      in2: [0.5, 0.42],
      out1: [0.94, 0.42],
      pwr: [0.06, 0.88],
      lan: [0.5, 0.88],
      rs: [0.94, 0.88],
    });
  });

  it("places a single port in the middle and counts a port without side as top", () => {
    expect(at(autoPlacePorts([{ id: "a", label: "A", type: "lan", offset: 0.5 } as unknown as Port]))).toEqual({ a: [0.5, 0.5] });
    expect(autoPlacePorts([])).toEqual([]);
  });

  it.each([
    ["48 network ports and power", [...numbered(48), port("pwr", "PWR", "left", "power")], 2],
    ["47 network ports and power", [...numbered(47), port("pwr", "PWR", "left", "power")], 1],
    ["48 ports of any kind", [...numbered(40), ...numbered(8, "right").map((p) => ({ ...p, id: `r${p.id}`, type: "iec-c14" }))], 2],
  ])("defaults the port rows for %s", (_name, ports, rows) => {
    expect(portRowsDefault(ports)).toBe(rows);
  });
});

describe("effective elements", () => {
  const lanPorts = [port("lan", "LAN", "right"), port("pwr", "PWR", "bottom", "power")];

  it("tells a type without drawing from one with an empty drawing", () => {
    expect(effectiveElements(null, [port("pwr", "PWR", "bottom", "power")])).toEqual([]);
    expect(effectiveElements({ elements: [] }, lanPorts)).toEqual([]);
    expect(effectiveElements(undefined, lanPorts)).toEqual([{ id: "auto-port-lan", kind: "port", portId: "lan", x: 0.5, y: expect.closeTo(0.5, 9) }]);
  });

  it("keeps a drawing's own elements, and finds the element that places each port", () => {
    const elements: DrawingElement[] = [
      { id: "r", kind: "rect", x: 0, y: 0, w: 1, h: 1 },
      { id: "e1", kind: "port", portId: "lan", x: 0.2, y: 0.3 },
      { id: "e2", kind: "port", portId: "gone", x: 0.4, y: 0.3 },
    ];
    expect(effectiveElements({ elements }, lanPorts)).toBe(elements);
    expect(placedPorts(elements, lanPorts).map(({ port: p, element }) => [p.id, element?.id ?? null])).toEqual([
      ["lan", "e1"],
      ["pwr", null],
    ]);
  });

  it.each<[string, PortSide | undefined, [number, number]]>([
    ["left", "left", [0, 0.3]],
    ["right", "right", [1, 0.3]],
    ["top", "top", [0.3, 0]],
    ["bottom", "bottom", [0.3, 1]],
    ["no side", undefined, [0.5, 0.5]],
  ])("puts a new port element on the %s side", (_name, side, [x, y]) => {
    expect(sidePosition({ side: side as PortSide, offset: 0.3 })).toEqual({ x, y });
  });
});

describe("what a drawing says of itself", () => {
  it.each([
    ["a rack device", { ru: 2 }, { widthMm: 450, heightMm: 88.9 }],
    ["a rack device of its own width", { ru: 1, physicalWidthMm: 250, physicalHeightMm: 20 }, { widthMm: 250, heightMm: 44.45 }],
    ["a desk device", { ru: 0 }, { widthMm: 140, heightMm: 80 }],
    ["a measured desk device", { physicalWidthMm: 200, physicalHeightMm: 35 }, { widthMm: 200, heightMm: 35 }],
  ])("has the physical box of %s", (_name, type, box) => {
    expect(physicalBox(type)).toEqual(box);
  });

  it.each([
    ["no status", { accuracy: "generic" }, null],
    ["a legacy drawing", { graphicsStatus: "legacy" }, { text: "Legacy", legacy: true }],
    [
      "a verified drawing from a source",
      { graphicsStatus: "native-verified", accuracy: "accurate", layoutBasis: "logical", source: { sourceName: "Scheda tecnica v2" } },
      { text: "Zunta — verificato · accurato · disposizione logica, non fisica · Scheda tecnica v2", legacy: false },
    ],
    ["values it does not know", { graphicsStatus: "imported", accuracy: "rough" }, { text: "imported · rough", legacy: false }],
  ])("gives the provenance line of %s", (_name, drawing, line) => {
    expect(provenanceLine({ elements: [], ...drawing })).toEqual(line);
  });
});
