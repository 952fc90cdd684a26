// The open project's cable schedule rows, built once per change of the lists they read.
import { getPortTypes } from "../../library/signalTypes";
import type { Floor, PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useFloors, usePhysicalCableTypes, useRacks, useZones } from "../../stores/hooks";
import { lastByIdentity } from "../Commissioning/lastByIdentity";
import { buildCableRows, type CableRow } from "./cableColumns";

const rowsOf = lastByIdentity(
  (devices: readonly Device[], connections: readonly Connection[], zones: readonly Zone[], racks: readonly Rack[], floors: readonly Floor[], physicalCableTypes: readonly PhysicalCableType[]) =>
    buildCableRows({ devices, connections, zones, racks, floors, physicalCableTypes, signalTypes: getPortTypes() }),
);

export function useCableRows(): CableRow[] {
  const { devices, connections } = useProject();
  return rowsOf(devices, connections, useZones(), useRacks(), useFloors(), usePhysicalCableTypes());
}
