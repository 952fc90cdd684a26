// The help in Chromium against the backend stand-in: the help index on Supporto › Documentazione
// (groups in table order, features in map order with their badges); the first-use guides: the
// projects page's closed with "×", the overview's stepped to "Fine" and not again in the same
// opening but back after a reload, the rack view's gone for good after "Non mostrare più"; the
// assistant asked from the project palette, which fetches nothing but the help's own chunks and
// takes the user to the schematic; and the dashboard's hand-off of a question to the support page, sending nothing. Keeps
// test-artifacts/help-guide.png and test-artifacts/help.png.
import type { BrowserContext, Page, Request } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HELP_AREAS } from "../src/help/areas";
import { dashboard } from "./frameSteps";
import { saveScreenshot, type StaticServer } from "./harness";
import { seedProject } from "./seededProject";
import { signedInProbe } from "./signedInProbe";
import rackMap from "../src/help/map/rack";
import schematicMap from "../src/help/map/schematic";

const PROJECT = "Guide";
const guide = (page: Page) => page.locator('[data-role="help-guide"]');
const step = (page: Page) => guide(page).locator('[data-role="help-guide-step"]');
const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const assistant = (page: Page) => page.locator('[data-role="assistant"]');
const palette = (page: Page) => page.locator('[data-role="command-palette"]');

/** Asks the assistant from the open palette's "Chiedi a Zunta" row with the text typed there. */
async function askFromPalette(page: Page, question: string) {
  await page.keyboard.press("Control+k");
  await palette(page).waitFor();
  await palette(page).getByLabel("Cerca", { exact: true }).fill(question);
  await palette(page).locator('[data-group="ask"] [data-item="ask"]').click();
  await assistant(page).waitFor();
  expect(await assistant(page).getByLabel("Cosa vuoi fare?").inputValue()).toBe(question);
}

async function openProject(page: Page) {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
}

/** Closes the guide on screen with its "×", once it has had time to show. */
async function closeGuide(page: Page) {
  await guide(page).waitFor({ timeout: 10_000 });
  await guide(page).getByRole("button", { name: "Chiudi" }).click();
  await guide(page).waitFor({ state: "detached" });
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
    // On a fresh opening the projects page's own guide comes first; "×" puts it aside.
    await page.reload();
    await dashboard(page).waitFor();
    expect(await guide(page).getAttribute("data-guide", { timeout: 10_000 })).toBe("projects");
    await closeGuide(page);
    await page.locator('[data-role="open-support"]').click();
    await page.locator('[data-role="support"] [data-tab="docs"]').click();
    const index = page.locator('[data-role="help-index"]');
    await index.locator('[data-area="rack"]').waitFor();
    expect(await index.getByRole("heading", { name: "Funzioni di Zunta" }).count()).toBe(1);
    expect(await index.locator('[data-role="guide-settings"] input[type="checkbox"]').isChecked()).toBe(true);
    const areas = await index.locator("[data-area]").evaluateAll((elements) => elements.map((element) => element.getAttribute("data-area")));
    expect(areas).toEqual([...HELP_AREAS]);
    expect(await index.getByText("Impossibile caricare le funzioni di Zunta.").count()).toBe(0);

    const featuresOf = (area: string) => index.locator(`[data-area="${area}"] [data-feature]`).evaluateAll((elements) => elements.map((element) => element.getAttribute("data-feature")));
    await index.locator('[data-area="schematic"] summary').click();
    expect(await featuresOf("schematic")).toEqual(schematicMap.features.map((feature) => feature.id));
    await index.locator('[data-area="rack"] summary').click();
    expect(await featuresOf("rack")).toEqual(rackMap.features.map((feature) => feature.id));
    // An area's own requirement badges its title; its features do not repeat it.
    expect(await index.locator('[data-area="proposals"] summary [data-badge="cloud-project"]').textContent()).toBe("Solo progetti cloud");
    await index.locator('[data-area="proposals"] summary').click();
    expect(await index.locator('[data-area="proposals"] [data-feature] [data-badge="cloud-project"]').count()).toBe(0);
    expect(await index.locator('[data-feature="proposals.agent-proposals"] [data-badge="desktop"]').textContent()).toBe("Solo app desktop");
    await index.locator('[data-area="about"] summary').click();
    expect(await index.locator('[data-feature="about.updates-link"] [data-badge="desktop"]').textContent()).toBe("Solo app desktop");
    expect(await index.locator('[data-area="rack"] [lang="it"]').count()).toBeGreaterThan(0);
    await page.locator('[data-role="open-projects"], .dashboard-brand').first().click();
    await dashboard(page).waitFor();
  });

  it("steps the overview's guide to Fine, keeps the rack guide away once dismissed, and brings the overview's back after a reload", async () => {
    await openProject(page);
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("overview");
    await expect.poll(() => step(page).textContent(), { timeout: 10_000 }).toBe("Passo 1 di 5");
    expect(await guide(page).getAttribute("data-guide")).toBe("overview");
    await saveScreenshot(page, "help-guide");
    for (let next = 2; next <= 5; next++) {
      await guide(page).getByRole("button", { name: "Avanti" }).click();
      await expect.poll(() => step(page).textContent()).toBe(`Passo ${next} di 5`);
    }
    await guide(page).getByRole("button", { name: "Fine" }).click();
    expect(await guide(page).count()).toBe(0);

    // The rack view's own guide, put away for good.
    await showView(page, "rack");
    await expect.poll(() => step(page).textContent(), { timeout: 10_000 }).toBe("Passo 1 di 4");
    expect(await guide(page).getAttribute("data-guide")).toBe("rack");
    await guide(page).getByRole("button", { name: "Non mostrare più" }).click();
    expect(await guide(page).count()).toBe(0);

    // Seen in this opening: the overview's guide does not come again.
    await showView(page, "overview");
    await page.waitForTimeout(1500);
    expect(await guide(page).count()).toBe(0);

    // After a reload the overview's guide is back; the dismissed rack guide is not.
    await page.reload();
    await dashboard(page).waitFor();
    await closeGuide(page);
    await openProject(page);
    await expect.poll(() => step(page).textContent(), { timeout: 10_000 }).toBe("Passo 1 di 5");
    await closeGuide(page);
    await showView(page, "rack");
    await page.waitForTimeout(1500);
    expect(await guide(page).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("asks the assistant from the project palette and goes to the schematic", async () => {
    // The previous test left the project open on the rack view.
    await workspace(page).waitFor();
    // Between opening the panel and its results the page fetches only its own help chunks.
    const requests: Request[] = [];
    const record = (request: Request) => requests.push(request);
    page.on("request", record);
    await askFromPalette(page, "come aggiungere un cavo");
    await assistant(page).getByRole("button", { name: "Cerca" }).click();
    const results = assistant(page).locator('[data-role="assistant-results"] [data-feature]');
    await results.first().waitFor();
    page.off("request", record);
    const origin = new URL(site.url).origin;
    const elsewhere = requests.map((request) => request.url()).filter((url) => new URL(url).origin !== origin || !new URL(url).pathname.endsWith(".js"));
    expect(elsewhere).toEqual([]);
    expect(requests.length).toBeGreaterThan(0);

    const found = await results.evaluateAll((elements) => elements.map((element) => element.getAttribute("data-feature")));
    expect(found.length).toBeLessThanOrEqual(5);
    expect(found.filter((id) => id?.startsWith("schematic.")).length).toBeGreaterThan(0);
    await saveScreenshot(page, "help");

    const target = found.find((id) => id?.startsWith("schematic."))!;
    await assistant(page).locator(`[data-go="${target}"]`).click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("schematic");
    expect(await assistant(page).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("hands a question from the dashboard's assistant to the support page, sending nothing", async () => {
    const sends: string[] = [];
    page.on("request", (request) => {
      if (request.url().includes("submit_support_report")) sends.push(request.url());
    });
    await page.reload();
    await dashboard(page).waitFor();
    const question = "come condividere un progetto con un collega";
    await askFromPalette(page, question);
    await assistant(page).getByRole("button", { name: "Cerca" }).click();
    await assistant(page).locator('[data-role="assistant-handoff"]').waitFor();
    await assistant(page).getByRole("button", { name: "Chiedi aiuto" }).click();
    expect(await assistant(page).count()).toBe(0);

    const form = page.locator('[data-role="support-form"]');
    await expect.poll(() => form.getAttribute("data-category")).toBe("help");
    expect(await form.getByLabel("Di cosa hai bisogno?").inputValue()).toBe(question);
    expect(await page.locator('[data-role="support"]').getByText("Domanda copiata dall’assistente", { exact: false }).count()).toBe(1);
    await page.waitForTimeout(500);
    expect(sends).toEqual([]);
    expect(errors).toEqual([]);
  });
});
