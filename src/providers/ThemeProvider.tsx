import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { applyTheme, isTheme, readStoredTheme, storeTheme, type Theme } from "./theme";

export interface ThemeControls {
  theme: Theme;
  /** Anything but "dark" or "light" is ignored. */
  setTheme(theme: Theme): void;
  toggleTheme(): void;
}

const ThemeContext = createContext<ThemeControls | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setCurrent] = useState<Theme>(() => readStoredTheme());

  useLayoutEffect(() => applyTheme(theme, document.documentElement), [theme]);

  const setTheme = useCallback((next: Theme) => {
    if (!isTheme(next)) return;
    storeTheme(next);
    setCurrent(next);
  }, []);
  const toggleTheme = useCallback(() => setTheme(theme === "dark" ? "light" : "dark"), [setTheme, theme]);
  const controls = useMemo(() => ({ theme, setTheme, toggleTheme }), [theme, setTheme, toggleTheme]);

  return <ThemeContext.Provider value={controls}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeControls {
  const controls = useContext(ThemeContext);
  if (!controls) throw new Error("useTheme must be used within a ThemeProvider");
  return controls;
}
