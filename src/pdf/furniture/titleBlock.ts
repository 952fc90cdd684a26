// Title block data and the three title blocks: `compact` (180 × 25 at the frame's bottom right),
// `wide` (a 13 mm band) and `strip` (a 20 mm band, made as a display list the HTML pages share).
import { translate } from "../../i18n";
import { readTitleBlock, type TitleBlock } from "../../model/titleBlock";
import type { Rect } from "../../sheets/types";
import { titleBlockDate } from "../../utils/dateFormat";
import { labelItem, THIN, type DisplayItem } from "./displayList";
import { box, DASH, drawImageFitted, drawText, INK, line, MUTED, SLATE, WHITE, type Doc, type PdfImage } from "./draw";

export interface TitleBlockData {
  projectName: string;
  zoneLabel: string | null;
  client: string;
  organizationName: string;
  revision: string;
  revisionNote: string;
  /** Already formatted. */
  date: string;
  drawnBy: string;
  orderNumber: string;
  drawingNumber: string;
  cadFile: string;
}

export const NO_REVISION = "REV 00";

/** What a title block shows of the project's stored title block. */
export function titleBlockData(block: TitleBlock | null | undefined, zoneLabel: string | null = null): TitleBlockData {
  const tb = readTitleBlock(block);
  return {
    projectName: tb.projectName,
    zoneLabel: zoneLabel && zoneLabel.trim() ? zoneLabel : null,
    client: tb.client,
    organizationName: tb.organizationName,
    revision: tb.revision,
    revisionNote: tb.revisionNote,
    date: titleBlockDate(tb),
    drawnBy: tb.drawnBy,
    orderNumber: tb.orderNumber,
    drawingNumber: tb.drawingNumber,
    cadFile: tb.cadFile,
  };
}

export const revisionText = (data: TitleBlockData) => data.revision.trim() || NO_REVISION;
export const projectNameText = (data: TitleBlockData) => data.projectName.trim() || DASH;
export const zoneSubtitle = (zoneLabel: string) => translate("Zona: {0}", [zoneLabel]);

/** "{0} di {1}": the sheet text of the strip title block. */
export function sheetText(current: number, total: number): string {
  return translate("{0} di {1}", [current, total]);
}

// A metadata cell of the compact and wide blocks.
function cell(doc: Doc, x: number, y: number, w: number, h: number, label: string, value: string, rule: boolean): void {
  if (rule) line(doc, x, y, x, y + h, THIN);
  drawText(doc, label.toLocaleUpperCase(), x + 1.5, y + 4, { pt: 6.2, color: MUTED, maxWidth: w - 3 });
  drawText(doc, value.trim() || DASH, x + 1.5, y + 9, { pt: 9.1, bold: true, color: INK, maxWidth: w - 3 });
}

// Project name (and zone) centred between two x positions of a band.
function titleCell(doc: Doc, data: TitleBlockData, left: number, right: number, top: number, height: number): void {
  const middle = top + height / 2;
  const centre = (left + right) / 2;
  const width = right - left - 4;
  drawText(doc, projectNameText(data), centre, data.zoneLabel ? middle - 2.2 : middle, { pt: 11.9, bold: true, color: INK, align: "center", maxWidth: width });
  if (data.zoneLabel) drawText(doc, zoneSubtitle(data.zoneLabel), centre, middle + 2.6, { pt: 9.1, color: SLATE, align: "center", maxWidth: width });
}

export function drawCompactTitleBlock(doc: Doc, rect: Rect, data: TitleBlockData, logo: PdfImage | null): void {
  const { x, y, w } = rect;
  box(doc, x, y, w, 25, { fill: WHITE, stroke: [0, 0, 0] });
  line(doc, x, y + 12, x + w, y + 12, THIN);
  line(doc, x + 40, y, x + 40, y + 12, THIN);
  if (logo) drawImageFitted(doc, logo, x + 2, y + 2, 36, 8);
  titleCell(doc, data, x + 40, x + w - 26, y, 12);
  cell(doc, x + w - 26, y, 26, 12, translate("Revisione"), revisionText(data), true);
  cell(doc, x, y + 12, 77, 13, translate("Cliente"), data.client, false);
  cell(doc, x + 77, y + 12, 77, 13, translate("Progettista"), data.drawnBy, true);
  cell(doc, x + 154, y + 12, 26, 13, translate("Data"), data.date, true);
}

export function drawWideTitleBlock(doc: Doc, rect: Rect, data: TitleBlockData, logo: PdfImage | null): void {
  const { x, y, w } = rect;
  const h = 13;
  box(doc, x, y, w, h, { fill: WHITE, stroke: [0, 0, 0] });
  line(doc, x + 35, y, x + 35, y + h, THIN);
  if (logo) drawImageFitted(doc, logo, x + 2, y + 2, 31, h - 4);
  const cells: [string, string, number][] = [
    [translate("Cliente"), data.client, 70],
    [translate("Progettista"), data.drawnBy, 70],
    [translate("Revisione"), revisionText(data), 25],
    [translate("Data"), data.date, 30],
  ];
  let cx = x + w - cells.reduce((sum, [, , cw]) => sum + cw, 0);
  titleCell(doc, data, x + 35, cx, y, h);
  for (const [label, value, cw] of cells) {
    cell(doc, cx, y, cw, h, label, value, true);
    cx += cw;
  }
}

/** The strip title block for a band `width` × 20, relative to its top-left corner; logo key `logo`. */
export function stripTitleBlockItems(width: number, data: TitleBlockData, sheet: string): DisplayItem[] {
  const H = 20;
  const q = H / 4;
  const items: DisplayItem[] = [
    { type: "rect", x: 0, y: 0, w: width, h: H, fill: "#ffffff", stroke: null },
    { type: "line", x1: 0, y1: 0.175, x2: width, y2: 0.175 },
    { type: "image", key: "logo", x: 2, y: 2, w: 41, h: H - 4 },
  ];
  for (const x of [45, 100, 205, width - 75]) items.push({ type: "line", x1: x, y1: 0, x2: x, y2: H });

  items.push(labelItem(translate("Cliente"), 45, 0.5, 55, 4));
  items.push({ type: "text", text: data.client, x: 45, y: 5, w: 55, h: 13, size: 3.4, bold: true });

  // Revision table: headings in the first quarter, the project's values in the second.
  const heads: [string, string, number][] = [
    [translate("Rev."), revisionText(data), 12],
    [translate("Data"), data.date, 24],
    [translate("Descrizione"), data.revisionNote, 49],
    [translate("Progettista"), data.drawnBy, 20],
  ];
  let cx = 100;
  for (const [i, [head, value, w]] of heads.entries()) {
    if (i > 0) items.push({ type: "line", x1: cx, y1: 0, x2: cx, y2: H, lw: THIN });
    items.push(labelItem(head, cx, 0, w, q, "center"));
    items.push({ type: "text", text: value, x: cx, y: q, w, h: q, size: 2.3, align: "center", pad: 1 });
    cx += w;
  }
  for (const y of [q, 2 * q, 3 * q]) items.push({ type: "line", x1: 100, y1: y, x2: 205, y2: y, lw: THIN });

  const titleW = width - 280;
  items.push(labelItem(translate("Titolo disegno"), 205, 0.5, titleW, 3.5));
  if (data.zoneLabel) {
    items.push({ type: "text", text: projectNameText(data), x: 205, y: 4, w: titleW, h: 7.5, size: 4, bold: true, align: "center" });
    items.push({ type: "text", text: zoneSubtitle(data.zoneLabel), x: 205, y: 11.5, w: titleW, h: 6, size: 3.1, color: "#475569", align: "center" });
  } else {
    items.push({ type: "text", text: projectNameText(data), x: 205, y: 0, w: titleW, h: H, size: 4, bold: true, align: "center" });
  }

  const rows: [string, string][] = [
    [translate("Commessa"), data.orderNumber],
    [translate("Numero disegno"), data.drawingNumber],
    [translate("File CAD"), data.cadFile],
    [translate("Foglio"), sheet],
  ];
  const rx = width - 75;
  for (const [i, [label, value]] of rows.entries()) {
    const y = i * q;
    if (i > 0) items.push({ type: "line", x1: rx, y1: y, x2: width, y2: y, lw: THIN });
    items.push(labelItem(label, rx, y, 22, q));
    items.push({ type: "text", text: value, x: rx + 22, y, w: 53, h: q, size: 2.8, bold: true });
  }
  return items;
}
