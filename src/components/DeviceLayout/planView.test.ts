import { afterEach, describe, expect, it, vi } from "vitest";
import type { VectorEntity } from "../../drawing/types";
import { createViewScheduler } from "../CanvasKit/viewScheduler";
import {
  cullRect,
  fitAllRect,
  fitAllView,
  fitBoundsView,
  fitContentView,
  formatPlanLength,
  jumpView,
  minimumZoom,
  pointerToDrawing,
  primaryContentRect,
  readoutText,
  visibleDrawingRect,
  wheelPan,
  zoomText,
} from "./planView";

const FLAT = { width: 1000, height: 500, rotation: 0 };
const TURNED = { width: 1000, height: 500, rotation: 90 };
const near = (value: number) => expect.closeTo(value, 6) as unknown as number;

describe("the floor plan's view", () => {
  it.each([
    [0.5, "50%"],
    [0.004, "0.4%"],
    [0.0004, "0.04%"],
    [NaN, "0%"],
    [-1, "0%"],
    [1.234, "123%"],
  ])("shows zoom %s as %s", (scale, text) => expect(zoomText(scale)).toBe(text));

  it("reads out millimetres and metres in the interface language, and drawing units when uncalibrated", () => {
    expect(formatPlanLength(1234.6, "it-IT")).toBe("1,235 m");
    expect(formatPlanLength(1234.6, "en-US")).toBe("1.235 m");
    expect(formatPlanLength(999.4, "it-IT")).toBe("999 mm");
    expect(readoutText({ x: 617.3, y: 10 }, 2, "it-IT")).toBe("X 1,235 m · Y 20 mm");
    expect(readoutText({ x: 12.34, y: 5 }, null, "it-IT")).toBe("X 12,3 u · Y 5,0 u (non calibrato)");
  });

  it("turns the pointer and the visible rectangle back at 90°, and leaves them alone at 0°", () => {
    const view = { x: 0, y: 0, scale: 1 };
    expect(pointerToDrawing({ x: 30, y: 40 }, view, FLAT)).toEqual({ x: 30, y: 40 });
    // At 90° about (500, 250) the drawing's (500, 0) shows at (750, 250).
    const p = pointerToDrawing({ x: 750, y: 250 }, view, TURNED);
    expect(p).toEqual({ x: near(500), y: near(0) });
    const visible = visibleDrawingRect(view, 1000, 500, TURNED);
    expect(visible).toEqual({ x1: near(250), y1: near(-250), x2: near(750), y2: near(750) });
    expect(visibleDrawingRect({ x: -10, y: -4, scale: 2 }, 100, 50, FLAT)).toEqual({ x1: 5, y1: 2, x2: 55, y2: 27 });
  });

  it("does nothing below 2 × 2 pixels", () => {
    const all = { x1: 0, y1: 0, x2: 1000, y2: 500 };
    for (const [w, h] of [
      [1, 600],
      [800, 1.5],
      [0, 0],
    ] as const) {
      expect(fitAllView(all, w, h, FLAT)).toBeNull();
      expect(fitBoundsView(all, 32, w, h, FLAT)).toBeNull();
      expect(jumpView(all, w, h, FLAT)).toBeNull();
    }
    expect(minimumZoom(all, 1, 1, FLAT)).toBeCloseTo(0.09);
  });

  it("frames what is left after a deleted outlier at the left, with its margin", () => {
    const entities: VectorEntity[] = [
      { kind: "line", x1: 0, y1: 0, x2: 1, y2: 1 },
      { kind: "line", x1: 500, y1: 100, x2: 1000, y2: 300 },
    ];
    expect(fitAllRect({ width: 1000, height: 500 }, entities, new Set())).toEqual({ x1: 0, y1: 0, x2: 1000, y2: 500 });
    const rect = fitAllRect({ width: 1000, height: 500 }, entities, new Set([0]));
    expect(rect).toEqual({ x1: 490, y1: 90, x2: 1010, y2: 310 });
    const view = fitAllView(rect, 584, 400, FLAT)!;
    expect(view.scale).toBeCloseTo(1);
    // The kept geometry's centre (750, 200) is at the element's centre.
    expect(750 * view.scale + view.x).toBeCloseTo(292);
    expect(200 * view.scale + view.y).toBeCloseTo(200);
  });

  it("fits a wide drawing turned by 90° by its turned size, centred", () => {
    const all = { x1: 0, y1: 0, x2: 1000, y2: 500 };
    const flat = fitAllView(all, 1064, 564, FLAT)!;
    expect(flat.scale).toBeCloseTo(1);
    const turned = fitAllView(all, 1064, 564, TURNED)!;
    expect(turned.scale).toBeCloseTo(0.5);
    // The turned drawing's centre stays the drawing's centre.
    expect(500 * turned.scale + turned.x).toBeCloseTo(532);
    expect(250 * turned.scale + turned.y).toBeCloseTo(282);
    // Every turned corner is inside the element.
    const corners = [
      [0, 0],
      [1000, 0],
      [1000, 500],
      [0, 500],
    ];
    for (const [x, y] of corners) {
      const tx = 500 - (y! - 250);
      const ty = 250 + (x! - 500);
      expect(tx * turned.scale + turned.x).toBeGreaterThanOrEqual(31.9);
      expect(ty * turned.scale + turned.y).toBeLessThanOrEqual(564 - 31.9);
    }
  });

  it("caps a jump at 4, fixed framing at 0.02 below, and takes the primary content for ⛶", () => {
    expect(jumpView({ x1: 0, y1: 0, x2: 10, y2: 10 }, 800, 600, FLAT)!.scale).toBe(4);
    expect(fitBoundsView({ x1: 0, y1: 0, x2: 1e6, y2: 1e6 }, 32, 800, 600, FLAT)!.scale).toBe(0.02);
    const all = { x1: 0, y1: 0, x2: 1000, y2: 500 };
    expect(fitContentView(null, all, 1064, 564, FLAT)).toEqual(fitAllView(all, 1064, 564, FLAT));
    expect(fitContentView({ x1: 0, y1: 0, x2: 100, y2: 50 }, all, 1064, 564, FLAT)!.scale).toBeCloseTo(10);
    expect(minimumZoom(all, 1064, 564, FLAT)).toBeCloseTo(0.1);
    expect(minimumZoom({ x1: 0, y1: 0, x2: 1e5, y2: 5e4 }, 1064, 564, FLAT)).toBeCloseTo(0.009);
    expect(minimumZoom({ x1: 0, y1: 0, x2: 1e12, y2: 1e12 }, 1064, 564, FLAT)).toBe(0.000001);
  });

  it("takes the primary content from entities on visible layers that are not deleted", () => {
    // A dense room at the left, a few lines far right; the room hidden or deleted leaves the far lines.
    const room: VectorEntity[] = Array.from({ length: 30 }, (_, i) => ({ kind: "line", x1: 10 + i, y1: 10, x2: 10 + i, y2: 60, layer: "MURI" }));
    const far: VectorEntity[] = [
      { kind: "line", x1: 900, y1: 400, x2: 950, y2: 400, layer: "ALTRO" },
      { kind: "line", x1: 900, y1: 410, x2: 950, y2: 410, layer: "ALTRO" },
    ];
    const entities = [...room, ...far];
    const layers = (muri: boolean) => [
      { name: "MURI", visible: muri, color: "#fff" },
      { name: "ALTRO", visible: true, color: "#fff" },
    ];
    const drawing = (muri: boolean) => ({ width: 1000, height: 500, layers: layers(muri) });
    expect(primaryContentRect(drawing(true), entities, new Set())).toEqual({ x1: 10, y1: 10, x2: 39, y2: 60 });
    expect(primaryContentRect(drawing(false), entities, new Set())).toEqual({ x1: 900, y1: 400, x2: 950, y2: 410 });
    expect(primaryContentRect(drawing(true), entities, new Set(room.map((_, i) => i)))).toEqual({ x1: 900, y1: 400, x2: 950, y2: 410 });
    expect(primaryContentRect({ ...drawing(true), width: 0 }, entities, new Set())).toBeNull();
    expect(primaryContentRect(drawing(true), [], new Set())).toBeNull();
  });

  it("keeps the culled region while the view pans inside it, renews it when leaving or zooming in twice", () => {
    const first = cullRect(null, { x1: 0, y1: 0, x2: 100, y2: 80 });
    expect(first).toEqual({ x1: -25, y1: -20, x2: 125, y2: 100 });
    expect(cullRect(first, { x1: 20, y1: 10, x2: 120, y2: 90 })).toBe(first);
    expect(cullRect(first, { x1: 30, y1: 10, x2: 130, y2: 90 })).toEqual({ x1: 5, y1: -10, x2: 155, y2: 110 });
    expect(cullRect(first, { x1: 0, y1: 0, x2: 50, y2: 40 })).toBe(first);
    expect(cullRect(first, { x1: 0, y1: 0, x2: 49, y2: 40 })).not.toBe(first);
  });

  it("pans with Alt by lines of 16 and pages of 800", () => {
    const view = { x: 0, y: 0, scale: 2 };
    expect(wheelPan(view, 0, 3, 1)).toEqual({ x: 0, y: -48, scale: 2 });
    expect(wheelPan(view, 1, 0, 2)).toEqual({ x: -800, y: 0, scale: 2 });
    expect(wheelPan(view, 5, 7, 0)).toEqual({ x: -5, y: -7, scale: 2 });
  });
});

describe("the animation-frame view write", () => {
  afterEach(() => vi.useRealTimers());

  it("commits wheel steps 50 ms apart once, 120 ms after the last one's frame; a drag step in between skips it", () => {
    vi.useFakeTimers();
    const applied: number[] = [];
    const committed: number[] = [];
    const scheduler = createViewScheduler({
      apply: (view) => applied.push(view.scale),
      commit: (view) => committed.push(view.scale),
      requestFrame: (run) => setTimeout(run, 16) as unknown as number,
      cancelFrame: (handle) => clearTimeout(handle),
    });
    for (const scale of [1, 2, 3]) {
      scheduler.write({ x: 0, y: 0, scale });
      scheduler.commitLater({ x: 0, y: 0, scale });
      vi.advanceTimersByTime(50);
    }
    expect(committed).toEqual([]);
    // The last step's frame came 16 ms after it, the task after that frame 1 ms later (the fake
    // clock's least delay): the wait runs from there.
    vi.advanceTimersByTime(69 + 17);
    expect(committed).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(committed).toEqual([3]);
    expect(applied).toEqual([1, 2, 3]);

    scheduler.commitLater({ x: 0, y: 0, scale: 4 });
    vi.advanceTimersByTime(60);
    scheduler.step();
    vi.advanceTimersByTime(200);
    expect(committed).toEqual([3]);

    scheduler.write({ x: 0, y: 0, scale: 5 });
    scheduler.dispose();
    vi.advanceTimersByTime(200);
    expect(applied).toEqual([1, 2, 3]);

    // A frame slower than the wait lets no commit through between two steps.
    const slow = createViewScheduler({
      apply: (view) => {
        applied.push(view.scale);
        vi.advanceTimersByTime(300);
      },
      commit: (view) => committed.push(view.scale),
      requestFrame: (run) => setTimeout(run, 16) as unknown as number,
      cancelFrame: (handle) => clearTimeout(handle),
    });
    for (const scale of [6, 7]) {
      slow.write({ x: 0, y: 0, scale });
      slow.commitLater({ x: 0, y: 0, scale });
      vi.advanceTimersByTime(40);
    }
    vi.advanceTimersByTime(200);
    expect(committed).toEqual([3, 7]);
    slow.dispose();
  });
});
