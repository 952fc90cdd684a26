// The floor-plan canvas in Chromium, on a build of the real page whose App is a probe
// (src/testing/PlanCanvasProbeApp.tsx) over the real provider and stores, with drawings written
// straight into the drawings store: zoom and fits, pinch, pan, selecting and dragging a device and a
// rack (one undo step each), a cable vertex added and dragged, a drop, and print readiness.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";
import { centreOf, drag, drawingAt, dropDevice, MERGE_GAP_MS, pageOf, pinch, planSvg, zoomText } from "./planCanvasSteps";

interface ProbeState {
  devices: { id: string; x: number | null; y: number | null; drawing: string | null }[];
  rack: { x: number; y: number } | null;
  route: { x: number; y: number }[] | null;
}

const state = async (page: Page): Promise<ProbeState> => JSON.parse((await page.getByTestId("plan-state").textContent()) ?? "null") as ProbeState;
const deviceAt = async (page: Page, id: string) => (await state(page)).devices.find((entry) => entry.id === id)!;
const estimate = async (page: Page) => (await page.getByTestId("cable-estimate").textContent()) ?? "";
const gap = (page: Page) => page.waitForTimeout(MERGE_GAP_MS);

describe("the floor-plan canvas in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/PlanCanvasProbeApp.tsx"));

  it("zooms, fits, pinches and pans; selects, drags and undoes devices, racks and cable vertices; takes drops; checks readiness", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.locator('[data-device-id="cam-a"][data-role="device-body"]').waitFor();
    await expect.poll(() => zoomText(page)).not.toBe("100%");
    const fitted = await zoomText(page);

    // Wheel zoom keeps the drawing point under the pointer.
    const under = await pageOf(page, { x: 300, y: 300 });
    await page.mouse.move(under.x, under.y);
    for (let i = 0; i < 3; i += 1) await page.mouse.wheel(0, -100);
    await expect.poll(() => zoomText(page)).not.toBe(fitted);
    // Read once the gesture has committed (the content's view is written only then).
    await expect.poll(() => drawingAt(page, under).then((p) => Math.round(p.x))).toBe(300);
    const after = await drawingAt(page, under);
    expect(after.x).toBeCloseTo(300, 0);
    expect(after.y).toBeCloseTo(300, 0);

    // "+" zooms in; "Tutto" frames everything again (there is no primary content).
    const before = await zoomText(page);
    await page.getByTitle("Aumenta zoom").click();
    await expect.poll(() => zoomText(page)).not.toBe(before);
    await page.getByRole("button", { name: "Tutto" }).click();
    await expect.poll(() => zoomText(page)).toBe(fitted);

    // Two fingers apart zoom in.
    const middle = await centreOf(page, "svg.plan-svg");
    await pinch(page, { x: middle.x + 100, y: middle.y }, 100, 220);
    await expect.poll(() => zoomText(page)).not.toBe(fitted);
    await page.getByRole("button", { name: "Tutto" }).click();
    await expect.poll(() => zoomText(page)).toBe(fitted);

    // A drag on the background pans every overlay by as much.
    const marks = ['[data-zone-id="lz-1"]', '[data-role="device-body"][data-device-id="cam-b"]', '[data-role="rack-body"]', '[data-cad-key="dimension:dim-1"]', '[data-testid="plan-cable-cbl-1"]'];
    const start = await Promise.all(marks.map((mark) => centreOf(page, mark)));
    const empty = await pageOf(page, { x: 600, y: 150 });
    await drag(page, empty, { x: empty.x + 80, y: empty.y + 40 });
    const moved = await Promise.all(marks.map((mark) => centreOf(page, mark)));
    moved.forEach((p, i) => {
      expect(p.x - start[i]!.x, marks[i]).toBeCloseTo(80, 0);
      expect(p.y - start[i]!.y, marks[i]).toBeCloseTo(40, 0);
    });
    await page.getByRole("button", { name: "Tutto" }).click();

    // A click selects a device: its resize handles and its cable pin appear.
    const camA = '[data-role="device-body"][data-device-id="cam-a"]';
    const camAt = await centreOf(page, camA);
    await page.mouse.click(camAt.x, camAt.y);
    await expect.poll(() => page.locator('[data-role="resize-handle"]').count()).toBe(3);
    await expect.poll(() => page.locator('[data-role="layout-port-pin"]').count()).toBe(1);
    await gap(page);

    // Dragging it changes the estimate; one Ctrl+Z restores both.
    const estimateBefore = await estimate(page);
    expect(estimateBefore).toContain("Lunghezza stimata");
    const startA = await deviceAt(page, "cam-a");
    await drag(page, camAt, { x: camAt.x - 120, y: camAt.y + 60 });
    await expect.poll(() => estimate(page)).not.toBe(estimateBefore);
    await gap(page);
    await page.keyboard.press("Control+z");
    await expect.poll(() => deviceAt(page, "cam-a")).toEqual(startA);
    await expect.poll(() => estimate(page)).toBe(estimateBefore);
    await gap(page);

    // A dragged rack takes its device; one Ctrl+Z brings both back.
    const rackBefore = (await state(page)).rack;
    const swBefore = await deviceAt(page, "sw-1");
    const rackAt = await centreOf(page, '[data-role="rack-body"]');
    await drag(page, rackAt, { x: rackAt.x - 100, y: rackAt.y - 30 });
    await expect.poll(async () => (await state(page)).rack).not.toEqual(rackBefore);
    expect(await deviceAt(page, "sw-1")).not.toEqual(swBefore);
    await gap(page);
    await page.keyboard.press("Control+z");
    await expect.poll(async () => (await state(page)).rack).toEqual(rackBefore);
    await expect.poll(() => deviceAt(page, "sw-1")).toEqual(swBefore);
    await gap(page);

    // In `route`, a double-click on the cable adds a vertex; dragging it lengthens the estimate;
    // one Ctrl+Z undoes the drag only.
    await page.getByTestId("tool-route").click();
    // The cable runs from pin (200, 200) to pin (700, 250).
    const onCable = await pageOf(page, { x: 470, y: 227 });
    await page.mouse.click(onCable.x, onCable.y);
    await gap(page);
    await page.mouse.dblclick(onCable.x, onCable.y);
    await expect.poll(async () => (await state(page)).route?.length ?? 0).toBe(3);
    const withVertex = await state(page);
    const straight = await estimate(page);
    await gap(page);
    const handle = await centreOf(page, '[data-role="layout-route-vertex-handle"]');
    await drag(page, handle, { x: handle.x, y: handle.y + 150 });
    await expect.poll(async () => (await state(page)).route?.[1]?.y ?? 0).toBeGreaterThan(withVertex.route![1]!.y + 50);
    const longer = await estimate(page);
    expect(parseFloat(longer.replace(/[^\d.]/g, ""))).toBeGreaterThan(parseFloat(straight.replace(/[^\d.]/g, "")));
    await gap(page);
    await page.keyboard.press("Control+z");
    await expect.poll(async () => (await state(page)).route).toEqual(withVertex.route);
    await page.getByTestId("tool-pan").click();
    await gap(page);

    // A device dropped from the list lands at the drop point.
    const dropAt = await pageOf(page, { x: 600, y: 420 });
    await dropDevice(page, "cam-c", dropAt);
    await expect.poll(async () => (await deviceAt(page, "cam-c")).drawing).toBe("plan-img");
    const dropped = await deviceAt(page, "cam-c");
    expect(dropped.x).toBeCloseTo(600, 0);
    expect(dropped.y).toBeCloseTo(420, 0);
    await page.mouse.click(camAt.x, camAt.y);
    await saveScreenshot(page, "floor-plan", { fullPage: false });
    expect(await planSvg(page).count()).toBe(1);
    expect(await page.locator('[data-role="minimap"]').count()).toBe(1);

    // Print readiness: the image drawing is ready; the one whose raster file is missing fails.
    await page.getByTestId("print-ready").click();
    await expect.poll(() => page.getByTestId("readiness").textContent()).toBe("ready");
    await page.getByTestId("drawing-missing").click();
    await page.getByTestId("print-ready").click();
    await expect.poll(() => page.getByTestId("readiness").textContent()).toContain('error: Impossibile caricare lo sfondo raster del disegno "Piano primo"');
    expect(errors).toEqual([]);
  });
});
