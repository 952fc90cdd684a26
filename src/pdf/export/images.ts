// Images on their way into a PDF. jsPDF decodes PNG, JPEG, GIF, BMP and WEBP by their bytes; any
// other image (an SVG logo, say) would make it throw and fail the whole document, so it is turned
// into PNG first: SVG sanitised and drawn by canvg, anything else through the browser's decoder.
import { Canvg } from "canvg";
import DOMPurify from "dompurify";
import { translate } from "../../i18n";
import { pdfImageFormat, type PdfImage } from "../furniture/draw";

export function decodeFailure(source: string): Error {
  return new Error(`${translate("Impossibile decodificare un'immagine necessaria all'esportazione PDF")} (${source.slice(0, 60)}…)`);
}

const MAX_SIDE = 2048;

function canvasOf(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(width));
  canvas.height = Math.max(1, Math.round(height));
  return canvas;
}

async function decoded(src: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = src;
  await image.decode();
  if (!(image.naturalWidth > 0 && image.naturalHeight > 0)) throw new Error("no size");
  return image;
}

function svgText(dataUrl: string): string | null {
  const comma = dataUrl.indexOf(",");
  const meta = dataUrl.slice(5, comma);
  if (!/^image\/svg\+xml/i.test(meta)) return null;
  const body = dataUrl.slice(comma + 1);
  return meta.endsWith(";base64") ? new TextDecoder().decode(Uint8Array.from(atob(body), (c) => c.charCodeAt(0))) : decodeURIComponent(body);
}

// The SVG's own size: width and height, else its view box, else 300 × 150.
function svgSize(svg: string): { width: number; height: number } {
  const root = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  const number = (name: string) => Number.parseFloat(root.getAttribute(name) ?? "");
  const box = (root.getAttribute("viewBox") ?? "").split(/[\s,]+/).map(Number);
  const width = number("width") || (box.length === 4 ? box[2]! : 0) || 300;
  const height = number("height") || (box.length === 4 ? box[3]! : 0) || 150;
  return { width, height };
}

async function svgToPng(svg: string): Promise<PdfImage> {
  const clean = DOMPurify.sanitize(svg, { USE_PROFILES: { svg: true, svgFilters: true } });
  const { width, height } = svgSize(clean);
  const scale = Math.min(4, MAX_SIDE / Math.max(width, height));
  const canvas = canvasOf(width * scale, height * scale);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no canvas");
  const renderer = Canvg.fromString(context, clean, { ignoreAnimation: true, ignoreMouse: true, ignoreDimensions: false });
  renderer.resize(canvas.width, canvas.height, "xMidYMid meet");
  await renderer.render();
  // Pixels of the drawn size, so a fitted logo keeps the SVG's own proportions and natural size.
  return { dataUrl: canvas.toDataURL("image/png"), format: "PNG", width: canvas.width / scale, height: canvas.height / scale };
}

async function rasterToPng(src: string): Promise<PdfImage> {
  const image = await decoded(src);
  const canvas = canvasOf(image.naturalWidth, image.naturalHeight);
  canvas.getContext("2d")?.drawImage(image, 0, 0);
  return { dataUrl: canvas.toDataURL("image/png"), format: "PNG", width: image.naturalWidth, height: image.naturalHeight };
}

/** An image jsPDF can embed, from any data URL (or address) the browser can show. */
export async function preparePdfImage(src: string): Promise<PdfImage> {
  try {
    const format = src.startsWith("data:") ? pdfImageFormat(src) : null;
    if (format) {
      const image = await decoded(src);
      return { dataUrl: src, format, width: image.naturalWidth, height: image.naturalHeight };
    }
    const svg = src.startsWith("data:") ? svgText(src) : null;
    return svg !== null ? await svgToPng(svg) : await rasterToPng(src);
  } catch {
    throw decodeFailure(src);
  }
}

/** Like `preparePdfImage`, null for no image. */
export async function preparePdfImageOrNull(src: string | null | undefined): Promise<PdfImage | null> {
  return src ? preparePdfImage(src) : null;
}
