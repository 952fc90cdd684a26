import { afterEach, describe, expect, it, vi } from "vitest";
import {
  currentLanguage,
  currentLocale,
  currentTable,
  formatNumber,
  LANGUAGES,
  languageDir,
  languageInfo,
  languageWorkerName,
  loadInterfaceLanguage,
  setInterfaceLanguage,
  translate,
  translatePlural,
} from "./index";
import { loadTable } from "./loadTable";

// Node has no local storage: the page module starts in Italian, as with unavailable storage.
describe("the page's runtime without storage", () => {
  it("is Italian and passes texts through with placeholders filled", async () => {
    await loadInterfaceLanguage();
    expect([currentLanguage, currentLocale, currentTable()]).toEqual(["it", "it-IT", undefined]);
    expect(translate("App web")).toBe("App web");
    expect(translate("Massimo {0} caratteri.", [160])).toBe("Massimo 160 caratteri.");
    expect(translatePlural(1, "{n} filtro", "{n} filtri")).toBe("1 filtro");
    expect(formatNumber(1234.5)).toBe("1234,5");
    expect(languageWorkerName()).toBe("zunta-lang:it");
  });
});

describe("the table modules", () => {
  const others = LANGUAGES.map((language) => language.id).filter((id) => id !== "it" && id !== "en");

  // Imports 47 modules: under a loaded machine that takes longer than the default 5 s.
  it("exist for the 47 languages besides Italian and English, as objects", { timeout: 30_000 }, async () => {
    expect(others).toHaveLength(47);
    for (const id of others) expect(typeof (await loadTable(id)), id).toBe("object");
  });

  it.each(["it", "en", "xx"])("there is none to fetch for %j", async (id) => {
    await expect(loadTable(id)).rejects.toThrow(/no table module/);
  });
});

describe("languageInfo and languageDir", () => {
  it.each([
    ["de", "Deutsch", "ltr"],
    ["he", "עברית", "rtl"],
    ["ar", "العربية", "rtl"],
    ["fa", "فارسی", "rtl"],
    ["ja", "日本語", "ltr"],
    ["xx", "Italiano", "ltr"],
  ])("%s", (id, label, dir) => {
    expect([languageInfo(id).label, languageDir(id)]).toEqual([label, dir]);
  });

  it("lists 49 languages with distinct ids, English among them and Italian", () => {
    const ids = LANGUAGES.map((language) => language.id);
    expect(new Set(ids).size).toBe(49);
    expect(ids.indexOf("en")).toBe(7);
    expect(ids.indexOf("it")).toBe(15);
  });
});

describe("setInterfaceLanguage", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  function stubPage(setItem: (key: string, value: string) => void = () => {}) {
    const page = { setItem: vi.fn(setItem), reload: vi.fn() };
    vi.stubGlobal("localStorage", { setItem: page.setItem });
    vi.stubGlobal("location", { reload: page.reload });
    return page;
  }

  it("remembers the choice and reloads", () => {
    const page = stubPage();
    setInterfaceLanguage("de");
    expect(page.setItem).toHaveBeenCalledWith("zunta-language", "de");
    expect(page.reload).toHaveBeenCalledOnce();
  });

  it("can leave the reload to the caller", () => {
    const page = stubPage();
    setInterfaceLanguage("fr", { reload: false });
    expect(page.setItem).toHaveBeenCalledWith("zunta-language", "fr");
    expect(page.reload).not.toHaveBeenCalled();
  });

  it.each(["it", "xx", ""])("does nothing for %j", (id) => {
    const page = stubPage();
    setInterfaceLanguage(id);
    expect(page.setItem).not.toHaveBeenCalled();
    expect(page.reload).not.toHaveBeenCalled();
  });

  it("still reloads when storage refuses the choice", () => {
    const page = stubPage(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    setInterfaceLanguage("de");
    expect(page.reload).toHaveBeenCalledOnce();
  });
});
