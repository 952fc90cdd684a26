import { describe, expect, it } from "vitest";
import { jsPDF } from "jspdf";
import { addFlateImage, flateImageOf } from "./flateImage";

// No fonts: only images are read back.
const newDocument = () => new jsPDF({ unit: "mm", format: "a4", compress: true });

/** The first image painted on page 1, as pdf.js decodes it (colour with its soft mask applied). */
async function firstImage(data: ArrayBuffer): Promise<{ width: number; height: number; kind: number; data: Uint8ClampedArray }> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  const pdf = await pdfjs.getDocument({ data: new Uint8Array(data), isEvalSupported: false }).promise;
  try {
    const page = await pdf.getPage(1);
    const ops = await page.getOperatorList();
    const at = ops.fnArray.findIndex((fn) => fn === pdfjs.OPS.paintImageXObject);
    expect(at).toBeGreaterThanOrEqual(0);
    const name = ops.argsArray[at]![0] as string;
    return await new Promise((resolve) => page.objs.get(name, resolve));
  } finally {
    await pdf.destroy();
  }
}

// 3 × 2 pixels: opaque red, half-transparent green, fully transparent; then blue, white, black.
const RGBA = new Uint8ClampedArray([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255]);

describe("flate images", { timeout: 120_000 }, () => {
  it("reads back pixel for pixel, the alpha as a soft mask", async () => {
    const doc = newDocument();
    addFlateImage(doc, await flateImageOf({ width: 3, height: 2, data: RGBA }), 10, 10, 30, 20);
    const image = await firstImage(doc.output("arraybuffer"));
    expect([image.width, image.height]).toEqual([3, 2]);
    // RGBA as pdf.js gives it (kind 3): colour untouched, alpha from the mask.
    expect(image.kind).toBe(3);
    expect(Array.from(image.data)).toEqual(Array.from(RGBA));
  });

  it("leaves the soft mask out when every pixel is opaque", async () => {
    const opaque = RGBA.map((value, i) => (i % 4 === 3 ? 255 : value));
    const made = await flateImageOf({ width: 3, height: 2, data: opaque });
    expect(made.alpha).toBeNull();
    const doc = newDocument();
    addFlateImage(doc, made, 0, 0, 30, 20);
    const text = new TextDecoder("latin1").decode(doc.output("arraybuffer"));
    expect(text).not.toContain("/SMask");
    const image = await firstImage(doc.output("arraybuffer"));
    // Colour only (kind 2, RGB): the same pixels.
    expect(image.kind).toBe(2);
    expect(Array.from(image.data)).toEqual(Array.from(opaque).filter((_, i) => i % 4 !== 3));
  });

  it("gives each image of a document its own object", async () => {
    const doc = newDocument();
    addFlateImage(doc, await flateImageOf({ width: 3, height: 2, data: RGBA }), 0, 0, 30, 20);
    doc.addPage();
    addFlateImage(doc, await flateImageOf({ width: 1, height: 1, data: new Uint8ClampedArray([1, 2, 3, 255]) }), 0, 0, 5, 5);
    const text = new TextDecoder("latin1").decode(doc.output("arraybuffer"));
    expect(text.match(/\/Subtype \/Image/g)).toHaveLength(3);
  });
});
