// The floor-plan canvas in Chromium (1600 × 1000, pixel ratio 1) on a seeded calibrated 120 × 80 m
// drawing of 2,000,000 entities (20,000 texts, 40 layers) with 2,000 placed devices, 3,000 cables
// (1,000 routed), 60 zones, 2 floors and 10 racks, measured in the page (BenchApp.tsx) beside the
// geometry render worker alone and a bare bitmap, in the same run:
// - first full draw: mount to the later of the fitted bitmap shown and the drawing's texts with the
//   overlays painted, against the worker alone (`init`, then `render` of the same region and size);
// - pan and wheel-zoom frames, fitted and at ×20: each frame's input handling plus its work until
//   layout is done (the idle wait for the frame is left out), the bare bitmap's beside;
// - zoom settle: from the last wheel notch to the new bitmap, less the waits the canvas keeps on
//   purpose (120 ms before the view is committed, 150 ms before the region is renewed), against the
//   worker alone rendering that region.
// The goals are RESULT lines at the end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { FloorPlanBench } from "./BenchApp";

const FRAME_MS = 16.7;
const COMMIT_WAIT_MS = 120;
const REGION_WAIT_MS = 150;
/** Frames per series: each of ours costs seconds on this plan today (see the log), so few. */
const STEPS = Number(process.env.ZUNTA_BENCH_STEPS ?? 12);
/** ZUNTA_BENCH_PROFILE=1: the first full draw under the profiler, its heaviest functions printed. */
const PROFILE = process.env.ZUNTA_BENCH_PROFILE === "1";
/** ZUNTA_BENCH_TRACE=<series names, or "first draw", comma-separated>: that part under Chromium's tracing, the renderer's main-thread work summed by kind. */
const TRACE = (process.env.ZUNTA_BENCH_TRACE ?? "").split(",").filter(Boolean);
/** ZUNTA_BENCH_ENTITIES: fewer entities for a quick look at the page's own costs; no RESULT lines then. */
const ENTITIES = Number(process.env.ZUNTA_BENCH_ENTITIES ?? 2_000_000);
/** ZUNTA_BENCH_UNTIL=<series name>: stops after that series (no RESULT lines), for a quick look. */
const UNTIL = process.env.ZUNTA_BENCH_UNTIL ?? null;

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string };
}

/** The renderer main thread's events by name (inclusive ms), the heaviest first. */
function traceSummary(buffer: Buffer, count: number): string[] {
  const events = (JSON.parse(buffer.toString("utf8")) as { traceEvents: TraceEvent[] }).traceEvents;
  const main = new Set(events.filter((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`));
  const total = new Map<string, { ms: number; n: number }>();
  for (const e of events) {
    if (e.ph !== "X" || !main.has(`${e.pid}:${e.tid}`) || !e.dur) continue;
    const entry = total.get(e.name) ?? { ms: 0, n: 0 };
    entry.ms += e.dur / 1000;
    entry.n += 1;
    total.set(e.name, entry);
  }
  return [...total].sort((a, b) => b[1].ms - a[1].ms).slice(0, count).map(([name, { ms: t, n }]) => `    ${t.toFixed(1)}ms ×${n} ${name}`);
}

const TRACE_CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink", "v8", "cc", "gpu"];

/** Runs `work` traced when `name` is the one asked for, and prints the summary. */
async function traced<T>(name: string, work: () => Promise<T>): Promise<T> {
  if (!TRACE.includes(name)) return work();
  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  const result = await work();
  const buffer = await browser.stopTracing();
  console.log([`[bench:floor-plan] ${name} traced, renderer main thread by event (inclusive):`, ...traceSummary(buffer, 40)].join("\n"));
  return result;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}

/** The functions with the most time of their own in a CPU profile. */
function heaviest(profile: { nodes: ProfileNode[]; samples: number[]; timeDeltas: number[] }, count: number): string[] {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id)!.callFrame;
    const key = `${frame.functionName || "(anonymous)"} ${frame.url.split("/").pop()}:${frame.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  return [...self].sort((a, b) => b[1] - a[1]).slice(0, count).map(([key, total]) => `    ${total.toFixed(0)}ms ${key}`);
}

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof FloorPlanBench>(name: K, ...args: Parameters<FloorPlanBench[K]>) =>
  page.evaluate(
    ([method, given]) => (window as unknown as { __floorPlanBench: Record<string, (...a: unknown[]) => unknown> }).__floorPlanBench[method as string]!(...(given as unknown[])) as Promise<unknown>,
    [name, args] as const,
  ) as ReturnType<FloorPlanBench[K]>;

const ms = (value: number) => `${value.toFixed(1)}ms`;
const ratio = (value: number) => value.toFixed(2);
const verdict = (ok: boolean) => (ok ? "met" : "short");
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)]!;
const best = (values: number[]) => Math.min(...values);

beforeAll(async () => {
  server = await serveBuild({
    root: rootDir,
    configFile: `${rootDir}/vite.config.ts`,
    logLevel: "error",
    plugins: [appReplacedBy("bench/floor-plan/BenchApp.tsx")],
    // A profile reads better with the functions' own names.
    ...(PROFILE ? { build: { minify: false } } : {}),
  });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1600, height: 1000 }, deviceScaleFactor: 1 });
  page.on("pageerror", (error) => console.error("[bench:floor-plan] page error:", error.message));
  page.on("console", (message) => {
    if (message.text().startsWith("[bench:floor-plan]")) console.log(message.text());
  });
  await page.goto(server.url);
  await page.getByTestId("floor-plan-bench").waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("draws a 2,000,000-entity plan about as fast as its worker alone, and pans and zooms within a frame", async () => {
  const size = await call("prepare", ENTITIES);
  expect(size.entities).toBe(ENTITIES);
  const log = [
    `[bench:floor-plan] ${size.entities} entities (${size.texts} texts, 40 layers), ${size.devices} devices, ${size.cables} cables (${size.routed} routed)`,
    `  machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}`,
  ];

  const session = PROFILE ? await page.context().newCDPSession(page) : null;
  if (session) {
    await session.send("Profiler.enable");
    await session.send("Profiler.setSamplingInterval", { interval: 1000 });
    await session.send("Profiler.start");
  }
  const first = await traced("first draw", () => call("mount"));
  if (session) {
    const { profile } = (await session.send("Profiler.stop")) as unknown as { profile: Parameters<typeof heaviest>[0] };
    console.log(["[bench:floor-plan] first full draw, heaviest functions:", ...heaviest(profile, 30)].join("\n"));
    return;
  }
  // The worker alone on the same entities, region and bitmap size.
  const bareInit = await call("bareInit");
  const bareFitted = await call("bareRender", first.region, first.width, first.height);
  console.log(`[bench:floor-plan] worker alone: init ${ms(bareInit)}, render ${ms(bareFitted)}`);
  const baseline = bareInit + bareFitted;
  const firstRatio = first.ms / baseline;
  log.push(`  first full draw: ${ms(first.ms)}; worker alone ${ms(baseline)} (init ${ms(bareInit)}, render ${ms(bareFitted)} of ${first.width} × ${first.height} px)`);

  const frames: Record<string, number[]> = {};
  let stopped = false;
  const series = async (name: string, run: () => Promise<number[]>) => {
    if (stopped) return;
    frames[name] = await traced(name, run);
    stopped = UNTIL === name;
    console.log(`[bench:floor-plan] ${name} frames: p95 ${ms(p95(frames[name] ?? [Number.NaN]))}; each ${frames[name].map((t) => t.toFixed(0)).join(" ")}`);
  };
  await series("pan fitted", () => call("panFrames", STEPS));
  await series("wheel fitted", () => call("wheelFrames", STEPS));
  if (stopped) return console.log(log.join("\n"));
  // A settle at the fitted zoom: in across the limit and back out (the least zoom is near the fitted one).
  const settles: number[] = [];
  const workerRenders: number[] = [];
  for (const direction of [1, -1] as const) {
    const settle = await call("zoomSettle", direction);
    settles.push(settle.ms - COMMIT_WAIT_MS - REGION_WAIT_MS);
    workerRenders.push(await call("bareRender", settle.region, settle.width, settle.height));
  }
  const zoomed = await call("zoomIn");
  log.push(`  zoomed ×20 by "+": bitmap of ${zoomed.width} × ${zoomed.height} px after ${ms(zoomed.ms)}`);
  await series("pan x20", () => call("panFrames", STEPS));
  await series("wheel x20", () => call("wheelFrames", STEPS));
  if (stopped) return console.log(log.join("\n"));
  for (const direction of [1, -1] as const) {
    const settle = await call("zoomSettle", direction);
    settles.push(settle.ms - COMMIT_WAIT_MS - REGION_WAIT_MS);
    workerRenders.push(await call("bareRender", settle.region, settle.width, settle.height));
  }
  await page.evaluate(() => (window as unknown as { __showBare: () => void }).__showBare());
  await series("bare pan", () => call("barePanFrames", STEPS));
  await series("bare wheel", () => call("bareWheelFrames", STEPS));

  for (const [name, values] of Object.entries(frames)) log.push(`  ${name} frames: p95 ${ms(p95(values))}, best ${ms(best(values))}`);
  const settleRatios = settles.map((settle, i) => settle / workerRenders[i]!);
  log.push(`  zoom settles less ${COMMIT_WAIT_MS + REGION_WAIT_MS} ms: ${settles.map(ms).join(", ")}; the worker alone: ${workerRenders.map(ms).join(", ")}`);
  console.log(log.join("\n"));

  const p95Of = (...names: string[]) => Math.max(...names.map((name) => p95(frames[name] ?? [Number.NaN])));
  const panP95 = p95Of("pan fitted", "pan x20");
  const wheelP95 = p95Of("wheel fitted", "wheel x20");
  const settleRatio = Math.max(...settleRatios);
  const lines = [
    `RESULT first-full-draw-vs-worker ${ratio(firstRatio)} 1.3 ${verdict(firstRatio <= 1.3)}`,
    `RESULT pan-frame-p95 ${ms(panP95)} ${FRAME_MS}ms ${verdict(panP95 <= FRAME_MS)}`,
    `RESULT wheel-zoom-frame-p95 ${ms(wheelP95)} ${FRAME_MS}ms ${verdict(wheelP95 <= FRAME_MS)}`,
    `RESULT zoom-settle-vs-worker-render ${ratio(settleRatio)} 1.2 ${verdict(settleRatio <= 1.2)}`,
  ];
  if (ENTITIES !== 2_000_000) return console.log(["[bench:floor-plan] a quick look, not the goals:", ...lines.map((line) => line.replace("RESULT", "  "))].join("\n"));
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 1_800_000);
