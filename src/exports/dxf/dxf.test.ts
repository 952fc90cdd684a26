import { describe, expect, it } from "vitest";
import type { Rack } from "../../model/catalogRecords";
import type { RackAccessory } from "../../model/records";
import { completeDxf } from "./complete";
import { connection, device, deviceType, fixedMeasure, plainSymbols, port, readDxf, texts, typeLookup } from "./dxf.fixture";
import { frontPanelDxf } from "./frontPanel";
import { rackDxf, rackSegments } from "./rack";
import { schematicDxf } from "./schematic";
import { drawingSymbols } from "./schematicSymbols";
import { cableVertices, QUARTER_BULGE, roundedRect, runSpans } from "./shapes";
import { cleanLayerName, DxfWriter, escapeDxfText, nearestColorIndex } from "./writer";

const A3 = { x1: 0, y1: 0, x2: 420, y2: 297 };

/** Every file is ASCII, every line ends in CR LF, and no number is NaN. */
function expectWellFormed(text: string) {
  expect(/^[\x00-\x7f]*$/.test(text)).toBe(true);
  expect(text.endsWith("0\r\nEOF\r\n")).toBe(true);
  expect(text.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
  expect(text).not.toMatch(/NaN|Infinity/);
}

describe("the writer", () => {
  it.each([
    ["cable-audio 2", "CABLE-AUDIO_2"],
    ["a".repeat(40), "A".repeat(31)],
    ["", "LAYER"],
    ["è/é: x", "_X"],
  ])("cleans the layer name %j to %j", (name, cleaned) => expect(cleanLayerName(name)).toBe(cleaned));

  it.each([
    ["#ff0000", 1],
    ["#00ff00", 3],
    ["#e2e8f0", 7],
    ["#94a3b8", 9],
    ["#a78bfa", 9],
    ["#16a34a", 8],
    ["#00ff80", 92],
    ["red", 7],
    ["#12", 7],
  ])("maps %s to colour index %i", (color, index) => expect(nearestColorIndex(color)).toBe(index));

  it.each([
    ["Sala è", "Sala \\U+00E8"],
    ["a😀b", "a?b"],
    ["lone \ud800 surrogate", "lone ? surrogate"],
    ["x\r\n0\r\nEOF", "x 0 EOF"],
    ["two\n\nlines", "two  lines"],
  ])("escapes %j as %j", (text, escaped) => expect(escapeDxfText(text)).toBe(escaped));

  it("keeps a layer's first colour, writes the four entities as a reader reads them back, and ends in CR LF", () => {
    const writer = new DxfWriter();
    const layer = writer.layer("cable-audio 2", "#ff0000");
    expect(writer.layer("CABLE-AUDIO 2", "#0000ff")).toBe(layer);
    writer.line(layer, 0, 0, 10, 20);
    writer.polyline(layer, [{ x: 0, y: 0, bulge: 0.5 }, { x: 10, y: 0 }], false, "DASHED_INSTALL");
    writer.polyline(layer, [{ x: 5, y: 5 }]);
    writer.circle(layer, 5, 5, 3);
    writer.text(layer, 1, 2, 3, "Sala è", 90, 2);
    writer.text(layer, 1, 2, 3, "");
    writer.text(layer, 1, 2, 3, "x\r\n0\r\nEOF");
    const text = writer.toText(A3);
    expectWellFormed(text);
    const parsed = readDxf(text);
    expect(parsed.layers).toEqual({ "CABLE-AUDIO_2": expect.objectContaining({ colorIndex: 1 }) });
    expect(parsed.lineTypes.CONTINUOUS?.description).toBe("Solid line");
    expect(parsed.lineTypes.DASHED_INSTALL).toMatchObject({ description: "Tratto cavo - da posare", pattern: [3, -1.5] });
    expect(parsed.header.$ACADVER).toBe("AC1009");
    expect(parsed.header.$EXTMIN).toMatchObject({ x: 0, y: -297 });
    expect(parsed.header.$EXTMAX).toMatchObject({ x: 420, y: 0 });
    expect(parsed.entities.map((entity) => entity.type)).toEqual(["LINE", "POLYLINE", "CIRCLE", "TEXT", "TEXT"]);
    const [line, polyline, circle, turned, flat] = parsed.entities;
    expect(line).toMatchObject({ layer: "CABLE-AUDIO_2" });
    expect(polyline).toMatchObject({ lineType: "DASHED_INSTALL", vertices: [{ x: 0, y: 0, bulge: 0.5 }, { x: 10, y: 0 }] });
    expect(circle).toMatchObject({ center: { x: 5, y: -5 }, radius: 3 });
    expect(turned).toMatchObject({ text: "Sala \\U+00E8", textHeight: 3, rotation: 90, halign: 2, startPoint: { x: 1, y: -2 } });
    expect(flat).toMatchObject({ text: "x 0 EOF" });
    expect(flat!.rotation ?? 0).toBe(0);
    expect(flat!.halign ?? 0).toBe(0);
  });

  it("writes layer 0 when there are no layers, and draws a missing number at 0", () => {
    const writer = new DxfWriter();
    writer.line("0", Number.NaN, 1, 2, Number.POSITIVE_INFINITY);
    const text = writer.toText({ x1: 0, y1: 0, x2: 0, y2: 0 });
    expectWellFormed(text);
    expect(readDxf(text).layers).toEqual({ "0": expect.objectContaining({ colorIndex: 7 }) });
    expect(text).toContain("$VIEWSIZE\r\n40\r\n1.00");
  });

  it("moves every coordinate of an offset view, sharing the layers", () => {
    const writer = new DxfWriter();
    const moved = writer.offset(100, 50).offset(1, 1);
    const layer = moved.layer("x", "#ff0000");
    moved.polyline(layer, [{ x: 0, y: 0 }, { x: 1, y: 0 }]);
    moved.text(layer, 0, 0, 2, "t");
    const parsed = readDxf(writer.toText(A3));
    expect(parsed.entities[0]!.vertices![0]).toMatchObject({ x: 101, y: -51 });
    expect(parsed.entities[1]!.startPoint).toMatchObject({ x: 101, y: -51 });
  });
});

describe("rounded shapes", () => {
  it("rounds a block with radius 8, clamped, each corner turning clockwise on the page", () => {
    const block = roundedRect(0, 0, 40, 10);
    expect(block).toHaveLength(8);
    expect(block.filter((vertex) => vertex.bulge !== undefined).map((vertex) => vertex.bulge)).toEqual(Array(4).fill(-QUARTER_BULGE));
    expect(block[0]).toEqual({ x: 5, y: 0 });
    expect(roundedRect(0, 0, 0.8, 10)).toHaveLength(4);
  });

  it("gives a clockwise corner a negative bulge and an anticlockwise one a positive bulge, the vertex before the arc carrying it", () => {
    // Right then down is clockwise on the page; down then right is anticlockwise.
    const route = [{ x: 0, y: 0 }, { x: 40, y: 0 }, { x: 40, y: 40 }, { x: 80, y: 40 }];
    const vertices = cableVertices(route);
    expect(vertices).toEqual([
      { x: 0, y: 0 },
      { x: 32, y: 0, bulge: -QUARTER_BULGE },
      { x: 40, y: 8 },
      { x: 40, y: 32, bulge: QUARTER_BULGE },
      { x: 48, y: 40 },
      { x: 80, y: 40 },
    ]);
  });

  it("keeps a corner sharp when its neighbouring straights are too short, and drops points closer than 0.5", () => {
    expect(cableVertices([{ x: 0, y: 0 }, { x: 0.3, y: 0 }, { x: 0.9, y: 0 }, { x: 0.9, y: 0.9 }])).toEqual([
      { x: 0, y: 0 },
      { x: 0.9, y: 0 },
      { x: 0.9, y: 0.9 },
    ]);
  });

  it("jumps over the hops on a straight, nearest first, and not over one at its end or off the line", () => {
    const vertices = cableVertices([{ x: 0, y: 0 }, { x: 100, y: 0 }], [{ x: 60, y: 0.2 }, { x: 20, y: 0 }, { x: 100, y: 0 }, { x: 50, y: 5 }]);
    expect(vertices).toEqual([
      { x: 0, y: 0 },
      { x: 16, y: 0, bulge: 0.6 },
      { x: 24, y: 0 },
      { x: 56, y: 0, bulge: 0.6 },
      { x: 64, y: 0 },
      { x: 100, y: 0 },
    ]);
  });

  it("merges neighbouring spans of one status and marks spans of another physical type at their middle", () => {
    const route = [{ x: 0, y: 0 }, { x: 100, y: 0 }];
    const base = { installStatus: "da_posare", physicalCableTypeId: "cat6" };
    const laid = [{ id: "s1", startFraction: 0, endFraction: 0.5, overrides: { installStatus: "posato" } }];
    const split = runSpans(base, laid, route);
    expect(split.spans.map((span) => [span.installStatus, span.points])).toEqual([
      ["posato", [{ x: 0, y: 0 }, { x: 50, y: 0 }]],
      ["da_posare", [{ x: 50, y: 0 }, { x: 100, y: 0 }]],
    ]);
    const retyped = [
      { id: "s1", startFraction: 0, endFraction: 0.4, overrides: { physicalCableTypeId: "fibre" } },
      { id: "s2", startFraction: 0.4, endFraction: 1, overrides: { physicalCableTypeId: "cat7" } },
    ];
    const typed = runSpans(base, retyped, route);
    expect(typed.spans).toHaveLength(1);
    expect(typed.differing).toEqual([
      { at: { x: 20, y: 0 }, physicalCableTypeId: "fibre" },
      { at: { x: 70, y: 0 }, physicalCableTypeId: "cat7" },
    ]);
  });
});

describe("the schematic drawing", () => {
  const types = [deviceType("box", { ports: [port("p1", "right", 0.5), port("p2", "left", 0.5), port("t1", "top", 0.5)] })];
  const typeOf = typeLookup(types);
  const devices = [
    device("a", "box", { x: 0, y: 0, zone: "Sala", uniqueCode: "A-01" }),
    device("b", "box", { x: 400, y: 0, zone: "Sala" }),
    device("c", "box", { x: 400, y: 300, zone: "Regia" }),
  ];
  const base = {
    titleBlock: { projectName: "Impianto", client: "Cliente è", drawnBy: "", revision: "" },
    zones: [],
    physicalCableTypes: [{ id: "fibre", label: "Fibra OM4", code: "OM4" }],
    measure: fixedMeasure,
    symbols: plainSymbols,
    typeOf,
  };

  it("draws blocks, ports, texts and cables on their layers, fitted inside the A3 frame, and reads back", () => {
    const connections = [
      connection("c1", "a.p1", "b.p2", {
        installStatus: "da_posare",
        code: "x\r\n0\r\nEOF",
        segments: [{ id: "s", startFraction: 0, endFraction: 0.5, overrides: { installStatus: "posato", physicalCableTypeId: "fibre" } }],
      }),
      connection("c2", "b.p1", "c.p2", { type: "audio" }),
    ];
    const text = schematicDxf({ ...base, devices, connections, zoneFilter: null });
    expectWellFormed(text);
    const parsed = readDxf(text);
    expect(Object.keys(parsed.layers).slice(0, 8)).toEqual([
      "DEVICES",
      "TEXT-DEVICE",
      "PORTS",
      "IMAGE-FRAME",
      "TEXT-PORT",
      "0_CARTIGLIO_LINEE",
      "0_CARTIGLIO_TESTI",
      "CABLE-PHYSICAL-TYPE",
    ]);
    expect(parsed.layers["CABLE-LAN"]!.colorIndex).toBe(nearestColorIndex("#2563eb"));
    const byLayer = (layer: string, type: string) => parsed.entities.filter((entity) => entity.layer === layer && entity.type === type);
    expect(byLayer("DEVICES", "POLYLINE")).toHaveLength(3);
    expect(byLayer("PORTS", "CIRCLE")).toHaveLength(9);
    expect(texts(parsed, "TEXT-DEVICE").map((entity) => entity.text)).toEqual(["A", "A-01", "B", "PN-box", "C", "PN-box"]);
    expect(texts(parsed, "TEXT-DEVICE").every((entity) => entity.halign === 1)).toBe(true);
    const topLabels = texts(parsed, "TEXT-PORT").filter((entity) => entity.text === "t1");
    expect(topLabels.every((entity) => entity.rotation === 90 && entity.halign === 2)).toBe(true);
    // The cable to lay: a laid half and a half to lay, on two linetypes; a label of the other type.
    const lan = byLayer("CABLE-LAN", "POLYLINE");
    expect(lan.map((entity) => entity.lineType)).toEqual(["CONTINUOUS", "DASHED_INSTALL"]);
    expect(texts(parsed, "CABLE-PHYSICAL-TYPE").map((entity) => [entity.text, entity.halign])).toEqual([["Fibra OM4", 1]]);
    expect(texts(parsed, "CABLE-LAN").map((entity) => entity.text)).toEqual(["x 0 EOF"]);
    // The audio cable turns both ways between b and c: its corners carry bulges of both signs.
    const audio = byLayer("CABLE-AUDIO", "POLYLINE");
    expect(audio).toHaveLength(1);
    const bulges = audio[0]!.vertices!.map((vertex) => vertex.bulge).filter((bulge) => bulge !== undefined);
    expect(new Set(bulges.map(Math.sign))).toEqual(new Set([-1, 1]));
    expect(bulges.every((bulge) => Math.abs(Math.abs(bulge) - QUARTER_BULGE) < 1e-6)).toBe(true);
    // Everything drawn lies inside the frame.
    for (const entity of parsed.entities) {
      for (const point of [...(entity.vertices ?? []), ...(entity.center ? [entity.center] : []), ...(entity.startPoint ? [entity.startPoint] : [])]) {
        expect(point.x).toBeGreaterThanOrEqual(20);
        expect(point.x).toBeLessThanOrEqual(410);
        expect(-point.y).toBeGreaterThanOrEqual(10);
        expect(-point.y).toBeLessThanOrEqual(297);
      }
    }
    const titleTexts = texts(parsed, "0_CARTIGLIO_TESTI").map((entity) => entity.text);
    expect(titleTexts).toEqual(expect.arrayContaining(["Impianto", "Zona: 2 zone", "REVISIONE", "REV 00", "CLIENTE", "Cliente \\U+00E8", "PROGETTISTA", "-", "Foglio 1 di 1"]));
  });

  it("draws an empty zone as its frame and title block, with no NaN anywhere", () => {
    const text = schematicDxf({ ...base, devices, connections: [], zoneFilter: ["Nessuna"], page: { sheet: 2, sheets: 3 } });
    expectWellFormed(text);
    const parsed = readDxf(text);
    expect(new Set(parsed.entities.map((entity) => entity.layer))).toEqual(new Set(["0_CARTIGLIO_LINEE", "0_CARTIGLIO_TESTI"]));
    expect(texts(parsed).map((entity) => entity.text)).toContain("Foglio 2 di 3");
    expect(texts(parsed).map((entity) => entity.text)).toContain("Zona: Nessuna");
  });

  it("captions a guest with its home zone and shortens a long project name", () => {
    const guest = device("g", "box", { x: 0, y: 200, zone: "Regia", extraZones: ["Sala"] });
    const text = schematicDxf({ ...base, titleBlock: { projectName: "P".repeat(200) }, devices: [...devices, guest], connections: [], zoneFilter: ["Sala"] });
    const parsed = readDxf(text);
    expect(texts(parsed, "TEXT-DEVICE").map((entity) => entity.text)).toContain("Prestito da Regia");
    const name = texts(parsed, "0_CARTIGLIO_TESTI")[0]!.text!;
    expect(name.endsWith("\\U+2026")).toBe(true);
    expect(fixedMeasure(name.replace("\\U+2026", "…"), "600 4.2px x")).toBeLessThanOrEqual(110);
  });

  it("draws with the schematic's own symbols when given none: a long name wraps at the drawing's sizes", () => {
    const { symbols: _plain, ...own } = base;
    const named = [device("a", "box", { label: "Amplificatore di sala principale", uniqueCode: "A-01" }), devices[1]!];
    const text = schematicDxf({ ...own, devices: named, connections: [connection("c1", "a.p1", "b.p2")], zoneFilter: null });
    expectWellFormed(text);
    const lines = texts(readDxf(text), "TEXT-DEVICE").map((entity) => entity.text);
    expect(lines.length).toBeGreaterThan(4);
    expect(lines.join(" ")).toContain("Amplificatore");
    expect(lines).toContain("A-01");
  });
});

describe("the schematic's own symbols in the drawing", () => {
  const symbols = drawingSymbols(fixedMeasure);
  const type = deviceType("box", { ports: [port("t1", "top", 0.3), port("t2", "top", 0.7)] });

  it("grows a printed block only when its label would be cut", () => {
    expect(symbols.blockSize(device("a", "box", { label: "Mixer" }), type)).toEqual({ width: 120, height: 60 });
    // Three name lines at the type's width, two once 6 wider.
    expect(symbols.blockSize(device("b", "box", { label: "Switch di rete regia AV", uniqueCode: "SW-01" }), type)).toEqual({ width: 126, height: 60 });
    // Cut at every growth tried: drawn at its own size.
    expect(symbols.blockSize(device("c", "box", { label: "Processore audio della regia", uniqueCode: "DSP-REGIA-01" }), type)).toEqual({ width: 120, height: 60 });
  });

  it("fits name and code at the drawing's sizes, narrowing the gap and the code before cutting", () => {
    const request = { name: "Amplificatore di sala", code: "PN-1", width: 60, corridorHeight: 15, relaxedHeight: 23, nameSize: 8, nameLine: 9, codeSize: 5, codeLine: 6, gap: 3 };
    const fitted = symbols.fitLabel(request, fixedMeasure);
    expect(fitted.nameLines).toEqual(["Amplificatore", "di sala"]);
    expect(fitted.codeLines).toEqual(["PN-1"]);
    expect(fitted.codeScale).toBeCloseTo(0.8);
    expect(fitted.gapFactor).toBe(0);
    expect(symbols.fitLabel({ ...request, corridorHeight: 30, relaxedHeight: 38 }, fixedMeasure)).toMatchObject({ codeScale: 1, gapFactor: 1 });
  });

  const box = { x: 0, y: 0, w: 120, h: 60 };
  const page = { x: -500, y: -500, w: 1000, h: 1000 };
  it.each([
    ["no ports", [], [], "above"],
    ["ports on top", [{ point: { x: 40, y: 0 }, side: "top" }], [], "right"],
    ["ports on top, a block to the right", [{ point: { x: 40, y: 0 }, side: "top" }], [{ x: 140, y: -10, w: 200, h: 80 }], "below"],
  ] as const)("puts a guest caption with %s %s", (_case, ports, obstacles, side) => {
    expect(symbols.captionSide({ box, text: "Prestito da Regia", ports, obstacles, page })).toBe(side);
  });
});

describe("the rack drawing", () => {
  it("splits 42 units into U1-U20, U21-U40 and U41-U42", () => {
    expect(rackSegments(42)).toEqual([
      { first: 1, last: 20 },
      { first: 21, last: 40 },
      { first: 41, last: 42 },
    ]);
  });

  it("draws each segment's header, column and elevation, and an item in both, in the item's colour", () => {
    const racks: Rack[] = [
      { id: "r1", name: "Rack A", totalU: 42, zone: "Regia" },
      { id: "r2", name: "Rack B", totalU: 12 },
    ];
    const types = [deviceType("sw", { ru: 1, color: "#ff0000" })];
    const devices = [device("d", "sw", { rackId: "r1", rackPosition: 21, label: "Switch core" }), device("ghost", "gone", { rackId: "r2", rackPosition: 1 })];
    const accessories: RackAccessory[] = [{ id: "x", typeId: "unknown-accessory", rackId: "r1", rackPosition: 1, ru: 2, label: "Pannello" }];
    const text = rackDxf({ racks, devices, accessories, titleBlock: {}, measure: fixedMeasure, typeOf: typeLookup(types) });
    expectWellFormed(text);
    const parsed = readDxf(text);
    expect(texts(parsed, "TEXT-RACK-HEADER").map((entity) => entity.text)).toEqual([
      "Rack A (U1-U20) \\U+2014 42U totali \\U+2014 Zona: Regia",
      "Rack A (U21-U40) \\U+2014 42U totali \\U+2014 Zona: Regia",
      "Rack A (U41-U42) \\U+2014 42U totali \\U+2014 Zona: Regia",
      "Rack B \\U+2014 12U",
    ]);
    expect(parsed.layers["RACK-ITEM-FF0000"]!.colorIndex).toBe(1);
    expect(parsed.layers["RACK-ITEM-57534E"]).toBeDefined();
    expect(parsed.layers["RACK-ITEM-64748B"]).toBeDefined();
    expect(texts(parsed, "TEXT-RACK-SCHEMA").map((entity) => entity.text)).toEqual(["U1 Pannello", "U21 Switch core", "U1 GHOST"]);
    expect(parsed.entities.filter((entity) => entity.layer === "RACK-ITEM-FF0000")).toHaveLength(2);
    // The header of the second segment sits right of the first segment's elevation.
    const [first, second] = texts(parsed, "TEXT-RACK-HEADER");
    expect(second!.startPoint!.x).toBeGreaterThan(first!.startPoint!.x + 100 + 20 + 482.6 * 0.25);
  });
});

describe("the front panels", () => {
  it("lays 48 ports in two rows of 24, labels each port and its peer, and colours the port by status", () => {
    const ports = Array.from({ length: 48 }, (_, i) => port(String(i + 1), "bottom", (i + 0.5) / 48));
    const types = [deviceType("sw48", { isSwitch: true, ports, partNumber: "SW-48" }), deviceType("cam", { ports: [port("eth", "left", 0.5)] })];
    const devices = [device("sw", "sw48", { label: "Core" }), device("cam", "cam", { label: "Telecamera con un nome molto lungo" })];
    const text = frontPanelDxf({ devices, connections: [connection("c", "sw.3", "cam.eth")], titleBlock: {}, measure: fixedMeasure, typeOf: typeLookup(types) });
    expectWellFormed(text);
    const parsed = readDxf(text);
    const squares = parsed.entities.filter((entity) => entity.layer.startsWith("PANEL-PORT-"));
    expect(squares).toHaveLength(48);
    const rows = new Set(squares.map((entity) => entity.vertices![0]!.y.toFixed(2)));
    const columns = new Set(squares.map((entity) => entity.vertices![0]!.x.toFixed(2)));
    expect([rows.size, columns.size]).toEqual([2, 24]);
    expect(squares.filter((entity) => entity.layer === "PANEL-PORT-OCCUPIED")).toHaveLength(1);
    expect(parsed.layers["PANEL-PORT-OCCUPIED"]!.colorIndex).toBe(nearestColorIndex("#16a34a"));
    expect(texts(parsed, "TEXT-PANEL-HEADER").map((entity) => entity.text)).toEqual(["Core \\U+2014 SW-48"]);
    const peer = texts(parsed, "TEXT-PANEL-PORT").find((entity) => entity.text!.startsWith("Telecamera"));
    expect(peer!.text!.endsWith("\\U+2026")).toBe(true);
  });
});

describe("the complete file", () => {
  it("puts the racks 60 right of the schematic and the panels 60 further, with extents over all", () => {
    const types = [deviceType("sw", { isSwitch: true, ru: 1, ports: [port("1", "bottom", 0.5)] })];
    const devices = [device("s", "sw", { rackId: "r", rackPosition: 1 })];
    const text = completeDxf({
      devices,
      connections: [],
      racks: [{ id: "r", name: "R", totalU: 10 }],
      accessories: [],
      zones: [],
      titleBlock: {},
      physicalCableTypes: [],
      measure: fixedMeasure,
      symbols: plainSymbols,
      typeOf: typeLookup(types),
    });
    expectWellFormed(text);
    const parsed = readDxf(text);
    const frames = parsed.entities.filter((entity) => entity.layer === "0_CARTIGLIO_LINEE" && entity.type === "POLYLINE" && entity.vertices![0]!.x % 480 === 20);
    expect(frames.map((entity) => entity.vertices![0]!.x)).toEqual([20, 500, 980]);
    expect(parsed.header.$EXTMAX).toMatchObject({ x: 420 * 3 + 120, y: 0 });
    expect(parsed.header.$EXTMIN).toMatchObject({ x: 0, y: -297 });
  });
});
