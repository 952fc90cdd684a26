// The translation runtime: one current language per page (or worker), its table loaded on
// demand, and the lookup that falls back from that table to English and then to the Italian key.
import { isLanguageId, SOURCE_LANGUAGE, type LanguageId } from "./languages";
import { pluralCategory, type PluralCategory } from "./plural";

/** Per-category forms of one plural entry, in languages other than English. */
export type PluralForms = Readonly<Partial<Record<PluralCategory, string>>>;
export type TranslationValue = string | PluralForms;
/** Keyed by the Italian text, "context|text" or "plural|" and the Italian plural. */
export type TranslationTable = Readonly<Record<string, TranslationValue>>;
export type TranslateParams = Readonly<Record<string, unknown>> | readonly unknown[];

export const LANGUAGE_STORAGE_KEY = "zunta-language";
export const WORKER_NAME_PREFIX = "zunta-lang:";
export const PLURAL_KEY_PREFIX = "plural|";

export function contextKey(context: string, text: string): string {
  return `${context}|${text}`;
}

export function pluralKey(plural: string): string {
  return PLURAL_KEY_PREFIX + plural;
}

/** A worker takes its language from its name; any other name means Italian. */
export function languageFromWorkerName(name: unknown): LanguageId {
  if (typeof name === "string" && name.startsWith(WORKER_NAME_PREFIX)) {
    const id = name.slice(WORKER_NAME_PREFIX.length);
    if (isLanguageId(id)) return id;
  }
  return SOURCE_LANGUAGE;
}

/** The page's stored choice; unreadable storage means Italian. */
export function languageFromStorage(storage: () => Pick<Storage, "getItem"> | undefined): LanguageId {
  try {
    const id = storage()?.getItem(LANGUAGE_STORAGE_KEY);
    return isLanguageId(id) ? id : SOURCE_LANGUAGE;
  } catch {
    return SOURCE_LANGUAGE;
  }
}

// Array.isArray does not narrow a readonly array, hence the casts.
function named(params: TranslateParams): Readonly<Record<string, unknown>> {
  if (!Array.isArray(params)) return params as Readonly<Record<string, unknown>>;
  return Object.fromEntries((params as readonly unknown[]).map((value, index) => [String(index), value]));
}

/** Replaces {name} with the parameter of that name; a missing one (or an object) leaves the placeholder. */
export function fillPlaceholders(text: string, params?: TranslateParams): string {
  if (params === undefined) return text;
  const values = named(params);
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => {
    const value = Object.hasOwn(values, name) ? values[name] : undefined;
    // Only a value that can be written out fills the placeholder.
    if (typeof value === "string") return value;
    return typeof value === "number" || typeof value === "boolean" || typeof value === "bigint" ? String(value) : whole;
  });
}

function isRecord(value: unknown): value is Readonly<Record<string, unknown>> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const isPluralForms: (value: unknown) => value is PluralForms = isRecord;

export interface TranslatorOptions {
  readonly language: LanguageId;
  readonly english: TranslationTable;
  /** Resolves to a table module's default export; never asked for Italian or English. */
  readonly loadTable: (id: LanguageId) => Promise<unknown>;
  readonly log?: (message: string, error: unknown) => void;
}

export interface Translator {
  readonly language: LanguageId;
  /** The table lookups use now: none for Italian, English while another table loads or if it failed. */
  currentTable(): TranslationTable | undefined;
  translate(text: string, params?: TranslateParams): string;
  translateInContext(context: string, text: string, params?: TranslateParams): string;
  translatePlural(count: number, singular: string, plural: string, params?: TranslateParams): string;
  /** Completes when the table is ready (or given up); never fails. */
  load(id?: string): Promise<void>;
}

export function createTranslator(options: TranslatorOptions): Translator {
  const { language, english } = options;
  const log = options.log ?? ((message, error) => console.error(message, error));
  const tables = new Map<string, TranslationTable>([["en", english]]);
  let current: TranslationTable | undefined = language === SOURCE_LANGUAGE ? undefined : english;

  function lookup(key: string): string | undefined {
    if (!current) return undefined;
    const own = current[key];
    if (typeof own === "string") return own;
    if (current === english) return undefined;
    const fallback = english[key];
    return typeof fallback === "string" ? fallback : undefined;
  }

  function translate(text: string, params?: TranslateParams): string {
    return fillPlaceholders(lookup(text) ?? text, params);
  }

  function translatePlural(count: number, singular: string, plural: string, params?: TranslateParams): string {
    const values = { n: count, ...(params === undefined ? {} : named(params)) };
    if (current) {
      const entry = current[pluralKey(plural)];
      if (isPluralForms(entry)) {
        const form = entry[pluralCategory(language, count)] ?? entry.other;
        if (typeof form === "string") return fillPlaceholders(form, values);
      }
      // An Italian word with one form for both numbers has its English plural under "plural|".
      const fallback = typeof entry === "string" ? entry : english[pluralKey(plural)];
      if (count !== 1 && singular === plural && typeof fallback === "string") return fillPlaceholders(fallback, values);
    }
    return translate(count === 1 ? singular : plural, values);
  }

  async function load(id: string = language): Promise<void> {
    if (id === SOURCE_LANGUAGE || !isLanguageId(id)) return;
    let table = tables.get(id);
    if (!table) {
      try {
        const loaded = await options.loadTable(id);
        if (!isRecord(loaded)) throw new TypeError("the table module has no default export object");
        table = loaded as TranslationTable;
        tables.set(id, table);
      } catch (error) {
        log(`Interface language "${id}" could not be loaded`, error);
        // English stays current for the rest of this page's life.
        if (id === language) current = english;
        return;
      }
    }
    if (id === language) current = table;
  }

  return {
    language,
    currentTable: () => current,
    translate,
    translateInContext: (context, text, params) => fillPlaceholders(lookup(contextKey(context, text)) ?? text, params),
    translatePlural,
    load,
  };
}
