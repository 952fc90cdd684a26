// The dashboard's help sections in Chromium against the backend stand-in: a problem report with its
// previewed diagnostics sent once even when the first answer is lost, a draft kept across a reload
// and checked before sending, the about page with its licence notices, no updates in the browser;
// and, with the page told it runs in the desktop build (its shell answered by the test), an update
// installed while a local save is failing, whose restart stays blocked. Keeps screenshots of the
// support form, the sent request, the about page and the blocked restart.
import type { BrowserContext, Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server } from "../backend/tests/integration/harness";
import { createProjectFromDashboard, dashboard, signIn, signInForm } from "./frameSteps";
import { launchBrowser, modulesReplaced, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const support = (page: Page) => page.locator('[data-role="support"]');
const updates = (page: Page) => page.locator('[data-role="updates"]');

async function openFromAccountMenu(page: Page, email: string, entry: string): Promise<void> {
  await page.getByRole("button", { name: `Account: ${email}` }).click();
  await page.getByRole("menuitem", { name: entry }).click();
}

async function accountMenuEntries(page: Page, email: string): Promise<string[]> {
  await page.getByRole("button", { name: `Account: ${email}` }).click();
  const entries = await page.getByRole("menuitem").allTextContents();
  await page.keyboard.press("Escape");
  return entries;
}

describe("support, about and updates in the dashboard", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];
  let email = "";

  beforeAll(async () => {
    ({ site, context, page, email } = await signedInProbe("help", errors, { context: { viewport: { width: 1280, height: 900 } }, clipboard: true }));
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("sends a problem report with the diagnostics it previewed, once, even when the first answer is lost", async () => {
    await page.locator('[data-role="open-support"]').click();
    await support(page).waitFor();
    const form = page.locator('[data-role="support-form"]');
    expect(await form.getAttribute("data-category")).toBe("problem");

    await form.getByRole("button", { name: "Invia" }).click();
    expect(await form.locator(".form-error").allTextContents()).toEqual(["Scrivi un titolo.", "Scrivi una descrizione."]);

    await form.getByLabel("Titolo").fill("Il rack non si apre");
    await form.getByLabel("Descrizione").fill("Cliccando sul rack nella vista rack non succede nulla.");
    await form.getByLabel("Passi per riprodurlo (facoltativo)").fill("1. Apri il progetto 2. Clicca sul rack");
    await form.getByLabel("Allega la diagnostica tecnica mostrata nell’anteprima").check();
    const preview = page.locator('[data-role="diagnostics-preview"] dl');
    await preview.waitFor();
    expect(await preview.locator('[data-key="appVersion"] dd').textContent()).toBe("1.2.4");
    expect(await preview.locator('[data-key="runtime"] dd').textContent()).toBe("web");
    expect(await preview.locator('[data-key="recentErrors"] dd').textContent()).toBe("nessuno");
    expect(await form.getByText("Con diagnostica").count()).toBe(1);
    await saveScreenshot(page, "support-form");

    // The server records the first send, but its answer never arrives.
    let sends = 0;
    const bodies: unknown[] = [];
    await page.route("**/rest/v1/rpc/submit_support_report", async (route: Route) => {
      sends += 1;
      bodies.push(route.request().postDataJSON());
      if (sends === 1) {
        await route.fetch();
        await route.abort("connectionreset");
      } else {
        await route.continue();
      }
    });
    await form.getByRole("button", { name: "Invia" }).click();
    const failure = page.locator('[data-role="support-failure"]');
    await failure.waitFor();
    expect(await failure.textContent()).toMatch(/^Non inviata — .* La richiesta non risulta inviata; il testo è conservato su questo dispositivo\.$/);

    await form.getByRole("button", { name: "Riprova l’invio" }).click();
    const sent = page.locator('[data-role="support-sent"]');
    await sent.waitFor();
    expect(await sent.textContent()).toContain("Questa richiesta era già stata ricevuta: ecco il suo riferimento.");
    const reference = await page.getByTestId("support-reference").textContent();
    expect(reference).toMatch(/^ZS-[0-9A-F]{10}$/);
    await sent.getByRole("button", { name: "Copia" }).click();
    await sent.getByRole("button", { name: "Copiato" }).waitFor();
    await saveScreenshot(page, "support-sent");
    await page.unroute("**/rest/v1/rpc/submit_support_report");

    // Both sends carried the same key and exactly the previewed diagnostics.
    expect(bodies).toHaveLength(2);
    const [first, second] = bodies as { p_client_key: string; p_diagnostics: Record<string, unknown> }[];
    expect(second?.p_client_key).toBe(first?.p_client_key);
    expect(first?.p_diagnostics).toMatchObject({ appVersion: "1.2.4", runtime: "web", recentErrors: [] });
    expect(second?.p_diagnostics).toEqual(first?.p_diagnostics);

    // A new request starts empty, with a new key.
    await sent.getByRole("button", { name: "Nuova richiesta" }).click();
    expect(await form.getByLabel("Titolo").inputValue()).toBe("");
  });

  it("keeps a draft across a reload and says where it stays", async () => {
    await support(page).getByRole("tab", { name: "Chiedi aiuto" }).click();
    const form = page.locator('[data-role="support-form"][data-category="help"]');
    await form.getByLabel("Di cosa hai bisogno?").fill("Come numero i cavi?");
    await page.reload();
    await dashboard(page).waitFor();
    await page.locator('[data-role="open-support"]').click();
    await support(page).getByRole("tab", { name: "Chiedi aiuto" }).click();
    expect(await form.getByLabel("Di cosa hai bisogno?").inputValue()).toBe("Come numero i cavi?");
    expect(await page.locator('[data-role="support-footer"]').textContent()).toMatch(/^Richiesta di aiuto · inviata con il tuo account Zunta\./);
    await support(page).getByRole("tab", { name: "Documentazione" }).click();
    expect(await page.locator('[data-role="support-docs"]').textContent()).toContain("Nell’app: ⌘K / Ctrl+K cerca oggetti e comandi.");
  });

  it("shows the version and the licence notices, and offers no updates in the browser", async () => {
    expect(await accountMenuEntries(page, email)).toEqual(["Account", "Informazioni su Zunta", "Esci"]);
    await openFromAccountMenu(page, email, "Informazioni su Zunta");
    const about = page.locator('[data-role="about"]');
    await about.waitFor();
    expect(await page.getByTestId("about-version").textContent()).toMatch(/^Versione 1\.2\.4 · App web( · \w+)?$/);
    await about.getByText("Licenze di terze parti").click();
    const notices = page.locator('[data-role="licences-text"]');
    await notices.waitFor();
    const text = (await notices.textContent()) ?? "";
    // Packages under one text share its heading.
    for (const name of ["react 19", "@supabase/supabase-js 2", "libwebkit2gtk-4.1-0 (Debian package)", "libsodium23 (Debian package)"]) {
      expect(text).toMatch(new RegExp(`^--- (.*, )?${name.replace(/[.()]/g, "\\$&")}`, "m"));
    }
    await saveScreenshot(page, "about", { fullPage: false });
    expect(errors).toEqual([]);
  });
});

// The desktop shell as the page's bridge reaches it: commands at <origin>/__ipc__/, channel
// messages delivered through the page's own receiver.
async function fakeDesktopShell(page: Page, siteUrl: string, calls: string[]): Promise<void> {
  await page.addInitScript((ipc) => {
    Object.defineProperty(window, "__ZUNTA_DESKTOP__", { value: Object.freeze({ ipc }), writable: false, configurable: false });
  }, `${siteUrl}__ipc__/`);
  const answer = (route: Route, status: number, value: unknown) =>
    route.fulfill({ status, contentType: "application/json", body: JSON.stringify(value) });
  await page.route(`${siteUrl}__ipc__/**`, async (route) => {
    const cmd = decodeURIComponent(new URL(route.request().url()).pathname.replace("/__ipc__/", ""));
    calls.push(cmd);
    if (cmd === "plugin:app|version") return answer(route, 200, "1.2.4");
    if (cmd === "plugin:updater|check") {
      return answer(route, 200, { rid: 4, currentVersion: "1.2.4", version: "1.2.5", date: "2026-12-18T09:00:00Z", body: "- Cavi più veloci" });
    }
    if (cmd === "plugin:updater|download_and_install") {
      const id = Number(String((route.request().postDataJSON() as { onEvent: string }).onEvent).split(":")[1]);
      const events = [
        { event: "Started", data: { contentLength: 2_097_152 } },
        { event: "Progress", data: { chunkLength: 2_097_152 } },
        { event: "Finished" },
      ];
      await page.evaluate(
        ([channel, messages]) =>
          messages.forEach((message, seq) => (globalThis as unknown as { __zuntaIpcDeliver(id: number, seq: number, m: string): boolean }).__zuntaIpcDeliver(channel, seq, message)),
        [id, events.map((event) => JSON.stringify(event))] as const,
      );
      return answer(route, 200, null);
    }
    if (cmd === "plugin:resources|close" || cmd === "plugin:process|restart") return answer(route, 200, null);
    return answer(route, 400, `Command ${cmd} not found`);
  });
}

describe("the updates page of the desktop build while a local save is failing", () => {
  let site: StaticServer;
  let context: BrowserContext;

  beforeAll(async () => {
    site = await serveForTestBackend(server, [modulesReplaced({ "src/App/App.tsx": "src/testing/FrameProbeApp.tsx" })]);
    const browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("installs the update but keeps the restart blocked", async () => {
    const { email } = await newUser("update-blocked");
    const calls: string[] = [];
    const page = await context.newPage();
    await fakeDesktopShell(page, site.url, calls);
    await page.goto(site.url);
    await signInForm(page).waitFor();
    expect(await page.getByTestId("runtime").textContent()).toBe("App desktop");
    await signIn(page, email);

    // An edit of the open project whose saves fail as on a full disk, then the account signs out in
    // another window: the frame lets go of the project with that change unsaved.
    await createProjectFromDashboard(page, "Villa in aggiornamento");
    await page.locator('[data-role="workspace"]').waitFor();
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore["put"]>) {
        if (this.name === "projectData") throw new DOMException("disco pieno (prova)", "QuotaExceededError");
        return put.apply(this, args);
      };
      (window as unknown as { __zuntaFrameProbe: { addZone(name: string): void } }).__zuntaFrameProbe.addZone("Cantina");
    });
    const other = await context.newPage();
    await fakeDesktopShell(other, site.url, []);
    await other.goto(site.url);
    await signIn(other, email);
    await openFromAccountMenu(other, email, "Esci");
    await signInForm(page).waitFor();
    await other.close();
    await signIn(page, email);

    await openFromAccountMenu(page, email, "Aggiornamenti");
    await updates(page).waitFor();
    await page.getByRole("button", { name: "Verifica aggiornamenti" }).click();
    await page.locator('[data-role="updates"][data-state="available"]').waitFor();
    await page.getByRole("button", { name: "Scarica e installa" }).click();
    await page.locator('[data-role="updates"][data-state="ready-to-restart"]').waitFor();

    const blocked = page.locator('[data-role="restart-blocked"]');
    await blocked.waitFor();
    expect(await blocked.textContent()).toBe("Un salvataggio locale non è riuscito: il riavvio è bloccato finché non si risolve.");
    expect(await page.getByRole("button", { name: "Riavvia Zunta" }).isDisabled()).toBe(true);
    expect(await page.locator('[data-role="update-notice"]').textContent()).toBe("Riavvia per aggiornare");
    await saveScreenshot(page, "updates-restart-blocked", { fullPage: false });
    expect(calls).toContain("plugin:updater|download_and_install");
    expect(calls).not.toContain("plugin:process|restart");
  });
});
