// The I/O mapping view in Chromium against the backend stand-in, over a small project seeded in the
// local projects database: a connected jack dragged onto a free one moves only that cable end, a
// release on empty space opens the picker, which makes a cable, "Scollega" fills "Rimossi", and a
// VLAN made in the editor is assigned to three ports at once and undone in one step; the switch's
// page prints (PDF and the browser's print) in the view's label mode with real text. Keeps
// test-artifacts/io-mapping.png, the printed page and the status sub-view.
import { copyFile, readFile } from "node:fs/promises";
import type { BrowserContext, Page } from "playwright-core";
import { readBack, strings } from "../src/pdf/testing/readBack";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSeededProject } from "./seededProject";
import { artifactsDir, saveScreenshot, type StaticServer } from "./harness";
import { signedInProbe } from "./signedInProbe";

const PROJECT = "Rete sala";
const device = (id: string, typeId: string, label: string) => ({ id, typeId, label, x: 100, y: 100 });
const FIXTURE = {
  devices: [device("sw", "switch-24p", "Switch PoE"), device("cam", "ptz-camera", "Telecamera"), device("cam2", "ptz-camera", "Telecamera 2"), device("mx", "hdmi-matrix-4x4", "Matrice")],
  connections: [{ id: "c1", fromDeviceId: "sw", fromPortId: "lan-1", toDeviceId: "cam", toPortId: "lan", type: "lan", code: "C1", manualPoints: null, layoutRoute: null, locked: false }],
};

const panelJack = (page: Page, portId: string) => page.locator(`[data-role="io-panel"] [data-role="io-jack"][data-device-id="sw"][data-port-id="${portId}"]`);
const peerOf = (page: Page, portId: string) => panelJack(page, portId).locator(".io-jack-peer").textContent();

async function dragBetween(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
}

async function centre(page: Page, portId: string) {
  const box = (await panelJack(page, portId).locator(".io-jack-box").boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe("the I/O mapping view", () => {
  let site: StaticServer;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    ({ site, context, page } = await signedInProbe("iomapping", errors, { context: { viewport: { width: 1600, height: 1000 } } }));
    await openSeededProject(page, PROJECT, FIXTURE);
    await page.locator('[data-view-id="frontPanel"]').click();
    await page.locator('[data-role="io-page"]').waitFor();
  }, 240_000);

  afterAll(async () => {
    await context?.browser()?.close();
    await site?.close();
  });

  it("selects the first switch and moves only the dragged cable end onto a free port", async () => {
    await page.locator('[data-role="io-selected-switch"][data-device-id="sw"]').waitFor();
    expect(await panelJack(page, "lan-1").getAttribute("data-status")).toBe("poe");
    expect(await peerOf(page, "lan-1")).toBe("Telecamera");
    await dragBetween(page, await centre(page, "lan-1"), await centre(page, "lan-5"));
    await expect.poll(() => panelJack(page, "lan-5").getAttribute("data-status")).toBe("poe");
    expect(await panelJack(page, "lan-1").getAttribute("data-status")).toBe("free");
    expect(await peerOf(page, "lan-5")).toBe("Telecamera");
  });

  it("opens the picker on a release over empty space and makes a cable from it", async () => {
    const from = await centre(page, "lan-2");
    await dragBetween(page, from, { x: from.x, y: from.y + 400 });
    const picker = page.locator('[data-role="io-picker"]');
    await picker.waitFor();
    // Only other devices' free compatible ports: the camera's LAN is taken.
    expect(await picker.locator('[data-role="io-picker-row"]').evaluateAll((rows) => rows.map((row) => `${row.getAttribute("data-device-id")}:${row.getAttribute("data-port-id")}`))).toEqual(["cam2:lan", "mx:lan"]);
    await saveScreenshot(page, "io-mapping-picker");
    await picker.locator('[data-role="io-picker-row"][data-device-id="cam2"]').click();
    await expect.poll(() => peerOf(page, "lan-2")).toBe("Telecamera 2");
    expect(await page.locator('[data-role="io-picker"]').count()).toBe(0);
  });

  it("unplugs a port with Scollega and lists the device under Rimossi", async () => {
    await panelJack(page, "lan-2").click();
    await page.locator('[data-role="io-port-details"][data-port-id="lan-2"]').waitFor();
    await page.locator('[data-role="io-unplug"]').click();
    await expect.poll(() => panelJack(page, "lan-2").getAttribute("data-status")).toBe("free");
    await page.locator('[data-tab="removed"]').click();
    expect(await page.locator('[data-tab="removed"]').textContent()).toBe("Rimossi (1)");
    expect(await page.locator('[data-role="io-removed"] [data-role="io-device-card"]').evaluateAll((cards) => cards.map((card) => card.getAttribute("data-device-id")))).toEqual(["cam2"]);
  });

  it("assigns a new VLAN to three ports at once and takes it back with one undo", async () => {
    await page.locator('[data-tab="vlans"]').click();
    const rows = page.locator('[data-role="io-vlan"]');
    const before = await rows.count();
    await page.locator('[data-role="io-vlan-name"]').fill("Voce");
    await page.locator('[data-role="io-vlan-add-button"]').click();
    await expect.poll(() => rows.count()).toBe(before + 1);
    const added = rows.nth(before);
    const number = await added.locator('input[type="number"]').inputValue();
    const colour = await added.locator('input[type="color"]').inputValue();
    // The highest number + 1, and the colour the cycle offers for the count.
    expect(number).toBe(String(before === 0 ? 1 : 2));
    await page.locator('[data-role="io-multi-select"]').click();
    for (const portId of ["lan-10", "lan-11", "lan-12"]) await panelJack(page, portId).click();
    await expect.poll(() => page.locator('[data-role="io-multi"] p').textContent()).toBe("3 porte selezionate");
    await page.locator('[data-role="io-multi-vlan"]').selectOption({ label: `${number} · Voce` });
    const rgb = `rgb(${[1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16)).join(", ")})`;
    const fills = () => Promise.all(["lan-10", "lan-11", "lan-12"].map((portId) => panelJack(page, portId).locator(".io-jack-box").evaluate((box) => getComputedStyle(box).backgroundColor)));
    await expect.poll(fills).toEqual([rgb, rgb, rgb]);
    await saveScreenshot(page, "io-mapping");
    await page.locator('[data-role="io-selected-switch"] h3').click();
    await page.keyboard.press("Control+z");
    await expect.poll(fills).toEqual(["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)"]);
  });

  it("exports the switch's page as a PDF in the view's label mode, its texts searchable", async () => {
    // The jacks carry their connector's icon.
    expect(await page.locator('[data-role="io-panel"] [data-role="io-jack"] [data-role="io-jack-icon"]').count()).toBeGreaterThan(20);
    await page.locator('[data-role="io-label-mode"]').selectOption("cable");
    await expect.poll(() => peerOf(page, "lan-5")).toBe("C1");
    const menu = page.locator('[data-role="export-menu"]');
    await menu.getByRole("button", { name: "🖨 Esporta / Stampa" }).click();
    await menu.getByRole("menu").waitFor();
    expect(await menu.locator('[data-row="switch-current"]').count()).toBe(1);
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), menu.locator('[data-row="switches"]').getByTitle("Esporta PDF: tutti gli switch").click()]);
    await copyFile(await download.path(), `${artifactsDir}/io-mapping-print.pdf`);
    const pages = await readBack(await readFile(await download.path()));
    // One switch: one A3 landscape page, without cover or index.
    expect(pages.map((read) => [Math.round(read.width), Math.round(read.height)])).toEqual([[1191, 842]]);
    // The panel is drawn as vectors: port numbers and the cable code are text in the file.
    expect(strings(pages[0]!)).toEqual(expect.arrayContaining(["C1", "5", "24", "SFP1"]));
    expect(strings(pages[0]!)).not.toContain("Telecamera");
  });

  it("prints its own page of the selected switch through the browser's print", async () => {
    const printOnly = page.locator('.print-only[data-role="io-print-sheets"]');
    expect(await printOnly.count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
    await expect.poll(() => printOnly.locator('[data-role="io-print-panel"][data-device-id="sw"]').count()).toBe(1);
    expect(await printOnly.locator('[data-role="io-print-jack"][data-port-id="lan-5"] text').first().textContent()).toBe("C1");
    await page.emulateMedia({ media: "print" });
    await saveScreenshot(page, "io-mapping-printed-page");
    const printed = await readBack(await page.pdf({ width: "420mm", height: "297mm", printBackground: true }));
    await page.emulateMedia({ media: "screen" });
    expect(printed).toHaveLength(1);
    expect(strings(printed[0]!)).toEqual(expect.arrayContaining(["C1", "SFP1"]));
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect.poll(() => printOnly.count()).toBe(0);
    await page.locator('[data-role="io-label-mode"]').selectOption("name");
  });

  it("shows the port status sub-view", async () => {
    await page.locator('[data-subview="panel"]').click();
    expect(await page.locator('[data-role="io-multi-select"]').count()).toBe(0);
    expect(await page.locator('[data-role="io-legend"]').textContent()).toContain("Link a cascata");
    await saveScreenshot(page, "io-mapping-status");
    expect(errors).toEqual([]);
  });
});
