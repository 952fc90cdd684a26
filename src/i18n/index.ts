// Interface language runtime. Every interface text is written in Italian and passed through these
// functions when it is shown; the language is fixed for the page's (or worker's) life.
import { isLanguageId, languageInfo, type LanguageId } from "./languages";
import { loadTable } from "./loadTable";
import english from "./locales/en";
import { formatNumber as formatInLocale } from "./numbers";
import {
  createTranslator,
  LANGUAGE_STORAGE_KEY,
  languageFromStorage,
  languageFromWorkerName,
  WORKER_NAME_PREFIX,
  type TranslateParams,
  type TranslationTable,
} from "./runtime";

export { LANGUAGES, isLanguageId, languageDir, languageInfo, type Language, type LanguageId } from "./languages";
export { parseNumber } from "./numbers";
export { pluralCategory, type PluralCategory } from "./plural";
export type { PluralForms, TranslateParams, TranslationTable, TranslationValue } from "./runtime";

declare const WorkerGlobalScope: unknown;

function startingLanguage(): LanguageId {
  if (typeof WorkerGlobalScope !== "undefined") {
    return languageFromWorkerName((globalThis as { name?: unknown }).name);
  }
  return languageFromStorage(() => globalThis.localStorage);
}

const runtime = createTranslator({ language: startingLanguage(), english, loadTable });

export const currentLanguage: LanguageId = runtime.language;
export const currentLocale: string = languageInfo(currentLanguage).locale;

export function translate(text: string, params?: TranslateParams): string {
  return runtime.translate(text, params);
}

/** For an Italian word that translates differently by place; the context never shows. */
export function translateInContext(context: string, text: string, params?: TranslateParams): string {
  return runtime.translateInContext(context, text, params);
}

/** `n` is the count among the parameters. */
export function translatePlural(count: number, singular: string, plural: string, params?: TranslateParams): string {
  return runtime.translatePlural(count, singular, plural, params);
}

// Texts that reach a translate call through a variable are marked where they are written, so the
// table check finds them (see CONTEXT.md). Each returns what it is given.
export function markForTranslation<T extends string>(text: T): T {
  return text;
}

export function markForTranslationInContext<T extends string>(_context: string, text: T): T {
  return text;
}

export function markPluralForTranslation<S extends string, P extends string>(singular: S, plural: P): [S, P] {
  return [singular, plural];
}

export function formatNumber(value: number | string | null | undefined, locale: string = currentLocale): string {
  return formatInLocale(value, locale);
}

/** Completes when the table is ready; a failure is logged and leaves English current. Never fails. */
export function loadInterfaceLanguage(id: string = currentLanguage): Promise<void> {
  return runtime.load(id);
}

/** Remembers the choice and reloads: the language never changes in place. */
export function setInterfaceLanguage(id: string, options: { reload?: boolean } = {}): void {
  if (id === currentLanguage || !isLanguageId(id)) return;
  try {
    globalThis.localStorage.setItem(LANGUAGE_STORAGE_KEY, id);
  } catch {
    // Unavailable storage: the page reloads in Italian.
  }
  if (options.reload ?? true) globalThis.location.reload();
}

/** The name every module worker is created with, so it can translate its messages. */
export function languageWorkerName(): string {
  return WORKER_NAME_PREFIX + currentLanguage;
}

/** The table lookups use now (none for Italian). */
export function currentTable(): TranslationTable | undefined {
  return runtime.currentTable();
}

export function englishTable(): TranslationTable {
  return english;
}
