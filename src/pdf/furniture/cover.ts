// Cover pages: `standard` (items stacked and centred) and `framed` (the sheet frame and a 170 × 93
// block of title data, made as a display list the HTML cover shares).
import { translate } from "../../i18n";
import { sheetGeometry, type SheetGeometry } from "../../sheets/geometry";
import type { Paper } from "../../sheets/papers";
import type { Rect } from "../../sheets/types";
import { drawDisplayList, labelItem, THIN, type DisplayItem } from "./displayList";
import { drawImageFitted, drawText, FAINT, MUTED, pxToMm, applyFont, type Doc, type PdfImage } from "./draw";
import { drawSheetFrame } from "./frame";
import { projectNameText, revisionText, type TitleBlockData } from "./titleBlock";

export const FRAMED_COVER_BLOCK = { w: 170, h: 93 } as const;

/** Where the framed block sits: its bottom right corner 3 inside the inner frame's. */
export function framedCoverRect(geometry: SheetGeometry): Rect {
  const { inner } = geometry;
  return { x: inner.x + inner.w - 3 - FRAMED_COVER_BLOCK.w, y: inner.y + inner.h - 3 - FRAMED_COVER_BLOCK.h, ...FRAMED_COVER_BLOCK };
}

/** The framed cover block relative to its top-left corner; logo key `logo`. */
export function framedCoverItems(data: TitleBlockData, sectionTitle: string, paper: Paper): DisplayItem[] {
  const W = FRAMED_COVER_BLOCK.w;
  const items: DisplayItem[] = [{ type: "rect", x: 0, y: 0, w: W, h: FRAMED_COVER_BLOCK.h, fill: "#ffffff", stroke: null }];
  const thin = (x1: number, y1: number, x2: number, y2: number): DisplayItem => ({ type: "line", x1, y1, x2, y2, lw: THIN });

  // Revision table 170 × 22 in rows of 5.5.
  const columns: [string, string, number][] = [
    [translate("Rev."), revisionText(data), 14],
    [translate("Data"), data.date, 24],
    [translate("Descrizione"), data.revisionNote, 62],
    [translate("Progettista"), data.drawnBy, 22],
    [translate("Verificato"), "", 24],
    [translate("Approvato"), "", 24],
  ];
  items.push({ type: "rect", x: 0, y: 0, w: W, h: 22, stroke: "#000000", lw: THIN });
  for (const y of [5.5, 11, 16.5]) items.push(thin(0, y, W, y));
  let cx = 0;
  for (const [i, [head, value, w]] of columns.entries()) {
    if (i > 0) items.push(thin(cx, 0, cx, 22));
    items.push({ ...labelItem(head, cx, 0, w, 5.5, "center"), size: 1.9 });
    items.push({ type: "text", text: value, x: cx, y: 5.5, w, h: 5.5, size: 2.5, align: "center", pad: 1 });
    cx += w;
  }

  // The title box from 25 down.
  const top = 25;
  items.push({ type: "rect", x: 0, y: top, w: W, h: 68, stroke: "#000000", lw: 0.35 });
  items.push({ type: "image", key: "logo", x: 2, y: 27, w: 58, h: 16 });
  items.push({ type: "line", x1: 62, y1: top, x2: 62, y2: 45 });
  items.push({ type: "text", text: data.organizationName, x: 62, y: top, w: 92, h: 20, size: 3.6, bold: true, align: "center" });
  items.push({ type: "line", x1: 154, y1: top, x2: 154, y2: 45 });
  items.push({ type: "text", text: paper, x: 154, y: top, w: 16, h: 20, size: 4, align: "center", pad: 0.5 });
  items.push({ type: "line", x1: 0, y1: 45, x2: W, y2: 45 });
  items.push(labelItem(translate("Titolo disegno"), 0, 46, 118, 4));
  items.push({ type: "text", text: projectNameText(data), x: 0, y: 51, w: 118, h: 10, size: 5, bold: true, align: "center", pad: 3 });
  items.push(thin(12, 63, 106, 63));
  items.push({ type: "text", text: sectionTitle, x: 0, y: 65, w: 118, h: 9, size: 4, align: "center" });
  items.push({ type: "line", x1: 118, y1: 45, x2: 118, y2: 79 });
  const right: [string, string][] = [
    [translate("Cliente"), data.client],
    [translate("Progettista"), data.drawnBy],
    [translate("Verificato"), ""],
    [translate("Approvato"), ""],
  ];
  right.forEach(([label, value], i) => {
    const y = 45 + i * 8.5;
    if (i > 0) items.push(thin(118, y, W, y));
    items.push(labelItem(label, 118, y, 52, 3.5));
    items.push({ type: "text", text: value, x: 118, y: y + 3, w: 52, h: 5.5, size: 2.9, bold: true });
  });
  items.push({ type: "line", x1: 0, y1: 79, x2: W, y2: 79 });
  const bottom: [string, string, number][] = [
    [translate("Commessa"), data.orderNumber, 40],
    [translate("Numero disegno"), data.drawingNumber, 66],
    [translate("Revisione"), revisionText(data), 28],
    [translate("Data"), data.date, 36],
  ];
  cx = 0;
  for (const [i, [label, value, w]] of bottom.entries()) {
    if (i > 0) items.push({ type: "line", x1: cx, y1: 79, x2: cx, y2: 93 });
    items.push(labelItem(label, cx, 79, w, 4));
    items.push({ type: "text", text: value, x: cx, y: 83, w, h: 9, size: 3.6, align: "center" });
    cx += w;
  }
  return items;
}

export interface CoverOptions {
  /** "standard" or "framed"; anything else reads as "standard". */
  variant: string;
  sectionTitle: string;
  titleBlock: TitleBlockData;
  geometry?: SheetGeometry | null;
  organizationLogo?: PdfImage | null;
  clientLogo?: PdfImage | null;
}

const byLabel = () => translate("a cura di");

export function drawCoverPage(doc: Doc, options: CoverOptions): void {
  const geometry = options.geometry ?? sheetGeometry();
  const data = options.titleBlock;
  if (options.variant === "framed") {
    drawSheetFrame(doc, { geometry, titleBlock: data, withTitleBlock: false });
    const rect = framedCoverRect(geometry);
    drawDisplayList(doc, framedCoverItems(data, options.sectionTitle, geometry.paper), rect.x, rect.y, { logo: options.organizationLogo ?? null });
    return;
  }

  // Standard: measure the stack, then draw it centred both ways.
  const W = geometry.pageWidth;
  const H = geometry.pageHeight;
  applyFont(doc, { size: 13, bold: true });
  const nameLines = doc.splitTextToSize(projectNameText(data), 340) as string[];
  const fitted = (image: PdfImage, maxW: number, maxH: number) => {
    const scale = Math.min(1, maxW / pxToMm(image.width), maxH / pxToMm(image.height));
    return pxToMm(image.height) * scale;
  };
  const parts: { h: number; draw: (top: number) => void }[] = [];
  parts.push({ h: 9, draw: (top) => drawText(doc, options.sectionTitle.toLocaleUpperCase(), W / 2, top + 4.5, { size: 9, bold: true, color: MUTED, align: "center", charSpace: 0.5 }) });
  parts.push({ h: 9, draw: () => {} });
  parts.push({
    h: 13 + (nameLines.length - 1) * 15.6,
    draw: (top) => nameLines.forEach((text, i) => drawText(doc, text, W / 2, top + 6.5 + i * 15.6, { size: 13, bold: true, align: "center" })),
  });
  parts.push({ h: 11, draw: () => {} });
  const clientLogo = options.clientLogo;
  if (clientLogo) {
    const h = fitted(clientLogo, 140, 28);
    parts.push({ h, draw: (top) => drawImageFitted(doc, clientLogo, W / 2 - 70, top, 140, h) });
  } else if (data.client.trim()) {
    parts.push({ h: 6, draw: (top) => drawText(doc, data.client, W / 2, top + 3, { size: 6, color: [51, 65, 85], align: "center", maxWidth: 340 }) });
  }
  const orgLogo = options.organizationLogo;
  if (orgLogo || data.organizationName.trim()) {
    parts.push({ h: 17, draw: () => {} });
    parts.push({ h: 3.5, draw: (top) => drawText(doc, byLabel().toLocaleUpperCase(), W / 2, top + 1.75, { size: 3.5, bold: true, color: FAINT, align: "center", charSpace: 0.6 }) });
    parts.push({ h: 3, draw: () => {} });
    if (orgLogo) {
      const h = fitted(orgLogo, 120, 22);
      parts.push({ h, draw: (top) => drawImageFitted(doc, orgLogo, W / 2 - 60, top, 120, h) });
    } else {
      parts.push({ h: 4.5, draw: (top) => drawText(doc, data.organizationName, W / 2, top + 2.25, { size: 4.5, color: MUTED, align: "center", maxWidth: 340 }) });
    }
  }
  let top = (H - parts.reduce((sum, part) => sum + part.h, 0)) / 2;
  for (const part of parts) {
    part.draw(top);
    top += part.h;
  }
}
