// A text field that writes on Enter or when it loses focus: the typed text goes to `onCommit`,
// and the field then shows the stored value again (so a refused value puts the old one back).
// Escape drops what was typed; the arrow keys step within the bounds.
import { useRef, useState, type KeyboardEvent } from "react";
import { formatNumber, parseNumber } from "../../i18n";
import { stepValue } from "../../library/typeFieldRules";

export interface CommitFieldProps {
  value: number | string | undefined;
  onCommit(text: string): void;
  step?: { step: number; min: number; max: number };
  label?: string;
  title?: string;
  placeholder?: string;
  role?: string;
  disabled?: boolean;
}

export function CommitField({ value, onCommit, step, label, title, placeholder, role, disabled }: CommitFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const skipBlur = useRef(false);
  const shown = typeof value === "number" ? formatNumber(value) : (value ?? "");
  const commit = () => {
    if (draft !== null) onCommit(draft);
    setDraft(null);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      commit();
    } else if (event.key === "Escape") {
      skipBlur.current = true;
      setDraft(null);
      event.currentTarget.blur();
    } else if (step && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
      event.preventDefault();
      const typed = parseNumber(draft ?? shown);
      const base = typed === "" ? step.min : Number(typed);
      onCommit(String(stepValue(base, event.key === "ArrowUp" ? 1 : -1, step.step, step.min, step.max)));
      setDraft(null);
    }
  };
  return (
    <input
      type="text"
      inputMode={step ? "decimal" : undefined}
      aria-label={label}
      title={title}
      placeholder={placeholder}
      data-role={role}
      disabled={disabled}
      value={draft ?? shown}
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => {
        if (skipBlur.current) {
          skipBlur.current = false;
          setDraft(null);
          return;
        }
        commit();
      }}
    />
  );
}
