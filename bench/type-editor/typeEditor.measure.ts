// The type editor in Chromium (BenchApp.tsx): the usage scan of one port deletion over 40 stored
// projects of bench/model's generator against listing and loading the same projects; "+ Aggiungi
// porta" and a side change on a 400-port type in the project's type panel, until painted, against
// the same library write plus a plain list of the same rows. Baselines run in the same page and
// the same run; the goals are RESULT lines at the end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { TypeEditorBench } from "./BenchApp";

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof TypeEditorBench>(name: K, ...args: Parameters<TypeEditorBench[K]>) =>
  (console.log(`[bench:type-editor] ${name}`), page).evaluate(
    ([method, given]) => (window as unknown as { __typeEditorBench: Record<string, (...a: unknown[]) => Promise<number>> }).__typeEditorBench[method as string]!(...(given as unknown[])),
    [name, args] as const,
  );

const ms = (value: number) => `${value.toFixed(2)}ms`;
const verdict = (ok: boolean) => (ok ? "met" : "short");
const best = (values: number[]) => Math.min(...values);

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/type-editor/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1500, height: 950 } });
  page.on("pageerror", (error) => console.error("[bench:type-editor] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("type-editor-bench").waitFor();
  await page.locator('[data-role="device-type-editor"]').waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("scans a port's usage and edits a 400-port list within their goals", async () => {
  const seeded = await call("seed", 40);
  console.log(`[bench:type-editor] 40 projects stored in ${ms(seeded)}`);
  await call("listAndLoad", 1);
  await call("scan", 1);
  const loads: number[] = [];
  const scans: number[] = [];
  for (let round = 0; round < 3; round += 1) {
    loads.push(await call("listAndLoad", 1));
    scans.push(await call("scan", 1));
  }

  await call("writeAndList", 5);
  await call("addPort", 3);
  const writes: number[] = [];
  const adds: number[] = [];
  const sides: number[] = [];
  for (let round = 0; round < 3; round += 1) {
    writes.push(await call("writeAndList", 10));
    adds.push(await call("addPort", 10));
    sides.push(await call("changeSide", 10));
  }
  const scanRatio = best(scans) / best(loads);
  const addRatio = best(adds) / best(writes);
  const sideRatio = best(sides) / best(writes);
  console.log(
    [
      `[bench:type-editor] machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}`,
      `  usage scan ${ms(best(scans))}; list and load ${ms(best(loads))}`,
      `  add port ${ms(best(adds))}, side change ${ms(best(sides))}; library write and plain list ${ms(best(writes))}`,
    ].join("\n"),
  );
  const lines = [
    `RESULT usage-scan-vs-list-and-load ${scanRatio.toFixed(2)} 1.2 ${verdict(scanRatio <= 1.2)}`,
    `RESULT add-port-vs-write-and-list ${addRatio.toFixed(2)} 2 ${verdict(addRatio <= 2)}`,
    `RESULT side-change-vs-write-and-list ${sideRatio.toFixed(2)} 2 ${verdict(sideRatio <= 2)}`,
  ];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 1_800_000);
