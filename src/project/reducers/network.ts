// Network records in the reducer. The network model's actions join this table; unassigning a VLAN
// lives here already because undo needs the same rule for VLANs deleted from their catalog.
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";
import { mapList, patched, withFields } from "./records";

/** The VLANs are removed from interface overrides, subnets and switch ports. */
export function unassignVlans(state: ProjectState, vlanIds: ReadonlySet<string>): ProjectState {
  const gone = (id: unknown) => typeof id === "string" && vlanIds.has(id);
  return withFields(state, {
    networkInterfaces: mapList(state.networkInterfaces, (record) => (gone(record.vlanId) ? patched(record, { vlanId: null }) : record)),
    subnets: mapList(state.subnets, (record) => (gone(record.vlanId) ? patched(record, { vlanId: null }) : record)),
    switchPorts: mapList(state.switchPorts, (record) => {
      const tagged = Array.isArray(record.taggedVlanIds) ? record.taggedVlanIds : null;
      const fields: Record<string, unknown> = {};
      if (gone(record.untaggedVlanId)) fields.untaggedVlanId = null;
      if (tagged?.some(gone)) fields.taggedVlanIds = tagged.filter((id) => !gone(id));
      return patched(record, fields);
    }),
  });
}

export const networkHandlers: HandlerTable = {
  UNASSIGN_VLAN: (state, { vlanId }) => (typeof vlanId === "string" ? unassignVlans(state, new Set([vlanId])) : state),
};
