// The project overview in Chromium against the backend stand-in, over a fixture project whose user
// library is seeded through supabase-js: an orphan cable end on a renamed port, a type only the
// project's snapshot knows, a port the library now defines differently, a port used twice, an end
// on a missing device, an incomplete kit, PoE over budget, network and commissioning findings and
// an open issue at the commissioning stage. The tiles and sections show them; the go-to buttons
// open the cable schedule and the schematic; a repair is undone; the missing type is restored into
// the library and read back; the cards edit the title block, a floor and the cable types.
// An organisation's linked cloud project restores into the organisation's library and keeps an
// uploaded logo as a file of the file service. Keeps test-artifacts/overview.png.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, server, type User } from "../backend/tests/integration/harness";
import { pngBytes } from "../backend/tests/integration/testImages";
import { signIn } from "./frameSteps";
import { launchBrowser, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";
import { openSeededProject } from "./seededProject";
import { callSyncProbe, serveSyncProbe, until } from "./syncProbe";

const TABLE = "device_library_entries";
const port = (id: string, label: string, type: string, side: string, offset: number) => ({ id, label, type, side, offset });

const MATRIX_LIVE = {
  id: "custom-e2e-matrix",
  name: "Matrice E2E",
  category: "custom",
  width: 160,
  height: 100,
  ports: [port("in-1", "IN 1", "video", "left", 0.3), port("in-3", "IN 3", "video", "left", 0.6), port("ctl", "RS232", "control", "right", 0.5)],
};
const POE_LIVE = { id: "custom-e2e-poe", name: "Iniettore E2E", category: "custom", width: 120, height: 60, poeSupplyWatts: 10, ports: [port("lan1", "LAN 1", "lan", "right", 0.5)] };
const GHOST = { id: "custom-e2e-ghost", name: "Ghost E2E", category: "custom", width: 120, height: 60, ports: [port("out", "OUT", "video", "right", 0.5)] };

const device = (id: string, typeId: string, label: string, extra: Record<string, unknown> = {}) => ({ id, typeId, label, x: 100, y: 100, ...extra });
const cable = (id: string, code: string, from: [string, string], to: [string, string], extra: Record<string, unknown> = {}) => ({
  id,
  code,
  type: "lan",
  fromDeviceId: from[0],
  fromPortId: from[1],
  toDeviceId: to[0],
  toPortId: to[1],
  ...extra,
});

const FIXTURE = {
  titleBlock: { projectName: "Museo E2E" },
  lifecycle: { state: "commissioning" },
  devices: [
    device("mx", MATRIX_LIVE.id, "Matrice"),
    device("src", GHOST.id, "Sorgente", { x: 400 }),
    device("cam", "ptz-camera", "Camera", { x: 700, commissioningStatus: "passed", commissioning: { verify: "fail" }, kitInstanceId: "kit-1", kitRole: "camera" }),
    device("inj", POE_LIVE.id, "Iniettore", { x: 700, y: 300 }),
    device("sw", "switch-24p", "Switch", { y: 400 }),
  ],
  connections: [
    cable("c-orphan", "AV-01", ["src", "out"], ["mx", "hdmi-3"], { type: "video" }),
    cable("c-ctl", "CT-01", ["sw", "lan-2"], ["mx", "ctl"], { type: "control" }),
    cable("c-poe", "LAN-01", ["inj", "lan1"], ["cam", "lan"], { physicalCableTypeId: "pct-1" }),
    cable("c-conf-1", "LAN-02", ["sw", "lan-1"], ["mx", "in-1"], { physicalCableTypeId: "pct-1" }),
    cable("c-conf-2", "LAN-03", ["sw", "lan-1"], ["cam", "hdmi"]),
    cable("c-missing", "LAN-04", ["sw", "lan-5"], ["nope", "lan"]),
  ],
  deviceTypeFallbacks: [
    { ...MATRIX_LIVE, ports: [port("in-1", "IN 1", "video", "left", 0.3), port("hdmi-3", "IN 3", "video", "left", 0.6), port("ctl", "RS-232", "control", "right", 0.5)] },
    POE_LIVE,
    GHOST,
  ],
  kitInstances: [{ id: "kit-1", productTypeId: "ptz-camera", code: "KIT-01", components: [{ role: "camera", deviceId: "cam" }, { role: "alimentatore", deviceId: null }] }],
  issues: [{ id: "iss-1", number: 1, title: "Cavo da rifare", status: "open", priority: "normal", links: [] }],
  vlans: [{ id: "v1", name: "Ospiti", number: 5000 }],
  floors: [{ id: "f1", name: "PT", code: "0" }],
  zones: [{ id: "z1", name: "Sala", floor: "PT", code: "S" }],
  physicalCableTypes: [
    { id: "pct-1", label: "CAT6", code: "C6" },
    { id: "pct-2", label: "CAT7", code: "C7" },
  ],
};

const overview = (page: Page) => page.locator('[data-role="project-overview"]');
const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const tileValue = (page: Page, id: string) => page.locator(`[data-tile="${id}"] [data-role="tile-value"]`).textContent();
const section = (page: Page, role: string) => page.locator(`[data-role="${role}"]`);

async function confirm(page: Page, label: string): Promise<string> {
  const dialog = page.getByRole("alertdialog");
  await dialog.waitFor();
  const text = (await dialog.textContent()) ?? "";
  await dialog.getByRole("button", { name: label, exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  return text;
}

async function backToOverview(page: Page): Promise<void> {
  await page.locator('[data-view-id="overview"]').click();
  await overview(page).waitFor();
}

describe("the project overview against the stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let user: User;
  const errors: string[] = [];

  beforeAll(async () => {
    user = await newUser("overview");
    const scope = `acct:${user.id}`;
    const seeded = await user.client.from(TABLE).insert(
      [MATRIX_LIVE, POE_LIVE].map((data) => ({ scope_key: scope, entry_kind: "custom_device", entry_id: data.id, created_by: user.id, data })),
    );
    expect(seeded.error).toBeNull();
    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1440, height: 1000 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, user.email);
    await openSeededProject(page, "Museo E2E", FIXTURE);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("opens on the overview with the fixture's figures and findings", async () => {
    expect(await workspace(page).getAttribute("data-view")).toBe("overview");
    expect(await page.locator('[data-role="overview-project-name"]').textContent()).toBe("Museo E2E");
    // The library arrives from the stand-in: then the matrix's live ports count.
    await expect.poll(() => section(page, "orphan-rows").locator("li").count(), { timeout: 30_000 }).toBe(1);
    expect(await tileValue(page, "devices")).toBe("5");
    expect(await tileValue(page, "cables")).toBe("6");
    expect(await tileValue(page, "integrity")).toBe("3");
    expect(await page.locator('[data-tile="integrity"]').textContent()).toContain("problemi su estremità cavo");
    expect(await tileValue(page, "kits")).toBe("0 / 1");
    // The injector and the switch supply PoE.
    expect(await tileValue(page, "poe")).toBe("2");
    expect(await page.locator('[data-role="open-issues-line"]').textContent()).toBe("Fase Collaudo con 1 segnalazione ancora aperta.");

    const orphan = section(page, "orphan-rows").locator('li[data-orphan="c-orphan"]');
    expect(await orphan.locator('[data-role="orphan-status"]').textContent()).toBe("era collegato a IN 3 (video) — porta non più presente nel tipo attuale");
    const restore = section(page, "catalog-restore");
    expect(await restore.locator('[data-restore-kind="type"]').textContent()).toContain("Il tipo Ghost E2E non è nella libreria attuale");
    expect(await restore.locator('[data-restore-kind="port"]').textContent()).toContain("Matrice E2E: la porta IN 3 (video) non è nella libreria attuale. Esiste già un’altra porta con lo stesso nome.");
    expect(await restore.locator('[data-restore-kind="diverged"]').textContent()).toContain("il progetto usava la porta RS-232 (control), la libreria ora la definisce RS232 (control)");
    expect(await section(page, "missing-devices").textContent()).toContain("LAN-04 (toPortId)");
    expect(await section(page, "port-conflicts").textContent()).toContain("Switch · lan-1 · LAN-02, LAN-03");
    expect(await section(page, "incomplete-kits").textContent()).toContain("manca: alimentatore");
    expect(await section(page, "poe-warnings").textContent()).toContain("POE_BUDGET_EXCEEDED · Iniettore (25 W / 10 W)");
    expect(await section(page, "commissioning-errors").textContent()).toContain("Camera: commissionato ma verifica funzionale FAIL");
    expect(await section(page, "network-findings").textContent()).toContain("VLAN “Ospiti”: ID 5000 non valido");
    // The overview scrolls inside the workspace: a tall window shows all of it.
    await page.setViewportSize({ width: 1440, height: 2600 });
    await saveScreenshot(page, "overview");
    await page.setViewportSize({ width: 1440, height: 1000 });
  });

  it("goes to the cable schedule with the orphan's cable, and to the schematic with a commissioning error's device", async () => {
    await section(page, "orphan-rows").locator('li[data-orphan="c-orphan"] [data-role="health-goto"]').click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("cableList");
    await expect.poll(() => page.locator('[data-role="cable-detail"]').textContent()).toContain("AV-01");
    await backToOverview(page);

    await section(page, "commissioning-errors").locator('[data-role="health-goto"]').first().click();
    await expect.poll(() => workspace(page).getAttribute("data-view")).toBe("schematic");
    await expect.poll(() => page.locator('[data-role="properties-panel"]').getAttribute("data-section")).toBe("device");
    expect(await page.locator('[data-role="properties-panel"]').textContent()).toContain("Camera");
    await backToOverview(page);
  });

  it("reconnects an orphan to the suggested port, and Ctrl+Z brings it back", async () => {
    const row = section(page, "orphan-rows").locator('li[data-orphan="c-orphan"]');
    await row.locator("select").selectOption("in-3");
    await row.getByRole("button", { name: "Ricollega" }).click();
    const question = await confirm(page, "Ricollega");
    expect(question).toContain("Ricollegare AV-01 su Matrice dalla porta IN 3 (id hdmi-3) alla porta IN 3 (video)?");
    await section(page, "orphan-endpoints").waitFor({ state: "detached" });
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+z");
    await section(page, "orphan-endpoints").waitFor();
    expect(await row.count()).toBe(1);
  });

  it("restores the missing type into the library and takes the library's definition of a port", async () => {
    const restore = section(page, "catalog-restore");
    await restore.locator('[data-restore-kind="type"]').getByRole("button", { name: "Ripristina nella libreria" }).click();
    expect(await confirm(page, "Ripristina nella libreria")).toContain("Aggiungere alla libreria attuale: tipo Ghost E2E?");
    await expect.poll(() => section(page, "catalog-restore-results").textContent()).toBe("Ripristinato nella libreria: tipo Ghost E2E.");
    await expect
      .poll(
        async () => {
          const { data } = await user.client.from(TABLE).select("entry_id, data").eq("scope_key", `acct:${user.id}`).eq("entry_kind", "custom_device").eq("entry_id", GHOST.id);
          return (data as { data: { name?: string } }[] | null)?.[0]?.data.name ?? null;
        },
        { timeout: 30_000 },
      )
      .toBe("Ghost E2E");

    await restore.locator('[data-restore-kind="diverged"]').getByRole("button", { name: "Usa la definizione della libreria" }).click();
    expect(await confirm(page, "Usa la definizione della libreria")).toContain("Usare la definizione della libreria per la porta RS232 (control) di Matrice E2E?");
    await expect.poll(() => restore.locator('[data-restore-kind="diverged"]').count()).toBe(0);
  });

  it("edits the title block, a floor and the physical cable types from the cards", async () => {
    const info = section(page, "project-info");
    await info.locator('input[data-field="projectName"]').fill("Museo rinnovato");
    await expect.poll(() => page.locator('[data-role="overview-project-name"]').textContent()).toBe("Museo rinnovato");
    const date = info.locator('input[data-field="date"]');
    await date.fill("05/03/2026");
    await date.press("Enter");
    await expect.poll(() => info.locator('[data-role="printed-date"]').textContent()).toBe("Nel cartiglio: 2026-03-05");

    const chooser = page.waitForEvent("filechooser");
    await info.locator('[data-role="logo"]').getByRole("button", { name: "Carica logo" }).click();
    await (await chooser).setFiles({ name: "logo.png", mimeType: "image/png", buffer: pngBytes(40, 20) });
    // A local project keeps the logo in the document itself.
    await expect.poll(() => info.locator('[data-role="logo"]').getAttribute("data-logo-state")).toBe("ready");

    const floors = section(page, "floors-zones");
    await floors.locator('[data-floor="f1"] button').first().click();
    await floors.locator('[data-floor="f1"] input').first().fill("Piano terra");
    await floors.locator('[data-floor="f1"] input').first().press("Enter");
    await expect.poll(() => floors.locator('[data-zone="z1"]').textContent()).toContain("Sala · Piano terra · S");

    const types = section(page, "cable-types");
    await types.locator('[data-cable-type="pct-1"] button[title="Elimina tipo fisico"]').click();
    const dialog = page.locator('[data-role="cable-type-in-use"]');
    expect(await dialog.locator('[data-role="base-usage"]').textContent()).toBe("2 cavi lo usano come tipo base");
    await dialog.locator("select").selectOption("pct-2");
    await dialog.getByRole("button", { name: "Remappa ed elimina" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => types.locator("[data-cable-type]").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-cable-type")))).toEqual(["pct-2"]);
    expect(errors).toEqual([]);
  });
});

describe("an organisation's cloud project on the overview", () => {
  let site: StaticServer;
  let browser: Browser;
  let page: Page;
  let user: User;
  let organizationId = "";
  let cloudProjectId = "";
  const errors: string[] = [];

  beforeAll(async () => {
    user = await newUser("overview-org");
    const org = await user.client.rpc("create_organization", { p_name: `Studio overview ${Date.now().toString(36)}` });
    expect(org.error).toBeNull();
    organizationId = (org.data as { id: string }[])[0]!.id;
    const bundle = {
      titleBlock: { projectName: "Museo org" },
      devices: [device("src", GHOST.id, "Sorgente"), device("sw", "switch-24p", "Switch", { x: 400 })],
      connections: [cable("c1", "AV-01", ["src", "out"], ["sw", "lan-1"])],
      deviceTypeFallbacks: [GHOST],
    };
    cloudProjectId = (await createProject(user, { name: "Museo org", organization_id: organizationId, project_bundle: bundle })).id;
    site = await serveSyncProbe();
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1440, height: 1000 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, user.email);
    await callSyncProbe(page, "seedLinkedProject", cloudProjectId);
    await page.goto(site.url);
    await page.locator(".project-row", { hasText: "Museo org" }).getByRole("button", { name: "Museo org" }).click();
    await workspace(page).waitFor();
    await until(() => callSyncProbe(page, "syncState"), (state) => state.status === "synced", "the sync session");
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("restores the project's type into the organisation's library and stores a logo as a file id", async () => {
    await overview(page).waitFor();
    await page.locator('[data-role="client-card"]').waitFor();
    const restore = section(page, "catalog-restore");
    await restore.locator('[data-restore-kind="type"]').getByRole("button", { name: "Ripristina nella libreria" }).click();
    await confirm(page, "Ripristina nella libreria");
    await expect.poll(() => section(page, "catalog-restore-results").textContent()).toBe("Ripristinato nella libreria: tipo Ghost E2E.");
    await expect
      .poll(
        async () => {
          const { data } = await user.client.from(TABLE).select("scope_key").eq("entry_kind", "custom_device").eq("entry_id", GHOST.id);
          return (data)?.map((row) => row.scope_key) ?? [];
        },
        { timeout: 30_000 },
      )
      .toEqual([`org:${organizationId}`]);

    const info = section(page, "project-info");
    const chooser = page.waitForEvent("filechooser");
    await info.locator('[data-role="logo"]').getByRole("button", { name: "Carica logo" }).click();
    await (await chooser).setFiles({ name: "logo.png", mimeType: "image/png", buffer: pngBytes(40, 20) });
    await expect.poll(() => info.locator('[data-role="logo"]').getAttribute("data-logo-state"), { timeout: 20_000 }).toBe("ready");
    await expect
      .poll(
        async () => {
          const { data } = await user.client.from("projects").select("project_bundle").eq("id", cloudProjectId).single();
          const block = (data)?.project_bundle.titleBlock;
          return { file: typeof block?.logoFileId === "string" && block.logoFileId !== "", inline: block?.logoDataUrl ?? null };
        },
        { timeout: 30_000 },
      )
      .toEqual({ file: true, inline: null });
    expect(errors).toEqual([]);
  });
});
