// The drawing editor in Chromium (BenchApp.tsx): a port dragged on a type with 96 ports and 400 more
// elements, in ms per move until painted, against drawing that drawing once with the renderer; a
// port shape layer dragged with 5,000 custom types in the library and the drawing editor beneath,
// against the same override write plus the face drawn alone. Baselines run in the same page and
// the same run; the goals are RESULT lines at the end (see ./run).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { appReplacedBy, launchBrowser, rootDir, serveBuild, type StaticServer } from "../../e2e/harness";
import type { EditorBench } from "./BenchApp";

let server: StaticServer;
let browser: Browser;
let page: Page;

const call = <K extends keyof EditorBench>(name: K, ...args: Parameters<EditorBench[K]>) =>
  (console.log(`[bench:drawing-editor] ${name}`), page).evaluate(
    ([method, given]) => (window as unknown as { __editorBench: Record<string, (...a: unknown[]) => Promise<number>> }).__editorBench[method as string]!(...(given as unknown[])),
    [name, args] as const,
  );

const ms = (value: number) => `${value.toFixed(2)}ms`;
const verdict = (ok: boolean) => (ok ? "met" : "short");

beforeAll(async () => {
  server = await serveBuild({ root: rootDir, configFile: `${rootDir}/vite.config.ts`, logLevel: "error", plugins: [appReplacedBy("bench/drawing-editor/BenchApp.tsx")] });
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1500, height: 950 } });
  page.on("pageerror", (error) => console.error("[bench:drawing-editor] page error:", error.message));
  await page.goto(server.url);
  await page.getByTestId("editor-bench").waitFor();
  await page.locator('[data-role="drawing-editor"]').waitFor();
  await page.locator('[data-role="drawing-editor-canvas"]').waitFor();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("drags a port and a port shape layer within their goals", async () => {
  // Warm-up, then the measured runs alternating with their baselines.
  await call("drawOnce", 3);
  await call("dragPort", 10);
  const drawn: number[] = [];
  const dragged: number[] = [];
  for (let round = 0; round < 3; round += 1) {
    drawn.push(await call("drawOnce", 10));
    dragged.push(await call("dragPort", 40));
  }
  console.log(`[bench:drawing-editor] port drag ${Math.min(...dragged).toFixed(2)}ms, drawn once ${Math.min(...drawn).toFixed(2)}ms`);
  const faces: number[] = [];
  const layers: number[] = [];
  await call("writeAndDrawFace", 5);
  for (let round = 0; round < 3; round += 1) {
    faces.push(await call("writeAndDrawFace", 20));
    layers.push(await call("dragLayer", 40));
  }
  const best = (values: number[]) => Math.min(...values);
  const portRatio = best(dragged) / best(drawn);
  const layerRatio = best(layers) / best(faces);
  console.log(
    [
      `[bench:drawing-editor] machine: ${cpus().length} processors, load average ${loadavg()[0]!.toFixed(1)}`,
      `  port drag ${ms(best(dragged))} per move; drawing drawn once ${ms(best(drawn))}`,
      `  shape layer drag ${ms(best(layers))} per move; override write and face alone ${ms(best(faces))}`,
    ].join("\n"),
  );
  const lines = [
    `RESULT port-drag-vs-draw-once ${portRatio.toFixed(2)} 0.5 ${verdict(portRatio <= 0.5)}`,
    `RESULT shape-layer-drag-vs-write-and-face ${layerRatio.toFixed(2)} 1.5 ${verdict(layerRatio <= 1.5)}`,
  ];
  if (process.env.ZUNTA_BENCH_RESULTS) writeFileSync(process.env.ZUNTA_BENCH_RESULTS, lines.join("\n") + "\n");
  else console.log(lines.join("\n"));
}, 1_800_000);
