// Times of the I/O mapping view over the generated large project in Chromium (./page.tsx), each
// against its baseline, measured in the same run with alternating rounds; medians compared. The
// goals are printed as RESULT lines at the end (see ./run).
import react from "@vitejs/plugin-react";
import { appendFileSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import type { IoBench } from "./page";

const ROUNDS = 5;
const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());
const results: string[] = [];

let server: StaticServer;
let browser: Browser;
let page: Page;

function call(name: keyof IoBench, ...args: unknown[]): Promise<number> {
  return page.evaluate(
    async ([step, given]) => {
      const bench = (window as unknown as { __ioBench: Record<string, (...a: unknown[]) => Promise<number>> }).__ioBench;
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
  page.on("pageerror", (error) => console.error("[bench:io-mapping] page error:", error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => (window as unknown as { __ioBench?: unknown }).__ioBench !== undefined, null, { timeout: 300_000 });
  const size = await page.evaluate(() => (window as unknown as { __ioBench: IoBench }).__ioBench.size);
  console.log(`[bench:io-mapping] ${size.devices} devices, ${size.connections} cables; ${ROUNDS} rounds`);
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  const file = process.env.ZUNTA_BENCH_RESULTS;
  if (file) appendFileSync(file, results.map((line) => `${line}\n`).join(""));
  else console.log(results.join("\n"));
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
  const size = await page.evaluate(() => (window as unknown as { __ioBench: IoBench }).__ioBench.size);
  console.log(`[bench:io-mapping] ${size.switches} switches listed`);
  result("io-mapping-first-render", first.measured, first.baseline, 3);
  result("io-mapping-picker", picker.measured, picker.baseline, 2);
  expect(results).toHaveLength(2);
});
