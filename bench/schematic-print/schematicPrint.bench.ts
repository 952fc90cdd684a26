// The printed schematic's automatic plan in Chromium (BenchApp.tsx): the real page builder through
// the PDF exporter on 50 compact zones (5,000 devices, 10,000 cables) against the export router on
// the same drawings plus svg2pdf of the same sheet SVGs into a bare jsPDF document, and the time per
// sheet against 5 zones (500 devices). Each stage's ms is printed; the RESULT lines go to the file
// the run script prints last. ZUNTA_BENCH_ZONES sets the large project's zones (default 50). jsPDF
// holds a document in memory, about 2 MB of heap per sheet: 50 zones (some 1,250 sheets) need
// several GB in the page, for the baseline's document as for the pipeline's.
import { writeFileSync } from "node:fs";
import type { Browser, CDPSession, Page } from "playwright-core";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { SchematicPrintBench, StageTimes } from "./BenchApp";

const LARGE = Number(process.env.ZUNTA_BENCH_ZONES ?? 50);
const SMALL = 5;

let server: StaticServer;
let browser: Browser;
let page: Page;
let cdp: CDPSession;

// Each run starts on a collected heap: the document one run leaves behind (hundreds of MB on a
// large project) is not the next run's garbage to collect.
const call = async (name: keyof SchematicPrintBench, zones: number) => {
  await cdp.send("HeapProfiler.collectGarbage");
  return page.evaluate(([method, count]) => (window as unknown as { __schematicPrintBench: Record<string, (zones: number) => Promise<StageTimes>> }).__schematicPrintBench[method]!(count), [name, zones] as const);
};

const verdict = (ok: boolean) => (ok ? "met" : "short");
const stages = (label: string, t: StageTimes) =>
  `[bench:schematic-print] ${label}: ${t.sheets} sheets, ${t.pages} pages; layout/prepare ${t.prepareMs.toFixed(0)} ms, drawing ${(t.totalMs - t.prepareMs).toFixed(0)} ms, total ${t.totalMs.toFixed(0)} ms (${(t.totalMs / Math.max(1, t.sheets)).toFixed(1)} ms/sheet)\n    ${Object.entries(t.parts)
    .map(([part, ms]) => `${part} ${ms.toFixed(0)}`)
    .join(", ")}`;

beforeAll(async () => {
  // The page as shipped: Vite keeps the test run's NODE_ENV, which would build React's development
  // bundle (checks and warnings on every element) into the pipeline's time and not the baseline's.
  const environment = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/schematic-print/BenchApp.tsx")] });
  process.env.NODE_ENV = environment;
  browser = await launchBrowser();
  page = await browser.newPage();
  cdp = await page.context().newCDPSession(page);
  page.on("pageerror", (error) => console.error("[bench:schematic-print] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("schematic-print-bench").waitFor();

  // Warm both paths (fonts, libraries, the router's worker), then measure.
  await call("pipeline", 1);
  await call("baseline", 1);
  const base = await call("baseline", LARGE);
  const large = await call("pipeline", LARGE);
  const small = await call("pipeline", SMALL);
  console.log([stages(`baseline, ${LARGE} zones`, base), stages(`pipeline, ${LARGE} zones`, large), stages(`pipeline, ${SMALL} zones`, small)].join("\n"));

  const ratio = large.totalMs / base.totalMs;
  const perSheet = large.totalMs / Math.max(1, large.sheets) / (small.totalMs / Math.max(1, small.sheets));
  const lines = [`RESULT export-time-ratio ${ratio.toFixed(2)} 1.30 ${verdict(ratio <= 1.3)}`, `RESULT per-sheet-ratio-vs-500-devices ${perSheet.toFixed(2)} 1.30 ${verdict(perSheet <= 1.3)}`];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 7_200_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("printed schematic (Chromium)", () => {
  bench("one zone through the pipeline", async () => void (await call("pipeline", 1)), { iterations: 2, warmupIterations: 0, time: 0 });
});
