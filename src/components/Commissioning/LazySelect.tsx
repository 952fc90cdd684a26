// A select that builds its options when it is first reached (pointer or focus): long lists show
// hundreds of them, each with a closed select that only ever shows its value.
import { useState, type SelectHTMLAttributes } from "react";

export interface LazySelectProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "value" | "children"> {
  value: string;
  options: readonly { value: string; label: string }[];
}

export function LazySelect({ value, options, onFocus, onPointerDown, ...rest }: LazySelectProps) {
  const [live, setLive] = useState(false);
  const shown = live ? options : options.filter((option) => option.value === value);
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
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
