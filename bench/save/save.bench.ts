// Time from an edit of a large project (5,000 devices, 20,000 cables) to its stored record in
// Chromium's IndexedDB, the scheduler's 400 ms wait left out, beside a raw put of the same
// document in the same run. The page (page.ts) measures itself; before the timed runs one measured
// series prints the parts of a save. Node has no IndexedDB and an emulation says nothing of the
// browser's, hence the real browser.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import type { SaveBench, SaveTiming } from "./page";

const SERIES = 15;

const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());

let server: StaticServer;
let browser: Browser;
let page: Page;

const saveOnce = () => page.evaluate(async () => (await (window as unknown as { __saveBench: Promise<SaveBench> }).__saveBench).saveOnce());
const rawPutOnce = () => page.evaluate(async () => (await (window as unknown as { __saveBench: Promise<SaveBench> }).__saveBench).rawPutOnce());

function summary(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms`;
}

beforeAll(async () => {
  server = await serveBuild({
    root: here,
    configFile: false,
    logLevel: "error",
    define: {
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
    },
  });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:save] page error:", error.message));
  await page.goto(server.url);
  const size = await page.evaluate(async () => (await (window as unknown as { __saveBench: Promise<SaveBench> }).__saveBench).size);

  // Warm up both paths, then one measured series each, alternating so both meet the same disk.
  await saveOnce();
  await rawPutOnce();
  const saves: SaveTiming[] = [];
  const raws: number[] = [];
  for (let i = 0; i < SERIES; i += 1) {
    saves.push(await saveOnce());
    raws.push(await rawPutOnce());
  }
  const part = (key: keyof SaveTiming) => summary(saves.map((timing) => timing[key]));
  console.log(
    [
      `[bench:save] ${size.devices} devices, ${size.connections} cables, ${(size.bytes / 1_048_576).toFixed(1)} MiB of JSON; ${SERIES} saves`,
      `  edit to stored record: ${part("totalMs")}`,
      `    dispatch:            ${part("dispatchMs")}`,
      `    build:               ${part("flushMs")}`,
      `    copy and commit:     ${part("writeMs")}`,
      `  raw IndexedDB put:     ${summary(raws)}`,
    ].join("\n"),
  );
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("local save of a large project (Chromium)", () => {
  const options = { iterations: 10, warmupIterations: 1, time: 0 };
  bench("edit to stored record through the scheduler", async () => void (await saveOnce()), options);
  bench("raw IndexedDB put of the same document", async () => void (await rawPutOnce()), options);
});
