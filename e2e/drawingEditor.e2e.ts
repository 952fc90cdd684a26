// The drawing editor and the port shape editor in Chromium against the backend stand-in: a custom
// type without a drawing, written as a library row of the account, arrives by sync; its drawing is
// opened from the library tab with its ports laid out, lights, a rectangle and a grille are added,
// a port and the rectangle are dragged (the rectangle stays inside the body), a mirrored copy is
// undone, and the saved drawing is kept on reopening, after a reload and in the stand-in's row. A
// widened layer from the port shape editor shows on the port's face. Keeps
// test-artifacts/drawing-editor.png and test-artifacts/port-shape-editor.png.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server, type User } from "../backend/tests/integration/harness";
import { dashboard, signIn } from "./frameSteps";
import { seedProject } from "./seededProject";
import { launchBrowser, rootDir, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/site-project/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = "Disegni dispositivi";
const TYPE_ID = "custom-e2e-panel";
const TYPE_NAME = "Pannello ingressi e2e";

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const editor = (page: Page) => page.locator('[data-role="drawing-editor"]');
const picks = (page: Page, kind: string) => editor(page).locator(`[data-pick="element"][data-kind="${kind}"]`);
const portFace = (page: Page, portId: string) => editor(page).locator(`[data-role="port-face"][data-port-id="${portId}"]`);

/** The fixture project, stored and opened from the dashboard. */
async function openFixtureProject(page: Page): Promise<void> {
  await seedProject(page, PROJECT, FIXTURE);
  await openFromDashboard(page);
}

async function openFromDashboard(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
}

/** The type's card in the library tab, selected, and its drawing editor opened. */
async function openEditor(page: Page): Promise<void> {
  if (!(await page.locator('[data-role="sidebar"]').count())) await page.locator('[data-view-id="schematic"]').click();
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="library"]').click();
  await sidebar.getByLabel("Cerca dispositivo...").fill(TYPE_NAME);
  await sidebar.locator(`[data-library-type="${TYPE_ID}"]`).click({ timeout: 30_000 });
  await page.getByRole("button", { name: "✎ Apri editor disegno — porte, spie, scritte, linee" }).click();
  await editor(page).waitFor();
}

async function centreOf(locator: Locator): Promise<{ x: number; y: number }> {
  const box = (await locator.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function dragFromTo(page: Page, from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + (to.x - from.x) / 4, from.y + (to.y - from.y) / 4, { steps: 3 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

describe("the drawing editor against the backend stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let page: Page;
  let user: User;
  const errors: string[] = [];

  beforeAll(async () => {
    user = await newUser("drawing-editor");
    const seeded = await user.client.from("device_library_entries").insert({
      scope_key: `acct:${user.id}`,
      entry_kind: "custom_device",
      entry_id: TYPE_ID,
      created_by: user.id,
      data: {
        id: TYPE_ID,
        name: TYPE_NAME,
        category: "Audio",
        ports: [
          { id: "in-1", label: "IN 1", type: "audio", side: "left", offset: 0.3 },
          { id: "in-2", label: "IN 2", type: "audio", side: "left", offset: 0.7 },
          { id: "lan", label: "LAN", type: "lan", side: "bottom", offset: 0.5 },
          { id: "pwr", label: "PWR", type: "power", side: "right", offset: 0.5 },
        ],
      },
    });
    expect(seeded.error).toBeNull();
    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, user.email);
    await openFixtureProject(page);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  let portPoint = { x: 0, y: 0 };

  it("lays out the synced type's ports, adds elements, drags a port and keeps a rectangle inside the body", async () => {
    await openEditor(page);
    // Every port but the power one is on the drawing from the start.
    await expect.poll(() => editor(page).locator('[data-role="port-face"]').count()).toBe(3);

    await editor(page).getByRole("button", { name: "Spia verde" }).click();
    await editor(page).getByRole("button", { name: "+ Rettangolo / sezione" }).click();
    await editor(page).getByRole("button", { name: "+ Griglia di ventilazione" }).click();
    expect(await picks(page, "led").count()).toBe(1);
    expect(await picks(page, "rect").count()).toBe(1);
    expect(await picks(page, "vent-grille").count()).toBe(1);

    const body = (await editor(page).locator('[data-role="drawing-body"]').boundingBox())!;
    const drop = { x: body.x + body.width * 0.18, y: body.y + body.height * 0.25 };
    await dragFromTo(page, await centreOf(picks(page, "port").and(editor(page).locator('[data-port-id="lan"]'))), drop);
    const face = await centreOf(portFace(page, "lan"));
    expect(Math.abs(face.x - drop.x)).toBeLessThan(2);
    expect(Math.abs(face.y - drop.y)).toBeLessThan(2);
    portPoint = face;

    // The rectangle (0.3..0.6 × 0.3..0.55 of the body) pressed where the grille does not cover it.
    const grab = { x: body.x + body.width * 0.32, y: body.y + body.height * 0.5 };
    await dragFromTo(page, grab, { x: body.x + body.width * 1.4, y: body.y + body.height * 1.3 });
    const rect = (await picks(page, "rect").boundingBox())!;
    expect(rect.x + rect.width).toBeLessThanOrEqual(body.x + body.width + 1);
    expect(rect.y + rect.height).toBeLessThanOrEqual(body.y + body.height + 1);
    expect(rect.x + rect.width).toBeGreaterThan(body.x + body.width - 4);

    // A mirrored copy, then undo: the copy is gone.
    await editor(page).getByRole("button", { name: "🪞 Specchia selezione" }).click();
    expect(await picks(page, "rect").count()).toBe(2);
    await editor(page).getByRole("button", { name: "↶" }).click();
    expect(await picks(page, "rect").count()).toBe(1);

    const rectBox = (await picks(page, "rect").boundingBox())!;
    await page.mouse.click(rectBox.x + 4, rectBox.y + rectBox.height / 2);
    await editor(page).locator('[data-role="handles"]').waitFor();
    await saveScreenshot(page, "drawing-editor");
  });

  it("saves, and keeps the drawing on reopening, after a reload and in the stand-in's row", async () => {
    await editor(page).getByRole("button", { name: "Salva disegno" }).click();
    // The power port is not on the drawing: the editor asks first.
    const question = page.locator('[data-role="confirm-dialog"]');
    await question.waitFor();
    expect(await question.textContent()).toContain("1 porta non è posizionata sul disegno");
    await question.locator('[data-choice="confirm"]').click();
    await editor(page).getByText("Salvato", { exact: true }).waitFor();

    const check = async () => {
      await expect.poll(() => editor(page).locator('[data-role="port-face"]').count()).toBe(3);
      expect(await picks(page, "led").count()).toBe(1);
      expect(await picks(page, "rect").count()).toBe(1);
      expect(await picks(page, "vent-grille").count()).toBe(1);
      const face = await centreOf(portFace(page, "lan"));
      expect(Math.abs(face.x - portPoint.x)).toBeLessThan(2);
      expect(Math.abs(face.y - portPoint.y)).toBeLessThan(2);
    };

    await editor(page).getByRole("button", { name: "← Torna" }).click();
    await editor(page).waitFor({ state: "detached" });
    await page.getByRole("button", { name: "✎ Apri editor disegno — porte, spie, scritte, linee" }).click();
    await check();

    await expect
      .poll(
        async () => {
          const row = await user.client.from("device_library_entries").select("data").eq("scope_key", `acct:${user.id}`).eq("entry_id", TYPE_ID).single();
          const stored: { data?: { drawing?: { elements: { kind: string }[] } } } | null = row.data;
          return stored?.data?.drawing?.elements.map((element) => element.kind).sort();
        },
        { timeout: 20_000 },
      )
      .toEqual(["led", "port", "port", "port", "rect", "vent-grille"]);

    await page.reload();
    await dashboard(page).waitFor();
    await openFromDashboard(page);
    await openEditor(page);
    await check();
  });

  it("widens a port's face from the port shape editor", async () => {
    const before = (await portFace(page, "lan").boundingBox())!;
    await page.mouse.click(portPoint.x, portPoint.y);
    await editor(page).getByRole("button", { name: /^✎ Modifica forma porta/ }).click();
    const shapes = page.locator('[data-role="port-shape-editor"]');
    await shapes.waitFor();
    expect(await shapes.locator("h2").textContent()).toContain("Forma porta");
    await shapes.locator('[data-role="shape-layers"] li').first().getByRole("button").first().click();
    const width = shapes.getByLabel("Larghezza (mm)");
    await width.fill("40");
    await expect.poll(() => shapes.locator('[data-role="shape-caption"]').textContent()).toMatch(/^40 × /);
    await saveScreenshot(page, "port-shape-editor");
    await shapes.getByRole("button", { name: "← Torna" }).click();
    await shapes.waitFor({ state: "detached" });
    await expect.poll(async () => (await portFace(page, "lan").boundingBox())!.width).toBeGreaterThan(before.width * 1.8);
    expect(errors).toEqual([]);
  });
});
