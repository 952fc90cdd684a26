import { describe, expect, it } from "vitest";
import { bitmapSize, nextRenderRegion, visibleRect, type RenderRegion } from "./renderRegion";

describe("the render region", () => {
  // An 800 × 600 canvas at zoom 1 showing (0, 0)..(800, 600): the region pads it by a quarter.
  const first = nextRenderRegion(null, { x: 0, y: 0, scale: 1 }, 800, 600)!;

  it("pads the visible rectangle by a quarter on each side", () => {
    expect(first).toEqual({ minX: -200, minY: -150, maxX: 1000, maxY: 750, scale: 1 });
    expect(visibleRect({ x: -100, y: 50, scale: 2 }, 800, 600)).toEqual({ minX: 50, minY: -25, maxX: 450, maxY: 275 });
    expect(nextRenderRegion(first, { x: 0, y: 0, scale: 1 }, 1, 600)).toBe(first);
  });

  it.each([
    ["zoom 1.2 about the centre, still inside", { x: -80, y: -60, scale: 1.2 }, true],
    ["zoom 1.3 about the centre", { x: -120, y: -90, scale: 1.3 }, false],
    ["a small pan inside the padding", { x: 150, y: -100, scale: 1 }, true],
    ["a pan past the padding", { x: 250, y: 0, scale: 1 }, false],
    ["zooming out to 0.9: the view leaves the region", { x: 40, y: 30, scale: 0.9 }, true],
    ["zooming out to 0.7", { x: 120, y: 90, scale: 0.7 }, false],
  ])("%s keeps it: %s", (_name, view, kept) => {
    const next = nextRenderRegion(first, view, 800, 600);
    expect(next === first).toBe(kept);
    if (!kept) expect(next!.scale).toBe(view.scale);
  });

  it.each([
    ["10,000 × 5,000 at zoom 1 and ratio 2", { minX: 0, minY: 0, maxX: 10000, maxY: 5000, scale: 1 }, 2, [8192, 4096]],
    ["density held to 2", { minX: 0, minY: 0, maxX: 100, maxY: 50, scale: 1 }, 3, [200, 100]],
    ["an unknown ratio counts as 1", { minX: 0, minY: 0, maxX: 100, maxY: 50, scale: 2 }, undefined, [200, 100]],
    ["a flat region keeps a pixel", { minX: 0, minY: 0, maxX: 100, maxY: 0, scale: 0.001 }, 1, [1, 1]],
  ] as [string, RenderRegion, number | undefined, number[]][])("sizes the bitmap for %s", (_name, region, ratio, [width, height]) => {
    expect(bitmapSize(region, ratio)).toEqual({ width, height });
  });
});
