// @vitest-environment jsdom
// The windowed table body over a faked layout: rows 40 px high, the body's top where the page is
// scrolled to, a 400 px window; and without any layout, every row drawn.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { WindowedRows } from "./WindowedRows";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ROWS = Array.from({ length: 200 }, (_, i) => `r${i}`);
let root: Root | null = null;

function show(rows: readonly string[]): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root!.render(
      <table>
        <WindowedRows rows={rows} columns={2} render={(row) => <tr key={row} data-row={row}><td>{row}</td><td /></tr>} />
      </table>,
    ),
  );
  return host;
}

/** Rows 40 px high (or as `rowHeight` says); the body's top at `top()` in the window. */
function fakeLayout(top: () => number, rowHeight = (_row: HTMLElement) => 40) {
  vi.spyOn(window, "innerHeight", "get").mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const height = this.tagName === "TR" ? rowHeight(this) : 0;
    const y = this.tagName === "TBODY" ? top() : 0;
    return { top: y, bottom: y + height, height, left: 0, right: 0, width: 0, x: 0, y, toJSON: () => ({}) };
  });
}

const drawn = (host: HTMLElement) => [...host.querySelectorAll("[data-row]")].map((row) => row.getAttribute("data-row"));
const spacers = (host: HTMLElement) => [...host.querySelectorAll("[data-spacer] td")].map((cell) => (cell as HTMLElement).style.height);

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe("WindowedRows", () => {
  it("draws the rows in the window and ten beyond, the rest as spacers of their height, following the scroll", async () => {
    let top = 100;
    fakeLayout(() => top);
    const host = show(ROWS);
    // (400 - 100) / 40 → rows 0..7 visible, 10 more below: the 20 drawn first (400 / 40 + 10) hold them.
    expect(drawn(host)).toEqual(ROWS.slice(0, 20));
    expect(spacers(host)).toEqual([`${180 * 40}px`]);

    top = -2000;
    await act(async () => {
      document.dispatchEvent(new Event("scroll"));
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    // 2000 / 40 = row 50 at the top edge, 10 above; (2000 + 400) / 40 = 60 at the bottom, 10 below.
    expect(drawn(host)).toEqual(ROWS.slice(40, 70));
    expect(spacers(host)).toEqual([`${40 * 40}px`, `${130 * 40}px`]);
  });

  it("sizes the spacers by the mean height of the rows measured, and settles", () => {
    fakeLayout(
      () => 0,
      (row) => (Number(row.getAttribute("data-row")?.slice(1)) % 2 === 0 ? 30 : 50),
    );
    const host = show(ROWS);
    // A mean of 40 px: 400 / 40 = 10 rows in the window, 10 more below.
    expect(drawn(host)).toEqual(ROWS.slice(0, 20));
    expect(spacers(host)).toEqual([`${180 * 40}px`]);
  });

  it("follows a shorter list without a spacer left over", () => {
    fakeLayout(() => 0);
    const host = show(ROWS);
    act(() =>
      root!.render(
        <table>
          <WindowedRows rows={ROWS.slice(0, 3)} columns={2} render={(row) => <tr key={row} data-row={row}><td>{row}</td><td /></tr>} />
        </table>,
      ),
    );
    expect(drawn(host)).toEqual(["r0", "r1", "r2"]);
    expect(spacers(host)).toEqual([]);
  });

  it("draws every row where nothing is laid out", () => {
    const host = show(ROWS);
    expect(drawn(host)).toHaveLength(200);
    expect(spacers(host)).toEqual([]);
  });
});
