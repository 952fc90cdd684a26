// Who has the open cloud project open: a count in the toolbar's sync slot that opens the list.
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import { useOptionalAuth } from "../../providers/AuthProvider";
import { useRealtimeState } from "../../sync/realtimeSession";
import { presenceRows, presenceRowText } from "./presenceModel";
import "./presence.css";

function UsersIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <circle cx="9" cy="8" r="3.5" />
      <path d="M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6" />
      <circle cx="17" cy="9" r="2.5" />
      <path d="M16.5 14c2.9 0 5 1.9 5 5" />
    </svg>
  );
}

export function PresenceList() {
  const { presenceSessions } = useRealtimeState();
  const selfUserId = useOptionalAuth()?.user?.id ?? null;
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent) => {
      if (root.current && event.target instanceof Node && !root.current.contains(event.target)) setOpen(false);
    };
    document.addEventListener("pointerdown", outside);
    return () => document.removeEventListener("pointerdown", outside);
  }, [open]);

  if (presenceSessions.length === 0) return null;
  const count = String(presenceSessions.length);
  return (
    <div className="presence" ref={root} data-role="presence">
      <button type="button" className="presence-button" data-role="presence-button" title={translate("{0} online", [count])} aria-expanded={open} onClick={() => setOpen((value) => !value)}>
        <UsersIcon />
        <span>{translate("{0} online", [count])}</span>
      </button>
      {open && (
        <ul className="presence-list" data-role="presence-list">
          {presenceRows(presenceSessions, selfUserId).map((row) => (
            <li key={row.key} data-role="presence-row">
              <span className="presence-who">{presenceRowText(row)}</span>
              <span className="presence-role">{row.role}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
