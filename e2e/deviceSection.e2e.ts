// The placed device section and kits in Chromium against the backend stand-in, over a project
// seeded in the local projects database: a PoE switch feeding three cameras of one type, a device
// whose zone name two zones on two floors share, a racked device, and kit types in the account's
// library (one complete, one whose component type was deleted). A camera's PoE and heat are read,
// the cameras renamed at once (one undo), the zone resolved, a device set "A rack", its appearance
// restored, a cabled port removed through the impact dialog (replacement then refused), the
// device saved to the library; another camera's product replaced by search and port mapping (undo
// restores), once by keyboard only; the kit added, visited, detached and duplicated. Keeps
// test-artifacts/device-section.png.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server, type User } from "../backend/tests/integration/harness";
import { signIn } from "./frameSteps";
import { chooseOption, launchBrowser, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";
import { openSeededProject } from "./seededProject";

const PROJECT = "Sezione dispositivo";
const port = (id: string, label: string, type: string, side = "right", offset = 0.5, fields: Record<string, unknown> = {}) => ({ id, label, type, side, offset, ...fields });
const LIBRARY = [
  { id: "custom-e2e-tx", name: "Trasmettitore e2e", category: "av", width: 140, height: 70, poeDrawWatts: 6, ports: [port("lan", "LAN", "lan"), port("hdmi", "HDMI", "video", "left")] },
  { id: "custom-e2e-rx", name: "Ricevitore e2e", category: "av", width: 140, height: 70, ports: [port("lan", "LAN", "lan"), port("hdmi", "HDMI", "video", "left")] },
  {
    id: "custom-e2e-kit",
    name: "Kit HDMI e2e",
    category: "av",
    width: 140,
    height: 70,
    ports: [],
    compositeComponents: [
      { role: "TX", label: "Trasmettitore", deviceTypeId: "custom-e2e-tx" },
      { role: "RX", deviceTypeId: "custom-e2e-rx" },
    ],
  },
  {
    id: "custom-e2e-kit-rotto",
    name: "Kit rotto e2e",
    category: "av",
    width: 140,
    height: 70,
    ports: [],
    compositeComponents: [
      { role: "TX", deviceTypeId: "custom-e2e-tx" },
      { role: "RX", deviceTypeId: "custom-e2e-eliminato" },
    ],
  },
  { id: "custom-e2e-cam-b", name: "Telecamera B e2e", manufacturer: "Ottica", model: "B-200", category: "security", width: 160, height: 90, poeDrawWatts: 12, ports: [port("eth", "ETH", "lan", "right", 0.5, { poeClass: "PoE+" }), port("aux", "AUX", "lan", "left")] },
];

const device = (id: string, typeId: string, label: string, x: number, y: number, fields: Record<string, unknown> = {}) => ({ id, typeId, label, x, y, zone: "Regia", zoneId: "zone-regia", ...fields });
const cable = (id: string, from: [string, string], to: [string, string]) => ({ id, code: id.toUpperCase(), fromDeviceId: from[0], fromPortId: from[1], toDeviceId: to[0], toPortId: to[1], type: "lan", manualPoints: null, layoutRoute: null, locked: false });
const FIXTURE = {
  floors: [
    { id: "floor-pt", name: "Piano terra" },
    { id: "floor-p1", name: "Primo piano" },
  ],
  zones: [
    { id: "zone-regia", name: "Regia", floor: "Piano terra" },
    { id: "zone-sala-pt", name: "Sala", floor: "Piano terra" },
    { id: "zone-sala-p1", name: "Sala", floor: "Primo piano" },
  ],
  racks: [{ id: "rack-1", name: "Rack A", totalU: 42 }],
  devices: [
    device("sw", "switch-24p", "Switch PoE", 120, 80, { rackId: "rack-1", rackPosition: 10, rackColumn: "full" }),
    device("cam-1", "ptz-camera", "Cam 1", 120, 320),
    device("cam-2", "ptz-camera", "Cam 2", 420, 320),
    device("cam-3", "ptz-camera", "Cam 3", 720, 320),
    device("amp", "power-amp-2ch", "Finale", 720, 80, { zone: "Sala", zoneId: null, customColor: "#ff0000" }),
  ],
  connections: [cable("c1", ["sw", "lan-1"], ["cam-1", "lan"]), cable("c2", ["sw", "lan-2"], ["cam-2", "lan"]), cable("c3", ["sw", "lan-3"], ["cam-3", "lan"])],
};

const panel = (page: Page) => page.locator('[data-role="properties-panel"]');
const section = (page: Page) => panel(page).locator('[data-role="device-section"]');
const role = (page: Page, name: string) => section(page).locator(`[data-role="${name}"]`);
const block = (page: Page, id: string) => page.locator(`[data-role="device"][data-device-id="${id}"]`);

/** Through the project tab's zone list: the canvas may lie under the side panels. */
async function select(page: Page, id: string): Promise<void> {
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="project"]').click();
  await sidebar.getByRole("button", { name: "Espandi tutto" }).click();
  await sidebar.locator(`[data-project-device="${id}"]`).first().click();
  await expect.poll(() => section(page).getAttribute("data-device")).toBe(id);
}

async function undo(page: Page): Promise<void> {
  await panel(page).locator(".properties-title").click();
  await page.keyboard.press("Control+z");
}

async function libraryCard(page: Page, search: string, typeId: string): Promise<void> {
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="library"]').click();
  await sidebar.getByLabel("Cerca dispositivo...").fill(search);
  await sidebar.locator(`[data-library-type="${typeId}"]`).click({ timeout: 30_000 });
  await panel(page).locator('[data-role="properties-library-type"]').waitFor();
}

interface Stored {
  devices: { id: string; label: string; typeId: string }[];
  connections: { id: string; toDeviceId: string; toPortId: string }[];
}

/** The open project's document as the local projects database holds it. */
async function stored(page: Page, projectId: string): Promise<Stored> {
  return page.evaluate(async (id) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open("av-schematic-projects");
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error!);
    });
    const record = await new Promise<{ data: Stored }>((done, fail) => {
      const read = db.transaction("projectData").objectStore("projectData").get(id);
      read.onsuccess = () => done(read.result as { data: Stored });
      read.onerror = () => fail(read.error!);
    });
    db.close();
    return record.data;
  }, projectId);
}

const storedConnections = async (page: Page, projectId: string) =>
  (await stored(page, projectId)).connections.map((entry) => ({ id: entry.id, toDeviceId: entry.toDeviceId, toPortId: entry.toPortId }));

const storedLabels = async (page: Page, projectId: string, ids: readonly string[]) => {
  const devices = (await stored(page, projectId)).devices;
  return ids.map((id) => devices.find((entry) => entry.id === id)?.label);
};

describe("the placed device section and kits", () => {
  let site: StaticServer;
  let browser: Browser;
  let page: Page;
  let user: User;
  let projectId = "";
  const errors: string[] = [];

  beforeAll(async () => {
    user = await newUser("device-section");
    for (const type of LIBRARY) {
      const seeded = await user.client.from("device_library_entries").insert({ scope_key: `acct:${user.id}`, entry_kind: "custom_device", entry_id: type.id, created_by: user.id, data: type });
      expect(seeded.error).toBeNull();
    }
    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, user.email);
    await openSeededProject(page, PROJECT, FIXTURE);
    projectId = (await page.locator('[data-role="workspace"]').getAttribute("data-project-id")) ?? "";
    if (!(await page.locator('[data-role="sidebar"]').count())) await page.locator('[data-view-id="schematic"]').click();
    await block(page, "cam-1").first().waitFor();
  }, 240_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("reads a camera's PoE and heat, and the switch's budget", async () => {
    await select(page, "cam-1");
    await expect.poll(() => role(page, "poe-draw").textContent()).toBe("Richiesta: 25 W · Sorgente: Switch PoE · Stato: OK");
    expect(await role(page, "device-thermal").textContent()).toContain("25 W · 85 BTU/h");
    await select(page, "sw");
    expect(await role(page, "poe-budget").textContent()).toBe("Budget: 370 W · In uso: 75 W · Disponibile: 295 W");
    expect(await role(page, "device-rename-all").count()).toBe(0);
  });

  it("renames the three cameras at once, and one undo restores the others", async () => {
    await select(page, "cam-1");
    await role(page, "device-label").fill("Telecamera");
    await role(page, "device-rename-all").click();
    const labels = () => storedLabels(page, projectId, ["cam-1", "cam-2", "cam-3"]);
    await expect.poll(labels, { timeout: 20_000 }).toEqual(["Telecamera", "Telecamera", "Telecamera"]);
    await undo(page);
    await expect.poll(labels, { timeout: 20_000 }).toEqual(["Telecamera", "Cam 2", "Cam 3"]);
  });

  it("resolves an ambiguous zone, mounts in a rack and restores the appearance", async () => {
    await select(page, "amp");
    await role(page, "device-zone-warning").waitFor();
    expect(await role(page, "device-zone").inputValue()).toBe("__ambiguous_zone__");
    await chooseOption(role(page, "device-zone"), "zone-sala-p1");
    await role(page, "device-zone-warning").waitFor({ state: "detached" });

    await section(page).locator('input[name="mount-amp"]').first().check();
    await role(page, "device-mount-rack").check();
    await expect.poll(() => role(page, "device-ru").inputValue()).toBe("1");

    expect(await role(page, "device-color").inputValue()).toBe("#ff0000");
    await role(page, "device-restore-appearance").click();
    await expect.poll(() => role(page, "device-color").inputValue()).not.toBe("#ff0000");
  });

  it("removes a cabled port through the impact dialog, then refuses replacement, and saves the device to the library", async () => {
    await select(page, "cam-2");
    await section(page).locator('[data-role="port-row"][data-port-id="lan"] [data-role="port-remove"]').click();
    const dialog = page.locator('[data-role="port-impact-dialog"]');
    await dialog.waitFor();
    const choice = dialog.locator('[data-role="port-replacement"]');
    const target = await choice.locator("option").evaluateAll((options) => options.map((option) => (option as HTMLOptionElement).value).find((value) => value !== "") ?? "");
    expect(target).not.toBe("");
    await choice.selectOption(target);
    await dialog.locator('[data-role="port-replace-remove"]').click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => storedConnections(page, projectId), { timeout: 20_000 }).toContainEqual({ id: "c2", toDeviceId: "cam-2", toPortId: target });
    expect(await role(page, "device-replace").isDisabled()).toBe(true);
    expect(await role(page, "device-replace-reason").textContent()).toBe("Il dispositivo ha porte personalizzate: la sostituzione non è supportata.");

    await role(page, "device-save-library").click();
    await role(page, "device-save-name").fill("Sala 1 / TX");
    await role(page, "device-save-name").press("Enter");
    await section(page).getByText("Salvato in libreria, sotto \"Personalizzati\".").waitFor();
    const sidebar = page.locator('[data-role="sidebar"]');
    await sidebar.locator('[data-tab-id="library"]').click();
    await sidebar.getByLabel("Cerca dispositivo...").fill("Sala 1 / TX");
    const group = sidebar.locator(".library-group", { has: page.locator("h3", { hasText: "Personalizzati" }) });
    await expect.poll(() => group.locator('[data-library-type^="custom-sala-1-tx-"]').count(), { timeout: 20_000 }).toBe(1);
  });

  it("replaces a camera's product by search and port mapping, keeping its cable, and undo restores it", async () => {
    await select(page, "cam-3");
    await role(page, "device-replace").click();
    const dialog = page.locator('[data-role="replace-dialog"]');
    await dialog.waitFor();
    await dialog.locator('[data-role="replace-search"]').fill("o");
    await dialog.getByText("Scrivi almeno 2 caratteri per cercare.").waitFor();
    await dialog.locator('[data-role="replace-search"]').fill("B-200");
    await dialog.locator('[data-type="custom-e2e-cam-b"]').click();
    const row = dialog.locator('[data-role="replace-row"][data-port="lan"]');
    await row.waitFor();
    expect(await dialog.locator('[data-role="replace-blockers"]').textContent()).toContain("La porta LAN è in uso: scegli dove spostarla.");
    await chooseOption(row.getByLabel("Destinazione della porta LAN"), "eth");
    await row.locator('[data-role="replace-confirm"]').check();
    await dialog.locator('[data-role="replace-summary"]').waitFor();
    expect(await dialog.locator('[data-role="replace-summary"]').textContent()).toContain("Cavi aggiornati: 1");
    await dialog.locator('[data-role="replace-submit"]').click();
    await dialog.waitFor({ state: "detached" });
    await section(page).getByText("Prodotto sostituito: porte e collegamenti sono stati mantenuti.").waitFor();
    await expect.poll(() => storedConnections(page, projectId), { timeout: 20_000 }).toContainEqual({ id: "c3", toDeviceId: "cam-3", toPortId: "eth" });
    await undo(page);
    await expect.poll(() => storedConnections(page, projectId), { timeout: 20_000 }).toContainEqual({ id: "c3", toDeviceId: "cam-3", toPortId: "lan" });
  });

  it("replaces the product by keyboard only", async () => {
    await select(page, "cam-3");
    await role(page, "device-replace").focus();
    await page.keyboard.press("Enter");
    const dialog = page.locator('[data-role="replace-dialog"]');
    await dialog.waitFor();
    await page.keyboard.type("B-200");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await dialog.locator('[data-role="replace-row"]').waitFor();
    await page.keyboard.press("Tab");
    await page.keyboard.press("ArrowDown");
    await expect.poll(() => dialog.getByLabel("Destinazione della porta LAN").inputValue()).toBe("eth");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Space");
    await expect.poll(() => dialog.locator('[data-role="replace-submit"]').isDisabled()).toBe(false);
    // Delete stays in the dialog; Tab from the last control comes back to the first.
    await page.keyboard.press("Delete");
    expect(await block(page, "cam-3").count()).toBeGreaterThan(0);
    await dialog.locator('[data-role="replace-submit"]').focus();
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-role"))).toBe("replace-search");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => storedConnections(page, projectId), { timeout: 20_000 }).toContainEqual({ id: "c3", toDeviceId: "cam-3", toPortId: "eth" });
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-role"))).toBe("device-replace");
  });

  it("adds the kit, goes to the other component, detaches one and duplicates a complete kit", async () => {
    await libraryCard(page, "Kit HDMI e2e", "custom-e2e-kit");
    const devices = page.locator('[data-role="device"]');
    const before = await devices.count();
    await panel(page).locator('[data-role="library-type-add"]').click();
    const confirm = page.locator('[data-role="confirm-dialog"]');
    await confirm.waitFor();
    expect(await confirm.textContent()).toContain("Aggiungi kit \"Kit HDMI e2e\"? Contiene: TX · Trasmettitore, RX.");
    await confirm.getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => devices.count()).toBe(before + 2);
    const kitDevices = await page.evaluate(() => [...document.querySelectorAll('[data-role="device"]')].map((element) => element.getAttribute("data-device-id") ?? ""));
    const added = kitDevices.filter((id) => !["sw", "cam-1", "cam-2", "cam-3", "amp"].includes(id) && !id.startsWith("custom"));
    await select(page, added[0]!);
    const kit = role(page, "device-kit");
    await kit.waitFor();
    expect(await kit.textContent()).toContain("Kit HDMI e2e");
    await role(page, "device-poe").waitFor();
    await saveScreenshot(page, "device-section");

    const other = await kit.locator('[data-role="kit-row"]:has([data-role="kit-go"])').getAttribute("data-device");
    await kit.locator('[data-role="kit-go"]').click();
    await expect.poll(() => section(page).getAttribute("data-device")).toBe(other);

    // A complete kit duplicates into two new devices, and the copy takes the selection.
    await role(page, "kit-duplicate").click();
    await expect.poll(() => devices.count()).toBe(before + 4);
    await expect.poll(() => section(page).getAttribute("data-device")).not.toBe(other);
    await select(page, other!);

    await role(page, "kit-detach").click();
    await confirm.waitFor();
    await confirm.getByRole("button", { name: "Conferma" }).click();
    await expect.poll(() => role(page, "device-kit").count()).toBe(0);
    const first = added.find((id) => id !== other)!;
    await select(page, first);
    await expect.poll(() => role(page, "kit-incomplete").textContent()).toMatch(/⚠ Kit incompleto — manca: (TX|RX)/);
  });

  it("shows a kit whose component type was deleted as not available", async () => {
    await libraryCard(page, "Kit rotto e2e", "custom-e2e-kit-rotto");
    const box = panel(page).locator('[data-role="kit-unavailable"]');
    await box.waitFor();
    expect(await box.textContent()).toContain("RX — Tipo non disponibile: custom-e2e-eliminato");
    expect(await panel(page).locator('[data-role="library-type-add"]').isDisabled()).toBe(true);
    expect(errors).toEqual([]);
  });
});
