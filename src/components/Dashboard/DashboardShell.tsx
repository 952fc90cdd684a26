// The dashboard's frame: the section menu (collapsible, icons only when collapsed, the theme toggle
// at its foot), the top bar (search, update button, account menu) and the section's content.
import { useEffect, useState, type ReactNode } from "react";
import { renderIcon } from "../../deviceRenderer/iconSvg";
import { translate } from "../../i18n";
import { pageValue } from "../../platform/pageValues";
import { svgToReact } from "../svgToReact";
import { ThemeToggle } from "../ThemeToggle";
import { useMediaQuery } from "../useMediaQuery";
import { initialMenuCollapsed, MENU_GROUPS, NARROW_SCREEN_QUERY, NAV_COLLAPSED_KEY, storedMenuCollapsed, type DashboardSection } from "./dashboardRules";
import "./dashboardShell.css";

export interface DashboardShellProps {
  section: DashboardSection;
  /** The sections this build allows. */
  sections: ReadonlySet<string>;
  onSelect(section: DashboardSection): void;
  version: string | null;
  /** The search button's shortcut label ("⌘K" or "Ctrl+K"). */
  shortcut: string;
  onSearch(): void;
  /** The update button and the new-features dialog. */
  updates: ReactNode;
  accountMenu: ReactNode;
  /** Below the content: notices, the help slot. */
  below?: ReactNode;
  children: ReactNode;
}

const readStored = () => pageValue(() => globalThis.localStorage.getItem(NAV_COLLAPSED_KEY));

function useMenuCollapsed(): [boolean, () => void] {
  const narrow = useMediaQuery(NARROW_SCREEN_QUERY);
  const [collapsed, setCollapsed] = useState(() => initialMenuCollapsed(readStored(), narrow));
  // A change of screen size starts again from the rule; a toggle on a narrow screen lasts until then.
  const [seenNarrow, setSeenNarrow] = useState(narrow);
  if (seenNarrow !== narrow) {
    setSeenNarrow(narrow);
    setCollapsed(initialMenuCollapsed(readStored(), narrow));
  }
  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    const stored = storedMenuCollapsed(next, narrow);
    if (stored !== null) {
      try {
        globalThis.localStorage.setItem(NAV_COLLAPSED_KEY, stored);
      } catch {
        // Refused storage: the menu stays as toggled for this page.
      }
    }
  };
  return [collapsed, toggle];
}

function Icon({ name }: { name: string }) {
  const icon = renderIcon(name, 18);
  return icon ? <span className="dashboard-nav-icon">{svgToReact(icon)}</span> : null;
}

export function DashboardShell({ section, sections, onSelect, version, shortcut, onSearch, updates, accountMenu, below, children }: DashboardShellProps) {
  const [collapsed, toggle] = useMenuCollapsed();
  useEffect(() => {
    document.documentElement.dataset.dashboardNav = collapsed ? "collapsed" : "expanded";
    return () => {
      delete document.documentElement.dataset.dashboardNav;
    };
  }, [collapsed]);
  const collapseLabel = collapsed ? translate("Espandi il menu") : translate("Riduci il menu");
  return (
    <div className={collapsed ? "dashboard-shell collapsed" : "dashboard-shell"} data-role="dashboard" data-section={section}>
      <nav className="dashboard-nav" aria-label={translate("Sezioni")} data-role="dashboard-nav" data-collapsed={collapsed ? "true" : "false"}>
        <div className="dashboard-nav-brand">
          <img src="/zunta-icon.png" alt="" width={28} height={28} />
          {!collapsed && (
            <>
              <strong>Zunta</strong>
              {version && <span className="dashboard-version">v{version}</span>}
            </>
          )}
        </div>
        <button type="button" className="dashboard-nav-collapse" data-role="nav-collapse" title={collapseLabel} aria-label={collapseLabel} onClick={toggle}>
          {collapsed ? "»" : "«"}
        </button>
        {MENU_GROUPS.map((group) => {
          const shown = group.sections.filter((entry) => sections.has(entry.id));
          if (shown.length === 0) return null;
          return (
            <div className="dashboard-nav-group" key={group.label ?? ""} data-group={group.label ?? ""}>
              {group.label !== null && !collapsed && (
                <span className="dashboard-nav-group-label">
                  {
                    // i18n-marked: the group labels of MENU_GROUPS
                    translate(group.label)
                  }
                </span>
              )}
              {shown.map((entry) => {
                // i18n-marked: the section labels of MENU_GROUPS
                const label = translate(entry.label);
                return (
                  <button
                    key={entry.id}
                    type="button"
                    className="dashboard-nav-item"
                    data-section={entry.id}
                    data-role={`open-${entry.id}`}
                    aria-current={entry.id === section ? "page" : undefined}
                    title={collapsed ? label : undefined}
                    aria-label={collapsed ? label : undefined}
                    onClick={() => onSelect(entry.id)}
                  >
                    <Icon name={entry.icon} />
                    {!collapsed && <span>{label}</span>}
                  </button>
                );
              })}
            </div>
          );
        })}
        <div className="dashboard-nav-foot">
          <ThemeToggle withText={!collapsed} />
        </div>
      </nav>
      <div className="dashboard-main">
        <header className="dashboard-top">
          <button
            type="button"
            className="dashboard-search"
            data-role="dashboard-search"
            title={translate("Cerca progetti, organizzazioni, clienti… ({0})", [shortcut])}
            onClick={onSearch}
          >
            {translate("Cerca")} <kbd>{shortcut}</kbd>
          </button>
          <div className="dashboard-top-actions">
            {updates}
            {accountMenu}
          </div>
        </header>
        <main className="dashboard-content">{children}</main>
        {below}
      </div>
    </div>
  );
}
