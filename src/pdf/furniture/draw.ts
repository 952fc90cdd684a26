// Small drawing helpers over jsPDF shared by the furniture: text sizes in millimetres, colours,
// text shortened to a width, and images fitted inside a box.
import type { jsPDF } from "jspdf";

export type Doc = jsPDF;
/** An RGB triple or a "#rrggbb" colour. */
export type Color = readonly [number, number, number] | string;

export const FONT = "Inter";
export const ELLIPSIS = "…";
export const DASH = "—";

export const INK: Color = [15, 23, 42];
export const SLATE: Color = [71, 85, 105];
export const MUTED: Color = [100, 116, 139];
export const FAINT: Color = [148, 163, 184];
export const BLUE: Color = [29, 78, 216];
export const WHITE: Color = [255, 255, 255];

/** A text size in millimetres as points. */
export function pt(mm: number): number {
  return (mm * 72) / 25.4;
}

/** Pixels of a page laid out at 96 per inch, in millimetres. */
export function pxToMm(px: number): number {
  return (px * 25.4) / 96;
}

function rgb(color: Color): [number, number, number] {
  if (typeof color !== "string") return [color[0], color[1], color[2]];
  const hex = color.replace("#", "");
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex;
  const value = Number.parseInt(full, 16);
  return Number.isFinite(value) ? [(value >> 16) & 255, (value >> 8) & 255, value & 255] : [0, 0, 0];
}

export function textColor(doc: Doc, color: Color): void {
  const [r, g, b] = rgb(color);
  doc.setTextColor(r, g, b);
}

export function drawColor(doc: Doc, color: Color): void {
  const [r, g, b] = rgb(color);
  doc.setDrawColor(r, g, b);
}

export function fillColor(doc: Doc, color: Color): void {
  const [r, g, b] = rgb(color);
  doc.setFillColor(r, g, b);
}

export interface FontSpec {
  /** Millimetres, unless `pt` is given. */
  size?: number;
  pt?: number;
  bold?: boolean;
  color?: Color;
}

export function applyFont(doc: Doc, spec: FontSpec): void {
  doc.setFont(FONT, spec.bold ? "bold" : "normal");
  doc.setFontSize(spec.pt ?? pt(spec.size ?? 2.8));
  textColor(doc, spec.color ?? INK);
}

/**
 * The text as it fits `width` in the current font: unchanged when it fits, else the longest
 * prefix (trailing spaces removed) that fits with "…", found by bisection; "…" when nothing does.
 */
export function fitText(doc: Doc, text: string, width: number): string {
  if (doc.getTextWidth(text) <= width) return text;
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (doc.getTextWidth(text.slice(0, mid).trimEnd() + ELLIPSIS) <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo === 0 ? ELLIPSIS : text.slice(0, lo).trimEnd() + ELLIPSIS;
}

export interface TextOptions extends FontSpec {
  align?: "left" | "center" | "right";
  /** The text is shortened to this width. */
  maxWidth?: number;
  charSpace?: number;
  angle?: number;
}

/** One line, vertically centred on y. */
export function drawText(doc: Doc, text: string, x: number, y: number, options: TextOptions = {}): string {
  applyFont(doc, options);
  const shown = options.maxWidth !== undefined ? fitText(doc, text, options.maxWidth) : text;
  if (shown === "") return shown;
  if (options.charSpace) doc.setCharSpace(options.charSpace);
  doc.text(shown, x, y, {
    baseline: "middle",
    align: options.align ?? "left",
    ...(options.angle ? { angle: options.angle } : {}),
  });
  if (options.charSpace) doc.setCharSpace(0);
  return shown;
}

export function line(doc: Doc, x1: number, y1: number, x2: number, y2: number, width = 0.35, color: Color = [0, 0, 0]): void {
  doc.setLineWidth(width);
  drawColor(doc, color);
  doc.line(x1, y1, x2, y2);
}

export function box(doc: Doc, x: number, y: number, w: number, h: number, options: { fill?: Color | null; stroke?: Color | null; width?: number } = {}): void {
  const { fill = null, stroke = [0, 0, 0], width = 0.35 } = options;
  if (fill) fillColor(doc, fill);
  if (stroke) {
    drawColor(doc, stroke);
    doc.setLineWidth(width);
  }
  const style = fill && stroke ? "FD" : fill ? "F" : "S";
  if (!fill && !stroke) return;
  doc.rect(x, y, w, h, style);
}

// --- Images -------------------------------------------------------------------------------------------

export type ImageFormat = "PNG" | "JPEG" | "GIF" | "BMP" | "WEBP";

const BASE64_HEAD = 64;

function dataUrlHead(dataUrl: string): Uint8Array | null {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) return null;
  const meta = dataUrl.slice(5, comma);
  const body = dataUrl.slice(comma + 1, comma + 1 + BASE64_HEAD);
  try {
    if (meta.endsWith(";base64")) {
      const binary = atob(body.slice(0, body.length - (body.length % 4)));
      return Uint8Array.from(binary, (c) => c.charCodeAt(0));
    }
    return new TextEncoder().encode(decodeURIComponent(body));
  } catch {
    return null;
  }
}

/** The format jsPDF will find in the image's bytes; null for anything it cannot decode (SVG …). */
export function pdfImageFormat(dataUrl: string): ImageFormat | null {
  const b = dataUrlHead(dataUrl);
  if (!b || b.length < 12) return null;
  if (b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return "PNG";
  if (b[0] === 0xff && b[1] === 0xd8) return "JPEG";
  if (b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x38) return "GIF";
  if (b[0] === 0x42 && b[1] === 0x4d) return "BMP";
  if (b[0] === 0x52 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x46 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50) return "WEBP";
  return null;
}

/** An image jsPDF can embed, with its size in pixels. */
export interface PdfImage {
  dataUrl: string;
  format: ImageFormat;
  width: number;
  height: number;
}

/** The image fitted inside the box keeping its proportions, never enlarged, centred. */
export function drawImageFitted(doc: Doc, image: PdfImage, x: number, y: number, w: number, h: number): void {
  const naturalW = pxToMm(image.width);
  const naturalH = pxToMm(image.height);
  if (!(naturalW > 0 && naturalH > 0 && w > 0 && h > 0)) return;
  const scale = Math.min(1, w / naturalW, h / naturalH);
  const dw = naturalW * scale;
  const dh = naturalH * scale;
  doc.addImage(image.dataUrl, image.format, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
}

/** A data URL jsPDF can decode as a `PdfImage`; null when it cannot. */
export function describePdfImage(doc: Doc, dataUrl: string): PdfImage | null {
  const format = pdfImageFormat(dataUrl);
  if (!format) return null;
  try {
    const { width, height } = doc.getImageProperties(dataUrl);
    return width > 0 && height > 0 ? { dataUrl, format, width, height } : null;
  } catch {
    return null;
  }
}
