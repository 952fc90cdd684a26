// Reads a CSV of ours back as a spreadsheet program would: the mark, ";" and CR LF.
import { parse } from "csv-parse/sync";
import { expect } from "vitest";

export function readCsv(text: string): string[][] {
  expect(text.startsWith("\uFEFF")).toBe(true);
  expect(text.endsWith("\r\n")).toBe(true);
  const records: string[][] = parse(text, { bom: true, delimiter: ";", record_delimiter: "\r\n", relax_column_count: true });
  return records;
}
