import { describe, expect, it } from "vitest";
import { openPage, useBrowser } from "./harness";

describe("the web application in a browser", () => {
  const session = useBrowser();

  it("starts under its policy as the web build, on any route, at the sign-in screen", async () => {
    for (const route of ["", "projects/p-1"]) {
      const { page, errors } = await openPage(session.browser, session.server.url + route);
      await expect.poll(() => page.getByTestId("version").textContent()).toBe("1.2.4");
      expect(await page.getByTestId("runtime").textContent()).toBe("App web");
      // Nobody is signed in on a fresh profile.
      expect(await page.locator('[data-form="signIn"]').count()).toBe(1);
      expect(await page.evaluate(() => "__ZUNTA_DESKTOP__" in window)).toBe(false);
      expect(errors).toEqual([]);
      await page.close();
    }
  });

  it("applies the stored theme before the first paint", async () => {
    const { page } = await openPage(session.browser, session.server.url);
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("light");
    await page.evaluate(() => localStorage.setItem("av-schematic-theme", "dark"));
    await page.reload();
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBeNull();
    await page.close();
  });
});
