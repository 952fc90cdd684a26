import { beforeEach, describe, expect, it } from "vitest";
import { walkSvg } from "../deviceRenderer/svgTree";
import { createMemoryLibraryStore, installLibraryStore } from "../library/libraryStore";
import { getPortTypes } from "../library/signalTypes";
import type { Port } from "../model/records";
import { grownBlockSize, placeBlockLabel } from "./blockLabel";
import { codeAdvance, codeLabelBox } from "./codeLabel";
import { FULL_DETAIL, renderDeviceBlock, type DeviceBlockInput } from "./deviceBlock";
import { blockStyle } from "./colors";
import { placeCaption } from "./placement";
import { fitLabel, portCaptionWidth, wrapText, type TextMeasurer } from "./textFit";
import { printBands, zoneFrames, type ZoneFrame } from "./zoneFrames";

// Every character is 0.6 em wide.
const measure: TextMeasurer = (text, font) => [...text].length * font.size * 0.6;
const port = (id: string, side: Port["side"], offset: number, label = id): Port => ({ id, label, type: "lan", side, offset });

describe("label fitting", () => {
  it("breaks a long single word after its hyphens before breaking between characters", () => {
    const font = { weight: "bold" as const, size: 10 };
    // 6 px a character: 60 px hold 10 characters.
    expect(wrapText("AB-CDE-FGHIJ", 60, font, measure)).toEqual(["AB-CDE-", "FGHIJ"]);
    expect(wrapText("ABCDEFGHIJKLMNO", 60, font, measure)).toEqual(["ABCDEFGHIJ", "KLMNO"]);
    expect(wrapText("Switch di rete 24 porte", 60, font, measure)).toEqual(["Switch di", "rete 24", "porte"]);
  });

  it("takes the cheapest trial: the full gap and code size when they fit, a smaller code before borrowing beyond the relaxed height", () => {
    const roomy = fitLabel({ name: "Switch", code: "SW-01", width: 200, corridor: 40, relaxed: 54, labelScale: 1 }, measure);
    expect(roomy).toMatchObject({ nameLines: ["Switch"], codeLines: ["SW-01"], gap: 4, truncated: false });
    expect(roomy.codeFont.size).toBe(10);
    // 15 + 4 + 12 = 31 does not fit 28; 15 + 2 + 12 = 29 neither; 15 + 0 + 12 = 27 does, at cost 3,
    // cheaper than any smaller code (10 a step).
    const tight = fitLabel({ name: "Switch", code: "SW-01", width: 200, corridor: 14, relaxed: 28, labelScale: 1 }, measure);
    expect(tight.gap).toBe(0);
    expect(tight.codeFont.size).toBe(10);
  });

  it("cuts a label that fits no trial, marks it truncated and ends the last line with an ellipsis", () => {
    const fit = fitLabel({ name: "Amplificatore multicanale per diffusione sonora in ambienti grandi", code: "AMP-8000", width: 60, corridor: 27, relaxed: 41, labelScale: 1 }, measure);
    expect(fit.truncated).toBe(true);
    expect(fit.codeFont.size).toBeCloseTo(8);
    expect(fit.nameLines.length).toBeGreaterThanOrEqual(1);
    expect(fit.nameLines[fit.nameLines.length - 1]!.endsWith("…")).toBe(true);
    for (const line of fit.nameLines) expect(measure(line, fit.nameFont)).toBeLessThanOrEqual(60);
  });

  it("counts at most 12 characters of a port label for its caption", () => {
    expect(portCaptionWidth("x".repeat(20), 1)).toBe(portCaptionWidth("x".repeat(12), 1));
    expect(portCaptionWidth("x".repeat(12), 1)).toBeCloseTo(8 + 12 * 6.5 * 0.6 + 11);
  });

  it("fits the text between the top and bottom caption bands, upright in a turned block", () => {
    const block = { width: 160, height: 80, ports: [port("1", "top", 0.5)], name: "NVR", code: "" };
    const placed = placeBlockLabel(block, 1, measure);
    // Top band: the caption of port "1" (8 + 3.9 + 11 = 22.9); bottom band 10.
    expect(placed.top).toBeCloseTo((22.9 - 10) / 2 - 15 / 2, 5);
    expect(placed.nameBaselines[0]).toBeCloseTo(placed.top + 0.72 * 15, 5);
    // Turned a quarter: the text is fitted to the block's height as width.
    const turned = placeBlockLabel({ ...block, ports: [], rotation: 90 }, 1, measure);
    expect(turned.width).toBe(Math.max(20, 80 - 28 - 8));
  });
});

describe("block growth for print", () => {
  it("never grows a block whose label fits, and grows the smallest total first, width second", () => {
    const fits = { typeId: "t", width: 160, height: 80, ports: [], name: "NVR", code: "NVR-1" };
    expect(grownBlockSize(fits, measure)).toEqual({ width: 160, height: 80 });
    // 25 characters at 7.8 px a character need 195 px; the block gives 120 - 28 - 8 = 84 → three
    // name lines and one code line (61 px) in a corridor of 80 - 20 = 60 (+14): fits only when...
    const name = "Matrice video HDMI 8x8 4K";
    const tight = { typeId: "t", width: 120, height: 60, ports: [], name, code: "MX-88" };
    const grown = grownBlockSize(tight, measure);
    expect(placeBlockLabel(tight, 1, measure).truncated).toBe(true);
    expect(placeBlockLabel({ ...tight, ...grown }, 1, measure).truncated).toBe(false);
    expect(grown).toEqual({ width: 120, height: 66 });
  });

  it("keeps the block's size when no growth fits, and never grows a rear-photo block", () => {
    const hopeless = { typeId: "t", width: 40, height: 30, ports: [], name: "x".repeat(200), code: "y".repeat(80) };
    expect(grownBlockSize(hopeless, measure)).toEqual({ width: 40, height: 30 });
    expect(grownBlockSize({ ...hopeless, typeId: "r", width: 120, height: 60, name: "Matrice video HDMI 8x8 4K", code: "MX-88", rearImage: true }, measure)).toEqual({ width: 120, height: 60 });
  });
});

describe("the code label box", () => {
  it("sums Inter Bold advances, counting 0.8 for characters outside the table", () => {
    expect(codeAdvance("01MWIil ")).toBeCloseTo(0.674 + 0.431 + 0.932 + 1.038 + 0.281 + 0.271 + 0.271 + 0.237, 9);
    expect(codeAdvance("é")).toBe(0.8);
    const box = codeLabelBox("W1", 2);
    expect(box.fontSize).toBe(17);
    expect(box.width).toBeCloseTo(17 * (1.038 + 0.431) + 0.7 * 17, 9);
    expect(box.height).toBeCloseTo(22.1, 9);
    expect(box.radius).toBeCloseTo(4.42, 9);
  });
});

describe("block colours and captions", () => {
  it("mixes #3b82f6 half-way with #020617 on a dark screen, with light text", () => {
    const style = blockStyle({ color: "#3b82f6", borderColor: "rgba(255,255,255,0.35)" }, { medium: "screen", theme: "dark" });
    expect(style.fill).toBe("#1f4487");
    expect(style.text).toBe("#f8fafc");
    expect(style.border).toBe("#93bafa");
    expect(blockStyle({ color: "#3b82f6" }, { medium: "print", theme: "dark", monochrome: true })).toMatchObject({ fill: "#ffffff", text: "#000000", border: "#000000" });
    expect(blockStyle({ color: "not a colour", textColor: "#123456" }, { medium: "screen", theme: "light" })).toMatchObject({ fill: "not a colour", text: "#123456", border: "none" });
  });

  it("puts a caption on the free side with the fewest ports", () => {
    const box = { x1: 0, y1: 0, x2: 100, y2: 50 };
    // Top and right both free of obstacles; the top has three ports.
    const ports = [
      { x: 20, y: 0, side: "top" },
      { x: 50, y: 0, side: "top" },
      { x: 80, y: 0, side: "top" },
    ];
    expect(placeCaption({ box, text: "Sala", ports }).side).toBe("right");
    expect(placeCaption({ box, text: "Sala" }).side).toBe("top");
    expect(placeCaption({ box, text: "Sala", area: { x1: -10, y1: -10, x2: 200, y2: 200 } }).side).toBe("right");
  });

  it("frames guests of one home zone together when they lie within 48 of each other", () => {
    const rect = (x: number) => ({ x1: x, y1: 0, x2: x + 100, y2: 50 });
    const frames = zoneFrames({
      devices: [
        { id: "a", rect: rect(0), guest: false },
        { id: "g1", rect: rect(300), guest: true, homeKey: "z2", homeLabel: "Sala" },
        { id: "g2", rect: rect(440), guest: true, homeKey: "z2", homeLabel: "Sala" },
        { id: "g3", rect: rect(900), guest: true, homeKey: "z2", homeLabel: "Sala" },
      ],
      viewed: { key: "z1", label: "Regia", color: null },
    });
    expect(frames.map((frame) => [frame.kind, frame.deviceIds])).toEqual([
      ["home", ["a"]],
      ["guest", ["g1", "g2"]],
      ["guest", ["g3"]],
    ]);
    expect(zoneFrames({ devices: [{ id: "a", rect: rect(0), guest: false }], viewed: { key: "z1", label: "Regia", color: null } })).toEqual([]);
  });

  it("merges printed frames into vertical bands of one kind and zone, split at the middle of narrow gaps", () => {
    const frame = (kind: ZoneFrame["kind"], zoneKey: string, x1: number, x2: number, y1 = 100, y2 = 200): ZoneFrame => ({
      kind,
      zoneKey,
      label: zoneKey,
      color: null,
      box: { x1, y1, x2, y2 },
      labelRect: { x1: x1 + 10, y1: y2 - 20, x2: x1 + 50, y2: y2 - 7 },
      deviceIds: [`${zoneKey}@${x1}`],
    });
    const view = { x1: 0, y1: 0, x2: 2000, y2: 1000 };
    // Two guest frames of z2 one above the other, a home frame far to the left, a z3 frame close by.
    const bands = printBands([frame("guest", "z2", 500, 700, 100, 200), frame("home", "z1", 0, 300, 800, 900), frame("guest", "z2", 600, 800, 600, 900), frame("guest", "z3", 808, 900)], { view, inset: 10, gap: 12 })!;
    expect(bands.map((band) => [band.kind, band.zoneKey, band.deviceIds.length])).toEqual([
      ["home", "z1", 1],
      ["guest", "z2", 2],
      ["guest", "z3", 1],
    ]);
    // Widened by 58, full height less the inset.
    expect(bands[0]!.box).toEqual({ x1: -58, y1: 10, x2: 358, y2: 990 });
    expect(bands[1]!.box.x1).toBe(442);
    // z2's contents end at 800, z3's start at 808: a gap narrower than the gap between bands, so
    // they meet at their contents' edges.
    expect(bands[1]!.box.x2).toBe(800);
    expect(bands[2]!.box.x1).toBe(808);
    // A label nearer the view's bottom goes to the band's bottom edge, one nearer the top to its top.
    expect(bands[0]!.labelRect.y2).toBe(990 - 6);
    expect(bands[1]!.labelRect.y1).toBe(10 + 6);
    // Contents 80 apart: split at the middle, 12 between the bands.
    const apart = printBands([frame("guest", "z2", 0, 100), frame("guest", "z3", 180, 300)], { view, gap: 12 })!;
    expect([apart[0]!.box.x2, apart[1]!.box.x1]).toEqual([134, 146]);
    // Frames of different zones overlapping horizontally are printed as they are.
    expect(printBands([frame("guest", "z2", 0, 200), frame("guest", "z3", 100, 300, 400, 500)], { view })).toBeNull();
  });
});

describe("the device block", () => {
  beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

  const ports = [port("1", "left", 0.3), port("2", "left", 0.7), port("3", "right", 0.5)];
  const block = (patch: Partial<DeviceBlockInput> = {}): DeviceBlockInput => ({
    id: "d",
    x: 10,
    y: 20,
    type: { width: 160, height: 80, ports, color: "#334155" },
    label: placeBlockLabel({ width: 160, height: 80, ports, name: "Switch", code: "SW-1" }, 1, measure),
    labelScale: 1,
    detail: FULL_DETAIL,
    signalTypes: getPortTypes(),
    colors: { medium: "screen", theme: "dark" },
    interactive: true,
    ...patch,
  });
  const texts = (input: DeviceBlockInput) => [...walkSvg(renderDeviceBlock(input))].filter((node) => node.tag === "text").map((node) => node.children.filter((child) => typeof child === "string").join(""));
  const roles = (input: DeviceBlockInput, role: string) => [...walkSvg(renderDeviceBlock(input))].filter((node) => node.attrs["data-role"] === role);

  it("draws name, code, port numbers and one caption per side and signal, as the detail asks", () => {
    const short = getPortTypes().get("lan").shortLabel;
    expect(texts(block())).toEqual(expect.arrayContaining(["Switch", "SW-1", "1", "2", "3", `${short} ×2`, short]));
    expect(roles(block(), "port").map((node) => node.attrs["data-port-id"])).toEqual(["1", "2", "3"]);
    const far = texts(block({ detail: { portDots: false, portLabels: false, portGroupCaptions: false } }));
    expect(far).toEqual(["Switch", "SW-1"]);
    expect(roles(block({ detail: { portDots: false, portLabels: false, portGroupCaptions: false } }), "port-face")).toEqual([]);
  });

  it("shows the top-view drawing instead of text and ports only when the top view is asked for", () => {
    const drawingTop = { elements: [{ id: "r", kind: "rect", x: 0.1, y: 0.1, w: 0.8, h: 0.8, color: "#111827" }] };
    const withTop = block({ type: { width: 160, height: 80, ports, color: "#334155", drawingTop } });
    expect(texts({ ...withTop, topView: true })).toEqual([]);
    expect(roles({ ...withTop, topView: true }, "port")).toEqual([]);
    expect(texts(withTop)).toContain("Switch");
    // A type without a top drawing keeps its block in the top view.
    expect(texts(block({ topView: true }))).toContain("Switch");
  });
});
