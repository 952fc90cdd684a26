// PDF, SVG and raster image import in Chromium, through a build of the real page whose App is a
// probe (src/testing/DrawingFilesProbeApp.tsx): a generated two-page PDF through the page dialog
// (pdf.js in its worker, its data from our own files under the page's policy), then replacing a
// drawing with one page; an SVG with labelled groups; PNGs over and under the raster limit; and, as
// the desktop build with a command double answering the shell's own frame, the DWG dialog.
import { encode } from "fast-png";
import { PDFDocument, rgb, StandardFonts } from "pdf-lib";
import type { Page, Request } from "playwright-core";
import { describe, expect, it } from "vitest";
import { saveScreenshot, serveAppReplacedBy, useBrowser } from "./harness";

async function twoPagePdf(second: [number, number] = [595, 842]): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const [label, size] of [["Piano terra", [595, 842]], ["Primo piano", second]] as const) {
    const page = doc.addPage([...size]);
    page.drawRectangle({ x: 50, y: 50, width: size[0] - 100, height: size[1] - 100, borderColor: rgb(0, 0, 0), borderWidth: 2 });
    page.drawText(label, { x: 80, y: 760, size: 24, font });
  }
  return doc.save();
}

function png(width: number, height: number): Uint8Array {
  const data = new Uint8Array(width * height);
  for (let y = 0; y < height; y += 50) data.fill(255, y * width, y * width + width);
  return encode({ width, height, data, channels: 1, depth: 8 });
}

const SVG = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" viewBox="0 0 100 50" width="200mm" height="100mm">
  <g inkscape:label="Plan"><rect x="0" y="0" width="100" height="50"/>
    <g id="Walls"><path d="M0 0 L100 0 L100 50 Z"/></g>
    <g inkscape:label="Doors"><path d="M10 50 A10 10 0 0 1 20 40"/></g>
  </g>
  <script>window.hacked = true</script>
  <circle cx="50" cy="25" r="5"/>
</svg>`;

async function drop(page: Page, name: string, type: string, bytes: Uint8Array | string): Promise<void> {
  const base64 = Buffer.from(typeof bytes === "string" ? new TextEncoder().encode(bytes) : bytes).toString("base64");
  const transfer = await page.evaluateHandle(
    ({ name, type, base64 }) => {
      const binary = atob(base64);
      const data = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i += 1) data[i] = binary.charCodeAt(i);
      const transfer = new DataTransfer();
      transfer.items.add(new File([data], name, { type }));
      return transfer;
    },
    { name, type, base64 },
  );
  await page.getByTestId("drop-zone").dispatchEvent("drop", { dataTransfer: transfer });
  await transfer.dispose();
}

const row = (page: Page, name: string) => page.locator(`[data-testid="drawing"][data-name="${name}"]`);
const text = async (page: Page, name: string, field: string) => (await row(page, name).getByTestId(field).textContent()) ?? "";
const size = (shown: string) => shown.match(/(\d+) × (\d+)/)!.slice(1).map(Number);

describe("PDF, SVG and raster import in the page", () => {
  const session = useBrowser(() => serveAppReplacedBy("src/testing/DrawingFilesProbeApp.tsx"));

  it("imports PDF pages through the dialog, an SVG's layers and images within the limit", async () => {
    const page = await session.browser.newPage({ viewport: { width: 1100, height: 900 } });
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
    const workers: string[] = [];
    page.on("worker", (worker) => workers.push(worker.url()));
    const fetched: string[] = [];
    page.on("requestfinished", (request) => fetched.push(new URL(request.url()).pathname));
    page.on("requestfailed", (request) => errors.push(`failed: ${request.url()}`));
    await page.goto(session.server.url);
    await page.getByTestId("drop-zone").waitFor();

    await drop(page, "plan.pdf", "application/pdf", await twoPagePdf());
    const dialog = page.getByTestId("pdf-page-dialog");
    await dialog.getByTestId("pdf-page").nth(1).waitFor();
    expect(await dialog.getByRole("heading").textContent()).toBe("Importa da PDF — plan.pdf");
    expect(await dialog.getByTestId("pdf-dialog-action").textContent()).toBe("Importa 2 pagine");
    await saveScreenshot(page, "drawing-import-pdf");
    await dialog.getByTestId("pdf-dialog-action").click();
    await row(page, "plan.pdf — pagina 2").waitFor({ timeout: 30_000 });
    await dialog.waitFor({ state: "detached" });
    for (const name of ["plan.pdf — pagina 1", "plan.pdf — pagina 2"]) {
      await row(page, name).getByTestId("drawing-raster").filter({ hasText: /image\/jpeg \d+ × \d+/ }).waitFor();
      const [width, height] = size(await text(page, name, "drawing-raster"));
      expect(Math.abs(width! - 4239)).toBeLessThanOrEqual(1);
      expect(Math.abs(height! - 6000)).toBeLessThanOrEqual(1);
      expect(await text(page, name, "drawing-type")).toBe("pdf");
    }
    expect(workers.some((url) => /pdf\.worker/.test(url))).toBe(true);
    // The page's Helvetica is a standard font: its data came from our own folder.
    expect(fetched.filter((path) => path.startsWith("/pdfjs/standard_fonts/")).length).toBeGreaterThan(0);

    // Replace mode: the first page alone is chosen, a click moves the choice, and that page (landscape
    // here) replaces the first drawing's file; the drawing keeps its name.
    await page.getByTestId("replace-mode").check();
    await drop(page, "nuovo.pdf", "application/pdf", await twoPagePdf([842, 595]));
    await dialog.getByTestId("pdf-page").nth(1).waitFor();
    expect(await dialog.getByTestId("pdf-dialog-action").textContent()).toBe("Sostituisci con questa pagina");
    await dialog.getByTestId("pdf-page").nth(1).click();
    expect(await dialog.locator('[data-testid="pdf-page"][aria-pressed="true"]').getAttribute("data-page")).toBe("2");
    await dialog.getByTestId("pdf-dialog-action").click();
    await row(page, "plan.pdf — pagina 1").getByTestId("drawing-size").filter({ hasText: "6000 × 4239" }).waitFor({ timeout: 30_000 });
    await dialog.waitFor({ state: "detached" });
    expect(await page.getByTestId("drawing").count()).toBe(2);
    await page.getByTestId("replace-mode").uncheck();

    // The SVG: its groups' layers in order, then "0"; its script never ran.
    await drop(page, "plan.svg", "image/svg+xml", SVG);
    await row(page, "plan.svg").waitFor();
    expect(await text(page, "plan.svg", "drawing-layers")).toBe("Plan, Walls, Doors, 0");
    expect(await text(page, "plan.svg", "drawing-count")).toBe("4");
    expect(await page.evaluate(() => (window as { hacked?: boolean }).hacked)).toBeUndefined();
    await saveScreenshot(page, "drawing-import-svg");

    // PNGs: 12,000 × 3,000 becomes a 6,000 × 1,500 JPEG; 4,000 × 3,000 stays a PNG.
    await drop(page, "largo.png", "image/png", png(12000, 3000));
    await drop(page, "medio.png", "image/png", png(4000, 3000));
    await row(page, "largo.png").getByTestId("drawing-raster").filter({ hasText: "image/jpeg 6000 × 1500" }).waitFor({ timeout: 30_000 });
    await row(page, "medio.png").getByTestId("drawing-raster").filter({ hasText: "image/png 4000 × 3000" }).waitFor({ timeout: 30_000 });
    expect(await text(page, "largo.png", "drawing-size")).toBe("6000 × 1500");

    expect(errors).toEqual([]);
    await page.close();
  }, 120_000);

  // The shell's reply to every local conversion: status error, code unavailable (its 102-byte header).
  const UNAVAILABLE = (() => {
    const header = Buffer.from('{"status":"error","code":"unavailable","message":"the local converter is not installed","report":null}');
    const frame = Buffer.alloc(4 + header.length);
    frame.writeUInt32BE(header.length, 0);
    header.copy(frame, 4);
    return frame;
  })();

  it("offers the desktop build's DWG choice and shows the local converter's unavailability", async () => {
    const page = await session.browser.newPage({ viewport: { width: 1100, height: 800 } });
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.addInitScript(() => {
      Object.defineProperty(window, "__ZUNTA_DESKTOP__", { value: Object.freeze({ ipc: "http://ipc.localhost/" }) });
    });
    const calls: { cmd: string; job: string | undefined; bytes: number }[] = [];
    await page.route("http://ipc.localhost/**", async (route, request: Request) => {
      const cors = {
        "Access-Control-Allow-Origin": new URL(page.url()).origin,
        "Access-Control-Allow-Methods": "POST",
        "Access-Control-Allow-Headers": "content-type, x-zunta-job",
      };
      if (request.method() === "OPTIONS") return route.fulfill({ status: 204, headers: cors });
      const cmd = decodeURIComponent(new URL(request.url()).pathname.slice(1));
      calls.push({ cmd, job: request.headers()["x-zunta-job"], bytes: request.postDataBuffer()?.length ?? 0 });
      if (cmd === "dwg_import_local") return route.fulfill({ status: 200, headers: { ...cors, "Content-Type": "application/octet-stream" }, body: UNAVAILABLE });
      return route.fulfill({ status: 200, headers: { ...cors, "Content-Type": "application/json" }, body: "null" });
    });
    await page.goto(session.server.url);
    await page.getByTestId("drop-zone").waitFor();

    await drop(page, "pianta.dwg", "", "AC1032 disegno");
    const dialog = page.getByTestId("dwg-import-dialog");
    await dialog.waitFor();
    expect(await dialog.getByRole("heading").textContent()).toBe("Importa DWG — pianta.dwg");
    expect(await dialog.getByTestId("dwg-cloud").isDisabled()).toBe(true);
    await dialog.getByTestId("dwg-local").click();
    const error = dialog.getByTestId("dwg-error");
    await error.waitFor();
    expect(await error.textContent()).toBe("Il convertitore locale non è disponibile in questa installazione. Il file non è stato inviato al cloud.");
    expect(await error.evaluate((element) => getComputedStyle(element).color)).toBe("rgb(248, 113, 113)");
    expect(calls).toEqual([{ cmd: "dwg_import_local", job: expect.stringMatching(/^dwg-[0-9a-f-]{36}$/), bytes: 14 }]);
    await saveScreenshot(page, "dwg-import-dialog");
    await dialog.getByTestId("dwg-dialog-close").click();
    await dialog.waitFor({ state: "detached" });

    // Linked to the cloud, the other choice is open and taken.
    await page.getByTestId("link-cloud").check();
    await drop(page, "pianta.dwg", "", "AC1032 disegno");
    await dialog.getByTestId("dwg-cloud").click();
    await page.getByTestId("dwg-chosen").filter({ hasText: "cloud" }).waitFor();
    expect(await page.getByTestId("drawing").count()).toBe(0);
    expect(errors).toEqual([]);
    await page.close();
  }, 60_000);
});
