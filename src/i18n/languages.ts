// The interface languages, in the order of the language menu. `id` is also the file name of the
// language's table under ./locales/; Italian, the language of the code, has no table.
export interface Language {
  readonly id: string;
  /** The language's own name. */
  readonly label: string;
  /** BCP 47 tag for numbers and dates. */
  readonly locale: string;
  /** Day, month and year order and separator of date fields. */
  readonly dateInput: string;
  /** ISO 15924 script code. */
  readonly script: string;
  /** Present only for right-to-left languages. */
  readonly dir?: "rtl";
}

export const LANGUAGES = [
  { id: "id", label: "Bahasa Indonesia", locale: "id-ID", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "ms", label: "Bahasa Melayu", locale: "ms-MY", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "bs", label: "Bosanski", locale: "bs-BA", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "cs", label: "Čeština", locale: "cs-CZ", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "da", label: "Dansk", locale: "da-DK", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "de", label: "Deutsch", locale: "de-DE", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "et", label: "Eesti", locale: "et-EE", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "en", label: "English", locale: "en-GB", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "es-ES", label: "Español (España)", locale: "es-ES", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "es-419", label: "Español (Latinoamérica)", locale: "es-419", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "fil", label: "Filipino", locale: "fil-PH", dateInput: "mm/dd/yyyy", script: "Latn" },
  { id: "fr", label: "Français", locale: "fr-FR", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "ga", label: "Gaeilge", locale: "ga-IE", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "hr", label: "Hrvatski", locale: "hr-HR", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "is", label: "Íslenska", locale: "is-IS", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "it", label: "Italiano", locale: "it-IT", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "sw", label: "Kiswahili", locale: "sw-KE", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "lv", label: "Latviešu", locale: "lv-LV", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "lt", label: "Lietuvių", locale: "lt-LT", dateInput: "yyyy-mm-dd", script: "Latn" },
  { id: "hu", label: "Magyar", locale: "hu-HU", dateInput: "yyyy.mm.dd", script: "Latn" },
  { id: "mt", label: "Malti", locale: "mt-MT", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "nl", label: "Nederlands", locale: "nl-NL", dateInput: "dd-mm-yyyy", script: "Latn" },
  { id: "nb", label: "Norsk bokmål", locale: "nb-NO", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "pl", label: "Polski", locale: "pl-PL", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "pt-BR", label: "Português (Brasil)", locale: "pt-BR", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "pt-PT", label: "Português (Portugal)", locale: "pt-PT", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "ro", label: "Română", locale: "ro-RO", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "sq", label: "Shqip", locale: "sq-AL", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "sk", label: "Slovenčina", locale: "sk-SK", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "sl", label: "Slovenščina", locale: "sl-SI", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "fi", label: "Suomi", locale: "fi-FI", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "sv", label: "Svenska", locale: "sv-SE", dateInput: "yyyy-mm-dd", script: "Latn" },
  { id: "vi", label: "Tiếng Việt", locale: "vi-VN", dateInput: "dd/mm/yyyy", script: "Latn" },
  { id: "tr", label: "Türkçe", locale: "tr-TR", dateInput: "dd.mm.yyyy", script: "Latn" },
  { id: "el", label: "Ελληνικά", locale: "el-GR", dateInput: "dd/mm/yyyy", script: "Grek" },
  { id: "bg", label: "Български", locale: "bg-BG", dateInput: "dd.mm.yyyy", script: "Cyrl" },
  { id: "mk", label: "Македонски", locale: "mk-MK", dateInput: "dd.mm.yyyy", script: "Cyrl" },
  { id: "ru", label: "Русский", locale: "ru-RU", dateInput: "dd.mm.yyyy", script: "Cyrl" },
  { id: "sr-Cyrl", label: "Српски", locale: "sr-Cyrl-RS", dateInput: "dd.mm.yyyy", script: "Cyrl" },
  { id: "uk", label: "Українська", locale: "uk-UA", dateInput: "dd.mm.yyyy", script: "Cyrl" },
  { id: "he", label: "עברית", locale: "he-IL", dateInput: "dd.mm.yyyy", script: "Hebr", dir: "rtl" },
  { id: "ar", label: "العربية", locale: "ar-u-nu-latn", dateInput: "dd/mm/yyyy", script: "Arab", dir: "rtl" },
  // Latin digits and the Gregorian calendar keep numbers and years Western.
  { id: "fa", label: "فارسی", locale: "fa-IR-u-ca-gregory-nu-latn", dateInput: "yyyy/mm/dd", script: "Arab", dir: "rtl" },
  { id: "hi", label: "हिन्दी", locale: "hi-IN-u-nu-latn", dateInput: "dd/mm/yyyy", script: "Deva" },
  { id: "th", label: "ไทย", locale: "th-TH-u-ca-gregory-nu-latn", dateInput: "dd/mm/yyyy", script: "Thai" },
  { id: "ko", label: "한국어", locale: "ko-KR", dateInput: "yyyy.mm.dd", script: "Kore" },
  { id: "ja", label: "日本語", locale: "ja-JP", dateInput: "yyyy/mm/dd", script: "Jpan" },
  { id: "zh-Hans", label: "简体中文", locale: "zh-CN", dateInput: "yyyy/mm/dd", script: "Hans" },
  { id: "zh-Hant", label: "繁體中文", locale: "zh-TW", dateInput: "yyyy/mm/dd", script: "Hant" },
] as const satisfies readonly Language[];

export type LanguageId = (typeof LANGUAGES)[number]["id"];

/** The language of the code: texts pass through unchanged. */
export const SOURCE_LANGUAGE = "it" satisfies LanguageId;

const BY_ID: ReadonlyMap<string, Language> = new Map(LANGUAGES.map((language) => [language.id, language]));

export function isLanguageId(id: unknown): id is LanguageId {
  return typeof id === "string" && BY_ID.has(id);
}

/** The entry of a language; an unknown id gives Italian. */
export function languageInfo(id: string): Language {
  return BY_ID.get(id) ?? (BY_ID.get(SOURCE_LANGUAGE) as Language);
}

export function languageDir(id: string): "ltr" | "rtl" {
  return BY_ID.get(id)?.dir ?? "ltr";
}
