// The embedded PDF font covers Latin, Greek and Cyrillic. Under an interface language written in
// another script, a text in that script is printed in English instead: found back through the
// language table (exact texts, texts with placeholders, plural forms), then a few typographic
// characters the font lacks are replaced.
import { pluralCategory, type PluralCategory, type TranslationTable, type TranslationValue } from "../../i18n";

/** Scripts the PDF font cannot show, with the characters that belong to them. */
const SCRIPT_CHARACTERS: Readonly<Record<string, RegExp>> = {
  Arab: /\p{Script=Arabic}/u,
  Hebr: /\p{Script=Hebrew}/u,
  Deva: /\p{Script=Devanagari}/u,
  Thai: /\p{Script=Thai}/u,
  Hans: /\p{Script=Han}/u,
  Hant: /\p{Script=Han}/u,
  Jpan: /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u,
  Kore: /[\p{Script=Hangul}\p{Script=Han}]/u,
};

const PLACEHOLDER = /\{(\w+)\}/g;
const PLURAL_PREFIX = "plural|";
const MAX_COUNT = 200;

export interface FallbackLanguage {
  id: string;
  script: string;
  /** The language's table (none for Italian). */
  table: TranslationTable | undefined;
  english: TranslationTable;
}

interface Pattern {
  regex: RegExp;
  names: string[];
  english: string;
  /** Longer literal text first, so a general pattern does not take a specific text. */
  weight: number;
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function fill(template: string, values: Readonly<Record<string, string>>): string {
  return template.replace(PLACEHOLDER, (whole, name: string) => values[name] ?? whole);
}

function patternOf(translated: string, english: string, fixed: Readonly<Record<string, string>> = {}): Pattern | null {
  const names: string[] = [];
  let source = "";
  let last = 0;
  let literal = 0;
  for (const match of translated.matchAll(PLACEHOLDER)) {
    const text = translated.slice(last, match.index);
    source += escape(text);
    literal += text.length;
    const name = match[1]!;
    if (name in fixed) {
      source += escape(fixed[name]!);
      literal += fixed[name]!.length;
    } else {
      names.push(name);
      source += "([\\s\\S]*?)";
    }
    last = match.index + match[0].length;
  }
  const rest = translated.slice(last);
  source += escape(rest);
  literal += rest.length;
  if (names.length === 0) return null;
  return { regex: new RegExp(`^${source}$`, "u"), names, english: fill(english, fixed), weight: literal };
}

// The English text of a key: the English table's entry, else the Italian text itself.
function englishOf(key: string, english: TranslationTable): string {
  const value = english[key];
  if (typeof value === "string") return value;
  const bar = key.indexOf("|");
  return bar >= 0 && !key.startsWith(PLURAL_PREFIX) ? key.slice(bar + 1) : key;
}

interface Lookup {
  exact: Map<string, string>;
  patterns: Pattern[];
}

function buildLookup(language: FallbackLanguage): Lookup {
  const exact = new Map<string, string>();
  const patterns: Pattern[] = [];
  const table = language.table ?? {};
  for (const [key, value] of Object.entries<TranslationValue>(table)) {
    if (key.startsWith(PLURAL_PREFIX)) {
      const italianPlural = key.slice(PLURAL_PREFIX.length);
      const englishPlural = englishOf(key, language.english) === key ? englishOf(italianPlural, language.english) : englishOf(key, language.english);
      const forms = typeof value === "string" ? { other: value } : value;
      for (let count = 0; count <= MAX_COUNT; count += 1) {
        const category: PluralCategory = pluralCategory(language.id, count);
        const form = forms[category] ?? forms.other;
        if (typeof form !== "string") continue;
        const n = String(count);
        // A form without {n} names the count in words; the English text gets the number.
        const englishText = fill(englishPlural, { n });
        const pattern = patternOf(form, englishText, { n });
        const text = fill(form, { n });
        if (pattern) patterns.push(pattern);
        else if (!exact.has(text)) exact.set(text, englishText);
      }
      continue;
    }
    if (typeof value !== "string") continue;
    const english = englishOf(key, language.english);
    const pattern = patternOf(value, english);
    if (pattern) patterns.push(pattern);
    else if (!exact.has(value)) exact.set(value, english);
  }
  patterns.sort((a, b) => b.weight - a.weight);
  return { exact, patterns };
}

const TYPOGRAPHY: [RegExp, string][] = [
  [/[\u2010\u2011\u2012]/g, "-"],
  [/\u202F/g, " "],
  [/→/g, "->"],
  [/←/g, "<-"],
];

/** The text as the PDF font can show it: identity unless the language's script needs it. */
export function createTextFallback(language: FallbackLanguage): (text: string) => string {
  const characters = SCRIPT_CHARACTERS[language.script];
  if (!characters) return (text) => text;
  let lookup: Lookup | null = null;
  const english = (text: string): string => {
    if (!characters.test(text)) return text;
    lookup ??= buildLookup(language);
    const found = lookup.exact.get(text);
    if (found !== undefined) return found;
    for (const pattern of lookup.patterns) {
      const match = pattern.regex.exec(text);
      if (!match) continue;
      const values: Record<string, string> = {};
      pattern.names.forEach((name, i) => (values[name] = match[i + 1]!));
      return fill(pattern.english, values);
    }
    return text;
  };
  return (text) => {
    let result = english(text);
    for (const [from, to] of TYPOGRAPHY) result = result.replace(from, to);
    return result;
  };
}

const cache = new WeakMap<object, (text: string) => string>();
const ITALIAN_TABLE = {};

/** The fallback for a language, rebuilt only when its table changes. */
export function textFallbackFor(language: FallbackLanguage): (text: string) => string {
  const key = language.table ?? ITALIAN_TABLE;
  let fallback = cache.get(key);
  if (!fallback) cache.set(key, (fallback = createTextFallback(language)));
  return fallback;
}

/** Strings and arrays of strings, item by item; anything else as it is. */
export function applyFallback<T>(value: T, fallback: (text: string) => string): T {
  if (typeof value === "string") return fallback(value) as T;
  if (Array.isArray(value)) return (value as unknown[]).map((item) => (typeof item === "string" ? fallback(item) : item)) as T;
  return value;
}
