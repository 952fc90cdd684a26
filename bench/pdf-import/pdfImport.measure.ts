// PDF import in Chromium on a generated seven-page dense vector A4 PDF (pdf-lib, here in Node),
// measured in the page (BenchApp.tsx): every page through `rasterizePdfPage`, one call per page as
// the page dialog makes them, and the thumbnails through `listPdfPages`, each against pdf.js alone
// loading the document once and rendering and encoding the same pages at the same scales, in the
// same run. The goals are RESULT lines at the end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { PDFDocument, StandardFonts, closePath, lineTo, moveTo, rgb, setLineWidth, setStrokingRgbColor, stroke } from "pdf-lib";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { PdfBench, Run } from "./BenchApp";

const PAGES = 7;
const SEGMENTS_PER_PAGE = 40_000;
const GOAL = 1.25;

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof PdfBench>(name: K, ...args: Parameters<PdfBench[K]>) =>
  page.evaluate(
    ([method, given]) => (window as unknown as { __pdfBench: Record<string, (...a: unknown[]) => unknown> }).__pdfBench[method as string]!(...(given as unknown[])) as Promise<unknown>,
    [name, args] as const,
  ) as ReturnType<PdfBench[K]>;

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Seven A4 pages of walls: short strokes in a few colours and widths, closed rooms, labels. */
async function densePdf(): Promise<Uint8Array> {
  const random = seeded(20261217);
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= PAGES; n += 1) {
    const pdfPage = doc.addPage([595, 842]);
    const operators = [];
    for (let path = 0; path < SEGMENTS_PER_PAGE / 50; path += 1) {
      operators.push(setStrokingRgbColor(random() * 0.6, random() * 0.6, random() * 0.6), setLineWidth(0.2 + random() * 1.5));
      let x = 20 + random() * 555;
      let y = 20 + random() * 802;
      operators.push(moveTo(x, y));
      for (let segment = 0; segment < 50; segment += 1) {
        x = Math.min(575, Math.max(20, x + (random() - 0.5) * 40));
        y = Math.min(822, Math.max(20, y + (random() - 0.5) * 40));
        operators.push(lineTo(x, y));
      }
      if (path % 3 === 0) operators.push(closePath());
      operators.push(stroke());
    }
    // In pieces: one call with every operator spread would pass the stack's limit.
    for (let at = 0; at < operators.length; at += 10_000) pdfPage.pushOperators(...operators.slice(at, at + 10_000));
    for (let label = 0; label < 40; label += 1) pdfPage.drawText(`Locale ${n}.${label}`, { x: 30 + random() * 480, y: 30 + random() * 780, size: 6 + random() * 6, font, color: rgb(0.1, 0.1, 0.1) });
  }
  return doc.save();
}

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/pdf-import/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[bench:pdf-import] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("pdf-bench").waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const ms = (value: number) => `${value.toFixed(1)}ms`;
const best = (runs: Run[]) => runs.reduce((a, b) => (b.ms < a.ms ? b : a));

it("rasterizes and lists a dense seven-page PDF about as fast as pdf.js alone", async () => {
  const pdf = await densePdf();
  expect(await call("load", Buffer.from(pdf).toString("base64"))).toBe(PAGES);
  const log = [
    `[bench:pdf-import] ${PAGES} A4 pages, ${SEGMENTS_PER_PAGE} segments each, ${(pdf.length / 1_048_576).toFixed(1)} MiB`,
    `  machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}`,
  ];
  // A warm-up of each, then alternating rounds; the quickest of each is kept.
  await call("thumbnails", "bare");
  await call("thumbnails", "ours");
  // Full pages take tens of seconds a round, thumbnails a few: more rounds of those, so that the
  // machine's other work weighs less on the quickest.
  const runs: Record<string, Run[]> = {};
  for (let round = 0; round < 3; round += 1) {
    for (const side of ["bare", "ours"] as const) (runs[`pages ${side}`] ??= []).push(await call("pages", side));
  }
  for (let round = 0; round < 7; round += 1) {
    for (const side of ["bare", "ours"] as const) (runs[`thumbnails ${side}`] ??= []).push(await call("thumbnails", side));
  }
  const results: string[] = [];
  for (const [what, goalName] of [
    ["pages", "pages-vs-pdfjs"],
    ["thumbnails", "thumbnails-vs-pdfjs"],
  ] as const) {
    const ours = best(runs[`${what} ours`]!);
    const bare = best(runs[`${what} bare`]!);
    // The same rasters: a slower importer must not pass by drawing less.
    expect(ours.pages).toEqual(bare.pages);
    const ratio = ours.ms / bare.ms;
    log.push(`  ${what}: ours ${ms(ours.ms)}, pdf.js alone ${ms(bare.ms)} (${ours.pages.join(", ")}; ${(ours.bytes / 1_048_576).toFixed(1)} MiB of data URLs, pdf.js ${(bare.bytes / 1_048_576).toFixed(1)})`);
    results.push(`RESULT ${goalName} ${ratio.toFixed(2)} ${GOAL} ${ratio <= GOAL ? "met" : "short"}`);
  }
  console.log(log.join("\n"));
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, results.join("\n") + "\n");
  else console.log(results.join("\n"));
}, 1_800_000);
