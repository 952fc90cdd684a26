// Times of the commissioning, network and field views over the generated large project in
// Chromium (./page.tsx), each against its baseline, measured in the same run with
// alternating rounds; medians compared. The goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { FieldBench } from "./page";

const ROUNDS = 7;
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<FieldBench>;
const call: BenchPage<FieldBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<FieldBench>({ root: here, name: "field-views", global: "__fieldBench" });
  const size = await bench.read("size");
  console.log(`[bench:field-views] ${size.devices} devices, ${size.connections} cables, ${size.interfaces} interfaces, ${size.issues} issues; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures first render, keystroke and stage tap against their baselines", async () => {
  const first = { commissioning: [] as number[], plan: [] as number[], baseCommissioning: [] as number[], basePlan: [] as number[] };
  const keys = { commissioning: [] as number[], plan: [] as number[], baseCommissioning: [] as number[], basePlan: [] as number[] };
  const taps = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);

    await call("prepare");
    push(first.commissioning, await call("commissioningFirst"));
    push(keys.commissioning, await call("keystroke", "7"));
    push(first.baseCommissioning, await call("baselineCommissioningFirst"));
    push(keys.baseCommissioning, await call("baselineKeystroke", "7"));

    await call("prepare");
    push(first.plan, await call("planFirst"));
    push(keys.plan, await call("keystroke", "7"));
    push(first.basePlan, await call("baselinePlanFirst"));
    push(keys.basePlan, await call("baselineKeystroke", "7"));

    await call("prepare");
    await call("showCable", i);
    push(taps.measured, await call("tap"));
    push(taps.baseline, await call("baselineTap", i));
  }
  results.ratio("commissioning-devices-first-render", first.commissioning, first.baseCommissioning, 1.5);
  results.ratio("commissioning-devices-keystroke", keys.commissioning, keys.baseCommissioning, 2);
  results.ratio("ip-plan-first-render", first.plan, first.basePlan, 1.5);
  results.ratio("ip-plan-keystroke", keys.plan, keys.basePlan, 2);
  results.ratio("field-cable-stage-tap", taps.measured, taps.baseline, 1.5);
  expect(results.lines).toHaveLength(5);
});
