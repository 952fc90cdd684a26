// Date formats of title blocks and date fields: seven display formats, month abbreviations by
// interface language, the title block's date, the input pattern of each language, reading typed
// dates, and the user's preferred format (kept in local storage, followed across windows).
import { currentLanguage, languageInfo, markForTranslation, translate } from "../i18n";

export const DATE_FORMATS = [
  { id: "dd/mm/yyyy", label: markForTranslation("gg/mm/aaaa") },
  { id: "dd.mm.yyyy", label: markForTranslation("gg.mm.aaaa") },
  { id: "dd-mm-yyyy", label: markForTranslation("gg-mm-aaaa") },
  { id: "yyyy-mm-dd", label: markForTranslation("aaaa-mm-gg (ISO)") },
  { id: "mm/dd/yyyy", label: markForTranslation("mm/gg/aaaa") },
  { id: "dd MMM yyyy", label: markForTranslation("gg mmm aaaa") },
  { id: "dd/mm/yy", label: markForTranslation("gg/mm/aa") },
] as const;

export type DateFormatId = (typeof DATE_FORMATS)[number]["id"];
export const DEFAULT_DATE_FORMAT: DateFormatId = "yyyy-mm-dd";
export const DATE_FORMAT_STORAGE_KEY = "zunta-date-format";

export function isDateFormatId(value: unknown): value is DateFormatId {
  return typeof value === "string" && DATE_FORMATS.some((format) => format.id === value);
}

/** The formats with their labels in the interface language. */
export function dateFormatOptions(): { id: DateFormatId; label: string }[] {
  // i18n-marked: the labels of DATE_FORMATS
  return DATE_FORMATS.map((format) => ({ id: format.id, label: translate(format.label) }));
}

const ENGLISH_MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
const MONTHS: Readonly<Record<string, string>> = {
  it: "gen feb mar apr mag giu lug ago set ott nov dic",
  en: ENGLISH_MONTHS,
  de: "Jan Feb Mrz Apr Mai Jun Jul Aug Sep Okt Nov Dez",
  nl: "jan feb mrt apr mei jun jul aug sep okt nov dec",
  da: "jan feb mar apr maj jun jul aug sep okt nov dec",
  sv: "jan feb mar apr maj jun jul aug sep okt nov dec",
  "es-ES": "ene feb mar abr may jun jul ago sep oct nov dic",
  "es-419": "ene feb mar abr may jun jul ago sep oct nov dic",
  "pt-PT": "jan fev mar abr mai jun jul ago set out nov dez",
  "pt-BR": "jan fev mar abr mai jun jul ago set out nov dez",
  ro: "ian feb mar apr mai iun iul aug sep oct noi dec",
  sl: "jan feb mar apr maj jun jul avg sep okt nov dec",
  bs: "jan feb mar apr maj jun jul aug sep okt nov dec",
  nb: "jan feb mar apr mai jun jul aug sep okt nov des",
  id: "Jan Feb Mar Apr Mei Jun Jul Agu Sep Okt Nov Des",
  ms: "Jan Feb Mac Apr Mei Jun Jul Ogo Sep Okt Nov Dis",
  fil: "Ene Peb Mar Abr May Hun Hul Ago Set Okt Nob Dis",
  sw: "Jan Feb Mac Apr Mei Jun Jul Ago Sep Okt Nov Des",
};

/** The twelve month abbreviations of a language; English for the others. */
export function monthAbbreviations(language: string = currentLanguage): string[] {
  return (MONTHS[language] ?? ENGLISH_MONTHS).split(" ");
}

interface CalendarDate {
  year: number;
  month: number;
  day: number;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function validDate(year: number, month: number, day: number): CalendarDate | null {
  if (!Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day)) return null;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

/** A stored ISO date (four, two and two digits) that is a real calendar date; else null. */
export function parseIsoDate(text: string): CalendarDate | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  return match ? validDate(Number(match[1]), Number(match[2]), Number(match[3])) : null;
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");
const isoOf = (date: CalendarDate) => `${pad(date.year, 4)}-${pad(date.month)}-${pad(date.day)}`;

/**
 * A stored date in a format: empty stays empty, anything that is not a valid ISO date is shown
 * unchanged, an unknown format is ISO.
 */
export function formatDate(stored: string | null | undefined, formatId: unknown, language: string = currentLanguage): string {
  if (!stored) return "";
  const date = parseIsoDate(stored);
  if (!date) return stored;
  const dd = pad(date.day);
  const mm = pad(date.month);
  const yyyy = pad(date.year, 4);
  switch (isDateFormatId(formatId) ? formatId : DEFAULT_DATE_FORMAT) {
    case "dd/mm/yyyy":
      return `${dd}/${mm}/${yyyy}`;
    case "dd.mm.yyyy":
      return `${dd}.${mm}.${yyyy}`;
    case "dd-mm-yyyy":
      return `${dd}-${mm}-${yyyy}`;
    case "mm/dd/yyyy":
      return `${mm}/${dd}/${yyyy}`;
    case "dd MMM yyyy":
      return `${dd} ${monthAbbreviations(language)[date.month - 1]} ${yyyy}`;
    case "dd/mm/yy":
      return `${dd}/${mm}/${yyyy.slice(-2)}`;
    default:
      return isoOf(date);
  }
}

// --- The preferred format -------------------------------------------------------------------------

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The user's preferred format (ISO when none or unreadable). */
export function preferredDateFormat(): DateFormatId {
  let stored: string | null = null;
  try {
    stored = storage()?.getItem(DATE_FORMAT_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  return isDateFormatId(stored) ? stored : DEFAULT_DATE_FORMAT;
}

const listeners = new Set<(format: DateFormatId) => void>();

/** Stores a known format other than the current one and tells the subscribers; else nothing. */
export function setPreferredDateFormat(format: string): void {
  if (!isDateFormatId(format) || format === preferredDateFormat()) return;
  try {
    storage()?.setItem(DATE_FORMAT_STORAGE_KEY, format);
  } catch {
    // Unavailable storage: nothing to keep, but the page follows the choice.
  }
  for (const listener of listeners) listener(format);
}

/** Told of every change, in this window and (through the storage event) in the others. */
export function subscribePreferredDateFormat(listener: (format: DateFormatId) => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === DATE_FORMAT_STORAGE_KEY || event.key === null) listener(preferredDateFormat());
  };
  const target = typeof window !== "undefined" ? window : null;
  target?.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    target?.removeEventListener("storage", onStorage);
  };
}

/** The title block's date with its own `dateFormat` when valid, else the preferred format. */
export function titleBlockDate(block: { date?: unknown; dateFormat?: unknown } | null | undefined, language: string = currentLanguage): string {
  const date = typeof block?.date === "string" ? block.date : "";
  const own = block?.dateFormat;
  return formatDate(date, isDateFormatId(own) ? own : preferredDateFormat(), language);
}

// --- Date fields ------------------------------------------------------------------------------------

/** A valid stored date in the language's input pattern; anything else as it is. */
export function dateInputDisplay(stored: string, language: string = currentLanguage): string {
  const date = parseIsoDate(stored);
  if (!date) return stored;
  const pattern = languageInfo(language).dateInput;
  const dd = pad(date.day);
  const mm = pad(date.month);
  const yyyy = pad(date.year, 4);
  if (pattern.startsWith("y")) {
    const separator = pattern[4] ?? "-";
    return [yyyy, mm, dd].join(separator);
  }
  const separator = pattern[2] ?? "/";
  return pattern.startsWith("m") ? [mm, dd, yyyy].join(separator) : [dd, mm, yyyy].join(separator);
}

/**
 * A typed date as an ISO date: empty stays empty, a valid ISO date stays, year-first with four
 * digits is read as such, otherwise day and month (month first where the language's pattern starts
 * with it) and a two- or four-digit year. Null when it is no valid date.
 */
export function parseTypedDate(text: string, language: string = currentLanguage): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  if (parseIsoDate(trimmed)) return trimmed;
  const yearFirst = /^(\d{4})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\.?$/.exec(trimmed);
  if (yearFirst) {
    const date = validDate(Number(yearFirst[1]), Number(yearFirst[2]), Number(yearFirst[3]));
    return date ? isoOf(date) : null;
  }
  const other = /^(\d{1,2})\.?(?:\s*[/.-]\s*|\s+)(\d{1,2})\.?(?:\s*[/.-]\s*|\s+)(\d{2}|\d{4})\.?$/.exec(trimmed);
  if (!other) return null;
  const monthFirst = languageInfo(language).dateInput.startsWith("m");
  const first = Number(other[1]);
  const second = Number(other[2]);
  const year = other[3]!.length === 2 ? 2000 + Number(other[3]) : Number(other[3]);
  const date = monthFirst ? validDate(year, first, second) : validDate(year, second, first);
  return date ? isoOf(date) : null;
}
