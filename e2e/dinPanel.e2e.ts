// The electrical panel layout view in Chromium against the backend stand-in, over a small project
// seeded in the local projects database: a flush panel made with "+ Aggiungi", devices and
// accessories dragged and tapped onto rows where they take the first free modules, a drop on a
// full row ignored, a device taken out and put back with undo, larger row numbers from "Testi",
// two panels exported as a PDF and printed through Chromium's print (cover, index, a page each,
// the larger row numbers in print too), and the panel deleted with its devices listed again.
// Keeps test-artifacts/panel-layout.png and the printed pages.
import { readFile } from "node:fs/promises";
import type { BrowserContext, Page } from "playwright-core";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSeededProject } from "./seededProject";
import { saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const PROJECT = "Quadri elettrici";

const device = (id: string, label: string, fields: Record<string, unknown> = {}) => ({ id, typeId: "audio-mixer", label, x: 100, y: 100, dinMountable: true, ...fields });
const FIXTURE = {
  dinPanels: [],
  devices: [
    device("dev-gw", "Gateway KNX", { dinModuleWidth: 2 }),
    device("dev-psu", "Alimentatore bus", { dinModuleWidth: 4 }),
    device("dev-wide", "Attuatore 12 canali", { dinModuleWidth: 12 }),
    { id: "dev-tv", typeId: "audio-mixer", label: "Mixer sala", x: 100, y: 100 },
  ],
  connections: [],
};

/** Zoom 1.8: a millimetre of the drawing is 0.81 px; rows are 150 mm from a 40 mm top margin. */
const rowY = (row: number) => (40 + 150 * row + 75) * 0.45 * 1.8;
const drawing = (page: Page) => page.locator('[data-role="din-drawing"]').first();
const entry = (page: Page, id: string) => page.locator(`[data-role="din-device-entry"][data-device-id="${id}"]`);
const cell = (page: Page, id: string) => page.locator(`[data-role="din-schematic"] [data-id="${id}"]`);
const cellIn = (page: Page, row: number) => page.locator(`[data-role="din-schematic-row"][data-row="${row}"] .din-cell`);
const modulesOf = (page: Page, row: number) => cellIn(page, row).evaluateAll((cells) => cells.map((element) => `${element.textContent}@${element.getAttribute("data-modules")}`));

describe("the electrical panel layout view", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("dinpanel", errors, { context: { viewport: { width: 1600, height: 1000 } } }));
    await openSeededProject(page, PROJECT, FIXTURE);
    await page.locator('[data-view-id="dinPanels"]').click();
    await page.locator('[data-role="din-page"]').waitFor();
  }, 240_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("makes a flush 3 × 12 panel whose details give 352 × 530 × 45", async () => {
    await page.locator('[data-role="din-empty"]').waitFor();
    // Only DIN-mountable devices are offered.
    expect(await page.locator('[data-role="din-device-entry"]').evaluateAll((rows) => rows.map((row) => row.getAttribute("data-device-id")))).toEqual(["dev-gw", "dev-psu", "dev-wide"]);
    await page.locator('[data-role="din-new-name"]').fill("QE Piano 1");
    await page.locator('[data-role="din-new-mounting"][data-value="flush"]').click();
    expect(await page.locator('[data-role="din-capacity"]').textContent()).toBe("Capacità: 36 moduli (3 × 12)");
    await page.locator('[data-role="din-add-panel"]').click();
    await page.locator('[data-role="din-card"]').waitFor();
    expect(await page.locator('[data-role="din-new-name"]').inputValue()).toBe("");
    await page.locator('[data-role="din-card-total"]').click();
    const measure = (key: string) => page.locator(`[data-role="din-measures"] [data-measure="${key}"] td`).textContent();
    await expect.poll(() => measure("outerWidth")).toBe("352 mm");
    expect([await measure("outerHeight"), await measure("outerDepth"), await measure("recessWidth")]).toEqual(["530 mm", "45 mm", "318 mm"]);
    expect(await page.locator('[data-role="din-recess"] text').textContent()).toBe("Scatola incasso 318×496mm");
  });

  it("puts a device dragged onto row 2 on the first free module", async () => {
    await entry(page, "dev-gw").locator(".din-entry-name").dragTo(drawing(page), { targetPosition: { x: 150, y: rowY(1) } });
    await expect.poll(() => modulesOf(page, 1)).toEqual(["Gateway KNX@0-1"]);
    await entry(page, "dev-psu").locator(".din-entry-name").dragTo(drawing(page), { targetPosition: { x: 20, y: rowY(1) } });
    await expect.poll(() => modulesOf(page, 1)).toEqual(["Gateway KNX@0-1", "Alimentatore bus@2-5"]);
    expect(await entry(page, "dev-gw").count()).toBe(0);
  });

  it("drags Contattore onto row 1 and taps Interruttore magnetotermico after it", async () => {
    await page.getByRole("tab", { name: "Accessori" }).click();
    await page.locator('[data-role="din-accessory-entry"][data-type-id="contactor"]').dragTo(drawing(page), { targetPosition: { x: 250, y: rowY(0) } });
    await expect.poll(() => modulesOf(page, 0)).toEqual(["Contattore@0-1"]);
    await page.locator('[data-role="din-accessory-entry"][data-type-id="mcb"]').click();
    expect(await page.locator('[data-role="din-armed"]').textContent()).toContain("📍 Interruttore magnetotermico — tocca una fila in un quadro");
    await drawing(page).click({ position: { x: 100, y: 5 } });
    await expect.poll(() => modulesOf(page, 0)).toEqual(["Contattore@0-1", "Interruttore magnetotermico@2-2"]);
    expect(await page.locator('[data-role="din-armed"]').count()).toBe(0);
  });

  it("ignores a drop on a full row", async () => {
    await page.getByRole("tab", { name: "Dispositivi" }).click();
    const bottom = (40 + 450 + 30) * 0.45 * 1.8;
    await entry(page, "dev-wide").locator(".din-entry-name").dragTo(drawing(page), { targetPosition: { x: 150, y: bottom } });
    await expect.poll(() => modulesOf(page, 2)).toEqual(["Attuatore 12 canali@0-11"]);
    await page.getByRole("tab", { name: "Accessori" }).click();
    await page.locator('[data-role="din-accessory-entry"][data-type-id="mcb"]').dragTo(drawing(page), { targetPosition: { x: 150, y: rowY(2) } });
    await page.waitForTimeout(300);
    expect(await modulesOf(page, 2)).toEqual(["Attuatore 12 canali@0-11"]);
    expect(await page.locator('[data-role="din-drawing-accessory"]').count()).toBe(2);
    await page.getByRole("tab", { name: "Dispositivi" }).click();
  });

  it("takes a device out with Rimuovi dal quadro and puts it back with undo", async () => {
    await cell(page, "dev-gw").click();
    await page.locator('[data-role="din-remove-device"]').click();
    await entry(page, "dev-gw").waitFor();
    await expect.poll(() => modulesOf(page, 1)).toEqual(["Alimentatore bus@2-5"]);
    await page.locator('[data-role="din-page"] h3').click();
    await page.keyboard.press("Control+z");
    await expect.poll(() => modulesOf(page, 1)).toEqual(["Gateway KNX@0-1", "Alimentatore bus@2-5"]);
    expect(await entry(page, "dev-gw").count()).toBe(0);
  });

  it("shows larger row numbers after a change in Testi", async () => {
    const rowNumber = page.locator('[data-role="din-row-number"]').first();
    expect(await rowNumber.getAttribute("font-size")).toBe("9");
    await page.locator('[data-role="din-page"] [data-role="text-settings-button"]').click();
    const field = page.locator('[data-text-role="rowNumber"] [data-role="text-role-size"]');
    await field.fill("16");
    await field.press("Enter");
    await expect.poll(() => rowNumber.getAttribute("font-size")).toBe("16");
    await page.keyboard.press("Escape");
    await drawing(page).scrollIntoViewIfNeeded();
    await saveScreenshot(page, "panel-layout");
  });

  it("exports two panels as a PDF with a cover, an index and a page each", async () => {
    await page.locator('[data-role="din-new-name"]').fill("QE Piano 2");
    await page.locator('[data-role="din-new-name"]').press("Enter");
    await expect.poll(() => page.locator('[data-role="din-card"]').count()).toBe(2);
    const menu = page.locator('[data-role="export-menu"]');
    await menu.getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await menu.getByRole("menu").waitFor();
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), menu.locator('[data-row="panels"]').getByTitle("Esporta PDF: tutti i quadri").click()]);
    const pages = await readBack(await readFile(await download.path()));
    expect(pages).toHaveLength(4);
    expect(strings(pages[0]!).join(" ").toUpperCase()).toContain("ELECTRICAL PANEL LAYOUT");
    const index = strings(pages[1]!).join(" ");
    expect(index).toContain("QE Piano 1");
    expect(index).toContain("QE Piano 2");
    // The page is captured; its drawing is drawn as vectors, with the box's size and the row numbers.
    for (const read of [pages[2]!, pages[3]!]) {
      expect(strings(read)).toContain("Scatola incasso 318×496mm");
      expect(strings(read)).toEqual(expect.arrayContaining(["1", "2", "3"]));
    }
  });

  it("prints the panels through the browser's print while the view is open", async () => {
    const printOnly = page.locator('.print-only[data-role="din-print-sheets"]');
    expect(await printOnly.count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
    await expect.poll(() => printOnly.locator('[data-role="din-print-panel"]').count()).toBe(2);
    // "Testi"'s larger row numbers reach the printed drawing too.
    expect(await printOnly.locator('[data-role="din-row-number"]').first().getAttribute("font-size")).toBe("16");
    await page.emulateMedia({ media: "print" });
    await saveScreenshot(page, "panel-print");
    const pages = await readBack(await page.pdf({ width: "420mm", height: "297mm", printBackground: true }));
    await page.emulateMedia({ media: "screen" });
    const texts = pages.map((read) => strings(read).join(" "));
    expect(texts).toHaveLength(4);
    expect(texts[2]).toContain("QE Piano 1");
    expect(texts[3]).toContain("QE Piano 2");
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => printOnly.count()).toBe(0);
  });

  it("deletes the panel after confirming: its devices are listed again", async () => {
    await page.locator('[data-role="din-card"]').nth(1).locator('[data-role="din-card-total"]').click();
    await page.locator('[data-role="din-delete-panel"]').click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => page.locator('[data-role="din-card"]').count()).toBe(1);
    await page.locator('[data-role="din-card-total"]').click();
    await page.locator('[data-role="din-delete-panel"]').click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Conferma" }).click();
    await page.locator('[data-role="din-empty"]').waitFor();
    expect(await page.locator('[data-role="din-device-entry"]').evaluateAll((rows) => rows.map((row) => row.getAttribute("data-device-id")))).toEqual(["dev-gw", "dev-psu", "dev-wide"]);
    expect(errors).toEqual([]);
  });
});
