// Lossless images of the page capture without a PNG in between. jsPDF's PNG path decodes the PNG the
// browser just encoded and deflates its pixels again in JavaScript: seconds for an A3 page at ×3.
// Here the pixels are split into colour and alpha rows (PNG's "None" row filter, as a Flate stream
// with predictor 15 expects) and deflated by the runtime's own zlib; jsPDF gets the ready streams.
import { jsPDF } from "jspdf";

/** Pixels deflated for a PDF image: colour rows, and alpha rows unless every pixel is opaque. */
export interface FlateImage {
  width: number;
  height: number;
  rgb: Uint8Array;
  alpha: Uint8Array | null;
}

interface Pixels {
  width: number;
  height: number;
  data: Uint8ClampedArray | Uint8Array;
}

async function deflate(bytes: Uint8Array<ArrayBuffer>): Promise<Uint8Array> {
  const stream = new CompressionStream("deflate");
  const writer = stream.writable.getWriter();
  void writer.write(bytes);
  void writer.close();
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

/** RGBA pixels (a canvas's image data) as deflated colour and alpha rows. */
export async function flateImageOf(pixels: Pixels): Promise<FlateImage> {
  const { width, height, data } = pixels;
  const rgbRow = width * 3 + 1;
  const alphaRow = width + 1;
  const rgb = new Uint8Array(rgbRow * height);
  const alpha = new Uint8Array(alphaRow * height);
  let opaque = true;
  for (let y = 0; y < height; y += 1) {
    let from = y * width * 4;
    let c = y * rgbRow + 1;
    let a = y * alphaRow + 1;
    for (let x = 0; x < width; x += 1, from += 4) {
      rgb[c++] = data[from]!;
      rgb[c++] = data[from + 1]!;
      rgb[c++] = data[from + 2]!;
      const value = data[from + 3]!;
      alpha[a++] = value;
      if (value !== 255) opaque = false;
    }
  }
  const [colour, mask] = await Promise.all([deflate(rgb), opaque ? Promise.resolve(null) : deflate(alpha)]);
  return { width, height, rgb: colour, alpha: mask };
}

/** A canvas's pixels as a deflated PDF image. */
export function flateImageOfCanvas(canvas: HTMLCanvasElement): Promise<FlateImage> {
  let source = canvas;
  // A canvas drawn through another kind of context is read from a 2D copy.
  if (!canvas.getContext("2d")) {
    source = document.createElement("canvas");
    source.width = canvas.width;
    source.height = canvas.height;
    source.getContext("2d")?.drawImage(canvas, 0, 0);
  }
  const context = source.getContext("2d");
  if (!context) throw new Error("no canvas context");
  return flateImageOf(context.getImageData(0, 0, source.width, source.height));
}

// jsPDF asks a `process<FORMAT>` function for an image's PDF streams; the token handed to
// `addImage` only names the prepared image (its first byte matches no image signature).
const FORMAT = "FLATEPIXELS";
const TOKEN = new Uint8Array([0x7a]);
const prepared = new Map<string, FlateImage>();
let serial = 0;

function binaryString(bytes: Uint8Array): string {
  let out = "";
  for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return out;
}

const api = jsPDF.API as unknown as Record<string, unknown>;
api[`process${FORMAT}`] = (_token: Uint8Array, index: number, alias: string) => {
  const image = prepared.get(alias);
  if (!image) return undefined;
  prepared.delete(alias);
  return {
    alias,
    index,
    data: binaryString(image.rgb),
    filter: "FlateDecode",
    decodeParameters: `/Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns ${image.width}`,
    predictor: 15,
    sMask: image.alpha ? binaryString(image.alpha) : undefined,
    width: image.width,
    height: image.height,
    bitsPerComponent: 8,
    sMaskBitsPerComponent: 8,
    colorSpace: "DeviceRGB",
  };
};

/** Places the image on the current page at the given place (document units). */
export function addFlateImage(doc: jsPDF, image: FlateImage, x: number, y: number, w: number, h: number): void {
  serial += 1;
  const alias = `flate-pixels-${serial}`;
  prepared.set(alias, image);
  try {
    doc.addImage(TOKEN, FORMAT, x, y, w, h, alias);
  } finally {
    prepared.delete(alias);
  }
}
