import { describe, expect, it, vi } from "vitest";
import type { LanguageId } from "./languages";
import {
  createTranslator,
  fillPlaceholders,
  languageFromStorage,
  languageFromWorkerName,
  type TranslationTable,
} from "./runtime";

const english: TranslationTable = {
  "Salva": "Save",
  "Chiudi": "Close",
  "Massimo {0} caratteri.": "Maximum {0} characters.",
  "undo|Annulla": "Undo",
  "{n} filtro": "{n} filter",
  "{n} filtri": "{n} filters",
  "{n} rack": "{n} rack",
  "plural|{n} rack": "{n} racks",
};

const tables: Partial<Record<LanguageId, TranslationTable>> = {
  de: { "Salva": "Speichern", "plural|{n} filtri": { one: "{n} Filter", other: "{n} Filter" } },
  ru: { "plural|{n} filtri": { one: "{n} фильтр", few: "{n} фильтра", many: "{n} фильтров" } },
  ja: { "plural|{n} filtri": { other: "フィルター{n}件" } },
  fr: { "plural|{n} rack": "{n} baies" },
  pl: { "plural|{n} filtri": { one: "{n} filtr" } },
};

function translator(language: LanguageId, loadTable = (id: LanguageId) => Promise.resolve(tables[id] ?? {})) {
  const log = vi.fn();
  return { log, runtime: createTranslator({ language, english, loadTable, log }) };
}

async function loaded(language: LanguageId) {
  const made = translator(language);
  await made.runtime.load();
  return made.runtime;
}

describe("lookup and fall-back", () => {
  it.each([
    ["the language's own entry", "de", "Salva", "Speichern"],
    ["English when the language lacks the key", "de", "Chiudi", "Close"],
    ["Italian when English lacks it too", "de", "Apri", "Apri"],
    ["English itself", "en", "Salva", "Save"],
    ["Italian never looks anything up", "it", "Salva", "Salva"],
  ] as const)("%s", async (_name, language, text, shown) => {
    expect((await loaded(language)).translate(text)).toBe(shown);
  });

  it("shows English while the table is still loading", async () => {
    let finish: (table: TranslationTable) => void = () => {};
    const { runtime } = translator("de", () => new Promise((done) => (finish = done)));
    const loading = runtime.load();
    expect(runtime.translate("Salva")).toBe("Save");
    finish({ "Salva": "Speichern" });
    await loading;
    expect(runtime.translate("Salva")).toBe("Speichern");
  });

  it("takes context keys only in context, and never shows the context", async () => {
    const runtime = await loaded("en");
    expect(runtime.translateInContext("undo", "Annulla")).toBe("Undo");
    expect(runtime.translate("Annulla")).toBe("Annulla");
    expect(runtime.translateInContext("cad-abbr", "L")).toBe("L");
  });

  it("ignores values that are not text", async () => {
    const runtime = await loaded("de");
    expect(runtime.translate("plural|{n} filtri")).toBe("plural|{n} filtri");
  });
});

describe("placeholders", () => {
  it.each([
    ["positional, Italian", "it", [160], "Massimo 160 caratteri."],
    ["positional, English", "en", [160], "Maximum 160 characters."],
    ["a missing parameter stays", "en", [], "Maximum {0} characters."],
    ["null stays", "en", [null], "Maximum {0} characters."],
    ["an object stays", "en", [{ n: 160 }], "Maximum {0} characters."],
    ["no parameters: unchanged", "en", undefined, "Maximum {0} characters."],
  ] as const)("%s", async (_name, language, params, shown) => {
    expect((await loaded(language)).translate("Massimo {0} caratteri.", params)).toBe(shown);
  });

  it("fills named ones, repeated and in any order, converting values to text", () => {
    expect(fillPlaceholders("{b} {a} {a} {c}", { a: 0, b: false })).toBe("false 0 0 {c}");
    expect(fillPlaceholders("{a-b} {} {x}", { x: "y" })).toBe("{a-b} {} y");
  });

  it("does not take inherited names", () => {
    expect(fillPlaceholders("{toString} {constructor}", {})).toBe("{toString} {constructor}");
  });
});

describe("translatePlural", () => {
  it.each([
    ["Russian few", "ru", 3, "3 фильтра"],
    ["Russian many", "ru", 5, "5 фильтров"],
    ["Russian one at 21", "ru", 21, "21 фильтр"],
    ["Japanese other only", "ja", 1, "フィルター1件"],
    ["German one", "de", 1, "1 Filter"],
    ["a missing category falls to the other form, then English", "pl", 5, "5 filters"],
    ["a language without the entry uses English singular", "fr", 1, "1 filter"],
    ["and English plural", "fr", 4, "4 filters"],
    ["Italian singular", "it", 1, "1 filtro"],
    ["Italian plural", "it", 0, "0 filtri"],
    ["English singular", "en", 1, "1 filter"],
    ["English plural", "en", 2, "2 filters"],
  ] as const)("%s", async (_name, language, count, shown) => {
    expect((await loaded(language)).translatePlural(count, "{n} filtro", "{n} filtri")).toBe(shown);
  });

  it.each([
    ["English plural of one-form words comes from plural|", "en", 5, "5 racks"],
    ["and the plain key for one", "en", 1, "1 rack"],
    ["a language's own text form", "fr", 5, "5 baies"],
    ["English's when the language has none", "de", 5, "5 racks"],
    ["Italian keeps its one form", "it", 5, "5 rack"],
  ] as const)("%s", async (_name, language, count, shown) => {
    expect((await loaded(language)).translatePlural(count, "{n} rack", "{n} rack")).toBe(shown);
  });

  it("passes further parameters, which may override n", async () => {
    const runtime = await loaded("it");
    expect(runtime.translatePlural(2, "{n} file in {0}", "{n} file in {0}", ["A"])).toBe("2 file in A");
    expect(runtime.translatePlural(2, "{n} x", "{n} y", { n: "due" })).toBe("due y");
  });
});

describe("loading", () => {
  it("a table that cannot load leaves English for good and says so", async () => {
    const failure = new Error("offline");
    const { runtime, log } = translator("de", () => Promise.reject(failure));
    await expect(runtime.load()).resolves.toBeUndefined();
    expect(runtime.translate("Salva")).toBe("Save");
    expect(runtime.currentTable()).toBe(english);
    expect(log).toHaveBeenCalledWith('Interface language "de" could not be loaded', failure);
  });

  it("a module without a table object counts as a failure", async () => {
    const { runtime, log } = translator("de", () => Promise.resolve(undefined as unknown as TranslationTable));
    await runtime.load();
    expect(runtime.translate("Salva")).toBe("Save");
    expect(log).toHaveBeenCalledOnce();
  });

  it("loading another language keeps the current table and fetches a table once", async () => {
    const loadTable = vi.fn((id: LanguageId) => Promise.resolve(tables[id] ?? {}));
    const { runtime } = translator("de", loadTable);
    await runtime.load("ru");
    expect(runtime.translate("Salva")).toBe("Save");
    await runtime.load();
    await runtime.load();
    expect(runtime.translate("Salva")).toBe("Speichern");
    expect(loadTable.mock.calls).toEqual([["ru"], ["de"]]);
  });

  it("a failing other language does not touch the current one", async () => {
    const { runtime, log } = translator("it", () => Promise.reject(new Error("x")));
    await runtime.load("de");
    expect(runtime.currentTable()).toBeUndefined();
    expect(log).toHaveBeenCalledOnce();
  });

  it.each(["it", "en", "xx", "../de"])("does nothing for %j", async (id) => {
    const loadTable = vi.fn(() => Promise.resolve({}));
    const { runtime } = translator("it", loadTable);
    await runtime.load(id);
    expect(loadTable).not.toHaveBeenCalled();
  });
});

describe("choosing the language", () => {
  it.each([
    ["zunta-lang:de", "de"],
    ["zunta-lang:sr-Cyrl", "sr-Cyrl"],
    ["zunta-lang:", "it"],
    ["zunta-lang:xx", "it"],
    ["zunta-lang:DE", "it"],
    ["cable-router", "it"],
    ["", "it"],
    [undefined, "it"],
  ])("a worker named %j translates into %s", (name, id) => {
    expect(languageFromWorkerName(name)).toBe(id);
  });

  const stored = (value: string | null) => () => ({ getItem: () => value });
  it.each([
    ["a stored language", stored("fr"), "fr"],
    ["nothing stored", stored(null), "it"],
    ["an unknown id", stored("klingon"), "it"],
    ["no storage", () => undefined, "it"],
    [
      "storage that throws",
      () => ({
        getItem: () => {
          throw new DOMException("denied", "SecurityError");
        },
      }),
      "it",
    ],
    [
      "a storage getter that throws",
      () => {
        throw new DOMException("denied", "SecurityError");
      },
      "it",
    ],
  ])("the page with %s", (_name, storage, id) => {
    expect(languageFromStorage(storage)).toBe(id);
  });
});
