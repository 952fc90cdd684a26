// The exports in Chromium: a build of the real page whose App is the exports probe
// (src/testing/ExportsProbeApp.tsx) opens a small project in the real workspace; the test works the
// export menu as a user would and reads every download back: the cable CSV (csv-parse), the DXF
// drawings (dxf-parser), the rack bill of materials, PDF jobs through the indicator (pdf.js) and an
// XLSX written in the page (ExcelJS). Keeps test-artifacts/exports-*.png.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { parse } from "csv-parse/sync";
import DxfParser from "dxf-parser";
import ExcelJS from "exceljs";
import type { Download, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { artifactsDir, openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

const menu = (page: Page) => page.locator('[data-role="export-menu"]');
const menuList = (page: Page) => menu(page).getByRole("menu");
const indicator = (page: Page) => page.locator('[data-role="print-jobs"]');
const tool = (name: string, ...args: string[]) => execFileSync(name, args, { encoding: "utf8" });
const probe = (page: Page, call: "hold" | "release" | "dense" | "sparse") =>
  page.evaluate((name) => {
    const kit = (window as unknown as { __zuntaExportsProbe: Record<string, (on?: boolean) => void> }).__zuntaExportsProbe;
    if (name === "dense" || name === "sparse") kit.dense!(name === "dense");
    else kit[name]!();
  }, call);

async function openMenu(page: Page): Promise<void> {
  if (!(await menuList(page).isVisible())) await menu(page).getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
  await menuList(page).waitFor();
}

async function downloadOf(page: Page, click: () => Promise<void>): Promise<{ name: string; bytes: Buffer }> {
  const [download] = await Promise.all([page.waitForEvent("download"), click()]);
  return { name: download.suggestedFilename(), bytes: await readFile((await download.path())) };
}

function readCsv(bytes: Buffer): string[][] {
  const records: string[][] = parse(bytes.toString("utf8"), { bom: true, delimiter: ";", record_delimiter: "\r\n", relax_column_count: true });
  return records;
}

describe("exports in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/ExportsProbeApp.tsx"));

  it("opens and closes the menu, and downloads the schematic's cable CSV and DXF, read back", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?view=schematic`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await menu(page).waitFor();
    await openMenu(page);
    await saveScreenshot(page, "exports-menu");
    await page.keyboard.press("Escape");
    await menuList(page).waitFor({ state: "hidden" });
    await openMenu(page);
    await page.locator('[data-role="workspace"] .view-title').click();
    await menuList(page).waitFor({ state: "hidden" });

    await openMenu(page);
    const csv = await downloadOf(page, () => menuList(page).getByRole("menuitem", { name: "⬇ Esporta CSV cavi" }).click());
    expect(csv.name).toBe("Impianto-A-V_cavi.csv");
    expect(csv.bytes.subarray(0, 3)).toEqual(Buffer.from([0xef, 0xbb, 0xbf]));
    const cells = readCsv(csv.bytes);
    expect(cells[0]!.slice(0, 2)).toEqual(["Codice", "Tipo"]);
    expect(cells.slice(1).map((row) => row[0])).toEqual(["AV-001", "AV-002"]);
    expect(cells[1]).toContain("'=1+1");

    await openMenu(page);
    const dxf = await downloadOf(page, () => menuList(page).locator('[data-export="schematicDxf"]').click());
    expect(dxf.name).toBe("Impianto A-V.dxf");
    const text = dxf.bytes.toString("latin1");
    expect(/^[\x00-\x7f]*$/.test(text) && text.endsWith("EOF\r\n")).toBe(true);
    const parsed = new DxfParser().parseSync(text) as unknown as { entities: { type: string; layer: string; text?: string }[] };
    expect(parsed.entities.filter((entity) => entity.layer === "DEVICES")).toHaveLength(3);
    expect(parsed.entities.filter((entity) => entity.type === "TEXT" && entity.layer === "CABLE-LAN").map((entity) => entity.text)).toEqual(["AV-001", "AV-002"]);
    expect(errors).toEqual([]);
  });

  it("runs all zones through the indicator, queues a second export, cancels a third, and writes four pages naming both zones", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?view=schematic`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await menu(page).waitFor();
    await probe(page, "hold");
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));

    await openMenu(page);
    await menuList(page).locator('[data-row="zones"]').getByTitle("Esporta PDF: tutte le zone").click();
    await indicator(page).waitFor();
    expect(await indicator(page).locator('[data-role="print-job-heading"]').textContent()).toBe("Esportazione Impianto A-V_tutte-le-zone.pdf");
    await openMenu(page);
    await menuList(page).locator('[data-row="full"]').getByTitle("Esporta PDF: tutto il progetto").click();
    await expect.poll(() => indicator(page).locator('[data-role="print-job-queued"]').textContent()).toBe("+1 in coda");
    await saveScreenshot(page, "exports-queue");
    await probe(page, "release");
    await expect.poll(() => indicator(page).getAttribute("data-status"), { timeout: 20_000 }).toMatch(/completed|preparing|rendering|writing/);
    await expect.poll(() => downloads.length, { timeout: 20_000 }).toBeGreaterThanOrEqual(1);
    const first = downloads[0]!;
    expect(first.suggestedFilename()).toBe("Impianto A-V_tutte-le-zone.pdf");
    const pages = await readBack(await readFile((await first.path())));
    expect(pages.map((entry) => strings(entry).join(" "))).toEqual(["Zona Sala pagina 1", "Zona Sala pagina 2", "Zona Regia pagina 1", "Zona Regia pagina 2"]);
    // The whole project: every section whose builder exists — the probe's zone and rack pages, then
    // the I/O mapping's own builder: cover, index and a page per switch.
    await expect.poll(() => downloads.length, { timeout: 20_000 }).toBe(2);
    expect(downloads[1]!.suggestedFilename()).toBe("Impianto A-V_completo.pdf");
    const whole = (await readBack(await readFile((await downloads[1]!.path())))).map((entry) => strings(entry).join(" "));
    expect(whole).toHaveLength(12);
    expect(whole.slice(8, 10).map((text) => text.split(" ").slice(0, 2).join(" "))).toEqual(["I/O MAPPING", "I/O MAPPING"]);
    expect(whole[9]).toContain("Pag 3 Switch Regia");
    await expect.poll(() => indicator(page).getAttribute("data-status")).toBe("completed");
    expect(await indicator(page).locator('[data-role="print-job-status"]').textContent()).toBe("Completato");

    // A job cancelled while it runs writes nothing.
    await probe(page, "hold");
    await openMenu(page);
    await menuList(page).locator('[data-row="zones"]').getByTitle("Esporta PDF: tutte le zone").click();
    await expect.poll(() => indicator(page).getAttribute("data-status")).toBe("rendering");
    await indicator(page).locator('[data-role="print-job-cancel"]').click();
    await probe(page, "release");
    await expect.poll(() => indicator(page).getAttribute("data-status")).toBe("cancelled");
    expect(await indicator(page).locator('[data-role="print-job-status"]').textContent()).toBe("Annullato");
    await page.waitForTimeout(300);
    expect(downloads).toHaveLength(2);
    await indicator(page).getByRole("button", { name: "Chiudi" }).click();
    await indicator(page).waitFor({ state: "hidden" });

    // The zone picker: only the zone with cables of its own is chosen at first, and the PDF holds it alone.
    await openMenu(page);
    await menuList(page).locator('[data-role="zone-picker"]').click();
    const picker = page.getByRole("dialog", { name: "Seleziona zone da esportare" });
    await picker.waitFor();
    expect(await picker.locator('[data-role="zone-choice-count"]').textContent()).toBe("1 di 2 zone selezionate");
    await saveScreenshot(page, "exports-zone-picker");
    await picker.getByRole("button", { name: "Nessuna" }).click();
    expect(await picker.getByRole("button", { name: "⬇ Esporta PDF" }).isDisabled()).toBe(true);
    await picker.getByLabel("Sala").check();
    await picker.getByRole("button", { name: "⬇ Esporta PDF" }).click();
    await expect.poll(() => downloads.length, { timeout: 20_000 }).toBe(3);
    expect(downloads[2]!.suggestedFilename()).toBe("Impianto A-V_zone-selezionate.pdf");
    const chosen = await readBack(await readFile((await downloads[2]!.path())));
    expect(chosen.map((entry) => strings(entry).join(" "))).toEqual(["Zona Sala pagina 1", "Zona Sala pagina 2"]);
    expect(errors).toEqual([]);
  });

  it("checks all zones for readability first: cancelled, it prints nothing; a dense zone's tiles turn the print into a PDF", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?view=schematic`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await menu(page).waitFor();
    await probe(page, "dense");
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    const dialog = page.getByRole("dialog", { name: "Zone troppo grandi per una sola pagina" });
    const confirm = dialog.locator('[data-role="readability-confirm"]');

    await openMenu(page);
    await menuList(page).locator('[data-row="zones"]').getByTitle("Stampa: tutte le zone").click();
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "Annulla" }).click();
    await dialog.waitFor({ state: "hidden" });

    await openMenu(page);
    await menuList(page).locator('[data-row="zones"]').getByTitle("Stampa: tutte le zone").click();
    await dialog.waitFor();
    const sala = dialog.locator('[data-zone="z-sala"]');
    expect(await sala.getByText("Cavi: 50").textContent()).toBe("Cavi: 50 · su una pagina il testo sarebbe a 1,2 mm");
    expect(await sala.getByLabel("Riquadri automatici (circa 3 fogli)").isChecked()).toBe(true);
    expect(await sala.getByLabel("Un export separato per tipo di cavo: LAN (30), Audio (20)").isChecked()).toBe(true);
    expect(await sala.getByText("1 dispositivo non si può evitare e verrà attraversato da un taglio.").count()).toBe(1);
    await sala.getByLabel("Riquadri manuali").check();
    expect(await confirm.textContent()).toBe("Chiudi e crea le aree");
    await sala.getByLabel("Riquadri automatici (circa 3 fogli)").check();
    expect(await confirm.textContent()).toBe("Esporta PDF");
    expect(await dialog.locator('[data-role="readability-note"]').textContent()).toBe("I riquadri si producono solo in PDF: la stampa diretta diventa un export PDF.");
    await saveScreenshot(page, "exports-readability");
    await confirm.click();
    await expect.poll(() => downloads.length, { timeout: 20_000 }).toBe(1);
    expect(downloads[0]!.suggestedFilename()).toMatch(/^Impianto A-V_tutte-le-zone\.pdf$/);
    expect(await readBack(await readFile((await downloads[0]!.path())))).toHaveLength(4);
    const scopes = await page.evaluate(() => (window as unknown as { __zuntaExportsProbe: { scopes: unknown[] } }).__zuntaExportsProbe.scopes);
    expect(scopes).toMatchObject([{ kind: "schematicAllZones", zoneKeys: null, choices: { "z-sala": { mode: "boxes", groups: ["lan", "audio"] } } }]);
    await probe(page, "sparse");
    expect(errors).toEqual([]);
  });

  it("plans the schematic in the multi-sheet dialog, previews the sheets, and exports them, read back by poppler", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?view=schematic`);
    await page.setViewportSize({ width: 1280, height: 900 });
    await menu(page).waitFor();
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    await openMenu(page);
    await menuList(page).locator('[data-role="multi-sheet"]').click();
    const dialog = page.getByRole("dialog", { name: "Esporta PDF multi-foglio — System Schematic" });
    await dialog.waitFor();
    const summary = dialog.locator('[data-role="plan-summary"]');
    const exportButton = dialog.locator('[data-role="plan-export"]');
    const sheetIds = () => dialog.locator('[data-role="plan-sheets"] button').evaluateAll((rows) => rows.map((row) => row.getAttribute("data-sheet")!));
    // Automatic: only Sala holds a cable of its own, and fits one A3 sheet.
    expect(await summary.textContent()).toBe("1 pagina — 1 foglio");
    expect(await dialog.locator('[data-role="plan-sheets"]').textContent()).toBe("S-001SalaNon in scalaA3orizz.");

    // The whole schematic in tiles on A4 portrait at 3 mm: tiles, cover and index, a key plan.
    await dialog.locator('[data-mode="grid"]').click();
    await dialog.getByLabel("Formato").selectOption("A4");
    await dialog.getByLabel("Orientamento").selectOption("portrait");
    await dialog.getByLabel("Testo minimo").selectOption("3");
    await expect.poll(() => summary.textContent()).toMatch(/ riquadri \+ copertina e indice$/);
    const [, pages, sheetCount] = /^(\d+) pagine — (\d+) fogli/.exec((await summary.textContent())!)!;
    const sheets = await sheetIds();
    expect(sheets).toHaveLength(Number(sheetCount));
    await dialog.locator(`[data-role="plan-sheets"] [data-sheet="${sheets[1]}"]`).click();
    expect(await dialog.locator('[data-role="plan-sheet-drawing"]').getAttribute("data-sheet")).toBe(sheets[1]);
    expect(await dialog.locator('[data-role="plan-key-plan"] .tile.selected').count()).toBe(1);
    expect(await exportButton.textContent()).toBe(`⬇ Esporta PDF (${sheets.length} fogli)`);
    await saveScreenshot(page, "exports-multi-sheet");

    // No print area saved: nothing to export.
    await dialog.locator('[data-mode="printAreas"]').click();
    await dialog.getByText("Nessuna area salvata: creale dal pannello 📐 Aree di stampa sul canvas.").waitFor();
    expect(await dialog.locator('[data-role="plan-empty"]').textContent()).toBe("Nessun foglio da esportare.");
    expect(await exportButton.isDisabled()).toBe(true);
    await saveScreenshot(page, "exports-multi-sheet-empty");

    await dialog.locator('[data-mode="grid"]').click();
    await expect.poll(() => sheetIds()).toEqual(sheets);
    await exportButton.click();
    await dialog.waitFor({ state: "hidden" });
    await expect.poll(() => downloads.length, { timeout: 30_000 }).toBe(1);
    expect(downloads[0]!.suggestedFilename()).toBe("Impianto-A-V_multi-foglio.pdf");
    await expect.poll(() => indicator(page).getAttribute("data-status"), { timeout: 30_000 }).toBe("completed");
    const folder = join(artifactsDir, "exports");
    mkdirSync(folder, { recursive: true });
    const file = join(folder, "multi-foglio.pdf");
    await downloads[0]!.saveAs(file);
    // The file holds what the preview counted: cover, index, then each sheet on A4 portrait.
    const info = tool("pdfinfo", "-f", "1", "-l", pages!, file);
    expect(info).toMatch(new RegExp(`^Pages:\\s+${pages}$`, "m"));
    expect([...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => `${m[1]} x ${m[2]}`)).toEqual(Array(Number(pages)).fill("595.28 x 841.89"));
    const text = (n: number) => tool("pdftotext", "-layout", "-f", String(n), "-l", String(n), file, "-");
    expect(text(1)).toMatch(/System Schematic/i);
    expect(text(2)).toMatch(new RegExp(sheets.join("[\\s\\S]*")));
    const leading = Number(pages) - sheets.length;
    sheets.forEach((id, position) => expect(text(leading + position + 1)).toContain(id));
    expect(sheets.map((_, position) => text(leading + position + 1)).join("\n")).toContain("AV-001");
    expect(errors).toEqual([]);
  });

  it("downloads the rack bill of materials and the rack DXF, and writes an XLSX in the page", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?view=rack`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await menu(page).waitFor();
    await openMenu(page);
    const rows = await menuList(page).locator("[data-row]").evaluateAll((found) => found.map((row) => row.getAttribute("data-row")));
    expect(rows).toEqual(["racks", "rack-zone:Regia", "rack-zone:Sala", "rack:r1", "rack:r2", "rack:r3", "full"]);
    await saveScreenshot(page, "exports-rack-menu");
    const bom = await downloadOf(page, () => menuList(page).locator('[data-export="rackBom"]').click());
    expect(bom.name).toBe("Impianto A-V_distinta-materiali.csv");
    const cells = readCsv(bom.bytes);
    expect(cells.slice(1).map((row) => [row[0], row[1], row[3], row[4]])).toEqual([
      ["Rack A", "3", "Dispositivo", "Switch Regia"],
      ["Rack A", "10-11", "Accessorio", "Pannello cieco"],
      ["Rack B", "1", "Dispositivo", "Switch Sala"],
    ]);
    await openMenu(page);
    const dxf = await downloadOf(page, () => menuList(page).locator('[data-export="rackDxf"]').click());
    expect(dxf.name).toBe("Impianto A-V.dxf");
    const parsed = new DxfParser().parseSync(dxf.bytes.toString("latin1")) as unknown as { entities: { type: string; layer: string; text?: string }[] };
    const headers = parsed.entities.filter((entity) => entity.layer === "TEXT-RACK-HEADER").map((entity) => entity.text);
    expect(headers).toHaveLength(3 + 2 + 1);

    const bytes = await page.evaluate(() => (window as unknown as { __zuntaExportsProbe: { xlsx(): Promise<number[]> } }).__zuntaExportsProbe.xlsx());
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(new Uint8Array(bytes).buffer);
    const sheet = workbook.getWorksheet("Cable Schedule")!;
    expect(sheet.getCell("A1").value).toBe("Cable Schedule");
    expect(sheet.getCell("A5").value).toBe("AV-001");
    expect(errors).toEqual([]);
  });
});
