import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DATE_FORMATS,
  dateInputDisplay,
  formatDate,
  parseTypedDate,
  preferredDateFormat,
  setPreferredDateFormat,
  subscribePreferredDateFormat,
  titleBlockDate,
} from "./dateFormat";

describe("date formats", () => {
  it.each([
    ["dd/mm/yyyy", "29/02/2024"],
    ["dd.mm.yyyy", "29.02.2024"],
    ["dd-mm-yyyy", "29-02-2024"],
    ["yyyy-mm-dd", "2024-02-29"],
    ["mm/dd/yyyy", "02/29/2024"],
    ["dd MMM yyyy", "29 feb 2024"],
    ["dd/mm/yy", "29/02/24"],
    ["dd/mm/YYYY", "2024-02-29"],
  ])("writes 29 February 2024 as %s: %s", (format, text) => expect(formatDate("2024-02-29", format, "it")).toBe(text));

  it.each([
    ["2026-02-30", "2026-02-30"],
    ["2023-02-29", "2023-02-29"],
    ["1900-02-29", "1900-02-29"],
    ["2024-2-9", "2024-2-9"],
    ["0000-01-01", "0000-01-01"],
    ["", ""],
  ])("shows %j, which is no valid date, unchanged", (stored, shown) => expect(formatDate(stored, "dd/mm/yyyy", "it")).toBe(shown));

  it.each([
    ["de", "05 Mrz 2024"],
    ["fil", "05 Mar 2024"],
    ["pt-BR", "05 mar 2024"],
    ["ja", "05 Mar 2024"],
  ])("abbreviates March in %s", (language, text) => expect(formatDate("2024-03-05", "dd MMM yyyy", language)).toBe(text));
});

describe("typed dates", () => {
  it.each([
    ["05/03/24", "fil", "2024-05-03"],
    ["05/03/24", "it", "2024-03-05"],
    [" 5. 3. 2024. ", "de", "2024-03-05"],
    ["5 3 2024", "it", "2024-03-05"],
    ["2024 / 3 / 5", "it", "2024-03-05"],
    ["2024-03-05", "fil", "2024-03-05"],
    ["31/04/2024", "it", null],
    ["5/3", "it", null],
    ["  ", "it", ""],
  ])("reads %j in %s as %s", (text, language, iso) => expect(parseTypedDate(text, language)).toBe(iso));

  it.each([
    ["it", "29/02/2024"],
    ["hu", "2024.02.29"],
    ["fil", "02/29/2024"],
    ["nl", "29-02-2024"],
  ])("shows a date field in %s as %s", (language, text) => expect(dateInputDisplay("2024-02-29", language)).toBe(text));
});

describe("the title block's date", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("uses its own valid format, else the preferred one, else ISO", () => {
    const stored = new Map<string, string>();
    vi.stubGlobal("localStorage", { getItem: (key: string) => stored.get(key) ?? null, setItem: (key: string, value: string) => stored.set(key, value) });
    expect(titleBlockDate({ date: "2024-02-29", dateFormat: "bogus" }, "it")).toBe("2024-02-29");
    setPreferredDateFormat("dd.mm.yyyy");
    expect(stored.get("zunta-date-format")).toBe("dd.mm.yyyy");
    expect(preferredDateFormat()).toBe("dd.mm.yyyy");
    expect(titleBlockDate({ date: "2024-02-29", dateFormat: "bogus" }, "it")).toBe("29.02.2024");
    expect(titleBlockDate({ date: "2024-02-29", dateFormat: "dd MMM yyyy" }, "en")).toBe("29 Feb 2024");
    stored.set("zunta-date-format", "nonsense");
    expect(titleBlockDate({ date: "2024-02-29" }, "it")).toBe("2024-02-29");
  });
});

describe("the preferred format", () => {
  const stored = new Map<string, string>();
  const events = new EventTarget();
  afterEach(() => {
    vi.unstubAllGlobals();
    stored.clear();
  });
  const stub = (setItem = (key: string, value: string) => void stored.set(key, value)) => {
    vi.stubGlobal("localStorage", { getItem: (key: string) => stored.get(key) ?? null, setItem });
    vi.stubGlobal("window", events);
  };

  it.each<[string | null, string]>([
    ...DATE_FORMATS.map(({ id }): [string, string] => [id, id]),
    ["DD/MM/YYYY", "yyyy-mm-dd"],
    ["dd/mm/yyyy ", "yyyy-mm-dd"],
    ["", "yyyy-mm-dd"],
    [null, "yyyy-mm-dd"],
  ])("reads %j as %s", (value, expected) => {
    stub();
    if (value !== null) stored.set("zunta-date-format", value);
    expect(preferredDateFormat()).toBe(expected);
  });

  it("stores and tells only a known format other than the current one", () => {
    stub();
    const told = vi.fn();
    const stop = subscribePreferredDateFormat(told);
    setPreferredDateFormat("yyyy-mm-dd");
    setPreferredDateFormat("DD/MM/YYYY");
    expect(stored.size).toBe(0);
    expect(told).not.toHaveBeenCalled();
    setPreferredDateFormat("dd/mm/yy");
    expect(stored.get("zunta-date-format")).toBe("dd/mm/yy");
    expect(told).toHaveBeenCalledExactlyOnceWith("dd/mm/yy");
    stop();
  });

  it("ignores a storage that throws", () => {
    stub(() => {
      throw new Error("quota");
    });
    const told = vi.fn();
    const stop = subscribePreferredDateFormat(told);
    expect(() => setPreferredDateFormat("dd.mm.yyyy")).not.toThrow();
    expect(told).toHaveBeenCalledWith("dd.mm.yyyy");
    stop();
  });

  it("follows another tab's change and a clear", () => {
    stub();
    const told = vi.fn();
    const stop = subscribePreferredDateFormat(told);
    stored.set("zunta-date-format", "mm/dd/yyyy");
    events.dispatchEvent(Object.assign(new Event("storage"), { key: "zunta-date-format" }));
    events.dispatchEvent(Object.assign(new Event("storage"), { key: "zunta-language" }));
    stored.clear();
    events.dispatchEvent(Object.assign(new Event("storage"), { key: null }));
    expect(told.mock.calls).toEqual([["mm/dd/yyyy"], ["yyyy-mm-dd"]]);
    stop();
  });
});
