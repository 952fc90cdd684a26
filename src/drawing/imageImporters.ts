// Raster images become raster drawings: kept as they are up to 6,000 pixels on the longer side,
// else scaled down and stored as JPEG to keep the project small.
import { readFileAsDataUrl } from "../platform/fileBridge";
import type { DrawingImportResult } from "./types";

export { importSvgFile } from "./svgImport";

export const RASTER_MAX_SIDE = 6000;
export const RASTER_JPEG_QUALITY = 0.85;

export interface DecodedImage {
  width: number;
  height: number;
}

/** Decoding and re-encoding of images; the page's uses an image element and a canvas, tests give their own. */
export interface ImageCodec<T extends DecodedImage = DecodedImage> {
  decode(dataUrl: string): Promise<T>;
  /** The image drawn at the size given, as a JPEG data URL. */
  encodeJpeg(image: T, width: number, height: number, quality: number): Promise<string>;
}

/** The size an image is stored at: unchanged within the limit, else scaled to it (at least 1 pixel a side). */
export function rasterStoredSize(width: number, height: number, maxSide = RASTER_MAX_SIDE): { width: number; height: number; scaled: boolean } {
  const longer = Math.max(width, height);
  if (longer <= maxSide) return { width, height, scaled: false };
  const s = maxSide / longer;
  return { width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)), scaled: true };
}

interface PageImage extends DecodedImage {
  element: HTMLImageElement;
}

export const pageImageCodec: ImageCodec<PageImage> = {
  async decode(dataUrl) {
    const element = new Image();
    element.src = dataUrl;
    await element.decode();
    return { element, width: element.naturalWidth, height: element.naturalHeight };
  },
  encodeJpeg(image, width, height, quality) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no 2d canvas");
    // JPEG has no transparency: a transparent background would come out black, lines and all.
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
    context.drawImage(image.element, 0, 0, width, height);
    const dataUrl = canvas.toDataURL("image/jpeg", quality);
    canvas.width = 0;
    canvas.height = 0;
    return Promise.resolve(dataUrl);
  },
};

export async function importImageFile(file: File, codec: ImageCodec = pageImageCodec): Promise<DrawingImportResult> {
  const dataUrl = await readFileAsDataUrl(file);
  let image: DecodedImage;
  try {
    image = await codec.decode(dataUrl);
  } catch {
    // Not translated: the text names a file, as the importers' own errors do.
    throw new Error(`Impossibile leggere l'immagine "${file.name}"`);
  }
  if (!(image.width > 0) || !(image.height > 0)) throw new Error(`Impossibile leggere l'immagine "${file.name}"`);
  const size = rasterStoredSize(image.width, image.height);
  if (!size.scaled) {
    return { sourceType: "image", width: image.width, height: image.height, dataUrl, mimeType: file.type, fileName: file.name };
  }
  const jpeg = await codec.encodeJpeg(image, size.width, size.height, RASTER_JPEG_QUALITY);
  return { sourceType: "image", width: size.width, height: size.height, dataUrl: jpeg, mimeType: "image/jpeg", fileName: file.name };
}
