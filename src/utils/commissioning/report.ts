// The printed commissioning report: the whole project's counts and chip rows, and the device table
// cut into pages. Only counts of the cables are printed, never their list.
import { translate, translatePlural } from "../../i18n";
import type { PhysicalCableType, Zone } from "../../model/catalogRecords";
import { storedText, type Connection, type Device } from "../../model/records";
import { installStatusCounts } from "../cableSegments";
import { resolveZoneKey, resolvedDeviceZoneKey } from "../zones";
import { stageValueCounts } from "./progress";
import { vocabularyEntry } from "./texts";
import { DEVICE_STATUSES } from "./vocabulary";

export const REPORT_DEVICES_PER_PAGE = 36;

export interface ReportChipRow {
  label: string;
  chips: string[];
}

export interface CommissioningReport {
  /** "{n} dispositivi · {n} cavi". */
  summary: string;
  chipRows: ReportChipRow[];
  /** Per page its rows: device, category, zone, commissioning status ("—" for an empty cell). */
  pages: string[][][];
}

export interface ReportInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly Zone[];
  physicalCableTypes: readonly PhysicalCableType[];
  categoryOf(device: Device): string;
}

const cell = (text: string) => (text.trim() === "" ? "—" : text);

export function commissioningReport(input: ReportInput): CommissioningReport {
  const { devices, connections, zones } = input;
  const total = translate("Totale {0}", [String(connections.length)]);
  const install = installStatusCounts(connections, input.physicalCableTypes);
  const chips = (counts: readonly { label: string; count: number }[]) => counts.map((count) => `${count.label} ${count.count}`);
  const chipRows: ReportChipRow[] = [
    { label: translate("Stato posa"), chips: [...chips(install.counts), total, translate("Installati {0}/{1}", [String(install.installedCount), String(install.total)])] },
    { label: translate("Terminazione"), chips: [...chips(stageValueCounts(connections, "terminationStatus")), total] },
    { label: translate("Test"), chips: [...chips(stageValueCounts(connections, "testStatus")), total] },
  ];
  const rows = devices.map((device) => {
    const status = storedText(device.commissioningStatus);
    return [
      cell(storedText(device.label)),
      cell(input.categoryOf(device)),
      cell(resolveZoneKey(resolvedDeviceZoneKey(device, zones), zones).name),
      cell(status === "" ? "" : vocabularyEntry(DEVICE_STATUSES, status).label),
    ];
  });
  const pages: string[][][] = [];
  for (let start = 0; start < rows.length; start += REPORT_DEVICES_PER_PAGE) pages.push(rows.slice(start, start + REPORT_DEVICES_PER_PAGE));
  if (pages.length === 0) pages.push([]);
  return {
    summary: `${translatePlural(devices.length, "{n} dispositivo", "{n} dispositivi")} · ${translatePlural(connections.length, "{n} cavo", "{n} cavi")}`,
    chipRows,
    pages,
  };
}
