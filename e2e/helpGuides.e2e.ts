// The help in Chromium against the backend stand-in: the help index on Supporto › Documentazione
// (groups in table order, features in map order with their badges), and the rack view's first-use
// guide: shown 600 ms after the view opens, stepped to "Fine", not again in the same opening, back
// after a reload, and gone for good after "Non mostrare più". Keeps test-artifacts/help-guide.png.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { PENDING_AREAS } from "../scripts/help/pending";
import { HELP_AREAS } from "../src/help/areas";
import { dashboard } from "./frameSteps";
import { saveScreenshot, type StaticServer } from "./harness";
import { seedProject } from "./seededProject";
import { signedInProbe } from "./signedInProbe";

const PROJECT = "Guide";
const guide = (page: Page) => page.locator('[data-role="help-guide"]');
const step = (page: Page) => guide(page).locator('[data-role="help-guide-step"]');
const workspace = (page: Page) => page.locator('[data-role="workspace"]');

async function openProject(page: Page) {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
}

async function showView(page: Page, view: string) {
  await page.locator(`[data-view-id="${view}"]`).click();
  await expect.poll(() => workspace(page).getAttribute("data-view")).toBe(view);
}

describe("the help index and the first-use guides", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("guides", errors, { guides: true, context: { viewport: { width: 1400, height: 900 } } }));
    await seedProject(page, PROJECT, { racks: [], devices: [], connections: [] });
  }, 240_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("lists the help on Supporto › Documentazione, in map order with badges", async () => {
    await page.locator('[data-role="open-support"]').click();
    await page.locator('[data-role="support"] [data-tab="docs"]').click();
    const index = page.locator('[data-role="help-index"]');
    await index.locator('[data-area="rack"]').waitFor();
    expect(await index.getByRole("heading", { name: "Funzioni di Zunta" }).count()).toBe(1);
    expect(await index.locator('[data-role="guide-settings"] input[type="checkbox"]').isChecked()).toBe(true);
    const areas = await index.locator("[data-area]").evaluateAll((elements) => elements.map((element) => element.getAttribute("data-area")));
    expect(areas).toEqual(HELP_AREAS.filter((area) => !PENDING_AREAS.includes(area)));
    // Areas still to be written are reported as not loaded.
    expect(await index.getByText("Impossibile caricare le funzioni di Zunta.").count()).toBe(PENDING_AREAS.length > 0 ? 1 : 0);

    await index.locator('[data-area="rack"] summary').click();
    const rackFeatures = await index.locator('[data-area="rack"] [data-feature]').evaluateAll((elements) => elements.map((element) => element.getAttribute("data-feature")));
    expect(rackFeatures.slice(0, 4)).toEqual(["rack.create-rack", "rack.rack-settings", "rack.place-devices", "rack.accessories"]);
    await index.locator('[data-area="about"] summary').click();
    expect(await index.locator('[data-feature="about.updates-link"] [data-badge="desktop"]').textContent()).toBe("Solo app desktop");
    expect(await index.locator('[data-area="rack"] [lang="it"]').count()).toBeGreaterThan(0);
    await page.locator('[data-role="open-projects"], .dashboard-brand').first().click();
    await dashboard(page).waitFor();
  });

  it("shows the rack guide once per opening, steps it to Fine, and keeps it away once dismissed", async () => {
    await openProject(page);
    await showView(page, "rack");
    await expect.poll(() => step(page).textContent(), { timeout: 10_000 }).toBe("Passo 1 di 4");
    await saveScreenshot(page, "help-guide");
    for (let next = 2; next <= 4; next++) {
      await guide(page).getByRole("button", { name: "Avanti" }).click();
      await expect.poll(() => step(page).textContent()).toBe(`Passo ${next} di 4`);
    }
    await guide(page).getByRole("button", { name: "Fine" }).click();
    expect(await guide(page).count()).toBe(0);

    // Seen in this opening: not again.
    await showView(page, "equipmentSchedule");
    await showView(page, "rack");
    await page.waitForTimeout(1500);
    expect(await guide(page).count()).toBe(0);

    // After a reload it is back, until "Non mostrare più".
    await page.reload();
    await dashboard(page).waitFor();
    await openProject(page);
    await showView(page, "rack");
    await expect.poll(() => step(page).textContent(), { timeout: 10_000 }).toBe("Passo 1 di 4");
    await guide(page).getByRole("button", { name: "Non mostrare più" }).click();
    expect(await guide(page).count()).toBe(0);

    await page.reload();
    await dashboard(page).waitFor();
    await openProject(page);
    await showView(page, "rack");
    await page.waitForTimeout(1500);
    expect(await guide(page).count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
