// The page's colour theme. public/theme-init.js applies the stored one before the first paint with
// the same rule (it cannot import this module: it runs before any).
import { pageLocalStorage } from "../platform/pageValues";

export type Theme = "dark" | "light";

export const THEME_STORAGE_KEY = "av-schematic-theme";

export function isTheme(value: unknown): value is Theme {
  return value === "dark" || value === "light";
}

/** Only "dark" gives the dark theme; anything else, or unreadable storage, is light. */
export function readStoredTheme(storage: Pick<Storage, "getItem"> | null = pageLocalStorage()): Theme {
  try {
    return storage?.getItem(THEME_STORAGE_KEY) === "dark" ? "dark" : "light";
  } catch {
    return "light";
  }
}

export function storeTheme(theme: Theme, storage: Pick<Storage, "setItem"> | null = pageLocalStorage()): void {
  try {
    storage?.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // The choice then lasts for this page only.
  }
}

/** The stylesheet's default is dark; light is an attribute on the root element. */
export function applyTheme(theme: Theme, root: Pick<Element, "setAttribute" | "removeAttribute">): void {
  if (theme === "light") root.setAttribute("data-theme", "light");
  else root.removeAttribute("data-theme");
}
