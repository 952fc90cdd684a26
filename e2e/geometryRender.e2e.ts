// The floor-plan render client in Chromium on bare canvases (src/testing/GeometryRenderProbeApp.tsx):
// in its worker it lights a known line's pixels and answers clicks and drags with ids; the deleted
// line is neither drawn nor hit; drawn on the page, the same pixels light up.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

type Side = "worker" | "page";
interface ProbeClient {
  inWorker: boolean;
  ready(): Promise<void>;
  pixel(x: number, y: number): [number, number, number, number];
  pick(x: number, y: number): Promise<number | null>;
  area(minX: number, minY: number, maxX: number, maxY: number, mode: "window" | "crossing"): Promise<number[]>;
}
declare global {
  interface Window {
    __renderProbe?: Record<Side, ProbeClient>;
  }
}

const pixel = (page: Page, side: Side, x: number, y: number) => page.evaluate(({ side, x, y }) => window.__renderProbe![side].pixel(x, y), { side, x, y });
const pick = (page: Page, side: Side, x: number, y: number) => page.evaluate(({ side, x, y }) => window.__renderProbe![side].pick(x, y), { side, x, y });
const area = (page: Page, side: Side, rect: [number, number, number, number], mode: "window" | "crossing") =>
  page.evaluate(({ side, rect, mode }) => window.__renderProbe![side].area(...rect, mode), { side, rect, mode });

// Points of the drawing: on the kept line, on the deleted one, on the circle, and on nothing.
const SAMPLES: [string, number, number, boolean][] = [
  ["the kept line", 400, 100, true],
  ["the deleted line", 400, 300, false],
  ["the circle's right edge", 460, 450, true],
  ["empty space", 400, 200, false],
];

describe("the geometry render client", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/GeometryRenderProbeApp.tsx"));

  it("draws and picks in its worker as on the page", async () => {
    const workers: string[] = [];
    const { page, errors } = await openPage(session.browser, session.server.url, {
      prepare: async (page) => void page.on("worker", (worker) => workers.push(worker.url())),
    });
    await page.waitForFunction(() => window.__renderProbe !== undefined);
    expect(await page.evaluate(() => [window.__renderProbe!.worker.inWorker, window.__renderProbe!.page.inWorker])).toEqual([true, false]);
    await page.evaluate(() => Promise.all([window.__renderProbe!.worker.ready(), window.__renderProbe!.page.ready()]));

    for (const side of ["worker", "page"] as const) {
      for (const [, x, y, lit] of SAMPLES) {
        const [r, g, , alpha] = await pixel(page, side, x, y);
        expect({ side, x, y, lit: alpha > 0 }).toEqual({ side, x, y, lit });
        if (lit) expect(Math.max(r, g)).toBeGreaterThan(200);
      }
      // 5 screen pixels from the line at zoom 1 is a hit, 8 is not; the text over the line wins; the deleted line is never hit.
      expect([await pick(page, side, 500, 105), await pick(page, side, 500, 108), await pick(page, side, 310, 100), await pick(page, side, 500, 300)]).toEqual([0, null, 1, null]);
      // Dragged right to left a touching rectangle selects (crossing), left to right it must hold the line whole (window).
      expect(await area(page, side, [100, 90, 200, 110], "crossing")).toEqual([0]);
      expect(await area(page, side, [100, 90, 200, 110], "window")).toEqual([]);
      expect(await area(page, side, [0, 50, 800, 310], "window")).toEqual([0, 1]);
    }
    expect(workers.some((url) => /geometryRenderWorker/.test(url))).toBe(true);
    await saveScreenshot(page, "drawing-render-worker");
    expect(errors).toEqual([]);
    await page.close();
  }, 60_000);
});
