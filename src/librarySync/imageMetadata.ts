// Lossless removal of what a photo says about where and when it was taken before it is shared:
// JPEG APP1 (Exif, XMP), APP13 (IPTC) and comment segments, PNG text, Exif and time chunks. The
// picture's own bytes are copied unchanged. Every read is checked against the length: a file that
// does not parse answers null and goes to re-encoding instead.

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const JPEG_DROPPED = new Set([0xe1, 0xed, 0xfe]);
const PNG_DROPPED = new Set(["tEXt", "zTXt", "iTXt", "eXIf", "tIME"]);

export type ImageKind = "png" | "jpeg";

export function imageKindOf(bytes: Uint8Array): ImageKind | null {
  if (bytes.length >= 8 && PNG_SIGNATURE.every((value, i) => bytes[i] === value)) return "png";
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return "jpeg";
  return null;
}

const be16 = (b: Uint8Array, at: number) => (b[at]! << 8) | b[at + 1]!;
const be32 = (b: Uint8Array, at: number) => ((b[at]! << 24) | (b[at + 1]! << 16) | (b[at + 2]! << 8) | b[at + 3]!) >>> 0;

interface JpegSegment {
  marker: number;
  start: number;
  end: number;
}

/** The header segments up to the start of scan, and where the scan starts; null when broken. */
function jpegHeader(bytes: Uint8Array): { segments: JpegSegment[]; scanAt: number } | null {
  const segments: JpegSegment[] = [];
  let at = 2;
  for (;;) {
    if (at >= bytes.length || bytes[at] !== 0xff) return null;
    const start = at;
    while (at < bytes.length && bytes[at] === 0xff) at += 1;
    if (at >= bytes.length) return null;
    const marker = bytes[at]!;
    at += 1;
    if (marker === 0xd9 || marker === 0x00) return null;
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      segments.push({ marker, start, end: at });
      continue;
    }
    if (at + 2 > bytes.length) return null;
    const length = be16(bytes, at);
    if (length < 2 || at + length > bytes.length) return null;
    if (marker === 0xda) return { segments, scanAt: start };
    segments.push({ marker, start, end: at + length });
    at += length;
  }
}

function concat(parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export function stripJpegMetadata(bytes: Uint8Array): Uint8Array | null {
  const header = jpegHeader(bytes);
  if (!header) return null;
  const kept = header.segments.filter((segment) => !JPEG_DROPPED.has(segment.marker)).map((segment) => bytes.subarray(segment.start, segment.end));
  return concat([bytes.subarray(0, 2), ...kept, bytes.subarray(header.scanAt)]);
}

interface PngChunk {
  type: string;
  start: number;
  end: number;
  dataStart: number;
  dataEnd: number;
}

function pngChunks(bytes: Uint8Array): PngChunk[] | null {
  const chunks: PngChunk[] = [];
  let at = 8;
  while (at < bytes.length) {
    if (at + 12 > bytes.length) return null;
    const length = be32(bytes, at);
    const end = at + 12 + length;
    if (end > bytes.length) return null;
    const type = String.fromCharCode(bytes[at + 4]!, bytes[at + 5]!, bytes[at + 6]!, bytes[at + 7]!);
    chunks.push({ type, start: at, end, dataStart: at + 8, dataEnd: at + 8 + length });
    at = end;
    if (type === "IEND") return chunks;
  }
  return null;
}

export function stripPngMetadata(bytes: Uint8Array): Uint8Array | null {
  const chunks = pngChunks(bytes);
  if (!chunks) return null;
  return concat([bytes.subarray(0, 8), ...chunks.filter((chunk) => !PNG_DROPPED.has(chunk.type)).map((chunk) => bytes.subarray(chunk.start, chunk.end))]);
}

/** The Exif orientation (1 to 8) of a TIFF structure, or 1 when it has none or does not parse. */
function tiffOrientation(b: Uint8Array, base: number, end: number): number {
  if (base + 8 > end) return 1;
  const little = b[base] === 0x49 && b[base + 1] === 0x49;
  if (!little && !(b[base] === 0x4d && b[base + 1] === 0x4d)) return 1;
  const u16 = (at: number) => (little ? b[at]! | (b[at + 1]! << 8) : be16(b, at));
  const u32 = (at: number) => (little ? (b[at]! | (b[at + 1]! << 8) | (b[at + 2]! << 16) | (b[at + 3]! << 24)) >>> 0 : be32(b, at));
  const ifd = base + u32(base + 4);
  if (ifd + 2 > end) return 1;
  const count = u16(ifd);
  for (let i = 0; i < count; i += 1) {
    const entry = ifd + 2 + i * 12;
    if (entry + 12 > end) return 1;
    if (u16(entry) === 0x0112) {
      const value = u16(entry + 8);
      return value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

/** How the photo asks to be turned for display (Exif orientation); 1 when upright or unknown. */
export function imageOrientation(bytes: Uint8Array): number {
  const kind = imageKindOf(bytes);
  if (kind === "jpeg") {
    const header = jpegHeader(bytes);
    for (const segment of header?.segments ?? []) {
      const data = segment.start + 4;
      const isExif = segment.marker === 0xe1 && data + 6 <= segment.end && String.fromCharCode(...bytes.subarray(data, data + 4)) === "Exif";
      if (isExif) return tiffOrientation(bytes, data + 6, segment.end);
    }
  } else if (kind === "png") {
    const exif = pngChunks(bytes)?.find((chunk) => chunk.type === "eXIf");
    if (exif) return tiffOrientation(bytes, exif.dataStart, exif.dataEnd);
  }
  return 1;
}

/** The photo without its metadata, or null when it does not parse. */
export function stripImageMetadata(bytes: Uint8Array): Uint8Array | null {
  const kind = imageKindOf(bytes);
  if (kind === "jpeg") return stripJpegMetadata(bytes);
  if (kind === "png") return stripPngMetadata(bytes);
  return null;
}
