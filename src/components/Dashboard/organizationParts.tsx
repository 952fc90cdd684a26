// Small pieces the organisation and client pages share: dates as the user prefers them, a modal
// card that Escape and its close button dismiss, and a message line.
import { useEffect, useId, type ReactNode } from "react";
import { translate } from "../../i18n";
import { formatDate, preferredDateFormat } from "../../utils/dateFormat";
import "./sections.css";
import "./organizations.css";

/** A stored time as a day in the user's date format (the local day); "" for none. */
export function shownDay(time: string | null | undefined): string {
  const at = time ? Date.parse(time) : NaN;
  if (Number.isNaN(at)) return "";
  const day = new Date(at);
  const iso = `${String(day.getFullYear()).padStart(4, "0")}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
  return formatDate(iso, preferredDateFormat());
}

export function Message({ text, ok = false }: { text: string | null; ok?: boolean }) {
  if (!text) return null;
  return (
    <p className={ok ? "form-ok" : "form-error"} role={ok ? "status" : "alert"}>
      {text}
    </p>
  );
}

export interface ModalProps {
  title: string;
  role: string;
  onClose(): void;
  children: ReactNode;
}

export function Modal({ title, role, onClose, children }: ModalProps) {
  const titleId = useId();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onClose]);
  return (
    <div className="modal-backdrop">
      <div className="modal-card org-modal" role="dialog" aria-modal="true" aria-labelledby={titleId} data-role={role}>
        <header className="org-modal-header">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="link" aria-label={translate("Chiudi")} onClick={onClose}>
            ✕
          </button>
        </header>
        {children}
      </div>
    </div>
  );
}
