// The PDF pipeline in Chromium against the libraries called directly: 100 captured A3 pages (a
// table and one SVG island) against html2canvas-pro, addImage and svg2pdf on the same mounted
// pages, 300 vector furniture pages against jsPDF drawing the same primitives, and the time from a
// cancel to the export's end. The page (BenchApp.tsx) measures itself; the RESULT lines go to the
// file the run script prints last.
import { writeFileSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { PdfBench } from "./BenchApp";

const CAPTURED = 100;
const VECTOR = 300;

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof PdfBench>(name: K, ...args: Parameters<PdfBench[K]>) =>
  page.evaluate(
    ([method, given]) => ((window as unknown as { __pdfBench: Record<string, (...a: unknown[]) => unknown> }).__pdfBench[method as string]!(...(given as unknown[])) as Promise<unknown>),
    [name, args] as const,
  ) as ReturnType<PdfBench[K]>;

const verdict = (ok: boolean) => (ok ? "met" : "short");

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/pdf/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:pdf] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("pdf-bench").waitFor();

  // Warm both paths once (fonts read, libraries compiled), then measure each.
  await call("capturedPipeline", 2);
  await call("capturedBaseline", 2);
  await call("vectorPipeline", 5);
  await call("vectorBaseline", 5);
  const capturedBase = await call("capturedBaseline", CAPTURED);
  const capturedPipe = await call("capturedPipeline", CAPTURED);
  const vectorBase = await call("vectorBaseline", VECTOR);
  const vectorPipe = await call("vectorPipeline", VECTOR);
  const cancel = await call("cancelToEnd", 12, 6);

  const perPage = (ms: number, pages: number) => ms / pages;
  const capturedRatio = capturedPipe / capturedBase;
  const vectorRatio = vectorPipe / vectorBase;
  const pageTime = perPage(capturedPipe, CAPTURED);
  console.log(
    [
      `[bench:pdf] captured A3 pages: pipeline ${perPage(capturedPipe, CAPTURED).toFixed(1)} ms/page, direct ${perPage(capturedBase, CAPTURED).toFixed(1)} ms/page (${capturedRatio.toFixed(2)}×)`,
      `[bench:pdf] vector furniture pages: pipeline ${perPage(vectorPipe, VECTOR).toFixed(2)} ms/page, direct ${perPage(vectorBase, VECTOR).toFixed(2)} ms/page (${vectorRatio.toFixed(2)}×)`,
      `[bench:pdf] cancel during page 6 of 12: ${cancel.ms.toFixed(1)} ms to the end (${JSON.stringify(cancel.result)})`,
    ].join("\n"),
  );
  const lines = [
    `RESULT captured-page-time-ratio ${capturedRatio.toFixed(2)} 1.30 ${verdict(capturedRatio <= 1.3)}`,
    `RESULT vector-page-time-ratio ${vectorRatio.toFixed(2)} 1.50 ${verdict(vectorRatio <= 1.5)}`,
    `RESULT cancel-to-end-ms ${cancel.ms.toFixed(1)} ${pageTime.toFixed(1)} ${verdict(cancel.result.cancelled && cancel.ms <= pageTime)}`,
  ];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 1_800_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("PDF pipeline (Chromium)", () => {
  bench("vector page through the pipeline", async () => void (await call("vectorPipeline", 1)), { iterations: 3, warmupIterations: 0, time: 0 });
});
