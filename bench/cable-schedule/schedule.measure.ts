// Times of the cable schedule over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared. The
// goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { ScheduleBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 7);
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<ScheduleBench>;
const call: BenchPage<ScheduleBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<ScheduleBench>({ root: here, name: "cable-schedule", global: "__scheduleBench", viewport: { width: 1500, height: 900 }, trace: Boolean(process.env.ZUNTA_BENCH_TRACE) });
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures first render, keystroke, column filter and cell edit against their baselines", async () => {
  const first = { measured: [] as number[], baseline: [] as number[] };
  const keys = { measured: [] as number[], baseline: [] as number[] };
  const filters = { measured: [] as number[], baseline: [] as number[] };
  const edits = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);

    await call("prepare");
    push(first.measured, await call("first"));
    await call("openFilter");
    push(filters.measured, await call("filter"));
    push(keys.measured, await call("keystroke", "7"));
    await call("prepare");
    await call("first");
    await call("openFirst");
    push(edits.measured, await call("edit", `BENCH-${i}`));

    await call("prepare");
    push(first.baseline, await call("baselineFirst"));
    push(filters.baseline, await call("baselineFilter"));
    push(keys.baseline, await call("baselineKeystroke", "7"));
    push(edits.baseline, await call("baselineEdit", `BENCH-${i}`));
  }
  const size = await bench.read("size");
  console.log(`[bench:cable-schedule] ${size.devices} devices, ${size.connections} cables, ${size.rows} rows; ${ROUNDS} rounds`);
  results.ratio("cable-schedule-first-render", first.measured, first.baseline, 1.5);
  results.ratio("cable-schedule-keystroke", keys.measured, keys.baseline, 2);
  results.ratio("cable-schedule-column-filter", filters.measured, filters.baseline, 2);
  results.ratio("cable-schedule-cell-edit", edits.measured, edits.baseline, 3);
  expect(results.lines).toHaveLength(4);
});
