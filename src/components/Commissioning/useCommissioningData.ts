// Derived commissioning data shared by every screen that shows it: built once per change of the
// lists it reads, whatever the number of components asking for it.
import { useMemo } from "react";
import type { Rack } from "../../model/catalogRecords";
import type { Connection, Device, IssueRecord } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useRacks, useZones } from "../../stores/hooks";
import { commissioningOverview, type CommissioningOverview, type LinkTargets } from "../../utils/commissioning/overview";
import { zoneRows, type ZoneRow } from "../../utils/zones";
import { lastByIdentity } from "./lastByIdentity";

const overviewOf = lastByIdentity((devices: readonly Device[], connections: readonly Connection[], issues: readonly IssueRecord[]) =>
  commissioningOverview({ devices, connections, issues }),
);

const zoneRowsOf = lastByIdentity((devices: readonly Device[], zones: ReturnType<typeof useZones>) => zoneRows(devices, zones));

export function useCommissioningOverview(): CommissioningOverview {
  const { devices, connections, issues } = useProject();
  return overviewOf(devices, connections, issues);
}

export function useZoneRows(): ZoneRow[] {
  const { devices } = useProject();
  return zoneRowsOf(devices, useZones());
}

/** What issue links and attachment parents resolve against. */
export function useLinkTargets(): LinkTargets {
  const { devices, connections, issues } = useProject();
  const racks: readonly Rack[] = useRacks();
  const rows = useZoneRows();
  return useMemo(() => ({ devices, connections, racks, zoneRows: rows, issues }), [devices, connections, racks, rows, issues]);
}

/** Devices by id, kept per device list. */
export const devicesById = lastByIdentity((devices: readonly Device[]) => {
  const map = new Map<string, Device>();
  for (const device of devices) if (!map.has(device.id)) map.set(device.id, device);
  return map;
});
