// Times of the I/O mapping view over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared. The
// goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { IoBench } from "./page";

const ROUNDS = 5;
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<IoBench>;
const call: BenchPage<IoBench>["call"] = (step, ...args) => bench.call(step, ...args);

beforeAll(async () => {
  bench = await openBenchPage<IoBench>({ root: here, name: "io-mapping", global: "__ioBench" });
  const size = await bench.read("size");
  console.log(`[bench:io-mapping] ${size.devices} devices, ${size.connections} cables; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures the view's first render and the picker against their baselines", async () => {
  const first = { measured: [] as number[], baseline: [] as number[] };
  const picker = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const push = (list: number[], value: number) => keep && list.push(value);
    await call("prepare");
    push(first.measured, await call("first"));
    push(first.baseline, await call("baselineFirst"));
    push(picker.measured, await call("picker"));
    push(picker.baseline, await call("baselinePicker"));
  }
  const size = await bench.read("size");
  console.log(`[bench:io-mapping] ${size.switches} switches listed`);
  results.ratio("io-mapping-first-render", first.measured, first.baseline, 3);
  results.ratio("io-mapping-picker", picker.measured, picker.baseline, 2);
  expect(results.lines).toHaveLength(2);
});
