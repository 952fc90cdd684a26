// The "Testi" control of the views that print: a toolbar or rail button that opens a popover with
// each text role's size and colour. Values are the project's (the title block's `typography`), so
// every edit goes through `setTitleBlock` and applies to screen, print and PDF alike.
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { currentLocale, formatNumber, parseNumber, translate } from "../../i18n";
import { useProject } from "../../provider/ProjectProvider";
import { useViewTypography } from "../../provider/useViewTypography";
import {
  AUTOMATIC_TEXT_COLOR,
  isTypographyAtDefault,
  resetViewTypography,
  setRoleTypography,
  typographyView,
  type ResolvedTextRole,
  type TextRole,
  type Typography,
  type TypographyPatch,
  type TypographyViewKey,
  type TypographyView,
} from "../../utils/viewTypography";
import { popoverPlacement } from "./popoverPlacement";
import "./viewTextSettings.css";

export interface ViewTextSettingsProps {
  viewKey: TypographyViewKey;
  /** A small labelled button in a toolbar, or an icon button in a tool rail. */
  variant: "toolbar" | "rail";
}

function viewLabel(view: TypographyView): string {
  // i18n-marked: the view labels of TYPOGRAPHY_VIEWS (Device Layout is never translated)
  return view.translated ? translate(view.label) : view.label;
}

function TextSizeIcon() {
  return (
    <svg className="text-settings-icon" viewBox="0 0 20 20" width="16" height="16" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round">
      <path d="M2.5 4.5h9M7 4.5v11" />
      <path d="M11.5 9.5h6M14.5 9.5v6" />
    </svg>
  );
}

/** The edits of one view's roles, stored through the provider. */
function useTypographyEdits(viewKey: TypographyViewKey) {
  const project = useProject();
  const current = project.titleBlock.typography;
  const store = (next: Typography | undefined) => {
    if (next !== current) project.setTitleBlock({ typography: next });
  };
  return {
    canEdit: project.canEdit,
    set: (roleKey: string, patch: TypographyPatch) => store(setRoleTypography(current, viewKey, roleKey, patch)),
    reset: () => store(resetViewTypography(current, viewKey)),
  };
}

export function ViewTextSettings({ viewKey, variant }: ViewTextSettingsProps) {
  const view = typographyView(viewKey)!;
  const resolved = useViewTypography(viewKey);
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const popoverId = useId();

  const close = (refocus: boolean) => {
    // A field being edited commits on blur, before the popover goes.
    const active = document.activeElement;
    if (active instanceof HTMLElement && popover.current?.contains(active)) active.blur();
    setOpen(false);
    if (refocus) button.current?.focus();
  };

  // Placed on the element itself before the first paint (the stylesheet keeps it hidden until then).
  useLayoutEffect(() => {
    if (!open) return undefined;
    const place = () => {
      const element = popover.current;
      if (!button.current || !element) return;
      const anchor = button.current.getBoundingClientRect();
      const size = element.getBoundingClientRect();
      const { left, top } = popoverPlacement(
        { left: anchor.left, top: anchor.top, width: anchor.width, height: anchor.height },
        { width: size.width, height: size.height },
        { width: window.innerWidth, height: window.innerHeight },
        variant === "rail" ? "left" : "below",
      );
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
      element.style.visibility = "visible";
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open, variant]);

  useEffect(() => {
    if (!open) return undefined;
    const onPointerDown = (event: PointerEvent) => {
      if (event.target instanceof Node && wrapper.current?.contains(event.target)) return;
      close(false);
    };
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      close(true);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      document.removeEventListener("keydown", onKeyDown);
    };
  });

  const title = translate("Testi — dimensione e colore ({0})", [viewLabel(view)]);
  const highlighted = open || !isTypographyAtDefault(resolved);
  return (
    <div className={`text-settings text-settings-${variant}`} ref={wrapper} data-role="text-settings" data-view={viewKey}>
      <button
        ref={button}
        type="button"
        className={highlighted ? "text-settings-button is-highlighted" : "text-settings-button"}
        data-role="text-settings-button"
        data-highlighted={highlighted}
        title={title}
        aria-label={variant === "rail" ? title : undefined}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={open ? popoverId : undefined}
        onClick={() => (open ? close(false) : setOpen(true))}
      >
        <TextSizeIcon />
        {variant === "toolbar" && <span>{translate("Testi")}</span>}
      </button>
      {open && (
        <div ref={popover} id={popoverId} className="text-settings-popover" role="dialog" aria-label={translate("Testi")} data-placement={variant === "rail" ? "left" : "below"}>
          <ViewTextSettingsPanel viewKey={viewKey} />
        </div>
      )}
    </div>
  );
}

/** The popover's content: one block per role in table order, then the footer. */
export function ViewTextSettingsPanel({ viewKey }: { viewKey: TypographyViewKey }) {
  const view = typographyView(viewKey)!;
  const resolved = useViewTypography(viewKey);
  const edits = useTypographyEdits(viewKey);
  return (
    <div className="text-settings-panel" data-role="text-settings-panel">
      <h3 className="text-settings-title">{translate("Testi")}</h3>
      <div className="text-settings-roles">
        {view.roles.map((role) => (
          <RoleBlock
            key={role.key}
            role={role}
            value={resolved[role.key]!}
            disabled={!edits.canEdit}
            onChange={(patch) => edits.set(role.key, patch)}
          />
        ))}
      </div>
      <footer className="text-settings-footer">
        <span>{translate("Vale per la vista, la stampa e il PDF.")}</span>
        <button type="button" data-role="text-settings-reset-all" disabled={!edits.canEdit || isTypographyAtDefault(resolved)} onClick={edits.reset}>
          {translate("Ripristina tutto")}
        </button>
      </footer>
    </div>
  );
}

interface RoleBlockProps {
  role: TextRole;
  value: ResolvedTextRole;
  disabled: boolean;
  onChange(patch: TypographyPatch): void;
}

function RoleBlock({ role, value, disabled, onChange }: RoleBlockProps) {
  // i18n-marked: the role labels of TYPOGRAPHY_VIEWS
  const label = translate(role.label);
  // i18n-marked: the role hints of TYPOGRAPHY_VIEWS
  const hint = role.hint === null ? undefined : translate(role.hint);
  const fieldId = useId();
  return (
    <div className="text-settings-role" data-role="text-role" data-text-role={role.key} data-default={value.isDefault}>
      <div className="text-settings-role-head">
        <label className="text-settings-role-label" htmlFor={fieldId} title={hint}>
          {label}
        </label>
        <button
          type="button"
          className="text-settings-role-reset"
          data-role="text-role-reset"
          title={translate("Ripristina {0} ({1}px, colore automatico)", [label.toLocaleLowerCase(currentLocale), formatNumber(role.defaultSize)])}
          disabled={disabled || value.isDefault}
          onClick={() => onChange({ size: null, color: null })}
        >
          ↺
        </button>
      </div>
      <div className="text-settings-role-values">
        <SizeField id={fieldId} role={role} size={value.size} disabled={disabled} onApply={(size) => onChange({ size })} />
        <span className="text-settings-unit">px</span>
        <input
          type="color"
          className="text-settings-color"
          data-role="text-role-color"
          value={value.color ?? AUTOMATIC_TEXT_COLOR}
          title={translate("Colore del testo (uguale a schermo, in stampa e nel PDF)")}
          disabled={disabled}
          onChange={(event) => onChange({ color: event.target.value })}
        />
        {value.color === null ? (
          <span className="text-settings-auto" data-role="text-role-auto" title={translate("Colore automatico: segue il tema a schermo e resta leggibile in stampa")}>
            {translate("Auto")}
          </span>
        ) : (
          <button
            type="button"
            className="text-settings-auto"
            data-role="text-role-auto"
            title={translate("Torna al colore automatico")}
            disabled={disabled}
            onClick={() => onChange({ color: null })}
          >
            {translate("Auto")}
          </button>
        )}
      </div>
    </div>
  );
}

interface SizeFieldProps {
  id: string;
  role: TextRole;
  size: number;
  disabled: boolean;
  onApply(size: string | number | null): void;
}

// A text field with a decimal keypad rather than a number input: Chromium's number input drops a
// typed comma ("9,3" reads as 93), and the interface language may write decimals with one. While
// focused it keeps the typed text; the stored size shows otherwise.
function SizeField({ id, role, size, disabled, onApply }: SizeFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const skipCommit = useRef(false);

  const commit = () => {
    if (draft !== null && draft.trim() !== "") onApply(parseNumber(draft));
    setDraft(null);
  };
  const step = (direction: 1 | -1) => {
    onApply(Math.min(role.max, Math.max(role.min, size + direction * 0.5)));
    setDraft(null);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      step(event.key === "ArrowUp" ? 1 : -1);
    } else if (event.key === "Escape") {
      // The popover closes; what was typed is dropped, not applied.
      skipCommit.current = true;
      setDraft(null);
    }
  };

  return (
    <input
      id={id}
      type="text"
      inputMode="decimal"
      role="spinbutton"
      className="text-settings-size"
      data-role="text-role-size"
      aria-valuemin={role.min}
      aria-valuemax={role.max}
      aria-valuenow={size}
      title={translate("Dimensione in px ({0}–{1}, predefinita {2})", [formatNumber(role.min), formatNumber(role.max), formatNumber(role.defaultSize)])}
      disabled={disabled}
      value={draft ?? formatNumber(size)}
      onFocus={() => {
        skipCommit.current = false;
        setDraft(formatNumber(size));
      }}
      onChange={(event) => {
        const text = event.target.value;
        setDraft(text);
        // A value already within the limits applies while typing; the rest waits for Enter or blur.
        const typed = parseNumber(text);
        const number = typed === "" ? NaN : Number(typed);
        if (number >= role.min && number <= role.max) onApply(number);
      }}
      onKeyDown={onKeyDown}
      onBlur={() => {
        if (skipCommit.current) setDraft(null);
        else commit();
        skipCommit.current = false;
      }}
    />
  );
}
