// Which I/O mapping pages a front-panel PDF holds: the switches of the scope, one page each
// titled with the switch and its zone, behind a cover and index pages when there are several.
import type { Zone } from "../model/catalogRecords";
import type { Device } from "../model/records";
import { resolvedDeviceZoneKey, zoneRows } from "../utils/zones";

export type FrontPanelScope = { kind: "all" } | { kind: "switch"; id: string } | { kind: "zone"; zone: string } | null;

export interface FrontPanelPagePlan {
  /** Cover and index pages in front (more than one switch), with this section title. */
  sectionTitle: string | null;
  pages: { deviceId: string; title: string }[];
}

export const IO_MAPPING_SECTION = "I/O Mapping";

/** `switches` in the project's order; the pages are numbered across the cover, index and switch pages by the caller. */
export function frontPanelPagePlan(switches: readonly Device[], scope: FrontPanelScope, zones: readonly Zone[]): FrontPanelPagePlan {
  const rows = zoneRows(switches, zones);
  const chosen = switches.filter((device) => {
    if (!scope || scope.kind === "all") return true;
    if (scope.kind === "switch") return device.id === scope.id;
    return resolvedDeviceZoneKey(device, zones) === scope.zone;
  });
  const pages = chosen.map((device) => {
    const key = resolvedDeviceZoneKey(device, zones);
    const row = rows.find((entry) => entry.key === key && (entry.id !== null || entry.name !== ""));
    return { deviceId: device.id, title: row ? `${device.label} — ${row.label}` : device.label };
  });
  return { sectionTitle: pages.length > 1 ? IO_MAPPING_SECTION : null, pages };
}
