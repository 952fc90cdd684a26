// The theme toggle: a sun in dark mode, a moon in light mode, titled with the theme it switches to.
// The sign-in screen shows the symbol alone; the menus add the text unless they are collapsed.
import { translate } from "../i18n";
import { useTheme } from "../providers/ThemeProvider";

export interface ThemeToggleProps {
  className?: string;
  /** "Tema chiaro" / "Tema scuro" beside the symbol. */
  withText?: boolean;
}

export function ThemeToggle({ className = "theme-toggle", withText = false }: ThemeToggleProps) {
  const { theme, toggleTheme } = useTheme();
  const dark = theme === "dark";
  const title = translate("Passa al tema {0}", [dark ? translate("chiaro") : translate("scuro")]);
  return (
    <button type="button" className={className} data-role="theme-toggle" title={title} aria-label={title} onClick={toggleTheme}>
      <span aria-hidden="true">{dark ? "☀" : "☾"}</span>
      {withText && <span className="theme-toggle-text">{dark ? translate("Tema chiaro") : translate("Tema scuro")}</span>}
    </button>
  );
}
