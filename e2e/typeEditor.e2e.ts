// The device type editor in Chromium against the backend stand-in: a custom type with two ports,
// written as a library row of the account, and two local projects (the open one cabled on P2, a
// closed one on P1). The type's card is selected and the panel's editor renames it, commits width
// and rack units, adds and sets ports, distributes a side (the placed block follows), adds a
// device, uploads a photo, opens the drawing editor, is refused P1 (used by the closed project)
// and removes P2 moving its cable to P1. A built-in type is changed and restored. A reload keeps
// it all, and the stand-in holds the types' history. Keeps test-artifacts/type-editor.png.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server, type User } from "../backend/tests/integration/harness";
import { jpegBytes } from "../backend/tests/integration/testImages";
import { dashboard, signIn } from "./frameSteps";
import { seedProject } from "./seededProject";
import { chooseOption, launchBrowser, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const TYPE_ID = "custom-e2e-amp";
const TYPE_NAME = "Amplificatore e2e";
const RENAMED = "Amplificatore e2e rinominato";
const OPEN = "Progetto aperto";
const CLOSED = "Progetto chiuso";

const device = (id: string, typeId: string, x: number, y: number) => ({ id, typeId, label: id, x, y });
const cable = (id: string, from: [string, string], to: [string, string]) => ({
  id,
  code: id.toUpperCase(),
  fromDeviceId: from[0],
  fromPortId: from[1],
  toDeviceId: to[0],
  toPortId: to[1],
  type: "audio",
});

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const panel = (page: Page) => page.locator('[data-role="properties-panel"]');
const editor = (page: Page) => panel(page).locator('[data-role="device-type-editor"]');
const row = (page: Page, portId: string) => editor(page).locator(`[data-role="port-row"][data-port-id="${portId}"]`);
const field = (page: Page, role: string) => editor(page).locator(`[data-role="${role}"]`);

async function openProject(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: OPEN }).getByRole("button", { name: OPEN }).click();
  await workspace(page).waitFor();
}

async function selectCard(page: Page, search: string, typeId: string): Promise<void> {
  if (!(await page.locator('[data-role="sidebar"]').count())) await page.locator('[data-view-id="schematic"]').click();
  const sidebar = page.locator('[data-role="sidebar"]');
  await sidebar.locator('[data-tab-id="library"]').click();
  await sidebar.getByLabel("Cerca dispositivo...").fill(search);
  await sidebar.locator(`[data-library-type="${typeId}"]`).click({ timeout: 30_000 });
  await editor(page).waitFor();
}

/** The open project's stored cables, read from the local projects database. */
async function storedCables(page: Page, projectId: string): Promise<{ id: string; fromPortId: string }[]> {
  return page.evaluate(async (id) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open("av-schematic-projects");
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error!);
    });
    const record = await new Promise<{ data: { connections: { id: string; fromPortId: string }[] } }>((done, fail) => {
      const read = db.transaction("projectData").objectStore("projectData").get(id);
      read.onsuccess = () => done(read.result as { data: { connections: { id: string; fromPortId: string }[] } });
      read.onerror = () => fail(read.error!);
    });
    db.close();
    return record.data.connections.map((entry) => ({ id: entry.id, fromPortId: entry.fromPortId }));
  }, projectId);
}

describe("the device type editor against the backend stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let page: Page;
  let user: User;
  let openId = "";
  const errors: string[] = [];

  beforeAll(async () => {
    user = await newUser("type-editor");
    const seeded = await user.client.from("device_library_entries").insert({
      scope_key: `acct:${user.id}`,
      entry_kind: "custom_device",
      entry_id: TYPE_ID,
      created_by: user.id,
      data: {
        id: TYPE_ID,
        name: TYPE_NAME,
        category: "av",
        width: 140,
        height: 80,
        ports: [
          { id: "p1", label: "P1", type: "audio", side: "left", offset: 0.5 },
          { id: "p2", label: "P2", type: "audio", side: "right", offset: 0.5 },
        ],
      },
    });
    expect(seeded.error).toBeNull();
    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, user.email);
    await seedProject(page, CLOSED, {
      devices: [device("amp-c", TYPE_ID, 300, 200), device("cam-c", "ptz-camera", 600, 200)],
      connections: [cable("k1", ["amp-c", "p1"], ["cam-c", "hdmi"])],
    });
    openId = await seedProject(page, OPEN, {
      devices: [device("amp-o", TYPE_ID, 300, 200), device("cam-o", "ptz-camera", 640, 200)],
      connections: [cable("c1", ["amp-o", "p2"], ["cam-o", "hdmi"])],
    });
    await openProject(page);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("edits the synced type's fields and ports, and the placed block follows", async () => {
    await selectCard(page, TYPE_NAME, TYPE_ID);
    await field(page, "type-name").fill(RENAMED);

    await field(page, "type-width").fill("10");
    await field(page, "type-width").press("Tab");
    await expect.poll(() => field(page, "type-width").inputValue()).toBe("30");

    await field(page, "type-ru").fill("12,4");
    await field(page, "type-ru").press("Enter");
    await expect.poll(() => field(page, "type-ru").inputValue()).toBe("12");
    await field(page, "type-ru").fill("7");
    await field(page, "type-ru").press("Escape");
    await expect.poll(() => field(page, "type-ru").inputValue()).toBe("12");

    await field(page, "port-add").click();
    await field(page, "port-add").click();
    await expect.poll(() => editor(page).locator('[data-role="port-row"]').count()).toBe(4);
    const added = editor(page).locator('[data-role="port-row"]').filter({ has: page.locator('input[value="P3"]') });
    await chooseOption(added.locator('[data-role="port-type"]'), "lan");
    await chooseOption(added.locator('[data-role="port-speed"]'), "1G");
    await chooseOption(added.locator('[data-role="port-poe"]'), "PoE+");
    await chooseOption(added.locator('[data-role="port-poe-direction"]'), "out");
    expect(await added.locator('[data-role="port-poe-direction"] option:checked').textContent()).toBe("Eroga (verso l’altro capo)");

    const block = page.locator('[data-role="device"][data-device-id="amp-o"]');
    const face = block.locator('[data-port-id="p2"]').first();
    const before = (await face.boundingBox())!;
    await editor(page).locator('.port-group[data-side="right"] [data-role="port-distribute"]').click();
    const offsets = await editor(page).locator('.port-group[data-side="right"] [data-role="port-offset"]').evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value));
    expect(offsets).toEqual(["0,08", "0,5", "0,92"]);
    await expect.poll(async () => (await face.boundingBox())!.y).toBeLessThan(before.y - 5);
    await saveScreenshot(page, "type-editor");
  });

  it("adds a device, uploads a photo and opens the drawing editor", async () => {
    const placed = page.locator(`[data-role="device"]`);
    const count = await placed.count();
    await panel(page).locator('[data-role="library-type-add"]').click();
    await expect.poll(() => placed.count()).toBe(count + 1);
    // The new device takes the selection: the type is selected again from its card.
    if (!(await editor(page).count())) await selectCard(page, RENAMED, TYPE_ID);

    // Without photos the section starts closed.
    const photos = field(page, "type-section-photos");
    expect(await photos.getAttribute("data-open")).toBe("false");
    await photos.locator(".type-editor-section-title").click();

    await page.setInputFiles('[data-testid="library-image-input-front"]', { name: "fronte.jpg", mimeType: "image/jpeg", buffer: jpegBytes(240, 180) });
    await panel(page).locator('[data-slot="front"] [data-testid="library-image-preview"] img').waitFor({ timeout: 30_000 });

    await field(page, "type-open-drawing").click();
    const drawing = page.locator('[data-role="drawing-editor"]');
    await drawing.waitFor();
    await drawing.getByRole("button", { name: "← Torna" }).click();
    await drawing.waitFor({ state: "detached" });
    await editor(page).waitFor();
  });

  it("refuses P1, used by the closed project, and moves P2's cable to P1 before removing it", async () => {
    await row(page, "p1").locator('[data-role="port-remove"]').click();
    const notice = page.locator('[data-role="confirm-dialog"]');
    await notice.waitFor();
    expect(await notice.textContent()).toContain(`"${CLOSED}" (1)`);
    await notice.getByRole("button", { name: "Ho capito" }).click();
    expect(await row(page, "p1").count()).toBe(1);

    await row(page, "p2").locator('[data-role="port-remove"]').click();
    const dialog = page.locator('[data-role="port-impact-dialog"]');
    await dialog.waitFor();
    expect(await dialog.textContent()).toContain("C1");
    await dialog.locator('[data-role="port-replacement"]').selectOption("p1");
    await dialog.locator('[data-role="port-replace-remove"]').click();
    await dialog.waitFor({ state: "detached" });
    expect(await row(page, "p2").count()).toBe(0);
    await expect.poll(() => storedCables(page, openId), { timeout: 20_000 }).toContainEqual({ id: "c1", fromPortId: "p1" });
  });

  it("changes a built-in type and restores its catalogue form", async () => {
    await selectCard(page, "Telecamera PTZ", "ptz-camera");
    expect(await field(page, "type-restore-catalogue").count()).toBe(0);
    await field(page, "type-name").fill("PTZ e2e");
    await field(page, "type-restore-catalogue").click();
    await expect.poll(() => field(page, "type-name").inputValue()).toBe("Telecamera PTZ");
    expect(await field(page, "type-restore-catalogue").count()).toBe(0);
  });

  it("keeps everything after a reload, and the stand-in holds the history", async () => {
    const history = async () => {
      const rows = await user.client.from("device_library_entries").select("data").eq("scope_key", `acct:${user.id}`).eq("entry_kind", "device_type_history");
      return ((rows.data ?? []) as { data: { deviceTypeId: string; version: number } }[]).map((entry) => `${entry.data.deviceTypeId}@${entry.data.version}`).sort();
    };
    // Leaving the panel records the pending version at once.
    await page.locator('[data-view-id="schematic"]').click();
    await expect.poll(history, { timeout: 30_000 }).toEqual(expect.arrayContaining([`${TYPE_ID}@1`, `${TYPE_ID}@2`, "ptz-camera@1", "ptz-camera@2", "ptz-camera@3"]));

    await page.reload();
    await dashboard(page).waitFor();
    await openProject(page);
    await selectCard(page, RENAMED, TYPE_ID);
    expect(await field(page, "type-name").inputValue()).toBe(RENAMED);
    expect(await field(page, "type-width").inputValue()).toBe("30");
    expect(await field(page, "type-ru").inputValue()).toBe("12");
    expect(await editor(page).locator('[data-role="port-row"]').count()).toBe(3);
    const lan = editor(page).locator('[data-role="port-row"]').filter({ has: page.locator('[data-role="port-speed"]') });
    expect(await lan.locator('[data-role="port-poe"]').inputValue()).toBe("PoE+");
    await panel(page).locator('[data-slot="front"] [data-testid="library-image-preview"] img').waitFor({ timeout: 30_000 });
    expect(await storedCables(page, openId)).toContainEqual({ id: "c1", fromPortId: "p1" });
    expect(errors).toEqual([]);
  });
});
