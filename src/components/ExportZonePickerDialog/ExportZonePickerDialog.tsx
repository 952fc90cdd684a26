// "Seleziona zone da esportare": the zones of the schematic to print or export as PDF, those with
// cables chosen at first.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import type { Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { initialZoneChoice, zoneChoiceText, zonePickerRows } from "./zonePicker";

export interface ExportZonePickerDialogProps {
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly Zone[];
  onChoose(format: "print" | "pdf", zoneKeys: string[]): void;
  onClose(): void;
}

export function ExportZonePickerDialog({ devices, connections, zones, onChoose, onClose }: ExportZonePickerDialogProps) {
  const rows = useMemo(() => zonePickerRows(devices, connections, zones), [devices, connections, zones]);
  const [chosen, setChosen] = useState<readonly string[]>(() => initialZoneChoice(rows));
  const toggle = (key: string) => setChosen((was) => (was.includes(key) ? was.filter((entry) => entry !== key) : [...was, key]));
  // In the rows' order, whatever the order of clicks.
  const ordered = rows.filter((row) => chosen.includes(row.key)).map((row) => row.key);
  return (
    <div className="dialog-backdrop" onClick={onClose} onKeyDown={(event) => event.key === "Escape" && onClose()}>
      <div className="dialog export-zone-picker" role="dialog" aria-modal="true" aria-label={translate("Seleziona zone da esportare")} onClick={(event) => event.stopPropagation()}>
        <h2>{translate("Seleziona zone da esportare")}</h2>
        <p data-role="zone-choice-count">{zoneChoiceText(ordered.length, rows.length)}</p>
        <div className="export-zone-picker-actions">
          <button type="button" onClick={() => setChosen(rows.map((row) => row.key))}>
            {translate("Tutte")}
          </button>
          <button type="button" onClick={() => setChosen([])}>
            {translate("Nessuna")}
          </button>
        </div>
        <ul>
          {rows.map((row) => (
            <li key={row.key} className={row.hasCables ? undefined : "dimmed"} title={row.hasCables ? undefined : translate("Nessun cavo collegato a questa zona.")}>
              <label>
                <input type="checkbox" checked={chosen.includes(row.key)} onChange={() => toggle(row.key)} />
                {row.label}
              </label>
            </li>
          ))}
        </ul>
        <footer>
          <button type="button" disabled={ordered.length === 0} onClick={() => onChoose("print", ordered)}>
            {translate("🖨 Stampa")}
          </button>
          <button type="button" disabled={ordered.length === 0} onClick={() => onChoose("pdf", ordered)}>
            {translate("⬇ Esporta PDF")}
          </button>
        </footer>
      </div>
    </div>
  );
}
