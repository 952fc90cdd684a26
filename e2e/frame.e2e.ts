// The application frame in Chromium against the backend stand-in that the test command starts (its
// test profile): sign-up with the terms, sign-out and sign-in, a project created, opened, switched
// through every view, closed (also when its final save fails), reopened after a reload as it was,
// the confirmation dialog by keyboard, the side and properties panels, newer terms published
// while the application is open, and signing out (here or in another tab) right after an edit of
// the open project, also while its final save fails.
//
// The page is built for the test profile's address (a build of its own, with the profile's
// addresses and key in place of settings/build.json's), since the stand-in's test profile listens
// on ports of its choosing; its App is the real one plus a handle on the confirmation dialog
// (src/testing/FrameProbeApp.tsx).
import { randomUUID } from "node:crypto";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { PASSWORD, publishTerms, server, uniqueEmail } from "../backend/tests/integration/harness";
import { VIEW_IDS } from "../src/goTo/views";
import { createProjectFromDashboard, dashboard, leaveProject, signIn, signInForm } from "./frameSteps";
import { launchBrowser, modulesReplaced, saveScreenshot, serveForTestBackend, type StaticServer } from "./harness";

const serveFrameForTestBackend = () =>
  serveForTestBackend(server, [modulesReplaced({ "src/App/App.tsx": "src/testing/FrameProbeApp.tsx" })]);

// What src/testing/FrameProbeApp.tsx hands out.
interface FrameProbeWindow {
  __zuntaFrameProbe: { confirm(message: string, options?: Record<string, string>): Promise<boolean | string>; addZone(name: string): void };
}

const newTerms = () => ({ version: `t-${randomUUID().slice(0, 8)}`, sha: randomUUID().replaceAll("-", "").repeat(2) });

const workspace = (page: Page) => page.locator('[data-role="workspace"]');
// Views built so far, by the role of their page; the others still show their placeholder.
const BUILT_VIEWS: Partial<Record<(typeof VIEW_IDS)[number], string>> = { field: "field-page", commissioning: "commissioning-page", network: "network-page", cableList: "cable-list-page", rack: "rack-page", equipmentSchedule: "equipment-schedule", deviceLayout: "device-layout-page", dinPanels: "din-page", frontPanel: "io-page", history: "history-view", overview: "project-overview" };
const dialog = (page: Page) => page.getByRole("alertdialog");
const projectRow = (page: Page, name: string) => page.locator(".project-row", { hasText: name });
const focusedChoice = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute("data-choice") ?? null);

// Newer terms published meanwhile: the first sign-in meets the gate page and accepts them.
async function signInAcceptingTerms(page: Page, email: string): Promise<void> {
  const form = signInForm(page);
  await form.getByLabel("Email").fill(email);
  await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
  await form.getByRole("button", { name: "Accedi" }).click();
  const gate = page.locator('[data-role="terms-gate"]');
  await gate.waitFor();
  await gate.getByLabel(/Ho letto e accetto le/).check();
  await gate.getByLabel("Dichiaro di avere almeno 18 anni.").check();
  await gate.getByRole("button", { name: "Accetta e continua" }).click();
  await dashboard(page).waitFor();
}

async function signOutFromMenu(page: Page, email: string): Promise<void> {
  await page.getByRole("button", { name: `Account: ${email}` }).click();
  await page.getByRole("menuitem", { name: "Esci" }).click();
  await signInForm(page).waitFor();
}

async function openFromDashboard(page: Page, name: string): Promise<void> {
  await projectRow(page, name).getByRole("button", { name }).click();
  await workspace(page).waitFor();
}

async function closeProject(page: Page): Promise<void> {
  await leaveProject(page);
  await dashboard(page).waitFor();
}

// The overview's "Dispositivi" tile and its list of catalogue zones.
const deviceCount = (page: Page) => page.locator('[data-tile="devices"] [data-role="tile-value"]').textContent();
async function zoneCount(page: Page): Promise<number> {
  await page.locator('[data-role="zone-list"]').waitFor({ state: "attached" });
  return page.locator('[data-role="zone-list"] > li').count();
}

// From now on the page's writes of project documents fail as a full disk does, until `failSaves(page, false)`.
async function failSaves(page: Page, failing: boolean): Promise<void> {
  await page.evaluate((on) => {
    const flag = window as unknown as { __failSaves?: boolean };
    if (flag.__failSaves === undefined) {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore["put"]>) {
        if (flag.__failSaves && this.name === "projectData") throw new DOMException("disco pieno (prova)", "QuotaExceededError");
        return put.apply(this, args);
      };
    }
    flag.__failSaves = on;
  }, failing);
}

// Adds a zone to the open project and presses the terms gate's "Esci" in the same task: the
// sign-out starts long before the scheduler's 400 ms are up.
async function editAndSignOutAtOnce(page: Page, zone: string): Promise<void> {
  await page.evaluate((name) => {
    (window as unknown as FrameProbeWindow).__zuntaFrameProbe.addZone(name);
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('[data-role="terms-gate"] button')];
    const exit = buttons.find((button) => button.textContent === "Esci");
    if (!exit) throw new Error("the terms gate has no Esci button");
    exit.click();
  }, zone);
}

// Puts a device into the stored document, as an earlier session would have left it.
async function storeDevice(page: Page, projectId: string): Promise<void> {
  await page.evaluate(async (id) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open("av-schematic-projects");
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error!);
    });
    const tx = db.transaction("projectData", "readwrite");
    const store = tx.objectStore("projectData");
    const read = store.get(id);
    read.onsuccess = () => {
      const record = read.result as { id: string; data: { devices: unknown[] } };
      record.data.devices = [{ id: "dev-1-e2e00", typeId: "switch-24p", label: "SW-01", x: 120, y: 80 }];
      store.put(record);
    };
    await new Promise<void>((done, fail) => {
      tx.oncomplete = () => done();
      tx.onerror = () => fail(tx.error!);
    });
    db.close();
  }, projectId);
}

describe("the application frame against the backend stand-in", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];
  const email = uniqueEmail("frame");
  const firstTerms = newTerms();
  let projectId = "";

  beforeAll(async () => {
    site = await serveFrameForTestBackend();
    const browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
  });

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("creates an account that accepts the current terms, signs out and in again", async () => {
    await publishTerms(firstTerms.version, firstTerms.sha);
    await page.goto(site.url);
    await signInForm(page).waitFor();
    await page.getByRole("button", { name: "Crea account" }).click();
    const form = page.locator('[data-form="signUp"]');
    await form.getByLabel("Email").fill(email);
    await form.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await form.getByLabel("Conferma password", { exact: true }).fill(PASSWORD);
    const create = form.getByRole("button", { name: "Crea account" });

    // The checks come in their order before anything is sent.
    await create.click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("Per creare un account Zunta devi avere almeno 18 anni.");
    await form.getByLabel("Dichiaro di avere almeno 18 anni.").check();
    await create.click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("Per creare l’account accetta le Condizioni d’uso.");
    const termsBox = form.getByLabel(/Ho letto e accetto le/);
    expect(await termsBox.locator("xpath=..").textContent()).toContain(`(versione ${firstTerms.version})`);
    await termsBox.check();
    await create.click();

    // Accepted at sign-up: straight to the dashboard, no terms page.
    await dashboard(page).waitFor();
    expect(await page.locator('[data-role="terms-gate"]').count()).toBe(0);
    expect(await page.getByTestId("runtime").textContent()).toBe("App web");

    await signOutFromMenu(page, email);
    await signIn(page, email);
  });

  it("creates a project, opens it on the overview and switches through every view", async () => {
    await createProjectFromDashboard(page, "Villa Rossi");
    await workspace(page).waitFor();
    projectId = (await workspace(page).getAttribute("data-project-id")) ?? "";
    expect(projectId).toMatch(/^proj-/);
    expect(await workspace(page).getAttribute("data-view")).toBe("overview");
    expect(await deviceCount(page)).toBe("0");

    // A local project is offered no proposals view; every other view is switched to.
    expect(await page.locator('[data-view-id="proposals"]').count()).toBe(0);
    for (const view of VIEW_IDS.filter((id) => id !== "proposals")) {
      await page.locator(`[data-view-id="${view}"]`).click();
      await expect.poll(() => workspace(page).getAttribute("data-view")).toBe(view);
      expect(await page.locator(`[data-view-id="${view}"]`).getAttribute("aria-current")).toBe("page");
      if (view === "schematic") {
        expect(await page.locator('[data-role="properties-panel"]').getAttribute("data-section")).toBe("hint");
      } else if (BUILT_VIEWS[view]) {
        expect(await page.locator(`.workspace-view [data-role="${BUILT_VIEWS[view]}"]`).count()).toBe(1);
      } else {
        expect(await page.locator('.workspace-view [data-role="placeholder"]').count()).toBeGreaterThan(0);
      }
    }
  });

  it("answers the confirmation dialog by keyboard: Escape cancels, Enter confirms, the extra button gives its value", async () => {
    const ask = (options: Record<string, string> = {}) =>
      page.evaluate((given) => (window as unknown as FrameProbeWindow).__zuntaFrameProbe.confirm("Procedere?", given), options);

    let answer = ask();
    await dialog(page).waitFor();
    expect(await focusedChoice(page)).toBe("confirm");
    expect(await dialog(page).getByRole("button").allTextContents()).toEqual(["Annulla", "Conferma"]);
    await page.keyboard.press("Escape");
    expect(await answer).toBe(false);
    await dialog(page).waitFor({ state: "detached" });

    answer = ask({ confirmLabel: "Elimina" });
    await dialog(page).waitFor();
    await page.keyboard.press("Enter");
    expect(await answer).toBe(true);

    answer = ask({ extraLabel: "Solo questo", extraValue: "component" });
    await dialog(page).waitFor();
    expect(await dialog(page).getByRole("button").allTextContents()).toEqual(["Annulla", "Solo questo", "Conferma"]);
    await page.keyboard.press("Shift+Tab");
    expect(await focusedChoice(page)).toBe("extra");
    await page.keyboard.press("Enter");
    expect(await answer).toBe("component");

    // A second question waits for the first, which is still answered.
    const first = ask();
    await dialog(page).waitFor();
    const second = ask({ extraLabel: "Terzo" });
    await page.keyboard.press("Escape");
    expect(await first).toBe(false);
    await expect.poll(() => dialog(page).getByRole("button").count()).toBe(3);
    await dialog(page).getByRole("button", { name: "Terzo" }).click();
    expect(await second).toBe("extra");
  });

  it("keeps the side panels and the properties panel's width", async () => {
    await page.locator('[data-view-id="schematic"]').click();
    const panel = page.locator('[data-role="properties-panel"]');
    expect(await panel.evaluate((element) => element.getBoundingClientRect().width)).toBe(320);
    const handle = await page.locator('[data-role="properties-resize"]').boundingBox();
    if (!handle) throw new Error("no resize handle");
    const x = handle.x + handle.width / 2;
    const y = handle.y + 40;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 100, y, { steps: 4 });
    await page.mouse.move(x - 400, y, { steps: 4 });
    expect(await panel.evaluate((element) => element.getBoundingClientRect().width)).toBe(560);
    await page.mouse.move(x - 100, y, { steps: 4 });
    await page.mouse.up();
    expect(await panel.evaluate((element) => element.getBoundingClientRect().width)).toBe(420);
    expect(await page.evaluate(() => localStorage.getItem("av-schematic-properties-width"))).toBe("420");

    // Narrower, the panels wait behind triggers; Escape closes one and gives the trigger the focus.
    await page.setViewportSize({ width: 900, height: 700 });
    const trigger = page.getByRole("button", { name: "Apri Proprietà" });
    await trigger.click();
    await page.getByRole("button", { name: "Chiudi Proprietà ×" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Chiudi Proprietà ×" }).waitFor({ state: "detached" });
    expect(await trigger.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it("works the schematic: devices from the sidebar, a cable, a refused cable, a move undone, a zone drop, zoom and fit, a print area, the rail", async () => {
    await closeProject(page);
    await page.setViewportSize({ width: 1600, height: 1000 });
    await createProjectFromDashboard(page, "Schema prova");
    await workspace(page).waitFor();
    await page.locator('[data-view-id="schematic"]').click();
    const canvas = page.locator('[data-role="schematic-canvas"]');
    await canvas.waitFor();
    expect(await canvas.getAttribute("data-schematic-canvas")).toBe("");
    const box = await canvas.boundingBox();
    if (!box) throw new Error("no canvas");

    // Two types dragged from the library onto the canvas.
    await page.locator('[data-library-type="switch-24p"]').dragTo(canvas, { targetPosition: { x: box.width * 0.3, y: box.height * 0.3 } });
    await page.locator('[data-library-type="ptz-camera"]').dragTo(canvas, { targetPosition: { x: box.width * 0.75, y: box.height * 0.55 } });
    const devices = canvas.locator('g[data-role="device"]');
    await expect.poll(() => devices.count()).toBe(2);
    const [switchId, cameraId] = await devices.evaluateAll((groups) => groups.map((group) => group.getAttribute("data-device-id") ?? ""));
    const port = (device: string, id: string) => canvas.locator(`[data-role="port"][data-device-id="${device}"][data-port-id="${id}"]`);
    const centre = async (locator: Locator) => {
      const b = await locator.boundingBox();
      if (!b) throw new Error("not drawn");
      return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
    };
    const drag = async (from: { x: number; y: number }, to: { x: number; y: number }) => {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
    };
    const cables = canvas.locator('g[data-role="cable-group"]');

    // A cable between two network ports.
    await drag(await centre(port(switchId!, "uplink-1")), await centre(port(cameraId!, "lan")));
    await expect.poll(() => cables.count()).toBe(1);
    expect(await port(cameraId!, "lan").getAttribute("data-occupied")).toBe("true");

    // Network to video is refused with the notice, and no cable is added.
    await drag(await centre(port(switchId!, "uplink-2")), await centre(port(cameraId!, "hdmi")));
    await expect.poll(() => page.locator('[data-role="canvas-notice"]').textContent()).toBe("Connessione non valida: LAN / Rete non può collegarsi a Video (HDMI)");
    expect(await cables.count()).toBe(1);

    // A device dragged, and one undo step brings it back.
    const cameraBlock = canvas.locator(`g[data-role="device"][data-device-id="${cameraId}"]`);
    const placedAt = await cameraBlock.getAttribute("transform");
    const body = await centre(canvas.locator(`[data-role="device-body"][data-device-id="${cameraId}"]`));
    await drag(body, { x: body.x - 40, y: body.y + 110 });
    await expect.poll(() => cameraBlock.getAttribute("transform")).not.toBe(placedAt);
    await page.keyboard.press("Control+z");
    await expect.poll(() => cameraBlock.getAttribute("transform")).toBe(placedAt);

    // A device dropped on a zone row goes to that zone and stays where it was.
    await page.getByRole("tab", { name: "Progetto · Zone" }).click();
    await page.getByLabel("Nome nuova zona (es. Sala Regia)").fill("Sala Regia");
    await page.keyboard.press("Enter");
    const row = page.locator('[data-zone-drop-target]', { hasText: "Sala Regia" });
    await row.waitFor();
    await drag(await centre(canvas.locator(`[data-role="device-body"][data-device-id="${switchId}"]`)), await centre(row.locator(".zones-row-label")));
    await expect.poll(() => row.locator(".zones-row-count").textContent()).toBe("1");
    await row.getByTitle("Espandi zona").click();
    expect(await row.locator(".zones-device-label").allTextContents()).toEqual(["Switch 24 porte PoE"]);

    // Zoom in from the rail's zoom popover, then fit: both blocks and the cable in view.
    await canvas.locator('[data-role="zoom-readout"]').click();
    await canvas.getByRole("button", { name: "Aumenta zoom" }).click();
    await expect.poll(() => canvas.locator('[data-role="zoom-readout"]').textContent()).toBe("120%");
    await canvas.getByRole("button", { name: "Adatta" }).click();
    await expect.poll(() => canvas.locator('[data-role="zoom-readout"]').textContent()).not.toBe("120%");
    const inside = async (locator: Locator) => {
      const b = await locator.boundingBox();
      const c = await canvas.boundingBox();
      return !!b && !!c && b.x >= c.x && b.y >= c.y && b.x + b.width <= c.x + c.width && b.y + b.height <= c.y + c.height;
    };
    expect(await inside(canvas.locator(`[data-role="device-body"][data-device-id="${switchId}"]`))).toBe(true);
    expect(await inside(canvas.locator(`[data-role="device-body"][data-device-id="${cameraId}"]`))).toBe(true);

    // A print area drawn over the canvas and named; Escape first cancels an armed tool.
    const areasButton = canvas.locator('[data-role="print-areas"]');
    await areasButton.click();
    const areaPanel = canvas.locator('[data-role="print-area-panel"]');
    const drawArea = areaPanel.getByRole("button", { name: "▭ Disegna un rettangolo…" });
    await drawArea.click();
    await canvas.locator('[data-role="print-area-banner"]').waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => canvas.locator('[data-role="print-area-banner"]').count()).toBe(0);
    await drawArea.click();
    await drag({ x: box.x + 120, y: box.y + 60 }, { x: box.x + box.width / 2, y: box.y + box.height - 20 });
    const nameForm = canvas.locator('[data-role="print-area-name"]');
    await expect.poll(() => nameForm.getByRole("button", { name: "Salva" }).isDisabled()).toBe(true);
    await nameForm.getByLabel("Nome della nuova area di stampa:").fill("Rack regia");
    await page.keyboard.press("Enter");
    expect(await areaPanel.locator(".print-area-name").allTextContents()).toEqual(["Rack regia"]);
    expect(await nameForm.count()).toBe(0);
    expect(await cables.count()).toBe(1);

    // Selected, it is resized by its corner far past the opposite one: it stops at 40.
    await areaPanel.locator(".print-area-name").click();
    const scale = Number(await canvas.getAttribute("data-scale"));
    const corner = canvas.locator('[data-role="print-area-handle"][data-handle="se"]');
    await drag(await centre(corner), { x: box.x + 130, y: box.y + 70 });
    const outline = canvas.locator('rect[data-role="print-area"][stroke="#3b82f6"]');
    await expect.poll(async () => Number(await outline.getAttribute("width"))).toBe(40);
    expect(Number(await outline.getAttribute("height"))).toBe(40);
    expect(scale).toBeGreaterThan(0);
    // Undo brings the rectangle back; then its devices are chosen: the ones inside, then the switch added.
    await page.locator('[data-role="view-toolbar"] [data-role="undo"]').click();
    await expect.poll(async () => Number(await outline.getAttribute("width"))).toBeGreaterThan(40);
    await areaPanel.getByLabel("Dispositivi scelti").check();
    await areaPanel.locator(`input[data-device-id="${switchId}"]`).check();
    await expect.poll(() => areaPanel.locator('[data-role="print-area-count"]').textContent()).toMatch(/dispositiv/);
    expect(await areaPanel.locator(`input[data-device-id="${switchId}"]`).isChecked()).toBe(true);
    await areasButton.click();
    expect(await areaPanel.count()).toBe(0);

    // Both devices selected and aligned at the top from the rail, then undone from the toolbar.
    const top = async (id: string) => (await canvas.locator(`[data-role="device-body"][data-device-id="${id}"]`).boundingBox())!.y;
    await canvas.locator(`[data-role="device-body"][data-device-id="${switchId}"]`).click({ modifiers: ["Shift"] });
    await canvas.locator(`[data-role="device-body"][data-device-id="${cameraId}"]`).click({ modifiers: ["Shift"] });
    // Measured once selected: the selection's outline widens the bodies' boxes.
    const before = [await top(switchId!), await top(cameraId!)];
    expect(Math.abs(before[0]! - before[1]!)).toBeGreaterThan(20);
    await canvas.locator('[data-command="arrange"]').click();
    await canvas.getByRole("menuitem", { name: "Allinea in alto" }).click();
    await expect.poll(async () => Math.abs((await top(switchId!)) - (await top(cameraId!)))).toBeLessThan(1);
    await page.locator('[data-role="view-toolbar"] [data-role="undo"]').click();
    await expect.poll(async () => Math.abs((await top(switchId!)) - before[0]!)).toBeLessThan(1);

    // A hand-made bend on the cable, then orthogonalize: every run horizontal or vertical.
    await page.keyboard.press("Escape");
    const cableHit = canvas.locator('path[data-role="cable"]');
    const middle = await cableHit.evaluate((element: SVGPathElement) => {
      // Short of the middle, which can fall on the route's own corner (a double click there removes it).
      const at = element.getPointAtLength(element.getTotalLength() * 0.3);
      const matrix = element.getScreenCTM()!;
      return { x: at.x * matrix.a + matrix.e, y: at.y * matrix.d + matrix.f };
    });
    await page.mouse.click(middle.x, middle.y);
    await canvas.locator('[data-command="editCables"]').click();
    const handles = canvas.locator('[data-role="vertex-handle"]');
    const handleCount = await handles.count();
    await page.mouse.dblclick(middle.x, middle.y);
    await expect.poll(() => handles.count()).toBe(handleCount + 1);
    const added = await handles.evaluateAll((circles, at) => {
      const distances = circles.map((circle) => {
        const b = circle.getBoundingClientRect();
        return Math.hypot(b.x + b.width / 2 - at.x, b.y + b.height / 2 - at.y);
      });
      return distances.indexOf(Math.min(...distances));
    }, middle);
    await drag(await centre(handles.nth(added)), { x: middle.x + 37, y: middle.y - 29 });
    const innerPoints = () => handles.evaluateAll((circles) => circles.map((circle) => [Number(circle.getAttribute("cx")), Number(circle.getAttribute("cy"))]));
    const orthogonal = (points: number[][]) => points.every((p, i) => i === 0 || Math.abs(p[0]! - points[i - 1]![0]!) < 0.01 || Math.abs(p[1]! - points[i - 1]![1]!) < 0.01);
    await expect.poll(async () => orthogonal(await innerPoints())).toBe(false);
    await canvas.locator('[data-command="orthogonalize"]').click();
    await expect.poll(async () => orthogonal(await innerPoints())).toBe(true);
    await canvas.locator('[data-command="editCables"]').click();

    // The view panel: a hidden layer marks the canvas, "Mostra tutto" clears it.
    await canvas.locator('[data-role="view-panel"]').click();
    const viewPanel = canvas.locator('[data-role="view-tools-panel"]');
    await viewPanel.getByLabel("Codici cavo").uncheck();
    expect(await canvas.getAttribute("class")).toContain("layer-off-cableLabels");
    await saveScreenshot(page, "schematic-view-panel");
    await canvas.getByRole("button", { name: "Mostra tutto" }).click();
    await expect.poll(() => canvas.getAttribute("class")).not.toContain("layer-off-");
    expect(await viewPanel.count()).toBe(0);
    await areasButton.click();
    await saveScreenshot(page, "schematic-print-areas");
    await areasButton.click();
    await page.mouse.click(box.x + box.width - 4, box.y + box.height / 2);
    await saveScreenshot(page, "schematic");
    expect(errors).toEqual([]);
    await closeProject(page);
    await page.setViewportSize({ width: 1280, height: 800 });
    await openFromDashboard(page, "Villa Rossi");
  });

  it("reports a failing final save and keeps the project open, then closes once the save goes through", async () => {
    await failSaves(page, true);
    await page.getByRole("button", { name: "Progetti", exact: true }).click();
    const problem = page.locator('[data-role="close-error"]');
    await problem.waitFor();
    expect(await problem.textContent()).toContain("Salvataggio finale non riuscito: disco pieno (prova).");
    expect(await workspace(page).count()).toBe(1);
    expect(await dashboard(page).count()).toBe(0);

    await failSaves(page, false);
    await problem.getByRole("button", { name: "Riprova" }).click();
    await dashboard(page).waitFor();
  });

  it("finds a project as it was after a reload, on the field view on a phone", async () => {
    await storeDevice(page, projectId);
    await openFromDashboard(page, "Villa Rossi");
    expect(await deviceCount(page)).toBe("1");
    await closeProject(page);

    await page.reload();
    await dashboard(page).waitFor();
    await openFromDashboard(page, "Villa Rossi");
    expect(await deviceCount(page)).toBe("1");
    await page.locator('[data-view-id="schematic"]').click();
    expect(await page.locator('[data-role="properties-panel"]').evaluate((element) => element.getBoundingClientRect().width)).toBe(420);
    await closeProject(page);

    await page.setViewportSize({ width: 400, height: 760 });
    await openFromDashboard(page, "Villa Rossi");
    expect(await workspace(page).getAttribute("data-view")).toBe("field");
    await closeProject(page);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it("deletes a project only when the question is confirmed", async () => {
    await createProjectFromDashboard(page, "Prova da eliminare");
    await workspace(page).waitFor();
    await closeProject(page);

    const row = projectRow(page, "Prova da eliminare");
    await row.getByRole("button", { name: "Elimina", exact: true }).click();
    await dialog(page).waitFor();
    expect(await dialog(page).textContent()).toContain("Eliminare il progetto \"Prova da eliminare\"? L'operazione non è reversibile.");
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    expect(await row.count()).toBe(1);

    await row.getByRole("button", { name: "Elimina", exact: true }).click();
    await dialog(page).waitFor();
    await page.keyboard.press("Enter");
    await expect.poll(() => row.count()).toBe(0);
    expect(await projectRow(page, "Villa Rossi").count()).toBe(1);
  });

  it("shows newer terms over the open application, and signs out from there", async () => {
    const newer = newTerms();
    await publishTerms(newer.version, newer.sha);
    // The gate checks again when the browser comes back online.
    await context.setOffline(true);
    await context.setOffline(false);
    const gate = page.locator('[data-role="terms-gate"]');
    await gate.waitFor();
    expect(await gate.getAttribute("class")).toContain("terms-gate-overlay");
    expect(await gate.getAttribute("data-status")).toBe("required");
    expect(await gate.textContent()).toContain(`(versione ${newer.version})`);
    // The application stays underneath.
    expect(await dashboard(page).count()).toBe(1);
    const accept = gate.getByRole("button", { name: "Accetta e continua" });
    expect(await accept.isDisabled()).toBe(true);

    await gate.getByRole("button", { name: "Esci" }).click();
    await signInForm(page).waitFor();
    expect(await gate.count()).toBe(0);
    expect(errors).toEqual([]);
  });

  // Newer terms, noticed when the browser comes back online, cover the open project with the gate.
  async function newerTermsOverProject(): Promise<Locator> {
    const newer = newTerms();
    await publishTerms(newer.version, newer.sha);
    await context.setOffline(true);
    await context.setOffline(false);
    const gate = page.locator('[data-role="terms-gate"]');
    await gate.waitFor();
    expect(await gate.getAttribute("class")).toContain("terms-gate-overlay");
    expect(await workspace(page).count()).toBe(1);
    return gate;
  }

  it("keeps an edit made right before signing out with the project open", async () => {
    await signInAcceptingTerms(page, email);
    await openFromDashboard(page, "Villa Rossi");
    await expect.poll(() => zoneCount(page)).toBe(0);
    await newerTermsOverProject();

    await editAndSignOutAtOnce(page, "Sala");
    await signInForm(page).waitFor();

    await signInAcceptingTerms(page, email);
    await openFromDashboard(page, "Villa Rossi");
    await expect.poll(() => zoneCount(page)).toBe(1);
    expect(errors).toEqual([]);
  });

  it("holds the sign-out back while the final save fails: the reason with Riprova, still signed in with the data", async () => {
    const gate = await newerTermsOverProject();
    await failSaves(page, true);
    await editAndSignOutAtOnce(page, "Ufficio");
    const question = dialog(page);
    await question.waitFor();
    expect(await question.textContent()).toContain(
      "Salvataggio finale non riuscito: disco pieno (prova). Resti connesso e il progetto resta aperto con i suoi dati: puoi riprovare a uscire.",
    );
    expect(await question.getByRole("button").allTextContents()).toEqual(["Annulla", "Riprova"]);

    // Given up: still signed in, the project open with its edit.
    await question.getByRole("button", { name: "Annulla" }).click();
    await question.waitFor({ state: "detached" });
    expect(await signInForm(page).count()).toBe(0);
    expect(await gate.count()).toBe(1);
    await expect.poll(() => zoneCount(page)).toBe(2);

    // Asked again, and tried again once the disk has room.
    await gate.getByRole("button", { name: "Esci" }).click();
    await question.waitFor();
    await failSaves(page, false);
    await question.getByRole("button", { name: "Riprova" }).click();
    await signInForm(page).waitFor();

    await signInAcceptingTerms(page, email);
    await openFromDashboard(page, "Villa Rossi");
    await expect.poll(() => zoneCount(page)).toBe(2);
    expect(errors).toEqual([]);
  });

  it("keeps an edit made right before the account signs out in another tab", async () => {
    const other = await context.newPage();
    const otherErrors: string[] = [];
    other.on("pageerror", (error) => otherErrors.push(error.message));
    await other.goto(site.url);
    await signIn(other, email);
    await other.getByRole("button", { name: `Account: ${email}` }).click();
    const exit = other.getByRole("menuitem", { name: "Esci" });
    await exit.waitFor();

    await page.evaluate(() => (window as unknown as FrameProbeWindow).__zuntaFrameProbe.addZone("Cantina"));
    await exit.click();
    await signInForm(other).waitFor();
    // The other tab's sign-out ends this tab's session too, with the project open.
    await signInForm(page).waitFor();
    await other.close();

    await signIn(page, email);
    await openFromDashboard(page, "Villa Rossi");
    await expect.poll(() => zoneCount(page)).toBe(3);
    await saveScreenshot(page, "frame-signed-back-in");
    expect([...errors, ...otherErrors]).toEqual([]);
  });
});
