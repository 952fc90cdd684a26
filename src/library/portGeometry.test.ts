import { describe, expect, it } from "vitest";
import type { Port, PortSide } from "../model/records";
import { readableOnBackground, readableTextColor } from "./colors";
import {
  effectivePortSide,
  fitImageRect,
  groupPortsBySideAndType,
  localToWorld,
  nearestSideOffset,
  offsetForNewPort,
  pointInPolygon,
  portAnchorPoint,
  portLinkPath,
  portWorldPosition,
  redistributePortOffsets,
  resizeFromPoint,
  rotateSide,
  worldToLocal,
} from "./portGeometry";

const port = (side: PortSide, offset: number, id = `${side}-${offset}`, type = "lan"): Port => ({ id, label: id, type, side, offset });
const body = { width: 200, height: 100 };

describe("new port offsets", () => {
  it.each([
    ["no port on the side", [port("left", 0.5)], 0.5],
    ["ports at 0.2 and 0.8", [port("top", 0.2), port("top", 0.8)], 0.5],
    ["one port at 0.3", [port("top", 0.3)], 0.61],
    ["ports crowding the start", [port("top", 0.08), port("top", 0.1)], 0.51],
    ["a port with no usable offset", [port("top", Number.NaN)], 0.5],
  ])("with %s", (_name, ports, expected) => {
    expect(offsetForNewPort(ports, "top")).toBeCloseTo(expected, 10);
  });

  it("spreads the ports of the chosen sides evenly, leaving the others", () => {
    const ports = [port("top", 0.1, "a"), port("left", 0.3, "b"), port("top", 0.2, "c"), port("top", 0.9, "d")];
    const spread = redistributePortOffsets(ports, "top");
    expect(spread.map((p) => [p.id, Number(p.offset.toFixed(10))])).toEqual([["a", 0.08], ["b", 0.3], ["c", 0.5], ["d", 0.92]]);
    expect(spread[1]).toBe(ports[1]);
    expect(redistributePortOffsets([port("left", 0.1, "x"), port("right", 0.9, "y")]).map((p) => p.offset)).toEqual([0.5, 0.5]);
  });
});

describe("port positions on a body", () => {
  it.each([
    ["top", 0.25, { x: 50, y: 0 }],
    ["bottom", 0.5, { x: 100, y: 100 }],
    ["left", 0.5, { x: 0, y: 50 }],
    ["right", 0.1, { x: 200, y: 10 }],
  ] as const)("a %s port at %s", (side, offset, expected) => {
    expect(portAnchorPoint(body, port(side, offset))).toEqual(expected);
  });

  it("places a port on a rear photo inside the photo's fitted box", () => {
    expect(fitImageRect(200, 100, 1)).toEqual({ x: 50, y: 0, w: 100, h: 100 });
    expect(fitImageRect(200, 100, 4)).toEqual({ x: 0, y: 25, w: 200, h: 50 });
    expect(fitImageRect(0, 100, 1)).toEqual({ x: 0, y: 0, w: 0, h: 100 });
    const anchored = { ...port("top", 0.5), imageAnchor: { x: 0.9, y: 0.5, aspect: 1 } };
    expect(portAnchorPoint(body, anchored)).toEqual({ x: 140, y: 50 });
    expect(effectivePortSide({ width: 100, height: 100 }, { ...anchored, imageAnchor: { x: 0.95, y: 0.5, aspect: 1 } })).toBe("right");
    expect(effectivePortSide(body, port("left", 0.5))).toBe("left");
  });

  it.each([
    ["top", 90, "right"],
    ["left", 90, "top"],
    ["top", -90, "left"],
    ["bottom", 540, "top"],
    ["middle", 90, "middle"],
  ])("turns %s by %s degrees into %s", (side, degrees, expected) => {
    expect(rotateSide(side, degrees)).toBe(expected);
  });

  it("maps between the body frame and the schematic through rotation and position", () => {
    const placed = { x: 1000, y: 500, rotation: 90 };
    const top = portWorldPosition(placed, body, port("top", 0.5));
    expect(top.x).toBeCloseTo(1150, 9);
    expect(top.y).toBeCloseTo(550, 9);
    const back = worldToLocal(localToWorld({ x: 30, y: 70 }, placed, body), placed, body);
    expect(back.x).toBeCloseTo(30, 9);
    expect(back.y).toBeCloseTo(70, 9);
  });

  it("finds the nearest side and the offset along it for a pointer position", () => {
    const placed = { x: 0, y: 0 };
    expect(nearestSideOffset({ x: 50, y: -20 }, placed, body)).toEqual({ side: "top", offset: 0.25 });
    expect(nearestSideOffset({ x: 205, y: 80 }, placed, body)).toEqual({ side: "right", offset: 0.8 });
    expect(nearestSideOffset({ x: 50, y: 50 }, placed, { width: 100, height: 100 })).toEqual({ side: "top", offset: 0.5 });
  });

  it("resizes to the pointer with a minimum of 30, keeping a fixed axis", () => {
    const placed = { x: 10, y: 10 };
    expect(resizeFromPoint({ x: 260.4, y: 15 }, placed, body)).toEqual({ width: 250, height: 30 });
    expect(resizeFromPoint({ x: 260, y: 160 }, placed, body, "height")).toEqual({ width: 200, height: 150 });
    expect(resizeFromPoint({ x: 260, y: 160 }, placed, body, "width")).toEqual({ width: 250, height: 100 });
  });

  it("groups ports by side and signal type in first-seen order", () => {
    const ports = [port("top", 0.2, "a"), port("top", 0.6, "b"), port("left", 0.5, "c", "power"), port("top", 0.4, "d", "video")];
    expect(groupPortsBySideAndType({ ports })).toEqual([
      { side: "top", type: "lan", count: 2, centerOffset: 0.4 },
      { side: "left", type: "power", count: 1, centerOffset: 0.5 },
      { side: "top", type: "video", count: 1, centerOffset: 0.4 },
    ]);
  });

  it("draws a link leaving each port along its side", () => {
    expect(portLinkPath({ x: 0, y: 0 }, "right", { x: 100, y: 50 }, "left")).toBe("M 0 0 C 28 0, 72 50, 100 50");
  });

  it("tests points against a polygon by the even-odd rule", () => {
    const square = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }, { x: 0, y: 10 }];
    expect(pointInPolygon({ x: 5, y: 5 }, square)).toBe(true);
    expect(pointInPolygon({ x: 15, y: 5 }, square)).toBe(false);
  });
});

describe("readable colours", () => {
  it.each([
    ["#ffffff", "#0f172a"],
    ["FFFFFF", "#0f172a"],
    ["#1e3a8a", "#f8fafc"],
    ["not a colour", "#f8fafc"],
    [undefined, "#f8fafc"],
  ])("text on %s is %s", (color, expected) => {
    expect(readableTextColor(color)).toBe(expected);
  });

  it("uses the given light and dark colours", () => {
    expect(readableTextColor("#ffffff", "#eee", "#111")).toBe("#111");
  });

  it.each([
    ["a saturated colour, whatever the background", "#ff0000", "#ff0000", "#ff0000"],
    ["a grey that contrasts enough", "#333333", "#ffffff", "#333333"],
    ["a light grey on white", "#dddddd", "#ffffff", "#0f172a"],
    ["a dark grey on black", "#222222", "#000000", "#f8fafc"],
    ["a grey on an unreadable background", "#dddddd", "nope", "#dddddd"],
  ])("keeps or replaces %s", (_name, color, background, expected) => {
    expect(readableOnBackground(color, background)).toBe(expected);
  });
});
