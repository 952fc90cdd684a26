// Times of the cable schedule over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared. The
// goals are printed as RESULT lines at the end (see ./run).
import react from "@vitejs/plugin-react";
import { appendFileSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import type { ScheduleBench } from "./page";

const ROUNDS = Number(process.env.ZUNTA_BENCH_ROUNDS ?? 7);
const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());
const results: string[] = [];

let server: StaticServer;
let browser: Browser;
let page: Page;

function call(name: keyof ScheduleBench, ...args: unknown[]): Promise<number> {
  if (process.env.ZUNTA_BENCH_TRACE) console.log(`[bench:cable-schedule] ${name}`);
  return page.evaluate(
    async ([step, given]) => {
      const bench = (window as unknown as { __scheduleBench: Record<string, (...a: unknown[]) => Promise<number>> }).__scheduleBench;
      return (await bench[step]!(...given)) ?? 0;
    },
    [name, args] as const,
  );
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

function result(what: string, measured: number[], baseline: number[], goal: number): void {
  const ratio = median(measured) / median(baseline);
  console.log(`${what}: ${median(measured).toFixed(1)} ms against ${median(baseline).toFixed(1)} ms (${ratio.toFixed(2)}×)`);
  results.push(`RESULT ${what} ${ratio.toFixed(2)}x <=${goal}x ${ratio <= goal ? "met" : "short"}`);
}

beforeAll(async () => {
  // The product's build: React's production runtime, as the product ships.
  process.env.NODE_ENV = "production";
  server = await serveBuild({
    root: here,
    configFile: false,
    logLevel: "error",
    plugins: [react()],
    mode: "production",
    define: {
      "process.env.NODE_ENV": JSON.stringify("production"),
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
    },
  });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1500, height: 900 } });
  page.on("pageerror", (error) => console.error("[bench:cable-schedule] page error:", error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => (window as unknown as { __scheduleBench?: unknown }).__scheduleBench !== undefined, null, { timeout: 300_000 });
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.map((line) => `${line}\n`).join(""));
  else console.log(results.join("\n"));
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
  const size = await page.evaluate(() => (window as unknown as { __scheduleBench: ScheduleBench }).__scheduleBench.size);
  console.log(`[bench:cable-schedule] ${size.devices} devices, ${size.connections} cables, ${size.rows} rows; ${ROUNDS} rounds`);
  result("cable-schedule-first-render", first.measured, first.baseline, 1.5);
  result("cable-schedule-keystroke", keys.measured, keys.baseline, 2);
  result("cable-schedule-column-filter", filters.measured, filters.baseline, 2);
  result("cable-schedule-cell-edit", edits.measured, edits.baseline, 3);
  expect(results).toHaveLength(4);
});
