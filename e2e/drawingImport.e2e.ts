// Drawing import in Chromium, against a stand-in whose DWG engine is the tests' script: a build of
// the real page whose App is the import probe (src/testing/DrawingImportProbeApp.tsx), pointed at
// that stand-in, signs in, opens a project and takes dropped files: a DXF read in its worker, one
// over the work budget refused, then, linked to a cloud project made by the real client, a DXF
// whose entities travel in a geometry file and a DWG the stand-in converts.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, PASSWORD, startServer, type OwnServer, type User } from "../backend/tests/integration/harness";
import { dxfText, insertedBlockDxf } from "../src/drawing/testing/dxfText";
import { settingsPath } from "../vite.config";
import { appReplacedBy, fileTransfer, launchBrowser, rootDir, saveScreenshot, serveBuild, type StaticServer } from "./harness";

const ENGINE = join(rootDir, "backend/tests/dwg-engine");

const PLAN = dxfText({
  layers: [{ name: "10" }, { name: "MURI" }, { name: "2" }, { name: "ARREDI", color: -3 }],
  blocks: [{ name: "PORTA", base: [0, 0], entities: [{ type: "LINE", from: [0, 0], to: [90, 0] }, { type: "ARC", center: [0, 0], r: 90, start: 0, end: 90 }] }],
  entities: [
    { type: "LWPOLYLINE", layer: "MURI", points: [[0, 0], [1000, 0], [1000, 600], [0, 600]], closed: true },
    { type: "LINE", layer: "MURI", from: [400, 0], to: [400, 600] },
    { type: "CIRCLE", layer: "ARREDI", center: [200, 300], r: 50 },
    { type: "TEXT", layer: "2", at: [100, 100], text: "Sala riunioni", height: 20 },
    { type: "INSERT", layer: "10", block: "PORTA", at: [400, 200], rotation: 90 },
  ],
});

let engine: OwnServer;
let user: User;
let site: StaticServer;
let browser: Browser;
let settingsDir: string;

/** Drops a file with this text on the probe's drop zone. */
async function drop(page: Page, name: string, text: string): Promise<void> {
  const transfer = await fileTransfer(page, name, text);
  await page.getByTestId("drop-zone").dispatchEvent("drop", { dataTransfer: transfer });
  await transfer.dispose();
}

async function settled(page: Page): Promise<void> {
  await page.getByTestId("busy").filter({ hasText: "pronto" }).waitFor();
}

const row = (page: Page, name: string, type?: string) =>
  page.locator(`[data-testid="drawing"][data-name="${name}"]${type ? `[data-source-type="${type}"]` : ""}`);

beforeAll(async () => {
  engine = await startServer({ dwgConverter: { command: [ENGINE] } });
  user = await newUser("drawing-import", engine);
  // The probe build talks to that stand-in, and its page's policy lets it.
  settingsDir = mkdtempSync(join(tmpdir(), "zunta-e2e-settings-"));
  const settings = {
    ...JSON.parse(readFileSync(settingsPath(), "utf8")),
    backendUrl: engine.apiUrl,
    backendPublishableKey: engine.settings.publishableKey,
    fileServiceUrl: engine.fileUrl,
    storageUrl: engine.fileUrl,
  };
  const file = join(settingsDir, "build.json");
  writeFileSync(file, JSON.stringify(settings));
  const previous = process.env.ZUNTA_SETTINGS;
  process.env.ZUNTA_SETTINGS = file;
  try {
    site = await serveBuild({ root: rootDir, configFile: join(rootDir, "vite.config.ts"), plugins: [appReplacedBy("src/testing/DrawingImportProbeApp.tsx")] });
  } finally {
    if (previous === undefined) delete process.env.ZUNTA_SETTINGS;
    else process.env.ZUNTA_SETTINGS = previous;
  }
  browser = await launchBrowser();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await engine?.stop();
  if (settingsDir) rmSync(settingsDir, { recursive: true, force: true });
});

describe("drawing import in the page", () => {
  it("reads a DXF in its worker, refuses one over the budget, and keeps a cloud project's drawings in files", async () => {
    const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const workers: string[] = [];
    page.on("worker", (worker) => workers.push(worker.url()));
    await page.goto(site.url);

    await page.getByTestId("email").fill(user.email);
    await page.getByTestId("password").fill(PASSWORD);
    await page.getByTestId("sign-in").click();
    await page.getByTestId("drop-zone").waitFor();
    expect(await page.getByTestId("cloud").textContent()).toBe("progetto locale");

    // A DXF: its layers (number names first, a negative colour hidden), entities and size.
    await drop(page, "pianta.dxf", PLAN);
    const plan = row(page, "pianta.dxf");
    await plan.waitFor();
    await settled(page);
    expect(await plan.getByTestId("drawing-type").textContent()).toBe("dxf");
    expect(await plan.getByTestId("drawing-layers").textContent()).toBe("2, 10, MURI, ARREDI (nascosto)");
    expect(await plan.getByTestId("drawing-count").textContent()).toBe("6");
    expect(await plan.getByTestId("drawing-size").textContent()).toBe("1040 × 640");
    expect(await plan.getByTestId("drawing-geometry").textContent()).toBe("—");
    expect(workers.some((url) => /dxfImportWorker/.test(url))).toBe(true);
    await saveScreenshot(page, "drawing-import-dxf");

    // 2,001 inserts of a 1,000-line block: over the budget, nothing added.
    await drop(page, "blocchi.dxf", insertedBlockDxf(1000, 2001));
    await page.getByTestId("import-error").waitFor();
    expect(await page.getByTestId("import-error").textContent()).toBe(
      'Il disegno "blocchi.dxf" contiene troppi oggetti per essere importato (oltre 2000000).',
    );
    expect(await page.getByTestId("drawing").count()).toBe(1);

    // Linked to a cloud project: the entities go to a geometry file that decodes back to them.
    await page.getByTestId("link-cloud").click();
    await page.getByTestId("cloud").filter({ hasText: "collegato al cloud" }).waitFor();
    await drop(page, "cloud.dxf", PLAN);
    const cloudPlan = row(page, "cloud.dxf");
    await cloudPlan.getByTestId("drawing-geometry-check").filter({ hasText: "uguale" }).waitFor();
    expect(await cloudPlan.getByTestId("drawing-count").textContent()).toBe("0");
    expect(await cloudPlan.getByTestId("drawing-geometry").textContent()).toMatch(/^[0-9a-f-]{36}$/);
    expect(await cloudPlan.getByTestId("drawing-geometry-check").textContent()).toBe("uguale: 6 entità (worker)");

    // A DWG: uploaded for conversion, shown converting, then a DXF drawing of its own.
    const converted = dxfText({ layers: [{ name: "MURI" }], entities: [{ type: "LINE", layer: "MURI", from: [0, 0], to: [10, 5] }] });
    await drop(page, "pianta.dwg", `AC1032\nWAIT 3\n${converted}`);
    const dwg = row(page, "pianta.dwg", "dwg");
    await dwg.getByTestId("drawing-notice").filter({ hasText: "File DWG in conversione — anteprima a breve" }).waitFor();
    expect(await dwg.getByTestId("drawing-source").textContent()).toMatch(/^[0-9a-f-]{36}$/);
    await saveScreenshot(page, "drawing-import-dwg-cloud");
    const done = row(page, "pianta.dwg", "dxf");
    await done.waitFor({ timeout: 30_000 });
    expect(await done.getByTestId("drawing-layers").textContent()).toBe("MURI");
    expect(await done.getByTestId("drawing-geometry").textContent()).toMatch(/^[0-9a-f-]{36}$/);
    expect(await done.getByTestId("drawing-notice").count()).toBe(0);

    expect(errors).toEqual([]);
    await page.close();
  }, 120_000);
});
