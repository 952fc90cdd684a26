// The dialogs of the commissioning, network and field views: a bottom sheet on phones (at most 92 %
// of the height), centred elsewhere (at most 85 %); Escape, a click outside and ✕ close them.
import { useEffect, useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { translate } from "../../i18n";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import "./commissioning.css";

export interface SheetProps {
  title: string;
  onClose(): void;
  children: ReactNode;
  footer?: ReactNode;
  role?: string;
}

export function Sheet({ title, onClose, children, footer, role }: SheetProps) {
  const titleId = useId();
  const phone = useMediaQuery(PHONE_QUERY);
  const close = useRef(onClose);
  useLayoutEffect(() => {
    close.current = onClose;
  });
  useEffect(() => {
    // After the confirmation dialog, which takes Escape first when it is open over the sheet.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      close.current();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
  return (
    <div className={phone ? "sheet-backdrop sheet-bottom" : "sheet-backdrop"} onClick={onClose}>
      <div className="sheet" role="dialog" aria-modal="true" aria-labelledby={titleId} data-role={role} onClick={(event) => event.stopPropagation()}>
        <header className="sheet-header">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="sheet-close" aria-label={translate("Chiudi")} title={translate("Chiudi")} onClick={onClose}>
            ✕
          </button>
        </header>
        <div className="sheet-body">{children}</div>
        {footer && <footer className="sheet-footer">{footer}</footer>}
      </div>
    </div>
  );
}
