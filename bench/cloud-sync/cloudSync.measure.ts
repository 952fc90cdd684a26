// One edit of a large linked project (5,000 devices, 20,000 cables) from "sync now" to synced,
// with the meta stored, in Chromium against the stand-in, beside one save_project_revision of the
// same document by the same client in the same run: 10 rounds of each, interleaved, medians. What
// the engine adds to the save (the document built, the patch, the mapping stored) must stay within
// a quarter of it. Also printed: the same edit left to the autosync, and one action moving every
// device. The goal is a RESULT line at the end (see ./run).
import { appendFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { newUser, PASSWORD, server } from "../../backend/tests/integration/harness";
import { launchBrowser, serveBuild, type StaticServer } from "../../e2e/harness";
import { parseSettings, settingsPath } from "../../vite.config";
import { readFileSync } from "node:fs";
import type { CloudSyncBench } from "./page";

const ROUNDS = 10;
const GOAL_RATIO = 1.25;
const here = fileURLToPath(new URL(".", import.meta.url));
const settings = parseSettings(readFileSync(settingsPath(), "utf8"), settingsPath());

let site: StaticServer;
let browser: Browser;
let page: Page;

type Step = "syncNowOnce" | "autosyncOnce" | "moveAllOnce" | "directSaveOnce";
const step = <K extends Step>(name: K) =>
  page.evaluate(async (fn) => {
    const bench = await (window as unknown as { __bench: Promise<CloudSyncBench> }).__bench;
    return bench[fn]() as unknown;
  }, name) as Promise<Awaited<ReturnType<CloudSyncBench[K]>>>;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

beforeAll(async () => {
  const user = await newUser("bench-cloud-sync");
  site = await serveBuild({
    root: here,
    configFile: false,
    logLevel: "error",
    define: {
      "import.meta.env.ZUNTA_VERSION": JSON.stringify(settings.version),
      "import.meta.env.ZUNTA_VENDOR_SITE": JSON.stringify(settings.vendorSite),
      "import.meta.env.ZUNTA_PRIVACY_MAIL": JSON.stringify(settings.privacyMail),
      "import.meta.env.ZUNTA_BACKEND_URL": JSON.stringify(server.apiUrl),
      "import.meta.env.ZUNTA_BACKEND_PUBLISHABLE_KEY": JSON.stringify(server.settings.publishableKey),
      "import.meta.env.ZUNTA_FILE_SERVICE_URL": JSON.stringify(server.fileUrl),
    },
  });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:cloud-sync] page error:", error.message));
  await page.goto(site.url);
  await page.evaluate(
    ([email, password]) => {
      const w = window as unknown as { __bench: Promise<CloudSyncBench>; __cloudSyncBench: (e: string, p: string) => Promise<CloudSyncBench> };
      w.__bench = w.__cloudSyncBench(email!, password!);
      return w.__bench.then(() => undefined);
    },
    [user.email, PASSWORD],
  );
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await site?.close();
});

it("syncs one edit of a large linked project", async () => {
  const size = await page.evaluate(async () => (await (window as unknown as { __bench: Promise<CloudSyncBench> }).__bench).size);
  // Warm-up of both paths.
  await step("syncNowOnce");
  await step("directSaveOnce");
  const engine: number[] = [];
  const direct: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    engine.push((await step("syncNowOnce")).ms);
    direct.push(await step("directSaveOnce"));
  }
  const autosync = [await step("autosyncOnce"), await step("autosyncOnce"), await step("autosyncOnce")];
  const moveAll = [await step("moveAllOnce"), await step("moveAllOnce"), await step("moveAllOnce")];
  const ratio = median(engine) / median(direct);
  console.log(
    [
      `[bench:cloud-sync] ${size.devices} devices, ${size.connections} cables, ${(size.bytes / 1_048_576).toFixed(1)} MiB of JSON; ${ROUNDS} rounds each, interleaved`,
      `  edit, sync now, synced with the meta stored: median ${median(engine).toFixed(0)} ms`,
      `  save_project_revision of the same document:  median ${median(direct).toFixed(0)} ms`,
      `  the same edit left to the autosync:          median ${median(autosync).toFixed(0)} ms (of which 2,500 ms wait)`,
      `  one action moving all ${size.devices} devices, sync now: median ${median(moveAll.map((m) => m.ms)).toFixed(0)} ms (${moveAll[0]!.operations} records in the patch)`,
    ].join("\n"),
  );
  const line = `RESULT cloud-sync-of-one-edit-vs-direct-save ${ratio.toFixed(2)}x <=${GOAL_RATIO}x ${ratio <= GOAL_RATIO ? "met" : "short"}\n`;
  if (process.env.ZUNTA_BENCH_RESULTS) appendFileSync(process.env.ZUNTA_BENCH_RESULTS, line);
  else console.log(line);
});
