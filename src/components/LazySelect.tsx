// A select that builds its options when it is first reached (pointer or focus): long lists and
// panels show hundreds of them, each in a closed select that only ever shows its value.
import { useState, type SelectHTMLAttributes } from "react";

export interface LazySelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface LazySelectProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "value" | "children"> {
  value: string;
  options: readonly LazySelectOption[];
}

/** What a closed select shows: the chosen option, else the one the browser would fall back to. */
function closedOptions(options: readonly LazySelectOption[], value: string): readonly LazySelectOption[] {
  const chosen = options.find((option) => option.value === value) ?? options.find((option) => !option.disabled);
  return chosen ? [chosen] : [];
}

export function LazySelect({ value, options, onFocus, onPointerDown, ...rest }: LazySelectProps) {
  const [live, setLive] = useState(false);
  const shown = live ? options : closedOptions(options, value);
  return (
    <select
      {...rest}
      value={value}
      onFocus={(event) => {
        setLive(true);
        onFocus?.(event);
      }}
      onPointerDown={(event) => {
        setLive(true);
        onPointerDown?.(event);
      }}
    >
      {shown.map((option) => (
        <option key={option.value} value={option.value} disabled={option.disabled}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
