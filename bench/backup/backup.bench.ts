// The backup file of a large project in Chromium (page.ts measures itself): writing from the
// stored snapshots and blobs, reading and checking, and the full restore, beside JSON.stringify +
// SHA-256 of the same backup object and one bare IndexedDB put of the same document, all in this
// run. Ends with one RESULT line per goal.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import type { BackupBench } from "./page";

const SERIES = 3;
const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());

let server: StaticServer;
let browser: Browser;
let page: Page;

function ask<K extends keyof BackupBench>(name: K): Promise<BackupBench[K] extends () => Promise<infer R> ? R : never> {
  return page.evaluate(async (fn) => {
    const api = (await (window as unknown as { __backupBench: Promise<Record<string, () => Promise<unknown>>> }).__backupBench) as Record<string, () => Promise<unknown>>;
    return api[fn]!();
  }, name) as never;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const verdict = (met: boolean) => (met ? "met" : "short");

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
  page.on("pageerror", (error) => console.error("[bench:backup] page error:", error.message));
  await page.goto(server.url);
  const size = await page.evaluate(async () => (await (window as unknown as { __backupBench: Promise<BackupBench> }).__backupBench).size);

  const baseline: number[] = [];
  const writes: number[] = [];
  const reads: number[] = [];
  const restores: number[] = [];
  const restoreStalls: number[] = [];
  const putStalls: number[] = [];
  for (let i = 0; i < SERIES; i += 1) {
    baseline.push(await ask("baselineOnce"));
    writes.push(await ask("writeOnce"));
    reads.push(await ask("readOnce"));
    const restore = await ask("restoreOnce");
    restores.push(restore.ms);
    restoreStalls.push(restore.longestStallMs);
    putStalls.push((await ask("rawPutOnce")).longestStallMs);
  }
  const base = median(baseline);
  const writeRatio = median(writes) / base;
  const readRatio = median(reads) / base;
  const stallRatio = median(restoreStalls) / median(putStalls);
  console.log(
    [
      `[bench:backup] ${size.devices} devices, ${size.connections} cables, 3 snapshots, 100 attachments: ${(size.fileBytes / 1_048_576).toFixed(1)} MiB file; medians of ${SERIES}`,
      `  JSON.stringify + SHA-256:  ${base.toFixed(0)} ms`,
      `  write the backup:          ${median(writes).toFixed(0)} ms`,
      `  read and check:            ${median(reads).toFixed(0)} ms`,
      `  full restore:              ${median(restores).toFixed(0)} ms (longest stall ${median(restoreStalls).toFixed(0)} ms)`,
      `  bare IndexedDB put stall:  ${median(putStalls).toFixed(0)} ms`,
      `RESULT backup-write-ratio ${writeRatio.toFixed(2)} 2.00 ${verdict(writeRatio <= 2)}`,
      `RESULT backup-read-check-ratio ${readRatio.toFixed(2)} 2.50 ${verdict(readRatio <= 2.5)}`,
      `RESULT restore-stall-ratio ${stallRatio.toFixed(2)} 1.50 ${verdict(stallRatio <= 1.5)}`,
    ].join("\n"),
  );
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("project backup (Chromium)", () => {
  bench("measured in the set-up above", () => {}, { iterations: 1, warmupIterations: 0, time: 0 });
});
