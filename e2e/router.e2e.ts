// The cable router in Chromium: a generated schematic is laid out in the layout worker (named for
// the interface language, as every worker of the page) and on the page, and both drawings agree.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { RouterProbeReport } from "./fixtures/router/page";
import { openPage, rootDir, serveBuild, useBrowser } from "./harness";

const probe = (page: Page) =>
  page.evaluate(() => (globalThis as unknown as { routerProbe(): Promise<RouterProbeReport> }).routerProbe());

describe("the cable router in a browser", () => {
  const session = useBrowser(() => serveBuild({ configFile: fileURLToPath(new URL("./fixtures/router/vite.config.ts", import.meta.url)) }));

  it.each([
    ["it", "zunta-lang:it"],
    ["de", "zunta-lang:de"],
  ])("lays out in its worker, in %s, what the page lays out itself", async (language, name) => {
    const { page, errors } = await openPage(session.browser, session.server.url, {
      prepare: async (p) => {
        await p.addInitScript((id) => localStorage.setItem("zunta-language", id), language);
      },
    });
    await page.waitForFunction(() => "routerProbe" in globalThis);
    const report = await probe(page);
    console.log(JSON.stringify({ ...report, workers: report.workers.length, fellBack: report.fellBack.length }));
    expect(report.routes).toBeGreaterThan(report.cables * 0.9);
    expect(report.fellBack).toEqual([]);
    expect(report.workers.length).toBe(3);
    for (const worker of report.workers) {
      expect(worker.name).toBe(name);
      expect(worker.url).toMatch(/\/assets\/cableLayoutWorker-[\w-]+\.js$/);
    }
    expect(report).toMatchObject({ sameInWorker: true, sameInExport: true, sameOnCanvas: true, canvasUsesWorker: true, progress: report.cables });
    expect(errors).toEqual([]);
    const artifacts = join(rootDir, "test-artifacts");
    await mkdir(artifacts, { recursive: true });
    await page.setViewportSize({ width: 1400, height: 880 });
    await page.screenshot({ path: join(artifacts, `router-${language}.png`) });
    await page.close();
  });
});
