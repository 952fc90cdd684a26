// The one CSV encoder of the exports: a byte-order mark, ";" between fields, CR LF after every
// line (the last too), double quotes around fields that need them.
export const CSV_MIME = "text/csv;charset=utf-8";

export type CsvValue = string | number | boolean | null | undefined;

const NUMBER = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?$/;

/**
 * One field. A text a spreadsheet would run as a formula (starting with =, +, -, @, tab or CR) gets
 * a leading apostrophe, unless it is a plain number; quoting alone does not stop a formula.
 */
const FORMULA_START = new Set(["=", "+", "-", "@", "\t", "\r"]);
const NEEDS_QUOTES = /[";\r\n]/;

export function csvField(value: CsvValue): string {
  let text = value === null || value === undefined ? "" : String(value);
  if (text === "") return text;
  if (FORMULA_START.has(text[0]!) && !NUMBER.test(text)) text = `'${text}`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function csvLine(fields: readonly CsvValue[]): string {
  return fields.map(csvField).join(";") + "\r\n";
}

/** The whole text: the mark, then every line. */
export function csvText(lines: readonly (readonly CsvValue[])[]): string {
  return "\uFEFF" + lines.map(csvLine).join("");
}

export function csvBlob(text: string): Blob {
  return new Blob([text], { type: CSV_MIME });
}
