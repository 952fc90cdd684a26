// The field, commissioning and network views in Chromium against the backend stand-in, over the
// site fixture (e2e/fixtures/site-project): on a phone the project opens on the field view, where a
// cable is laid and tested and a device gets a photo, both kept across a reload; on a desktop the
// go-to from a field screen to the schematic and on to the network view, commissioning in a zone with a new issue and its photo,
// and the IP plan: an interface on a switch, a clashing address, the next free one, and a VLAN
// deleted and not brought back by undo; the network schedule's CSV and the commissioning PDF read back. Keeps test-artifacts/field-home.png, field-cable.png,
// commissioning.png and ip-plan.png; the commissioning report printed by the browser from its print-only sheets
// (commissioning-print.png).
import { readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { parse } from "csv-parse/sync";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { dashboard } from "./frameSteps";
import { seedProject } from "./seededProject";
import { rootDir, saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/site-project/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = "Centro congressi";

// A 2×2 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==", "base64");

const exportMenu = (page: Page) => page.locator('[data-role="export-menu"]');

async function openMenu(page: Page): Promise<void> {
  if (!(await exportMenu(page).getByRole("menu").isVisible())) await exportMenu(page).getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
  await exportMenu(page).getByRole("menu").waitFor();
}

async function menuItem(page: Page, name: string): Promise<void> {
  await openMenu(page);
  await exportMenu(page).getByRole("menuitem", { name }).click();
}

async function downloadOf(page: Page, click: () => Promise<void>): Promise<{ name: string; bytes: Buffer }> {
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30_000 }), click()]);
  return { name: download.suggestedFilename(), bytes: await readFile((await download.path())) };
}

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const fieldTitle = (page: Page) => page.locator('[data-role="field-title"]');
const sheet = (page: Page, role: string) => page.locator(`[role="dialog"][data-role="${role}"]`);

/** The fixture project, stored and opened from the dashboard; answers its id. */
async function openFixtureProject(page: Page): Promise<string> {
  const projectId = await seedProject(page, PROJECT, FIXTURE);
  await openFromDashboard(page);
  return projectId;
}

async function openFromDashboard(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
}

/** Lets the 400 ms save pause pass, and the write after it. */
const settle = (page: Page) => page.waitForTimeout(1500);

/** Back to the field's home screen, by "⌂" when the stack is deep enough, else by the back button. */
async function goHome(page: Page): Promise<void> {
  const home = page.getByRole("button", { name: "Torna a Campo" });
  if ((await home.count()) > 0) await home.click();
  else if ((await page.locator(".field-back").count()) > 0) await page.locator(".field-back").click();
  await page.locator('[data-role="field-home"]').waitFor();
}

async function searchAndOpen(page: Page, query: string, title: string): Promise<void> {
  await page.locator('[data-role="field-search"]').click();
  await page.locator('[data-role="field-search-input"]').fill(query);
  await page.locator('[data-role="search-result"]', { hasText: title }).first().click();
  await expect.poll(() => fieldTitle(page).textContent()).toBe(title);
}

describe("the field, commissioning and network views against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("field", errors, { context: { viewport: { width: 400, height: 760 } }, clipboard: true }));
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("on a phone: lays and tests a cable, photographs a device, and keeps both across a reload", async () => {
    await openFixtureProject(page);
    expect(await workspace(page).getAttribute("data-view")).toBe("field");
    await page.locator('[data-role="field-home"]').waitFor();
    expect(await page.locator('[data-tile="devices"] .field-tile-value').textContent()).toBe("6");

    // Touch targets of the home screen are at least 44 px high.
    for (const box of await page.locator('.field-tile, [data-role="field-search"]').evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().height))) {
      expect(box).toBeGreaterThanOrEqual(44);
    }

    await page.locator('[data-role="working-zone"]').selectOption({ label: "Regia" });
    await expect.poll(() => page.locator('[data-tile="devices"] .field-tile-value').textContent()).toBe("2");
    expect(await page.locator('[data-tile="devices"] .field-tile-hint').textContent()).toBe("Regia");
    await saveScreenshot(page, "field-home");

    // The zone's cables, then one of them.
    await page.locator('[data-tile="cables"]').click();
    await expect.poll(() => fieldTitle(page).textContent()).toBe("Regia");
    await page.locator('[data-role="cable-row"]', { hasText: "RG-SA-01" }).click();
    await expect.poll(() => fieldTitle(page).textContent()).toBe("RG-SA-01");
    expect(await page.locator(".field-back").getAttribute("aria-label")).toBe("Indietro a Regia");
    expect(await page.getByRole("button", { name: "Torna a Campo" }).count()).toBe(1);

    const next = page.locator('[data-role="next-stage"]');
    expect(await next.textContent()).toBe("Segna posato");
    await next.click();
    await expect.poll(() => next.textContent()).toBe("Segna terminato");
    expect(await page.locator('[data-role="stages-reached"]').textContent()).toBe("1/5 fasi");

    await page.locator('[data-role="record-test"]').click();
    const dialog = sheet(page, "test-dialog");
    await dialog.waitFor();
    expect(await dialog.getByRole("button", { name: "PASS" }).getAttribute("aria-pressed")).toBe("true");
    await dialog.locator('[data-role="add-measurement"]').click();
    await dialog.getByLabel("Grandezza").fill("Attenuazione");
    await dialog.getByLabel("Valore").fill("1,2");
    await dialog.getByLabel("Unità").fill("dB");
    await dialog.locator('[data-role="save-test"]').click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => page.locator('[data-role="measurements"]').textContent()).toBe("Attenuazione: 1,2 dB");
    expect(await page.locator('[data-role="cable-tests"] .chip').first().textContent()).toBe("PASS");
    await saveScreenshot(page, "field-cable");

    // The source device, and a photo of it.
    await page.locator(".end-card").first().getByRole("button", { name: "SW-Regia" }).click();
    await expect.poll(() => fieldTitle(page).textContent()).toBe("SW-Regia");
    const strip = page.locator('[data-role="attachment-strip"][data-parent="device:dev-sw"]');
    await strip.locator('[data-role="attachment-file"]').setInputFiles({ name: "rack.png", mimeType: "image/png", buffer: PNG });
    await strip.locator('[data-role="attachment-thumb"][data-state="ready"] img').waitFor();
    await settle(page);

    await page.reload();
    await dashboard(page).waitFor();
    await openFromDashboard(page);
    await page.locator('[data-role="field-home"]').waitFor();
    await searchAndOpen(page, "RG-SA-01", "RG-SA-01");
    expect(await page.locator('[data-role="measurements"]').textContent()).toBe("Attenuazione: 1,2 dB");
    expect(await page.locator('[data-role="next-stage"]').textContent()).toBe("Segna terminato");
    await goHome(page);
    await searchAndOpen(page, "SW-Regia", "SW-Regia");
    await page.locator('[data-role="attachment-strip"][data-parent="device:dev-sw"] [data-role="attachment-thumb"][data-state="ready"] img').waitFor();

    // An attachment stored on another device is not here.
    await page.locator(".field-back").click();
    await page.locator('[data-role="field-search-input"]').fill("Mixer");
    await page.locator('[data-role="search-result"]', { hasText: "Mixer" }).first().click();
    await expect.poll(() => page.locator('[data-role="attachment-thumb"]').textContent()).toBe("Non disponibile qui");

    // "#2" finds issue 2 first.
    await page.locator(".field-back").click();
    await page.locator('[data-role="field-search-input"]').fill("#2");
    const first = page.locator('[data-role="search-result"]').first();
    await expect.poll(() => first.locator("strong").textContent()).toBe("#2 Camera ingresso non risponde");
    expect(await first.getAttribute("data-type")).toBe("issue");
    expect(errors).toEqual([]);
  });

  it("on a desktop: shows a field device in the schematic with its properties", async () => {
    await page.setViewportSize({ width: 1280, height: 900 });
    await goHome(page);
    await searchAndOpen(page, "Camera Sala", "Camera Sala");
    await page.locator('[data-role="show-in-schematic"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("schematic");
    const panel = page.locator('[data-role="properties-panel"]');
    await expect.poll(() => panel.getAttribute("data-section")).toBe("device");
    expect(await panel.locator("[data-goto-view]").evaluateAll((buttons) => buttons.map((button) => button.getAttribute("data-goto-view")))).toEqual(["network", "field"]);
    // The canvas frames the revealed device: its block sits in the middle of the canvas.
    const canvas = page.locator('[data-role="schematic-canvas"]');
    const block = canvas.locator('[data-role="device-body"][data-device-id="dev-cam-sala"]');
    const offCentre = async () => {
      const [b, c] = [await block.boundingBox(), await canvas.boundingBox()];
      if (!b || !c) return Infinity;
      return Math.max(Math.abs(b.x + b.width / 2 - (c.x + c.width / 2)) / c.width, Math.abs(b.y + b.height / 2 - (c.y + c.height / 2)) / c.height);
    };
    await expect.poll(offCentre).toBeLessThan(0.05);
    // The network view takes up the reveal addressed to it: the IP plan searches the device.
    await panel.locator('[data-goto-view="network"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("network");
    await expect.poll(() => page.locator('[data-role="plan-search"]').inputValue()).toBe("SA-CAM-01");
    expect(await page.locator('[data-role="plan-row"]').count()).toBe(1);
    // Back to the device's field screen through the row.
    await page.locator('[data-view-id="schematic"]').click();
    await panel.locator('[data-goto-view="field"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("field");
    await expect.poll(() => fieldTitle(page).textContent()).toBe("Camera Sala");
  });

  it("follows commissioning in a zone, opens a chip's list and files an issue with a photo", async () => {
    await page.locator('[data-view-id="commissioning"]').click();
    const view = page.locator('[data-role="commissioning-page"]');
    await view.waitFor();
    await view.locator('[data-role="zone-scope"]').selectOption({ label: "Regia" });
    const devicesCard = view.locator('[data-role="progress-card"]').nth(0);
    await expect.poll(() => devicesCard.locator('[data-role="progress-done"]').textContent()).toBe("0/2");
    const cablesCard = view.locator('[data-role="progress-card"]').nth(1);
    expect(await cablesCard.locator('[data-role="progress-done"]').textContent()).toBe("0/4");
    await saveScreenshot(page, "commissioning");

    await cablesCard.getByRole("button", { name: /Test FAIL/ }).click();
    await expect.poll(() => view.locator('[data-tab="cables"]').getAttribute("aria-selected")).toBe("true");
    expect(await view.locator('[data-filter="failed"]').getAttribute("aria-pressed")).toBe("true");
    expect(await view.locator('[data-role="cable-row"] strong').allTextContents()).toEqual(["RG-RG-01"]);

    await view.locator('[data-tab="issues"]').click();
    await view.getByRole("button", { name: "+ Nuova issue" }).click();
    const dialog = sheet(page, "new-issue");
    await dialog.getByRole("button", { name: "Crea issue" }).click();
    await expect.poll(() => dialog.getByRole("alert").textContent()).toBe("Il titolo è obbligatorio.");
    await dialog.getByLabel("Titolo *").fill("Cavo dante da rifare");
    expect(await dialog.textContent()).toContain("Collegata a: Zona");
    await dialog.locator('[data-role="issue-photo-file"]').setInputFiles({ name: "dante.png", mimeType: "image/png", buffer: PNG });
    await dialog.getByRole("button", { name: "Crea issue" }).click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("field");
    await expect.poll(() => fieldTitle(page).textContent()).toBe("#3 Cavo dante da rifare");
    await page.locator('[data-role="attachment-strip"] [data-role="attachment-thumb"][data-state="ready"] img').waitFor();
  });

  it("adds an interface on a switch, flags a clashing address, assigns the next free one, and deletes a VLAN for good", async () => {
    await page.locator('[data-view-id="network"]').click();
    const view = page.locator('[data-role="network-page"]');
    await view.waitFor();
    const switchRow = view.locator('[data-row-key="dev:dev-sw-sala"]');
    await switchRow.locator('[data-role="add-interface"]').click();
    const interfaceSheet = sheet(page, "interface-sheet");
    await interfaceSheet.waitFor();
    await interfaceSheet.getByRole("button", { name: "Statico" }).click();
    await interfaceSheet.locator('[data-role="interface-subnet"]').selectOption({ label: "Video · 10.10.0.0/24" });
    await interfaceSheet.locator('[data-role="interface-ipv4"]').fill("10.10.0.11");
    await expect.poll(() => interfaceSheet.locator('[data-role="ipv4-problem"]').textContent()).toBe("Già assegnato a Camera Sala");
    // A readable address is kept by the assignment, so it is offered only once the field is cleared.
    const assign = interfaceSheet.locator('[data-role="assign-next"]');
    expect(await assign.count()).toBe(0);
    await interfaceSheet.locator('[data-role="interface-ipv4"]').fill("");
    await expect.poll(() => interfaceSheet.locator('[data-role="ipv4-problem"]').textContent()).toBe("IPv4 non valido");
    expect(await assign.textContent()).toBe("Assegna prossimo libero (10.10.0.3)");
    await assign.click();
    await expect.poll(() => interfaceSheet.locator('[data-role="interface-ipv4"]').inputValue()).toBe("10.10.0.3");
    expect(await interfaceSheet.locator('[data-role="ipv4-problem"]').count()).toBe(0);
    expect(await assign.count()).toBe(0);
    await interfaceSheet.getByRole("button", { name: "Fatto" }).click();
    await expect.poll(() => view.locator('[data-row-key="dev:dev-sw-sala"]').count()).toBe(0);
    await saveScreenshot(page, "ip-plan");

    // A new VLAN is VLAN 40; the Video subnet takes it; deleting it clears the subnet, and undo
    // brings the subnet's step back without a reference to a VLAN that is gone.
    await view.locator('[data-tab="vlans"]').click();
    await view.locator('[data-role="new-vlan"]').click();
    const vlanSheet = sheet(page, "vlan-sheet");
    await expect.poll(() => vlanSheet.locator("h2").textContent()).toBe("VLAN 40 · VLAN 40");
    await vlanSheet.getByRole("button", { name: "Fatto" }).click();
    await view.locator('[data-tab="subnets"]').click();
    await view.locator('[data-role="subnet-row"]').first().click();
    const subnetSheet = sheet(page, "subnet-sheet");
    await subnetSheet.getByLabel("VLAN").selectOption({ label: "VLAN 40 · VLAN 40" });
    await subnetSheet.getByRole("button", { name: "Fatto" }).click();
    await view.locator('[data-tab="vlans"]').click();
    await view.locator('[data-role="vlan-row"][data-vlan-number="40"]').click();
    await vlanSheet.locator('[data-role="delete-vlan"]').click();
    const confirmation = page.getByRole("alertdialog");
    expect(await confirmation.locator(".dialog-message").textContent()).toBe(
      "Eliminare VLAN 40 · VLAN 40? Verrà tolta da 1 subnet, 0 interfacce e 0 porte switch. La definizione VLAN non si può ripristinare con Annulla.",
    );
    await confirmation.getByRole("button", { name: "Elimina" }).click();
    await expect.poll(() => view.locator('[data-role="vlan-row"][data-vlan-number="40"]').count()).toBe(0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Control+z");
    await page.waitForTimeout(300);
    expect(await view.locator('[data-role="vlan-row"][data-vlan-number="40"]').count()).toBe(0);
    await view.locator('[data-tab="subnets"]').click();
    await view.locator('[data-role="subnet-row"]').first().click();
    expect(await sheet(page, "subnet-sheet").getByLabel("VLAN").inputValue()).toBe("");
    expect(errors).toEqual([]);
  });

  it("exports the network schedule as CSV and the commissioning report as PDF, both read back", async () => {
    await page.keyboard.press("Escape");
    const view = page.locator('[data-role="network-page"]');
    await view.locator('[data-tab="schedule"]').click();
    await view.locator('[data-role="schedule-table"]').waitFor();
    const csv = await downloadOf(page, () => menuItem(page, "⬇ Esporta CSV Network Schedule"));
    expect(csv.name).toBe("Centro-congressi_network-schedule.csv");
    const lines: string[][] = parse(csv.bytes.toString("utf8"), { bom: true, delimiter: ";", record_delimiter: "\r\n", relax_column_count: true });
    expect(lines[0]).toEqual(["Dispositivo", "Codice", "Zona", "Interfaccia", "Ruolo", "Porta", "MAC", "Hostname", "Modo", "IPv4", "IP rilevato", "Subnet", "CIDR", "VLAN", "Switch / remoto", "Porta switch"]);
    // Grouped by subnet as on screen: the Video group holds the switch's new address.
    expect(lines[1]).toEqual(["— Video —"]);
    expect(lines.find((line) => line[0] === "SW-Sala")?.[9]).toBe("10.10.0.3");

    await page.locator('[data-view-id="commissioning"]').click();
    await page.locator('[data-role="commissioning-page"]').waitFor();
    await openMenu(page);
    const pdf = await downloadOf(page, () => page.locator('[data-role="export-menu"] [data-row="current"]').getByTitle("Esporta PDF: vista corrente").click());
    expect(pdf.name).toBe("Centro congressi.pdf");
    const [first, ...rest] = await readBack(pdf.bytes);
    expect(rest).toEqual([]);
    expect(strings(first!)).toEqual(expect.arrayContaining(["Commissioning", "Centro congressi", "6 dispositivi · 4 cavi", "Stato posa", "Stato commissioning", "Camera Sala", "Mixer"]));
    expect(errors).toEqual([]);
  });

  it("prints the commissioning report from the browser on print-only sheets, gone once the print dialog closed", async () => {
    // The print dialog stays "open" until the test sends afterprint.
    await page.evaluate(() => {
      (window as { printed?: number }).printed = 0;
      window.print = () => void ((window as { printed?: number }).printed! += 1);
    });
    await openMenu(page);
    await page.locator('[data-role="export-menu"] [data-row="current"]').getByTitle("Stampa: vista corrente").click();
    const sheets = page.locator('[data-role="commissioning-print-pages"] [data-role="commissioning-report-sheet"]');
    await expect.poll(() => page.evaluate(() => (window as { printed?: number }).printed)).toBe(1);
    expect(await sheets.count()).toBe(1);
    expect(await sheets.first().isVisible()).toBe(false);
    expect(await page.locator('[data-role="commissioning-page"]').isVisible()).toBe(true);

    await page.emulateMedia({ media: "print" });
    expect(await sheets.first().isVisible()).toBe(true);
    expect(await workspace(page).isVisible()).toBe(false);
    await saveScreenshot(page, "commissioning-print");
    const printed = await readBack(await page.pdf({ format: "A3", landscape: true, printBackground: true }));
    const text = printed.map((sheet) => strings(sheet).join(" ")).join(" ");
    for (const expected of ["Commissioning", "Centro congressi", "6 dispositivi · 4 cavi", "Stato posa", "Installati", "Stato commissioning", "Camera Sala", "Foglio 1 di 1"]) expect(text).toContain(expected);
    // Counts only: no cable of the project is listed.
    expect(text).not.toContain("RG-RG-01");
    await page.emulateMedia({ media: null });

    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => sheets.count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
