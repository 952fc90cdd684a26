// The printed floor plans in Chromium (BenchApp.tsx), one run: "Piani e zone" with device tables
// and the multi-sheet plan by zone (A3, 1:50) through the real builder and PDF exporter, each
// against its baseline of bare sheets measured in the same run; the preparation against the sheet
// planner; ms per page against the same documents on the project cut to one floor. Each document
// runs once (hundreds of pages each). ZUNTA_BENCH_FLOORS cuts floors (default 10) when a run would
// pass 20 minutes: the density of each floor never changes. ZUNTA_BENCH_PAGES cuts each document to
// its first pages, for trial runs only.
import { writeFileSync } from "node:fs";
import type { Browser, CDPSession, Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { DocumentTimes, FloorPlanPrintBench } from "./BenchApp";

const FLOORS = Math.max(1, Math.min(10, Number(process.env.ZUNTA_BENCH_FLOORS ?? 10)));
/** Trial runs only: each document cut to its first pages (0: whole documents, the benchmark's run). */
const PAGES = Math.max(0, Number(process.env.ZUNTA_BENCH_PAGES ?? 0)) || undefined;
/** Cover, index and a few plan sheets. */
const WARM_PAGES = 6;

let server: StaticServer;
let browser: Browser;
let page: Page;
let cdp: CDPSession;

beforeAll(async () => {
  // The page as shipped: React's production build in the pipeline as in the baseline.
  const environment = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/floor-plan-print/BenchApp.tsx")] });
  process.env.NODE_ENV = environment;
  browser = await launchBrowser();
  page = await browser.newPage();
  cdp = await page.context().newCDPSession(page);
  page.on("console", (message) => void (message.text().startsWith("[bench:") && console.log(message.text())));
  page.on("pageerror", (error) => console.error("[bench:floor-plan-print] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("floor-plan-print-bench").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

// Each step starts on a collected heap: the document one step leaves is not the next one's garbage.
async function call<Name extends keyof FloorPlanPrintBench>(name: Name, ...args: Parameters<FloorPlanPrintBench[Name]>): Promise<Awaited<ReturnType<FloorPlanPrintBench[Name]>>> {
  await cdp.send("HeapProfiler.collectGarbage");
  return page.evaluate(
    ([method, given]) => (window as unknown as { __floorPlanPrintBench: Record<string, (...a: unknown[]) => Promise<unknown>> }).__floorPlanPrintBench[method]!(...given),
    [name, args] as const,
  ) as never;
}

const perPage = (t: DocumentTimes) => t.totalMs / Math.max(1, t.pages);
const describeRun = (label: string, t: DocumentTimes) =>
  `[bench:floor-plan-print] ${label}: ${t.pages} pages (${t.planPages} plans), preparation ${t.prepareMs.toFixed(0)} ms, total ${t.totalMs.toFixed(0)} ms, ${perPage(t).toFixed(1)} ms/page\n    ${Object.entries(t.parts)
    .map(([part, ms]) => `${part} ${ms.toFixed(0)}`)
    .join(", ")}`;

/** Where a few plan sheets' time goes: self time by function over a CPU profile of the page. */
async function profileSheets(sheets: number): Promise<void> {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 1000 });
  await cdp.send("Profiler.start");
  const times = await call("pipeline", 1, true, sheets);
  const { profile } = await cdp.send("Profiler.stop");
  const self = new Map<string, number>();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const deltas = profile.timeDeltas ?? [];
  (profile.samples ?? []).forEach((id, index) => {
    const frame = byId.get(id)!.callFrame;
    const key = `${frame.functionName || "(anonymous)"} ${frame.url.split("/").pop()}:${frame.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + (deltas[index] ?? 0) / 1000);
  });
  const bare = await call("baseline", 1, true, sheets);
  console.log(describeRun(`first ${sheets} pages of one floor's zones plan`, times) + "\n" + describeRun("the same as bare sheets", bare));
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 15);
  console.log(`[bench:floor-plan-print] profile of ${times.pages} pages (${times.totalMs.toFixed(0)} ms; ${Object.entries(times.parts).map(([part, ms]) => `${part} ${ms.toFixed(0)}`).join(", ")}), self ms:\n    ${top.map(([key, ms]) => `${ms.toFixed(0)} ${key}`).join("\n    ")}`);
}

test("printed floor plans (Chromium)", async () => {
  const started = Date.now();
  const made = await call("prepare");
  if (PAGES) console.log(`[bench:floor-plan-print] trial run: each document cut to its first ${PAGES} pages`);
  console.log(`[bench:floor-plan-print] project: ${made.floors} floors, ${made.entities} entities imported in ${made.importMs.toFixed(0)} ms, ${made.devices} devices (${made.placed} placed), ${made.zones} traced zones; measured on ${FLOORS} floors`);

  if (process.env.ZUNTA_BENCH_PROFILE) await profileSheets(Number(process.env.ZUNTA_BENCH_PROFILE) || 3);
  // Warm both paths (fonts, libraries, workers) on the first plan sheets of one floor: a whole
  // floor's plan would add some hundred captures to the run and warm nothing more.
  const warm = Date.now();
  await call("pipeline", 1, true, WARM_PAGES);
  await call("baseline", 1, true, WARM_PAGES);
  console.log(`[bench:floor-plan-print] warmed in ${((Date.now() - warm) / 1000).toFixed(0)} s`);

  const lines: string[] = [];
  const goal = (what: string, measured: number, limit: number) => lines.push(`RESULT ${what} ${measured.toFixed(2)}x <=${limit}x ${measured <= limit ? "met" : "short"}`);
  const documents: [string, boolean][] = [
    ["piani-e-zone", false],
    ["zones-plan-a3-1:50", true],
  ];
  for (const [name, planned] of documents) {
    // The pipeline first: the baseline's bare sheets copy the overlays it drew.
    const large = await call("pipeline", FLOORS, planned, PAGES);
    const base = await call("baseline", FLOORS, planned, PAGES);
    const small = await call("pipeline", 1, planned, PAGES);
    console.log([describeRun(`${name}, ${FLOORS} floors`, large), describeRun(`${name} baseline, ${FLOORS} floors`, base), describeRun(`${name}, 1 floor`, small)].join("\n"));
    expect(large.pages).toBe(base.pages);
    goal(`${name}-vs-bare-sheets`, large.totalMs / base.totalMs, 1.3);
    goal(`${name}-ms-per-page-vs-one-floor`, perPage(large) / perPage(small), 1.3);
  }
  const prep = await call("preparation", FLOORS);
  console.log(`[bench:floor-plan-print] preparation, both lists with descriptors: ${prep.oursMs.toFixed(1)} ms against the planner on the same regions ${prep.plannerMs.toFixed(1)} ms`);
  goal("preparation-vs-planner", prep.oursMs / prep.plannerMs, 1.3);
  console.log(`[bench:floor-plan-print] run took ${((Date.now() - started) / 60_000).toFixed(1)} min`);

  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
});
