// Times of the commissioning, network and field views over the generated large project in
// Chromium (./page.tsx), each against its baseline, measured in the same run with
// alternating rounds; medians compared. The goals are printed as RESULT lines at the end (see ./run).
import react from "@vitejs/plugin-react";
import { appendFileSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import type { FieldBench } from "./page";

const ROUNDS = 7;
const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());
const results: string[] = [];

let server: StaticServer;
let browser: Browser;
let page: Page;

function call(name: keyof FieldBench, ...args: unknown[]): Promise<number> {
  return page.evaluate(
    async ([step, given]) => {
      const bench = (window as unknown as { __fieldBench: Record<string, (...a: unknown[]) => Promise<number>> }).__fieldBench;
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
  // The product's build: React's production runtime and the JSX transform that goes with it
  // (the plugin reads the mode from here; Vitest sets "test").
  process.env.NODE_ENV = "production";
  server = await serveBuild({
    root: here,
    configFile: false,
    logLevel: "error",
    plugins: [react()],
    mode: "production",
    define: {
      // A production build of React, as the product ships, whatever mode Vitest runs in.
      "process.env.NODE_ENV": JSON.stringify("production"),
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
    },
  });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on("pageerror", (error) => console.error("[bench:field-views] page error:", error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => (window as unknown as { __fieldBench?: unknown }).__fieldBench !== undefined, null, { timeout: 300_000 });
  const size = await page.evaluate(() => (window as unknown as { __fieldBench: FieldBench }).__fieldBench.size);
  console.log(`[bench:field-views] ${size.devices} devices, ${size.connections} cables, ${size.interfaces} interfaces, ${size.issues} issues; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.map((line) => `${line}\n`).join(""));
  else console.log(results.join("\n"));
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
  result("commissioning-devices-first-render", first.commissioning, first.baseCommissioning, 1.5);
  result("commissioning-devices-keystroke", keys.commissioning, keys.baseCommissioning, 2);
  result("ip-plan-first-render", first.plan, first.basePlan, 1.5);
  result("ip-plan-keystroke", keys.plan, keys.basePlan, 2);
  result("field-cable-stage-tap", taps.measured, taps.baseline, 1.5);
  expect(results).toHaveLength(5);
});
