// Plural categories per interface language. A rule sees n, the absolute value of the count
// truncated to an integer.
import type { LanguageId } from "./languages";

export type PluralCategory = "zero" | "one" | "two" | "few" | "many" | "other";

interface PluralRule {
  /** Every category the rule can give: a plural form in a table has exactly these. */
  readonly categories: readonly PluralCategory[];
  readonly select: (n: number) => PluralCategory;
}

const between = (n: number, low: number, high: number) => n >= low && n <= high;

// "one" for 1, 21, 31… but not 11; "few" for 2-4, 22-24… but not 12-14.
function slavic(n: number, rest: PluralCategory): PluralCategory {
  if (n % 10 === 1 && n % 100 !== 11) return "one";
  if (between(n % 10, 2, 4) && !between(n % 100, 12, 14)) return "few";
  return rest;
}

const ONE_OTHER: PluralRule = { categories: ["one", "other"], select: (n) => (n === 1 ? "one" : "other") };
const OTHER_ONLY: PluralRule = { categories: ["other"], select: () => "other" };
const SLAVIC_OTHER: PluralRule = { categories: ["one", "few", "other"], select: (n) => slavic(n, "other") };
const SLAVIC_MANY: PluralRule = { categories: ["one", "few", "many"], select: (n) => slavic(n, "many") };
const ZERO_ONE_OTHER: PluralRule = { categories: ["one", "other"], select: (n) => (n <= 1 ? "one" : "other") };
const ROMANCE: PluralRule = {
  categories: ["one", "many", "other"],
  select: (n) => (n === 1 ? "one" : n !== 0 && n % 1_000_000 === 0 ? "many" : "other"),
};
const ENDS_IN_ONE: PluralRule = {
  categories: ["one", "other"],
  select: (n) => (n % 10 === 1 && n % 100 !== 11 ? "one" : "other"),
};

const CZECH_SLOVAK: PluralRule = {
  categories: ["one", "few", "other"],
  select: (n) => (n === 1 ? "one" : between(n, 2, 4) ? "few" : "other"),
};
const ZERO_ONE_MANY: PluralRule = {
  categories: ["one", "many", "other"],
  select: (n) => (n <= 1 ? "one" : n % 1_000_000 === 0 ? "many" : "other"),
};

const RULES: Readonly<Record<LanguageId, PluralRule>> = {
  bg: ONE_OTHER, da: ONE_OTHER, de: ONE_OTHER, el: ONE_OTHER, en: ONE_OTHER, et: ONE_OTHER, fi: ONE_OTHER,
  hu: ONE_OTHER, nl: ONE_OTHER, sv: ONE_OTHER, nb: ONE_OTHER, sq: ONE_OTHER, sw: ONE_OTHER, tr: ONE_OTHER,
  id: OTHER_ONLY, ja: OTHER_ONLY, ko: OTHER_ONLY, ms: OTHER_ONLY, th: OTHER_ONLY, vi: OTHER_ONLY,
  "zh-Hans": OTHER_ONLY, "zh-Hant": OTHER_ONLY,
  hr: SLAVIC_OTHER, bs: SLAVIC_OTHER, "sr-Cyrl": SLAVIC_OTHER,
  ru: SLAVIC_MANY, uk: SLAVIC_MANY,
  fa: ZERO_ONE_OTHER, hi: ZERO_ONE_OTHER,
  "es-ES": ROMANCE, "es-419": ROMANCE, it: ROMANCE, "pt-PT": ROMANCE,
  is: ENDS_IN_ONE, mk: ENDS_IN_ONE,
  cs: CZECH_SLOVAK, sk: CZECH_SLOVAK,
  // French and Brazilian Portuguese share a rule: 0 is singular too.
  fr: ZERO_ONE_MANY, "pt-BR": ZERO_ONE_MANY,
  ga: {
    categories: ["one", "two", "few", "many", "other"],
    select: (n) => (n === 1 ? "one" : n === 2 ? "two" : between(n, 3, 6) ? "few" : between(n, 7, 10) ? "many" : "other"),
  },
  lt: {
    categories: ["one", "few", "other"],
    select: (n) => {
      if (between(n % 100, 11, 19)) return "other";
      return n % 10 === 1 ? "one" : n % 10 >= 2 ? "few" : "other";
    },
  },
  lv: {
    categories: ["zero", "one", "other"],
    select: (n) => {
      if (n % 10 === 0 || between(n % 100, 11, 19)) return "zero";
      return n % 10 === 1 ? "one" : "other";
    },
  },
  mt: {
    categories: ["one", "two", "few", "many", "other"],
    select: (n) => {
      if (n === 1) return "one";
      if (n === 2) return "two";
      if (n === 0 || between(n % 100, 3, 10)) return "few";
      return between(n % 100, 11, 19) ? "many" : "other";
    },
  },
  pl: {
    categories: ["one", "few", "many"],
    select: (n) => (n === 1 ? "one" : between(n % 10, 2, 4) && !between(n % 100, 12, 14) ? "few" : "many"),
  },
  ro: {
    categories: ["one", "few", "other"],
    select: (n) => (n === 1 ? "one" : n === 0 || between(n % 100, 1, 19) ? "few" : "other"),
  },
  sl: {
    categories: ["one", "two", "few", "other"],
    select: (n) => {
      const last = n % 100;
      return last === 1 ? "one" : last === 2 ? "two" : between(last, 3, 4) ? "few" : "other";
    },
  },
  ar: {
    categories: ["zero", "one", "two", "few", "many", "other"],
    select: (n) => {
      if (n <= 2) return n === 0 ? "zero" : n === 1 ? "one" : "two";
      if (between(n % 100, 3, 10)) return "few";
      return between(n % 100, 11, 99) ? "many" : "other";
    },
  },
  fil: {
    categories: ["one", "other"],
    select: (n) => (between(n, 1, 3) || ![4, 6, 9].includes(n % 10) ? "one" : "other"),
  },
  he: { categories: ["one", "two", "other"], select: (n) => (n === 1 ? "one" : n === 2 ? "two" : "other") },
};

function ruleOf(id: string): PluralRule | undefined {
  return Object.hasOwn(RULES, id) ? RULES[id as LanguageId] : undefined;
}

export function pluralCategory(id: string, count: number): PluralCategory {
  const rule = ruleOf(id);
  if (!rule || !Number.isFinite(count)) return "other";
  return rule.select(Math.trunc(Math.abs(count)));
}

/** The categories a plural form of this language must have ("other" alone for an unknown id). */
export function pluralCategories(id: string): readonly PluralCategory[] {
  return ruleOf(id)?.categories ?? OTHER_ONLY.categories;
}
