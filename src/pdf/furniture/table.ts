// A3 landscape table pages (commissioning, cable schedule, equipment): the page header and the
// table drawn with jspdf-autotable.
import { autoTable, type RowInput } from "jspdf-autotable";
import { translate } from "../../i18n";
import { drawImageFitted, drawText, FAINT, FONT, MUTED, type Doc, type PdfImage } from "./draw";
import type { PageInfo } from "../descriptors";
import { sheetOfText } from "./frame";

export interface TablePageHeader {
  title: string;
  zoneLabel?: string | null;
  subtitle?: string | null;
  organizationLogo?: PdfImage | null;
  clientLogo?: PdfImage | null;
  pageInfo?: PageInfo | null;
}

export function drawTablePageHeader(doc: Doc, header: TablePageHeader): void {
  if (header.organizationLogo) drawImageFitted(doc, header.organizationLogo, 10, 0, 30, 14);
  if (header.clientLogo) drawImageFitted(doc, header.clientLogo, 380, 0, 30, 14);
  const left = header.organizationLogo ? 42 : 10;
  const right = 410 - (header.clientLogo ? 34 : 4);
  const title = header.zoneLabel ? translate("{0} — Zona: {1}", [header.title, header.zoneLabel]) : header.title;
  drawText(doc, title, left, header.subtitle ? 5.2 : 7, { pt: 10.2, bold: true, maxWidth: right - left });
  if (header.subtitle) drawText(doc, header.subtitle, left, 10, { pt: 7.1, color: MUTED, maxWidth: right - left });
  if (header.pageInfo) drawText(doc, sheetOfText(header.pageInfo), 410, 292, { pt: 7.1, color: FAINT, align: "right" });
}

export interface TableColumn {
  header: string;
  /** Share of the width between the margins. */
  weight: number;
  align?: "left" | "right";
}

export interface TableOptions {
  columns: readonly TableColumn[];
  /** Rows of cells; a cell may span several columns (group header rows). */
  rows: readonly RowInput[];
  startY: number;
  margin?: { left: number; right: number; bottom?: number; top?: number };
  /** Per body row (by index): a fill in place of the stripe, a text colour, a bottom line. */
  decorations?: readonly (RowDecoration | null | undefined)[];
}

type Rgb = [number, number, number];

export interface RowDecoration {
  fill?: Rgb;
  text?: Rgb;
  underline?: Rgb;
}

/** Draws the table and answers the y where it ends. */
export function drawTable(doc: Doc, options: TableOptions): number {
  const margin = { left: 10, right: 10, top: 14, bottom: 12, ...options.margin };
  const width = doc.internal.pageSize.getWidth() - margin.left - margin.right;
  const total = options.columns.reduce((sum, column) => sum + column.weight, 0) || 1;
  const columnStyles: Record<number, { cellWidth: number; halign?: "right" }> = {};
  options.columns.forEach((column, i) => {
    columnStyles[i] = { cellWidth: (width * column.weight) / total, ...(column.align === "right" ? { halign: "right" as const } : {}) };
  });
  let alternate = 0;
  autoTable(doc, {
    theme: "plain",
    startY: options.startY,
    margin,
    head: [options.columns.map((column) => column.header)],
    body: options.rows as RowInput[],
    columnStyles,
    styles: {
      font: FONT,
      fontSize: 6,
      cellPadding: { top: 1, bottom: 1, left: 1.2, right: 1.2 },
      textColor: [15, 23, 42],
      overflow: "ellipsize",
      lineColor: [226, 232, 240],
      lineWidth: { bottom: 0.1, top: 0, left: 0, right: 0 },
    },
    headStyles: { fillColor: [29, 78, 216], textColor: [255, 255, 255], fontStyle: "bold", lineColor: [29, 78, 216], lineWidth: { bottom: 0.35, top: 0, left: 0, right: 0 } },
    didParseCell: (data) => {
      const decoration = data.section === "body" ? options.decorations?.[data.row.index] : undefined;
      if (decoration?.text) data.cell.styles.textColor = decoration.text;
      if (data.section !== "body" || data.column.index !== 0) return;
      // Group header rows (a cell spanning several columns) are not striped.
      const spans = data.row.raw && Array.isArray(data.row.raw) && data.row.raw.some((c) => typeof c === "object" && c !== null && "colSpan" in c && Number((c as { colSpan?: number }).colSpan) > 1);
      (data.row as unknown as { striped?: boolean }).striped = !spans && alternate++ % 2 === 1;
    },
    willDrawCell: (data) => {
      if (data.section !== "body") return;
      const fill = options.decorations?.[data.row.index]?.fill;
      if (fill) data.cell.styles.fillColor = fill;
      else if ((data.row as unknown as { striped?: boolean }).striped) data.cell.styles.fillColor = [248, 250, 252];
    },
    didDrawCell: (data) => {
      const underline = data.section === "body" ? options.decorations?.[data.row.index]?.underline : undefined;
      if (!underline) return;
      doc.setDrawColor(...underline);
      doc.setLineWidth(0.8);
      const y = data.cell.y + data.cell.height - 0.4;
      doc.line(data.cell.x, y, data.cell.x + data.cell.width, y);
    },
  });
  const last = (doc as unknown as { lastAutoTable?: { finalY?: number } }).lastAutoTable;
  return last?.finalY ?? options.startY;
}
