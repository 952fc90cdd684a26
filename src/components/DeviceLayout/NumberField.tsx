// A numeric field of the CAD inspector: shows the value rounded to 2 decimals in the interface
// language's format; typing keeps a text of its own; leaving the field or Enter commits a finite
// number that differs from the shown one; Escape drops the edit.
import { useState, type KeyboardEvent } from "react";
import { formatNumber, parseNumber } from "../../i18n";

export interface NumberFieldProps {
  value: number | null;
  onCommit(value: number): void;
  disabled?: boolean;
  title?: string;
  label: string;
  testId?: string;
  placeholder?: string;
}

const round2 = (value: number) => Math.round(value * 100) / 100;

export function NumberField({ value, onCommit, disabled = false, title, label, testId, placeholder }: NumberFieldProps) {
  const [editing, setEditing] = useState<string | null>(null);
  const shown = value === null || !Number.isFinite(value) ? "" : formatNumber(round2(value));
  function commit(): void {
    if (editing === null) return;
    const parsed = parseNumber(editing);
    setEditing(null);
    if (parsed === "") return;
    const number = Number(parsed);
    if (Number.isFinite(number) && (value === null || number !== round2(value))) onCommit(number);
  }
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>): void {
    if (event.key === "Enter") commit();
    else if (event.key === "Escape") {
      event.stopPropagation();
      setEditing(null);
    }
  }
  return (
    <input
      className="cad-number"
      type="text"
      inputMode="decimal"
      aria-label={label}
      title={title}
      placeholder={placeholder}
      data-testid={testId}
      disabled={disabled}
      value={editing ?? shown}
      onChange={(event) => setEditing(event.target.value)}
      onBlur={commit}
      onKeyDown={onKeyDown}
    />
  );
}
