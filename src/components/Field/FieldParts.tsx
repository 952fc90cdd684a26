// Pieces every field screen uses: rows that open a screen, values with a copy button, sections,
// and the button to the next piece of work.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import type { FieldRoute } from "../../goTo/fieldRoutes";
import { nextWorkItem } from "../../utils/field/screens";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { COMMISSIONING_STATES } from "../../utils/commissioning/vocabulary";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import type { FieldData } from "./useFieldData";

/** A row of a list: opens its screen on top of this one. */
export function FieldRow({ route, title, subtitle, side, role }: { route: FieldRoute; title: ReactNode; subtitle?: ReactNode; side?: ReactNode; role?: string }) {
  const { navigate } = useWorkspaceNavigation();
  return (
    <li>
      <button type="button" className="list-row touch field-row" data-role={role} onClick={() => navigate("push", route)}>
        <span className="list-row-main">
          <strong>{title}</strong>
          {subtitle !== undefined && subtitle !== "" && <span className="muted">{subtitle}</span>}
        </span>
        <span className="list-row-side">
          {side}
          <span className="chevron" aria-hidden="true">
            ›
          </span>
        </span>
      </button>
    </li>
  );
}

/** A link inside a screen to another object's screen. */
export function FieldLink({ route, children }: { route: FieldRoute; children: ReactNode }) {
  const { navigate } = useWorkspaceNavigation();
  return (
    <button type="button" className="link touch" onClick={() => navigate("push", route)}>
      {children}
    </button>
  );
}

export const COPIED_MS = 1200;

/** "Copia", and ✓ for 1200 ms once the clipboard took the text (never before). */
export function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    setCopied(true);
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return (
    <button type="button" className="touch copy" aria-label={translate("Copia")} title={translate("Copia")} data-copied={copied} onClick={() => void copy()}>
      {copied ? "✓" : translate("Copia")}
    </button>
  );
}

/** A value with its label, and a copy button when it has one. */
export function CopyValue({ label, value }: { label: string; value: string }) {
  if (value === "") return null;
  return (
    <div className="value-line">
      <span className="muted">{label}</span> <span className="mono">{value}</span> <CopyButton text={value} />
    </div>
  );
}

export function Section({ title, children, role }: { title: ReactNode; children: ReactNode; role?: string }) {
  return (
    <section className="section" data-role={role}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

/** The first piece of work of the working zone (or the project) that is not this object; it replaces the screen. */
export function NextWorkButton({ data, current }: { data: FieldData; current: { type: "device" | "connection"; id: string } }) {
  const { navigate } = useWorkspaceNavigation();
  const item = nextWorkItem(data.todo.items, current);
  if (!item) {
    return <p className="muted next-work">{translate("Nient'altro da fare") + (data.zone ? translate(" in questa zona.") : translate(" nel progetto."))}</p>;
  }
  const state = item.blocking ? translate("bloccato") : vocabularyEntry(COMMISSIONING_STATES, item.state).label.toLowerCase();
  const where = translate("Prossimo da fare") + (data.zone ? translate(" nella zona") : "");
  return (
    <button type="button" className="touch primary next-work" data-role="next-work" onClick={() => navigate("replace", { screen: item.type, id: item.id })}>
      <span className="next-work-where">{where}</span>
      <span>
        {item.type === "connection" ? translate("Cavo ") : ""}
        {item.title} · {state}
      </span>
    </button>
  );
}
