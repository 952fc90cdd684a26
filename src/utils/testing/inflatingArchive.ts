// Archives for the workbook size bound: written by hand, so an entry can declare any inflated size,
// with native raw deflate (fast enough to make hundreds of megabytes of zeros in a test).
import { constants, crc32, deflateRawSync } from "node:zlib";
import { strToU8 } from "fflate";
import { MAX_INFLATED_BYTES } from "../standardExcelImport";

/** A zip archive written by hand, so an entry can declare any inflated size it likes. */
export function handMadeZip(entries: { name: string; chunks: () => Iterable<Uint8Array>; declaredSize?: number }[]): Uint8Array {
  const parts: Uint8Array[] = [];
  const central: Uint8Array[] = [];
  let offset = 0;
  const header = (fields: [number, 2 | 4][], name: Uint8Array) => {
    const out = new Uint8Array(fields.reduce((sum, [, size]) => sum + size, 0) + name.length);
    const view = new DataView(out.buffer);
    let at = 0;
    for (const [value, size] of fields) {
      if (size === 2) view.setUint16(at, value, true);
      else view.setUint32(at, value, true);
      at += size;
    }
    out.set(name, at);
    return out;
  };
  for (const entry of entries) {
    const name = strToU8(entry.name);
    // Independently flushed pieces of raw deflate chain into one stream; an empty final block ends it.
    const pieces: Uint8Array[] = [];
    let crc = 0;
    let size = 0;
    for (const chunk of entry.chunks()) {
      pieces.push(deflateRawSync(chunk, { finishFlush: constants.Z_SYNC_FLUSH }));
      crc = crc32(chunk, crc);
      size += chunk.length;
    }
    pieces.push(deflateRawSync(new Uint8Array(0)));
    const compressed = pieces.reduce((sum, piece) => sum + piece.length, 0);
    const declared = entry.declaredSize ?? size;
    const common: [number, 2 | 4][] = [[20, 2], [0, 2], [8, 2], [0, 2], [0, 2], [crc, 4], [compressed, 4], [declared, 4], [name.length, 2], [0, 2]];
    const local = header([[0x04034b50, 4], ...common], name);
    central.push(header([[0x02014b50, 4], [20, 2], ...common, [0, 2], [0, 2], [0, 2], [0, 4], [offset, 4]], name));
    parts.push(local, ...pieces);
    offset += local.length + compressed;
  }
  const directory = central.reduce((sum, part) => sum + part.length, 0);
  parts.push(...central, header([[0x06054b50, 4], [0, 2], [0, 2], [entries.length, 2], [entries.length, 2], [directory, 4], [offset, 4], [0, 2]], new Uint8Array(0)));
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/** A workbook archive whose sheet, declared as 1 KB, inflates past the bound. */
export function inflatingArchive(limit = MAX_INFLATED_BYTES): Uint8Array {
  const text = (value: string) => () => [strToU8(value)];
  const block = new Uint8Array(1 << 20);
  return handMadeZip([
    { name: "[Content_Types].xml", chunks: text("<Types/>") },
    { name: "xl/workbook.xml", chunks: text("<workbook/>") },
    {
      name: "xl/worksheets/sheet1.xml",
      declaredSize: 1024,
      chunks: function* () {
        for (let index = 0; index <= limit / block.length; index += 1) yield block;
      },
    },
  ]);
}

