// The body of a long table drawn only in and near the viewport: the rows above and below are one
// spacer each, of their estimated height, so the browser styles and lays out a few dozen rows
// whatever the length of the list. Row heights are measured as rows are drawn; where nothing is
// laid out (no layout engine) every row is drawn.
import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Rows drawn beyond each edge of the viewport, so a short scroll shows rows already there. */
const OVERSCAN = 10;
const GUESS_PX = 40;
/** Rows drawn before anything was measured: a window's height of guessed rows and the overscan. */
const firstRows = (guess: number) => (typeof window === "undefined" ? 40 : Math.ceil(window.innerHeight / guess) + OVERSCAN);

interface Range {
  start: number;
  end: number;
  /** No layout: every row is drawn. */
  all: boolean;
  /** The mean height of the rows measured so far: the height of a row not drawn. */
  height: number;
}

/** The part of the window where the element can show: the viewport clipped by every scrolling or clipping ancestor. */
function visibleBand(element: HTMLElement): { top: number; bottom: number } {
  let top = 0;
  let bottom = window.innerHeight;
  for (let node = element.parentElement; node && node !== document.body && node !== document.documentElement; node = node.parentElement) {
    if (getComputedStyle(node).overflowY === "visible") continue;
    const bounds = node.getBoundingClientRect();
    top = Math.max(top, bounds.top);
    bottom = Math.min(bottom, bounds.bottom);
  }
  return { top, bottom };
}

// A height within a pixel of the one used is not worth drawing again.
const sameRange = (a: Range, b: Range) => a.start === b.start && a.end === b.end && a.all === b.all && Math.abs(a.height - b.height) < 1;

/** Rows already drawn that hold the ones wanted, with little to spare, are kept rather than drawn again. */
const covers = (was: Range, next: Range) =>
  !was.all && was.start <= next.start && was.end >= next.end && was.end - was.start <= next.end - next.start + OVERSCAN && Math.abs(was.height - next.height) < 1;

export interface WindowedRowsProps<T> {
  rows: readonly T[];
  /** Columns of the table, spanned by the spacers. */
  columns: number;
  render(row: T): ReactNode;
  /** A row's height before any is measured; a close guess spares drawing the table twice at first. */
  rowHeightGuess?: number;
  "data-role"?: string;
}

export function WindowedRows<T>({ rows, columns, render, rowHeightGuess = GUESS_PX, "data-role": role }: WindowedRowsProps<T>) {
  const body = useRef<HTMLTableSectionElement>(null);
  // Heights of every row measured so far, each once: their mean is the height of a row not drawn.
  const measured = useRef({ total: 0, rows: 0, seen: new WeakSet<Element>() });
  const [range, setRange] = useState<Range>(() => ({ start: 0, end: firstRows(rowHeightGuess), all: false, height: rowHeightGuess }));
  const count = rows.length;

  const update = useEffectEvent(() => {
    const element = body.current;
    if (!element?.isConnected) return;
    let total = 0;
    const fresh: HTMLTableRowElement[] = [];
    for (const row of element.rows) {
      if (row.dataset.spacer !== undefined) continue;
      if (!measured.current.seen.has(row)) fresh.push(row);
    }
    for (const row of fresh) total += row.getBoundingClientRect().height;
    if (fresh.length > 0 && total === 0) {
      setRange((was) => (was.all ? was : { start: 0, end: 0, all: true, height: rowHeightGuess }));
      return;
    }
    for (const row of fresh) measured.current.seen.add(row);
    measured.current.total += total;
    measured.current.rows += fresh.length;
    const height = measured.current.rows > 0 ? measured.current.total / measured.current.rows : rowHeightGuess;
    const top = element.getBoundingClientRect().top;
    const band = visibleBand(element);
    const viewTop = band.top;
    const viewBottom = band.bottom;
    const start = Math.min(count, Math.max(0, Math.floor((viewTop - top) / height) - OVERSCAN));
    const end = Math.min(count, Math.max(start, Math.ceil((viewBottom - top) / height) + OVERSCAN));
    const next = { start, end, all: false, height };
    setRange((was) => (sameRange(was, next) || covers(was, next) ? was : next));
  });

  // After every drawing: the rows just drawn are measured and the range follows the list's length.
  useLayoutEffect(() => {
    if (!range.all) update();
  });

  // Any scrolling (the page or a panel holding the table) or resizing moves the range.
  useEffect(() => {
    if (range.all) return;
    let frame = 0;
    const schedule = () => {
      if (frame === 0)
        frame = requestAnimationFrame(() => {
          frame = 0;
          update();
        });
    };
    document.addEventListener("scroll", schedule, { capture: true, passive: true });
    window.addEventListener("resize", schedule);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("scroll", schedule, { capture: true });
      window.removeEventListener("resize", schedule);
    };
  }, [range.all]);

  const start = range.all ? 0 : Math.min(range.start, count);
  const end = range.all ? count : Math.min(Math.max(range.end, start), count);
  const { height } = range;
  const spacer = (rowsHidden: number, key: string) =>
    rowsHidden > 0 ? (
      <tr key={key} data-spacer="" aria-hidden="true">
        <td colSpan={columns} style={{ height: rowsHidden * height, padding: 0, border: 0 }} />
      </tr>
    ) : null;
  return (
    <tbody ref={body} data-role={role}>
      {spacer(start, "before")}
      {rows.slice(start, end).map(render)}
      {spacer(count - end, "after")}
    </tbody>
  );
}
