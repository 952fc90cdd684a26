// What every field screen reads, derived once per change of the project (not per screen): devices
// by id, zone rows, the commissioning overview, the working zone's scope and its to-do list.
import { useMemo } from "react";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, useRacks, useZones } from "../../stores/hooks";
import type { CommissioningOverview, WorkItem } from "../../utils/commissioning/overview";
import { nextWork } from "../../utils/commissioning/overview";
import { commissioningScope, type CommissioningScope } from "../../utils/commissioning/progress";
import { racksInFloorOrder } from "../../utils/field/racks";
import type { Rack } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import type { ZoneRow } from "../../utils/zones";
import { devicesById, useCommissioningOverview, useZoneRows } from "../Commissioning/useCommissioningData";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";

export interface FieldData {
  devicesById: ReadonlyMap<string, Device>;
  zoneRows: readonly ZoneRow[];
  overview: CommissioningOverview;
  /** The working zone's row, or null for every zone (also when the key names no row any more). */
  zone: ZoneRow | null;
  scope: CommissioningScope;
  /** The to-do ranking of the scope, limited to 200. */
  todo: { items: WorkItem[]; total: number };
  /** Every rack in floor and zone order. */
  racksInOrder: Rack[];
}

export function useFieldData(): FieldData {
  const project = useProject();
  const { fieldZone } = useWorkspaceNavigation();
  const racks = useRacks();
  const zones = useZones();
  const floors = useFloors();
  const rows = useZoneRows();
  const overview = useCommissioningOverview();
  const zone = fieldZone === null ? null : (rows.find((row) => row.key === fieldZone) ?? null);
  const byId = devicesById(project.devices);
  const scope = useMemo(
    () => commissioningScope(zone ? zone.key : null, { devices: project.devices, connections: project.connections, racks, zones }),
    [zone, project.devices, project.connections, racks, zones],
  );
  const todo = useMemo(() => nextWork(overview, { devices: scope.devices, connections: scope.connections }, 200), [overview, scope]);
  const racksInOrder = useMemo(() => racksInFloorOrder(racks, rows, floors, zones), [racks, rows, floors, zones]);
  return useMemo(() => ({ devicesById: byId, zoneRows: rows, overview, zone, scope, todo, racksInOrder }), [byId, rows, overview, zone, scope, todo, racksInOrder]);
}
