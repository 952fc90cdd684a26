// For tests in Node: a jsPDF document with the shipped Inter faces, and what pdf.js reads back
// from its output (page sizes in points, texts with their place in millimetres from the top left).
import { jsPDF } from "jspdf";
import boldUrl from "../../../public/fonts/Inter-Bold.ttf?inline";
import regularUrl from "../../../public/fonts/Inter-Regular.ttf?inline";
import { addInterFonts } from "../furniture/fonts";

const base64Of = (dataUrl: string) => dataUrl.slice(dataUrl.indexOf(",") + 1);
let fonts: { normal: string; bold: string } | null = null;

export function newTestDocument(format: "a4" | "a3" | "a2" = "a3", orientation: "landscape" | "portrait" = "landscape"): jsPDF {
  fonts ??= { normal: base64Of(regularUrl), bold: base64Of(boldUrl) };
  const doc = new jsPDF({ unit: "mm", format, orientation, compress: true });
  addInterFonts(doc, fonts);
  return doc;
}

export interface ReadText {
  str: string;
  /** Millimetres from the page's left and top edges, at the text's start and baseline. */
  x: number;
  y: number;
  fontName: string;
  /** Font size in points. */
  size: number;
}

export interface ReadPage {
  width: number;
  height: number;
  texts: ReadText[];
}

const MM_PER_PT = 25.4 / 72;

export async function readBack(data: ArrayBuffer | Uint8Array): Promise<ReadPage[]> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  const pdf = await pdfjs.getDocument({ data: new Uint8Array(data), useSystemFonts: false, isEvalSupported: false }).promise;
  const pages: ReadPage[] = [];
  for (let n = 1; n <= pdf.numPages; n += 1) {
    const page = await pdf.getPage(n);
    const [, , width, height] = page.view as [number, number, number, number];
    const content = await page.getTextContent();
    const texts: ReadText[] = [];
    for (const item of content.items) {
      if (!("str" in item) || item.str === "") continue;
      texts.push({ str: item.str, x: item.transform[4] * MM_PER_PT, y: (height - item.transform[5]) * MM_PER_PT, fontName: item.fontName, size: Math.hypot(item.transform[2], item.transform[3]) });
    }
    pages.push({ width: Math.round(width * 100) / 100, height: Math.round(height * 100) / 100, texts });
  }
  await pdf.destroy();
  return pages;
}

/** The page's texts, blank ones left out; pdf.js reads runs of spaces as one. */
export const strings = (page: ReadPage) => page.texts.map((text) => text.str).filter((text) => text.trim() !== "");
