// What the reducer reads besides the state and the action: the catalog stores at reduction time,
// the live library, and the rules of domain modules that plug into it (agent batches among them);
// tests pass their own environment.
import type { Floor, Rack, Zone } from "../model/catalogRecords";
import type { NormalizeOptions } from "../model/normalize";
import type { Connection } from "../model/records";
import { reduceAgentBatch } from "../agentBatch/apply";
import { liveRackUnits } from "../library/deviceLibrary";
import { getDinPanels } from "../stores/dinPanelStore";
import { getDrawings } from "../stores/drawingsStore";
import { getFloors } from "../stores/floorStore";
import { getRacks } from "../stores/rackStore";
import { getVlans } from "../stores/vlanStore";
import { getZones } from "../stores/zoneStore";
import { newCableNumbering, type NewCableEndZones, type NewCableNumbering } from "../utils/cableCodes";
import type { ActionOf } from "./actions";
import type { ProjectState } from "./state";

/** The ends of a new cable, as the numbering rules need them. */
export interface NewCableEnds extends NewCableEndZones {
  spare?: boolean;
}

/** Ids of the catalog records that reducer records point at. */
export interface CatalogIds {
  racks: ReadonlySet<string>;
  dinPanels: ReadonlySet<string>;
  drawings: ReadonlySet<string>;
  vlans: ReadonlySet<string>;
}

export interface ReducerEnvironment {
  zones(): readonly Zone[];
  floors(): readonly Floor[];
  racks(): readonly Rack[];
  catalogIds(): CatalogIds;
  liveRackUnits(typeId: string): number | undefined;
  normalizeOptions(): NormalizeOptions;
  /**
   * Codes of the new cables an action brings none for, numbered after `connections` (the cables
   * of the project plus those the same action made before) and after each code then added.
   */
  cableNumbering(state: ProjectState, connections: readonly Pick<Connection, "code">[]): NewCableNumbering;
  /** Applies an approved agent batch; the same state when it cannot. */
  reduceAgentBatch(state: ProjectState, action: ActionOf<"APPLY_AGENT_BATCH">): ProjectState;
}

const idsOf = (list: readonly { id: unknown }[]) => new Set(list.map((record) => String(record.id)));

export const storeEnvironment: ReducerEnvironment = {
  zones: getZones,
  floors: getFloors,
  racks: getRacks,
  catalogIds: () => ({ racks: idsOf(getRacks()), dinPanels: idsOf(getDinPanels()), drawings: idsOf(getDrawings()), vlans: idsOf(getVlans()) }),
  liveRackUnits,
  normalizeOptions: () => ({ zones: getZones(), liveRackUnits }),
  cableNumbering: (state, connections) => newCableNumbering(state, connections, { zones: getZones(), floors: getFloors() }),
  reduceAgentBatch,
};
