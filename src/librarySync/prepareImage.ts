// A product photo made ready for upload: PNG or JPEG only, at least 64 pixels a side, its
// metadata removed, and re-encoded as a JPEG when it is too large (or must be turned upright).
import { translate } from "../i18n";
import { imageKindOf, imageOrientation, stripImageMetadata } from "./imageMetadata";

export class ImagePrepError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ImagePrepError";
  }
}

export const MIN_IMAGE_SIDE = 64;
export const MAX_KEPT_BYTES = 3_145_728;
export const MAX_KEPT_SIDE = 4_096;
export const MAX_KEPT_AREA = 12_000_000;
export const MAX_ENCODED_BYTES = 3_014_656;
export const ENCODE_SIDES = [2_560, 2_048, 1_600, 1_200] as const;
export const ENCODE_QUALITIES = [0.88, 0.8, 0.7] as const;

/** A decoded picture, drawn upright (its orientation applied). */
export interface DecodedImage {
  width: number;
  height: number;
  close?(): void;
}

export interface ImagePrepDeps {
  decode(blob: Blob): Promise<DecodedImage>;
  /** The picture drawn over white at this size, as a JPEG of this quality. */
  encodeJpeg(image: DecodedImage, width: number, height: number, quality: number): Promise<Blob>;
}

function drawingSurface(width: number, height: number): { context: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D; toJpeg(quality: number): Promise<Blob> } {
  if (typeof OffscreenCanvas !== "undefined") {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    if (!context) throw new ImagePrepError(translate("Impossibile leggere l’immagine: il file potrebbe essere danneggiato."));
    return { context, toJpeg: (quality) => canvas.convertToBlob({ type: "image/jpeg", quality }) };
  }
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new ImagePrepError(translate("Impossibile leggere l’immagine: il file potrebbe essere danneggiato."));
  return {
    context,
    toJpeg: (quality) => new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("toBlob"))), "image/jpeg", quality)),
  };
}

/** The browser's decoder (orientation applied) and canvas encoder. */
export const browserImageDeps: ImagePrepDeps = {
  decode: (blob) => createImageBitmap(blob, { imageOrientation: "from-image" }),
  async encodeJpeg(image, width, height, quality) {
    const surface = drawingSurface(width, height);
    surface.context.fillStyle = "#ffffff";
    surface.context.fillRect(0, 0, width, height);
    surface.context.drawImage(image as ImageBitmap, 0, 0, width, height);
    return surface.toJpeg(quality);
  },
};

export async function prepareLibraryImage(file: Blob, deps: ImagePrepDeps = browserImageDeps): Promise<Blob> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const kind = imageKindOf(bytes);
  if (!kind) throw new ImagePrepError(translate("Formato non supportato: usa un’immagine PNG o JPEG."));

  let image: DecodedImage;
  try {
    image = await deps.decode(file);
  } catch {
    throw new ImagePrepError(translate("Impossibile leggere l’immagine: il file potrebbe essere danneggiato."));
  }
  try {
    const { width, height } = image;
    if (!(width >= MIN_IMAGE_SIDE && height >= MIN_IMAGE_SIDE)) {
      throw new ImagePrepError(translate("Immagine troppo piccola: almeno {0} px per lato.", [String(MIN_IMAGE_SIDE)]));
    }
    // Shared with every member of the library: what the file says about where and when it was
    // taken goes. A photo that must be turned to show upright is drawn upright instead, since
    // dropping its orientation alone would show it turned.
    const stripped = imageOrientation(bytes) === 1 ? stripImageMetadata(bytes) : null;
    const fits = width <= MAX_KEPT_SIDE && height <= MAX_KEPT_SIDE && width * height <= MAX_KEPT_AREA;
    if (stripped && stripped.length <= MAX_KEPT_BYTES && fits) {
      return new Blob([stripped as Uint8Array<ArrayBuffer>], { type: kind === "png" ? "image/png" : "image/jpeg" });
    }
    const longer = Math.max(width, height);
    for (const side of ENCODE_SIDES) {
      const scale = Math.min(1, side / longer);
      const w = Math.max(MIN_IMAGE_SIDE, Math.round(width * scale));
      const h = Math.max(MIN_IMAGE_SIDE, Math.round(height * scale));
      for (const quality of ENCODE_QUALITIES) {
        const encoded = await deps.encodeJpeg(image, w, h, quality);
        if (encoded.size <= MAX_ENCODED_BYTES) return encoded;
      }
    }
    throw new ImagePrepError(translate("Immagine troppo grande anche dopo la riduzione: usane una più piccola."));
  } finally {
    image.close?.();
  }
}
