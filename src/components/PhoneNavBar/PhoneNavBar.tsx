// The phone's bottom bar: the field view, its search, the cables, commissioning, and "Altro" with a
// sheet of the other views, the library, the theme and the way out.
import { useEffect, useRef, useState } from "react";
import { viewLabel, type ViewId } from "../../goTo/views";
import { translate } from "../../i18n";
import { ThemeToggle } from "../ThemeToggle";
import { PHONE_BAR_VIEWS, phoneOtherViews, VIEW_GLYPHS } from "../NavSidebar/navItems";
import "./phoneNavBar.css";

export interface PhoneNavBarProps {
  view: ViewId;
  onViewChange(view: ViewId): void;
  onExit(): void;
  closing: boolean;
  showProposals: boolean;
  onOpenFieldSearch(): void;
  onOpenLibrary(): void;
}

export function PhoneNavBar({ view, onViewChange, onExit, closing, showProposals, onOpenFieldSearch, onOpenLibrary }: PhoneNavBarProps) {
  const [sheetOpen, setSheetOpen] = useState(false);
  const more = useRef<HTMLButtonElement>(null);
  const closeSheet = () => {
    setSheetOpen(false);
    more.current?.focus();
  };
  const barButton = (id: ViewId, label: string) => (
    <button type="button" data-view-id={id} aria-current={id === view ? "page" : undefined} className={id === view ? "current" : undefined} onClick={() => onViewChange(id)}>
      <span aria-hidden="true">{VIEW_GLYPHS[id]}</span>
      <span>{label}</span>
    </button>
  );
  const otherActive = !PHONE_BAR_VIEWS.includes(view);
  return (
    <>
      <nav className="phone-nav-bar" aria-label={translate("Navigazione")} data-role="phone-nav-bar">
        {barButton("field", translate("Campo"))}
        <button type="button" data-role="phone-field-search" onClick={onOpenFieldSearch}>
          <span aria-hidden="true">⌕</span>
          <span>{translate("Cerca")}</span>
        </button>
        {barButton("cableList", translate("Cavi"))}
        {barButton("commissioning", translate("Commissioning"))}
        <button type="button" ref={more} data-role="phone-more" aria-current={otherActive ? "page" : undefined} className={otherActive ? "current" : undefined} aria-expanded={sheetOpen} onClick={() => setSheetOpen(true)}>
          <span aria-hidden="true">⋯</span>
          <span>{translate("Altro")}</span>
        </button>
      </nav>
      {sheetOpen && (
        <OtherViewsSheet
          view={view}
          views={phoneOtherViews(showProposals)}
          onClose={closeSheet}
          onPick={(id) => {
            setSheetOpen(false);
            onViewChange(id);
          }}
          onLibrary={() => {
            setSheetOpen(false);
            onOpenLibrary();
          }}
          onExit={onExit}
          closing={closing}
        />
      )}
    </>
  );
}

interface OtherViewsSheetProps {
  view: ViewId;
  views: readonly ViewId[];
  onClose(): void;
  onPick(view: ViewId): void;
  onLibrary(): void;
  onExit(): void;
  closing: boolean;
}

function OtherViewsSheet({ view, views, onClose, onPick, onLibrary, onExit, closing }: OtherViewsSheetProps) {
  const sheet = useRef<HTMLDivElement>(null);
  useEffect(() => sheet.current?.querySelector<HTMLElement>("button")?.focus(), []);
  return (
    <div className="phone-sheet-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div
        ref={sheet}
        className="phone-sheet"
        role="dialog"
        aria-modal="true"
        aria-label={translate("Altre viste")}
        data-role="phone-other-views"
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.stopPropagation();
          onClose();
        }}
      >
        <div className="phone-sheet-head">
          <h2>{translate("Viste di progetto")}</h2>
          <button type="button" onClick={onClose}>
            {translate("Chiudi")}
          </button>
        </div>
        <ul>
          {views.map((id) => (
            <li key={id}>
              <button type="button" data-view-id={id} aria-current={id === view ? "page" : undefined} className={id === view ? "current" : undefined} onClick={() => onPick(id)}>
                <span aria-hidden="true">{VIEW_GLYPHS[id]}</span> {viewLabel(id)}
              </button>
            </li>
          ))}
        </ul>
        <div className="phone-sheet-foot">
          <button type="button" data-role="open-library" title={translate("Libreria dispositivi")} onClick={onLibrary}>
            {translate("Libreria")}
          </button>
          <ThemeToggle withText />
          <button type="button" data-role="nav-exit" onClick={onExit} disabled={closing}>
            {closing ? translate("Chiusura…") : translate("Progetti")}
          </button>
        </div>
      </div>
    </div>
  );
}
