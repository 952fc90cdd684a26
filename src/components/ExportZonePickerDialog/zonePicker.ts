// The zone picker's rows: every zone row, those with cables chosen at first and the others dimmed.
import { translatePlural } from "../../i18n";
import type { Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { visibleConnections, zoneRows } from "../../utils/zones";

export interface PickerRow {
  key: string;
  label: string;
  hasCables: boolean;
}

export function zonePickerRows(devices: readonly Device[], connections: readonly Connection[], zones: readonly Zone[]): PickerRow[] {
  return zoneRows(devices, zones).map((row) => ({ key: row.key, label: row.label, hasCables: visibleConnections(devices, connections, [row.key]).length > 0 }));
}

/** The keys chosen when the picker opens: the zones that have cables. */
export function initialZoneChoice(rows: readonly PickerRow[]): string[] {
  return rows.filter((row) => row.hasCables).map((row) => row.key);
}

/** "{0} di {n} zona selezionata" / "{0} di {n} zone selezionate", by the number of rows. */
export function zoneChoiceText(chosen: number, rows: number): string {
  return translatePlural(rows, "{0} di {n} zona selezionata", "{0} di {n} zone selezionate", [chosen]);
}
