import { describe, expect, it } from "vitest";
import {
  centreOn,
  cull,
  detailFlags,
  fitView,
  levelOfDetail,
  minimapTransform,
  pinchView,
  pressOnBackground,
  pressOnDevice,
  renderBounds,
  viewDeltaTransform,
  wheelZoomFactor,
  zoomAt,
  type LevelOfDetail,
} from "./navigation";

describe("canvas navigation", () => {
  it("zooms by the wheel: nothing for 0, a notch of 100 pixels by 1.07, huge deltas as 100, lines and pages in pixels", () => {
    expect(wheelZoomFactor(0, 0, false)).toBe(1);
    expect(wheelZoomFactor(100, 0, false)).toBeCloseTo(1 / 1.07, 12);
    expect(wheelZoomFactor(-100, 0, false)).toBeCloseTo(1.07, 12);
    expect(wheelZoomFactor(5000, 0, false)).toBe(wheelZoomFactor(100, 0, false));
    expect(wheelZoomFactor(3, 1, false)).toBeCloseTo(wheelZoomFactor(100, 0, false), 12);
    expect(wheelZoomFactor(1, 2, false)).toBe(wheelZoomFactor(100, 0, false));
    expect(wheelZoomFactor(50, 0, true)).toBeCloseTo(Math.exp(-0.1), 12);
  });

  it("keeps the content under the pointer while zooming, within the limits", () => {
    const view = { x: 10, y: 20, scale: 1 };
    const zoomed = zoomAt(view, 110, 70, 2);
    expect((110 - zoomed.x) / zoomed.scale).toBeCloseTo(100);
    expect((70 - zoomed.y) / zoomed.scale).toBeCloseTo(50);
    expect(zoomAt(view, 0, 0, 99).scale).toBe(2.5);
    expect(zoomAt(view, 0, 0, 0.01).scale).toBe(0.3);
  });

  it("fits a padded rectangle centred, a zero-size one as 1 plus the pad; centres on a point", () => {
    expect(fitView({ x1: 0, y1: 0, x2: 420, y2: 220 }, 1000, 600)).toEqual({ scale: 2, x: 500 - 210 * 2, y: 300 - 110 * 2 });
    const dot = fitView({ x1: 5, y1: 5, x2: 5, y2: 5 }, 100, 100, { pad: 0, max: 1000 });
    expect(dot.scale).toBe(100);
    expect(centreOn({ x: 0, y: 0, scale: 2 }, { x: 10, y: 10 }, 200, 100)).toEqual({ x: 80, y: 30, scale: 2 });
  });

  it("gives render bounds that stay the same for small pans", () => {
    const a = renderBounds({ x: 0, y: 0, scale: 1 }, 800, 600);
    expect(a.rect).toEqual({ x1: -400, y1: -300, x2: 1200, y2: 900 });
    const off = renderBounds({ x: -100, y: -50, scale: 1 }, 800, 600);
    expect(off.rect).toEqual({ x1: -400, y1: -300, x2: 1600, y2: 1200 });
    expect(renderBounds({ x: -130, y: -62, scale: 1 }, 800, 600).key).toBe(off.key);
    expect(renderBounds({ x: 0, y: 0, scale: 1 }, 0, 600).key).toBe("none");
    const items = [{ r: { x1: 0, y1: 0, x2: 10, y2: 10 } }, { r: { x1: 5000, y1: 0, x2: 5010, y2: 10 } }, { r: null }];
    expect(cull(items, a.rect, (item) => item.r)).toEqual([items[0], items[2]]);
    expect(cull(items, a.rect, (item) => item.r, (item) => item === items[1])).toEqual(items);
    expect(cull(items, null, (item) => item.r)).toEqual(items);
  });

  it.each<[number, LevelOfDetail | null, string, number, LevelOfDetail]>([
    [0.37, "far", "auto", 10, "far"],
    [0.39, "far", "auto", 10, "medium"],
    [0.6, "far", "auto", 10, "near"],
    [0.37, null, "auto", 10, "medium"],
    [0.57, "near", "auto", 10, "near"],
    [0.55, "near", "auto", 10, "medium"],
    [0.3, "near", "auto", 10, "far"],
    [0.32, "medium", "auto", 10, "medium"],
    [0.3, "medium", "auto", 10, "far"],
    [0.62, "medium", "auto", 10, "medium"],
    [0.64, "medium", "auto", 10, "near"],
    // More than 250 items: far below 0.4375, medium below 0.75.
    [0.43, null, "auto", 251, "far"],
    [0.43, null, "auto", 250, "medium"],
    [0.9, null, "performance", 10, "medium"],
    [0.1, "far", "full", 10, "near"],
    [0.1, null, "odd", 10, "far"],
  ])("at scale %s after %s in %s mode with %s items: %s", (scale, previous, mode, items, expected) => {
    expect(levelOfDetail(scale, previous, mode, items)).toBe(expected);
  });

  it("raises far to medium while interacting; medium hides port numbers only", () => {
    expect(detailFlags("far", false)).toEqual({ lod: "far", portDots: false, portLabels: false, portGroupCaptions: false, cableCodes: false });
    expect(detailFlags("far", true)).toEqual({ lod: "medium", portDots: true, portLabels: false, portGroupCaptions: true, cableCodes: true });
    expect(detailFlags("near", false).portLabels).toBe(true);
  });

  it("tells touch from mouse presses", () => {
    expect(pressOnDevice("mouse", false)).toBe("drag");
    expect(pressOnDevice("touch", false)).toBe("select-pan");
    expect(pressOnDevice("touch", true)).toBe("armed-drag");
    expect(pressOnBackground("mouse", false, false, false)).toEqual({ action: "marquee", clearOnTap: false });
    expect(pressOnBackground("mouse", false, false, true)).toEqual({ action: "none", clearOnTap: false });
    expect(pressOnBackground("touch", false, false, true)).toEqual({ action: "pan", clearOnTap: false });
    expect(pressOnBackground("mouse", true, false, false)).toEqual({ action: "pan", clearOnTap: true });
    expect(pressOnBackground("touch", true, true, false)).toEqual({ action: "marquee", clearOnTap: false });
  });

  it("pinches about the fingers' midpoint; fingers starting at one point do nothing", () => {
    const start = { x: 0, y: 0, scale: 1 };
    expect(pinchView(start, [{ x: 5, y: 5 }, { x: 5, y: 5 }], [{ x: 0, y: 0 }, { x: 50, y: 0 }], { x: 0, y: 0 })).toBe(start);
    const view = pinchView(start, [{ x: 90, y: 100 }, { x: 110, y: 100 }], [{ x: 80, y: 100 }, { x: 120, y: 100 }], { x: 0, y: 0 });
    expect(view).toEqual({ scale: 2, x: -100, y: -100 });
  });

  it("maps content and view into the navigator's inner area", () => {
    const t = minimapTransform([{ x1: 0, y1: 0, x2: 1880, y2: 100 }], { x1: 0, y1: 0, x2: 100, y2: 100 });
    expect(t.k).toBeCloseTo(0.1);
    expect(t.ox).toBeCloseTo(6);
    expect(t.oy).toBeCloseTo(6 + (118 - 10) / 2);
  });

  it.each([
    [{ x: 10, y: 20, scale: 2 }, { x: -30, y: 5, scale: 0.5 }],
    [{ x: 0, y: 0, scale: 1 }, { x: 120, y: -40, scale: 1 }],
  ])("moves what was drawn at %o to where %o draws it", (from, to) => {
    const [, tx = NaN, ty = NaN, k = NaN] = /translate\((.+)px, (.+)px\) scale\((.+)\)/.exec(viewDeltaTransform(from, to))!.map(Number);
    for (const p of [{ x: 0, y: 0 }, { x: 300, y: -70 }]) {
      const drawn = { x: from.x + p.x * from.scale, y: from.y + p.y * from.scale };
      expect(tx + k * drawn.x).toBeCloseTo(to.x + p.x * to.scale);
      expect(ty + k * drawn.y).toBeCloseTo(to.y + p.y * to.scale);
    }
  });
});
