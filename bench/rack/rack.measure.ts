// Times of the rack layout view and the equipment schedule over the generated large project with
// 40 full racks in Chromium (./page.tsx), each against its baseline, measured in the same run with
// alternating rounds; medians compared. The goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { RackBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 5);
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<RackBench>;
const call: BenchPage<RackBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<RackBench>({ root: here, name: "rack", global: "__rackBench" });
  const size = await bench.read("size");
  console.log(`[bench:rack] ${size.devices} devices, ${size.connections} cables, ${size.racks} racks holding ${size.racked} devices; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures the rack view's first render, a drop and the schedule against their baselines", async () => {
  const first = { measured: [] as number[], baseline: [] as number[] };
  const drop = { measured: [] as number[], baseline: [] as number[] };
  const schedule = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);
    await call("prepare");
    push(first.measured, await call("rackFirst"));
    push(first.baseline, await call("baselineRackFirst"));
    push(drop.measured, await call("drop"));
    push(drop.baseline, await call("baselineDrop"));
    await call("prepare");
    push(schedule.measured, await call("scheduleFirst"));
    push(schedule.baseline, await call("baselineSchedule"));
  }
  results.ratio("rack-layout-first-render", first.measured, first.baseline, 3);
  results.ratio("rack-drop", drop.measured, drop.baseline, 2);
  results.ratio("equipment-schedule-all-rows", schedule.measured, schedule.baseline, 2);
  expect(results.lines).toHaveLength(3);
});
