// "Completa collegamento": every free port of every other device that fits the origin port,
// searched by device and port, one click to connect.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import type { PortTypeTable } from "../../library/signalTypes";
import type { Device } from "../../model/records";
import { pickerRows, type JackRef, type PickerRow } from "../../utils/ioMapping";
import { WindowedRows } from "../WindowedRows";
import type { PortModel } from "./portModel";

export interface ConnectionPickerProps {
  origin: JackRef;
  devices: readonly Device[];
  model: PortModel;
  signalTypes: PortTypeTable;
  onPick(row: PickerRow): void;
  onClose(): void;
}

export function ConnectionPicker({ origin, devices, model, signalTypes, onPick, onClose }: ConnectionPickerProps) {
  const [query, setQuery] = useState("");
  const rows = useMemo(() => pickerRows(origin, devices, model.portsOf, model.used, query), [origin, devices, model, query]);
  const device = model.byId.get(origin.deviceId);
  const port = device ? model.portsOf(device).find((entry) => entry.id === origin.portId) : undefined;
  return (
    <div className="io-picker" data-role="io-picker">
      <h4>{translate("Completa collegamento")}</h4>
      <p className="muted">
        {translate("Da")} {device?.label ?? origin.deviceId} · {port?.label ?? origin.portId}
      </p>
      <input value={query} placeholder={translate("Cerca")} aria-label={translate("Cerca")} data-role="io-picker-search" onChange={(event) => setQuery(event.target.value)} autoFocus />
      {rows.length === 0 ? (
        <p className="muted">{translate("Nessuna porta libera compatibile trovata.")}</p>
      ) : (
        // Every free port of a large project: only the rows near the viewport are drawn.
        <table className="io-picker-list">
          <WindowedRows
            rows={rows}
            columns={1}
            rowHeightGuess={28}
            render={(row) => (
              <tr key={`${row.deviceId}:${row.portId}`}>
                <td>
                  <button type="button" data-role="io-picker-row" data-device-id={row.deviceId} data-port-id={row.portId} onClick={() => onPick(row)}>
                    <span className="io-dot" style={{ background: signalTypes.get(row.type)?.color ?? "#64748b" }} />
                    {row.deviceLabel} · {row.portLabel}
                  </button>
                </td>
              </tr>
            )}
          />
        </table>
      )}
      <button type="button" onClick={onClose}>
        {translate("Annulla")}
      </button>
    </div>
  );
}
