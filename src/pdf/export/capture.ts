// Capture of one mounted HTML page: a raster of the page (html2canvas-pro) with its vector islands
// (SVGs marked `data-pdf-vector`) drawn as vectors by svg2pdf on top, and background layers
// (floor-plan canvases, raster images) placed under the raster as images of their own.
import html2canvas from "html2canvas-pro";
import type { jsPDF } from "jspdf";
import { svg2pdf } from "svg2pdf.js";
import { pdfImageFormat } from "../furniture/draw";
import { addFlateImage, flateImageOfCanvas } from "./flateImage";
import { fetchBase64 } from "./fonts";
import { decodeFailure, preparePdfImage } from "./images";

const MM_PER_PX = 25.4 / 96;
export const INTER_WOFF2 = { normal: "/fonts/Inter-Regular.woff2", bold: "/fonts/Inter-Bold.woff2" } as const;
/** Marks an SVG whose elements are styled by their attributes and inherited styles alone, none by style sheets. */
export const PLAIN_SVG = "data-pdf-plain-svg";
export const SVG_FONT_FAMILY = "'Inter','Helvetica Neue',Helvetica,Arial,sans-serif";

/** What one export computes once for all its pages. */
export interface CaptureSession {
  styleText?: string;
  woff2?: Promise<{ normal: string; bold: string }>;
}

interface MmRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

function relativeRect(element: Element, page: DOMRect): MmRect {
  const r = element.getBoundingClientRect();
  return { x: (r.left - page.left) * MM_PER_PX, y: (r.top - page.top) * MM_PER_PX, w: r.width * MM_PER_PX, h: r.height * MM_PER_PX };
}

// The page's linked style sheets as text, for the clone (a clone in a frame may not reach them).
function linkedStyleText(): string {
  const parts: string[] = [];
  for (const sheet of Array.from(document.styleSheets)) {
    if (!(sheet.ownerNode instanceof HTMLLinkElement)) continue;
    try {
      parts.push(Array.from(sheet.cssRules, (rule) => rule.cssText).join("\n"));
    } catch {
      // A sheet of another origin cannot be read; the clone keeps its link.
    }
  }
  return parts.join("\n");
}

function svgFontStyle(faces: { normal: string; bold: string }): string {
  return [
    `@font-face{font-family:'Inter';font-style:normal;font-weight:400;src:url(data:font/woff2;base64,${faces.normal}) format('woff2')}`,
    `@font-face{font-family:'Inter';font-style:normal;font-weight:700;src:url(data:font/woff2;base64,${faces.bold}) format('woff2')}`,
    `svg{font-family:${SVG_FONT_FAMILY}}`,
  ].join("\n");
}

// --- Vector islands ---------------------------------------------------------------------------------

/** Prepares an island's texts for svg2pdf; answers the function that undoes it. */
export function adjustIslandTexts(svg: SVGElement): () => void {
  const undo: (() => void)[] = [];
  const setAttribute = (element: Element, name: string, value: string | null) => {
    const before = element.getAttribute(name);
    if (value === null) element.removeAttribute(name);
    else element.setAttribute(name, value);
    undo.push(() => (before === null ? element.removeAttribute(name) : element.setAttribute(name, before)));
  };
  const setStyle = (element: SVGElement, name: string, value: string) => {
    const before = element.style.getPropertyValue(name);
    element.style.setProperty(name, value);
    undo.push(() => (before ? element.style.setProperty(name, before) : element.style.removeProperty(name)));
  };
  // Computed styles read before anything is touched: a read after each change would lay out the
  // whole drawing again for every text.
  const texts = Array.from(svg.querySelectorAll<SVGElement>("text, tspan")).map((text) => {
    const computed = getComputedStyle(text);
    return { text, paintOrder: computed.paintOrder ?? "", fontSize: computed.fontSize };
  });
  for (const { text, paintOrder: computedPaintOrder, fontSize } of texts) {
    if (text.tagName.toLowerCase() === "text" && !text.getAttribute("font-family") && !text.style.fontFamily) setAttribute(text, "font-family", "Inter");
    // Text halos (a stroke painted first) come out as outlined text.
    const paintOrder = text.getAttribute("paint-order") ?? text.style.getPropertyValue("paint-order");
    if (/stroke/.test(paintOrder) || /stroke/.test(computedPaintOrder)) {
      setAttribute(text, "paint-order", null);
      setAttribute(text, "stroke", null);
      setAttribute(text, "stroke-width", null);
      setStyle(text, "stroke", "none");
    }
    const baseline = text.getAttribute("dominant-baseline") ?? text.style.getPropertyValue("dominant-baseline");
    const shift = baseline === "central" ? 0.36328125 : baseline === "middle" ? 0.2734375 : 0;
    if (shift) {
      const size = Number.parseFloat(fontSize) || 16;
      const dy = Number.parseFloat(text.getAttribute("dy") ?? "0") || 0;
      setAttribute(text, "dominant-baseline", null);
      if (text.style.getPropertyValue("dominant-baseline")) setStyle(text, "dominant-baseline", "auto");
      setAttribute(text, "dy", String(dy + shift * size));
    }
  }
  return () => {
    for (const step of undo.reverse()) step();
  };
}

// --- Background layers -------------------------------------------------------------------------------

interface Clip {
  x: number;
  y: number;
  w: number;
  h: number;
  regionW?: number;
  regionH?: number;
}

function parseClip(text: string | null): Clip | null {
  if (!text) return null;
  try {
    const clip = JSON.parse(text) as Clip;
    return [clip.x, clip.y, clip.w, clip.h].every((v) => typeof v === "number" && Number.isFinite(v)) && clip.w > 0 && clip.h > 0 ? clip : null;
  } catch {
    return null;
  }
}

/** The source cut to its clip and turned by its rotation. */
function cutAndTurn(source: CanvasImageSource, sourceW: number, sourceH: number, clip: Clip | null, degrees: number): HTMLCanvasElement {
  const sx = clip && clip.regionW ? sourceW / clip.regionW : 1;
  const sy = clip && clip.regionH ? sourceH / clip.regionH : 1;
  const cut = clip ? { x: clip.x * sx, y: clip.y * sy, w: clip.w * sx, h: clip.h * sy } : { x: 0, y: 0, w: sourceW, h: sourceH };
  const quarter = Math.abs(Math.round(degrees / 90)) % 2 === 1;
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(quarter ? cut.h : cut.w));
  canvas.height = Math.max(1, Math.round(quarter ? cut.w : cut.h));
  const context = canvas.getContext("2d")!;
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((degrees * Math.PI) / 180);
  context.drawImage(source, cut.x, cut.y, cut.w, cut.h, -cut.w / 2, -cut.h / 2, cut.w, cut.h);
  return canvas;
}

/** A layer's pixels, lossless (what jsPDF would make of a PNG, without encoding one). */
async function placePixels(doc: jsPDF, make: () => HTMLCanvasElement, failure: string, place: MmRect): Promise<void> {
  let image;
  try {
    image = await flateImageOfCanvas(make());
  } catch {
    throw decodeFailure(failure);
  }
  addFlateImage(doc, image, place.x, place.y, place.w, place.h);
}

async function placeLayer(doc: jsPDF, layer: HTMLCanvasElement | HTMLImageElement, page: DOMRect): Promise<void> {
  const place = relativeRect(layer, page);
  if (layer instanceof HTMLCanvasElement) {
    const clip = parseClip(layer.getAttribute("data-pdf-cad-clip"));
    const degrees = Number(layer.getAttribute("data-pdf-cad-rotation") ?? 0) || 0;
    // Uncut and unturned, the canvas's own pixels.
    const make = () => (clip || degrees ? cutAndTurn(layer, layer.width, layer.height, clip, degrees) : layer);
    await placePixels(doc, make, layer.getAttribute("data-pdf-cad-canvas") || "canvas", place);
    return;
  }
  const src = layer.currentSrc || layer.src;
  const clip = parseClip(layer.getAttribute("data-pdf-raster-clip"));
  const degrees = Number(layer.getAttribute("data-pdf-raster-rotation") ?? 0) || 0;
  if (!clip && !degrees) {
    // Its own data: JPEG stays JPEG; what jsPDF cannot decode is turned into PNG first.
    const own = src.startsWith("data:") && pdfImageFormat(src) ? { dataUrl: src, format: pdfImageFormat(src)! } : await preparePdfImage(src);
    doc.addImage(own.dataUrl, own.format, place.x, place.y, place.w, place.h);
    return;
  }
  if (!(layer.complete && layer.naturalWidth > 0)) throw decodeFailure(src);
  await placePixels(doc, () => cutAndTurn(layer, layer.naturalWidth, layer.naturalHeight, clip, degrees), src, place);
}

// --- The capture ----------------------------------------------------------------------------------------

export interface CaptureDeps {
  fetcher?: typeof fetch;
}

/** Captures the mounted page onto the document's current page. */
export async function capturePage(doc: jsPDF, element: HTMLElement, session: CaptureSession, deps: CaptureDeps = {}): Promise<void> {
  const page = element.getBoundingClientRect();
  const pageW = page.width * MM_PER_PX;
  const pageH = page.height * MM_PER_PX;
  const islands = Array.from(element.querySelectorAll<SVGSVGElement>("svg[data-pdf-vector]"));
  const layers = [
    ...Array.from(element.querySelectorAll<HTMLCanvasElement>("canvas[data-pdf-cad-canvas]")),
    ...Array.from(element.querySelectorAll<HTMLImageElement>("img[data-pdf-raster-image]")),
  ];
  const layered = layers.length > 0;
  const scale = islands.length > 0 ? 2 : 3;
  // SVGs drawn by their own attributes: html2canvas would copy every computed style of every
  // element into the clone (hundreds of properties times thousands of elements on a printed plan);
  // their insides are cloned as markup instead.
  const plainSvgs = Array.from(element.querySelectorAll<SVGSVGElement>(`svg[${PLAIN_SVG}]:not([data-pdf-vector])`)).filter((svg) => !svg.parentElement?.closest(`svg[${PLAIN_SVG}]`));
  const insidePlain = (node: Element) => plainSvgs.length > 0 && !node.hasAttribute(PLAIN_SVG) && node.parentElement?.closest(`svg[${PLAIN_SVG}]`) != null && element.contains(node);

  session.styleText ??= linkedStyleText();
  session.woff2 ??= Promise.all([fetchBase64(INTER_WOFF2.normal, deps.fetcher), fetchBase64(INTER_WOFF2.bold, deps.fetcher)]).then(([normal, bold]) => ({ normal, bold }));
  const faces = await session.woff2;
  const styleText = session.styleText;

  const canvas = await html2canvas(element, {
    scale,
    backgroundColor: layered ? null : "#ffffff",
    useCORS: true,
    logging: false,
    // Only the page and what leads to it; the document's head stays for its styles.
    ignoreElements: (node) => !(node.contains(element) || element.contains(node) || document.head.contains(node)) || insidePlain(node),
    // html2canvas-pro awaits what onclone answers, though its type says void.
    // eslint-disable-next-line @typescript-eslint/no-misused-promises
    onclone: async (clone, clonedPage) => {
      if (styleText) {
        for (const link of Array.from(clone.querySelectorAll('link[rel="stylesheet"]'))) link.remove();
        const style = clone.createElement("style");
        style.textContent = styleText;
        clone.head.append(style);
      }
      await Promise.all(["400", "500", "600", "700"].map((weight) => clone.fonts?.load(`${weight} 16px Inter`).catch(() => [])));
      const clonedPlain = Array.from(clonedPage.querySelectorAll(`svg[${PLAIN_SVG}]:not([data-pdf-vector])`)).filter((svg) => !svg.parentElement?.closest(`svg[${PLAIN_SVG}]`));
      plainSvgs.forEach((svg, i) => clonedPlain[i]?.replaceChildren(...Array.from(svg.childNodes, (child) => clone.importNode(child, true))));
      for (const svg of Array.from(clonedPage.querySelectorAll("svg"))) {
        if (!svg.querySelector("text")) continue;
        const style = clone.createElementNS("http://www.w3.org/2000/svg", "style");
        style.textContent = svgFontStyle(faces);
        svg.insertBefore(style, svg.firstChild);
      }
      // Islands are drawn as vectors afterwards: empty in the raster.
      for (const island of Array.from(clonedPage.querySelectorAll("svg[data-pdf-vector]"))) island.replaceChildren();
      if (layered) {
        clonedPage.style.background = "transparent";
        for (const surface of Array.from(clonedPage.querySelectorAll<HTMLElement>("[data-pdf-canvas-surface]"))) surface.style.background = "transparent";
        for (const layer of Array.from(clonedPage.querySelectorAll<HTMLElement>("canvas[data-pdf-cad-canvas], img[data-pdf-raster-image]"))) layer.style.visibility = "hidden";
      }
    },
  });

  if (layered) {
    // Layers clipped to the usable area: its box shrunk by 5, then by 2.
    const usable = element.querySelector(".print-usable-area");
    const area = usable ? relativeRect(usable, page) : { x: 0, y: 0, w: pageW, h: pageH };
    const clip = { x: area.x + 7, y: area.y + 7, w: Math.max(0, area.w - 14), h: Math.max(0, area.h - 14) };
    doc.saveGraphicsState();
    doc.rect(clip.x, clip.y, clip.w, clip.h, null);
    doc.clip();
    doc.discardPath();
    try {
      for (const layer of layers) await placeLayer(doc, layer, page);
    } finally {
      doc.restoreGraphicsState();
    }
    addFlateImage(doc, await flateImageOfCanvas(canvas), 0, 0, pageW, pageH);
  } else {
    doc.addImage(canvas.toDataURL("image/jpeg", 0.92), "JPEG", 0, 0, pageW, pageH);
  }

  for (const island of islands) {
    const place = relativeRect(island, page);
    if (!(place.w > 0 && place.h > 0)) continue;
    // svg2pdf leaves colours it takes for defaults as the document has them.
    doc.setTextColor(0, 0, 0);
    doc.setFillColor(0, 0, 0);
    doc.setDrawColor(0, 0, 0);
    doc.setFont("Inter", "normal");
    const undo = adjustIslandTexts(island);
    try {
      await svg2pdf(island, doc, { x: place.x, y: place.y, width: place.w, height: place.h });
    } finally {
      undo();
    }
  }
}
