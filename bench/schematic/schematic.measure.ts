// The schematic canvas in Chromium on a generated 1,000-device, 2,000-cable project opened through
// the real provider (BenchApp.tsx): the time to the first full drawing (every route exact, painted) and
// the main-thread time of each frame while a device is dragged (pointer move to the block shown at
// its new place, layout included; its cables follow as the router's worker answers),
// beside a bare SVG rectangle moved by a pointer listener in the same page. The goal is 16 ms per
// drag frame (the 90th percentile). A screenshot of the drawing is kept in test-artifacts/.
import { appendFileSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, saveScreenshot, serveBuild, type StaticServer } from "../../e2e/harness";
import type { SchematicBench } from "./BenchApp";

const STEPS = 60;
const SERIES = 2;
const FRAME_GOAL_MS = 16;


let server: StaticServer;
let browser: Browser;
let page: Page;
const results: string[] = [];

type Call = { kind: "size" } | { kind: "firstDraw" } | { kind: "cableUpdates" } | { kind: "drag"; steps: number } | { kind: "bare"; steps: number };

function bench(call: { kind: "size" }): Promise<SchematicBench["size"]>;
function bench(call: { kind: "firstDraw" | "cableUpdates" }): Promise<number>;
function bench(call: { kind: "drag" | "bare"; steps: number }): Promise<number[]>;
function bench(call: Call): Promise<unknown> {
  return page.evaluate(async (given: Call) => {
    const b = await (window as unknown as { __schematicBench: Promise<SchematicBench> }).__schematicBench;
    if (given.kind === "size") return b.size;
    if (given.kind === "firstDraw") return b.firstDrawMs;
    if (given.kind === "cableUpdates") return b.cableUpdates;
    return given.kind === "drag" ? b.dragFrames(given.steps) : b.bareFrames(given.steps);
  }, call);
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
};
const round = (ms: number) => Math.round(ms * 10) / 10;

// Vitest runs with NODE_ENV "test", under which Vite builds React's development bundle: the page is
// measured as it ships.
async function productionBuild(config: Parameters<typeof serveBuild>[0]): Promise<StaticServer> {
  const previous = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    return await serveBuild(config);
  } finally {
    process.env.NODE_ENV = previous;
  }
}

beforeAll(async () => {
  server = await productionBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/schematic/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  page.on("pageerror", (error) => console.error("[bench:schematic] page error:", error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => "__schematicBench" in window, undefined, { timeout: 120_000 });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("draws the generated project and drags a device", async () => {
  const size = await bench({ kind: "size" });
  const firstDraw = await bench({ kind: "firstDraw" });
  await saveScreenshot(page, "schematic-bench");
  // Warm-up drag, then the measured ones alternating with the bare element, each after the
  // re-layout of the drag before has settled.
  await bench({ kind: "drag", steps: 10 });
  const drag: number[] = [];
  const bare: number[] = [];
  for (let series = 0; series < SERIES; series++) {
    drag.push(...(await bench({ kind: "drag", steps: STEPS })));
    // The dragged block's cables follow it while it moves, not only at the release.
    expect(await bench({ kind: "cableUpdates" })).toBeGreaterThan(0);
    bare.push(...(await bench({ kind: "bare", steps: STEPS })));
  }
  const p90 = quantile(drag, 0.9);
  console.log(
    [
      `[bench:schematic] ${size.devices} devices, ${size.connections} cables`,
      `  first full drawing:  ${round(firstDraw)} ms`,
      `  drag frame:          median ${round(quantile(drag, 0.5))} ms, p90 ${round(p90)} ms, max ${round(Math.max(...drag))} ms (${drag.length} frames)`,
      `  bare SVG move frame: median ${round(quantile(bare, 0.5))} ms, p90 ${round(quantile(bare, 0.9))} ms`,
    ].join("\n"),
  );
  // No goal for the first drawing: printed before the RESULT lines, which keep their one form.
  results.push(`first full drawing, 1000 devices and 2000 cables: ${round(firstDraw)}ms; bare SVG move frame p90: ${round(quantile(bare, 0.9))}ms`);
  results.push(`RESULT drag-frame-p90-1000-devices ${round(p90)}ms <=${FRAME_GOAL_MS}ms ${p90 <= FRAME_GOAL_MS ? "met" : "short"}`);
  expect(drag.length).toBe(SERIES * STEPS);
});

it("writes its RESULT lines", () => {
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, `${results.join("\n")}\n`);
  else console.log(results.join("\n"));
});
