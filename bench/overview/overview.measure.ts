// Times of the project overview over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared. The
// goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { OverviewBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 7);
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<OverviewBench>;
const call: BenchPage<OverviewBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<OverviewBench>({ root: here, name: "overview", global: "__overviewBench", viewport: { width: 1500, height: 900 }, trace: Boolean(process.env.ZUNTA_BENCH_TRACE) });
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures first render and a keystroke in the project name against their baselines", async () => {
  const first = { measured: [] as number[], baseline: [] as number[] };
  const keys = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);

    await call("prepare");
    push(first.measured, await call("first"));
    push(keys.measured, await call("keystroke", "x"));

    await call("prepare");
    push(first.baseline, await call("baselineFirst"));
    await call("prepare");
    await call("prepareBaselineKeystroke");
    push(keys.baseline, await call("baselineKeystroke", "x"));
  }
  const size = await bench.read("size");
  console.log(`[bench:overview] ${size.devices} devices, ${size.connections} cables, ${size.rows} finding rows; ${ROUNDS} rounds`);
  results.ratio("overview-first-render", first.measured, first.baseline, 1.5);
  results.ratio("overview-title-keystroke", keys.measured, keys.baseline, 2);
  expect(results.lines).toHaveLength(2);
});
