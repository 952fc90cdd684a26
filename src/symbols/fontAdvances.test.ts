// The code box's advance table must be the shipped font's own metrics: read them from the TrueType
// file (cmap → glyph, hmtx → advance, head → units per em) and compare to three decimals.
import { describe, expect, it } from "vitest";
import boldUrl from "../../public/fonts/Inter-Bold.ttf?inline";
import { INTER_BOLD_ADVANCES } from "./codeLabel";

function advancesOf(dataUrl: string): { unitsPerEm: number; advance(char: string): number } {
  const bytes = Uint8Array.from(atob(dataUrl.slice(dataUrl.indexOf(",") + 1)), (char) => char.charCodeAt(0));
  const view = new DataView(bytes.buffer);
  const tables = new Map<string, number>();
  const count = view.getUint16(4);
  for (let i = 0; i < count; i++) {
    const at = 12 + i * 16;
    tables.set(String.fromCharCode(...bytes.subarray(at, at + 4)), view.getUint32(at + 8));
  }
  const table = (tag: string) => {
    const offset = tables.get(tag);
    if (offset === undefined) throw new Error(`no ${tag} table`);
    return offset;
  };
  const unitsPerEm = view.getUint16(table("head") + 18);
  const metrics = view.getUint16(table("hhea") + 34);
  const hmtx = table("hmtx");
  // A format 4 subtable of the Unicode BMP map.
  const cmap = table("cmap");
  let format4 = -1;
  for (let i = 0; i < view.getUint16(cmap + 2); i++) {
    const record = cmap + 4 + i * 8;
    const offset = cmap + view.getUint32(record + 4);
    if (view.getUint16(offset) === 4) format4 = offset;
  }
  if (format4 < 0) throw new Error("no format 4 cmap");
  const segments = view.getUint16(format4 + 6) / 2;
  const ends = format4 + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const ranges = deltas + segments * 2;
  const glyphOf = (code: number): number => {
    for (let i = 0; i < segments; i++) {
      if (code > view.getUint16(ends + i * 2)) continue;
      const start = view.getUint16(starts + i * 2);
      if (code < start) return 0;
      const delta = view.getInt16(deltas + i * 2);
      const range = view.getUint16(ranges + i * 2);
      if (range === 0) return (code + delta) & 0xffff;
      const glyph = view.getUint16(ranges + i * 2 + range + (code - start) * 2);
      return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
    }
    return 0;
  };
  return {
    unitsPerEm,
    advance(char: string) {
      const glyph = glyphOf(char.codePointAt(0)!);
      return view.getUint16(hmtx + Math.min(glyph, metrics - 1) * 4);
    },
  };
}

describe("the code box's advances", () => {
  it("are Inter Bold's own, from the shipped font file", () => {
    const font = advancesOf(boldUrl);
    for (const [char, em] of Object.entries(INTER_BOLD_ADVANCES)) {
      expect([char, Math.round((font.advance(char) / font.unitsPerEm) * 1000) / 1000]).toEqual([char, em]);
    }
  });
});
