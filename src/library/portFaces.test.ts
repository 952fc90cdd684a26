import { beforeEach, describe, expect, it } from "vitest";
import type { Port, PortSide } from "../model/records";
import { layerBounds, layerGeometry, type PortShapeLayer } from "./faceGeometry";
import { createMemoryLibraryStore, installLibraryStore } from "./libraryStore";
import { portAnchorPoint } from "./portGeometry";
import {
  connectorChoices,
  connectorKey,
  faceHalfExtentAlongSide,
  faceLabel,
  faceScaleForDevice,
  portFaceLayers,
  resolvePortFace,
} from "./portFaces";
import { getPortTypes, savePortTypeOverride, type PortType } from "./signalTypes";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

const port = (type: string, label: string, extra: Partial<Port> = {}): Port => ({ id: label, label, type, side: "left", offset: 0.5, ...extra });
const custom = (connector: string): PortType => ({ id: "custom-x", label: "X", connector, shortLabel: "X", color: "#38bdf8" });

describe("face resolution", () => {
  it.each<[string, string | PortType, string, string | undefined, string | null, string | undefined]>([
    ["a network port", "lan", "LAN", undefined, "rj45", undefined],
    ["a Dante port", "dante", "DANTE 1", undefined, "rj45", undefined],
    ["a line output", "audio", "OUT L", undefined, "xlr", "3m"],
    ["a 5-pin input", "audio", "XLR 5 PIN IN", undefined, "xlr", "5f"],
    ["a plain audio input", "audio", "IN1", undefined, "xlr", "3f"],
    ["an explicit XLR choice over the label", "audio", "OUT L", "xlr-5f", "xlr", "5f"],
    ["USB-C by label", "usb", "USB-C", undefined, "usb-c", undefined],
    ["USB-B by label", "usb", "Type-B", undefined, "usb-b", undefined],
    ["USB-A when the label says nothing", "usb", "USB 3.0", undefined, "usb-a", undefined],
    ["an explicit usb-a choice over USB-C", "usb", "USB-C", "usb-a", "usb-a", undefined],
    ["a terminal block of 30 poles", "euroblock", "30P", undefined, "euroblock", "24"],
    ["a terminal block of 4 poles", "euroblock", "IN 4 POLI", undefined, "euroblock", "4"],
    ["a terminal block with no count", "euroblock", "MIC", undefined, "euroblock", "3"],
    ["a screw terminal choice reading the label", "speaker-terminal", "OUT 4P", "screw-terminal", "screw-terminal", "4"],
    ["a custom connector text with a blank", custom("RJ 45"), "P1", undefined, "rj45", undefined],
    ["a custom Speakon", custom("Speakon NL4"), "OUT", undefined, "speakon", "4"],
    ["a custom D-sub reading the label", custom("DB-9"), "RS232 25", undefined, "dsub", "db25"],
    ["a custom USB connector going by label", custom("USB"), "USB-C 1", undefined, "usb-c", undefined],
    ["a custom type naming nothing known", custom("HDBaseT"), "OUT", undefined, null, undefined],
    ["vga by default", "vga", "IN 1", undefined, "dsub", "de15"],
    ["vga with a DE-9 label", "vga", "DE 9", undefined, "dsub", "de9"],
    ["vga with a DVI-I choice", "vga", "IN", "dvi-i", "dvi", "i"],
    ["serial by default", "serial", "COM1", undefined, "dsub", "de9"],
    ["a quarter-inch jack", "jack", "PHONES 1/4", undefined, "jack", "6.35"],
    ["a jack choice over the label", "jack", "6.3 OUT", "jack-3.5", "jack", "3.5"],
    ["DisplayPort ignores its label", "displayport", "MINI DP", undefined, "displayport", "full"],
    ["a mini DisplayPort choice", "displayport", "DP", "mini-displayport", "displayport", "mini"],
    ["a QSFP cage by label", "sfp", "QSFP28 1", undefined, "sfp", "qsfp"],
    ["a choice the type does not offer", "lan", "LAN", "usb-c", "rj45", undefined],
    ["a power port with an IEC C13 choice", "power", "PWR", "iec-c13", "iec-c13", undefined],
    ["a power port without a choice", "power", "PWR", undefined, null, undefined],
    ["a control port", "control", "RS232", undefined, null, undefined],
  ])("%s", (_name, signal, label, connector, family, variant) => {
    const type = typeof signal === "string" ? getPortTypes().get(signal) : signal;
    const resolved = resolvePortFace(type, port(type.id, label, connector === undefined ? {} : { connector }));
    expect(resolved).toEqual(family === null ? null : variant === undefined ? { family } : { family, variant });
  });

  it("builds faces coloured by role, once per signal type object", () => {
    const lan = getPortTypes().get("lan");
    const layers = portFaceLayers(lan, port("lan", "1"));
    expect(layers.slice(0, 3)).toEqual([
      expect.objectContaining({ id: "rj45-body-0", kind: "rect", widthMm: 16, heightMm: 13.5, color: "#2563eb", borderColor: "#0f172a", borderWidth: 0.5 }),
      expect.objectContaining({ id: "rj45-opening-1", kind: "rect", widthMm: 11.68, color: "#0f172a", borderWidth: 0 }),
      expect.objectContaining({ id: "rj45-opening-2", kind: "trapezoid", topWidthMm: 11.68, color: "#0f172a" }),
    ]);
    expect(layers.filter((layer) => layer.kind === "line")).toHaveLength(8);
    expect(portFaceLayers(lan, port("lan", "2"))).toBe(layers);

    savePortTypeOverride("lan", { color: "#ff0000" });
    const edited = portFaceLayers(getPortTypes().get("lan"), port("lan", "1"));
    expect(edited).not.toBe(layers);
    expect(edited[0]!.color).toBe("#ff0000");
  });

  it("draws a composite shape instead of the library face or an explicit choice", () => {
    const layers: PortShapeLayer[] = [
      { id: "a", kind: "rect", xMm: 0, yMm: 0, widthMm: 12, heightMm: 8 },
      { id: "b", kind: "text", xMm: 0, yMm: 0, text: "TXT", sizeMm: 3, color: "#e2e8f0" },
    ];
    savePortTypeOverride("lan", { shape: { kind: "composite", layers } });
    savePortTypeOverride("usb", { shape: { kind: "composite", layers } });
    expect(portFaceLayers(getPortTypes().get("lan"), port("lan", "1"))).toEqual(layers);
    expect(portFaceLayers(getPortTypes().get("usb"), port("usb", "USB-C", { connector: "usb-a" }))).toEqual(layers);
  });

  it("falls back to the type's simple shape when no face resolves", () => {
    expect(portFaceLayers(getPortTypes().get("control"), port("control", "RS232"))).toEqual([
      { id: "shape-body-0", kind: "rect", role: "body", xMm: 0, yMm: 0, widthMm: 13, heightMm: 5, color: "#10b981", borderColor: "#0f172a", borderWidth: 0.5 },
    ]);
    expect(portFaceLayers(custom("—"), port("custom-x", "P"))).toEqual([{ id: "shape-body-0", kind: "circle", role: "body", xMm: 0, yMm: 0, widthMm: 10, heightMm: 10 }]);
    expect(portFaceLayers(getPortTypes().get("nowhere"), port("nowhere", "P"))[0]).toMatchObject({ kind: "rect", widthMm: 10, color: "#94a3b8" });
  });

  it.each([
    ["XLR", "audio", "OUT L", undefined, "XLR 3 (M)", "xlr:3m"],
    ["D-sub on vga", "vga", "IN", undefined, "DE-15 (VGA)", "dsub:de15"],
    ["a family without choices", "lan", "1", undefined, "RJ45 (8P8C)", "rj45:"],
    ["a terminal block", "euroblock", "8P", undefined, "Euroblock / Phoenix", "euroblock:8"],
    ["an Italian label", "jack", "3,5", undefined, "Jack 3,5 mm", "jack:3.5"],
    ["a simple shape", "control", "RS232", undefined, "", ""],
  ])("names the face of %s", (_name, type, label, connector, name, key) => {
    const table = getPortTypes();
    const p = port(type, label, connector === undefined ? {} : { connector });
    expect(faceLabel(resolvePortFace(table.get(type), p))).toBe(name);
    expect(connectorKey(p, table)).toBe(key);
  });

  it("offers connector choices only for the types that have them", () => {
    expect(connectorChoices("serial")).toEqual([
      { id: "de9", label: "DE-9" },
      { id: "db25", label: "DB-25" },
    ]);
    expect(connectorChoices("usb").map((entry) => entry.id)).toEqual(["usb-a", "usb-b", "usb-c", "usb-micro-b", "usb-mini-b"]);
    expect(connectorChoices("lan")).toEqual([]);
  });
});

describe("layer geometry", () => {
  const rect: PortShapeLayer = { id: "r", kind: "rect", xMm: 2, yMm: -4, widthMm: 10, heightMm: 6, rx: 1 };
  it.each<[string, PortShapeLayer, number, boolean, object]>([
    ["a rect at 1 unit per mm", rect, 1, true, { kind: "rect", x: 47, y: 43, width: 10, height: 6, rx: 1, cx: 52, cy: 46 }],
    ["a rect held at its minimum size", rect, 0.25, true, { kind: "rect", width: 2.5, height: 2, rx: 0.25 }],
    ["a rect without minimum sizes", rect, 0.25, false, { kind: "rect", width: 2.5, height: 1.5 }],
    ["a circle", { id: "c", kind: "circle", widthMm: 8 }, 1, true, { kind: "circle", cx: 50, cy: 50, r: 4 }],
    ["a tiny circle", { id: "c", kind: "circle", widthMm: 1 }, 1, true, { kind: "circle", r: 1.5 }],
    ["a text", { id: "t", kind: "text", text: "A", xMm: 1, yMm: 1 }, 0.5, true, { kind: "text", x: 50.5, y: 50.5, fontSize: 2, text: "A" }],
    ["a line", { id: "l", kind: "line", x1Mm: -5, y1Mm: 0, x2Mm: 5, y2Mm: 2 }, 1, true, { kind: "line", x1: 45, y1: 50, x2: 55, y2: 52, strokeWidth: 0.5 }],
    [
      "a trapezoid",
      { id: "z", kind: "trapezoid", widthMm: 10, topWidthMm: 4, heightMm: 4 },
      1,
      true,
      { kind: "polygon", points: [{ x: 48, y: 48 }, { x: 52, y: 48 }, { x: 55, y: 52 }, { x: 45, y: 52 }] },
    ],
    ["a triangle", { id: "v", kind: "triangle", widthMm: 6, heightMm: 4 }, 1, true, { kind: "polygon", points: [{ x: 50, y: 48 }, { x: 53, y: 52 }, { x: 47, y: 52 }] }],
  ])("%s", (_name, layer, unitsPerMm, minimumSizes, expected) => {
    expect(layerGeometry(layer, 0.5, 0.5, 100, 100, { unitsPerMm, minimumSizes })).toMatchObject(expected);
  });

  it("scales by 0.0075 of the box height unless told, and turns polygons about their centre", () => {
    expect(layerGeometry({ id: "c", kind: "circle", widthMm: 20 }, 0, 0, 50, 400)).toMatchObject({ r: 30 });
    const turned = layerGeometry({ id: "v", kind: "triangle", widthMm: 6, heightMm: 4, rotationDeg: 180 }, 0, 0, 1, 1, { unitsPerMm: 1 });
    expect(turned.kind === "polygon" && turned.points.map((p) => [Math.round(p.x * 1000) / 1000, Math.round(p.y * 1000) / 1000])).toEqual([
      [0, 2],
      [-3, -2],
      [3, -2],
    ]);
  });

  it.each<[string, PortShapeLayer, object]>([
    ["a rect", { id: "r", kind: "rect", xMm: 1, yMm: 1, widthMm: 4, heightMm: 2, rotationDeg: 90 }, { left: -1, right: 3, top: 0, bottom: 2 }],
    ["a trapezoid by its wider edge", { id: "z", kind: "trapezoid", widthMm: 4, topWidthMm: 10, heightMm: 2 }, { left: -5, right: 5, top: -1, bottom: 1 }],
    ["a circle", { id: "c", kind: "circle", widthMm: 6, yMm: 1 }, { left: -3, right: 3, top: -2, bottom: 4 }],
    ["a text by its point", { id: "t", kind: "text", xMm: 2, yMm: 3, text: "LONG TEXT" }, { left: 2, right: 2, top: 3, bottom: 3 }],
    ["a line by its ends", { id: "l", kind: "line", x1Mm: 3, y1Mm: -1, x2Mm: -2, y2Mm: 4 }, { left: -2, right: 3, top: -1, bottom: 4 }],
  ])("bounds %s", (_name, layer, bounds) => {
    expect(layerBounds(layer)).toEqual(bounds);
  });
});

describe("face scale", () => {
  const table = () => getPortTypes();
  const typeOf = (p: Port) => table().get(p.type);

  function sideRun(side: PortSide, count: number, type: string, label: string, from = 0.08, to = 0.92): Port[] {
    return Array.from({ length: count }, (_, i) => ({
      id: `${side}-${i}`,
      label,
      type,
      side,
      offset: count === 1 ? 0.5 : from + ((to - from) * i) / (count - 1),
    }));
  }

  // Along each side, every pair of neighbouring faces at the device's scale must leave a gap.
  function overlaps(size: { width: number; height: number }, ports: Port[], scale: number): string[] {
    const found: string[] = [];
    for (const side of ["top", "right", "bottom", "left"] as const) {
      const along = (p: Port) => (side === "top" || side === "bottom" ? portAnchorPoint(size, p).x : portAnchorPoint(size, p).y);
      const onSide = ports.filter((p) => p.side === side).sort((a, b) => along(a) - along(b));
      for (let i = 1; i < onSide.length; i++) {
        const a = onSide[i - 1]!;
        const b = onSide[i]!;
        const reach = (faceHalfExtentAlongSide(portFaceLayers(typeOf(a), a)) + faceHalfExtentAlongSide(portFaceLayers(typeOf(b), b))) * scale;
        if (reach > along(b) - along(a)) found.push(`${a.id}/${b.id}`);
      }
    }
    return found;
  }

  it.each<[string, { width: number; height: number }, Port[], number]>([
    ["a single port", { width: 140, height: 70 }, sideRun("left", 1, "video", "HDMI"), 0.6],
    ["wide HDMI faces down the sides", { width: 260, height: 160 }, [...sideRun("left", 4, "video", "IN"), ...sideRun("right", 4, "video", "OUT")], 0.6],
    ["24-pole terminal blocks on the left", { width: 140, height: 70 }, sideRun("left", 3, "euroblock", "24P"), 0.3],
    ["D-sub connectors on the right", { width: 160, height: 90 }, sideRun("right", 4, "serial", "COM"), 0.6],
    [
      "mixed faces on every side",
      { width: 200, height: 80 },
      [...sideRun("top", 8, "audio", "IN"), ...sideRun("bottom", 6, "lan", "LAN"), ...sideRun("left", 5, "vga", "VGA"), ...sideRun("right", 2, "power", "PWR", 0.2, 0.8)],
      // Five D-sub flanges (30.81 mm) down the left side, 16.8 apart.
      (16.8 - 1.5) / 30.81,
    ],
  ])("fits %s without overlap", (_name, size, ports, expected) => {
    const scale = faceScaleForDevice(ports, (p) => portAnchorPoint(size, p), typeOf);
    expect(scale).toBeCloseTo(expected, 3);
    expect(overlaps(size, ports, scale)).toEqual([]);
  });

  it("measures turned faces on the left and right along the side, not across it", () => {
    // D-sub flanges are 30.81 mm wide and 12.55 high: down a side they need their width. Measured
    // across (12.55) they would be allowed 0.6 and overlap their neighbours.
    const ports = sideRun("left", 6, "serial", "COM");
    const size = { width: 140, height: 90 };
    const scale = faceScaleForDevice(ports, (p) => portAnchorPoint(size, p), typeOf);
    const gap = (0.84 * 90) / 5;
    expect(scale).toBeCloseTo((gap - 1.5) / 30.81, 6);
    expect(30.81 * 0.6).toBeGreaterThan(gap);
    expect(overlaps(size, ports, scale)).toEqual([]);
  });

  it("never goes below 0.3, however dense the ports", () => {
    const ports = sideRun("top", 24, "lan", "LAN", 0.05, 0.95);
    const size = { width: 120, height: 60 };
    expect(faceScaleForDevice(ports, (p) => portAnchorPoint(size, p), typeOf)).toBe(0.3);
  });
});
