import { describe, expect, it } from "vitest";
import { LANGUAGES } from "./languages";
import { formatNumber, parseNumber } from "./numbers";

describe("formatNumber", () => {
  it.each([
    ["German decimal comma, no grouping", 1234.5, "de-DE", "1234,5"],
    ["English", -1234.5, "en-GB", "-1234.5"],
    ["numeric text, trimmed", " 2.5 ", "it-IT", "2,5"],
    ["at most ten fraction digits", 1 / 3, "en-GB", "0.3333333333"],
    ["Arabic keeps Latin digits", 1234.5, "ar-u-nu-latn", "1234.5"],
    ["Persian keeps Latin digits", 12, "fa-IR-u-ca-gregory-nu-latn", "12"],
    ["no value", null, "en-GB", ""],
    ["undefined", undefined, "en-GB", ""],
    ["empty text", "", "en-GB", ""],
    ["text of only spaces stays blank", "   ", "de-DE", ""],
    ["non-numeric text as it is", "n/d", "de-DE", "n/d"],
    ["not a number", Number.NaN, "de-DE", "NaN"],
  ] as const)("%s", (_name, value, locale, shown) => {
    expect(formatNumber(value, locale)).toBe(shown);
  });
});

describe("parseNumber", () => {
  it.each([
    ["1,5", "1.5"],
    ["\u22122", "-2"],
    ["1.234,5", ""],
    ["1 000", "1000"],
    ["abc", ""],
    ["", ""],
    ["   ", ""],
    [" -0,25 ", "-0.25"],
    [".5", "0.5"],
    ["+7", "7"],
    ["1e3", "1000"],
    ["2,5E-3", "0.0025"],
    ["12\u066B5", "12.5"],
    ["\u200E-3", "-3"],
    ["\u061C-3,5", "-3.5"],
    ["1\u00A0234", "1234"],
    ["1e999", ""],
    ["1,2,3", ""],
    ["--1", ""],
    ["0x10", ""],
    ["3-", ""],
  ])("%j gives %j", (text, normalised) => {
    expect(parseNumber(text)).toBe(normalised);
  });
});

describe("a shown number reads back as itself", () => {
  const values = [0, 7, -7, 1234.5, -1234.5, 0.25, -0.001, 3.1415926535, -987654321.125, 1e15, 1e-10];
  it.each(LANGUAGES.map((language) => [language.id, language.locale]))("%s (%s)", (_id, locale) => {
    for (const value of values) {
      const shown = formatNumber(value, locale);
      expect(Number(parseNumber(shown)), `${value} shown as ${JSON.stringify(shown)}`).toBe(value);
    }
  });
});
