import { describe, expect, it } from "vitest";
import { canRenderInWorker, drawEntities, SELECTION_COLOR, type StrokeContext } from "./drawEntities";
import type { VectorEntity } from "./types";

/** A context that writes down every call, with the style in force at each stroke. */
function recording() {
  const calls: string[] = [];
  const context: StrokeContext = {
    strokeStyle: "",
    lineWidth: 1,
    setTransform: (...args) => calls.push(`transform ${args.join(" ")}`),
    clearRect: (...args) => calls.push(`clear ${args.join(" ")}`),
    beginPath: () => calls.push("begin"),
    moveTo: (x, y) => calls.push(`move ${x} ${y}`),
    lineTo: (x, y) => calls.push(`line ${x} ${y}`),
    arc: (x, y, r, a, b, ccw) => calls.push(`arc ${x} ${y} ${r} ${+a.toFixed(4)} ${+b.toFixed(4)}${ccw ? " ccw" : ""}`),
    closePath: () => calls.push("close"),
    stroke() {
      calls.push(`stroke ${String(context.strokeStyle)} ${context.lineWidth}`);
    },
  };
  return { context, calls };
}

const ENTITIES: VectorEntity[] = [
  { kind: "line", x1: 0, y1: 0, x2: 10, y2: 0, layer: "MURI" },
  { kind: "circle", cx: 5, cy: 5, r: 2, layer: "ARREDI" },
  { kind: "polyline", points: [{ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 2, y: 0 }], closed: true, layer: "MURI" },
  { kind: "text", x: 1, y: 1, value: "Sala", height: 2, rotation: 0, layer: "MURI" },
  { kind: "arc", cx: 0, cy: 0, r: 1, startAngle: 0, endAngle: Math.PI / 2, layer: "NASCOSTO" },
  { kind: "polyline", points: [{ x: 3, y: 3 }], closed: false, layer: "ARREDI" },
  { kind: "line", x1: 9, y1: 9, x2: 9, y2: 1, layer: "MURI" },
];

describe("drawing entities", () => {
  it("strokes once per colour, leaves out texts, hidden and deleted entities, and outlines the selection", () => {
    const { context, calls } = recording();
    const colours: Record<string, string> = { MURI: "#f00", ARREDI: "#0f0", NASCOSTO: "#00f" };
    const deleted = ENTITIES[6];
    drawEntities(context, ENTITIES, {
      isVisible: (entity) => entity.layer !== "NASCOSTO" && entity !== deleted,
      colorOf: (entity) => colours[entity.layer!]!,
      isSelected: (entity) => entity === ENTITIES[1],
      canvasWidthPx: 200,
      canvasHeightPx: 100,
      nativeWidth: 20,
      nativeHeight: 20,
      originX: 5,
      originY: 0,
    });
    expect(calls).toEqual([
      "transform 1 0 0 1 0 0",
      "clear 0 0 200 100",
      "transform 10 0 0 5 -50 0",
      "begin",
      "move 0 0",
      "line 10 0",
      "move 0 0",
      "line 1 1",
      "line 2 0",
      "close",
      "stroke #f00 0.1",
      "begin",
      "move 7 5",
      "arc 5 5 2 0 6.2832",
      "stroke #0f0 0.1",
      "begin",
      "move 7 5",
      "arc 5 5 2 0 6.2832",
      `stroke ${SELECTION_COLOR} 0.2`,
    ]);
  });

  it("draws an arc from its start towards increasing angles, and only clears with nothing to draw", () => {
    const { context, calls } = recording();
    const options = { isVisible: () => true, colorOf: () => "#fff", isSelected: () => false, canvasWidthPx: 10, canvasHeightPx: 10, nativeWidth: 10, nativeHeight: 10, originX: 0, originY: 0 };
    drawEntities(context, [ENTITIES[4]!], options);
    expect(calls.slice(3)).toEqual(["begin", "move 1 0", "arc 0 0 1 0 1.5708", "stroke #fff 1"]);
    calls.length = 0;
    drawEntities(context, [], options);
    expect(calls).toEqual(["transform 1 0 0 1 0 0", "clear 0 0 10 10"]);
  });

  it("renders in a worker only with offscreen canvases that hand over a bitmap", () => {
    class Offscreen {
      transferToImageBitmap() {
        return null;
      }
    }
    expect(canRenderInWorker({ Worker: class {}, OffscreenCanvas: Offscreen })).toBe(true);
    expect(canRenderInWorker({ Worker: class {}, OffscreenCanvas: class {} })).toBe(false);
    expect(canRenderInWorker({ OffscreenCanvas: Offscreen })).toBe(false);
  });
});
