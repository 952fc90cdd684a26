// Steps on the floor-plan canvas taken the way a user does, for the canvas's browser test and the
// Device Layout page's later: reading the view, pointing at drawing coordinates, wheel, pinch,
// drags and drops.
import type { Page } from "playwright-core";

export interface PlanView {
  x: number;
  y: number;
  scale: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The history merges steps of one gesture within 600 ms: separate steps wait longer. */
export const MERGE_GAP_MS = 700;

export const planSvg = (page: Page) => page.locator("svg.plan-svg");
export const zoomText = async (page: Page) => (await page.getByTestId("plan-zoom").textContent()) ?? "";

/** The view as drawn (the content group's transform). */
/** The canvas's box: the SVG's at rest (a gesture moves the SVG until it commits). */
const canvasBox = (page: Page) => page.locator("[data-floor-plan-canvas]").boundingBox();

export async function planView(page: Page): Promise<PlanView> {
  const transform = (await page.getByTestId("plan-content").getAttribute("transform")) ?? "";
  const match = /translate\(([-\d.e]+) ([-\d.e]+)\) scale\(([-\d.e]+)\)/.exec(transform);
  if (!match) throw new Error(`no view in "${transform}"`);
  return { x: Number(match[1]), y: Number(match[2]), scale: Number(match[3]) };
}

/** Where a drawing point (of an unturned drawing) is on the page. */
export async function pageOf(page: Page, p: Point): Promise<Point> {
  const box = (await canvasBox(page))!;
  const view = await planView(page);
  return { x: box.x + view.x + p.x * view.scale, y: box.y + view.y + p.y * view.scale };
}

/** The drawing point under a page point. */
export async function drawingAt(page: Page, at: Point): Promise<Point> {
  const box = (await canvasBox(page))!;
  const view = await planView(page);
  return { x: (at.x - box.x - view.x) / view.scale, y: (at.y - box.y - view.y) / view.scale };
}

export async function centreOf(page: Page, selector: string): Promise<Point> {
  const box = (await page.locator(selector).first().boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Presses at `from`, moves in steps to `to`, releases. */
export async function drag(page: Page, from: Point, to: Point, steps = 8): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

/** Two fingers moving apart about a centre (pointer events of touch, as a touch screen sends). */
export async function pinch(page: Page, centre: Point, fromGap: number, toGap: number): Promise<void> {
  await planSvg(page).evaluate(
    (svg, { centre, fromGap, toGap }) => {
      const send = (type: string, id: number, x: number, y: number) =>
        svg.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: "touch", isPrimary: id === 1, clientX: x, clientY: y, bubbles: true, button: 0, buttons: type === "pointerup" ? 0 : 1 }));
      send("pointerdown", 1, centre.x - fromGap / 2, centre.y);
      send("pointerdown", 2, centre.x + fromGap / 2, centre.y);
      for (let i = 1; i <= 6; i += 1) {
        const gap = fromGap + ((toGap - fromGap) * i) / 6;
        send("pointermove", 1, centre.x - gap / 2, centre.y);
        send("pointermove", 2, centre.x + gap / 2, centre.y);
      }
      send("pointerup", 2, centre.x + toGap / 2, centre.y);
      send("pointerup", 1, centre.x - toGap / 2, centre.y);
    },
    { centre, fromGap, toGap },
  );
}

/** Drops a device of the project (as dragged from the device list) at a page point. */
export async function dropDevice(page: Page, deviceId: string, at: Point): Promise<void> {
  await page.locator(".plan-canvas").evaluate(
    (element, { deviceId, at }) => {
      const data = new DataTransfer();
      data.setData("application/x-project-device-id", deviceId);
      for (const type of ["dragenter", "dragover", "drop"]) element.dispatchEvent(new DragEvent(type, { dataTransfer: data, clientX: at.x, clientY: at.y, bubbles: true, cancelable: true }));
    },
    { deviceId, at },
  );
}
