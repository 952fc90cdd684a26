// The sidebar tabs' "+ Aggiungi" row: a name typed, then Enter or the button.
import { translate } from "../../i18n";

export function NewNameField({ placeholder, value, onChange, onAdd }: { placeholder: string; value: string; onChange(value: string): void; onAdd(): void }) {
  return (
    <div className="zones-new">
      <input
        type="text"
        placeholder={placeholder}
        aria-label={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") onAdd();
        }}
      />
      <button type="button" onClick={onAdd}>
        {translate("+ Aggiungi")}
      </button>
    </div>
  );
}
