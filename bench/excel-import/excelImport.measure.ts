// The Excel import of 20,000 device rows (400 zones, 300 codes, written by ExcelJS) in Chromium
// against the stand-in, each step beside ExcelJS loading the same bytes alone in the same run:
// reading to the preview, and the whole import until the project is stored and its new types
// recorded. Three rounds, medians. Also printed: how long the 200,001-row file and an archive
// inflating past the bound take to be refused. Ends with the RESULT lines (see ./run).
import { appendFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import ExcelJS from "exceljs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { newUser, PASSWORD, server } from "../../backend/tests/integration/harness";
import { median, openStandInBenchPage } from "../../e2e/benchPage";
import { inflatingArchive } from "../../src/utils/testing/inflatingArchive";
import type { ExcelImportBench } from "./page";

const ROUNDS = 3;
const GOALS = { preview: 1.2, whole: 1.6 };
const SIZE = { rows: 20_000, zones: 400, codes: 300 };
const here = fileURLToPath(new URL(".", import.meta.url));

let bench: Awaited<ReturnType<typeof openStandInBenchPage>> | undefined;
let page: Page;

type Step = keyof ExcelImportBench;
const step = <K extends Step>(name: K, ...args: Parameters<ExcelImportBench[K]>) =>
  page.evaluate(
    async ([fn, given]) => {
      const bench = await (window as unknown as { __bench: Promise<Record<string, (...a: unknown[]) => unknown>> }).__bench;
      return bench[fn]!(...given);
    },
    [name, args] as [string, unknown[]],
  ) as Promise<Awaited<ReturnType<ExcelImportBench[K]>>>;


async function standardWorkbook(rows: number, fill: boolean): Promise<string> {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet("Dispositivi");
  sheet.addRow(["Codice prodotto", "Zona", "Piano", "Codice zona", "Codice univoco", "Descrizione", "Marca"]);
  for (let index = 0; index < rows; index += 1) {
    const zone = index % SIZE.zones;
    sheet.addRow(fill ? [`BENCH-${index % SIZE.codes}`, `Zona ${zone}`, `Piano ${zone % 20}`, `Z${zone}`, `DEV-${index}`, `Dispositivo ${index}`, "Marca"] : [`C${index % 7}`]);
  }
  return Buffer.from((await workbook.xlsx.writeBuffer())).toString("base64");
}

beforeAll(async () => {
  const user = await newUser("bench-excel-import");
  bench = await openStandInBenchPage({ root: here, name: "excel-import", target: server });
  page = bench.page;
  await page.evaluate(
    ([email, password]) => {
      const w = window as unknown as { __bench: Promise<ExcelImportBench>; __excelImportBench: (e: string, p: string) => Promise<ExcelImportBench> };
      w.__bench = w.__excelImportBench(email!, password!);
      return w.__bench.then(() => undefined);
    },
    [user.email, PASSWORD],
  );
}, 600_000);

afterAll(async () => {
  await bench?.close();
});

it("imports a large standard workbook", async () => {
  const file = await standardWorkbook(SIZE.rows, true);
  // Warm-up: ExcelJS's chunk and the page's modules.
  await step("excelJsLoad", file);
  await step("toPreview", file);
  const load: number[] = [];
  const preview: number[] = [];
  const whole: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    load.push((await step("excelJsLoad", file)).ms);
    const read = await step("toPreview", file);
    if (read.devices !== SIZE.rows || read.newTypes !== SIZE.codes) throw new Error(`unexpected plan: ${JSON.stringify(read)}`);
    preview.push(read.ms);
    const imported = await step("wholeImport", file, `Bench ${round}`);
    if (imported.devices !== SIZE.rows || imported.recorded !== SIZE.codes) throw new Error(`unexpected import: ${JSON.stringify(imported)}`);
    whole.push(imported.ms);
  }
  const tooMany = await step("refusal", await standardWorkbook(200_001, false));
  const bomb = await step("refusal", Buffer.from(inflatingArchive()).toString("base64"));
  for (const refused of [tooMany, bomb]) {
    if (!refused.message.startsWith("Impossibile leggere il file")) throw new Error(`not refused: ${refused.message}`);
  }

  const ratios = { preview: median(preview) / median(load), whole: median(whole) / median(load) };
  console.log(
    [
      `[bench:excel-import] ${SIZE.rows} device rows, ${SIZE.zones} zones, ${SIZE.codes} codes; ${ROUNDS} rounds each, medians`,
      `  ExcelJS loading the same bytes alone:          ${median(load).toFixed(0)} ms`,
      `  to the preview:                                ${median(preview).toFixed(0)} ms`,
      `  whole import until stored, new types recorded: ${median(whole).toFixed(0)} ms`,
      `  200,001 device rows refused after:             ${tooMany.ms.toFixed(0)} ms`,
      `  archive inflating past the bound refused after: ${bomb.ms.toFixed(0)} ms`,
    ].join("\n"),
  );
  const lines = [
    `RESULT excel-import-preview-vs-exceljs-load ${ratios.preview.toFixed(2)}x <=${GOALS.preview}x ${ratios.preview <= GOALS.preview ? "met" : "short"}\n`,
    `RESULT excel-import-whole-vs-exceljs-load ${ratios.whole.toFixed(2)}x <=${GOALS.whole}x ${ratios.whole <= GOALS.whole ? "met" : "short"}\n`,
  ];
  for (const line of lines) {
    if (process.env.ZUNTA_BENCH_RESULTS) appendFileSync(process.env.ZUNTA_BENCH_RESULTS, line);
    else console.log(line);
  }
});
