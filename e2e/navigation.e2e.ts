// The project navigation and the project palette in Chromium against the backend stand-in, over the
// site fixture with an isolated device and a kit with a missing component: the items of a local
// project, each view switched and marked, the collapse kept over a reload, the local save badge;
// Ctrl+K to a device by its code, recents and a favourite kept over a reload, "Vai a", a ready-made
// list and back; on a phone the bar's "Altro" sheet and its search; the dashboard's palette. Then a
// cloud project: owner A's status badge from pending to synced, editor B joining through the
// backend client, B's save of the device A is editing (no merge: the newer-version question once,
// no "Sincronizza ora", the cloud copy taken and the local one kept), a technician read-only in A's
// presence, and the technician's save refused once its stored role says owner. Keeps
// test-artifacts/project-palette.png (inside a "Trova" list) and test-artifacts/navigation.png
// (the cloud project: expanded navigation, badge, presence).
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { createOrganization, createProject, newUser, server, type User } from "../backend/tests/integration/harness";
import { dashboard, type Person, signedInPerson } from "./frameSteps";
import { launchBrowser, modulesReplaced, rootDir, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";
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

const D = "dev-nav-d";
const badge = (page: Page) => page.locator('[data-role="sync-badge"]');
const badgeText = (page: Page) => badge(page).locator(".sync-badge-text").textContent();
const deviceLabel = (page: Page) => page.locator('[data-role="properties-panel"] [data-role="device-section"] [data-role="device-label"]');
const ACCESS_LOST =
  "Sincronizzazione non riuscita: Accesso al progetto cloud revocato, ridotto o progetto eliminato. Nulla viene ricreato: il lavoro resta su questo dispositivo e puoi esportare un backup .zunta.";

/** The cloud project from the projects page's cloud list ("Apri": a local copy made and opened). */
async function openCloudProject(page: Page, name: string): Promise<void> {
  const projects = page.locator('[data-role="dashboard-nav"] [data-section="projects"]');
  if ((await page.locator('[data-role="projects-view"]').count()) === 0) await projects.click();
  await page.locator('[data-role="cloud-projects"] .project-row', { hasText: name }).locator('[data-role="open-cloud"]').click();
  await workspace(page).waitFor();
}

/** Selects the device through the project tab's list, in the schematic. */
async function selectDevice(page: Page, id: string): Promise<void> {
  await page.locator(`[data-role="nav-sidebar"] [data-view-id="schematic"]`).click();
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="project"]').click();
  if (!(await sidebar.locator(`[data-project-device="${id}"]`).count())) await sidebar.getByTitle("Espandi zona").first().click();
  await sidebar.locator(`[data-project-device="${id}"]`).first().click();
  await deviceLabel(page).waitFor();
}

const realtimeClient = (): SupabaseClient =>
  createClient(server.apiUrl, server.settings.publishableKey, {
    auth: { autoRefreshToken: false, persistSession: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as unknown as typeof globalThis.WebSocket },
  });

describe("a cloud project's navigation, status badge and presence against the backend stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let a: Person;
  let t: Person;
  let editor: User;
  let bClient: SupabaseClient | null = null;
  let projectId = "";
  const name = `Navigazione cloud ${Date.now().toString(36)}`;

  beforeAll(async () => {
    let owner: User;
    let technician: User;
    [owner, editor, technician] = await Promise.all([newUser("nav-a"), newUser("nav-b"), newUser("nav-t")]);
    const organizationId = await createOrganization(owner, `Studio ${name}`, [editor, technician]);
    projectId = (
      await createProject(owner, {
        name,
        organization_id: organizationId,
        project_bundle: { devices: [{ id: D, typeId: "switch-24p", label: "D", x: 120, y: 80, zone: "Regia", zoneId: "zone-regia" }], zones: [{ id: "zone-regia", name: "Regia" }] },
      })
    ).id;
    for (const [user, role] of [
      [editor, "editor"],
      [technician, "technician"],
    ] as const) {
      expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: user.id, role })).error).toBeNull();
    }
    site = await serveForTestBackend(server, [modulesReplaced({ "src/App/App.tsx": "src/testing/FrameProbeApp.tsx" })]);
    browser = await launchBrowser();
    a = await signedInPerson(browser, site, owner);
    t = await signedInPerson(browser, site, technician);
    await openCloudProject(a.page, name);
  }, 240_000);

  afterAll(async () => {
    if (bClient) await bClient.removeAllChannels();
    await browser?.close();
    await site?.close();
  });

  it("offers the proposals and shows an edit pending, then synced", async () => {
    const nav = a.page.locator('[data-role="nav-sidebar"]');
    expect(await nav.locator('[data-view-id="proposals"]').textContent()).toContain("Proposte in attesa");
    await expect.poll(() => badgeText(a.page), { timeout: 20_000 }).toBe("Sincronizzato");
    await selectDevice(a.page, D);
    await deviceLabel(a.page).fill("D di A");
    await expect.poll(() => badgeText(a.page), { timeout: 5_000, interval: 50 }).toBe("Modifiche in attesa di invio");
    await expect.poll(() => badgeText(a.page), { timeout: 20_000 }).toBe("Sincronizzato");
  });

  it("lists B, who joins through the backend client, as a second session", async () => {
    bClient = realtimeClient();
    await bClient.realtime.setAuth(editor.accessToken);
    const key = `node-b-${Date.now().toString(36)}`;
    const channel = bClient.channel(`project-presence:${projectId}`, { config: { private: true, presence: { key } } });
    await new Promise<void>((resolve, reject) =>
      channel.subscribe((status, error) => {
        const said = String(status);
        if (said === "SUBSCRIBED") resolve();
        else if (said !== "CLOSED") reject(new Error(`${said}: ${error?.message ?? ""}`));
      }),
    );
    await channel.track({ userId: editor.id, clientId: "node-b", sessionInstanceId: key, clientType: "web", accessRole: "editor", joinedAt: new Date().toISOString(), activeView: null });
    await expect.poll(() => a.page.locator('[data-role="presence-button"]').textContent(), { timeout: 20_000 }).toBe("2 online");
  });

  it("cannot merge B's save of the device A is editing: asks once, offers no sync, takes B's copy and keeps A's", async () => {
    // Counts each time the newer-version question is put in the page.
    await a.page.evaluate(() => {
      const seen = window as unknown as { __newerShown: number };
      seen.__newerShown = 0;
      new MutationObserver((records) => {
        for (const record of records)
          for (const node of record.addedNodes)
            if (node instanceof Element && (node.matches('[data-role="newer-version-dialog"]') || node.querySelector('[data-role="newer-version-dialog"]'))) seen.__newerShown += 1;
      }).observe(document.body, { childList: true, subtree: true });
    });
    // A's save is held at the network until the question is up, so B's save of the same device
    // comes first however late A's page hears of it.
    const saves = "**/rest/v1/rpc/save_project_revision";
    await a.page.route(saves, (route) => route.abort("internetdisconnected"));
    await deviceLabel(a.page).fill("D di A, di nuovo");
    const current = (await editor.client.from("projects").select("cloud_revision, project_bundle").eq("id", projectId).single()).data as {
      cloud_revision: number;
      project_bundle: { devices: Record<string, unknown>[] } & Record<string, unknown>;
    };
    const changed = { ...current.project_bundle.devices.find((device) => device.id === D)!, label: "D di B" };
    const saved = await editor.client.rpc("save_project_revision", {
      p_project_id: projectId,
      p_expected_revision: current.cloud_revision,
      p_project_bundle: { ...current.project_bundle, devices: current.project_bundle.devices.map((device) => (device.id === D ? changed : device)) },
      p_schema_version: 2,
      p_project_name: name,
      p_client_id: "node-b",
      p_client_type: "web",
      p_change_source: "autosync",
      p_change_summary: { categories: ["devices"] },
      p_patch_schema_version: 1,
      p_patch_operations: [{ op: "upsert", entityType: "device", entityId: D, value: changed }],
    });
    expect(saved.error).toBeNull();
    expect((saved.data as { status: string }[])[0]!.status).toBe("ok");

    const question = a.page.locator('[data-role="newer-version-dialog"]');
    await question.waitFor({ timeout: 20_000 });
    expect(await question.locator("h2").textContent()).toBe("Il progetto è stato modificato da un altro client");
    expect(await badgeText(a.page)).toBe("Conflitto — serve una scelta");
    expect(await a.page.locator('[data-role="sync-retry"]').count()).toBe(0);
    // Still one question a while later, and A's save was held back by the page itself.
    await a.page.unroute(saves);
    await a.page.waitForTimeout(3_000);
    expect(await a.page.evaluate(() => (window as unknown as { __newerShown: number }).__newerShown)).toBe(1);
    expect((await editor.client.from("projects").select("cloud_revision").eq("id", projectId).single()).data!.cloud_revision).toBe(current.cloud_revision + 1);

    await question.locator('[data-role="download-cloud"]').click();
    await question.waitFor({ state: "detached", timeout: 20_000 });
    // The downloaded document replaces the open one with nothing selected: D is selected again.
    await selectDevice(a.page, D);
    expect(await deviceLabel(a.page).inputValue()).toBe("D di B");
    await expect.poll(() => badgeText(a.page), { timeout: 10_000 }).toBe("Sincronizzato");
    expect(await a.page.evaluate(() => (window as unknown as { __newerShown: number }).__newerShown)).toBe(1);

    await a.page.locator('[data-role="nav-exit"]').click();
    await dashboard(a.page).waitFor();
    await a.page.locator('[data-role="recovery-copies"] .recovery-row', { hasText: name }).waitFor();
    await a.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await workspace(a.page).waitFor();
  });

  it("shows a technician read-only and in A's presence; with its stored role edited to owner, its save is refused", async () => {
    await openCloudProject(t.page, name);
    await expect.poll(() => badgeText(t.page), { timeout: 20_000 }).toBe("Cloud — sola lettura");
    await expect.poll(() => a.page.locator('[data-role="presence-button"]').textContent(), { timeout: 20_000 }).toBe("3 online");
    const nav = a.page.locator('[data-role="nav-sidebar"]');
    if ((await nav.getAttribute("data-collapsed")) === "true") await nav.locator('[data-role="nav-collapse"]').click();
    await a.page.locator('[data-role="presence-button"]').click();
    const roles = () => a.page.locator('[data-role="presence-row"] .presence-role').allTextContents();
    await expect.poll(async () => (await roles()).sort(), { timeout: 10_000 }).toEqual(["Editor", "Proprietario", "Tecnico"]);
    await saveScreenshot(a.page, "navigation", { fullPage: false });

    // The stored meta says owner: the page lets the technician edit, the stand-in refuses the save.
    const localId = (await workspace(t.page).getAttribute("data-project-id")) ?? "";
    await t.page.locator('[data-role="nav-exit"]').click();
    await dashboard(t.page).waitFor();
    await t.page.evaluate(async (id) => {
      const db = await new Promise<IDBDatabase>((done, fail) => {
        const request = indexedDB.open("av-schematic-projects");
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error!);
      });
      const tx = db.transaction("projects", "readwrite");
      const store = tx.objectStore("projects");
      const read = store.get(id);
      read.onsuccess = () => store.put({ ...(read.result as Record<string, unknown>), cloudAccessRole: "owner" });
      await new Promise<void>((done, fail) => {
        tx.oncomplete = () => done();
        tx.onerror = () => fail(tx.error!);
      });
      db.close();
    }, localId);
    // The projects page writes the cloud's role back into linked copies: kept from reading the
    // memberships while the edited copy is opened, so the page goes by the stored role alone.
    const memberships = "**/rest/v1/project_members?**";
    await t.page.route(memberships, (route) => route.abort("internetdisconnected"));
    await t.page.reload();
    await dashboard(t.page).waitFor();
    await t.page.locator(".project-row", { hasText: name }).getByRole("button", { name }).click();
    await workspace(t.page).waitFor();
    await t.page.unroute(memberships);
    await selectDevice(t.page, D);
    await deviceLabel(t.page).fill("D del tecnico");
    await expect.poll(() => badge(t.page).textContent(), { timeout: 30_000 }).toBe(ACCESS_LOST);
    expect(await badge(t.page).getAttribute("data-key")).toBe("failed");
    for (const person of [a, t]) expect(person.errors).toEqual([]);
  });
});
