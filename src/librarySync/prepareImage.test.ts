import { decode, encode } from "fast-png";
import { describe, expect, it, vi } from "vitest";
import { imageOrientation, stripImageMetadata } from "./imageMetadata";
import { ImagePrepError, MAX_ENCODED_BYTES, prepareLibraryImage, type ImagePrepDeps } from "./prepareImage";

const bytesOf = async (blob: Blob) => new Uint8Array(await blob.arrayBuffer());

// A JPEG by hand: its segments are what matters here, not its picture.
const segment = (marker: number, payload: number[]) => [0xff, marker, (payload.length + 2) >> 8, (payload.length + 2) & 255, ...payload];
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

function exif(orientation: number, gps: boolean): number[] {
  // Little-endian TIFF: IFD0 with the orientation and, with a position, a GPS IFD pointer.
  const entries = gps ? 2 : 1;
  const le16 = (v: number) => [v & 255, v >> 8];
  const le32 = (v: number) => [v & 255, (v >> 8) & 255, (v >> 16) & 255, v >>> 24];
  const ifd = [...le16(entries), ...le16(0x0112), ...le16(3), ...le32(1), ...le16(orientation), 0, 0];
  if (gps) ifd.push(...le16(0x8825), ...le16(4), ...le32(1), ...le32(8 + 2 + entries * 12 + 4));
  ifd.push(...le32(0));
  const gpsIfd = gps ? [...le16(1), ...le16(0x0001), ...le16(2), ...le32(2), ...ascii("N"), 0, 0, 0, ...le32(0)] : [];
  return [...ascii("Exif"), 0, 0, ...ascii("II*"), 0, ...le32(8), ...ifd, ...gpsIfd];
}

function jpeg(options: { orientation?: number; gps?: boolean; extras?: number[][] } = {}): Uint8Array {
  const frame = segment(0xc0, [8, 0, 100, 0, 120, 1, 1, 0x11, 0]);
  const scan = [...segment(0xda, [1, 1, 0, 0, 63, 0]), 0x12, 0x34, 0xff, 0x00, 0x56, 0xff, 0xd9];
  return new Uint8Array([
    0xff,
    0xd8,
    ...segment(0xe0, [...ascii("JFIF"), 0, 1, 1, 0, 0, 1, 0, 1, 0, 0]),
    ...(options.orientation !== undefined || options.gps ? segment(0xe1, exif(options.orientation ?? 1, options.gps ?? false)) : []),
    ...(options.extras ?? []).flat(),
    ...segment(0xdb, new Array(65).fill(1)),
    ...frame,
    ...scan,
  ]);
}

function stubDeps(width: number, height: number, sizeOf: (w: number, h: number, q: number) => number = () => 1000): ImagePrepDeps & { encodeJpeg: ReturnType<typeof vi.fn> } {
  return {
    decode: async () => ({ width, height }),
    // Only the size of an encoding matters here.
    encodeJpeg: vi.fn(async (_image: unknown, w: number, h: number, q: number) => ({ size: sizeOf(w, h, q), type: "image/jpeg" }) as Blob),
  };
}

describe("metadata", () => {
  it("drops a JPEG's Exif with its GPS position, IPTC and comments and keeps the rest byte for byte", () => {
    const original = jpeg({ gps: true, extras: [segment(0xed, ascii("Photoshop 3.0")), segment(0xfe, ascii("Milano, via Roma 1")), segment(0xe2, ascii("ICC_PROFILE"))] });
    const stripped = stripImageMetadata(original)!;
    const plain = jpeg({ extras: [segment(0xe2, ascii("ICC_PROFILE"))] });
    expect([...stripped]).toEqual([...plain]);
  });

  it("drops a PNG's text, Exif and time chunks and keeps a picture that decodes the same", () => {
    const data = new Uint8Array(4 * 4 * 4).fill(200);
    const png = encode({ width: 4, height: 4, data, channels: 4, text: { GPS: "45.46N 9.19E", Comment: "casa" } });
    expect(decode(png).text).toMatchObject({ GPS: "45.46N 9.19E" });
    const stripped = stripImageMetadata(png)!;
    const decoded = decode(stripped);
    expect(decoded.text).toEqual({});
    expect([...decoded.data]).toEqual([...data]);
    expect(stripped.length).toBeLessThan(png.length);
  });

  it.each([
    ["no Exif", jpeg(), 1],
    ["orientation 6", jpeg({ orientation: 6 }), 6],
    ["orientation 3 with a GPS block", jpeg({ orientation: 3, gps: true }), 3],
    ["an Exif block cut short", new Uint8Array([0xff, 0xd8, ...segment(0xe1, [...ascii("Exif"), 0, 0, ...ascii("II*")])]), 1],
  ])("reads the orientation of a JPEG with %s", (_, bytes, orientation) => {
    expect(imageOrientation(bytes)).toBe(orientation);
  });

  it("answers null for a file that does not parse", () => {
    expect(stripImageMetadata(new Uint8Array([0xff, 0xd8, 0xff, 0xe1, 0x40, 0x00]))).toBeNull();
    expect(stripImageMetadata(new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13]))).toBeNull();
  });
});

describe("preparing a photo", () => {
  it("refuses what is not a PNG or a JPEG", async () => {
    await expect(prepareLibraryImage(new Blob(["GIF89a……"]), stubDeps(100, 100))).rejects.toThrow(new ImagePrepError("Formato non supportato: usa un’immagine PNG o JPEG."));
  });

  it("refuses a photo that does not decode", async () => {
    const deps = { ...stubDeps(100, 100), decode: () => Promise.reject(new Error("bad")) };
    await expect(prepareLibraryImage(new Blob([jpeg() as Uint8Array<ArrayBuffer>]), deps)).rejects.toThrow("Impossibile leggere l’immagine: il file potrebbe essere danneggiato.");
  });

  it("refuses a 40 × 400 photo as too small", async () => {
    await expect(prepareLibraryImage(new Blob([jpeg() as Uint8Array<ArrayBuffer>]), stubDeps(40, 400))).rejects.toThrow("Immagine troppo piccola: almeno 64 px per lato.");
  });

  it("keeps a small upright photo as it is, without its metadata", async () => {
    const deps = stubDeps(100, 120);
    const prepared = await prepareLibraryImage(new Blob([jpeg({ gps: true }) as Uint8Array<ArrayBuffer>]), deps);
    expect([...(await bytesOf(prepared))]).toEqual([...jpeg({ orientation: undefined })]);
    expect(prepared.type).toBe("image/jpeg");
    expect(deps.encodeJpeg).not.toHaveBeenCalled();
  });

  it("draws a photo turned by its orientation upright instead of keeping it", async () => {
    const deps = stubDeps(120, 100);
    const prepared = await prepareLibraryImage(new Blob([jpeg({ orientation: 6 }) as Uint8Array<ArrayBuffer>]), deps);
    expect(deps.encodeJpeg).toHaveBeenCalledWith(expect.anything(), 120, 100, 0.88);
    expect(prepared.size).toBe(1000);
  });

  it("re-encodes a 5,000 × 3,000 PNG to a JPEG 2,560 pixels long", async () => {
    const png = encode({ width: 2, height: 2, data: new Uint8Array(16), channels: 4 });
    const deps = stubDeps(5000, 3000);
    await prepareLibraryImage(new Blob([png as Uint8Array<ArrayBuffer>]), deps);
    expect(deps.encodeJpeg.mock.calls.map((c) => c.slice(1))).toEqual([[2560, 1536, 0.88]]);
  });

  it("tries smaller sides and qualities in order, and fails when none fits", async () => {
    const tooBig = stubDeps(5000, 3000, (w, _h, q) => (w <= 1600 && q <= 0.8 ? MAX_ENCODED_BYTES : MAX_ENCODED_BYTES + 1));
    const prepared = await prepareLibraryImage(new Blob([jpeg() as Uint8Array<ArrayBuffer>]), tooBig);
    expect(prepared.size).toBe(MAX_ENCODED_BYTES);
    expect(tooBig.encodeJpeg.mock.calls.map((c) => `${c[1]}x${c[2]}@${c[3]}`)).toEqual([
      "2560x1536@0.88", "2560x1536@0.8", "2560x1536@0.7", "2048x1229@0.88", "2048x1229@0.8", "2048x1229@0.7", "1600x960@0.88", "1600x960@0.8",
    ]);
    const never = stubDeps(5000, 64, () => MAX_ENCODED_BYTES + 1);
    await expect(prepareLibraryImage(new Blob([jpeg() as Uint8Array<ArrayBuffer>]), never)).rejects.toThrow("Immagine troppo grande anche dopo la riduzione: usane una più piccola.");
    // Sides never shrink below 64 pixels.
    expect(never.encodeJpeg.mock.calls.at(-1)!.slice(1)).toEqual([1200, 64, 0.7]);
  });
});
