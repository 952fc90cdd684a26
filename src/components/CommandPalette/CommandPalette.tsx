// The search window both palettes share: a field, the grouped rows the caller computes for the
// query, the keys, and the footer. It holds only the query and the active row.
import { useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { shownGroups, type PaletteAction, type PaletteGroup, type PaletteItem } from "./paletteModel";
import "./commandPalette.css";

export interface CommandPaletteProps {
  open: boolean;
  onClose(): void;
  /** Called with the trimmed query, only while the window is open. */
  getGroups(query: string): PaletteGroup[];
  placeholder?: string;
  footer?: ReactNode;
}

export function CommandPalette({ open, onClose, getGroups, placeholder, footer }: CommandPaletteProps) {
  if (!open) return null;
  return <PaletteWindow onClose={onClose} getGroups={getGroups} placeholder={placeholder ?? translate("Cerca…")} footer={footer} />;
}

interface PaletteWindowProps {
  onClose(): void;
  getGroups(query: string): PaletteGroup[];
  placeholder: string;
  footer?: ReactNode;
}

interface Row {
  group: PaletteGroup;
  item: PaletteItem;
  index: number;
}

function PaletteWindow({ onClose, getGroups, placeholder, footer }: PaletteWindowProps) {
  const [typed, setTyped] = useState("");
  // The rows follow a little behind the field, so typing stays responsive over big projects.
  const query = useDeferredValue(typed.trim());
  const groups = useMemo(() => shownGroups(getGroups(query)), [getGroups, query]);
  const rows = useMemo(() => {
    const list: Row[] = [];
    for (const group of groups) for (const item of group.items) list.push({ group, item, index: list.length });
    return list;
  }, [groups]);
  const [active, setActive] = useState({ query, index: 0 });
  // A new query starts again from the first row.
  const activeIndex = active.query === query ? Math.min(active.index, Math.max(0, rows.length - 1)) : 0;
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  useEffect(() => input.current?.focus(), []);
  useEffect(() => {
    list.current?.querySelector<HTMLElement>(`[data-row-index="${activeIndex}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [activeIndex, rows]);

  const run = (action: PaletteAction) => {
    if (action.keepOpen) {
      action.run();
      input.current?.focus();
      return;
    }
    onClose();
    action.run();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (rows.length === 0) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive({ query, index: Math.min(rows.length - 1, Math.max(0, activeIndex + step)) });
    } else if (event.key === "Enter" && event.target === input.current) {
      event.preventDefault();
      const action = rows[activeIndex]?.item.actions[0];
      if (action) run(action);
    }
  };

  let rowIndex = 0;
  return (
    <div className="palette-backdrop" data-role="command-palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="palette" role="dialog" aria-modal="true" aria-label={translate("Cerca e comandi")} data-role="command-palette" onKeyDown={onKeyDown}>
        <div className="palette-head">
          <input
            ref={input}
            className="palette-input"
            type="search"
            aria-label={translate("Cerca")}
            placeholder={placeholder}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            autoComplete="off"
            spellCheck={false}
          />
          <button type="button" className="palette-close" onClick={onClose}>
            {translate("Esc")}
          </button>
        </div>
        <div className="palette-results" ref={list} role="listbox" aria-label={translate("Risultati")} data-query={query}>
          {groups.length === 0 && (
            <p className="palette-empty" data-role="palette-empty">
              {query === "" ? translate("Scrivi per cercare.") : translate("Nessun risultato per “{0}”.", [query])}
            </p>
          )}
          {groups.map((group) => (
            <section key={group.key} className="palette-group" data-group={group.key} aria-label={group.label}>
              <h3 className="palette-group-title">
                {group.label}
                {group.note && <span className="palette-group-note"> — {group.note}</span>}
              </h3>
              {group.items.map((item) => {
                const index = rowIndex++;
                return (
                  <PaletteRow key={item.key} item={item} index={index} active={index === activeIndex} onHover={() => setActive({ query, index })} onRun={run} />
                );
              })}
            </section>
          ))}
        </div>
        <div className="palette-footer">
          <span>{translate("↑↓ scegli")}</span>
          <span>{translate("↵ apri")}</span>
          <span>{translate("Esc chiudi")}</span>
          {footer}
        </div>
      </div>
    </div>
  );
}

interface PaletteRowProps {
  item: PaletteItem;
  index: number;
  active: boolean;
  onHover(): void;
  onRun(action: PaletteAction): void;
}

function PaletteRow({ item, index, active, onHover, onRun }: PaletteRowProps) {
  const [first, ...others] = item.actions;
  return (
    <div
      className={`palette-row${active ? " active" : ""}${item.missing ? " missing" : ""}`}
      role="option"
      aria-selected={active}
      data-row-index={index}
      data-item={item.key}
      onMouseMove={active ? undefined : onHover}
      onClick={() => first && onRun(first)}
    >
      <div className="palette-row-text">
        <span className="palette-row-title">{item.missing ? <s>{item.title}</s> : item.title}</span>
        {item.missing && <span className="palette-row-missing">{translate("Non più presente")}</span>}
        {item.subtitle && <span className="palette-row-subtitle">{item.subtitle}</span>}
      </div>
      {item.badge && <span className="palette-row-badge">{item.badge}</span>}
      {others.length > 0 && (
        <span className="palette-row-actions">
          {others.map((action) => (
            <button
              key={action.label}
              type="button"
              tabIndex={-1}
              onClick={(event) => {
                event.stopPropagation();
                onRun(action);
              }}
            >
              {action.label}
            </button>
          ))}
        </span>
      )}
      {first && active && <span className="palette-row-enter">↵ {first.label}</span>}
      {item.favorite && (
        <button
          type="button"
          className={`palette-row-star${item.favorite.on ? " on" : ""}`}
          tabIndex={-1}
          data-role="palette-star"
          aria-pressed={item.favorite.on}
          title={item.favorite.on ? translate("Rimuovi dai preferiti") : translate("Aggiungi ai preferiti")}
          onClick={(event) => {
            event.stopPropagation();
            item.favorite!.toggle();
          }}
        >
          {item.favorite.on ? "★" : "☆"}
        </button>
      )}
    </div>
  );
}
