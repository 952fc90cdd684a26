// The open project's cable schedule rows. A cable's rows are built again only when that cable
// changed (a new record): an edit on one cable of thousands rebuilds its rows alone. Anything else
// the rows read (devices, zones, racks, floors, cable and signal types, the floor plans behind the
// estimated lengths) changing rebuilds them all.
import { getPortTypes, type PortTypeTable } from "../../library/signalTypes";
import type { Drawing } from "../../drawing/types";
import type { CableRoute, Floor, Junction, LayoutFloor, PhysicalCableType, Rack, Zone } from "../../model/catalogRecords";
import type { Connection, Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useCableRoutes, useDrawings, useFloors, useJunctions, useLayoutFloors, usePhysicalCableTypes, useRacks, useZones } from "../../stores/hooks";
import { buildCableRows, type CableRow } from "./cableColumns";

interface RowCache {
  inputs: readonly unknown[];
  byCable: WeakMap<Connection, CableRow[]>;
  connections: readonly Connection[] | null;
  rows: CableRow[];
}

export interface RowInputs {
  devices: readonly Device[];
  zones: readonly Zone[];
  racks: readonly Rack[];
  floors: readonly Floor[];
  physicalCableTypes: readonly PhysicalCableType[];
  signalTypes: PortTypeTable;
  /** The floor plans the estimated lengths are measured on. */
  drawings: readonly Drawing[];
  layoutRoutes: readonly CableRoute[];
  layoutFloors: readonly LayoutFloor[];
  junctions: readonly Junction[];
}

/** A row builder that keeps each cable's rows while the cable record and the other inputs stay the same. */
export function incrementalCableRows(): (connections: readonly Connection[], inputs: RowInputs) => CableRow[] {
  let cache: RowCache | null = null;
  return (connections, inputs) => {
    const key = [inputs.devices, inputs.zones, inputs.racks, inputs.floors, inputs.physicalCableTypes, inputs.signalTypes, inputs.drawings, inputs.layoutRoutes, inputs.layoutFloors, inputs.junctions];
    if (!cache || cache.inputs.some((entry, i) => entry !== key[i])) cache = { inputs: key, byCable: new WeakMap(), connections: null, rows: [] };
    if (cache.connections === connections) return cache.rows;
    const { byCable } = cache;
    const missing = connections.filter((connection) => !byCable.has(connection));
    if (missing.length > 0) {
      for (const connection of missing) byCable.set(connection, []);
      for (const row of buildCableRows({ ...inputs, connections: missing })) byCable.get(row.raw)?.push(row);
    }
    cache.connections = connections;
    cache.rows = connections.flatMap((connection) => byCable.get(connection) ?? []);
    return cache.rows;
  };
}

const rowsOf = incrementalCableRows();

export function useCableRows(): CableRow[] {
  const { devices, connections } = useProject();
  return rowsOf(connections, {
    devices,
    zones: useZones(),
    racks: useRacks(),
    floors: useFloors(),
    physicalCableTypes: usePhysicalCableTypes(),
    signalTypes: getPortTypes(),
    drawings: useDrawings(),
    layoutRoutes: useCableRoutes(),
    layoutFloors: useLayoutFloors(),
    junctions: useJunctions(),
  });
}
