// A day typed in the interface language's date order, or picked from the calendar; the value is
// the ISO date, empty for none. A text that is no date stays in the field and filters nothing.
import { useState } from "react";
import { translate } from "../../i18n";
import { dateInputDisplay, parseTypedDate } from "../../utils/dateFormat";

interface Props {
  label: string;
  value: string;
  onChange(value: string): void;
}

export function DayField({ label, value, onChange }: Props) {
  const [text, setText] = useState(() => dateInputDisplay(value));
  const parsed = parseTypedDate(text);
  return (
    <span className="day-field">
      <input
        type="text"
        aria-label={label}
        placeholder={label}
        value={text}
        aria-invalid={parsed === null}
        size={11}
        onChange={(event) => {
          setText(event.target.value);
          onChange(parseTypedDate(event.target.value) ?? "");
        }}
      />
      <input
        type="date"
        aria-label={translate("Scegli dal calendario")}
        className="day-field-picker"
        value={parsed ?? ""}
        onChange={(event) => {
          setText(dateInputDisplay(event.target.value));
          onChange(event.target.value);
        }}
      />
    </span>
  );
}
