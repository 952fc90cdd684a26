// The preferences page and the removal of this device's data in Chromium against the backend
// stand-in: the page's cards in the browser build (no updates, no agent cards, no agent code
// fetched), the first-use guides kept away while unticked and brought back by "Rivedi tutte le
// guide", a date format chosen in one tab reaching another without a reload, the theme switch kept
// over a reload, and the removal's two questions over three local projects and two recovery copies,
// cancelled and then carried through to the sign-in screen. Keeps a screenshot of the page.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProjectFromDashboard, dashboard, leaveProject, signIn } from "./frameSteps";
import { saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const preferences = (page: Page) => page.locator('[data-role="preferences"]');
const confirmDialog = (page: Page) => page.locator('[data-role="confirm-dialog"]');
const localRows = (page: Page) => page.locator('[data-role="local-projects"] .project-row');
const guide = (page: Page) => page.locator('[data-role="help-guide"]');
const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const POLL = { timeout: 15_000 };

async function openFromAccountMenu(page: Page, email: string, entry: string): Promise<void> {
  await page.getByRole("button", { name: `Account: ${email}` }).click();
  await page.getByRole("menuitem", { name: entry, exact: true }).click();
}

/** Two recovery copies written the way the page's recovery store keeps them, owned by no one in particular. */
async function seedRecoveryCopies(page: Page, names: string[]): Promise<void> {
  await page.evaluate(async (projectNames) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open("zunta-recovery", 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains("copies")) request.result.createObjectStore("copies", { keyPath: "id" });
      };
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error!);
    });
    const tx = db.transaction("copies", "readwrite");
    projectNames.forEach((projectName, i) => {
      const bundle = JSON.stringify({ devices: [], connections: [] });
      tx.objectStore("copies").put({
        id: `rec-e2e-${i}`,
        ownerUserId: null,
        projectId: null,
        cloudProjectId: null,
        projectName,
        kind: "conflict-local",
        cloudRevision: null,
        note: "",
        createdAt: new Date(Date.now() - i * 1000).toISOString(),
        sizeBytes: bundle.length,
        stats: { devices: 0, connections: 0 },
        bundle,
      });
    });
    await new Promise<void>((done, fail) => {
      tx.oncomplete = () => done();
      tx.onerror = () => fail(tx.error!);
    });
    db.close();
  }, names);
}

async function showRackView(page: Page): Promise<void> {
  await page.locator('[data-view-id="rack"]').click();
  await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("rack");
}

/** A guide of the screen shown (once help covers it) would sit over the corner; it is closed. */
async function closeGuide(page: Page): Promise<void> {
  if (await guide(page).isVisible()) await guide(page).getByRole("button", { name: "Chiudi" }).click();
}

describe("the preferences page and the removal of this device's data", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  let email = "";
  const errors: string[] = [];
  const requested: string[] = [];
  const stamp = Date.now().toString(36);

  beforeAll(async () => {
    ({ site, context, page, email } = await signedInProbe("prefs", errors, { context: { viewport: { width: 1280, height: 900 } } }));
    context.on("request", (request) => requested.push(new URL(request.url()).pathname));
  }, 180_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("opens from the account menu with its heading, note and four cards in order, and no desktop cards", async () => {
    await openFromAccountMenu(page, email, "Preferenze");
    const view = preferences(page);
    await view.waitFor();
    expect(await view.locator("h1").textContent()).toBe("Preferenze");
    expect(await view.locator(":scope > .profile-hint").textContent()).toBe("Preferenze di questo dispositivo — non fanno parte di nessun progetto.");
    expect(await view.locator(":scope > section h2").allTextContents()).toEqual(["Lingua", "Aspetto", "Formato data", "Guide di primo utilizzo"]);
    expect(await view.getByText("Aggiornamenti").count()).toBe(0);
    expect(await view.getByText("Accesso per agenti AI").count()).toBe(0);
    // The page is fully drawn: no agent code was fetched for it, nor since the page loaded.
    await view.locator('[data-role="preferences-date-format"] input[type="radio"]').first().waitFor();
    const scripts = await page.evaluate(() => performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname).filter((path) => path.endsWith(".js")));
    expect(scripts.length).toBeGreaterThan(0);
    expect([...scripts, ...requested].filter((path) => /agent/i.test(path))).toEqual([]);

    const languages = view.locator('[data-role="preferences-language"] [role="radiogroup"] label');
    expect(await languages.count()).toBe(49);
    expect(await view.getByRole("radio", { name: "Italiano" }).isChecked()).toBe(true);
    expect(await view.locator('label[lang="ar"]').getAttribute("dir")).toBe("rtl");
    await saveScreenshot(page, "preferences");
  });

  it("keeps the guides away while unticked; Rivedi tutte le guide brings them back", async () => {
    const settings = preferences(page).locator('[data-role="preferences-guides"] [data-role="guide-settings"]');
    const box = settings.getByRole("checkbox", { name: "Mostra le guide di primo utilizzo" });
    // The browser tests start with the guides off; on, then off again through the box.
    await box.check();
    await box.uncheck();
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("zunta-help-guides"))) ?? "null")).toMatchObject({ enabled: false });

    const name = `Guide ${stamp}`;
    await createProjectFromDashboard(page, name);
    await workspace(page).waitFor();
    await showRackView(page);
    // A guide shows 600 ms after its view opens.
    await page.waitForTimeout(1500);
    expect(await guide(page).count()).toBe(0);
    await leaveProject(page);
    await dashboard(page).waitFor();

    await openFromAccountMenu(page, email, "Preferenze");
    await settings.getByRole("button", { name: "Rivedi tutte le guide" }).click();
    expect(await settings.getByRole("status").textContent()).toBe("Le guide ricompariranno la prossima volta che apri ogni parte di Zunta.");
    expect(await box.isChecked()).toBe(true);
    await page.locator('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await closeGuide(page);
    await localRows(page).filter({ hasText: name }).getByRole("button", { name, exact: true }).click();
    await workspace(page).waitFor();
    await closeGuide(page);
    await showRackView(page);
    await expect.poll(() => guide(page).getAttribute("data-guide"), POLL).toBe("rack");
    expect(await guide(page).locator('[data-role="help-guide-step"]').textContent()).toBe("Passo 1 di 4");
    await guide(page).getByRole("button", { name: "Chiudi" }).click();
    await leaveProject(page);
    await dashboard(page).waitFor();

    // Back to the guides off, and the project gone, for the rest of the file.
    await closeGuide(page);
    await openFromAccountMenu(page, email, "Preferenze");
    await box.uncheck();
    await page.locator('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await localRows(page).filter({ hasText: name }).getByRole("button", { name: "Elimina" }).click();
    await confirmDialog(page).getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => localRows(page).count(), POLL).toBe(0);
    await openFromAccountMenu(page, email, "Preferenze");
    await preferences(page).waitFor();
  });

  it("shows each date format's preview and carries a choice to another tab without a reload", async () => {
    const formats = preferences(page).locator('[data-role="preferences-date-format"]');
    const dotted = formats.locator('label[data-format="dd.mm.yyyy"]');
    expect(await dotted.locator(".preferences-preview").textContent()).toBe("27.03.2026");
    expect(await dotted.textContent()).toContain("gg.mm.aaaa");
    expect(await formats.locator('label[data-format="yyyy-mm-dd"] input').isChecked()).toBe(true);

    const other = await context.newPage();
    try {
      await other.goto(site.url);
      // Without "Resta connesso" the session belongs to its tab: the second one signs in too.
      await signIn(other, email);
      await openFromAccountMenu(other, email, "Preferenze");
      const otherDotted = preferences(other).locator('[data-role="preferences-date-format"] label[data-format="dd.mm.yyyy"] input');
      expect(await otherDotted.isChecked()).toBe(false);
      await other.evaluate(() => ((window as { __notReloaded?: boolean }).__notReloaded = true));

      await dotted.locator("input").check();
      expect(await dotted.locator("input").isChecked()).toBe(true);
      await expect.poll(() => otherDotted.isChecked(), POLL).toBe(true);
      expect(await other.evaluate(() => (window as { __notReloaded?: boolean }).__notReloaded)).toBe(true);
      expect(await preferences(other).locator('[data-role="preferences-date-format"] label[data-format="yyyy-mm-dd"] input').isChecked()).toBe(false);
    } finally {
      await other.close();
    }
  });

  it("switches from the light theme to the dark one, kept over a reload", async () => {
    const theme = preferences(page).locator('[data-role="preferences-theme"]');
    expect(await theme.textContent()).toBe("Tema attivo: chiaro");
    expect(await page.locator("html").getAttribute("data-theme")).toBe("light");
    await preferences(page).locator('[data-role="preferences-appearance"] [data-role="theme-toggle"]').click();
    expect(await theme.textContent()).toBe("Tema attivo: scuro");
    expect(await page.locator("html").getAttribute("data-theme")).toBeNull();

    await page.reload();
    await dashboard(page).waitFor();
    await openFromAccountMenu(page, email, "Preferenze");
    expect(await theme.textContent()).toBe("Tema attivo: scuro");
    expect(await page.locator("html").getAttribute("data-theme")).toBeNull();
    // The date format chosen before survives too.
    expect(await preferences(page).locator('label[data-format="dd.mm.yyyy"] input').isChecked()).toBe(true);
  });

  it("warns of three local projects and two recovery copies, keeps them on cancel, and removes everything when confirmed", async () => {
    const names = ["Uno", "Due", "Tre"].map((name) => `${name} ${stamp}`);
    for (const name of names) {
      await createProjectFromDashboard(page, name);
      await page.locator('[data-role="workspace"]').waitFor();
      await leaveProject(page);
      await dashboard(page).waitFor();
    }
    await seedRecoveryCopies(page, [names[0]!, names[1]!]);
    await expect.poll(() => localRows(page).count(), POLL).toBe(3);

    const remove = async () => {
      await openFromAccountMenu(page, email, "Account");
      await page.locator('[data-role="remove-device-data"]').click();
      await confirmDialog(page).waitFor();
      expect(await confirmDialog(page).locator(".dialog-message").textContent()).toMatch(/^Rimuovere da questo dispositivo tutti i dati di Zunta/);
      await confirmDialog(page).getByRole("button", { name: "Continua" }).click();
      await expect
        .poll(() => confirmDialog(page).locator(".dialog-message").textContent(), POLL)
        .toBe(
          "ATTENZIONE — su questo dispositivo ci sono dati che non esistono altrove e andrebbero persi per sempre: 3 progetti solo su questo dispositivo (mai salvati nel cloud); 2 copie di ripristino. Salva nel cloud o esporta ciò che vuoi conservare prima di continuare.",
        );
    };

    await remove();
    await confirmDialog(page).getByRole("button", { name: "Annulla" }).click();
    await confirmDialog(page).waitFor({ state: "detached" });
    expect(await page.evaluate(() => localStorage.getItem("zunta-device-wipe-pending"))).toBeNull();
    await page.locator('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await expect.poll(() => localRows(page).count(), POLL).toBe(3);

    await remove();
    await confirmDialog(page).getByRole("button", { name: "Elimina definitivamente" }).click();
    // The sign-out shows the sign-in screen before the reload; the line comes with the wiped start.
    const wiped = page.locator('[data-role="sign-in-screen"] [role="status"]');
    await wiped.waitFor(POLL);
    expect(await wiped.textContent()).toBe("I dati di Zunta sono stati rimossi da questo dispositivo. L’account e i dati nel cloud sono intatti.");
    expect(await page.evaluate(() => localStorage.getItem("zunta-device-wipe-pending"))).toBeNull();

    await signIn(page, email);
    await page.locator('[data-role="dashboard-nav"] [data-section="projects"]').click();
    await expect.poll(() => page.locator(".projects-empty").first().isVisible(), POLL).toBe(true);
    expect(await localRows(page).count()).toBe(0);
    // Preferences are back to their defaults.
    expect(await page.locator("html").getAttribute("data-theme")).toBe("light");
    await openFromAccountMenu(page, email, "Preferenze");
    expect(await preferences(page).locator('label[data-format="yyyy-mm-dd"] input').isChecked()).toBe(true);
    expect(errors).toEqual([]);
  });
});
