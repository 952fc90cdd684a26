// One edit of a large linked project (5,000 devices, 20,000 cables) from "sync now" to synced,
// with the meta stored, in Chromium against the stand-in, beside one save_project_revision of the
// same document by the same client in the same run: 10 rounds of each, interleaved, medians. What
// the engine adds to the save (the document built, the patch, the mapping stored) must stay within
// a quarter of it. Also printed: the same edit left to the autosync, and one action moving every
// device. The goal is a RESULT line at the end (see ./run).
import { appendFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { newUser, PASSWORD, server } from "../../backend/tests/integration/harness";
import { median, openStandInBenchPage } from "../../e2e/benchPage";
import type { CloudSyncBench } from "./page";

const ROUNDS = 10;
const GOAL_RATIO = 1.25;
const here = fileURLToPath(new URL(".", import.meta.url));

let bench: Awaited<ReturnType<typeof openStandInBenchPage>> | undefined;
let page: Page;

type Step = "syncNowOnce" | "autosyncOnce" | "moveAllOnce" | "directSaveOnce";
const step = <K extends Step>(name: K) =>
  page.evaluate(async (fn) => {
    const bench = await (window as unknown as { __bench: Promise<CloudSyncBench> }).__bench;
    return bench[fn]() as unknown;
  }, name) as Promise<Awaited<ReturnType<CloudSyncBench[K]>>>;

beforeAll(async () => {
  const user = await newUser("bench-cloud-sync");
  bench = await openStandInBenchPage({ root: here, name: "cloud-sync", target: server });
  page = bench.page;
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
  await bench?.close();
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
