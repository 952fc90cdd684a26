import { renderToStaticMarkup } from "react-dom/server";
import { beforeEach, describe, expect, it } from "vitest";
import { BUILTIN_DEVICE_TYPES } from "../library/builtinDeviceTypes";
import type { DrawingElement } from "../library/deviceDrawing";
import { createMemoryLibraryStore, installLibraryStore } from "../library/libraryStore";
import { powerSymbolGeometry, ventGrilleHoles, ventSlotRects } from "../library/panelSymbols";
import { getPortTypes } from "../library/signalTypes";
import type { DeviceType, Port } from "../model/records";
import { drawingPreview, renderDeviceFront, renderFaceBlock } from "./deviceSvg";
import { renderDrawing } from "./drawingSvg";
import { renderDeviceTypeIcon, renderIcon } from "./iconSvg";
import { PALETTES, type PaletteId } from "./palette";
import { svgToReact } from "../components/svgToReact";
import { svgNode, svgToString, walkSvg, type SvgNode } from "./svgTree";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

const builtIn = (id: string) => BUILTIN_DEVICE_TYPES.find((type) => type.id === id)!;
const box = { x: 0, y: 0, w: 450, h: 44.45 };
const nodes = (root: SvgNode, predicate: (node: SvgNode) => boolean) => [...walkSvg(root)].filter(predicate);
const faces = (root: SvgNode) => nodes(root, (node) => node.attrs["data-role"] === "port-face");

const panel: DeviceType = {
  id: "panel",
  name: "Pannello",
  color: "#1e293b",
  ru: 1,
  ports: [
    { id: "lan", label: "LAN", type: "lan", side: "top", offset: 0.5 },
    { id: "pwr", label: "PWR", type: "power", side: "left", offset: 0.5, connector: "iec-c14" },
  ],
  drawing: {
    bodyStyle: { fill: "#111827", rx: 0.05 },
    elements: [
      { id: "g", kind: "vent-grille", x: 0.05, y: 0.2, w: 0.2, h: 0.6, rows: 3, cols: 8, stagger: true },
      { id: "s", kind: "vent-slots", x: 0.3, y: 0.2, w: 0.1, h: 0.6, count: 4 },
      { id: "k", kind: "power-symbol", x: 0.45, y: 0.3, w: 0.04, h: 0.4, color: "#334155", stroke: "#e2e8f0" },
      { id: "d", kind: "led", x: 0.55, y: 0.5, size: 0.06, color: "#22c55e" },
      { id: "t", kind: "text", x: 0.7, y: 0.5, text: "ZUNTA <1>", size: 0.2, color: "#94a3b8" },
      { id: "p1", kind: "port", portId: "lan", x: 0.85, y: 0.5 },
      { id: "p2", kind: "port", portId: "pwr", x: 0.95, y: 0.5 },
      { id: "p3", kind: "port", portId: "missing", x: 0.9, y: 0.5 },
    ],
  },
};

describe("drawing texts stay readable", () => {
  const grey = "#6b7280";
  const darkRect: DrawingElement = { id: "r", kind: "rect", x: 0, y: 0, w: 0.5, h: 1, color: "#1f2937" };
  const text = (id: string, color: string, x: number, extra: object = {}): DrawingElement => ({ id, kind: "text", x, y: 0.5, text: id, size: 0.2, color, ...extra });

  it.each([
    ["a grey text on a dark rect turns light", [darkRect, text("a", grey, 0.25)], "#f8fafc"],
    ["a red text on the same rect stays red", [darkRect, text("a", "#ef4444", 0.25)], "#ef4444"],
    ["a dark grey text beside the rect reads on the light body", [darkRect, text("a", "#4b5563", 0.75)], "#4b5563"],
    ["a rect drawn after the text does not count", [text("a", "#4b5563", 0.25), darkRect], "#4b5563"],
    ["a text on its own dark background", [text("a", grey, 0.75, { bgColor: "#111827" })], "#f8fafc"],
    ["a light grey text on the light body turns dark", [text("a", "#e5e7eb", 0.75)], "#0f172a"],
  ])("%s", (_name, elements, fill) => {
    const drawn = renderDrawing({ elements, ports: [], signalTypes: getPortTypes(), box: { x: 0, y: 0, w: 200, h: 50 }, background: "#f1f5f9" });
    expect(nodes(drawn, (node) => node.tag === "text")[0]!.attrs.fill).toBe(fill);
  });
});

describe("device drawings in light, dark and print colours", () => {
  const palettes: PaletteId[] = ["light", "dark", "print"];

  it.each(palettes)("draws a type's own drawing in %s colours", (id) => {
    const palette = PALETTES[id];
    const front = renderDeviceFront(panel, box, getPortTypes(), palette);
    const [body] = nodes(front, (node) => node.tag === "rect");
    expect(body!.attrs).toMatchObject({ fill: "#111827", rx: 0.05 * 44.45, stroke: "#0f172a" });
    // Port elements draw faces only for ports the device has; the power port keeps its IEC face.
    expect(faces(front).map((face) => face.attrs["data-port-id"])).toEqual(["lan", "pwr"]);
    expect(nodes(faces(front)[1]!, (node) => node.tag === "polygon")).toHaveLength(1);
    const [label] = nodes(front, (node) => node.tag === "text");
    expect(label!.attrs).toMatchObject({ stroke: palette.halo, "paint-order": "stroke", fill: "#94a3b8" });
    expect(label!.children).toEqual(["ZUNTA <1>"]);
    // Three staggered rows of eight holes: the middle one has seven.
    const groupOf = (tag: string, count: number) =>
      nodes(front, (node) => node.tag === "g" && node.children.length === count && node.children.every((child) => typeof child !== "string" && child.tag === tag));
    expect(groupOf("circle", 23)).toHaveLength(1);
    expect(groupOf("rect", 4)[0]!.attrs).toMatchObject({ fill: "#0b1120", "stroke-width": expect.closeTo(0.008 * 44.45, 9) });
    expect(svgToString(front)).toContain("ZUNTA &lt;1&gt;");
  });

  it.each(palettes)("places the ports of types without a drawing in %s colours", (id) => {
    for (const type of [builtIn("switch-48p"), builtIn("audio-mixer"), builtIn("hdmi-matrix-4x4")]) {
      const front = renderDeviceFront(type, box, getPortTypes(), PALETTES[id]);
      const shown = type.ports.filter((port) => port.type !== "power").map((port) => port.id);
      expect(faces(front).map((face) => face.attrs["data-port-id"]).sort()).toEqual([...shown].sort());
      expect(nodes(front, (node) => node.tag === "rect")[0]!.attrs.fill).toBe(type.color);
    }
  });

  it.each<[PaletteId, string]>([
    // #1e3a8a at 30 % on #f8fafc, 50 % on #020617, 16 % on white.
    ["light", "#b7c0da"],
    ["dark", "#102051"],
    ["print", "#dbdfec"],
  ])("softens a schematic block into the %s background", (id, fill) => {
    const type = builtIn("switch-24p");
    const block = renderFaceBlock({ name: type.name, color: type.color, width: 240, height: 90, ports: type.ports }, getPortTypes(), PALETTES[id]);
    expect(nodes(block, (node) => node.tag === "rect")[0]!.attrs.fill).toBe(fill);
    expect(faces(block)).toHaveLength(type.ports.length);
    expect(faces(block).find((face) => face.attrs["data-side"] === "left")!.attrs.transform).toMatch(/^rotate\(270 /);
    // 24 RJ45 faces (16 mm) along 240 units of the top side.
    expect(block.attrs["data-face-scale"]).toBeCloseTo(((0.84 * 240) / 23 - 1.5) / 16, 9);
  });

  it("gives the page and print the same markup", () => {
    const front = renderDeviceFront(panel, box, getPortTypes(), PALETTES.dark);
    const selfClosed = (markup: string) => markup.replace(/<(\w+)([^>]*)><\/\1>/g, "<$1$2/>");
    expect(selfClosed(renderToStaticMarkup(svgToReact(svgNode("svg", { viewBox: "0 0 450 45" }, [front])) as never))).toBe(
      svgToString(svgNode("svg", { viewBox: "0 0 450 45" }, [front])),
    );
  });
});

describe("front-panel symbols", () => {
  it("lays grille holes, slots and the power key inside their box", () => {
    const holes = ventGrilleHoles({ x: 0, y: 0, w: 80, h: 20 }, { rows: 2, cols: 4, holeRatio: 2, stagger: true });
    expect(holes.map((hole) => [hole.cx, hole.cy])).toEqual([[10, 5], [30, 5], [50, 5], [70, 5], [20, 15], [40, 15], [60, 15]]);
    expect(holes[0]!.r).toBe(5);
    expect(ventSlotRects({ x: 0, y: 0, w: 40, h: 10 }, { count: 4, slotRatio: 0.5 })).toEqual([
      { x: 2.5, y: 0, w: 5, h: 10, rx: 2.5 },
      { x: 12.5, y: 0, w: 5, h: 10, rx: 2.5 },
      { x: 22.5, y: 0, w: 5, h: 10, rx: 2.5 },
      { x: 32.5, y: 0, w: 5, h: 10, rx: 2.5 },
    ]);
    const key = powerSymbolGeometry({ x: 0, y: 0, w: 20, h: 10 }, { color: "none" });
    expect(key).toMatchObject({ centre: { x: 10, y: 5 }, ringRadius: expect.closeTo(3.6, 9), barTop: { x: 10, y: expect.closeTo(0.4, 9) }, discRadius: null });
    expect(key.strokeWidth).toBeCloseTo(0.9, 9);
    expect(key.ringStart.x).toBeCloseTo(10 + 3.6 * Math.sin((40 * Math.PI) / 180), 9);
    expect(powerSymbolGeometry({ x: 0, y: 0, w: 4, h: 4 }, { color: "#111" }).strokeWidth).toBe(0.5);
  });
});

describe("drawing preview", () => {
  const ports: Port[] = [{ id: "lan", label: "LAN", type: "lan", side: "right", offset: 0.5 }];
  const base = { drawing: null, ports, color: "#1e3a8a", signalTypes: getPortTypes(), palette: PALETTES.light };

  it.each([
    ["a 2U type at the standard width", { mode: "rack" as const, ru: 2 }, "450 × 89 mm (2U)"],
    ["a half-width 1U type", { mode: "rack" as const, ru: 1, width: 215 }, "215 × 44 mm (1U)"],
    ["a desk type", { mode: "rack" as const, ru: 0, width: 140, height: 35 }, "140 × 35 mm"],
  ])("captions %s", (_name, input, caption) => {
    const preview = drawingPreview({ ...base, ...input });
    expect(preview.caption).toBe(caption);
    expect(faces(preview.svg!)).toHaveLength(1);
  });

  it("shows the hint instead of a drawing when a size is missing, and no caption from the top", () => {
    expect(drawingPreview({ ...base, mode: "rack", ru: 0 })).toEqual({ svg: null, caption: null, hint: "Inserisci la larghezza per vedere il disegno" });
    expect(drawingPreview({ ...base, mode: "top", width: 120 }).hint).toBe("Inserisci larghezza e altezza per vedere il disegno");
    const top = drawingPreview({ ...base, mode: "top", width: 120, height: 60 });
    expect(top.caption).toBeNull();
    expect(faces(top.svg!)).toHaveLength(0);
  });
});

describe("icons", () => {
  it("draws known icons in the text colour and nothing for others", () => {
    const icon = renderIcon("speaker", 20, 2)!;
    expect(icon.attrs).toMatchObject({ width: 20, viewBox: "0 0 24 24", stroke: "currentColor", fill: "none", "stroke-width": 2 });
    expect(renderIcon("teapot")).toBeNull();
    expect(renderDeviceTypeIcon({ category: "security" })!.children).toEqual(renderIcon("camera")!.children);
    expect(renderDeviceTypeIcon({ category: "custom" })!.children).toEqual(renderIcon("plug")!.children);
    expect(renderDeviceTypeIcon({ icon: "router", category: "av" })!.children).toEqual(renderIcon("router")!.children);
  });
});
