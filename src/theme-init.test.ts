import { describe, expect, it } from "vitest";
import source from "../public/theme-init.js?raw";
import { applyTheme, readStoredTheme, storeTheme } from "./providers/theme";

// The root element's data-theme after a step, starting from none.
function rootTheme(step: (root: { setAttribute(n: string, v: string): void; removeAttribute(n: string): void }) => void) {
  const attributes = new Map<string, string>();
  step({
    setAttribute: (name, value) => attributes.set(name, value),
    removeAttribute: (name) => attributes.delete(name),
  });
  return attributes.get("data-theme") ?? null;
}

const throwing = () => {
  throw new DOMException("denied", "SecurityError");
};

// theme-init.js runs before any module and the theme provider takes over after it: both must
// read the stored choice the same way, or the page would change theme as it starts.
describe("the stored theme, before the first paint and in the theme provider", () => {
  it.each([
    ["dark keeps the default", () => "dark", null],
    ["light", () => "light", "light"],
    ["nothing stored", () => null, "light"],
    ["an unknown value", () => "Dark", "light"],
    ["storage that throws", throwing, "light"],
  ])("%s", (_name, read, expected) => {
    const early = rootTheme((documentElement) => {
      const window = { localStorage: { getItem: read } };
      // eslint-disable-next-line @typescript-eslint/no-implied-eval -- the classic script's own source, run with stand-in globals
      new Function("window", "document", source)(window, { documentElement });
    });
    expect(early).toBe(expected);
    expect(rootTheme((root) => applyTheme(readStoredTheme({ getItem: read }), root))).toBe(expected);
  });
});

describe("storeTheme", () => {
  it("keeps the choice, and ignores storage that refuses it", () => {
    const items = new Map<string, string>();
    storeTheme("dark", { setItem: (k, v) => void items.set(k, v) });
    expect(items.get("av-schematic-theme")).toBe("dark");
    expect(() => storeTheme("light", { setItem: throwing })).not.toThrow();
  });

  it("switching back to dark removes the attribute", () => {
    expect(rootTheme((root) => (applyTheme("light", root), applyTheme("dark", root)))).toBeNull();
  });
});
