// Layout of the signal legend strip above a title block: estimated text widths, at most two rows,
// and a "+n altri" count for what does not fit. Drawn by the PDF furniture and the HTML pages.
import { translate } from "../i18n";

export interface LegendEntry {
  id: string;
  color: string;
  label: string;
}

export interface LegendItemLayout extends LegendEntry {
  /** From the strip's left edge. */
  x: number;
  row: number;
  w: number;
  /** Room for the text: the item less its dot. */
  textW: number;
}

export interface LegendStripLayout {
  width: number;
  height: number;
  rows: number;
  title: { text: string; x: number; w: number };
  items: LegendItemLayout[];
  /** Separator positions, each centred in its row. */
  separators: { x: number; row: number }[];
  more: { text: string; x: number; row: number; w: number; count: number } | null;
}

export const LEGEND_ROW_HEIGHT = 3;
const MAX_ROWS = 2;
const GAP = 5;

/** Row i of a strip is centred this far below its top. */
export function legendRowCentre(row: number): number {
  return 1 + LEGEND_ROW_HEIGHT * row + LEGEND_ROW_HEIGHT / 2;
}

/** The strip for these entries within `width` mm; null when there is no entry. */
export function layoutLegendStrip(entries: readonly LegendEntry[], width: number): LegendStripLayout | null {
  if (entries.length === 0) return null;
  const titleText = translate("Legenda segnali");
  const title = { text: titleText, x: 2, w: titleText.length * 1.452 + 1 };
  const start = title.x + title.w + 4;
  const limit = width - 2;
  const available = Math.max(0, limit - start);
  const itemWidth = (entry: LegendEntry) => Math.min(3 + entry.label.length * 1.364 + 1, available);

  // Flow the items over at most two rows.
  const placed: LegendItemLayout[] = [];
  let row = 0;
  let x = start;
  for (const entry of entries) {
    const w = itemWidth(entry);
    if (x > start && x + w > limit) {
      if (row + 1 >= MAX_ROWS) break;
      row += 1;
      x = start;
    }
    placed.push({ ...entry, x, row, w, textW: Math.max(0, w - 3) });
    x += w + GAP;
  }

  let more: LegendStripLayout["more"] = null;
  if (placed.length < entries.length) {
    const moreWidth = (count: number) => `+${count} ${translate("altri")}`.length * 1.16;
    // Take items back from the end until the count fits after the last one of the last row.
    for (;;) {
      const count = entries.length - placed.length;
      const last = placed[placed.length - 1];
      const lastRow = last ? last.row : 0;
      const after = last ? last.x + last.w + GAP : start;
      const w = moreWidth(count);
      if (after + w <= limit || placed.length === 0) {
        more = { text: `+${count} ${translate("altri")}`, x: after, row: lastRow, w, count };
        break;
      }
      placed.pop();
    }
  }

  const separators: { x: number; row: number }[] = [];
  for (let i = 1; i < placed.length; i += 1) {
    const before = placed[i - 1]!;
    const item = placed[i]!;
    if (item.row === before.row) separators.push({ x: before.x + before.w + GAP / 2, row: item.row });
  }
  const lastPlaced = placed[placed.length - 1];
  if (more && lastPlaced && lastPlaced.row === more.row) separators.push({ x: more.x - GAP / 2, row: more.row });

  const rows = Math.max(placed.length > 0 ? placed[placed.length - 1]!.row + 1 : 1, more ? more.row + 1 : 1);
  return { width, height: 2 + rows * LEGEND_ROW_HEIGHT, rows, title, items: placed, separators, more };
}
