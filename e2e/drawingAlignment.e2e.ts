// The revision alignment wizard in Chromium, on a build of the real page whose App is a probe
// (src/testing/AlignmentProbeApp.tsx) over the real provider, stores and floor-plan canvas: the new
// revision is the old plan at half the size shifted by (50, 25). The wizard picks A, B on the old
// drawing and A′, B′ on the new one with the mouse, adds a check point, previews and applies; the
// project's undo brings devices, cable, zone, floor, shared route and junction back, redo moves them again.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";
import { pageOf, planView, type Point } from "./planCanvasSteps";

interface ProbeState {
  applied: string | null;
  devices: { id: string; drawing: string | null; x: number; y: number; rotation: number | null; floor: string | null }[];
  route: Point[] | null;
  zone: { drawing: string; first: Point }[];
  floor: { drawing: string; first: Point }[];
  shared: { drawing: string; first: Point }[];
  junction: Point[];
}

const state = async (page: Page): Promise<ProbeState> => JSON.parse((await page.getByTestId("alignment-state").textContent()) ?? "null") as ProbeState;

/** Clicks a drawing point on the wizard's canvas, once the canvas shows the drawing named. */
async function pickAt(page: Page, drawingName: string, p: Point): Promise<void> {
  await expect.poll(async () => (await page.getByTestId("alignment-canvas").getAttribute("data-shows")) ?? "").toBe(drawingName);
  // The view fits the drawing when it is shown: wait until it stops changing.
  let last = "";
  await expect.poll(async () => {
    const now = JSON.stringify(await planView(page));
    const settled = now === last;
    last = now;
    return settled;
  }).toBe(true);
  const at = await pageOf(page, p);
  await page.mouse.click(at.x, at.y);
}

const near = (actual: Point | null | undefined, expected: Point, within = 1.5) => {
  expect(actual).toBeTruthy();
  expect(Math.abs(actual!.x - expected.x), `x ${actual!.x} vs ${expected.x}`).toBeLessThanOrEqual(within);
  expect(Math.abs(actual!.y - expected.y), `y ${actual!.y} vs ${expected.y}`).toBeLessThanOrEqual(within);
};

describe("the revision alignment wizard in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/AlignmentProbeApp.tsx"));

  it("picks two pairs of points with the mouse, previews, applies, and is undone and redone as one project step", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.getByTestId("open-wizard").click();
    const before = await state(page);

    await page.getByRole("combobox").selectOption({ label: "Piano terra rev B" });
    await page.getByRole("button", { name: "Avanti — scegli i punti di riferimento" }).click();
    // The outer walls' top corners: (40, 40) and (960, 40) on the old plan, (70, 45) and (530, 45) on the new.
    await pickAt(page, "Piano terra rev A", { x: 40, y: 40 });
    await pickAt(page, "Piano terra rev A", { x: 960, y: 40 });
    await expect.poll(() => page.getByTestId("points-old").textContent()).toBe("A ✓ B ✓");
    await pickAt(page, "Piano terra rev B", { x: 70, y: 45 });
    await pickAt(page, "Piano terra rev B", { x: 530, y: 45 });
    await expect.poll(() => page.getByTestId("points-new").textContent()).toBe("A' ✓ B' ✓");
    // The column as a check point: (740, 300) on the old plan is (420, 175) on the new.
    await page.getByLabel("Aggiungi punto di verifica C (facoltativo)").check();
    await pickAt(page, "Piano terra rev A", { x: 740, y: 300 });
    await pickAt(page, "Piano terra rev B", { x: 420, y: 175 });
    await page.getByRole("button", { name: "Calcola trasformazione →" }).click();

    expect(Number((await page.getByTestId("alignment-scale").textContent())!.replace("×", ""))).toBeCloseTo(0.5, 2);
    expect(Math.abs(Number((await page.getByTestId("alignment-rotation").textContent())!.replace("°", "")) % 360)).toBeLessThan(0.5);
    expect(await page.getByTestId("alignment-check").textContent()).toMatch(/^\d+\.\d px$/);
    await page.getByRole("button", { name: "Anteprima" }).click();
    await expect.poll(() => page.getByTestId("alignment-moved").textContent()).toBe("2 dispositivi1 zona1 giunzione2 percorsi1 traccia piano");
    await expect.poll(() => page.locator('[data-testid="alignment-canvas"] [stroke="#818cf8"]').count()).toBeGreaterThan(0);
    await saveScreenshot(page, "drawing-alignment", { fullPage: false });

    await page.getByRole("button", { name: "Applica allineamento" }).click();
    await expect.poll(async () => (await state(page)).applied).toBe("rev-b");
    const after = await state(page);
    const cam = after.devices.find((entry) => entry.id === "cam-a")!;
    expect([cam.drawing, cam.rotation, cam.floor]).toEqual(["rev-b", 90, "fl-1"]);
    near(cam, { x: 150, y: 125 });
    near(after.devices.find((entry) => entry.id === "cam-b"), { x: 400, y: 225 });
    near(after.route?.[1], { x: 150, y: 225 });
    expect([after.zone[0]!.drawing, after.floor[0]!.drawing, after.shared[0]!.drawing]).toEqual(["rev-b", "rev-b", "rev-b"]);
    near(after.zone[0]!.first, { x: 80, y: 55 });
    near(after.floor[0]!.first, { x: 70, y: 45 });
    near(after.shared[0]!.first, { x: 100, y: 275 });
    near(after.junction[0], { x: 420, y: 175 });

    await page.keyboard.press("Control+z");
    await expect.poll(async () => ({ ...(await state(page)), applied: null })).toEqual({ ...before, applied: null });
    await page.keyboard.press("Control+Shift+z");
    await expect.poll(async () => (await state(page)).devices).toEqual(after.devices);
    expect(await state(page)).toEqual(after);
    expect(errors).toEqual([]);
  });
});
