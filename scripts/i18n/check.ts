// Checks the translation tables against the keys found in the code:
// - English has a text for every plain and context key, both texts of every plural pair, and a
//   "plural|" text for a pair whose singular and plural are the same;
// - every other table holds plural forms only under "plural|" keys, as objects with exactly the
//   categories of its language;
// - no value brings a placeholder that its Italian text does not have;
// - each of the other tables' coverage of the code's keys is reported (missing keys fall back).
import { LANGUAGES, SOURCE_LANGUAGE } from "../../src/i18n/languages";
import { pluralCategories } from "../../src/i18n/plural";
import { contextKey, isPluralForms, PLURAL_KEY_PREFIX, pluralKey, type TranslationTable } from "../../src/i18n/runtime";
import type { FoundKey } from "./extract";

export interface Coverage {
  readonly id: string;
  readonly covered: number;
  readonly total: number;
}

export interface TableReport {
  readonly errors: string[];
  /** Not failures: keys no code uses, keys English lacks. */
  readonly warnings: string[];
  readonly coverage: Coverage[];
}

const ENGLISH = "en";
const OTHER_IDS: readonly string[] = LANGUAGES.map((language) => language.id).filter((id) => id !== SOURCE_LANGUAGE && id !== ENGLISH);

function placeholders(text: string): Set<string> {
  return new Set([...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1] as string));
}

const isPluralKey = (key: string) => key.startsWith(PLURAL_KEY_PREFIX);

// A key holds its Italian text whole (a context name has no braces); plural forms also get {n}.
function unknownPlaceholders(value: string, key: string): string[] {
  const allowed = placeholders(key);
  if (isPluralKey(key)) allowed.add("n");
  return [...placeholders(value)].filter((name) => !allowed.has(name));
}

/** The table keys one code key needs in English. */
function englishKeysOf({ key }: FoundKey): string[] {
  if (key.kind === "plain") return [key.text];
  if (key.kind === "context") return [contextKey(key.context, key.text)];
  return key.singular === key.plural ? [key.singular, pluralKey(key.plural)] : [key.singular, key.plural];
}

/** The table key that covers one code key in a language other than English. */
function otherKeyOf({ key }: FoundKey): string {
  if (key.kind === "plain") return key.text;
  if (key.kind === "context") return contextKey(key.context, key.text);
  return pluralKey(key.plural);
}

export function checkTables(
  found: Iterable<FoundKey>,
  english: TranslationTable,
  others: Readonly<Record<string, TranslationTable>>,
): TableReport {
  const keys = [...found];
  const errors: string[] = [];
  const warnings: string[] = [];
  const coverage: Coverage[] = [];
  const used = new Set(keys.flatMap(englishKeysOf));
  const at = (entry: FoundKey) => ` (${entry.sites.join(", ")})`;

  for (const entry of keys) {
    for (const needed of englishKeysOf(entry)) {
      if (typeof english[needed] !== "string") errors.push(`en: no English text for ${JSON.stringify(needed)}${at(entry)}`);
    }
  }
  for (const [key, value] of Object.entries(english)) {
    if (typeof value !== "string") {
      errors.push(`en: ${JSON.stringify(key)} must be a text`);
      continue;
    }
    for (const name of unknownPlaceholders(value, key)) {
      errors.push(`en: ${JSON.stringify(key)} brings {${name}}, which the Italian text does not have`);
    }
    if (!used.has(key)) warnings.push(`en: ${JSON.stringify(key)} is used nowhere in the code`);
  }

  for (const id of Object.keys(others)) {
    if (!OTHER_IDS.includes(id)) errors.push(`${id}: a table for a language that is not offered`);
  }
  const needed = new Set(keys.map(otherKeyOf));
  for (const id of OTHER_IDS) {
    const table = others[id];
    if (!table) {
      errors.push(`${id}: the table module is missing`);
      continue;
    }
    const categories = [...pluralCategories(id)].sort();
    for (const [key, value] of Object.entries(table)) {
      const plural = isPluralKey(key);
      if (plural !== isPluralForms(value)) {
        errors.push(`${id}: ${JSON.stringify(key)} ${plural ? "must be an object of plural forms" : "must be a text"}`);
        continue;
      }
      const texts = isPluralForms(value) ? Object.values(value) : [value];
      if (isPluralForms(value)) {
        const given = Object.keys(value).sort();
        if (given.join() !== categories.join() || texts.some((text) => typeof text !== "string")) {
          errors.push(`${id}: ${JSON.stringify(key)} has the forms ${given.join(", ") || "(none)"}; ${id} needs ${categories.join(", ")}`);
          continue;
        }
      }
      for (const text of texts) {
        for (const name of unknownPlaceholders(text, key)) {
          errors.push(`${id}: ${JSON.stringify(key)} brings {${name}}, which the Italian text does not have`);
        }
      }
      if (!plural && !(key in english)) warnings.push(`${id}: ${JSON.stringify(key)} has no English entry`);
    }
    const covered = [...needed].filter((key) => Object.hasOwn(table, key)).length;
    coverage.push({ id, covered, total: needed.size });
  }
  return { errors, warnings, coverage };
}

export function formatCoverage(coverage: readonly Coverage[]): string {
  return coverage
    .map(({ id, covered, total }) => {
      const share = total === 0 ? 100 : Math.floor((covered / total) * 100);
      return `${id.padEnd(8)} ${String(covered).padStart(5)} of ${total} keys (${share}%)`;
    })
    .join("\n");
}
