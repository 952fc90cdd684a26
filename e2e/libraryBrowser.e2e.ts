// The library page, the type page with its history, the library backup and the library modal in
// Chromium against the backend stand-in. Account A's library is seeded through supabase-js (custom
// types with drawings, an override, signal and accessory overrides, front and rear photos with
// positions); A browses, creates, edits and restores; A's backup restored into B's empty account
// equals A's library record for record, photos byte for byte. Keeps test-artifacts/library-browser.png
// and test-artifacts/type-history.png.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, raw, server, type User } from "../backend/tests/integration/harness";
import { pngBytes } from "../backend/tests/integration/testImages";
import { dashboard, signIn } from "./frameSteps";
import { launchBrowser, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const BRAND = "Marca E2E";
const TABLE = "device_library_entries";

type Row = { entry_kind: string; entry_id: string; data: Record<string, unknown> };

async function uploadPhoto(user: User, seed: number): Promise<string> {
  const answer = await raw(`${server.fileUrl}/library-image-upload?scope=${encodeURIComponent(`acct:${user.id}`)}`, {
    method: "POST",
    headers: { "content-type": "application/octet-stream", authorization: `Bearer ${user.accessToken}` },
    body: new Uint8Array(pngBytes(80 + seed, 64, { rgba: [seed * 40, 90, 200, 255] })),
  });
  expect(answer.status).toBe(200);
  return (JSON.parse(answer.text) as { assetId: string }).assetId;
}

async function downloadPhoto(user: User, assetId: string): Promise<Buffer> {
  const res = await fetch(`${server.fileUrl}/library-image-download`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: `Bearer ${user.accessToken}` },
    body: JSON.stringify({ assetId }),
  });
  expect(res.status).toBe(200);
  return Buffer.from(await res.arrayBuffer());
}

async function rowsOf(user: User): Promise<Row[]> {
  const { data, error } = await user.client.from(TABLE).select("entry_kind, entry_id, data").eq("scope_key", `acct:${user.id}`).order("entry_kind").order("entry_id");
  expect(error).toBeNull();
  return data as Row[];
}

const list = (page: Page) => page.locator('[data-role="library-browser"] [data-role="library-list"]');
const typePage = (page: Page) => page.locator('[data-role="device-type-page"]');
const confirmDialog = (page: Page) => page.locator('[data-role="confirm-dialog"]');

async function answer(page: Page, button: string): Promise<string> {
  await confirmDialog(page).waitFor();
  const text = (await confirmDialog(page).locator(".dialog-message").textContent()) ?? "";
  await confirmDialog(page).getByRole("button", { name: button, exact: true }).click();
  await confirmDialog(page).waitFor({ state: "detached" });
  return text;
}

async function openLibrary(page: Page): Promise<void> {
  await page.locator('[data-role="dashboard"] [data-role="open-library"]').click();
  await list(page).waitFor();
}

describe("the library page, type history and library backup against the stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let a: User;
  let b: User;
  const photos: string[] = [];
  let backupText = "";
  const errors: string[] = [];

  beforeAll(async () => {
    a = await newUser("library-a");
    b = await newUser("library-b");
    for (const seed of [1, 2, 3]) photos.push(await uploadPhoto(a, seed));
    const scope = `acct:${a.id}`;
    const custom = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
      scope_key: scope,
      entry_kind: "custom_device",
      entry_id: id,
      created_by: a.id,
      data: { id, name, category: "av", manufacturer: BRAND, partNumber: id.toUpperCase(), width: 140, height: 80, ports: [{ id: "p1", label: "P1", type: "lan", side: "left", offset: 0.5 }], ...extra },
    });
    const rows = [
      custom("custom-e2e-cam", "Telecamera E2E", {
        drawing: { elements: [{ id: "led-1", kind: "led", x: 10, y: 10, w: 4, h: 4 }] },
        images: { front: { assetId: photos[0] }, rear: { assetId: photos[1], mapAspect: 1.5, ports: [{ portId: "p1", x: 0.25, y: 0.5 }] } },
      }),
      custom("custom-e2e-src", "Sorgente E2E", { ru: 1, physicalWidthMm: 440, ports: [{ id: "p1", label: "P1", type: "lan", side: "left", offset: 0.5 }, { id: "s2", label: "Uplink", type: "lan", side: "right", offset: 0.5 }] }),
      custom("custom-e2e-shared", "Condivisa E2E", { images: { front: { assetId: photos[0] } } }),
      ...Array.from({ length: 130 }, (_, i) => custom(`custom-e2e-bulk-${String(i).padStart(3, "0")}`, `Bulk ${String(i).padStart(3, "0")}`, { manufacturer: "Bulk" })),
      { scope_key: scope, entry_kind: "device_type_override", entry_id: "audio-mixer", created_by: a.id, data: { width: 222, images: { front: { assetId: photos[2] } } } },
      { scope_key: scope, entry_kind: "port_type_override", entry_id: "lan", created_by: a.id, data: { color: "#ff00aa" } },
      { scope_key: scope, entry_kind: "rack_accessory_type_override", entry_id: "blank-panel", created_by: a.id, data: { color: "#123456" } },
    ];
    const seeded = await a.client.from(TABLE).insert(rows);
    expect(seeded.error).toBeNull();
    site = await serveForTestBackend(server);
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1500, height: 1000 }, acceptDownloads: true });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signIn(page, a.email);
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it("searches, filters by brand, pages, and creates a type with the quick form", async () => {
    await openLibrary(page);
    await expect.poll(() => list(page).locator('[data-library-type="custom-e2e-bulk-000"]').count(), { timeout: 30_000 }).toBe(1);
    await expect.poll(() => list(page).locator("[data-library-type]").count()).toBe(120);
    expect(await list(page).locator('[data-role="library-more"]').textContent()).toBe("Mostra altri (30)");
    // Scrolled near the end, the list adds the next page by itself.
    await list(page).locator('[data-role="library-more"]').scrollIntoViewIfNeeded();
    await expect.poll(() => list(page).locator("[data-library-type]").count()).toBe(150);
    expect(await list(page).locator('[data-library-type="custom-e2e-cam"]').count()).toBe(1);

    await list(page).locator('[data-role="library-manufacturer"]').selectOption(BRAND);
    await expect.poll(() => list(page).locator("[data-library-type]").count()).toBe(3);
    await list(page).getByLabel("Cerca dispositivo...").fill("telecamera");
    await expect.poll(() => list(page).locator("[data-library-type]").count()).toBe(1);
    await list(page).getByLabel("Cerca dispositivo...").fill("e2e");
    await expect.poll(() => list(page).locator('[data-library-type="custom-e2e-cam"] img').count(), { timeout: 20_000 }).toBe(1);
    await saveScreenshot(page, "library-browser");

    await list(page).locator('[data-role="library-new"]').click();
    const form = list(page).locator('[data-role="quick-device-form"]');
    await expect.poll(() => form.locator('[data-role="quick-create"]').isDisabled()).toBe(true);
    await form.locator('[data-role="quick-name"]').fill("Sala 1 / TX e2e");
    await form.locator('[data-role="quick-name"]').press("Enter");
    await form.waitFor({ state: "detached" });
    await list(page).locator('[data-role="library-manufacturer"]').selectOption("");
    await list(page).getByLabel("Cerca dispositivo...").fill("Sala 1");
    await expect.poll(() => list(page).locator('[data-library-type^="custom-sala-1-tx-e2e-"]').count()).toBe(1);
  });

  it("edits a type on its page: the leave question, two saves, history with diffs and a restore", async () => {
    await list(page).getByLabel("Cerca dispositivo...").fill("Telecamera E2E");
    await list(page).locator('[data-library-type="custom-e2e-cam"]').click();
    await typePage(page).waitFor();
    const editor = typePage(page).locator('[data-role="device-type-editor"]');
    await editor.locator('[data-role="type-name"]').fill("Telecamera E2E v2");
    await typePage(page).locator('[data-role="type-page-dirty"]').waitFor();
    await page.locator('[data-role="open-organizations"]').click();
    expect(await answer(page, "Continua a modificare")).toBe("Ci sono modifiche non salvate a questo tipo dispositivo. Uscire senza salvarle?");
    expect(await typePage(page).count()).toBe(1);
    await typePage(page).locator('[data-role="type-page-save"]').click();
    await typePage(page).locator('[data-role="type-page-dirty"]').waitFor({ state: "detached" });

    await editor.locator('[data-role="type-width"]').fill("180");
    await editor.locator('[data-role="type-width"]').press("Tab");
    await editor.locator('[data-role="port-add"]').click();
    const copy = editor.locator('[data-role="type-section-copy"]');
    await copy.locator(".type-editor-section-title").click();
    await copy.locator('[data-role="type-copy-search"]').fill("sorgente e2e");
    await copy.locator('[data-source-id="custom-e2e-src"]').click();
    await copy.locator('input[data-group="dimensions"]').uncheck();
    await expect.poll(() => copy.locator('[data-role="type-copy-preview"]').textContent()).toContain("Porte aggiunte: Uplink (s2)");
    await copy.locator('[data-role="type-copy-apply"]').click();
    await copy.getByText("Copia preparata nella bozza: premi Salva per confermarla.").waitFor();
    await typePage(page).locator('[data-role="type-page-save"]').click();
    await typePage(page).locator('[data-role="type-page-dirty"]').waitFor({ state: "detached" });
    expect(await typePage(page).locator('[data-role="type-page-errors"]').count()).toBe(0);

    const history = editor.locator('[data-role="type-section-history"]');
    await history.locator(".type-editor-section-title").click();
    await expect.poll(() => history.locator('[data-role="type-history-version"]').evaluateAll((items) => items.map((item) => item.getAttribute("data-version")))).toEqual(["3", "2", "1"]);
    const v3 = history.locator('[data-version="3"]');
    await v3.locator('[data-role="type-history-toggle"]').click();
    await expect.poll(() => v3.locator('[data-role="type-history-diff"]').textContent()).toContain("Larghezza: 140 → 180");
    expect(await v3.locator('[data-role="type-history-diff"]').textContent()).toContain("+ Uplink");
    const v2 = history.locator('[data-version="2"]');
    await v2.locator('[data-role="type-history-toggle"]').click();
    await expect.poll(() => v2.locator('[data-role="type-history-diff"]').textContent()).toContain('"Telecamera E2E" → "Telecamera E2E v2"');
    await saveScreenshot(page, "type-history");
    await v2.locator('[data-role="type-history-restore"]').click();
    expect(await answer(page, "Ripristina")).toBe("Ripristinare la versione 2?");
    await expect.poll(() => history.locator('[data-role="type-history-version"]').count()).toBe(4);
    await expect.poll(() => editor.locator('[data-role="type-width"]').inputValue()).toBe("140");

    await typePage(page).locator('[data-role="type-page-back"]').click();
    await typePage(page).waitFor({ state: "detached" });
    expect(await list(page).getByLabel("Cerca dispositivo...").inputValue()).toBe("Telecamera E2E");
    await expect.poll(async () => (await rowsOf(a)).filter((row) => row.entry_kind === "device_type_history" && row.data.deviceTypeId === "custom-e2e-cam").length, { timeout: 20_000 }).toBe(4);
  });

  it("exports with photos; B restores it into an empty library, equal record for record", async () => {
    await list(page).getByLabel("Cerca dispositivo...").fill("");
    const download = page.waitForEvent("download");
    await list(page).locator('[data-role="library-export"]').click();
    backupText = (await (await (await download).createReadStream()).toArray()).map((chunk: Buffer) => chunk.toString()).join("");
    const backup = JSON.parse(backupText) as { images?: unknown[] };
    expect(backup.images).toHaveLength(3);
    await expect.poll(async () => (await rowsOf(a)).some((row) => row.entry_id.startsWith("custom-sala-1-tx-e2e-")), { timeout: 20_000 }).toBe(true);

    await page.locator(".account-menu-button").click();
    await page.getByRole("menuitem", { name: "Esci" }).click();
    await page.locator('[data-form="signIn"]').waitFor();
    await signIn(page, b.email);
    await openLibrary(page);
    const chooser = page.waitForEvent("filechooser");
    await list(page).locator('[data-role="library-import"]').click();
    await (await chooser).setFiles({ name: "backup.json", mimeType: "application/json", buffer: Buffer.from(backupText) });
    const question = await answer(page, "Conferma");
    expect(question).toMatch(/^Verranno ripristinati nella libreria aperta: \d+ dispositivi personalizzati, 1 modifica a dispositivi di catalogo, 1 tipo di segnale personalizzato, 1 modifica ad accessori rack, \d+ versioni di cronologia tipi, 3 immagini prodotto\./);
    const reloaded = page.waitForEvent("load");
    expect(await answer(page, "OK")).toBe("3 immagini prodotto ripristinate.");
    await reloaded;
    await dashboard(page).waitFor();

    const [mine, theirs] = [await rowsOf(a), await rowsOf(b)];
    await expect.poll(async () => (await rowsOf(b)).length, { timeout: 30_000 }).toBe(mine.length);
    const restored = await rowsOf(b);
    const idMap = new Map<string, string>();
    const collect = (from: Row[], into: string[]) => JSON.stringify(from).replace(/"assetId":"([0-9a-f-]{36})"/g, (_, id: string) => (into.push(id), ""));
    const before: string[] = [];
    const after: string[] = [];
    expect(collect(restored, after)).toBe(collect(mine, before));
    before.forEach((id, i) => idMap.set(id, after[i]!));
    expect(new Set(idMap.values()).size).toBe(3);
    for (const [old, fresh] of idMap) expect((await downloadPhoto(b, fresh)).equals(await downloadPhoto(a, old))).toBe(true);
    expect(theirs.length).toBeLessThanOrEqual(mine.length);
  });

  it("a second import finds nothing missing; a truncated copy and a foreign JSON give their texts", async () => {
    const before = await rowsOf(b);
    await openLibrary(page);
    for (const [text, message] of [
      [backupText, /^Questo backup non contiene nulla che manchi già in questa libreria/],
      [backupText.slice(0, 200), /^Il file scelto non è un backup libreria valido \(JSON non leggibile\)\.$/],
      ['{"name": "zunta", "private": true}', /^Il file scelto non è un backup libreria valido\.$/],
    ] as const) {
      const chooser = page.waitForEvent("filechooser");
      await list(page).locator('[data-role="library-import"]').click();
      await (await chooser).setFiles({ name: "backup.json", mimeType: "application/json", buffer: Buffer.from(text) });
      expect(await answer(page, "OK")).toMatch(message);
    }
    expect(await rowsOf(b)).toEqual(before);
  });

  it("in a project, Libreria opens the modal: + adds a device and a card opens the drawing editor", async () => {
    await page.reload();
    await dashboard(page).waitFor();
    if ((await page.getByLabel("Nome del nuovo progetto").count()) === 0) await page.locator(".dashboard-brand").click({ force: true });
    await page.getByLabel("Nome del nuovo progetto").fill("Progetto libreria");
    await page.getByRole("button", { name: "Nuovo progetto" }).click();
    await page.locator('[data-role="workspace"]').waitFor();
    await page.locator('[data-role="open-library"]').click();
    const modal = page.locator('[data-role="library-modal"]');
    await modal.waitFor();
    await modal.getByLabel("Cerca dispositivo...").fill("Telecamera E2E");
    await modal.locator('[data-library-type="custom-e2e-cam"] .library-card-add').click();
    await modal.locator('[data-role="library-modal-close"]').click();
    await modal.waitFor({ state: "detached" });
    await page.locator('[data-view-id="overview"]').click();
    await expect.poll(() => page.locator('[data-tile="devices"] [data-role="tile-value"]').textContent()).toBe("1");
    await page.locator('[data-role="open-library"]').click();
    await modal.getByLabel("Cerca dispositivo...").fill("Telecamera E2E");
    await modal.locator('[data-library-type="custom-e2e-cam"]').click();
    await modal.waitFor({ state: "detached" });
    await page.locator('[data-role="drawing-editor"]').waitFor();
    expect(errors).toEqual([]);
  });
});
