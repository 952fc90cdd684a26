import { describe, expect, it } from "vitest";
import source from "../public/theme-init.js?raw";

function themeAfterInit(read: () => string | null): string | null {
  const attributes = new Map<string, string>();
  const document = {
    documentElement: { setAttribute: (name: string, value: string) => attributes.set(name, value) },
  };
  const window = { localStorage: { getItem: read } };
  new Function("window", "document", source)(window, document);
  return attributes.get("data-theme") ?? null;
}

describe("theme-init.js", () => {
  it.each([
    ["dark keeps the default", () => "dark", null],
    ["light", () => "light", "light"],
    ["nothing stored", () => null, "light"],
    ["an unknown value", () => "Dark", "light"],
    [
      "storage that throws",
      () => {
        throw new DOMException("denied", "SecurityError");
      },
      "light",
    ],
  ])("%s", (_name, read, expected) => {
    expect(themeAfterInit(read)).toBe(expected);
  });
});
