// The printed floor plans in Chromium through the real application, over a seeded local project: a
// calibrated plan drawn in lines with a traced floor, two traced zones (one linked to the project's
// "Sala Regia" and its three devices, one of them in a rack) and an uncalibrated PNG drawing.
// "Piani e zone" with the device tables as a PDF through the jobs indicator, the multi-sheet
// dialog's Device Layout variant by zone at 1:50, and the menu's print, each read back with
// poppler and qpdf. Keeps test-artifacts/floor-plan-sheet.png.
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createDrawingRecord } from "../src/drawing/drawingRecord";
import type { VectorEntity } from "../src/drawing/types";
import { rootDir, type StaticServer } from "./harness";
import { openSeededProject } from "./seededProject";
import { signedInProbe } from "./signedInProbe";

const run = promisify(execFile);
const PROJECT = "Villa Verdi";

const square = (x: number, y: number, w: number, h: number) => [
  { x, y },
  { x: x + w, y },
  { x: x + w, y: y + h },
  { x, y: y + h },
];
const line = (x1: number, y1: number, x2: number, y2: number): VectorEntity => ({ kind: "line", layer: "MURI", x1, y1, x2, y2 });

async function fixture(): Promise<Record<string, unknown>> {
  const walls = [line(0, 0, 1000, 0), line(1000, 0, 1000, 600), line(1000, 600, 0, 600), line(0, 600, 0, 0), line(500, 0, 500, 600)];
  const plan = {
    ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 600, name: "Piano terra", vectorEntities: walls, layers: [{ name: "MURI", visible: true, color: "#0f172a" }] }),
    id: "dwg-plan",
    units: "mm",
    scale: 10,
    calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 100, y: 0 }, realDistance: 1000, unit: "mm" },
  };
  const png = (await readFile(join(rootDir, "public/zunta-icon.png"))).toString("base64");
  const photo = {
    ...createDrawingRecord({ sourceType: "image", width: 512, height: 512, name: "Foto sopralluogo", rasterBackground: { dataUrl: `data:image/png;base64,${png}`, mimeType: "image/png", fileName: "foto.png" } }),
    id: "dwg-photo",
  };
  const placed = (id: string, label: string, x: number, y: number, fields: Record<string, unknown> = {}) => ({
    id,
    typeId: "ptz-camera",
    label,
    x: 100,
    y: 100,
    zone: "Sala Regia",
    zoneId: "zone-sala",
    layoutDrawingId: "dwg-plan",
    layoutX: x,
    layoutY: y,
    ...fields,
  });
  return {
    titleBlock: { projectName: PROJECT, client: "Famiglia Verdi", revision: "", date: "2026-03-01" },
    zones: [{ id: "zone-sala", name: "Sala Regia", floor: "Piano terra" }],
    floors: [{ id: "floor-pt", name: "Piano terra", code: "PT" }],
    racks: [{ id: "rack-1", name: "Rack regia", totalU: 12, layoutDrawingId: "dwg-plan", layoutX: 300, layoutY: 300 }],
    devices: [placed("cam-1", "Telecamera 1", 150, 150), placed("cam-2", "Telecamera 2", 350, 150), placed("sw-1", "Switch regia", 300, 300, { typeId: "switch-24p", rackId: "rack-1" })],
    connections: [],
    drawings: [plan, photo],
    deviceLayoutFloors: [{ id: "lf-pt", drawingId: "dwg-plan", name: "Piano terra", points: square(20, 20, 960, 560), color: "#2563eb" }],
    deviceLayoutZones: [
      { id: "lz-sala", drawingId: "dwg-plan", name: "Sala Regia", zone: "Sala Regia", floorId: "lf-pt", points: square(50, 50, 420, 500), color: "#dc2626" },
      { id: "lz-ufficio", drawingId: "dwg-plan", name: "Ufficio", zone: "", floorId: "lf-pt", points: square(530, 50, 420, 500), color: "#16a34a" },
    ],
  };
}

async function pdfInfo(file: string): Promise<{ pages: number; size: string }> {
  const { stdout } = await run("pdfinfo", [file]);
  return { pages: Number(/Pages:\s+(\d+)/.exec(stdout)?.[1]), size: /Page size:\s+(.+)/.exec(stdout)?.[1]?.trim() ?? "" };
}
const pageText = async (file: string, page: number) => (await run("pdftotext", ["-layout", "-f", String(page), "-l", String(page), file, "-"])).stdout;
/** How many images `pdfimages -list` finds on each page. */
async function imagesPerPage(file: string): Promise<Map<number, number>> {
  const { stdout } = await run("pdfimages", ["-list", file]);
  const count = new Map<number, number>();
  for (const row of stdout.split("\n").slice(2)) {
    if (!row.trim()) continue;
    const page = Number(row.trim().split(/\s+/)[0]);
    count.set(page, (count.get(page) ?? 0) + 1);
  }
  return count;
}

describe("the printed floor plans", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  let dir: string;
  const errors: string[] = [];
  const menu = () => page.locator('[data-role="export-menu"]');
  async function openMenu() {
    await menu().getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await menu().getByRole("menu").waitFor();
  }
  async function download(click: () => Promise<void>, name: string): Promise<string> {
    const [file] = await Promise.all([page.waitForEvent("download", { timeout: 120_000 }), click()]);
    const path = join(dir, name);
    await file.saveAs(path);
    return path;
  }

  beforeAll(async () => {
    dir = await mkdtemp(join(tmpdir(), "zunta-floor-plan-print-"));
    ({ site, context, page } = await signedInProbe("floorplans", errors, { context: { viewport: { width: 1600, height: 1000 } } }));
    page.on("dialog", (dialog) => void dialog.accept());
    await openSeededProject(page, PROJECT, await fixture());
    await page.locator('[data-view-id="deviceLayout"]').click();
    await page.getByTestId("device-layout-page").waitFor();
  }, 300_000);

  afterAll(async () => {
    await context?.close();
    await site?.close();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  it("exports Piani e zone with the device tables and reads it back", async () => {
    await openMenu();
    await menu().getByLabel("Includi tabella dispositivi per area").check();
    const file = await download(() => menu().locator('[data-row="floor-plans"]').getByTitle("Esporta PDF: piani e zone").click(), "piani-e-zone.pdf");
    // Cover, index, two drawings, the two zones and the linked zone's table.
    const info = await pdfInfo(file);
    expect(info.pages).toBe(7);
    expect(info.size).toContain("1190.55 x 841.89");
    expect(await pageText(file, 1)).toMatch(/DEVICE LAYOUT/i);
    const index = await pageText(file, 2);
    for (const entry of [/Pag 3\s+Piano terra/, /Pag 4\s+Foto sopralluogo/, /Pag 5\s+Sala Regia — PT - Sala Regia/, /Pag 7\s+Ufficio/]) expect(index).toMatch(entry);
    expect(await pageText(file, 3)).toContain("Foglio 3 di 7");
    expect(await pageText(file, 3)).toContain("Piano terra");
    expect(await pageText(file, 5)).toContain("Sala Regia — Zona: PT - Sala Regia");
    const table = await pageText(file, 6);
    expect(table).toContain("Sala Regia — Dispositivi");
    for (const head of ["Dispositivo", "Descrizione", "Categoria", "Produttore", "Codice prodotto", "Quantità", "Zona", "Rack"]) expect(table).toContain(head);
    for (const label of ["Telecamera 1", "Telecamera 2", "Switch regia"]) expect(table).toContain(label);
    // Every plan page is an image; the calibrated plan's pages carry the drawing's bitmap as one more.
    const images = await imagesPerPage(file);
    for (const plan of [3, 4, 5, 7]) expect(images.get(plan) ?? 0).toBeGreaterThan(0);
    for (const plan of [3, 5, 7]) expect(images.get(plan)).toBeGreaterThanOrEqual(2);
    await run("qpdf", ["--check", file]);
    // A fresh checkout has no artifacts folder yet.
    await mkdir(join(rootDir, "test-artifacts"), { recursive: true });
    await run("pdftoppm", ["-png", "-r", "60", "-f", "3", "-l", "3", "-singlefile", file, join(rootDir, "test-artifacts/floor-plan-sheet")]);
    expect(errors).toEqual([]);
  }, 240_000);

  it("plans the sheets by zone at 1:50 in the multi-sheet dialog and exports what it counted", async () => {
    await openMenu();
    await menu().locator('[data-role="multi-sheet"]').click();
    const dialog = page.getByRole("dialog", { name: "Esporta PDF multi-foglio — Device Layout" });
    await dialog.waitFor();
    await dialog.locator('[data-mode="zones"]').click();
    await dialog.getByLabel("Scala minima (disegni calibrati)").selectOption("50");
    await expect.poll(() => dialog.locator('[data-role="plan-note"]').allTextContents()).toContain("⚠ \"Foto sopralluogo\" non è calibrata: nessuna scala reale, stampata adattata al foglio.");
    const counted = Number(/^(\d+) pagin/.exec((await dialog.locator('[data-role="plan-summary"]').textContent())!)![1]);
    const file = await download(() => dialog.locator('[data-role="plan-export"]').click(), "multi-foglio.pdf");
    const info = await pdfInfo(file);
    expect(info.pages).toBe(counted);
    const sheets = [];
    for (let n = 1; n <= info.pages; n += 1) sheets.push(await pageText(file, n));
    const planned = sheets.filter((text) => /S-\d{3}/.test(text) && text.includes("Scala"));
    expect(planned.length).toBeGreaterThan(0);
    expect(sheets.join("\n")).toContain("S-001");
    for (const text of planned) {
      expect(text).toContain(PROJECT);
      expect(text).toContain("REV");
      const scale = /1:(\d+)/.exec(text);
      expect(scale).not.toBeNull();
      expect(Number(scale![1])).toBeLessThanOrEqual(50);
    }
    await run("qpdf", ["--check", file]);
    expect(errors).toEqual([]);
  }, 240_000);

  it("prints Piani e zone only once every canvas is ready, one page per descriptor", async () => {
    // The browser's print is recorded: when it came, and whether every plan had drawn by then.
    await page.evaluate(() => {
      const record = window as unknown as { printCalls: { ready: boolean; pages: number }[] };
      record.printCalls = [];
      window.print = () => {
        const canvases = [...document.querySelectorAll('[data-role="floor-plan-print-canvas"]')];
        const drawn = canvases.map((canvas) => canvas.querySelector("canvas[data-pdf-cad-canvas]") !== null || canvas.querySelector("image[data-pdf-raster-image]") !== null);
        record.printCalls.push({ ready: drawn.every(Boolean), pages: document.querySelectorAll("[data-role=floor-plan-print-pages] .print-floor-plan-page").length });
      };
    });
    await openMenu();
    await menu().locator('[data-row="floor-plans"]').getByTitle("Stampa: piani e zone").click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { printCalls: unknown[] }).printCalls.length), { timeout: 60_000 }).toBe(1);
    const [call] = await page.evaluate(() => (window as unknown as { printCalls: { ready: boolean; pages: number }[] }).printCalls);
    expect(call).toEqual({ ready: true, pages: 7 });
    await page.emulateMedia({ media: "print" });
    const printed = join(dir, "print.pdf");
    await writeFile(printed, await page.pdf({ width: "420mm", height: "297mm", printBackground: true }));
    await page.emulateMedia({ media: "screen" });
    expect((await pdfInfo(printed)).pages).toBe(7);
    const images = await imagesPerPage(printed);
    for (const plan of [3, 4, 5, 7]) expect(images.get(plan) ?? 0).toBeGreaterThan(0);
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => page.locator('[data-role="floor-plan-print-pages"]').count()).toBe(0);
    expect(errors).toEqual([]);
  }, 240_000);
});
