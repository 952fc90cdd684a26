// Display lists: positioned lines, rectangles, texts and images in millimetres. The strip title
// block, the framed cover block and the tabular index are made as such lists, drawn here into the
// PDF and by the HTML pages' item renderer.
import { box, drawImageFitted, drawText, line, type Doc, type PdfImage } from "./draw";

export interface LineItem {
  type: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  /** 0.35 when absent. */
  lw?: number;
}

export interface RectItem {
  type: "rect";
  x: number;
  y: number;
  w: number;
  h: number;
  fill?: string | null;
  stroke?: string | null;
  lw?: number;
}

export interface TextItem {
  type: "text";
  text: string;
  x: number;
  y: number;
  w: number;
  h: number;
  /** Millimetres; 2.8 when absent. */
  size?: number;
  bold?: boolean;
  /** #0f172a when absent. */
  color?: string;
  align?: "left" | "center" | "right";
  /** Horizontal padding; 1.2 when absent. */
  pad?: number;
}

export interface ImageItem {
  type: "image";
  key: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export type DisplayItem = LineItem | RectItem | TextItem | ImageItem;

export const THIN = 0.2;
export const LABEL_COLOR = "#64748b";

/** A label cell: upper-case text of size 1.7 in slate, padding 1. */
export function labelItem(text: string, x: number, y: number, w: number, h: number, align: TextItem["align"] = "left"): TextItem {
  return { type: "text", text: text.toLocaleUpperCase(), x, y, w, h, size: 1.7, color: LABEL_COLOR, pad: 1, align };
}

export const textDefaults = (item: TextItem) => ({
  size: item.size ?? 2.8,
  bold: item.bold ?? false,
  color: item.color ?? "#0f172a",
  align: item.align ?? "left",
  pad: item.pad ?? 1.2,
});

/** Draws the items with their origin at (ox, oy); an image without a given image is left out. */
export function drawDisplayList(doc: Doc, items: readonly DisplayItem[], ox: number, oy: number, images: Readonly<Record<string, PdfImage | null | undefined>> = {}): void {
  for (const item of items) {
    switch (item.type) {
      case "line":
        line(doc, ox + item.x1, oy + item.y1, ox + item.x2, oy + item.y2, item.lw ?? 0.35);
        break;
      case "rect":
        box(doc, ox + item.x, oy + item.y, item.w, item.h, { fill: item.fill ?? null, stroke: item.stroke ?? null, width: item.lw ?? 0.35 });
        break;
      case "text": {
        if (!item.text) break;
        const { size, bold, color, align, pad } = textDefaults(item);
        const x = align === "center" ? item.x + item.w / 2 : align === "right" ? item.x + item.w - pad : item.x + pad;
        drawText(doc, item.text, ox + x, oy + item.y + item.h / 2, { size, bold, color, align, maxWidth: Math.max(0, item.w - 2 * pad) });
        break;
      }
      case "image": {
        const image = images[item.key];
        if (image) drawImageFitted(doc, image, ox + item.x, oy + item.y, item.w, item.h);
        break;
      }
    }
  }
}
