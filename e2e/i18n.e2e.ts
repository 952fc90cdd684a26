import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { LANGUAGES } from "../src/i18n/languages";
import type { EchoReply } from "./fixtures/i18n-worker/echoMain";
import { dashboard } from "./frameSteps";
import { distDir, openPage, serveBuild, useBrowser } from "./harness";
import { signedInProbe } from "./signedInProbe";

const TABLE_IDS = LANGUAGES.map((language) => language.id).filter((id) => id !== "it" && id !== "en");

// The table chunks a page fetched, by language id.
function watchTables(page: Page): string[] {
  const fetched: string[] = [];
  page.on("request", (request) => {
    const file = new URL(request.url()).pathname.split("/").pop() ?? "";
    const id = TABLE_IDS.find((candidate) => new RegExp(`^${candidate}-[a-z0-9]{8}\\.js$`).test(file));
    if (id) fetched.push(id);
  });
  return fetched;
}

// The signed-out page has no preferences page: its tests store the choice and reload, as the
// "Lingua" card does (its own test is below).
async function switchTo(page: Page, id: string): Promise<void> {
  await page.evaluate((chosen) => localStorage.setItem("zunta-language", chosen), id);
  await page.reload();
}

const shown = (page: Page, testId: string) => page.getByTestId(testId).textContent();
const rootAttributes = (page: Page) =>
  page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]);

describe("the interface language in the web application", () => {
  const session = useBrowser();

  it("starts in Italian without fetching a table, and reloads in German with English for what German lacks", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    const fetched = watchTables(page);
    await expect.poll(() => shown(page, "runtime")).toBe("App web");
    expect(await shown(page, "language")).toBe("Lingua dell'interfaccia: Italiano");
    expect(await rootAttributes(page)).toEqual(["it", "ltr"]);
    expect(fetched).toEqual([]);

    await switchTo(page, "de");
    await expect.poll(() => shown(page, "runtime")).toBe("Web-App");
    expect(await shown(page, "language")).toBe("Interface language: Deutsch");
    expect(await rootAttributes(page)).toEqual(["de", "ltr"]);
    expect(fetched).toEqual(["de"]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("lays out a right-to-left language from the right", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await switchTo(page, "ar");
    await expect.poll(() => shown(page, "runtime")).toBe("تطبيق ويب");
    expect(await rootAttributes(page)).toEqual(["ar", "rtl"]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("shows English when the chosen table cannot be fetched, and says why on the console", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.route(/\/assets\/de-[a-z0-9]{8}\.js$/, (route) => route.abort());
    await switchTo(page, "de");
    await expect.poll(() => shown(page, "runtime")).toBe("Web app");
    expect(await shown(page, "language")).toBe("Interface language: Deutsch");
    expect(await rootAttributes(page)).toEqual(["de", "ltr"]);
    expect(errors.some((text) => text.includes('Interface language "de" could not be loaded'))).toBe(true);
    await page.close();
  });

  it("ships each table as a hashed chunk of its own, kept out of the entry module", async () => {
    const files = await readdir(join(distDir, "assets"));
    // The page has one; a worker that translates is a bundle of its own and carries its own copy,
    // the same table however the two builds spelt its declaration.
    const table = async (file: string) => (await readFile(join(distDir, "assets", file), "utf8")).replace(/^(?:const|let|var) /, "");
    for (const id of TABLE_IDS) {
      const chunks = files.filter((file) => new RegExp(`^${id}-[a-z0-9]{8}\\.js$`).test(file));
      expect(chunks.length, id).toBeGreaterThanOrEqual(1);
      expect(new Set(await Promise.all(chunks.map(table))).size, id).toBe(1);
    }
    const html = await readFile(join(distDir, "index.html"), "utf8");
    const entry = /<script type="module" crossorigin src="\/(assets\/[^"]+\.js)"/.exec(html)?.[1];
    expect(entry).toBeDefined();
    const code = await readFile(join(distDir, entry as string), "utf8");
    expect(code).toContain("Interface language: {0}");
    expect(code).not.toContain("Web-App");
  });
});

describe("the language chosen on the preferences page", () => {
  const preferences = (page: Page) => page.locator('[data-role="preferences"]');
  // The second entry of the account menu whatever the language (the first is the account).
  async function openPreferences(page: Page): Promise<void> {
    await page.locator(".account-menu-button").click();
    await page.getByRole("menuitem").nth(1).click();
    await preferences(page).waitFor();
  }
  async function choose(page: Page, label: string): Promise<void> {
    await Promise.all([page.waitForEvent("load"), preferences(page).getByRole("radio", { name: label, exact: true }).click()]);
    await dashboard(page).waitFor();
  }

  it("reloads in English on the projects section, lays out Arabic from the right, and returns to Italian", async () => {
    const errors: string[] = [];
    const { site, context, page } = await signedInProbe("lang", errors);
    try {
      await openPreferences(page);
      expect(await preferences(page).locator("h1").textContent()).toBe("Preferenze");

      await choose(page, "English");
      expect(await rootAttributes(page)).toEqual(["en", "ltr"]);
      await page.locator('[data-role="projects-view"]').waitFor();
      expect(await preferences(page).count()).toBe(0);
      await openPreferences(page);
      expect(await preferences(page).locator("h1").textContent()).toBe("Preferences");
      expect(await preferences(page).getByRole("radio", { name: "English", exact: true }).isChecked()).toBe(true);

      await choose(page, "العربية");
      expect(await rootAttributes(page)).toEqual(["ar", "rtl"]);
      await openPreferences(page);
      await choose(page, "Italiano");
      expect(await rootAttributes(page)).toEqual(["it", "ltr"]);
      await openPreferences(page);
      expect(await preferences(page).locator("h1").textContent()).toBe("Preferenze");
      expect(errors).toEqual([]);
    } finally {
      await context.browser()?.close();
      await site.close();
    }
  }, 180_000);
});

describe("a translated worker in a browser", () => {
  const session = useBrowser(() =>
    serveBuild({
      configFile: false,
      root: fileURLToPath(new URL("./fixtures/i18n-worker/", import.meta.url)),
      worker: { format: "es" },
    }),
  );

  async function talk(name: string): Promise<EchoReply[]> {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.waitForFunction(() => "talk" in globalThis);
    const replies = await page.evaluate(
      (workerName) => (globalThis as unknown as { talk(n: string, e: number, l: number): Promise<EchoReply[]> }).talk(workerName, 5, 2),
      name,
    );
    expect(errors).toEqual([]);
    await page.close();
    return replies;
  }

  it.each([
    ["zunta-lang:de", "de", "Web-App", "Interface language: x"],
    ["zunta-lang:en", "en", "Web app", "Interface language: x"],
    ["zunta-lang:xx", "it", "App web", "Lingua dell'interfaccia: x"],
    ["dxf-import", "it", "App web", "Lingua dell'interfaccia: x"],
  ])("named %j it answers in %s, every message in the order sent", async (name, language, held, lacked) => {
    const replies = await talk(name);
    expect(replies.map((reply) => reply.seq)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    for (const reply of replies) expect(reply).toEqual({ seq: reply.seq, language, held, lacked });
  });
});
