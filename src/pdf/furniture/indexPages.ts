// Index pages: `standard` (a list in up to three columns) and `tabular` (a strip title block sheet
// with a three-column table, made as a display list the HTML index shares), with their capacities.
import { translate } from "../../i18n";
import { sheetGeometry, type SheetGeometry } from "../../sheets/geometry";
import { insetRect, type Rect } from "../../sheets/types";
import { drawDisplayList, labelItem, THIN, type DisplayItem } from "./displayList";
import { drawText, FAINT, INK, MUTED, applyFont, type Doc, type PdfImage } from "./draw";
import { drawSheetFrame } from "./frame";
import { NO_REVISION, type TitleBlockData } from "./titleBlock";

export interface IndexEntry {
  label: string;
  page: number;
}

/** Four CSS pixels in millimetres: the unit of the standard index's spacing. */
const PX4 = (4 * 25.4) / 96;
export const STANDARD_INDEX = {
  marginX: 20 * PX4,
  top: 16 * PX4,
  bottom: 10 * PX4,
  rowHeight: 3.6 + 2 * PX4,
  /** The title and the gap below it. */
  topBlock: 16 * PX4 + 14,
  columnGap: 12,
};

export function standardIndexColumns(count: number): number {
  return count > 32 ? 3 : count > 14 ? 2 : 1;
}

/** Entries one standard index page holds. */
export function standardIndexCapacity(pageHeight: number): number {
  const rows = Math.floor((pageHeight - STANDARD_INDEX.bottom - 4 - STANDARD_INDEX.topBlock) / STANDARD_INDEX.rowHeight);
  return Math.max(3, rows * 3);
}

/** The table's rectangle on a tabular index sheet: the drawing area inset by 4. */
export function tabularIndexRect(geometry: SheetGeometry): Rect {
  return insetRect(geometry.drawingArea, 4);
}

/** Entries one tabular index page holds. */
export function tabularIndexCapacity(availableHeight: number): number {
  return Math.max(3, Math.floor((availableHeight - 19) / 4.2) * 3);
}

/** The strip sheet a tabular index is drawn on, for the first sheet's paper and orientation. */
export function tabularIndexGeometry(paper?: unknown, orientation?: unknown): SheetGeometry {
  return sheetGeometry({ paper, orientation, variant: "strip" });
}

/** The tabular index table for a rectangle `width` × `height`, relative to its top-left corner. */
export function tabularIndexItems(width: number, height: number, entries: readonly IndexEntry[], revision: string): DisplayItem[] {
  const items: DisplayItem[] = [
    { type: "rect", x: 0, y: 0, w: width, h: height, stroke: "#000000", lw: 0.35 },
    { type: "text", text: translate("Indice").toLocaleUpperCase(), x: 0, y: 0, w: width, h: 12, size: 5.5, bold: true, align: "center" },
    { type: "line", x1: 0, y1: 12, x2: width, y2: 12 },
  ];
  const columnW = (width - 10) / 3;
  const available = height - 19;
  let rowH = 6;
  let rows = Math.max(0, Math.floor(available / rowH));
  if (entries.length > rows * 3) {
    rowH = Math.max(4.2, available / Math.ceil(entries.length / 3));
    rows = Math.max(0, Math.floor(available / rowH + 1e-9));
  }
  const rev = revision.trim() || NO_REVISION;
  for (let c = 0; c < 3; c += 1) {
    const x = c * (columnW + 5);
    const descW = columnW - 28;
    items.push({ type: "rect", x, y: 12, w: columnW, h: 7, fill: "#f1f5f9", stroke: null });
    items.push({ ...labelItem(translate("Pagina"), x, 12, 14, 7, "center"), size: 2.2 });
    items.push({ ...labelItem(translate("Descrizione"), x + 14, 12, descW, 7), size: 2.6 });
    items.push({ ...labelItem(translate("Rev."), x + 14 + descW, 12, 14, 7, "center"), size: 2.6 });
    const column = entries.slice(c * rows, (c + 1) * rows);
    column.forEach((entry, i) => {
      const y = 19 + i * rowH;
      items.push({ type: "line", x1: x, y1: y + rowH, x2: x + columnW, y2: y + rowH, lw: THIN });
      items.push({ type: "text", text: String(entry.page), x, y, w: 14, h: rowH, size: 2.9, align: "center", pad: 0.5 });
      items.push({ type: "text", text: entry.label, x: x + 14, y, w: descW, h: rowH, size: 2.9 });
      items.push({ type: "text", text: rev, x: x + 14 + descW, y, w: 14, h: rowH, size: 2.9, align: "center", pad: 0.5 });
    });
  }
  return items;
}

export interface IndexPageOptions {
  /** "standard" or "tabular"; anything else reads as "standard". */
  variant: string;
  sectionTitle: string;
  /** The entries of this page. */
  entries: readonly IndexEntry[];
  /** This page's number and the document's total. */
  page: number;
  total: number;
  titleBlock: TitleBlockData;
  /** The first sheet's paper and orientation. */
  paper?: unknown;
  orientation?: unknown;
  logo?: PdfImage | null;
}

export function indexTitle(sectionTitle: string): string {
  return translate("{0} — Indice", [sectionTitle]);
}

export function drawIndexPage(doc: Doc, options: IndexPageOptions): void {
  if (options.variant === "tabular") {
    const geometry = tabularIndexGeometry(options.paper, options.orientation);
    drawSheetFrame(doc, {
      geometry,
      title: indexTitle(options.sectionTitle),
      titleBlock: { ...options.titleBlock, zoneLabel: translate("Indice") },
      pageInfo: { current: options.page, total: options.total },
      logo: options.logo ?? null,
    });
    const rect = tabularIndexRect(geometry);
    drawDisplayList(doc, tabularIndexItems(rect.w, rect.h, options.entries, options.titleBlock.revision), rect.x, rect.y);
    return;
  }

  const width = doc.internal.pageSize.getWidth();
  const height = doc.internal.pageSize.getHeight();
  const { marginX, top, rowHeight, columnGap } = STANDARD_INDEX;
  drawText(doc, indexTitle(options.sectionTitle).toLocaleUpperCase(), marginX, top + 3, { size: 6, bold: true, color: MUTED, charSpace: 0.3, maxWidth: width - 2 * marginX });
  const entries = options.entries;
  const columns = standardIndexColumns(entries.length);
  const perColumn = Math.ceil(entries.length / columns);
  const columnW = (width - 2 * marginX - (columns - 1) * columnGap) / columns;
  const lastPage = entries.reduce((max, entry) => Math.max(max, entry.page), 0);
  applyFont(doc, { size: 3.6, bold: true });
  const pageColumn = Math.max(14, doc.getTextWidth(translate("Pag {0}", [lastPage])) + 2);
  entries.forEach((entry, i) => {
    const column = Math.floor(i / perColumn);
    const row = i % perColumn;
    const x = marginX + column * (columnW + columnGap);
    const y = top + 14 + row * rowHeight + rowHeight / 2;
    drawText(doc, translate("Pag {0}", [entry.page]), x, y, { size: 3.6, bold: true, color: MUTED });
    drawText(doc, entry.label, x + pageColumn, y, { size: 3.6, color: INK, maxWidth: columnW - pageColumn });
  });
  drawText(doc, translate("Pag {0} di {1}", [options.page, options.total]), width - marginX, height - STANDARD_INDEX.bottom, { size: 3, color: FAINT, align: "right" });
}
