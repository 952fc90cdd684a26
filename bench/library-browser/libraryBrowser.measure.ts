// The library list and the library backup in Chromium (./page.tsx) over 5,000 custom types plus the
// built-in ones, each against its baseline measured in the same run with alternating rounds:
// medians compared (the keystroke's 95th percentile printed too). The goals are RESULT lines at the
// end (see ./run).
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, it } from "vitest";
import { benchResults, median, openBenchPage, type BenchPage } from "../../e2e/benchPage";
import type { BrowserBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 7);
const here = fileURLToPath(new URL(".", import.meta.url));
const results = benchResults();

const QUERIES = ["", "dispositivo", "sala", "marca 3", "m-12", "pn-4", "regia 7", "nessuno"];
// Typed one character at a time, then cleared: each step changes what the list shows.
const TYPED = ["1", "12", "123", "1234", "", "s", "sa", "sal", "sala", "sala 2", "", "m", "ma", "marca", "marca 1", "marca 17", "", "r", "re", "reg", "regi", "regia", ""];

let bench: BenchPage<BrowserBench>;
const call: BenchPage<BrowserBench>["call"] = (step, ...args) => bench.call(step, ...args);
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)]!;

beforeAll(async () => {
  bench = await openBenchPage<BrowserBench>({ root: here, name: "library-browser", global: "__libraryBrowserBench", viewport: { width: 1280, height: 900 }, trace: Boolean(process.env.ZUNTA_BENCH_TRACE) });
}, 600_000);

afterAll(async () => {
  await bench?.close();
  results.write();
});

it("measures the search, a keystroke, the export and the restore against their baselines", async () => {
  const size = await bench.read("size");
  console.log(`[bench:library-browser] ${size.custom} custom types + ${size.builtIn} built-in (DEVICE_LIBRARY) = ${size.rows} rows; ${ROUNDS} rounds`);
  expect(size.rows).toBe(size.custom + size.builtIn);

  const search = { measured: [] as number[], baseline: [] as number[] };
  const keys = { measured: [] as number[], baseline: [] as number[] };
  const exported = { measured: [] as number[], baseline: [] as number[] };
  const restored = { measured: [] as number[], baseline: [] as number[] };
  // One round of each to warm up, left out of the figures.
  for (let round = 0; round <= ROUNDS; round += 1) {
    const keep = round > 0;
    const push = (list: number[], value: number) => keep && list.push(value);
    push(search.measured, await call("search", QUERIES, 5));
    push(search.baseline, await call("plainFilter", QUERIES, 5));
    for (const query of TYPED) {
      push(keys.measured, await call("keystroke", query));
      push(keys.baseline, await call("baselineKeystroke", query));
    }
    push(exported.measured, await call("exportPlain"));
    push(exported.baseline, await call("baselineExport"));
    push(restored.measured, await call("restore"));
    push(restored.baseline, await call("baselineRestore"));
  }
  results.ratio("library-search-vs-plain-filter", search.measured, search.baseline, 2);
  results.ratio("library-keystroke-until-painted-vs-filter-and-render", keys.measured, keys.baseline, 2);
  console.log(`  keystroke p95: ${p95(keys.measured).toFixed(1)} ms against ${p95(keys.baseline).toFixed(1)} ms (median ${median(keys.measured).toFixed(1)} ms)`);
  results.ratio("library-export-without-photos-vs-stringify", exported.measured, exported.baseline, 2);
  results.ratio("library-restore-until-stored-vs-parse-and-putMany", restored.measured, restored.baseline, 1.5);
  expect(results.lines).toHaveLength(4);
});
