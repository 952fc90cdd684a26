// Drawing import in Chromium on 2,000,000 seeded LINEs (about 155 MB of DXF), measured in the page
// (BenchApp.tsx) beside its baselines in the same run: the import to the drawing on the page
// against dxf-parser alone on the same file in a worker; building the entity grid against one
// pass of entity bounds; point picks and window and crossing selections of 1 % of the plan through
// the grid against scans of every entity, with and without a far outlier; opening the geometry
// file; a save of bench/save's project holding the drawing against the same without it. The
// page's longest stall is taken by a heartbeat on its timers. The goals are RESULT lines at the
// end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { DrawingBench } from "./BenchApp";

const LINES = 2_000_000;
const FRAME_MS = 16.7;

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof DrawingBench>(name: K, ...args: Parameters<DrawingBench[K]>) =>
  page.evaluate(
    ([method, given]) => (window as unknown as { __drawingBench: Record<string, (...a: unknown[]) => unknown> }).__drawingBench[method as string]!(...(given as unknown[])) as Promise<unknown>,
    [name, args] as const,
  ) as ReturnType<DrawingBench[K]>;

const ms = (value: number) => `${value.toFixed(value < 1 ? 3 : 1)}ms`;
const ratio = (value: number) => value.toFixed(value < 0.1 ? 4 : 2);
const verdict = (ok: boolean) => (ok ? "met" : "short");

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/drawing-import/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:drawing-import] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("drawing-bench").waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("imports, indexes, opens and saves a drawing of 2,000,000 lines", async () => {
  const bytes = await call("prepare", LINES);
  const idle = await call("idleStall", 3_000);
  const log: string[] = [
    `[bench:drawing-import] ${LINES} LINEs, ${(bytes / 1_048_576).toFixed(1)} MiB of DXF`,
    `  machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}; idle page's longest stall ${ms(idle)}`,
  ];

  // Alternating, twice each; the quicker of each is kept.
  const baselines = [];
  const imports = [];
  for (let round = 0; round < 2; round += 1) {
    baselines.push(await call("importBaseline"));
    imports.push(await call("importDrawing"));
  }
  const baseline = baselines.reduce((a, b) => (b.ms < a.ms ? b : a));
  const imported = imports.reduce((a, b) => (b.ms < a.ms ? b : a));
  const importStall = Math.max(...imports.map((run) => run.stallMs));
  expect(baseline.entities).toBe(LINES);
  expect(imported.entities).toBe(LINES);
  log.push(
    `  import to the drawing on the page: ${ms(imported.ms)} (longest stall ${ms(importStall)}); dxf-parser alone in a worker: ${ms(baseline.ms)}`,
    `  drawing ${imported.width.toFixed(0)} × ${imported.height.toFixed(0)}`,
  );

  const grid = await call("grid", false);
  log.push(`  grid build ${ms(grid.buildMs)}; one entityBounds pass ${ms(grid.boundsMs)}`);
  const points = await call("points", false, 300);
  const pointsOutlier = await call("points", true, 100);
  const areas = await call("areas", false, 40);
  const areasOutlier = await call("areas", true, 10);
  for (const [name, value] of [
    ["point picks", points],
    ["point picks, far outlier", pointsOutlier],
    ["window selections", areas.window],
    ["crossing selections", areas.crossing],
    ["window selections, far outlier", areasOutlier.window],
    ["crossing selections, far outlier", areasOutlier.crossing],
  ] as const) {
    log.push(`  ${name}: grid p50 ${ms(value.grid.p50)} p99 ${ms(value.grid.p99)}; scan p50 ${ms(value.brute.p50)} p99 ${ms(value.brute.p99)}`);
  }

  const geometry = await call("geometryOpen");
  expect(geometry.offMainThread).toBe(true);
  log.push(`  geometry file (${(geometry.encodedBytes / 1_048_576).toFixed(1)} MiB gzip) opened in ${ms(geometry.ms)}, longest stall ${ms(geometry.stallMs)}`);

  const without = await call("saves", false, 10);
  const holding = await call("saves", true, 10);
  log.push(
    `  save of bench/save's project: edit to stored record p50 ${ms(without.total.p50)}, longest stall p50 ${ms(without.stall.p50)}`,
    `  the same holding the drawing: edit to stored record p50 ${ms(holding.total.p50)}, longest stall p50 ${ms(holding.stall.p50)}`,
  );
  console.log(log.join("\n"));

  const importRatio = imported.ms / baseline.ms;
  const gridRatio = grid.buildMs / grid.boundsMs;
  const pointRatio = points.grid.p99 / points.brute.p99;
  const windowRatio = areas.window.grid.p50 / areas.window.brute.p50;
  const crossingRatio = areas.crossing.grid.p50 / areas.crossing.brute.p50;
  const saveRatio = holding.stall.p50 / without.stall.p50;
  const lines = [
    `RESULT import-time-vs-dxf-parser ${ratio(importRatio)} 1.5 ${verdict(importRatio <= 1.5)}`,
    `RESULT import-longest-stall ${ms(importStall)} ${FRAME_MS}ms ${verdict(importStall <= FRAME_MS)}`,
    `RESULT geometry-open-longest-stall ${ms(geometry.stallMs)} ${FRAME_MS}ms ${verdict(geometry.stallMs <= FRAME_MS)}`,
    `RESULT save-longest-stall-vs-without-drawing ${ratio(saveRatio)} 1.25 ${verdict(saveRatio <= 1.25)}`,
    `RESULT grid-build-vs-bounds-pass ${ratio(gridRatio)} 4 ${verdict(gridRatio <= 4)}`,
    `RESULT point-pick-p99-vs-scan ${ratio(pointRatio)} 0.01 ${verdict(pointRatio <= 0.01)}`,
    `RESULT window-selection-vs-scan ${ratio(windowRatio)} 0.1 ${verdict(windowRatio <= 0.1)}`,
    `RESULT crossing-selection-vs-scan ${ratio(crossingRatio)} 0.1 ${verdict(crossingRatio <= 0.1)}`,
    `RESULT point-pick-p99-far-outlier ${ms(pointsOutlier.grid.p99)} ${FRAME_MS}ms ${verdict(pointsOutlier.grid.p99 <= FRAME_MS)}`,
  ];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 3_600_000);
