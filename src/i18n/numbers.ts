// Locale-aware number display and the lenient reading of typed numbers.

const formatters = new Map<string, Intl.NumberFormat>();

function formatter(locale: string): Intl.NumberFormat {
  let found = formatters.get(locale);
  if (!found) {
    // No grouping: a shown number must read back through parseNumber, which refuses separators.
    found = new Intl.NumberFormat(locale, { useGrouping: false, maximumFractionDigits: 10 });
    formatters.set(locale, found);
  }
  return found;
}

/** A number, or numeric text, written in the locale; other text is returned as it is. */
export function formatNumber(value: number | string | null | undefined, locale: string): string {
  if (value === null || value === undefined) return "";
  let number: number;
  if (typeof value === "number") {
    number = value;
  } else {
    const trimmed = value.trim();
    // Number("  ") is 0, but a blank field must stay blank.
    if (trimmed === "") return "";
    number = Number(trimmed);
  }
  return Number.isFinite(number) ? formatter(locale).format(number) : String(value);
}

// Direction marks that locales put before signs (left-to-right, right-to-left, Arabic letter mark).
const DIRECTION_MARKS = /[\u200E\u200F\u061C]/g;
const NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** Typed text in any of the interface locales → the number's shortest text, or "" if it is none. */
export function parseNumber(text: string): string {
  const plain = text
    .replace(DIRECTION_MARKS, "")
    .trim()
    .replace(/\s+/g, "")
    .replace(/^\u2212/, "-")
    .replace(/[,\u066B]/, ".");
  if (!NUMBER.test(plain)) return "";
  const number = Number(plain);
  return Number.isFinite(number) ? String(number) : "";
}
