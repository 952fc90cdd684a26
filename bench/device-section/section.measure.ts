// Times of the placed device section over the generated large project in Chromium (./page.tsx),
// each against its baseline, measured in the same run with alternating rounds; medians compared.
// The goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { SectionBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 7);
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<SectionBench>;
const call: BenchPage<SectionBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<SectionBench>({ root: here, name: "device-section", global: "__sectionBench", viewport: { width: 1500, height: 900 }, trace: Boolean(process.env.ZUNTA_BENCH_TRACE) });
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures first render, label keystroke and destination change against their baselines", async () => {
  const first = { measured: [] as number[], baseline: [] as number[] };
  const keys = { measured: [] as number[], baseline: [] as number[] };
  const plans = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);

    await call("prepare");
    push(first.measured, await call("first"));
    push(keys.measured, await call("keystroke", "x"));
    await call("openReplace");
    push(plans.measured, await call("destination", i));

    await call("prepare");
    push(first.baseline, await call("baselineFirst"));
    push(keys.baseline, await call("baselineKeystroke", "x"));
    push(plans.baseline, await call("baselinePlan", i));
  }
  const size = await bench.read("size");
  console.log(`[bench:device-section] ${size.devices} devices, ${size.connections} cables, ${size.usedPorts} used ports on the switch; ${ROUNDS} rounds`);
  results.ratio("device-section-first-render", first.measured, first.baseline, 1.5);
  results.ratio("device-section-label-keystroke", keys.measured, keys.baseline, 2);
  results.ratio("device-section-destination-plan", plans.measured, plans.baseline, 1.5);
  expect(results.lines).toHaveLength(3);
});
