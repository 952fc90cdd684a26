// Real image files for the tests: PNGs from fast-png, JPEGs from Debian's ImageMagick, and an Exif
// block (orientation, GPS position) that a test splices into a JPEG the way a camera writes it.
import { execFileSync } from "node:child_process";
import { encode } from "fast-png";

/** An RGBA PNG of a colour, with text chunks when given. */
export function pngBytes(width: number, height: number, options: { rgba?: [number, number, number, number]; text?: Record<string, string> } = {}): Buffer {
  const [r, g, b, a] = options.rgba ?? [30, 120, 200, 255];
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < data.length; i += 4) data.set([r, g, b, a], i);
  return Buffer.from(encode({ width, height, data, channels: 4, depth: 8, ...(options.text ? { text: options.text } : {}) }));
}

/**
 * A JPEG made by ImageMagick from its own description (`gradient:red-blue`, `xc:green`, …), with
 * no metadata of its own.
 */
export function jpegBytes(width: number, height: number, source = "gradient:red-blue"): Buffer {
  return execFileSync("/usr/bin/convert", ["-size", `${width}x${height}`, source, "-strip", "-quality", "90", "jpg:-"]);
}

const u16 = (v: number) => Buffer.from([v & 255, (v >> 8) & 255]);
const u32 = (v: number) => Buffer.from([v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >>> 24) & 255]);

/** A little-endian Exif APP1 segment with the orientation and, when given, a GPS latitude. */
export function exifSegment(options: { orientation?: number; gpsLatitude?: [number, number, number] } = {}): Buffer {
  // TIFF header, IFD0 at 8 with two entries (orientation, GPS IFD pointer), the GPS IFD after it.
  const ifd0Entries = options.gpsLatitude ? 2 : 1;
  const ifd0Size = 2 + ifd0Entries * 12 + 4;
  const gpsAt = 8 + ifd0Size;
  const gpsSize = 2 + 2 * 12 + 4;
  const rationalsAt = gpsAt + gpsSize;
  const entry = (tag: number, type: number, count: number, value: Buffer) => Buffer.concat([u16(tag), u16(type), u32(count), Buffer.concat([value, Buffer.alloc(4 - value.length)])]);
  const parts: Buffer[] = [Buffer.from("II*\0"), u32(8), u16(ifd0Entries), entry(0x0112, 3, 1, u16(options.orientation ?? 1))];
  if (options.gpsLatitude) {
    parts.push(entry(0x8825, 4, 1, u32(gpsAt)), u32(0));
    parts.push(u16(2), entry(0x0001, 2, 2, Buffer.from("N\0")), entry(0x0002, 5, 3, u32(rationalsAt)), u32(0));
    for (const value of options.gpsLatitude) parts.push(u32(value), u32(1));
  } else {
    parts.push(u32(0));
  }
  const payload = Buffer.concat([Buffer.from("Exif\0\0"), ...parts]);
  return Buffer.concat([Buffer.from([0xff, 0xe1, (payload.length + 2) >> 8, (payload.length + 2) & 255]), payload]);
}

/** The JPEG with `segment` placed right after its start marker, where cameras put Exif. */
export function spliceAfterStart(jpeg: Buffer, segment: Buffer): Buffer {
  if (jpeg[0] !== 0xff || jpeg[1] !== 0xd8) throw new Error("not a JPEG");
  return Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]);
}

/** The segments of a JPEG up to its image data, as [marker, whole segment]. */
export function jpegSegments(jpeg: Uint8Array): [number, Uint8Array][] {
  const out: [number, Uint8Array][] = [];
  let at = 2;
  while (at + 4 <= jpeg.length && jpeg[at] === 0xff) {
    const marker = jpeg[at + 1]!;
    const length = (jpeg[at + 2]! << 8) | jpeg[at + 3]!;
    out.push([marker, jpeg.subarray(at, at + 2 + length)]);
    if (marker === 0xda) break;
    at += 2 + length;
  }
  return out;
}
