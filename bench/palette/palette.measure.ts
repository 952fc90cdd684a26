// Times of the project palette over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared, the
// keystroke's 95th percentile printed. The goals are printed as RESULT lines at the end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { PaletteBench } from "./page";

// Knobs for a shorter run; the project's size stays the same.
const ROUNDS = Number(process.env.ZUNTA_PALETTE_ROUNDS ?? 7);
// Each query typed as the user types it, one more character per keystroke.
const QUERIES = (process.env.ZUNTA_PALETTE_QUERIES ?? "dev,rack 1,p1z1-,problema 2,zona 3").split(",");
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

let bench: BenchPage<PaletteBench>;
const call: BenchPage<PaletteBench>["call"] = (step, ...args) => bench.call(step, ...args);

const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;

beforeAll(async () => {
  bench = await openBenchPage<PaletteBench>({ root: here, name: "palette", global: "__paletteBench" });
  const size = await bench.read("size");
  console.log(`[bench:palette] ${size.devices} devices, ${size.connections} cables, ${size.issues} issues, ${size.kits} kits; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures opening and keystrokes against their baselines", async () => {
  const opening = { measured: [] as number[], baseline: [] as number[] };
  const keys = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let i = 0; i <= ROUNDS; i += 1) {
    const keep = i > 0;
    const started = performance.now();
    await call("prepare");
    const opened = await call("open");
    const typed: number[] = [];
    for (const query of QUERIES) for (let n = 1; n <= query.length; n += 1) typed.push(await call("keystroke", query.slice(0, n)));
    await call("prepare");
    const base = await call("baselineOpen");
    const baseTyped: number[] = [];
    for (const query of QUERIES) for (let n = 1; n <= query.length; n += 1) baseTyped.push(await call("baselineKeystroke", query.slice(0, n)));
    console.log(`[bench:palette] round ${i}${keep ? "" : " (warm-up)"}: ${((performance.now() - started) / 1000).toFixed(1)} s; opening ${opened.toFixed(0)} ms (baseline ${base.toFixed(0)} ms)`);
    if (!keep) continue;
    opening.measured.push(opened);
    opening.baseline.push(base);
    keys.measured.push(...typed);
    keys.baseline.push(...baseTyped);
  }
  console.log(`palette keystroke p95: ${p95(keys.measured).toFixed(1)} ms (baseline ${p95(keys.baseline).toFixed(1)} ms)`);
  results.ratio("palette-keystroke", keys.measured, keys.baseline, 2);
  results.ratio("palette-opening", opening.measured, opening.baseline, 1.5);
  expect(results.lines).toHaveLength(2);
});
