// References from reducer records to catalog records (racks, DIN panels, drawings, VLANs). A
// catalog record is deleted outside the history, after the reducer action that unassigns it; an
// undo or redo that brings back a reference to such a record clears it again, as the unassign
// action would have.
import type { CatalogIds } from "./environment";
import { unassignDinPanel, unassignRack } from "./reducers/racks";
import { unassignDrawings } from "./reducers/layout";
import { unassignVlans } from "./reducers/network";
import type { ProjectState } from "./state";

function missing(referenced: Iterable<unknown>, existing: ReadonlySet<string>): Set<string> {
  const gone = new Set<string>();
  for (const id of referenced) if (typeof id === "string" && id !== "" && !existing.has(id)) gone.add(id);
  return gone;
}

function* vlanReferences(state: ProjectState): Generator<unknown> {
  for (const record of state.networkInterfaces) yield record.vlanId;
  for (const record of state.subnets) yield record.vlanId;
  for (const record of state.switchPorts) {
    yield record.untaggedVlanId;
    if (Array.isArray(record.taggedVlanIds)) yield* record.taggedVlanIds;
  }
}

/** The state with every reference to a catalog record that no longer exists cleared. */
export function clearMissingCatalogReferences(state: ProjectState, ids: CatalogIds): ProjectState {
  let next = state;
  const racks = missing(
    [...state.devices.map((device) => device.rackId), ...state.rackAccessories.map((accessory) => accessory.rackId)],
    ids.racks,
  );
  if (racks.size > 0) next = unassignRack(next, racks);
  const panels = missing(
    [...state.devices.map((device) => device.dinPanelId), ...state.dinPanelAccessories.map((accessory) => accessory.dinPanelId)],
    ids.dinPanels,
  );
  if (panels.size > 0) next = unassignDinPanel(next, panels);
  const drawings = missing(
    state.devices.map((device) => device.layoutDrawingId),
    ids.drawings,
  );
  if (drawings.size > 0) next = unassignDrawings(next, drawings);
  const vlans = missing(vlanReferences(state), ids.vlans);
  if (vlans.size > 0) next = unassignVlans(next, vlans);
  return next;
}
