// The PDF export in Chromium: a build of the real page whose App is the PDF probe
// (src/testing/PdfProbeApp.tsx) exports a fixture project's cover, index and sheets through the
// real render host and pipeline to a download, and Debian's poppler tools and qpdf read it back.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import type { Download, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, rootDir, serveAppReplacedBy, useBrowser } from "./harness";

const artifacts = join(rootDir, "test-artifacts", "pdf");
const tool = (name: string, ...args: string[]) => execFileSync(name, args, { encoding: "utf8" });

type RunResult = { cancelled: boolean; pages: number } | { error: string } | null;
const run = (page: Page, options: Record<string, unknown> = {}) =>
  page.evaluate(async (given) => {
    const probe = (window as unknown as { __pdfProbe: { run(o: unknown): Promise<RunResult> } }).__pdfProbe;
    return probe.run(given);
  }, options);

// Runs an export and answers its result with the download it made, if any.
async function exportWith(page: Page, options: Record<string, unknown> = {}): Promise<{ result: RunResult; download: Download | null }> {
  let download: Download | null = null;
  const listener = (made: Download) => (download = made);
  page.on("download", listener);
  const result = await run(page, options);
  await page.waitForTimeout(500);
  page.off("download", listener);
  return { result, download };
}

describe("PDF export through the render host and pipeline", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/PdfProbeApp.tsx"));

  it("writes the cover, index and sheets of a fixture project, read back by poppler and qpdf", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.getByTestId("pdf-probe").waitFor();
    const { result, download } = await exportWith(page, { filename: "miramare.pdf" });
    expect(result).toEqual({ cancelled: false, pages: 5 });
    expect(download?.suggestedFilename()).toBe("miramare.pdf");
    rmSync(artifacts, { recursive: true, force: true });
    mkdirSync(artifacts, { recursive: true });
    const file = join(artifacts, "miramare.pdf");
    await download!.saveAs(file);

    const info = tool("pdfinfo", "-f", "1", "-l", "5", file);
    expect(info).toMatch(/^Pages:\s+5$/m);
    const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => `${Math.round(Number(m[1]))}x${Math.round(Number(m[2]))}`);
    expect(sizes).toEqual(["1191x842", "1191x842", "1191x842", "1191x1684", "1191x842"]);

    const text = (n: number) => tool("pdftotext", "-layout", "-f", String(n), "-l", String(n), file, "-");
    expect(text(1)).toMatch(/SCHEMA[\s\S]*Hotel Miramare[\s\S]*A CURA DI/);
    expect(text(2)).toMatch(/SCHEMA — INDICE[\s\S]*Pag 3\s+S-001\s+Schema[\s\S]*Pag 5\s+S-003\s+Schema[\s\S]*Pag 2 di 5/);
    // The captured page: only its vector island is text.
    expect(text(3)).toMatch(/Switch PoE 24[\s\S]*Isola vettoriale C-042|Isola vettoriale C-042[\s\S]*Switch PoE 24/);
    expect(text(3)).toContain("Amplificatore");
    expect(text(3)).not.toContain("CLIENTE");
    const strip = text(4);
    for (const expected of ["S-002", "Hotel Miramare", "Zona: Piano primo", "Comune di Rimini", "C-17", "AV-001", "miramare.dwg", "4 di 5", "TITOLO DISEGNO", "Schema — Vista d'insieme"]) {
      expect(strip).toContain(expected);
    }
    expect(strip).not.toContain("Foglio 4 di 5");

    const fonts = tool("pdffonts", file);
    expect(fonts).toMatch(/Inter\b.*TrueType.*yes/);
    expect(fonts.split("\n").filter((line) => /Inter/.test(line) && /\byes\b/.test(line)).length).toBeGreaterThanOrEqual(2);
    expect(fonts).toMatch(/Inter-Bold|Inter,Bold|Inter-Regular|Inter\b/);

    const images = tool("pdfimages", "-list", file)
      .split("\n")
      .slice(2)
      .filter((line) => line.trim() !== "")
      .map((line) => line.trim().split(/\s+/))
      .map((cols) => ({ page: Number(cols[0]), enc: cols[8] }));
    expect(images.filter((image) => image.page === 3).map((image) => image.enc)).toEqual(["jpeg"]);
    const layered = images.filter((image) => image.page === 5).map((image) => image.enc);
    expect(layered.length).toBeGreaterThanOrEqual(2);
    expect(layered.every((enc) => enc === "image")).toBe(true);

    expect(tool("qpdf", "--check", file)).toMatch(/No syntax or stream encoding errors found/);

    tool("pdftoppm", "-r", "50", "-png", file, join(artifacts, "page"));
    expect(readdirSync(artifacts).filter((name) => name.endsWith(".png"))).toHaveLength(5);
    await page.screenshot({ path: join(artifacts, "probe.png") });
    expect(errors).toEqual([]);
    await page.close();
  }, 180_000);

  it("writes no file when the customer logo file is missing or the export is cancelled", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await page.getByTestId("pdf-probe").waitFor();
    const missing = await exportWith(page, { missingCustomerLogo: true });
    expect(missing.result).toEqual({ error: "Impossibile caricare logo cliente necessari all'esportazione PDF" });
    expect(missing.download).toBeNull();
    const cancelled = await exportWith(page, { cancelAfter: 3 });
    expect(cancelled.result).toEqual({ cancelled: true, pages: 0 });
    expect(cancelled.download).toBeNull();
    expect(await page.locator(".pdf-render-host .print-a3-sheet").count()).toBe(0);
    await page.close();
  }, 180_000);
});
