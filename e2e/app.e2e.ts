import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage, serveDist, type StaticServer } from "./harness";

describe("the web application in a browser", () => {
  let server: StaticServer;
  let browser: Browser;

  beforeAll(async () => {
    server = await serveDist();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it("starts under its policy as the web build, on any route", async () => {
    for (const route of ["", "projects/p-1"]) {
      const { page, errors } = await openPage(browser, server.url + route);
      await expect.poll(() => page.getByTestId("version").textContent()).toBe("1.2.4");
      expect(await page.getByTestId("runtime").textContent()).toBe("App web");
      expect(await page.evaluate(() => "__ZUNTA_DESKTOP__" in window)).toBe(false);
      expect(errors).toEqual([]);
      await page.close();
    }
  });

  it("applies the stored theme before the first paint", async () => {
    const { page } = await openPage(browser, server.url);
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("light");
    await page.evaluate(() => localStorage.setItem("av-schematic-theme", "dark"));
    await page.reload();
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBeNull();
    await page.close();
  });
});
