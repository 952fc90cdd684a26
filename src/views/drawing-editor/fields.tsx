// Small inputs of the editors' property panels: numbers that clamp and ignore bad input, colours
// with an optional "none".
import { useState } from "react";
import { translate } from "../../i18n";
import { numberInput } from "./editorModel";

export interface NumberFieldProps {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  /** Digits shown. */
  digits?: number;
  onChange(value: number): void;
}

export function NumberField({ label, value, min = -Infinity, max = Infinity, step = 0.01, digits = 3, onChange }: NumberFieldProps) {
  const shown = Number.isFinite(value) ? String(Number(value.toFixed(digits))) : "";
  // What the user is typing, until the field loses the focus; the value otherwise.
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <label className="editor-field">
      <span>{label}</span>
      <input
        type="number"
        value={draft ?? shown}
        min={Number.isFinite(min) ? min : undefined}
        max={Number.isFinite(max) ? max : undefined}
        step={step}
        onChange={(event) => {
          setDraft(event.target.value);
          const next = numberInput(event.target.value, min, max);
          if (next !== null) onChange(next);
        }}
        onBlur={() => setDraft(null)}
      />
    </label>
  );
}

export interface ColorFieldProps {
  label: string;
  value: string | undefined;
  fallback: string;
  allowNone?: boolean;
  onChange(value: string): void;
}

const isNone = (value: string | undefined) => value === "none";

export function ColorField({ label, value, fallback, allowNone = true, onChange }: ColorFieldProps) {
  const none = isNone(value);
  const colour = !value || none ? fallback : value;
  return (
    <label className="editor-field editor-colour">
      <span>{label}</span>
      <input type="color" value={/^#[0-9a-f]{6}$/i.test(colour) ? colour : "#000000"} disabled={none} onChange={(event) => onChange(event.target.value)} />
      {allowNone && (
        <span className="editor-none">
          <input type="checkbox" checked={none} onChange={(event) => onChange(event.target.checked ? "none" : fallback)} />
          {translate("nessuno")}
        </span>
      )}
    </label>
  );
}
