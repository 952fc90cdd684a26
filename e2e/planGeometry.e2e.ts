// The floor-plan canvas's vector geometry in Chromium, against a stand-in whose DWG engine is the
// tests' script: a build of the real page whose App is a probe (src/testing/PlanGeometryProbeApp.tsx)
// signs in, links its project to the cloud and imports a generated DXF, whose entities travel in a
// geometry file the canvas loads and hands to its render worker. A clicked wall is reported and
// drawn selected (#fbbf24); an area dragged right to left takes more than the same one left to
// right; print readiness resolves; a drawing whose geometry file cannot be had says so; a DWG shows
// its conversion.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { newUser, PASSWORD, startServer, type OwnServer, type User } from "../backend/tests/integration/harness";
import { dxfText } from "../src/drawing/testing/dxfText";
import type { VectorEntity } from "../src/drawing/types";
import { settingsPath } from "../vite.config";
import { appReplacedBy, fileTransfer, launchBrowser, rootDir, saveScreenshot, serveBuild, type StaticServer } from "./harness";
import { drag, pageOf, type Point } from "./planCanvasSteps";

const ENGINE = join(rootDir, "backend/tests/dwg-engine");

// Outer walls, a wall with a door gap, furniture and a room name.
const PLAN = dxfText({
  layers: [{ name: "MURI" }, { name: "ARREDI" }, { name: "TESTI" }],
  entities: [
    { type: "LWPOLYLINE", layer: "MURI", points: [[0, 0], [1000, 0], [1000, 600], [0, 600]], closed: true },
    { type: "LINE", layer: "MURI", from: [500, 0], to: [500, 250] },
    { type: "LINE", layer: "MURI", from: [500, 350], to: [500, 600] },
    { type: "CIRCLE", layer: "ARREDI", center: [250, 300], r: 60 },
    { type: "LINE", layer: "ARREDI", from: [650, 150], to: [850, 150] },
    { type: "LINE", layer: "ARREDI", from: [650, 200], to: [850, 200] },
    { type: "TEXT", layer: "TESTI", at: [120, 520], text: "Sala riunioni", height: 30 },
  ],
});

let engine: OwnServer;
let user: User;
let site: StaticServer;
let browser: Browser;
let settingsDir: string;

async function drop(page: Page, name: string, text: string): Promise<void> {
  const transfer = await fileTransfer(page, name, text);
  await page.getByTestId("drop-zone").dispatchEvent("drop", { dataTransfer: transfer });
  await transfer.dispose();
}

async function ready(page: Page): Promise<string> {
  await page.getByTestId("print-ready").click();
  await page.getByTestId("readiness").filter({ hasNotText: "…" }).filter({ hasText: /./ }).waitFor();
  return (await page.getByTestId("readiness").textContent()) ?? "";
}

/** The colours of the bitmap's pixels within `radius` of a drawing point. */
async function bitmapAround(page: Page, p: Point, radius: number): Promise<[number, number, number][]> {
  return page.locator("[data-pdf-cad-canvas]").evaluate(
    (canvas: HTMLCanvasElement, { p, radius }) => {
      const box = canvas.parentElement!;
      const region = ["x", "y", "width", "height"].map((name) => Number(box.getAttribute(name)));
      const k = canvas.width / region[2]!;
      const cx = Math.round((p.x - region[0]!) * k);
      const cy = Math.round((p.y - region[1]!) * k);
      const data = canvas.getContext("2d")!.getImageData(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1).data;
      const out: [number, number, number][] = [];
      for (let i = 0; i < data.length; i += 4) if (data[i + 3]! > 0) out.push([data[i]!, data[i + 1]!, data[i + 2]!]);
      return out;
    },
    { p, radius },
  );
}

beforeAll(async () => {
  engine = await startServer({ dwgConverter: { command: [ENGINE] } });
  user = await newUser("plan-geometry", engine);
  settingsDir = mkdtempSync(join(tmpdir(), "zunta-e2e-settings-"));
  const settings = {
    ...JSON.parse(readFileSync(settingsPath(), "utf8")),
    backendUrl: engine.apiUrl,
    backendPublishableKey: engine.settings.publishableKey,
    fileServiceUrl: engine.fileUrl,
    storageUrl: engine.fileUrl,
  };
  const file = join(settingsDir, "build.json");
  writeFileSync(file, JSON.stringify(settings));
  const previous = process.env.ZUNTA_SETTINGS;
  process.env.ZUNTA_SETTINGS = file;
  try {
    site = await serveBuild({ root: rootDir, configFile: join(rootDir, "vite.config.ts"), plugins: [appReplacedBy("src/testing/PlanGeometryProbeApp.tsx")] });
  } finally {
    if (previous === undefined) delete process.env.ZUNTA_SETTINGS;
    else process.env.ZUNTA_SETTINGS = previous;
  }
  browser = await launchBrowser();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await engine?.stop();
  if (settingsDir) rmSync(settingsDir, { recursive: true, force: true });
});

describe("the floor-plan canvas's vector geometry", () => {
  it("picks a wall by a click, selects more crossing than inside a window, is ready for print, and shows the geometry and DWG states", async () => {
    const page = await browser.newPage({ viewport: { width: 1200, height: 860 } });
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    const workers: string[] = [];
    page.on("worker", (worker) => workers.push(worker.url()));
    await page.goto(site.url);
    await page.getByTestId("email").fill(user.email);
    await page.getByTestId("password").fill(PASSWORD);
    await page.getByTestId("sign-in").click();
    await page.getByTestId("link-cloud").click();
    await page.getByTestId("cloud").filter({ hasText: "collegato" }).waitFor();

    // The DXF: its entities in a geometry file, loaded by the canvas and drawn by its worker.
    await drop(page, "pianta.dxf", PLAN);
    await page.locator("[data-pdf-cad-canvas]").waitFor();
    expect(await ready(page)).toBe("ready");
    expect(workers.some((url) => /geometryRenderWorker/.test(url))).toBe(true);
    const entities = (await page.evaluate(() => (window as unknown as { __planGeometry?: () => unknown }).__planGeometry?.() ?? null)) as VectorEntity[] | null;
    expect(entities).not.toBeNull();
    const walls = entities!.flatMap((entity, index) => (entity.kind === "line" && entity.layer === "MURI" ? [{ entity, index }] : []));
    expect(walls).toHaveLength(2);

    // A click on the upper inner wall: reported, and drawn in the selection colour.
    const wall = walls.find(({ entity }) => entity.kind === "line" && Math.min(entity.y1, entity.y2) < 100)!;
    const line = wall.entity;
    const middle = { x: (line.x1 + line.x2) / 2, y: (line.y1 + line.y2) / 2 };
    const at = await pageOf(page, middle);
    await page.mouse.click(at.x + 2, at.y);
    await page.getByTestId("pick-report").filter({ hasText: `click: ${wall.index}` }).waitFor();
    expect(await ready(page)).toBe("ready");
    await expect.poll(async () => (await bitmapAround(page, middle, 3)).some(([r, g, b]) => Math.abs(r - 0xfb) < 12 && Math.abs(g - 0xbf) < 12 && Math.abs(b - 0x24) < 12)).toBe(true);
    await saveScreenshot(page, "floor-plan-geometry");

    // One rectangle round the furniture's two lines and over the outer wall: inside a window only
    // the two lines; crossing from right to left, the wall too.
    const furniture = entities!.flatMap((entity) => (entity.kind === "line" && entity.layer === "ARREDI" ? [entity] : []));
    const outer = entities!.find((entity) => entity.kind === "polyline")!;
    expect(furniture).toHaveLength(2);
    const xs = furniture.flatMap((entity) => [entity.x1, entity.x2]);
    const ys = furniture.flatMap((entity) => [entity.y1, entity.y2]);
    const right = Math.max(...(outer.kind === "polyline" ? outer.points.map((p) => p.x) : [0]));
    const from = await pageOf(page, { x: Math.min(...xs) - 20, y: Math.min(...ys) - 20 });
    const to = await pageOf(page, { x: right + 10, y: Math.max(...ys) + 20 });
    await drag(page, from, to);
    await page.getByTestId("pick-report").filter({ hasText: "area:" }).waitFor();
    const inside = Number(/area: (\d+)/.exec((await page.getByTestId("pick-report").textContent()) ?? "")![1]);
    await page.mouse.click(10, 10);
    await drag(page, to, from);
    await expect.poll(async () => (await page.getByTestId("pick-report").textContent()) ?? "").not.toBe(`area: ${inside}`);
    const crossing = Number(/area: (\d+)/.exec((await page.getByTestId("pick-report").textContent()) ?? "")![1]);
    expect(inside).toBeGreaterThan(0);
    expect(crossing).toBeGreaterThan(inside);

    // A drawing whose geometry file cannot be had: said in amber, and nothing to wait for.
    await page.getByTestId("add-offline").click();
    await page.getByTestId("plan-geometry-offline").filter({ hasText: "Geometria non disponibile offline" }).waitFor();
    expect(await ready(page)).toBe("ready");

    // A DWG while the stand-in converts it.
    const converted = dxfText({ layers: [{ name: "MURI" }], entities: [{ type: "LINE", layer: "MURI", from: [0, 0], to: [10, 5] }] });
    await drop(page, "pianta.dwg", `AC1032\nWAIT 3\n${converted}`);
    await page.getByTestId("plan-dwg-conversion").filter({ hasText: "File DWG in conversione — anteprima a breve" }).waitFor();
    expect(errors).toEqual([]);
  }, 180_000);
});
