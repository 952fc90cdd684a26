// Backups and JSON exports in Chromium against the backend stand-in, over the site fixture
// (e2e/fixtures/site-project) with a stored revision snapshot and a photo: the export menu writes
// the .zunta backup and the .json export, read back and checked in Node; the dashboard imports both
// as new projects (the backup with its snapshot and its photo under new ids), backs a project up
// from its row, and refuses a copy with one changed label without adding a project. Keeps
// test-artifacts/backup-menu.png and backup-refused.png.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server } from "../backend/tests/integration/harness";
import { canonicalJson } from "../src/model/canonicalJson";
import { createProjectFromDashboard, dashboard, signIn, signInForm } from "./frameSteps";
import { launchBrowser, modulesReplaced, rootDir, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/site-project/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = "Centro congressi";
// A 2×2 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==", "base64");

type Json = Record<string, unknown>;

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const exportMenu = (page: Page) => page.locator('[data-role="export-menu"]');
const projectRows = (page: Page) => page.locator(".project-row");

async function downloadOf(page: Page, click: () => Promise<void>): Promise<{ name: string; bytes: Buffer }> {
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30_000 }), click()]);
  return { name: download.suggestedFilename(), bytes: await readFile((await download.path())) };
}

async function toDashboard(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Progetti", exact: true }).click();
  await dashboard(page).waitFor();
}

/** Creates the project, then writes the fixture, a photo's blob and the revision's snapshot into the page's databases. */
async function seedFixtureProject(page: Page): Promise<string> {
  await createProjectFromDashboard(page, PROJECT);
  await workspace(page).waitFor();
  const projectId = (await workspace(page).getAttribute("data-project-id")) ?? "";
  await toDashboard(page);
  await page.evaluate(
    async ({ id, fixture, png }) => {
      // As the page's own schemas make them, when the page has not opened them yet.
      const open = (name: string) =>
        new Promise<IDBDatabase>((done, fail) => {
          const request = indexedDB.open(name);
          request.onupgradeneeded = () => {
            const db = request.result;
            if (name === "zunta-attachments" && !db.objectStoreNames.contains("blobs")) db.createObjectStore("blobs", { keyPath: "blobId" });
            if (name === "zunta-revisions" && !db.objectStoreNames.contains("snapshots")) {
              db.createObjectStore("snapshots", { keyPath: "revisionId" }).createIndex("projectId", "projectId");
            }
          };
          request.onsuccess = () => done(request.result);
          request.onerror = () => fail(request.error!);
        });
      const put = async (name: string, store: string, change: (store: IDBObjectStore) => void) => {
        const db = await open(name);
        const tx = db.transaction(store, "readwrite");
        change(tx.objectStore(store));
        await new Promise<void>((done, fail) => {
          tx.oncomplete = () => done();
          tx.onerror = () => fail(tx.error!);
        });
        db.close();
      };
      const photo = { id: "att-photo", parent: { type: "device", id: "dev-mixer" }, name: "mixer.png", mimeType: "image/png", size: png.length, blobId: "blob-photo-here" };
      await put("zunta-attachments", "blobs", (store) => {
        store.put({ blobId: "blob-photo-here", blob: new Blob([new Uint8Array(png)], { type: "image/png" }), projectId: id, storedAt: Date.now() });
      });
      await put("zunta-revisions", "snapshots", (store) => {
        store.put({ revisionId: "rev-1", projectId: id, schemaVersion: 1, json: JSON.stringify({ devices: [], attachments: [photo] }), storedAt: Date.now() });
      });
      await put("av-schematic-projects", "projectData", (store) => {
        const read = store.get(id);
        read.onsuccess = () => {
          const record = read.result as { id: string; data: Record<string, unknown> };
          record.data = { ...record.data, ...fixture, attachments: [...(fixture.attachments as unknown[]), photo] };
          store.put(record);
        };
      });
    },
    { id: projectId, fixture: FIXTURE, png: [...PNG] },
  );
  return projectId;
}

/** The page's stored records of one database store. */
function readStore(page: Page, name: string, store: string): Promise<Json[]> {
  return page.evaluate(
    async ({ name, store }) => {
      const db = await new Promise<IDBDatabase>((done, fail) => {
        const request = indexedDB.open(name);
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error!);
      });
      const rows = await new Promise<unknown[]>((done, fail) => {
        const request = db.transaction(store).objectStore(store).getAll();
        request.onsuccess = () => done(request.result as unknown[]);
        request.onerror = () => fail(request.error!);
      });
      db.close();
      // Blobs do not cross into Node: their size stands in.
      return rows.map((row) => JSON.parse(JSON.stringify(row, (_key, value: unknown) => (value instanceof Blob ? { blobSize: value.size } : value))) as Record<string, unknown>);
    },
    { name, store },
  );
}

async function importFile(page: Page, path: string): Promise<void> {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator('[data-role="import-project"]').click()]);
  await chooser.setFiles(path);
}

describe("project backups and JSON exports against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];
  const workers: string[] = [];

  beforeAll(async () => {
    site = await serveForTestBackend(server, [modulesReplaced({ "src/App/App.tsx": "src/testing/FrameProbeApp.tsx" })]);
    const { email } = await newUser("backup");
    const browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("worker", (worker) => workers.push(worker.url()));
    await page.goto(site.url);
    await signInForm(page).waitFor();
    await signIn(page, email);
  }, 180_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("backs the open project up and exports its JSON, then imports both and refuses a changed copy", async () => {
    const sourceId = await seedFixtureProject(page);
    await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
    await workspace(page).waitFor();

    await exportMenu(page).getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    const menu = exportMenu(page).getByRole("menu");
    await menu.waitFor();
    await saveScreenshot(page, "backup-menu", { fullPage: false });
    const backup = await downloadOf(page, () => menu.getByRole("menuitem", { name: "⬇ Backup completo (.zunta)" }).click());
    expect(backup.name).toBe("Centro congressi.zunta");
    const text = backup.bytes.toString("utf8");
    expect(text).not.toContain("\n");
    const object = JSON.parse(text) as Json;
    expect(object).toMatchObject({ format: "zunta-project-backup", formatVersion: 1, project: { name: PROJECT }, unavailable: { attachments: ["att-elsewhere"], revisions: [] } });
    const { integrity, ...rest } = object;
    expect((integrity as Json).sha256).toBe(createHash("sha256").update(canonicalJson(rest), "utf8").digest("hex"));
    const [file] = object.attachments as Json[];
    expect(file).toMatchObject({ blobId: "blob-photo-here", mime: "image/png", size: PNG.length, sha256: createHash("sha256").update(PNG).digest("hex") });
    expect(Buffer.from(file!.data as string, "base64")).toEqual(PNG);
    expect((object.revisionSnapshots as Json[]).map((entry) => entry.revisionId)).toEqual(["rev-1"]);
    expect(((object.bundle as Json).devices as unknown[]).length).toBe(6);

    await exportMenu(page).getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    const exported = await downloadOf(page, () => exportMenu(page).getByRole("menuitem", { name: "⬇ Esporta progetto (.json)" }).click());
    expect(exported.name).toBe("Centro congressi.json");
    const document = JSON.parse(exported.bytes.toString("utf8")) as Json;
    expect(exported.bytes.toString("utf8").startsWith('{\n  "devices"')).toBe(true);
    expect((document.devices as unknown[]).length).toBe(6);
    const typeIds = new Set((document.devices as Json[]).map((device) => device.typeId as string));
    expect(Object.keys(document.deviceTypeManifest as Json).every((id) => typeIds.has(id))).toBe(true);
    expect(Object.keys(document.deviceTypeManifest as Json).length).toBeGreaterThan(0);

    const dir = tmpdir();
    const backupPath = join(dir, `zunta-e2e-${Date.now()}.zunta`);
    const jsonPath = join(dir, `Impianto importato ${Date.now()}.json`);
    const changedPath = join(dir, `zunta-e2e-changed-${Date.now()}.zunta`);
    await writeFile(backupPath, backup.bytes);
    await writeFile(jsonPath, exported.bytes);
    const label = ((object.bundle as Json).devices as Json[])[0]!.label as string;
    await writeFile(changedPath, text.replace(JSON.stringify(label), JSON.stringify(`${label} 2`)));

    // The backup comes back as a new project, with its snapshot and its photo under new ids.
    await toDashboard(page);
    await importFile(page, backupPath);
    await expect.poll(() => workspace(page).getAttribute("data-project-id")).not.toBe(sourceId);
    // The photo kept on another device is told over the opened project, until the user dismisses it.
    const notice = page.locator('[data-role="confirm-dialog"]');
    expect(await notice.textContent()).toContain("Backup importato come nuovo progetto. 1 allegato o istantanea di revisione non era nel backup: resta segnato come non disponibile.");
    await notice.getByRole("button", { name: "OK" }).click();
    await notice.waitFor({ state: "detached" });
    const importedId = (await workspace(page).getAttribute("data-project-id")) ?? "";
    // The file was read and checked in the reading worker, not on the page's thread.
    expect(workers.some((url) => url.includes("projectFileWorker"))).toBe(true);
    const stored = (await readStore(page, "av-schematic-projects", "projectData")).find((record) => record.id === importedId)!.data as Json;
    const revisionId = (stored.revisions as Json[])[0]!.id as string;
    expect(revisionId).toMatch(/^rev-[0-9a-f-]{36}$/);
    const photo = (stored.attachments as Json[]).find((record) => record.id === "att-photo")!;
    expect(photo.blobId).not.toBe("blob-photo-here");
    expect((stored.attachments as Json[]).find((record) => record.id === "att-elsewhere")!.blobId).toBe("blob-stored-on-another-device");
    const blobs = await readStore(page, "zunta-attachments", "blobs");
    expect(blobs.find((record) => record.blobId === photo.blobId)?.blob).toEqual({ blobSize: PNG.length });
    const snapshots = (await readStore(page, "zunta-revisions", "snapshots")).filter((record) => record.projectId === importedId);
    expect(snapshots.map((record) => record.revisionId)).toEqual([revisionId]);
    expect(((JSON.parse(snapshots[0]!.json as string) as Json).attachments as Json[])[0]!.blobId).toBe(photo.blobId);

    // Its revision compares with the current state from the restored snapshot.
    await page.locator('[data-view-id="history"]').click();
    await page.getByRole("tab", { name: "Revisioni" }).click();
    await page.locator('[data-role="revision-compare"] select[aria-label="A"]').selectOption({ label: "R1 — Progetto esecutivo" });
    await page.locator('[data-role="revision-compare"]').getByRole("button", { name: "Confronta" }).click();
    const comparison = page.locator('[data-role="comparison"]');
    await comparison.waitFor();
    expect(await comparison.locator("h3").textContent()).toBe("R1 — Progetto esecutivo → Stato attuale: +27 · −0 · ~1");
    await comparison.getByRole("button", { name: /^Dispositivi/ }).click();
    expect(await comparison.textContent()).toContain(((object.bundle as Json).devices as Json[])[0]!.label as string);

    // The JSON export, named after its file.
    await toDashboard(page);
    await importFile(page, jsonPath);
    await expect.poll(() => workspace(page).getAttribute("data-project-id")).not.toBe(importedId);
    await toDashboard(page);
    await expect.poll(() => projectRows(page).count()).toBe(3);
    expect(await projectRows(page).filter({ hasText: "Impianto importato" }).count()).toBe(1);

    // A row's own backup writes the stored project.
    const rowBackup = await downloadOf(page, () => page.locator(`.project-row[data-project-id="${sourceId}"]`).locator('[data-role="backup-project"]').click());
    expect(rowBackup.name).toBe("Centro congressi.zunta");
    expect((JSON.parse(rowBackup.bytes.toString("utf8")) as Json).revisionSnapshots).toHaveLength(1);

    // One changed label: refused with the integrity message, no project added.
    await importFile(page, changedPath);
    await expect.poll(() => page.locator(".projects-view .form-error").textContent()).toBe("Backup danneggiato: il controllo di integrità non corrisponde. Nulla è stato importato.");
    expect(await projectRows(page).count()).toBe(3);
    await saveScreenshot(page, "backup-refused");
    expect(errors).toEqual([]);
  });
});
