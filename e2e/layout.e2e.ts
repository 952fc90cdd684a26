// The floor plan's CAD tools in Chromium, on a build of the real page whose App is a harness
// (src/testing/LayoutProbeApp.tsx) over the real provider and stores: toolbar and inspector
// commands, each one undo step, settings kept across a reload, and an automatic cable route around
// a wall of an obstacle layer.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

interface PlanState {
  devices: { id: string; x: number; y: number; rotation: number; widthMm: number | null; heightMm: number | null }[];
  route: { x: number; y: number }[] | null;
}

const state = async (page: Page): Promise<PlanState> => JSON.parse((await page.getByTestId("plan-state").textContent()) ?? "null") as PlanState;
const device = (plan: PlanState, id: string) => plan.devices.find((entry) => entry.id === id)!;
const item = (page: Page, key: string) => page.locator(`[data-key="${key}"]`);

async function undoOnce(page: Page, before: PlanState): Promise<void> {
  await page.getByTestId("undo").click();
  await expect.poll(() => state(page)).toEqual(before);
}

describe("the floor plan's CAD tools in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/LayoutProbeApp.tsx"));

  it("aligns, duplicates, rotates, positions and sizes, each one undo step, and keeps its settings", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.getByTestId("cad-toolbar").waitFor();
    const start = await state(page);
    expect(device(start, "cam-c").x).toBe(400);

    await item(page, "device:cam-a").click();
    await item(page, "device:cam-c").click({ modifiers: ["Shift"] });
    await expect.poll(() => page.getByTestId("cad-selection-count").textContent()).toBe("2 selezionati");
    await page.getByTitle("Allinea a sinistra").click();
    await expect.poll(async () => device(await state(page), "cam-c").x).toBe(360);
    await saveScreenshot(page, "cad-tools");
    await undoOnce(page, start);

    await page.getByRole("button", { name: "⧉" }).click();
    await expect.poll(async () => (await state(page)).devices.length).toBe(5);
    await undoOnce(page, start);

    // Undoing the copies gave the view back its selected device alone: select both again.
    await item(page, "device:cam-a").click();
    await item(page, "device:cam-c").click({ modifiers: ["Shift"] });
    await page.getByRole("button", { name: "⟳ 90°" }).click();
    await expect.poll(async () => (await state(page)).devices.filter((entry) => entry.rotation === 90).map((entry) => entry.id)).toEqual(["cam-a", "cam-c"]);
    await undoOnce(page, start);

    await item(page, "device:cam-a").click();
    await expect.poll(() => page.getByTestId("cad-inspector-title").textContent()).toBe("Camera A · dispositivo");
    const x = page.getByTestId("cad-x");
    await expect.poll(() => x.inputValue()).toBe("720");
    // Escape drops a typed value.
    await x.fill("999");
    await x.press("Escape");
    await expect.poll(() => x.inputValue()).toBe("720");
    await page.getByTestId("plan-state").click();
    expect(await state(page)).toEqual(start);

    await x.fill("1250,5");
    await x.press("Enter");
    await expect.poll(async () => device(await state(page), "cam-a").x).toBe(625.25);
    await undoOnce(page, start);

    await page.getByTestId("cad-lock").check();
    const width = page.getByTestId("cad-width");
    await width.fill("240");
    await width.press("Enter");
    await expect.poll(async () => {
      const { widthMm, heightMm } = device(await state(page), "cam-a");
      return [widthMm, heightMm];
    }).toEqual([240, 160]);
    await undoOnce(page, start);

    await page.getByTestId("cad-grid-step").selectOption("500");
    await page.getByTestId("cad-snapGrid").click();
    await page.getByTestId("cad-snapIntersections").click();
    await page.reload();
    await page.getByTestId("cad-toolbar").waitFor();
    expect(await page.getByTestId("cad-grid-step").inputValue()).toBe("500");
    expect(await page.getByTestId("cad-snapGrid").getAttribute("aria-pressed")).toBe("false");
    expect(await page.getByTestId("cad-snapIntersections").getAttribute("aria-pressed")).toBe("false");
    expect(await page.getByTestId("cad-snapEnabled").getAttribute("aria-pressed")).toBe("true");
    expect(errors).toEqual([]);
  });

  it("routes a cable around a wall of an obstacle layer and stores the route", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.getByTestId("cad-toolbar").waitFor();
    expect((await state(page)).route).toBeNull();
    await page.getByTestId("cable-cbl-1").click();
    await expect.poll(() => page.getByTestId("cable-selected").textContent()).toBe("C-1");
    await page.getByRole("button", { name: "🪄 Traccia automaticamente" }).click();
    await expect.poll(async () => (await state(page)).route?.length ?? 0).toBeGreaterThan(2);
    const { route } = await state(page);
    await saveScreenshot(page, "plan-route");
    // The wall runs at x 500 from y 60 to 440: the route passes it at an end (its border may be followed).
    const crossing = route!.find((point, i) => i > 0 && (route![i - 1]!.x - 500) * (point.x - 500) <= 0 && point.y === route![i - 1]!.y);
    expect(crossing && (crossing.y <= 60 || crossing.y >= 440)).toBe(true);
    expect(route![0]).toEqual({ x: 360, y: 250 });
    expect(route!.at(-1)).toEqual({ x: 820, y: 220 });
    expect(await page.getByTestId("cable-estimate").textContent()).toMatch(/^Lunghezza stimata: \d+,\d m$/);
    await saveScreenshot(page, "plan-route");
    expect(errors).toEqual([]);
  });
});
