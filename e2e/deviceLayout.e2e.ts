// The Device Layout view in Chromium through the real application against the backend stand-in,
// over a fixture project (floors P1 and P2, three zones, four devices, a cable between the P1
// zones, a rack holding a switch) and a DXF written here (walls, door arcs, texts, an empty and a
// far-away layer): a refused text file, the dropped DXF, the layer clean-up, calibration with a
// decimal comma and a measure, a traced zone, a device armed and tapped onto the plan and one
// dropped, the cable's estimate and automatic route, the file replaced by one twice the size, and
// everything still there after a reload. Keeps test-artifacts/device-layout.png.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, server } from "../backend/tests/integration/harness";
import { dxfText } from "../src/drawing/testing/dxfText";
import { signIn, signInForm } from "./frameSteps";
import { seedProject } from "./seededProject";
import { launchBrowser, rootDir, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";
import { dropDevice, pageOf, type Point } from "./planCanvasSteps";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/device-layout/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = "Sede regia";

type XY = [number, number];
/** The plan at a factor: a 1000 × 600 room split by a wall, two doors, two texts, a far-away note. */
function planDxf(k: number): string {
  const p = (x: number, y: number): XY => [x * k, y * k];
  return dxfText({
    layers: [{ name: "MURI" }, { name: "PORTE" }, { name: "TESTI" }, { name: "VUOTO" }, { name: "NOTE" }],
    entities: [
      { type: "LINE", layer: "MURI", from: p(0, 0), to: p(1000, 0) },
      { type: "LINE", layer: "MURI", from: p(1000, 0), to: p(1000, 600) },
      { type: "LINE", layer: "MURI", from: p(1000, 600), to: p(0, 600) },
      { type: "LINE", layer: "MURI", from: p(0, 600), to: p(0, 0) },
      { type: "LINE", layer: "MURI", from: p(500, 0), to: p(500, 250) },
      { type: "LINE", layer: "MURI", from: p(500, 350), to: p(500, 600) },
      { type: "ARC", layer: "PORTE", center: p(500, 250), r: 100 * k, start: 0, end: 90 },
      { type: "ARC", layer: "PORTE", center: p(200, 0), r: 80 * k, start: 0, end: 90 },
      { type: "TEXT", layer: "TESTI", at: p(100, 500), text: "Sala Regia", height: 20 * k },
      { type: "TEXT", layer: "TESTI", at: p(600, 500), text: "Ufficio", height: 20 * k },
      { type: "LINE", layer: "NOTE", from: p(30000, 30000), to: p(30010, 30010) },
    ],
  });
}

// Where a DXF point lands in the drawing: Y flipped, moved to a margin of 2 % of the width.
const EXTENT = 30010;
const MARGIN = EXTENT * 0.02;
const onDrawing = (x: number, y: number): Point => ({ x: x + MARGIN, y: EXTENT - y + MARGIN });

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
const layoutPage = (page: Page) => page.getByTestId("device-layout-page");
const panel = (page: Page) => page.getByTestId("drawing-tools-panel");
const layerRow = (page: Page, name: string) => panel(page).locator(`[data-testid="layer-row"][data-layer="${name}"]`);

async function openLayoutView(page: Page): Promise<void> {
  await page.locator(".project-row", { hasText: PROJECT }).getByRole("button", { name: PROJECT }).click();
  await workspace(page).waitFor();
  await page.locator('[data-view-id="deviceLayout"]').click();
  await layoutPage(page).waitFor();
}

/** Drags a file over the page (the overlay shows), then drops it. */
async function dragAndDrop(page: Page, name: string, text: string, check?: () => Promise<void>): Promise<void> {
  const transfer = await page.evaluateHandle(
    ({ name, text }) => {
      const data = new DataTransfer();
      data.items.add(new File([text], name));
      return data;
    },
    { name, text },
  );
  await layoutPage(page).dispatchEvent("dragenter", { dataTransfer: transfer });
  await layoutPage(page).dispatchEvent("dragover", { dataTransfer: transfer });
  await check?.();
  await layoutPage(page).dispatchEvent("drop", { dataTransfer: transfer });
  await transfer.dispose();
}

/** A click on the plan at a drawing point. */
async function clickAt(page: Page, p: Point): Promise<void> {
  const at = await pageOf(page, p);
  await page.mouse.click(at.x, at.y);
}

const zonePoints = (page: Page) =>
  page.locator('[data-role="layout-zone-fill"]').first().evaluate((element) => (element.getAttribute("points") ?? "").trim().split(/\s+/).map((pair) => pair.split(",").map(Number)));

describe("the device layout view against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    site = await serveForTestBackend(server);
    const { email } = await newUser("layout");
    const browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(site.url);
    await signInForm(page).waitFor();
    await signIn(page, email);
    await seedProject(page, PROJECT, FIXTURE);
  }, 240_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("imports, cleans, calibrates, measures, traces, places, routes and replaces", async () => {
    await openLayoutView(page);
    expect(await page.getByTestId("drawing-count").textContent()).toBe("Disegni (0)");
    expect(await panel(page).textContent()).toContain("Seleziona un disegno per vederne gli strumenti.");
    expect(await page.getByTestId("device-list").textContent()).toContain("Non posizionati (4)");

    // A text file: the overlay while dragged, the error once dropped, nothing imported.
    await dragAndDrop(page, "appunti.txt", "note", async () => {
      expect(await page.getByTestId("drop-overlay").textContent()).toBe("Rilascia il disegno per importarlo (PNG, JPG, PDF, SVG, DXF, DWG)");
    });
    await expect.poll(() => page.getByTestId("import-error").textContent()).toBe("Formato non supportato (appunti.txt) — importabili: PNG, JPG, PDF, SVG, DXF, DWG.");
    expect(await page.getByTestId("drop-overlay").count()).toBe(0);
    expect(await page.getByTestId("drawing-count").textContent()).toBe("Disegni (0)");

    // The DXF becomes the active drawing, with the pan tool.
    await dragAndDrop(page, "pianta.dxf", planDxf(1));
    await expect.poll(() => page.getByTestId("drawing-count").textContent(), { timeout: 30_000 }).toBe("Disegni (1)");
    await expect.poll(() => layoutPage(page).getAttribute("data-active-drawing")).not.toBe("");
    expect(await layoutPage(page).getAttribute("data-tool")).toBe("pan");
    expect(await page.getByTestId("import-error").count()).toBe(0);

    // The empty and the far-away layers are badged, and the clean-up hides them without removing them.
    await expect.poll(() => layerRow(page, "VUOTO").getByTestId("layer-badge").textContent()).toBe("Vuoto");
    expect(await layerRow(page, "NOTE").getByTestId("layer-badge").textContent()).toBe("⚠ Outlier");
    expect(await layerRow(page, "MURI").getByTestId("layer-badge").count()).toBe(0);
    await panel(page).getByTestId("layers-cleanup").click();
    await expect.poll(() => layerRow(page, "NOTE").getByTestId("layer-visible").isChecked()).toBe(false);
    expect(await layerRow(page, "VUOTO").getByTestId("layer-visible").isChecked()).toBe(false);
    expect(await layerRow(page, "MURI").getByTestId("layer-visible").isChecked()).toBe(true);
    expect(await panel(page).getByTestId("layers-cleanup").count()).toBe(1);

    // The walls fill the view (the navigator covers its lower left corner); calibrate on the top
    // wall, 1000 units, as 12,5 m.
    await layerRow(page, "MURI").getByTestId("layer-zoom").click();
    await page.locator('[data-testid="tool-rail"] [data-tool="calibrate"]').click();
    await clickAt(page, onDrawing(0, 600));
    await clickAt(page, onDrawing(1000, 600));
    await page.getByTestId("calibration-distance").fill("12,5");
    await page.getByTestId("calibration-apply").click();
    await expect.poll(() => page.getByTestId("tools-drawing-size").textContent()).toContain("· scala 0,01 m/px");

    // Measure the 250-unit stub of the middle wall: 3,125 m.
    await page.locator('[data-testid="tool-rail"] [data-tool="measure"]').click();
    await clickAt(page, onDrawing(500, 600));
    await clickAt(page, onDrawing(500, 350));
    await expect.poll(() => page.getByTestId("measure-value").textContent()).toMatch(/^3,1[23] m$/);

    // A zone traced over the left room, linked to "Sala Regia".
    await page.locator('[data-testid="tool-rail"] [data-tool="zone-trace"]').click();
    await panel(page).getByTestId("trace-new").click();
    for (const [x, y] of [[20, 250], [480, 250], [480, 580], [20, 580]] as const) await clickAt(page, onDrawing(x, y));
    await expect.poll(() => panel(page).getByTestId("trace-count").textContent()).toBe("4 punti tracciati — continua a cliccare o chiudi la zona qui sotto.");
    await panel(page).getByTestId("trace-name").fill("Sala Regia");
    await panel(page).getByTestId("trace-zone-link").selectOption("Sala Regia");
    await panel(page).getByTestId("trace-save").click();
    await expect.poll(() => page.locator('[data-role="layout-zone-fill"]').count()).toBe(1);
    const traced = await zonePoints(page);

    // One device armed and tapped, another dragged in; arming a second disarms the first.
    await page.locator('[data-testid="tool-rail"] [data-tool="pan"]').click();
    const entry = (id: string) => page.locator(`[data-testid="device-entry"][data-device-id="${id}"]`);
    await entry("cam-magazzino").getByTestId("device-arm").click();
    await entry("cam-regia").getByTestId("device-arm").click();
    expect(await entry("cam-magazzino").getAttribute("class")).not.toContain("armed");
    expect(await entry("cam-regia").getAttribute("class")).toContain("armed");
    expect(await page.getByTestId("armed-notice").count()).toBe(1);
    await clickAt(page, onDrawing(250, 300));
    await expect.poll(() => page.locator('[data-role="device-body"][data-device-id="cam-regia"]').count()).toBe(1);
    expect(await page.getByTestId("armed-notice").count()).toBe(0);
    await dropDevice(page, "cam-ufficio", await pageOf(page, onDrawing(750, 300)));
    await expect.poll(() => page.locator('[data-role="device-body"][data-device-id="cam-ufficio"]').count()).toBe(1);
    await expect.poll(() => page.getByTestId("device-list").textContent()).toContain("Non posizionati (2)");

    // The cable between them: its estimate in metres, then an automatic route.
    const cable = page.locator('[data-role="layout-cable"][data-cable-id="cbl-regia-ufficio"]');
    await cable.waitFor({ state: "attached" });
    const box = (await cable.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => panel(page).getByTestId("cable-estimate").textContent()).toMatch(/\d+([,.]\d+)? m/);
    expect(await panel(page).getByTestId("cable-remove-route").count()).toBe(0);
    await panel(page).getByTestId("cable-auto-route").click();
    await expect.poll(() => panel(page).getByTestId("cable-remove-route").count()).toBe(1);

    // The file replaced by one twice the size: confirmed, noticed, the zone doubled.
    await panel(page).getByTestId("tools-replace-input").setInputFiles({ name: "pianta-x2.dxf", mimeType: "", buffer: Buffer.from(planDxf(2)) });
    await page.locator('[data-role="confirm-dialog"] [data-choice="confirm"]').click();
    await expect.poll(() => panel(page).getByTestId("tools-notice").textContent(), { timeout: 30_000 }).toContain("dimensioni cambiate");
    const doubled = await zonePoints(page);
    expect(doubled.length).toBe(traced.length);
    doubled.forEach(([x, y], i) => {
      expect(x!).toBeCloseTo(traced[i]![0]! * 2, 3);
      expect(y!).toBeCloseTo(traced[i]![1]! * 2, 3);
    });

    await page.locator('[data-testid="tool-rail"] [data-tool="zone-trace"]').click();
    await layerRow(page, "MURI").getByTestId("layer-zoom").click();
    await page.waitForTimeout(1000);
    await saveScreenshot(page, "device-layout");

    // After a reload everything is still there.
    await page.waitForTimeout(1500);
    await page.reload();
    await page.locator(".project-row", { hasText: PROJECT }).waitFor();
    await openLayoutView(page);
    expect(await page.getByTestId("drawing-count").textContent()).toBe("Disegni (1)");
    await page.getByTestId("drawing-row").locator(".device-layout-drawing-name").click();
    await expect.poll(async () => (await zonePoints(page)).flat()).toEqual(doubled.flat());
    await expect.poll(() => page.locator('[data-role="device-body"]').count()).toBeGreaterThanOrEqual(2);
    expect(await page.getByTestId("device-list").textContent()).toContain("Non posizionati (2)");
    expect(errors).toEqual([]);
  }, 240_000);
});
