// The project navigation and the project palette in Chromium against the backend stand-in, over the
// site fixture with an isolated device and a kit with a missing component: the items of a local
// project, each view switched and marked, the collapse kept over a reload, the local save badge;
// Ctrl+K to a device by its code, recents and a favourite kept over a reload, "Vai a", a ready-made
// list and back; on a phone the bar's "Altro" sheet and its search; the dashboard's palette. Keeps
// test-artifacts/project-palette.png (inside a "Trova" list).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dashboard } from "./frameSteps";
import { rootDir, saveScreenshot, type StaticServer } from "./harness";
import { seedProject } from "./seededProject";
import { signedInProbe } from "./signedInProbe";

const SITE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/site-project/project.json"), "utf8")) as { devices: unknown[] } & Record<string, unknown>;
const FIXTURE = {
  ...SITE,
  devices: [...SITE.devices, { id: "dev-iso", typeId: "speaker-mono", label: "Diffusore isolato", uniqueCode: "IN-ISO-77", x: 900, y: 500, zone: "Ingresso", zoneId: "zone-ingresso" }],
  kitInstances: [{ id: "kit-1", productTypeId: "kit-sala", code: "KIT-SALA", components: [{ role: "Camera", deviceId: "dev-cam-sala" }, { role: "Alimentatore", deviceId: null }] }],
};
const PROJECT = "Centro navigazione";

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const palette = (page: Page) => page.locator('[data-role="command-palette"]');
const paletteGroup = (page: Page, key: string) => palette(page).locator(`[data-group="${key}"]`);

async function openProject(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
}

async function reloadAndOpen(page: Page): Promise<void> {
  await page.reload();
  await dashboard(page).waitFor();
  await openProject(page);
}

async function openPalette(page: Page): Promise<void> {
  await page.keyboard.press("Control+k");
  await palette(page).waitFor();
}

describe("the project navigation and palette against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("navigation", errors, { context: { viewport: { width: 1280, height: 900 } } }));
    await seedProject(page, PROJECT, FIXTURE);
    await openProject(page);
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("lists a local project's views, switches and marks each, keeps the collapse and shows the local save", async () => {
    const nav = page.locator('[data-role="nav-sidebar"]');
    expect(await nav.locator('[data-view-id="proposals"]').count()).toBe(0);
    for (const view of ["schematic", "cableList", "rack", "overview"]) {
      await nav.locator(`[data-view-id="${view}"]`).click();
      await expect.poll(() => workspace(page).getAttribute("data-view")).toBe(view);
      expect(await nav.locator(`[data-view-id="${view}"]`).getAttribute("aria-current")).toBe("page");
    }
    expect(await nav.getAttribute("data-collapsed")).toBe("true");
    await nav.locator('[data-role="nav-collapse"]').click();
    expect(await nav.getAttribute("data-collapsed")).toBe("false");
    await expect.poll(() => page.locator('[data-role="sync-badge"]').textContent()).toBe("Salvato in locale");
    await reloadAndOpen(page);
    expect(await page.locator('[data-role="nav-sidebar"]').getAttribute("data-collapsed")).toBe("false");
  });

  it("finds a device by its code, records it, keeps a favourite over a reload, and goes to a view", async () => {
    await openPalette(page);
    await palette(page).getByRole("searchbox").fill("IN-ISO-77");
    await paletteGroup(page, "search:device").getByText("Diffusore isolato").waitFor();
    await page.keyboard.press("Enter");
    await expect.poll(() => palette(page).count()).toBe(0);
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("schematic");

    await openPalette(page);
    const recent = paletteGroup(page, "recents").locator(".palette-row", { hasText: "Diffusore isolato" });
    await recent.waitFor();
    await recent.locator('[data-role="palette-star"]').click();
    await paletteGroup(page, "favorites").getByText("Diffusore isolato").waitFor();
    await page.keyboard.press("Escape");

    await reloadAndOpen(page);
    await openPalette(page);
    await paletteGroup(page, "favorites").getByText("Diffusore isolato").waitFor();
    await palette(page).getByRole("searchbox").fill("cable");
    const cableView = paletteGroup(page, "views").locator(".palette-row", { hasText: "Cable Schedule" });
    await cableView.click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("cableList");
  });

  it("enters a ready-made list, shows its device and kit rows, and comes back", async () => {
    await openPalette(page);
    const isolated = paletteGroup(page, "find").locator(".palette-row", { hasText: "Dispositivi isolati" });
    await isolated.click();
    await paletteGroup(page, "find-rows").getByText("Diffusore isolato").waitFor();
    await saveScreenshot(page, "project-palette", { fullPage: false });
    await paletteGroup(page, "find-list").getByText("← Tutte le ricerche").click();
    await paletteGroup(page, "find").waitFor();
    await paletteGroup(page, "find").locator(".palette-row", { hasText: "Kit e componenti" }).click();
    const rows = paletteGroup(page, "find-rows");
    await rows.getByText("Alimentatore: componente mancante").waitFor();
    expect(await rows.locator(".palette-row-badge", { hasText: "Kit" }).count()).toBe(1);
    await page.keyboard.press("Escape");
  });

  it("on a phone: Altro opens the other views, Escape gives the focus back, Cerca opens the field search", async () => {
    await page.setViewportSize({ width: 400, height: 760 });
    const bar = page.locator('[data-role="phone-nav-bar"]');
    await bar.waitFor();
    await bar.locator('[data-role="phone-more"]').click();
    const sheet = page.getByRole("dialog", { name: "Altre viste" });
    await sheet.waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => sheet.count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-role"))).toBe("phone-more");
    await bar.locator('[data-role="phone-field-search"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("field");
    await page.locator('[data-role="field-search-screen"]').waitFor();
    await page.setViewportSize({ width: 1280, height: 900 });
  });

  it("on the dashboard: finds a project by name, goes to a section, and opens the project", async () => {
    await page.locator('[data-role="nav-exit"]').click();
    await dashboard(page).waitFor();
    await openPalette(page);
    await palette(page).getByRole("searchbox").fill("centro navigazione");
    const local = paletteGroup(page, "local");
    await local.getByText(PROJECT).waitFor();
    await palette(page).getByRole("searchbox").fill("clienti");
    await paletteGroup(page, "sections").getByText("Clienti").click();
    await expect.poll(() => dashboard(page).getAttribute("data-section")).toBe("clients");
    await openPalette(page);
    await palette(page).getByRole("searchbox").fill(PROJECT);
    await local.locator(".palette-row").first().click();
    await workspace(page).waitFor();
    expect(errors).toEqual([]);
  });
});
