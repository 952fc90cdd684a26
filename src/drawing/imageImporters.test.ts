import { describe, expect, it } from "vitest";
import { importImageFile, rasterStoredSize, type ImageCodec } from "./imageImporters";

function codec(width: number, height: number, fails = false) {
  const encoded: unknown[][] = [];
  const double: ImageCodec = {
    decode: (dataUrl) => (fails ? Promise.reject(new Error("bad")) : Promise.resolve({ width, height, dataUrl })),
    encodeJpeg(_image, w, h, quality) {
      encoded.push([w, h, quality]);
      return Promise.resolve("data:image/jpeg;base64,SMALL");
    },
  };
  return { double, encoded };
}

const png = (name = "pianta.png") => new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" });

describe("raster image import", () => {
  it.each([
    [4000, 3000, { width: 4000, height: 3000, scaled: false }],
    [12000, 3000, { width: 6000, height: 1500, scaled: true }],
    [3000, 12000, { width: 1500, height: 6000, scaled: true }],
    [60000, 2, { width: 6000, height: 1, scaled: true }],
  ])("stores %s × %s at %j", (width, height, expected) => {
    expect(rasterStoredSize(width, height)).toEqual(expected);
  });

  it("keeps an image within the limit as it is, with its own type", async () => {
    const { double, encoded } = codec(4000, 3000);
    expect(await importImageFile(png(), double)).toEqual({
      sourceType: "image",
      width: 4000,
      height: 3000,
      dataUrl: "data:image/png;base64,iVBORw==",
      mimeType: "image/png",
      fileName: "pianta.png",
    });
    expect(encoded).toEqual([]);
  });

  it("scales a larger one down into a JPEG at 0.85", async () => {
    const { double, encoded } = codec(12000, 3000);
    expect(await importImageFile(png(), double)).toMatchObject({ width: 6000, height: 1500, dataUrl: "data:image/jpeg;base64,SMALL", mimeType: "image/jpeg" });
    expect(encoded).toEqual([[6000, 1500, 0.85]]);
  });

  it("names the file it cannot decode, untranslated", async () => {
    await expect(importImageFile(png("rotta.png"), codec(1, 1, true).double)).rejects.toThrow(`Impossibile leggere l'immagine "rotta.png"`);
  });
});
