// The "Testi" control in Chromium, on a build of the real page whose App is a probe
// (src/testing/ViewLabelsProbeApp.tsx) that opens the stored full-bundle fixture inside the project
// provider and mounts the control in a toolbar (rack texts) and in a tool rail (device layout
// texts). Keeps test-artifacts/view-labels.png with the control open.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

const typography = (page: Page) => page.evaluate(() => (window as unknown as { __zuntaViewLabelsProbe: { typography(): unknown } }).__zuntaViewLabelsProbe.typography());

const control = (page: Page, view: string) => page.locator(`[data-role="text-settings"][data-view="${view}"]`);
const button = (page: Page, view: string) => control(page, view).locator('[data-role="text-settings-button"]');
const popover = (page: Page, view: string) => control(page, view).getByRole("dialog", { name: "Testi" });
const role = (page: Page, view: string, key: string) => popover(page, view).locator(`[data-text-role="${key}"]`);
const size = (page: Page, view: string, key: string) => role(page, view, key).locator('[data-role="text-role-size"]');

async function typeInto(field: Locator, text: string): Promise<void> {
  await field.click();
  await field.press("ControlOrMeta+a");
  await field.pressSequentially(text);
}

describe("the Testi control in the browser", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/ViewLabelsProbeApp.tsx"));

  it("sets sizes and colours of a view in the project's title block, and resets them", async () => {
    const { page, errors } = await openPage(session.browser, session.server.url);
    await page.setViewportSize({ width: 1100, height: 640 });
    await button(page, "rack").waitFor();
    expect(await button(page, "rack").getAttribute("data-highlighted")).toBe("false");
    expect(await button(page, "rack").textContent()).toBe("Testi");

    await button(page, "rack").click();
    await popover(page, "rack").waitFor();
    expect(await popover(page, "rack").locator("[data-text-role]").evaluateAll((blocks) => blocks.map((block) => block.getAttribute("data-text-role")))).toEqual([
      "deviceLabel",
      "containerContents",
      "unitNumber",
    ]);

    // A comma reads as the decimal sign; Enter applies the typed text through the normalisation.
    const deviceLabel = size(page, "rack", "deviceLabel");
    await typeInto(deviceLabel, "9,3");
    expect(await deviceLabel.inputValue()).toBe("9,3");
    await deviceLabel.press("Enter");
    expect(await deviceLabel.inputValue()).toBe("9,5");
    await expect.poll(() => typography(page)).toEqual({ schematic: { size: 12 }, rack: { deviceLabel: { size: 9.5 } } });
    expect(await button(page, "rack").getAttribute("data-highlighted")).toBe("true");

    // Inside the limits a value applies while typing; outside them it waits for leaving the field.
    const unitNumber = size(page, "rack", "unitNumber");
    await typeInto(unitNumber, "1");
    expect(await typography(page)).toEqual({ schematic: { size: 12 }, rack: { deviceLabel: { size: 9.5 } } });
    await unitNumber.pressSequentially("4");
    await expect.poll(() => typography(page)).toMatchObject({ rack: { unitNumber: { size: 14 } } });
    expect(await unitNumber.evaluate((field) => field === document.activeElement)).toBe(true);
    await typeInto(unitNumber, "99");
    await unitNumber.press("Tab");
    expect(await unitNumber.inputValue()).toBe("18");
    await expect.poll(() => typography(page)).toMatchObject({ rack: { unitNumber: { size: 18 } } });

    // "↺" resets its own role only.
    const deviceLabelReset = role(page, "rack", "deviceLabel").locator('[data-role="text-role-reset"]');
    await deviceLabelReset.click();
    expect(await deviceLabel.inputValue()).toBe("11");
    expect(await deviceLabelReset.isDisabled()).toBe(true);
    await expect.poll(() => typography(page)).toEqual({ schematic: { size: 12 }, rack: { unitNumber: { size: 18 } } });

    // A picked colour is stored (the picker itself answers lower case; upper case from elsewhere is
    // lowered by the normalisation); "Auto" then becomes a button that removes it.
    const containers = role(page, "rack", "containerContents");
    await containers.locator('[data-role="text-role-color"]').fill("#abcdef");
    await expect.poll(() => typography(page)).toMatchObject({ rack: { containerContents: { color: "#abcdef" } } });
    const auto = containers.getByRole("button", { name: "Auto" });
    expect(await auto.getAttribute("title")).toBe("Torna al colore automatico");
    await auto.click();
    await expect.poll(() => typography(page)).toEqual({ schematic: { size: 12 }, rack: { unitNumber: { size: 18 } } });
    expect(await containers.getByRole("button", { name: "Auto" }).count()).toBe(0);

    // "Ripristina tutto" removes the view's entry; another view's entry stays.
    await containers.locator('[data-role="text-role-color"]').fill("#1d4ed8");
    await popover(page, "rack").getByRole("button", { name: "Ripristina tutto" }).click();
    await expect.poll(() => typography(page)).toEqual({ schematic: { size: 12 } });
    expect(await popover(page, "rack").getByRole("button", { name: "Ripristina tutto" }).isDisabled()).toBe(true);
    expect(await button(page, "rack").getAttribute("data-highlighted")).toBe("true");
    await page.keyboard.press("Escape");
    expect(await popover(page, "rack").count()).toBe(0);
    expect(await button(page, "rack").getAttribute("data-highlighted")).toBe("false");

    // The rail form opens its popover to the left of the rail, over the content.
    await button(page, "deviceLayout").click();
    await popover(page, "deviceLayout").waitFor();
    const floorName = size(page, "deviceLayout", "floorName");
    await typeInto(floorName, "16");
    await floorName.press("Enter");
    await role(page, "deviceLayout", "junctionName").locator('[data-role="text-role-color"]').fill("#b45309");
    await expect.poll(() => typography(page)).toEqual({ schematic: { size: 12 }, deviceLayout: { floorName: { size: 16 }, junctionName: { color: "#b45309" } } });
    const rail = await button(page, "deviceLayout").boundingBox();
    const box = await popover(page, "deviceLayout").boundingBox();
    expect(box!.x + box!.width).toBeLessThanOrEqual(rail!.x);
    expect(box!.y).toBeGreaterThanOrEqual(0);
    expect(box!.y + box!.height).toBeLessThanOrEqual(640);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await saveScreenshot(page, "view-labels", { fullPage: false });

    // The edits are the project's: saved with it and there again after a reload.
    await page.locator('[data-testid="saved"][data-saved="true"]').waitFor();
    await page.reload();
    await button(page, "deviceLayout").waitFor();
    expect(await button(page, "deviceLayout").getAttribute("data-highlighted")).toBe("true");
    expect(await typography(page)).toEqual({ schematic: { size: 12 }, deviceLayout: { floorName: { size: 16 }, junctionName: { color: "#b45309" } } });
    expect(errors).toEqual([]);
    await page.close();
  });

  it("disables every control of a read-only opening", async () => {
    const { page, errors } = await openPage(session.browser, `${session.server.url}?readonly`);
    // Per role: reset, size and colour; then "Ripristina tutto".
    for (const [view, count] of [["rack", 3 * 3 + 1], ["deviceLayout", 5 * 3 + 1]] as const) {
      await button(page, view).click();
      await popover(page, view).waitFor();
      const controls = popover(page, view).locator("button, input");
      const states = await controls.evaluateAll((elements) => elements.map((element) => (element as HTMLButtonElement | HTMLInputElement).disabled));
      expect(states).toEqual(Array(count).fill(true));
    }
    expect(await typography(page)).toEqual({ schematic: { size: 12 } });
    expect(errors).toEqual([]);
    await page.close();
  });
});
