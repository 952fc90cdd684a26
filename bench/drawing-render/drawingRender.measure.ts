// The geometry render worker in Chromium on 2,000,000 seeded lines, arcs and polylines on 40
// layers, measured in the page (BenchApp.tsx) beside a bare worker doing the same work from the
// same packed arrays without checkpoints, in the same run: `init` to `ready`, renders of the fitted
// view and of one zoomed 20 times; then a fitted render superseded mid-draw and hit tests sent
// mid-render. The goals are RESULT lines at the end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { RenderBench } from "./BenchApp";

const ENTITIES = 2_000_000;
const FRAME_MS = 16.7;

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof RenderBench>(name: K, ...args: Parameters<RenderBench[K]>) =>
  page.evaluate(
    ([method, given]) => (window as unknown as { __renderBench: Record<string, (...a: unknown[]) => unknown> }).__renderBench[method as string]!(...(given as unknown[])) as Promise<unknown>,
    [name, args] as const,
  ) as ReturnType<RenderBench[K]>;

const ms = (value: number) => `${value.toFixed(value < 1 ? 3 : 1)}ms`;
const ratio = (value: number) => value.toFixed(2);
const verdict = (ok: boolean) => (ok ? "met" : "short");
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)]!;
const best = (values: number[]) => Math.min(...values);

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/drawing-render/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:drawing-render] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("render-bench").waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("draws 2,000,000 entities in its worker about as fast as a bare worker, and gives way quickly", async () => {
  expect(await call("prepare", ENTITIES)).toBe(ENTITIES);
  const log = [`[bench:drawing-render] ${ENTITIES} entities on 40 layers`, `  machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}`];

  // Alternating; the quickest of each is kept. A fitted render of every entity takes seconds, so
  // the rounds are few.
  const inits: Record<"ours" | "bare", number[]> = { ours: [], bare: [] };
  for (let round = 0; round < 3; round += 1) {
    inits.bare.push(await call("init", "bare"));
    inits.ours.push(await call("init", "ours"));
  }
  const renders: Record<string, number[]> = {};
  const counts: Record<string, number | null> = {};
  for (const region of ["fitted", "x20"] as const) {
    for (let round = 0; round < 3; round += 1) {
      for (const side of ["bare", "ours"] as const) {
        const run = await call("render", side, region);
        (renders[`${side} ${region}`] ??= []).push(run.ms);
        if (side === "ours") counts[region] = run.entityCount;
      }
    }
  }
  const latencies: number[] = [];
  const pageLatencies: number[] = [];
  const stages = new Map<string, number>();
  for (let round = 0; round < 10; round += 1) {
    const run = await call("superseded", 20 + (round % 5) * 15);
    latencies.push(run.latencyMs);
    pageLatencies.push(run.pageMs);
    stages.set(run.stage, (stages.get(run.stage) ?? 0) + 1);
  }
  const hits: number[] = [];
  for (let round = 0; round < 20; round += 1) hits.push(await call("hitMidRender", 10 + (round % 8) * 10));
  const idleHits: number[] = [];
  for (let round = 0; round < 20; round += 1) idleHits.push(await call("hitIdle"));

  const initRatio = best(inits.ours) / best(inits.bare);
  const fittedRatio = best(renders["ours fitted"]!) / best(renders["bare fitted"]!);
  const zoomedRatio = best(renders["ours x20"]!) / best(renders["bare x20"]!);
  log.push(
    `  init to ready: ours ${ms(best(inits.ours))}, bare ${ms(best(inits.bare))}`,
    `  fitted render (${counts.fitted} queried): ours ${ms(best(renders["ours fitted"]!))}, bare ${ms(best(renders["bare fitted"]!))}`,
    `  ×20 render (${counts.x20} queried): ours ${ms(best(renders["ours x20"]!))}, bare ${ms(best(renders["bare x20"]!))}`,
    // The worker's latency counts from when it reads the newer request; the page side from when it was sent.
    `  superseded renders: cancellation latency p95 ${ms(p95(latencies))} (page side ${ms(p95(pageLatencies))}), stages ${[...stages].map(([stage, n]) => `${stage} ${n}`).join(", ")}`,
    `  hit tests mid-render: answer p95 ${ms(p95(hits))}; to the idle worker p95 ${ms(p95(idleHits))}`,
  );
  console.log(log.join("\n"));
  const renderRatio = Math.max(fittedRatio, zoomedRatio);
  const lines = [
    `RESULT init-vs-bare-worker ${ratio(initRatio)} 1.3 ${verdict(initRatio <= 1.3)}`,
    `RESULT renders-vs-bare-worker ${ratio(renderRatio)} 1.3 ${verdict(renderRatio <= 1.3)}`,
    `RESULT cancellation-latency-p95 ${ms(p95(latencies))} ${FRAME_MS}ms ${verdict(p95(latencies) <= FRAME_MS)}`,
    `RESULT hit-answer-mid-render-p95 ${ms(p95(hits))} ${FRAME_MS}ms ${verdict(p95(hits) <= FRAME_MS)}`,
  ];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 1_800_000);
