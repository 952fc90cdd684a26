// The open project's navigation: on the desktop the side bar (the way out, the search, the views
// by group, the library and the theme), on phones the bottom bar with its sheet of other views.
import { useState } from "react";
import { useInlineFileMoveProgress } from "../../drawingCloud/inlineFileMove";
import { viewLabel, type ViewId } from "../../goTo/views";
import { translate } from "../../i18n";
import { ThemeToggle } from "../ThemeToggle";
import { PhoneNavBar } from "../PhoneNavBar/PhoneNavBar";
import { navGroups, readNavCollapsed, VIEW_GLYPHS, writeNavCollapsed } from "./navItems";
import "./navSidebar.css";

export interface NavSidebarProps {
  view: ViewId;
  onViewChange(view: ViewId): void;
  /** Leaves the project; the workspace hands the current document to the final save. */
  onExit(): void;
  closing: boolean;
  phone: boolean;
  /** Whether the project has the proposals view. */
  showProposals: boolean;
  onOpenFieldSearch(): void;
  onOpenPalette(): void;
  onOpenLibrary(): void;
  /** The palette's key as this platform writes it ("⌘K", "Ctrl+K"). */
  shortcutLabel: string;
  /** The application's version; null while unknown. */
  version: string | null;
}

export function NavSidebar(props: NavSidebarProps) {
  if (props.phone) return <PhoneNavBar {...props} />;
  return <DesktopNav {...props} />;
}

function DesktopNav({ view, onViewChange, onExit, closing, showProposals, onOpenPalette, onOpenLibrary, shortcutLabel: shortcut, version }: NavSidebarProps) {
  const [collapsed, setCollapsed] = useState(() => readNavCollapsed());
  const optimisation = useInlineFileMoveProgress();
  const toggle = () => {
    writeNavCollapsed(!collapsed);
    setCollapsed(!collapsed);
  };
  return (
    <nav className={`nav-sidebar${collapsed ? " collapsed" : ""}`} aria-label={translate("Viste del progetto")} data-role="nav-sidebar" data-collapsed={collapsed}>
      <div className="nav-sidebar-head">
        <img src="/zunta-icon.png" alt="" width={24} height={24} />
        {!collapsed && (
          <span className="nav-sidebar-product">
            Zunta {version !== null && <span className="nav-sidebar-version">v{version}</span>}
          </span>
        )}
        <button type="button" className="nav-sidebar-collapse" data-role="nav-collapse" onClick={toggle} title={collapsed ? translate("Espandi il menu") : translate("Riduci il menu")}>
          <span aria-hidden="true">{collapsed ? "»" : "«"}</span>
          <span className="visually-hidden">{collapsed ? translate("Espandi il menu") : translate("Riduci il menu")}</span>
        </button>
      </div>
      <button type="button" className="nav-sidebar-item" data-role="nav-exit" onClick={onExit} disabled={closing} title={translate("Progetti")}>
        <span className="nav-glyph" aria-hidden="true" data-glyph="←" />
        <span className={collapsed ? "visually-hidden" : undefined}>{closing ? translate("Chiusura…") : translate("Progetti")}</span>
      </button>
      <button type="button" className="nav-sidebar-item" data-role="open-command-palette" onClick={onOpenPalette} title={translate("Cerca e vai a… ({0})", [shortcut])}>
        <span className="nav-glyph" aria-hidden="true" data-glyph="⌕" />
        {!collapsed && (
          <span>
            {translate("Cerca")} <kbd>{shortcut}</kbd>
          </span>
        )}
      </button>
      {optimisation.status === "running" && (
        <p className="nav-sidebar-optimisation" role="status">
          {translate("Ottimizzazione file del progetto… {0}/{1}", [String(optimisation.current), String(optimisation.total)])}
        </p>
      )}
      <div className="nav-sidebar-items">
        {navGroups(showProposals).map((group) => (
          <div key={group.title ?? "top"} className="nav-sidebar-group">
            {/* i18n-marked: the titles of navGroups */}
            {group.title !== null && !collapsed && <h3 className="nav-sidebar-group-title">{translate(group.title)}</h3>}
            {group.views.map((id) => (
              <button
                key={id}
                type="button"
                className={`nav-sidebar-item${id === view ? " current" : ""}`}
                data-view-id={id}
                aria-current={id === view ? "page" : undefined}
                title={viewLabel(id)}
                onClick={() => onViewChange(id)}
              >
                <span className="nav-glyph" aria-hidden="true" data-glyph={VIEW_GLYPHS[id]} />
                <span className={collapsed ? "visually-hidden" : undefined}>{viewLabel(id)}</span>
              </button>
            ))}
          </div>
        ))}
      </div>
      <div className="nav-sidebar-foot">
        <button type="button" className="nav-sidebar-item" data-role="open-library" title={translate("Libreria dispositivi")} onClick={onOpenLibrary}>
          <span className="nav-glyph" aria-hidden="true" data-glyph="▣" />
          <span className={collapsed ? "visually-hidden" : undefined}>{translate("Libreria")}</span>
        </button>
        <ThemeToggle className="nav-sidebar-item theme-toggle" withText={!collapsed} />
      </div>
    </nav>
  );
}
