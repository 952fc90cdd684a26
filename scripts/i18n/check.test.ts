import { describe, expect, it } from "vitest";
import { LANGUAGES } from "../../src/i18n/languages";
import type { TranslationTable } from "../../src/i18n/runtime";
import { checkTables } from "./check";
import { extractKeys, type CodeKey } from "./extract";

const IMPORT = `import { translate, translateInContext, translatePlural, markForTranslation, markForTranslationInContext, markPluralForTranslation } from "../i18n";\n`;

function extract(code: string, path = "src/View.tsx") {
  const { keys, problems } = extractKeys([{ path, text: code }]);
  return { keys: [...keys.values()].map((found) => found.key), sites: [...keys.values()].map((found) => found.sites), problems };
}

describe("extractKeys", () => {
  it.each<[string, string, CodeKey[]]>([
    ["a literal", `translate("Salva")`, [{ kind: "plain", text: "Salva" }]],
    ["a template without substitutions", "translate(`Apri\\u0020file`)", [{ kind: "plain", text: "Apri file" }]],
    ["both sides of a condition", `translate(ok ? "Sì" : ("No" as const))`, [
      { kind: "plain", text: "Sì" },
      { kind: "plain", text: "No" },
    ]],
    ["a context key", `translateInContext("undo", "Annulla", [1])`, [{ kind: "context", context: "undo", text: "Annulla" }]],
    ["a plural pair", `translatePlural(n, "{n} filtro", "{n} filtri", { a: 1 })`, [
      { kind: "plural", singular: "{n} filtro", plural: "{n} filtri" },
    ]],
    ["texts marked for later", `const L = [markForTranslation("Bozza"), markForTranslationInContext("cad-abbr", "L"), markPluralForTranslation("{n} rack", "{n} rack")];`, [
      { kind: "plain", text: "Bozza" },
      { kind: "context", context: "cad-abbr", text: "L" },
      { kind: "plural", singular: "{n} rack", plural: "{n} rack" },
    ]],
    ["calls inside JSX", `export const V = () => <p title={translate("Titolo")}>{translate("Corpo")}</p>;`, [
      { kind: "plain", text: "Titolo" },
      { kind: "plain", text: "Corpo" },
    ]],
  ])("takes %s", (_name, code, keys) => {
    const found = extract(IMPORT + code);
    expect(found.problems).toEqual([]);
    expect(found.keys).toEqual(keys);
  });

  it("follows renamed and namespace imports, and ignores look-alikes from elsewhere", () => {
    const found = extract(
      `import { translate as t } from "src/i18n";\nimport * as i18n from "./i18n/index.ts";\nimport { translate } from "./other";\n` +
        `t("Uno"); i18n.translatePlural(2, "{n} voce", "{n} voci"); translate(anything);`,
    );
    expect(found.problems).toEqual([]);
    expect(found.keys).toEqual([
      { kind: "plain", text: "Uno" },
      { kind: "plural", singular: "{n} voce", plural: "{n} voci" },
    ]);
  });

  it("merges a key written in several places and gives each place's line", () => {
    const found = extract(IMPORT + `const s = "èèè 😀";\ntranslate("Salva");\n\n  translate("Salva");`, "src/a.ts");
    expect(found.sites).toEqual([["src/a.ts:3", "src/a.ts:5"]]);
  });

  it.each([
    ["a variable", `translate(label)`, /src\/View\.tsx:2: translate is given a text that is not a literal/],
    ["a template with a substitution", "translate(`Riga ${n}`)", /not a literal/],
    ["a concatenation", `translate("Riga " + n)`, /not a literal/],
    ["a computed context", `translateInContext(ctx, "Annulla")`, /not a literal/],
    ["a half-literal condition", `translate(ok ? "Sì" : other)`, /not a literal/],
    ["a plural from variables", `translatePlural(n, one, many)`, /not a literal/],
    ["a marker given a variable, even when marked", `// i18n-marked\nmarkForTranslation(label)`, /markForTranslation needs literal texts/],
    ["the function passed on", `items.map(translate)`, /translate is passed on as a value/],
    ["the function stored", `const f = { translate };`, /passed on as a value/],
    ["a namespace member passed on", `import * as i18n from "../i18n";\nconst f = i18n.translate;`, /passed on as a value/],
  ])("refuses %s", (_name, code, problem) => {
    const found = extract(IMPORT + code);
    expect(found.problems).toHaveLength(1);
    expect(found.problems[0]).toMatch(problem);
  });

  it.each([
    ["on the line before", `// i18n-marked: labels come from STAGES\ntranslate(stage.label)`],
    ["inline in JSX", `const v = <p>{/* i18n-marked */ translate(stage.label)}</p>;`],
  ])("accepts a dynamic call marked %s", (_name, code) => {
    expect(extract(IMPORT + code)).toEqual({ keys: [], sites: [], problems: [] });
  });

  it("does not take a mark two lines up", () => {
    expect(extract(IMPORT + `// i18n-marked\n\ntranslate(label)`).problems).toHaveLength(1);
  });

  it("reports a file it cannot read", () => {
    expect(extract(IMPORT + `translate(`).problems[0]).toMatch(/src\/View\.tsx: cannot be parsed/);
  });
});

const OTHER_IDS = LANGUAGES.map((language) => language.id).filter((id) => id !== "it" && id !== "en");

function tables(overrides: Record<string, TranslationTable> = {}): Record<string, TranslationTable> {
  return { ...Object.fromEntries(OTHER_IDS.map((id) => [id, {}])), ...overrides };
}

function check(code: string, english: TranslationTable, others = tables()) {
  return checkTables(extractKeys([{ path: "src/View.tsx", text: IMPORT + code }]).keys.values(), english, others);
}

describe("checkTables", () => {
  it("fails on an Italian text in the code without an English value", () => {
    const report = check(`translate("Salva progetto"); translate("Chiudi");`, { "Chiudi": "Close" });
    expect(report.errors).toEqual(['en: no English text for "Salva progetto" (src/View.tsx:2)']);
  });

  it.each([
    ["context keys", `translateInContext("person", "Nome")`, { "Nome": "Name" }, ['"person|Nome"']],
    ["both texts of a pair", `translatePlural(n, "{n} filtro", "{n} filtri")`, { "{n} filtro": "{n} filter" }, ['"{n} filtri"']],
    ["the plural| text of a one-form pair", `translatePlural(n, "{n} rack", "{n} rack")`, { "{n} rack": "{n} rack" }, ['"plural|{n} rack"']],
    ["marked texts", `markForTranslation("Bozza")`, {}, ['"Bozza"']],
  ])("requires English for %s", (_name, code, english, missing) => {
    expect(check(code, english).errors.map((error) => /"[^"]*"/.exec(error)?.[0])).toEqual(missing);
  });

  it("passes complete English and reports what the others cover", () => {
    const report = check(
      `translate("Salva"); translate("Chiudi"); translatePlural(n, "{n} filtro", "{n} filtri");`,
      { "Salva": "Save", "Chiudi": "Close", "{n} filtro": "{n} filter", "{n} filtri": "{n} filters", "Vecchio": "Old" },
      tables({
        de: { "Salva": "Speichern", "plural|{n} filtri": { one: "{n} Filter", other: "{n} Filter" } },
        fr: { "Salva": "Enregistrer" },
      }),
    );
    expect(report.errors).toEqual([]);
    expect(report.warnings).toEqual(['en: "Vecchio" is used nowhere in the code']);
    expect(report.coverage).toHaveLength(47);
    expect(report.coverage.find((entry) => entry.id === "de")).toEqual({ id: "de", covered: 2, total: 3 });
    expect(report.coverage.find((entry) => entry.id === "fr")).toEqual({ id: "fr", covered: 1, total: 3 });
    expect(report.coverage.find((entry) => entry.id === "ja")).toEqual({ id: "ja", covered: 0, total: 3 });
  });

  it.each([
    ["German without other", "de", { one: "{n} Filter" }, /de: "plural\|\{n\} filtri" has the forms one; de needs one, other/],
    ["Russian with other in place of many", "ru", { one: "a", few: "b", other: "c" }, /needs few, many, one/],
    ["Japanese with one", "ja", { one: "a", other: "b" }, /ja needs other/],
    ["Arabic with five of six", "ar", { zero: "", one: "", two: "", few: "", many: "" }, /ar needs few, many, one, other, two, zero/],
    ["a form that is not text", "de", { one: "a", other: 5 as unknown as string }, /has the forms one, other/],
  ])("refuses plural forms with the wrong categories: %s", (_name, id, forms, error) => {
    const english = { "{n} filtro": "{n} filter", "{n} filtri": "{n} filters" };
    const report = check(`translatePlural(n, "{n} filtro", "{n} filtri")`, english, tables({ [id]: { "plural|{n} filtri": forms } }));
    expect(report.errors).toHaveLength(1);
    expect(report.errors[0]).toMatch(error);
  });

  it("accepts every language's own categories", () => {
    const english = { "{n} filtro": "{n} filter", "{n} filtri": "{n} filters" };
    const forms = (id: string) => ({
      "plural|{n} filtri": Object.fromEntries(
        ({ ar: ["zero", "one", "two", "few", "many", "other"], ru: ["one", "few", "many"], ja: ["other"], lv: ["zero", "one", "other"] } as Record<string, string[]>)[id]!.map((c) => [c, `{n} ${c}`]),
      ),
    });
    const report = check(`translatePlural(n, "{n} filtro", "{n} filtri")`, english, tables({ ar: forms("ar"), ru: forms("ru"), ja: forms("ja"), lv: forms("lv") }));
    expect(report.errors).toEqual([]);
  });

  it.each([
    ["an English value that is not text", { "Salva": "Save", "Apri": { one: "Open" } }, {}, 'en: "Apri" must be a text'],
    ["a plural text in another table", { "Salva": "Save" }, { de: { "plural|{n} rack": "{n} Racks" } }, 'de: "plural|{n} rack" must be an object of plural forms'],
    ["plural forms under a plain key", { "Salva": "Save" }, { de: { "Salva": { one: "a", other: "b" } } }, 'de: "Salva" must be a text'],
    ["an English placeholder the Italian lacks", { "Salva": "Save {0}" }, {}, 'en: "Salva" brings {0}, which the Italian text does not have'],
    ["a misspelt placeholder", { "Salva": "Save" }, { fr: { "Riga {riga}": "Ligne {line}" } }, 'fr: "Riga {riga}" brings {line}, which the Italian text does not have'],
    ["{n} outside a plural", { "Salva": "Save" }, { de: { "Salva": "{n} speichern" } }, 'de: "Salva" brings {n}, which the Italian text does not have'],
    ["a table for a language not offered", { "Salva": "Save" }, { xx: {} }, "xx: a table for a language that is not offered"],
  ] as [string, TranslationTable, Record<string, TranslationTable>, string][])("refuses %s", (_name, english, others, error) => {
    expect(check(`translate("Salva")`, english, tables(others)).errors).toEqual([error]);
  });

  it("takes {n} in plural forms and dropped placeholders anywhere", () => {
    const report = check(
      `translate("Riga {0} di {1}")`,
      { "Riga {0} di {1}": "Row {0}" },
      tables({ de: { "plural|{n} rack": { one: "ein Rack", other: "{n} Racks" }, "Riga {0} di {1}": "{1}: Zeile {0}" } }),
    );
    expect(report.errors).toEqual([]);
  });

  it("reports a missing table module", () => {
    const others = tables();
    delete others.de;
    expect(check(`translate("Salva")`, { "Salva": "Save" }, others).errors).toEqual(["de: the table module is missing"]);
  });
});
