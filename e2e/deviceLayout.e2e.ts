// The Device Layout view in Chromium through the real application against the backend stand-in,
// over a fixture cloud project (floors P1 and P2, three zones, four devices, a cable between the P1
// zones, a rack holding a switch; linked, so a DXF's entities go up as a geometry file) and a DXF
// written here (walls, door arcs, texts, an empty and a far-away layer): a refused text file, the
// dropped DXF, the layer clean-up, calibration with a decimal comma and a measure, a traced zone, a
// device armed and tapped onto the plan and one dropped, the cable's estimate, automatic route and
// a vertex added by a double click, entities deleted by area and brought back by Ctrl+Z before a
// second Ctrl+Z takes the vertex back, the file replaced by one twice the size, and everything
// still there after a reload; then the guided setup walked on the replaced file, and a viewer of
// the same project offered no writing control. The page is built with the sync probe around the
// real workspace (src/testing/SyncProbeWorkspace.tsx), which makes the linked local copies.
// Keeps test-artifacts/device-layout.png and test-artifacts/layout-wizard.png.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createOrganization, createProject, newUser, type User } from "../backend/tests/integration/harness";
import { dxfText } from "../src/drawing/testing/dxfText";
import { dashboard, signIn, signInForm } from "./frameSteps";
import { fileTransfer, launchBrowser, rootDir, saveScreenshot, type StaticServer } from "./harness";
import { drag, dropDevice, MERGE_GAP_MS, pageOf, type Point } from "./planCanvasSteps";
import { callSyncProbe, serveSyncProbe } from "./syncProbe";

const FIXTURE = JSON.parse(readFileSync(join(rootDir, "e2e/fixtures/device-layout/project.json"), "utf8")) as Record<string, unknown>;
const PROJECT = `Sede regia ${Date.now().toString(36)}`;

/** The probe's list of devices sits over the tools panel's corner: out of the way and out of the screenshots. */
async function withoutProbeList(context: BrowserContext): Promise<void> {
  await context.addInitScript(() =>
    document.addEventListener("DOMContentLoaded", () => {
      const style = document.createElement("style");
      style.textContent = '[data-role="sync-probe-devices"] { display: none !important; }';
      document.head.append(style);
    }),
  );
}

/** A signed-in page holding a local copy linked to the cloud project; answers that copy's id. */
async function linkedCopy(page: Page, site: StaticServer, user: User, cloudProjectId: string): Promise<string> {
  await page.goto(site.url);
  await signInForm(page).waitFor();
  await signIn(page, user.email);
  const localId = await callSyncProbe(page, "seedLinkedProject", cloudProjectId);
  // The dashboard lists projects when it mounts: a reload shows the new copy (the session stays).
  await page.goto(site.url);
  await dashboard(page).waitFor();
  return localId;
}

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
  const transfer = await fileTransfer(page, name, text);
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

// The wizard's own canvas (the page's stays mounted beneath it).
const wizard = (page: Page) => page.getByTestId("layout-wizard");
const onDrawingX2 = (x: number, y: number): Point => ({ x: 2 * x + 2 * MARGIN, y: 2 * EXTENT - 2 * y + 2 * MARGIN });
async function wizardPageOf(scope: Locator, p: Point): Promise<Point> {
  const box = (await scope.locator("[data-floor-plan-canvas]").boundingBox())!;
  const transform = (await scope.getByTestId("plan-content").getAttribute("transform")) ?? "";
  const [, x, y, scale] = (/translate\(([-\d.e]+) ([-\d.e]+)\) scale\(([-\d.e]+)\)/.exec(transform) ?? []).map(Number);
  return { x: box.x + x! + p.x * scale!, y: box.y + y! + p.y * scale! };
}
async function wizardClick(page: Page, p: Point): Promise<void> {
  const at = await wizardPageOf(wizard(page), p);
  await page.mouse.click(at.x, at.y);
}
/** Waits until the wizard's fixed framing has stopped changing. */
async function wizardSettled(page: Page): Promise<void> {
  let last = "";
  await expect
    .poll(async () => {
      const now = (await wizard(page).getByTestId("plan-content").getAttribute("transform")) ?? "";
      const same = now === last;
      last = now;
      return same;
    })
    .toBe(true);
}

/** The points of the cable's line on the plan (its route when it has one). */
const cablePoints = (page: Page, id: string) =>
  page
    .locator(`[data-role="layout-cable"][data-cable-id="${id}"]`)
    .evaluate((element) => (element.getAttribute("points") ?? "").trim().split(/\s+/).map((pair) => pair.split(",").map(Number) as [number, number]));

const zonePoints = (page: Page) =>
  page.locator('[data-role="layout-zone-fill"]').first().evaluate((element) => (element.getAttribute("points") ?? "").trim().split(/\s+/).map((pair) => pair.split(",").map(Number)));

describe("the device layout view against the backend stand-in", () => {
  let site: StaticServer;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let viewer: User;
  let projectId = "";
  let localId = "";
  const errors: string[] = [];

  beforeAll(async () => {
    const owner = await newUser("layout");
    viewer = await newUser("layout-viewer");
    // Sharing a project takes an organisation both belong to.
    const organizationId = await createOrganization(owner, `Studio ${PROJECT}`, [viewer]);
    projectId = (await createProject(owner, { name: PROJECT, organization_id: organizationId, project_bundle: FIXTURE })).id;
    expect((await owner.client.from("project_members").insert({ project_id: projectId, user_id: viewer.id, role: "viewer" })).error).toBeNull();
    site = await serveSyncProbe();
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    await withoutProbeList(context);
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    localId = await linkedCopy(page, site, owner, projectId);
  }, 240_000);

  afterAll(async () => {
    await browser?.close();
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

    // The zone filter: the zones under their floors; "Sala Regia" counts the switch in its rack.
    const filter = page.getByTestId("zone-filter");
    expect(await filter.locator("optgroup").evaluateAll((groups) => groups.map((group) => [group.getAttribute("label"), [...group.querySelectorAll("option")].map((option) => option.textContent)]))).toEqual([
      ["P1", ["Sala Regia", "Ufficio"]],
      ["P2", ["Magazzino"]],
    ]);
    await filter.selectOption({ label: "Sala Regia" });
    expect(await page.getByTestId("zone-count").textContent()).toBe("Sala Regia — 1/2 posizionato");
    await filter.selectOption("");

    // The cable between them: its estimate in metres, then an automatic route.
    const cable = page.locator('[data-role="layout-cable"][data-cable-id="cbl-regia-ufficio"]');
    await cable.waitFor({ state: "attached" });
    const box = (await cable.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => panel(page).getByTestId("cable-estimate").textContent()).toMatch(/^Lunghezza stimata: \d+,\d m$/);
    expect(await panel(page).getByTestId("cable-remove-route").count()).toBe(0);
    await panel(page).getByTestId("cable-auto-route").click();
    await expect.poll(() => panel(page).getByTestId("cable-remove-route").count()).toBe(1);

    // The route tool: a double click on the routed cable, away from its vertices, adds one there; a
    // double click on that vertex takes it out; then it is added again.
    await page.locator('[data-testid="tool-rail"] [data-tool="route"]').click();
    const routed = await cablePoints(page, "cbl-regia-ufficio");
    const spans = routed.slice(1).map((to, i) => ({ from: routed[i]!, to, length: Math.hypot(to[0] - routed[i]![0], to[1] - routed[i]![1]) }));
    const longest = spans.reduce((a, b) => (b.length > a.length ? b : a));
    const middle = await pageOf(page, { x: (longest.from[0] + longest.to[0]) / 2, y: (longest.from[1] + longest.to[1]) / 2 });
    const routeLength = async () => (await cablePoints(page, "cbl-regia-ufficio")).length;
    for (const expected of [routed.length + 1, routed.length, routed.length + 1]) {
      await page.waitForTimeout(MERGE_GAP_MS);
      await page.mouse.dblclick(middle.x, middle.y);
      await expect.poll(routeLength).toBe(expected);
    }
    expect(await page.locator('[data-role="layout-route-vertex-handle"][data-cable-id="cbl-regia-ufficio"]').count()).toBe(routed.length - 1);

    // The door arc by the middle wall selected by a window and deleted with the key; Ctrl+Z brings
    // it back and leaves the route alone, a second Ctrl+Z takes the added vertex back.
    await page.locator('[data-testid="tool-rail"] [data-tool="select"]').click();
    const doors = layerRow(page, "PORTE").getByTestId("layer-count");
    expect(await doors.textContent()).toBe("2");
    await drag(page, await pageOf(page, onDrawing(480, 370)), await pageOf(page, onDrawing(620, 235)));
    await expect.poll(() => panel(page).getByTestId("entity-count").textContent()).toBe("Selezionate: 1");
    await page.keyboard.press("Delete");
    await expect.poll(() => doors.textContent()).toBe("1");
    expect(await panel(page).getByTestId("entity-count").count()).toBe(0);
    await page.keyboard.press("Control+z");
    await expect.poll(() => doors.textContent()).toBe("2");
    expect(await routeLength()).toBe(routed.length + 1);
    await page.keyboard.press("Control+z");
    await expect.poll(routeLength).toBe(routed.length);
    expect(await doors.textContent()).toBe("2");

    // The file replaced by one twice the size: confirmed, noticed, the zone doubled.
    const chooser = page.waitForEvent("filechooser");
    await panel(page).getByTestId("tools-replace").click();
    await (await chooser).setFiles({ name: "pianta-x2.dxf", mimeType: "", buffer: Buffer.from(planDxf(2)) });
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

  it("walks the guided setup: a floor linked to P1, its two zones, a junction, a device dragged in", async () => {
    // The sheet cropped to the building, which then frames the first step (the far-away note would not).
    await layerRow(page, "MURI").getByTestId("layer-zoom").click();
    await page.locator('[data-testid="tool-rail"] [data-tool="crop"]').click();
    await drag(page, await pageOf(page, onDrawingX2(-20, 620)), await pageOf(page, onDrawingX2(1020, -20)));
    await panel(page).getByTestId("crop-confirm").click();
    await page.getByTestId("open-wizard").click();
    await wizard(page).waitFor();
    const next = wizard(page).getByTestId("wizard-next");
    expect(await next.isDisabled()).toBe(true);

    // A floor around the whole plan, linked to P1 (the empty name takes the floor's).
    await wizard(page).getByTestId("wizard-new-floor").click();
    await wizardSettled(page);
    for (const [x, y] of [[5, 5], [995, 5], [995, 595], [5, 595]] as const) await wizardClick(page, onDrawingX2(x, y));
    await expect.poll(() => wizard(page).getByTestId("wizard-floor-count").textContent()).toBe("4 punti tracciati — continua o chiudi qui sotto.");
    await wizard(page).getByTestId("wizard-floor-link").selectOption("P1");
    expect(await wizard(page).getByTestId("wizard-floor-name").inputValue()).toBe("P1");
    await wizard(page).getByTestId("wizard-floor-save").click();
    await expect.poll(() => wizard(page).getByTestId("wizard-traced-floor").count()).toBe(1);
    await next.click();
    expect(await wizard(page).getAttribute("data-step")).toBe("zones");

    // Both P1 zones are offered, "Magazzino" (P2) is not; each traced in its room.
    const toTrace = wizard(page).getByTestId("wizard-zone-to-trace");
    await expect.poll(() => toTrace.allTextContents()).toEqual(["Sala Regia", "Ufficio"]);
    const rooms: Record<string, [number, number][]> = {
      "Sala Regia": [[30, 30], [470, 30], [470, 570], [30, 570]],
      Ufficio: [[530, 30], [970, 30], [970, 570], [530, 570]],
    };
    for (const name of ["Sala Regia", "Ufficio"]) {
      await toTrace.filter({ hasText: name }).click();
      await wizardSettled(page);
      for (const [x, y] of rooms[name]!) await wizardClick(page, onDrawingX2(x, y));
      expect(await wizard(page).getByTestId("wizard-zone-name").inputValue()).toBe(name);
      await wizard(page).getByTestId("wizard-zone-save").click();
    }
    await expect.poll(() => wizard(page).getByTestId("wizard-traced-zone").allTextContents()).toEqual([" Sala Regia", " Ufficio"]);
    expect(await wizard(page).getByTestId("wizard-zones-to-trace").textContent()).toContain('Nessuna zona di progetto assegnata al piano "P1" resta da tracciare.');

    // A junction point at the door of the middle wall.
    await wizard(page).getByTestId("wizard-junction-name").fill("Cavedio 1");
    await wizard(page).getByTestId("wizard-junction-new").click();
    expect(await wizard(page).getByTestId("wizard-junction-pending").textContent()).toContain('Clicca sul disegno, dentro il contorno di "P1", per posizionare il punto di "Cavedio 1".');
    await wizardClick(page, onDrawingX2(500, 300));
    await expect.poll(() => wizard(page).getByTestId("wizard-junction").textContent()).toContain("Cavedio 1");

    // The devices of "Sala Regia": one taken off the drawing, then dragged back in.
    await next.click();
    expect(await wizard(page).getAttribute("data-step")).toBe("devices");
    await wizardSettled(page);
    const count = wizard(page).getByTestId("wizard-device-count");
    const before = (await count.textContent()) ?? "";
    expect(before).toMatch(/^\d\/2 posizionat/);
    await wizard(page).locator('[data-testid="wizard-device"][data-device-id="cam-regia"]').click();
    await wizard(page).getByTestId("device-remove").click();
    await expect.poll(() => count.textContent()).not.toBe(before);
    const at = await wizardPageOf(wizard(page), onDrawingX2(200, 300));
    await wizard(page)
      .locator(".plan-canvas")
      .evaluate(
        (element, at) => {
          const data = new DataTransfer();
          data.setData("application/x-project-device-id", "cam-regia");
          for (const type of ["dragenter", "dragover", "drop"]) element.dispatchEvent(new DragEvent(type, { dataTransfer: data, clientX: at.x, clientY: at.y, bubbles: true, cancelable: true }));
        },
        at,
      );
    await expect.poll(() => count.textContent()).toBe(before);
    await expect.poll(() => wizard(page).locator('[data-role="device-body"][data-device-id="cam-regia"]').count()).toBe(1);
    await page.waitForTimeout(500);
    await saveScreenshot(page, "layout-wizard");

    // "✓ Fine": the page again, with the pan tool and everything made in the wizard.
    await wizard(page).getByTestId("wizard-done").click();
    expect(await wizard(page).count()).toBe(0);
    expect(await layoutPage(page).getAttribute("data-tool")).toBe("pan");
    await expect.poll(() => layoutPage(page).locator('[data-role="layout-zone-fill"]').count()).toBe(3);
    expect(await layoutPage(page).locator('[data-role="layout-floor-outline"]').count()).toBe(1);
    expect(await layoutPage(page).locator('[data-role="layout-junction-marker"]').count()).toBe(1);
    expect(errors).toEqual([]);
  }, 240_000);

  it("offers a viewer of the project no writing control", async () => {
    // The owner's work reaches the cloud, and the viewer's copy is made from it.
    await expect.poll(async () => (await callSyncProbe(page, "storedMeta", localId))?.cloudDirty, { timeout: 30_000 }).toBe(false);
    const other = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    await withoutProbeList(other);
    const seen = await other.newPage();
    seen.on("pageerror", (error) => errors.push(error.message));
    await linkedCopy(seen, site, viewer, projectId);
    await openLayoutView(seen);
    expect(await seen.getByTestId("drawing-count").textContent()).toBe("Disegni (1)");
    await seen.getByTestId("drawing-row").locator(".device-layout-drawing-name").click();
    await layerRow(seen, "MURI").waitFor();

    // Controls that write, on the left and in "Strumenti": whatever is enabled and not only a view's.
    const writing = () =>
      seen.evaluate(() => {
        const viewOnly = /^(toggle-local|toggle-between|layer-zoom|drawing-goto|drawing-list-toggle|zone-filter|measure-new|open-wizard)$/;
        const roots = [...document.querySelectorAll(".device-layout-side, [data-testid='drawing-tools-panel']")];
        return roots
          .flatMap((root) => [...root.querySelectorAll<HTMLButtonElement | HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>("button, input, select, textarea")])
          .filter((control) => !control.disabled && !(control instanceof HTMLInputElement && control.readOnly) && !viewOnly.test(control.dataset.testid ?? "") && !control.classList.contains("tools-list-row"))
          .map((control) => control.dataset.testid ?? control.textContent ?? control.outerHTML.slice(0, 80));
      });
    await seen.getByTestId("traced-zone").first().click();
    for (const tool of ["pan", "select", "crop", "calibrate", "measure", "route", "shared-route", "zone-trace", "floor-trace", "junction", "rack"]) {
      await seen.locator(`[data-testid="tool-rail"] [data-tool="${tool}"]`).click();
      expect({ tool, controls: await writing() }).toEqual({ tool, controls: [] });
    }
    expect(await seen.getByTestId("cad-toolbar").count()).toBe(0);
    expect(await seen.locator('[data-testid="device-entry"][draggable="true"]').count()).toBe(0);
    await other.close();
    expect(errors).toEqual([]);
  }, 240_000);
});
