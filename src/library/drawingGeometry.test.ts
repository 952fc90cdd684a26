import { describe, expect, it } from "vitest";
import type { DrawingElement } from "./deviceDrawing";
import {
  alignElements,
  copyDrawingFromType,
  distributeElements,
  elementBounds,
  geometryMembers,
  linkMirrorPair,
  mirrorElement,
  moveElement,
  removeElements,
  removePortElements,
  syncMirrorPartner,
} from "./drawingGeometry";

const rect = (id: string, x: number, y: number, w = 0.2, h = 0.1): DrawingElement => ({ id, kind: "rect", x, y, w, h, color: "#1e293b" });
const led = (id: string, x: number, y: number): DrawingElement => ({ id, kind: "led", x, y, size: 0.05, color: "#22c55e" });
const line: DrawingElement = { id: "l", kind: "line", x1: 0.1, y1: 0.2, x2: 0.3, y2: 0.6 };
const poly: DrawingElement = { id: "p", kind: "polyline", points: [{ x: 0.2, y: 0.1 }, { x: 0.5, y: 0.4 }, { x: 0.3, y: 0.9 }] };
const round = (value: unknown): unknown =>
  typeof value === "number" ? Math.round(value * 1e9) / 1e9 : Array.isArray(value) ? value.map(round) : value && typeof value === "object" ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, round(v)])) : value;

describe("element geometry", () => {
  it.each<[string, DrawingElement, object, object, object]>([
    ["a box", rect("r", 0.1, 0.2), { minX: 0.1, minY: 0.2, maxX: 0.3, maxY: 0.3 }, { x: 0.7 }, { y: 0.7 }],
    ["a point", led("d", 0.2, 0.3), { minX: 0.2, minY: 0.3, maxX: 0.2, maxY: 0.3 }, { x: 0.8 }, { y: 0.7 }],
    ["a line", line, { minX: 0.1, minY: 0.2, maxX: 0.3, maxY: 0.6 }, { x1: 0.9, x2: 0.7 }, { y1: 0.8, y2: 0.4 }],
    ["a polyline", poly, { minX: 0.2, minY: 0.1, maxX: 0.5, maxY: 0.9 }, { points: [{ x: 0.8, y: 0.1 }, { x: 0.5, y: 0.4 }, { x: 0.7, y: 0.9 }] }, { points: [{ x: 0.2, y: 0.9 }, { x: 0.5, y: 0.6 }, { x: 0.3, y: 0.1 }] }],
  ])("bounds and mirrors %s", (_name, element, bounds, acrossX, acrossY) => {
    expect(round(elementBounds(element))).toEqual(bounds);
    expect(round(mirrorElement(element, "x"))).toMatchObject(acrossX);
    expect(round(mirrorElement(element, "y"))).toMatchObject(acrossY);
  });

  it("moves every kind by its own members", () => {
    expect(round(moveElement(rect("r", 0.1, 0.2), 0.1, -0.1))).toMatchObject({ x: 0.2, y: 0.1, w: 0.2 });
    expect(round(moveElement(line, 0.1, 0.1))).toMatchObject({ x1: 0.2, y1: 0.3, x2: 0.4, y2: 0.7 });
    expect(round(moveElement(poly, 0, 0.1))).toMatchObject({ points: [{ x: 0.2, y: 0.2 }, { x: 0.5, y: 0.5 }, { x: 0.3, y: 1 }] });
    expect(geometryMembers("vent-slots")).toEqual(["x", "y", "w", "h"]);
    expect(geometryMembers("text")).toEqual(["x", "y"]);
  });

  it.each<[string, "left" | "right" | "centerX" | "bottom", object[]]>([
    ["left: a point's centre goes to the others' left edge", "left", [{ x: 0.1 }, { x: 0.1 }, { x1: 0.1, x2: 0.3 }]],
    ["right", "right", [{ x: 0.4 }, { x: 0.6 }, { x1: 0.4, x2: 0.6 }]],
    ["centre X on the mean of the centres", "centerX", [{ x: 0.266666667 }, { x: 0.366666667 }, { x1: 0.266666667, x2: 0.466666667 }]],
    ["bottom", "bottom", [{ y: 0.5 }, { y: 0.6 }, { y1: 0.2, y2: 0.6 }]],
  ])("aligns %s", (_name, mode, expected) => {
    const elements = [rect("r", 0.2, 0.1), led("d", 0.6, 0.3), { ...line, id: "l" }];
    expect(round(alignElements(elements, ["r", "d", "l"], mode))).toMatchObject(expected);
    expect(alignElements(elements, ["r"], mode)).toEqual(elements);
  });

  it("distributes centres evenly between the outer two, keeping the others", () => {
    const elements = [led("a", 0.1, 0.5), rect("b", 0.2, 0.5, 0.2), led("c", 0.9, 0.5), led("d", 0.5, 0.2), led("x", 0.3, 0.9)];
    const spread = round(distributeElements(elements, ["a", "b", "c", "d"], "x")) as DrawingElement[];
    expect(round(spread.map((e) => ("w" in e ? (e.x) + (e.w) / 2 : (e as { x: number }).x)))).toEqual([0.1, 0.366666667, 0.9, 0.633333333, 0.3]);
  });
});

describe("mirror links", () => {
  const linked = linkMirrorPair([rect("a", 0.1, 0.2), rect("b", 0.5, 0.5), led("c", 0.5, 0.5)], "a", "b", "x");

  it("keeps the partner the mirror of whichever one changed", () => {
    const moved = linked.map((e) => (e.id === "a" ? moveElement(e, 0.05, 0.1) : e));
    expect(round(syncMirrorPartner(moved, "a").find((e) => e.id === "b"))).toMatchObject({ x: 0.65, y: 0.3, mirrorLinkId: "a", mirrorAxis: "x" });
    // Only two elements of the same kind are linked.
    expect(linkMirrorPair(linked, "a", "c", "y")).toEqual(linked);
  });

  it("clears the partner's link when one of the pair is removed", () => {
    const left = removeElements(linked, ["a"]);
    expect(left.map((e) => e.id)).toEqual(["b", "c"]);
    expect(left[0]).not.toHaveProperty("mirrorLinkId");
    expect(left[0]).not.toHaveProperty("mirrorAxis");
    expect(removePortElements([...linked, { id: "q", kind: "port", portId: "lan", x: 0.5, y: 0.5 }])).toEqual({ elements: linked, removed: 1 });
  });
});

describe("copying a drawing from another type", () => {
  const source = {
    bodyStyle: { fill: "#111827", rx: 0.05 },
    elements: [
      rect("r1", 0.1, 0.1),
      rect("r2", 0.7, 0.1),
      { id: "auto-port-lan", kind: "port", portId: "lan", x: 0.5, y: 0.5 },
      { id: "k1", kind: "port", portId: "lan", x: 0.2, y: 0.5, mirrorLinkId: "k2", mirrorAxis: "x" },
      { id: "k2", kind: "port", portId: "sfp", x: 0.8, y: 0.5, mirrorLinkId: "k1", mirrorAxis: "x" },
      { ...led("d1", 0.3, 0.3), mirrorLinkId: "gone", mirrorAxis: "y" },
    ].map((e, i) => (i < 2 ? { ...e, mirrorLinkId: i === 0 ? "r2" : "r1", mirrorAxis: "x" } : e)),
  };
  const current: DrawingElement[] = [rect("mine", 0, 0), { id: "own", kind: "port", portId: "lan", x: 0.4, y: 0.4 }];

  it("copies artwork and matching ports with new ids, re-pointing mirror links", () => {
    const copy = copyDrawingFromType(source, current, [{ id: "lan" }], true);
    expect({ artwork: copy.artwork, copiedPorts: copy.copiedPorts, skippedPorts: copy.skippedPorts }).toEqual({ artwork: 3, copiedPorts: 1, skippedPorts: 1 });
    expect(copy.bodyStyle).toEqual(source.bodyStyle);
    const [r1, r2, port, d1] = copy.elements as (DrawingElement & { portId?: string })[];
    expect(copy.elements).toHaveLength(4);
    expect(new Set(copy.elements.map((e) => e.id)).size).toBe(4);
    expect(copy.elements.every((e) => e.id.startsWith("drawel-"))).toBe(true);
    expect([r1!.mirrorLinkId, r2!.mirrorLinkId]).toEqual([r2!.id, r1!.id]);
    // The port's partner was for a port the target lacks, and the LED's partner was never there.
    expect(port).toMatchObject({ kind: "port", portId: "lan", x: 0.2 });
    expect(port).not.toHaveProperty("mirrorLinkId");
    expect(d1).not.toHaveProperty("mirrorAxis");
  });

  it("keeps this drawing's own ports when ports are not copied", () => {
    const copy = copyDrawingFromType(source, current, [{ id: "lan" }, { id: "sfp" }], false);
    expect(copy.elements.map((e) => e.kind)).toEqual(["rect", "rect", "led", "port"]);
    expect(copy.elements[3]).toBe(current[1]);
    expect([copy.copiedPorts, copy.skippedPorts]).toEqual([0, 0]);
    expect(copyDrawingFromType(null, current, [], true)).toEqual({ elements: [], bodyStyle: null, artwork: 0, copiedPorts: 0, skippedPorts: 0 });
  });
});
