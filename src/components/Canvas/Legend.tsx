// The signal legend: every signal type of the project's ports, each toggling its cables.
import { useState } from "react";
import { translate } from "../../i18n";
import type { PortTypeTable } from "../../library/signalTypes";

// Collapsed or not, for the page's lifetime.
let collapsedForPage: boolean | null = null;

export interface LegendProps {
  types: readonly string[];
  hidden: readonly string[];
  signalTypes: PortTypeTable;
  phone: boolean;
  onToggle(type: string): void;
}

export function Legend({ types, hidden, signalTypes, phone, onToggle }: LegendProps) {
  const [collapsed, setCollapsed] = useState(() => collapsedForPage ?? phone);
  const collapse = (value: boolean) => {
    collapsedForPage = value;
    setCollapsed(value);
  };
  if (types.length === 0) return null;
  if (collapsed) {
    return (
      <button type="button" className="schematic-legend-open" data-role="legend" title={translate("Espandi legenda")} onClick={() => collapse(false)}>
        {translate("Legenda ▸")}
      </button>
    );
  }
  return (
    <div className="schematic-legend" data-role="legend" data-help-lifted="">
      <div className="schematic-legend-header">
        <span>{translate("Legenda segnali")}</span>
        <button type="button" title={translate("Riduci legenda")} aria-label={translate("Riduci legenda")} onClick={() => collapse(true)}>
          ▾
        </button>
      </div>
      <ul>
        {types.map((id) => {
          const type = signalTypes.get(id);
          const off = hidden.includes(id);
          return (
            <li key={id}>
              <button
                type="button"
                className={off ? "is-hidden" : undefined}
                title={off ? translate("Mostra i cavi di questo tipo") : translate("Nascondi i cavi di questo tipo")}
                onClick={() => onToggle(id)}
              >
                <span className="schematic-legend-bar" style={{ background: off ? "#94a3b8" : type.color }} />
                <span className="schematic-legend-label">{type.label}</span>
                <span className="schematic-legend-connector">· {type.connector}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
