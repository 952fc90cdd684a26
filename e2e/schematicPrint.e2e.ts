// The schematic printed by zone in Chromium: a build of the real page whose App is the schematic
// print probe (src/testing/SchematicPrintProbeApp.tsx) writes zone documents, a print area's page
// and the current view through the real export router, render host and pipeline; poppler and qpdf
// read the files back. The zone print block goes through Chromium's own print to PDF.
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Download, Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openPage, rootDir, serveAppReplacedBy, useBrowser } from "./harness";

const artifacts = join(rootDir, "test-artifacts", "schematic-print");
const tool = (name: string, ...args: string[]) => execFileSync(name, args, { encoding: "utf8" });
const A3 = "1190.55 x 841.89";
const A4_PORTRAIT = "595.28 x 841.89";

type RunResult = { cancelled: boolean; pages: number; ids: string[]; phases: string[] } | { error: string } | null;
interface Probe {
  run(run: Record<string, unknown>): Promise<RunResult>;
  printBlock(zoneKeys: string[] | null): void;
  printArea(id: string): void;
  printCurrent(zoneFilter: string[] | null): void;
}

async function exportWith(page: Page, run: Record<string, unknown>): Promise<{ result: RunResult; file: string | null }> {
  let download: Download | null = null;
  const listener = (made: Download) => (download = made);
  page.on("download", listener);
  const result = await page.evaluate((given) => (window as unknown as { __schematicPrintProbe: Probe }).__schematicPrintProbe.run(given), run);
  await page.waitForTimeout(500);
  page.off("download", listener);
  if (!download) return { result, file: null };
  const file = join(artifacts, String(run.filename));
  await (download as Download).saveAs(file);
  return { result, file };
}

const pagesOf = (file: string) => Number(/^Pages:\s+(\d+)$/m.exec(tool("pdfinfo", file))![1]);
const pageSizes = (file: string) => [...tool("pdfinfo", "-f", "1", "-l", String(pagesOf(file)), file).matchAll(/^Page\s+\d+ size:\s+([\d.]+ x [\d.]+) pts/gm)].map((m) => m[1]);
const withinPoint = (size: string, expected: string) => {
  const [w, h] = size.split(" x ").map(Number);
  const [ew, eh] = expected.split(" x ").map(Number);
  return Math.abs(w! - ew!) < 1 && Math.abs(h! - eh!) < 1;
};
const text = (file: string, n: number) => tool("pdftotext", "-layout", "-f", String(n), "-l", String(n), file, "-");
const clean = (file: string) => expect(tool("qpdf", "--check", file)).toMatch(/No syntax or stream encoding errors found/);
const pictures = (file: string, name: string) => tool("pdftoppm", "-r", "40", "-png", file, join(artifacts, name));

describe("the schematic printed by zone", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/SchematicPrintProbeApp.tsx"));
  beforeAll(() => {
    rmSync(artifacts, { recursive: true, force: true });
    mkdirSync(artifacts, { recursive: true });
  });

  it("prints Regia on one page and Sala on tiles with continuation lines and markers, after cover and index", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.getByTestId("schematic-print-probe").waitFor();
    const { result, file } = await exportWith(page, {
      kind: "schematicAllZones",
      filename: "zone.pdf",
      scope: { zoneKeys: null, minTextMm: 3, choices: { "z-sala": { mode: "boxes", groups: null }, "z-regia": { mode: "page" } } },
    });
    expect(result).toMatchObject({ cancelled: false, pages: 5, ids: ["schematic-cover", "schematic-index-0", "schematic-zone-z-regia", "plan-S-001", "plan-S-002"] });
    expect((result as { phases: string[] }).phases).toEqual(["layout", "render", "finalize"]);
    expect(pageSizes(file!)).toEqual([A3, A3, A3, A3, A3]);
    expect(text(file!, 1)).toMatch(/SYSTEM SCHEMATIC[\s\S]*Teatro Verdi/);
    expect(text(file!, 2)).toMatch(/SYSTEM SCHEMATIC — INDICE[\s\S]*Pag 3\s+Regia[\s\S]*Pag 4\s+S-001\s+Sala — Riquadro A1[\s\S]*Pag 5\s+S-002\s+Sala — Riquadro \w+[\s\S]*Pag 2 di 5/);
    const regia = text(file!, 3);
    for (const expected of ["Teatro Verdi", "Zona: Regia", "Switch Regia", "Cam Palco", "Cam Galleria", "AV-010", "Foglio 3 di 5", "Legenda segnali"]) expect(regia).toContain(expected);
    expect(regia).not.toContain("Switch Sala");
    const [first, second] = [text(file!, 4), text(file!, 5)];
    expect(first).toMatch(/Sala — Riquadro A1[\s\S]*LINEA DI CONTINUAZIONE — VEDI S-002/);
    expect(second).toContain("LINEA DI CONTINUAZIONE — VEDI S-001");
    // The code on both tiles; each marker names the device on the other tile and its sheet.
    for (const tile of [first, second]) expect(tile).toContain("AV-001");
    expect(first).toMatch(/da\s+Cam Fondo Sala\s+S-002/);
    expect(second).toMatch(/verso\s+Switch Sala\s+S-001/);
    expect(first).toMatch(/Foglio 4 di 5/);
    expect(first).not.toMatch(/Foglio 1 di 2/);
    expect(second).toContain("S-002 · Foglio 5 di 5");
    clean(file!);
    pictures(file!, "zone");
    await page.screenshot({ path: join(artifacts, "probe.png") });
    expect(errors).toEqual([]);
    await page.close();
  }, 240_000);

  it("prints a zone through the print area chosen for it, on its own paper, and a print area's and the current view's pages", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.getByTestId("schematic-print-probe").waitFor();
    const areas = await exportWith(page, {
      kind: "schematicAllZones",
      filename: "aree.pdf",
      scope: { zoneKeys: null, choices: { "z-regia": { mode: "areas", areaIds: ["pa1"] }, "z-sala": { mode: "boxes", groups: null } } },
    });
    expect(areas.result).toMatchObject({ cancelled: false, pages: 5 });
    expect(pageSizes(areas.file!)).toEqual([A3, A3, A4_PORTRAIT, A3, A3]);
    expect(text(areas.file!, 2)).toMatch(/Pag 3\s+S-001\s+Palco[\s\S]*Pag 4\s+S-002\s+Sala — Riquadro A1/);
    const palco = text(areas.file!, 3);
    for (const expected of ["Palco", "Switch Regia", "Cam Palco", "AV-010", "Foglio 3 di 5"]) expect(palco).toContain(expected);
    for (const absent of ["Cam Proscenio", "Cam Galleria"]) expect(palco).not.toContain(absent);
    expect(text(areas.file!, 4)).toContain("Zona: Sala");
    clean(areas.file!);
    pictures(areas.file!, "aree");

    const area = await exportWith(page, { kind: "schematicCaptureWindow", filename: "palco.pdf", scope: { window: "pa1" } });
    expect(area.result).toMatchObject({ cancelled: false, pages: 1, ids: ["schematic-capture-Palco"] });
    expect(pageSizes(area.file!)).toEqual([A3]);
    const only = text(area.file!, 1);
    for (const expected of ["Palco", "Switch Regia", "Cam Palco", "AV-010"]) expect(only).toContain(expected);
    // Cam Proscenio stands inside the rectangle but is not one of the area's devices.
    for (const absent of ["Cam Proscenio", "Cam Galleria", "AV-011", "Zona:"]) expect(only).not.toContain(absent);
    clean(area.file!);
    pictures(area.file!, "palco");

    const current = await exportWith(page, { kind: "schematicCurrent", filename: "regia.pdf", scope: { zoneFilter: ["z-regia"] } });
    expect(current.result).toMatchObject({ cancelled: false, pages: 1, ids: ["schematic-current"] });
    const view = text(current.file!, 1);
    // The cable to Sala is not drawn: a reference to it stands at its port.
    for (const expected of ["Teatro Verdi", "Zona: Regia", "Cam Galleria", "AV-020"]) expect(view).toContain(expected);
    expect(view).not.toContain("Switch Sala");
    clean(current.file!);
    pictures(current.file!, "regia");
    expect(errors).toEqual([]);
    await page.close();
  }, 240_000);

  it("writes nothing when cancelled during the layout", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    await page.getByTestId("schematic-print-probe").waitFor();
    const cancelled = await exportWith(page, {
      kind: "schematicAllZones",
      filename: "annullato.pdf",
      cancelInLayout: true,
      scope: { zoneKeys: null, choices: { "z-sala": { mode: "boxes", groups: null } } },
    });
    expect(cancelled.result).toMatchObject({ cancelled: true, pages: 0 });
    expect(cancelled.file).toBeNull();
    expect(await page.locator(".pdf-render-host .print-a3-sheet").count()).toBe(0);
    await page.close();
  }, 120_000);

  it("prints the zone print block one page per zone after cover and index through Chromium's print", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.getByTestId("schematic-print-probe").waitFor();
    await page.evaluate(() => (window as unknown as { __schematicPrintProbe: Probe }).__schematicPrintProbe.printBlock(null));
    await page.locator(".print-only .print-zone-page").nth(3).waitFor({ state: "attached" });
    expect(await page.locator(".print-only .print-zone-page").count()).toBe(4);
    // Each page clips its cables by its own path: a shared id would clip Sala's by Regia's view.
    const clips = await page.$$eval(".print-only svg[data-pdf-vector] g[clip-path]", (groups) => groups.map((g) => g.getAttribute("clip-path")));
    expect(clips).toHaveLength(2);
    expect(new Set(clips).size).toBe(2);
    await page.emulateMedia({ media: "print" });
    await page.screenshot({ path: join(artifacts, "print-block.png"), fullPage: true });
    const file = join(artifacts, "stampa.pdf");
    // The paper is the pages' own, as the browser's print dialog takes it.
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    expect(pagesOf(file)).toBe(4);
    // Chromium takes a CSS page size to whole pixels: A3 within a point.
    for (const size of pageSizes(file)) expect(withinPoint(size!, A3)).toBe(true);
    expect(text(file, 2)).toMatch(/Pag 3\s+Regia[\s\S]*Pag 4\s+Sala/);
    expect(text(file, 3)).toMatch(/Zona: Regia[\s\S]*Foglio 3 di 4|Foglio 3 di 4[\s\S]*Zona: Regia/);
    expect(text(file, 4)).toContain("Zona: Sala");
    expect(text(file, 4)).toContain("Switch Sala");
    pictures(file, "stampa");
    expect(errors).toEqual([]);
    await page.close();
  }, 120_000);
  it("prints a print area's page with only its devices and the current view's page through Chromium's print", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.getByTestId("schematic-print-probe").waitFor();
    await page.emulateMedia({ media: "print" });
    const printed = async (name: string) => {
      const file = join(artifacts, name);
      writeFileSync(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
      return file;
    };

    await page.evaluate(() => (window as unknown as { __schematicPrintProbe: Probe }).__schematicPrintProbe.printArea("pa1"));
    await page.locator('.print-only[data-role="print-area-page"] svg[data-pdf-vector]').waitFor({ state: "attached" });
    await page.screenshot({ path: join(artifacts, "print-area.png"), fullPage: true });
    const area = await printed("stampa-palco.pdf");
    expect(pagesOf(area)).toBe(1);
    // A single page, as the PDF's: A3 landscape whatever the area's own paper.
    expect(withinPoint(pageSizes(area)[0]!, A3)).toBe(true);
    const only = text(area, 1);
    for (const expected of ["Palco", "Switch Regia", "Cam Palco", "AV-010"]) expect(only).toContain(expected);
    for (const absent of ["Cam Proscenio", "Cam Galleria", "AV-011", "Switch Sala"]) expect(only).not.toContain(absent);
    pictures(area, "stampa-palco");

    await page.evaluate(() => (window as unknown as { __schematicPrintProbe: Probe }).__schematicPrintProbe.printCurrent(["z-regia"]));
    await page.locator('.print-only[data-role="current-view-page"] svg[data-pdf-vector]').waitFor({ state: "attached" });
    expect(await page.locator('.print-only[data-role="print-area-page"]').count()).toBe(0);
    const current = await printed("stampa-regia.pdf");
    expect(pagesOf(current)).toBe(1);
    expect(withinPoint(pageSizes(current)[0]!, A3)).toBe(true);
    const view = text(current, 1);
    // The cable to Sala is not drawn: its reference stands at the port.
    for (const expected of ["Teatro Verdi", "Zona: Regia", "Switch Regia", "Cam Galleria", "Cam Proscenio", "AV-011", "AV-020"]) expect(view).toContain(expected);
    expect(view).not.toContain("Switch Sala");
    pictures(current, "stampa-regia");
    expect(errors).toEqual([]);
    await page.close();
  }, 120_000);
});
