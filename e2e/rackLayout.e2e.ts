// The rack layout view and the equipment schedule in Chromium against the backend stand-in, over a small project seeded in the
// local projects database: a rack made with "+ Aggiungi", devices dragged and tapped into rows, a
// drawer with a powered camera in it arranged and undone, the outlets and PoE figures, larger unit
// numbers from "Testi", the racks exported as PDF and printed through Chromium's print, and a rack
// deleted with its devices back in the list; then the schedule searched, filtered, sorted and
// printed, and a row opened in the schematic. Keeps
// test-artifacts/rack-layout.png and test-artifacts/equipment-schedule.png.
import { readFile } from "node:fs/promises";
import type { BrowserContext, Page } from "playwright-core";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSeededProject } from "./seededProject";
import { saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const PROJECT = "Sala riunioni";

const device = (id: string, typeId: string, label: string, fields: Record<string, unknown> = {}) => ({ id, typeId, label, x: 100, y: 100, ...fields });
const RACK_FIXTURE = {
  racks: [],
  devices: [
    device("dev-mixer", "audio-mixer", "Mixer sala"),
    device("dev-amp", "power-amp-2ch", "Finale"),
    device("dev-sw", "switch-24p", "Switch PoE", { uniqueCode: "SW-01" }),
    device("dev-cam", "ptz-camera", "Telecamera"),
    device("dev-k1", "speaker-mono", "Diffusore A", { kitInstanceId: "kit-1", kitRole: "Sinistro" }),
    device("dev-k2", "speaker-mono", "Diffusore B", { kitInstanceId: "kit-1", kitRole: "Destro" }),
  ],
  connections: [{ id: "c1", fromDeviceId: "dev-sw", fromPortId: "lan-1", toDeviceId: "dev-cam", toPortId: "lan", type: "lan", code: "C1", manualPoints: null, layoutRoute: null, locked: false }],
  kitInstances: [
    {
      id: "kit-1",
      productTypeId: "kit-coppia",
      code: null,
      components: [
        { role: "Sinistro", deviceId: "dev-k1" },
        { role: "Destro", deviceId: "dev-k2" },
      ],
    },
  ],
};

const row = (page: Page, unit: number) => page.locator(`[data-role="rack-free-row"][data-unit="${unit}"]`);
const entry = (page: Page, id: string) => page.locator(`[data-role="rack-device-entry"][data-device-id="${id}"]`);
const unassigned = (page: Page) => page.locator('[data-role="unassigned-heading"]');
const figure = (page: Page, key: string) => page.locator(`[data-role="rack-figures"] [data-figure="${key}"] dd`);

describe("the rack layout view and the equipment schedule", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("rack", errors, { context: { viewport: { width: 1600, height: 1000 } } }));
    page.on("dialog", (dialog) => void dialog.accept());
    await openSeededProject(page, PROJECT, RACK_FIXTURE);
    await page.locator('[data-view-id="rack"]').click();
    await page.locator('[data-role="rack-page"]').waitFor();
  }, 240_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("makes a 42 U rack and places devices by drag and by tap", async () => {
    await expect.poll(() => page.locator('[data-role="rack-empty"]').count()).toBe(1);
    await page.locator('[data-role="new-rack-name"]').fill("Rack A");
    await page.locator('[data-role="add-rack"]').click();
    await expect.poll(() => page.locator('[data-role="rack-height"]').inputValue()).toBe("42");
    expect(await page.locator('[data-role="new-rack-name"]').inputValue()).toBe("");

    // A 2 U device on the last unit has no room: nothing changes.
    await entry(page, "dev-mixer").locator(".rack-entry-name").dragTo(row(page, 42));
    expect(await page.locator('[data-role="rack-device-block"]').count()).toBe(0);
    await expect.poll(() => unassigned(page).textContent()).toBe("Non assegnati (3)");
    await entry(page, "dev-mixer").locator(".rack-entry-name").dragTo(row(page, 41));
    await expect.poll(() => page.locator('[data-role="rack-device-block"][data-id="dev-mixer"]').getAttribute("data-units")).toBe("41-42");
    await expect.poll(() => unassigned(page).textContent()).toBe("Non assegnati (2)");

    // Tap placement: arm, tap a row, disarmed.
    await entry(page, "dev-sw").locator('[data-role="arm-device"]').click();
    await page.locator('[data-role="rack-armed"]').waitFor();
    await row(page, 10).click();
    await expect.poll(() => page.locator('[data-role="rack-device-block"][data-id="dev-sw"]').getAttribute("data-units")).toBe("10-10");
    expect(await page.locator('[data-role="rack-armed"]').count()).toBe(0);
  });

  it("puts the camera into a drawer, arranges the drawer and undoes it in one step", async () => {
    await page.getByRole("tab", { name: "Accessori" }).click();
    await page.locator('[data-role="accessory-chip"][data-name="Cassetto 2U"]').dragTo(row(page, 1));
    const drawer = page.locator('[data-role="rack-accessory-block"]');
    await expect.poll(() => drawer.getAttribute("data-units")).toBe("1-2");
    await page.getByRole("tab", { name: "Dispositivi" }).click();
    await entry(page, "dev-cam").locator(".rack-entry-name").dragTo(drawer);
    const contained = page.locator('[data-role="rack-contained-device"][data-id="dev-cam"]');
    await contained.waitFor();
    const before = (await contained.boundingBox())!;
    await page.locator('[data-role="arrange-drawers"]').click();
    await expect.poll(() => page.locator('[data-role="arrange-notice"]').textContent()).toBe("1 contenitore disposto.");
    await expect.poll(async () => (await contained.boundingBox())!.x).not.toBeCloseTo(before.x, 0);
    await page.locator('[data-role="rack-page"] h3').click();
    await page.keyboard.press("Control+z");
    await expect.poll(async () => (await contained.boundingBox())!.x).toBeCloseTo(before.x, 0);
  });

  it("leaves the PoE-fed camera out of the outlets and shows its draw on the switch", async () => {
    // Mixer and switch need outlets; the camera is fed by the switch of the same rack.
    await expect.poll(() => figure(page, "outlets").textContent()).toBe("2");
    await expect.poll(() => figure(page, "poe:dev-sw").textContent()).toBe("25/370 W");
    expect(await page.locator('[data-figure="poe:dev-sw"] dt').textContent()).toBe("PoE Switch PoE");
  });

  it("places a device dropped on the real-proportion drawing at the unit under the pointer", async () => {
    const drawing = page.locator('[data-role="rack-drawing"]').first();
    const box = (await drawing.boundingBox())!;
    const natural = Number(await drawing.getAttribute("height"));
    // At 0.45 px/mm: an 18 px cap, then 20.0025 px per unit; the middle of unit 30.
    const y = ((18 + 20.0025 * 29.5) * box.height) / natural;
    await entry(page, "dev-amp").locator(".rack-entry-name").dragTo(drawing, { targetPosition: { x: box.width / 2, y } });
    await expect.poll(() => page.locator('[data-role="rack-device-block"][data-id="dev-amp"]').getAttribute("data-units")).toBe("30-31");
    await expect.poll(() => page.locator('[data-role="rack-drawing-device"][data-id="dev-amp"]').count()).toBe(1);
    await expect.poll(() => unassigned(page).textContent()).toBe("Non assegnati (0)");
  });

  it("shows larger unit numbers after a change in Testi", async () => {
    const unitNumber = row(page, 20).locator(".rack-unit-number");
    const before = await unitNumber.evaluate((element) => parseFloat(getComputedStyle(element).fontSize));
    await page.locator('[data-role="rack-page"] [data-role="text-settings-button"]').click();
    const field = page.locator('[data-text-role="unitNumber"] [data-role="text-role-size"]');
    await field.fill("16");
    await field.press("Enter");
    await expect.poll(() => unitNumber.evaluate((element) => parseFloat(getComputedStyle(element).fontSize))).toBe(16);
    expect(before).toBe(10);
    await page.keyboard.press("Escape");
    await saveScreenshot(page, "rack-layout");
  });

  it("exports two racks as a PDF with a cover, an index and a sheet each", async () => {
    await page.locator('[data-role="new-rack-name"]').fill("Rack B");
    await page.locator('[data-role="new-rack-name"]').press("Enter");
    await expect.poll(() => page.locator('[data-role="rack-card"]').count()).toBe(2);
    const menu = page.locator('[data-role="export-menu"]');
    await menu.getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await menu.getByRole("menu").waitFor();
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), menu.locator('[data-row="racks"]').getByTitle("Esporta PDF: tutti i rack").click()]);
    const pages = await readBack(await readFile((await download.path())));
    expect(pages).toHaveLength(4);
    expect(strings(pages[0]!)).toContain("RACK LAYOUT");
    expect(strings(pages[1]!).join(" ")).toContain("Rack A");
    const sheetA = strings(pages[2]!).join(" ");
    const sheetB = strings(pages[3]!).join(" ");
    expect(sheetA).toContain("R-001");
    expect(sheetA).toContain("Rack A");
    expect(sheetA).toContain("Prese necessarie");
    expect(sheetB).toContain("R-002");
    expect(sheetB).toContain("Rack B");
    // "Testi"'s unit numbers of 16 px against the labels' default 11 px, whatever the sheet's scale.
    const sizeOf = (text: string) => pages[2]!.texts.find((read) => read.str === text)?.size ?? Number.NaN;
    expect(sizeOf("20") / sizeOf("Mixer sala")).toBeCloseTo(16 / 11, 2);
  });

  it("previews the racks in the multi-sheet dialog and exports what it counted", async () => {
    const menu = page.locator('[data-role="export-menu"]');
    await menu.getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await menu.getByRole("menu").waitFor();
    await menu.locator('[data-role="multi-sheet"]').click();
    const dialog = page.getByRole("dialog", { name: "Esporta PDF multi-foglio — Rack Layout" });
    await dialog.waitFor();
    await dialog.getByLabel("Formato").selectOption("A4");
    const sheetIds = () => dialog.locator('[data-role="plan-sheets"] button').evaluateAll((rows) => rows.map((row) => row.getAttribute("data-sheet")));
    await expect.poll(sheetIds).toEqual(["R-001", "R-002"]);
    const [, pages] = /^(\d+) pagine/.exec((await dialog.locator('[data-role="plan-summary"]').textContent())!)!;
    expect(pages).toBe("4");
    await saveScreenshot(page, "rack-multi-sheet");
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), dialog.locator('[data-role="plan-export"]').click()]);
    const read = await readBack(await readFile(await download.path()));
    expect(read).toHaveLength(4);
    expect(strings(read[2]!).join(" ")).toContain("R-001");
    expect(strings(read[3]!).join(" ")).toContain("R-002");
  });

  it("prints every rack through the browser's print while the view is open", async () => {
    const printOnly = page.locator('.print-only[data-role="rack-print-sheets"]');
    expect(await printOnly.count()).toBe(0);
    // As the browser's print starts (the menu's "Stampa" and Ctrl+P alike), the sheets mount at once.
    await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
    expect(await printOnly.locator("[data-sheet-id]").evaluateAll((sheets) => sheets.map((sheet) => sheet.getAttribute("data-sheet-id")))).toEqual(["R-001", "R-002"]);
    // "Testi"'s larger unit numbers reach the printed elevation too.
    expect(await printOnly.locator(".rack-unit-number").first().evaluate((element) => parseFloat(getComputedStyle(element).fontSize))).toBe(16);
    await page.emulateMedia({ media: "print" });
    await saveScreenshot(page, "rack-print");
    const pages = await readBack(await page.pdf({ width: "420mm", height: "297mm", printBackground: true }));
    await page.emulateMedia({ media: "screen" });
    const texts = pages.map((read) => strings(read).join(" "));
    expect(texts).toHaveLength(4);
    expect(texts[0]).toContain("RACK LAYOUT");
    expect(texts[2]).toContain("R-001 · Foglio 3 di 4");
    expect(texts[2]).toContain("Prese necessarie");
    expect(texts[3]).toContain("R-002 · Foglio 4 di 4");
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => printOnly.count()).toBe(0);
  });

  it("deletes the rack after confirming, its devices back under Non assegnati", async () => {
    await page.locator('[data-role="rack-card"][data-rack-id] [data-role="remove-rack"]').first().click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => unassigned(page).textContent()).toBe("Non assegnati (3)");
    expect(await page.locator('[data-role="rack-card"]').count()).toBe(1);
    expect(errors).toEqual([]);
  });

  it("searches, filters and sorts the equipment schedule, and opens a row in the schematic", async () => {
    await page.locator('[data-view-id="equipmentSchedule"]').click();
    const count = page.locator('[data-role="equipment-count"]');
    await expect.poll(() => count.textContent()).toBe("5 / 5 voci");
    const labels = () => page.locator('[data-role="equipment-table"] tbody td[data-column="label"]').allTextContents();
    expect(await labels()).toEqual(["Finale", "Kit non disponibile (kit-coppia)", "Mixer sala", "Switch PoE", "Telecamera"]);

    await page.locator('[data-role="equipment-search"]').fill("switch");
    await expect.poll(() => count.textContent()).toBe("1 / 5 voci");
    await page.locator('[data-role="equipment-search"]').fill("");

    const zoneFilter = page.locator('th[data-column="zone"] [data-role="column-filter"]');
    await zoneFilter.click();
    await page.locator('[data-role="filter-box"]').getByRole("button", { name: "Nessuno" }).click();
    await expect.poll(() => page.locator('[data-role="no-rows"]').textContent()).toBe("Nessun dispositivo corrisponde ai filtri correnti.");
    expect(await zoneFilter.getAttribute("title")).toBe("Filtro attivo");
    await page.locator('[data-role="filter-box"]').getByRole("button", { name: "Tutti" }).click();
    await expect.poll(() => count.textContent()).toBe("5 / 5 voci");
    await zoneFilter.click();

    await page.locator('th[data-column="label"] [data-role="sort-heading"]').click();
    await expect.poll(labels).toEqual(["Telecamera", "Switch PoE", "Mixer sala", "Kit non disponibile (kit-coppia)", "Finale"]);
    expect(await page.locator('th[data-column="label"] [data-role="sort-heading"]').textContent()).toBe("DISPOSITIVO ▼");

    await page.locator('tr[data-row-id="dev-sw"]').click();
    await page.locator('[data-role="equipment-details"][data-row-id="dev-sw"]').waitFor();
    await saveScreenshot(page, "equipment-schedule");
    // The browser's print shows every row in build order, whatever the screen's sorting and filters.
    const printed = page.locator('.print-only[data-role="equipment-schedule-print-sheets"] tbody td:first-child');
    await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
    expect(await printed.allTextContents()).toEqual(["Mixer sala", "Finale", "Switch PoE", "Telecamera", "Kit non disponibile (kit-coppia)"]);
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => printed.count()).toBe(0);
    await page.locator('[data-role="open-in-schematic"]').click();
    await expect.poll(() => page.locator('[data-role="workspace"]').getAttribute("data-view")).toBe("schematic");
    await expect.poll(() => page.locator('[data-role="properties-panel"]').getAttribute("data-section")).toBe("device");
    expect(errors).toEqual([]);
  });
});
