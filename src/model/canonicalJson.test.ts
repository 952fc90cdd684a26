import { describe, expect, it } from "vitest";
import { canonicalJson } from "./canonicalJson";

describe("canonical JSON", () => {
  it.each<[string, unknown, string]>([
    ["keys by code unit, nested", { b: 1, B: { z: 0, a: [2, undefined] }, a: "x" }, '{"B":{"a":[2,null],"z":0},"a":"x","b":1}'],
    ["number-like keys by code unit, not as numbers", { 10: "a", 9: "b", x: { 2: 0, 1: 0 } }, '{"10":"a","9":"b","x":{"1":0,"2":0}}'],
    ["undefined members dropped, functions as null", { gone: undefined, run: () => 1, list: [() => 1] }, '{"list":[null],"run":null}'],
    ["a value with its own JSON form", { at: new Date(Date.UTC(2026, 0, 2)) }, '{"at":"2026-01-02T00:00:00.000Z"}'],
    ["text above U+FFFF and quotes", { "é": "𝄞 \"q\"" }, '{"é":"𝄞 \\"q\\""}'],
    ["undefined alone", undefined, "null"],
  ])("%s", (_, value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });
});
