import { describe, expect, it } from "vitest";
import { LANGUAGES } from "./languages";
import { pluralCategories, pluralCategory } from "./plural";

const COUNTS = [0, 1, 2, 5, 11, 12, 21, 22, 101, 1_000_000];

// The category of each count above, per language, written out from the rules by hand.
const EXPECTED: Record<string, string> = {
  id: "other other other other other other other other other other",
  ms: "other other other other other other other other other other",
  bs: "other one few other other other one few one other",
  cs: "other one few other other other other other other other",
  da: "other one other other other other other other other other",
  de: "other one other other other other other other other other",
  et: "other one other other other other other other other other",
  en: "other one other other other other other other other other",
  "es-ES": "other one other other other other other other other many",
  "es-419": "other one other other other other other other other many",
  fil: "one one one one one one one one one one",
  fr: "one one other other other other other other other many",
  ga: "other one two few other other other other other other",
  hr: "other one few other other other one few one other",
  is: "other one other other other other one other one other",
  it: "other one other other other other other other other many",
  sw: "other one other other other other other other other other",
  lv: "zero one other other zero zero one other one zero",
  lt: "other one few few other other one few one other",
  hu: "other one other other other other other other other other",
  mt: "few one two few many many other other other other",
  nl: "other one other other other other other other other other",
  nb: "other one other other other other other other other other",
  pl: "many one few many many many many few many many",
  "pt-BR": "one one other other other other other other other many",
  "pt-PT": "other one other other other other other other other many",
  ro: "few one few few few few other other few other",
  sq: "other one other other other other other other other other",
  sk: "other one few other other other other other other other",
  sl: "other one two other other other other other one other",
  fi: "other one other other other other other other other other",
  sv: "other one other other other other other other other other",
  vi: "other other other other other other other other other other",
  tr: "other one other other other other other other other other",
  el: "other one other other other other other other other other",
  bg: "other one other other other other other other other other",
  mk: "other one other other other other one other one other",
  ru: "many one few many many many one few one many",
  "sr-Cyrl": "other one few other other other one few one other",
  uk: "many one few many many many one few one many",
  he: "other one two other other other other other other other",
  ar: "zero one two few many many many many other other",
  fa: "one one other other other other other other other other",
  hi: "one one other other other other other other other other",
  th: "other other other other other other other other other other",
  ko: "other other other other other other other other other other",
  ja: "other other other other other other other other other other",
  "zh-Hans": "other other other other other other other other other other",
  "zh-Hant": "other other other other other other other other other other",
};

describe("pluralCategory", () => {
  it("covers every interface language", () => {
    expect(Object.keys(EXPECTED).sort()).toEqual(LANGUAGES.map((language) => language.id).sort());
  });

  it.each(Object.entries(EXPECTED))("%s at 0, 1, 2, 5, 11, 12, 21, 22, 101 and 1,000,000", (id, row) => {
    expect(COUNTS.map((count) => pluralCategory(id, count)).join(" ")).toBe(row);
  });

  it.each(LANGUAGES.map((language) => language.id))("%s only gives categories a table lists for it", (id) => {
    const counts = [...Array.from({ length: 2_000 }, (_, n) => n), 1_000_000, 3_000_000];
    const seen = new Set(counts.map((n) => pluralCategory(id, n)));
    expect([...seen].sort()).toEqual([...pluralCategories(id)].sort());
  });

  it.each([
    ["a negative count uses its absolute value", "ru", -22, "few"],
    ["a fraction is truncated", "en", 1.7, "one"],
    ["a negative fraction too", "pl", -2.5, "few"],
    ["Irish 7 to 10 is many", "ga", 8, "many"],
    ["Arabic 100 is other", "ar", 100, "other"],
    ["Filipino 4, 6 and 9 endings are other", "fil", 26, "other"],
    ["Lithuanian 11 to 19 is other", "lt", 19, "other"],
    ["Maltese 111 is many", "mt", 111, "many"],
    ["Slovenian 103 is few", "sl", 103, "few"],
    ["Polish 22 is few", "pl", 22, "few"],
    ["Polish 12 is many", "pl", 12, "many"],
    ["French 0 is one", "fr", 0, "one"],
    ["Arabic 0 is zero", "ar", 0, "zero"],
    ["not a finite number", "ru", Number.NaN, "other"],
    ["an infinite count", "en", Number.POSITIVE_INFINITY, "other"],
    ["an unknown language", "xx", 1, "other"],
  ])("%s", (_name, id, count, category) => {
    expect(pluralCategory(id, count)).toBe(category);
  });
});
