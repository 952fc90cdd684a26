// The network records in the reducer: interfaces, subnets and switch port documentation. Patches
// are sanitised by the network module; a refused action or one that changes nothing answers the
// same state. Interface changes carry the time and actor of the action.
import { isList } from "../../model/lists";
import { isRecord, type AnyRecord } from "../../model/records";
import { nextFreeIpv4 } from "../../utils/network/addressing";
import { parseIpv4 } from "../../utils/network/ipv4";
import { networkPorts } from "../../utils/network/ports";
import {
  changesNothing,
  isEmptySwitchPort,
  newInterfaceFields,
  newSubnetFields,
  newSwitchPort,
  patchedSwitchPort,
  sanitizeInterfacePatch,
  sanitizeSubnetPatch,
} from "../../utils/network/records";
import { mapList, patched, removeWhere, updateById, withField, withFields } from "../../utils/records";
import { actorStamp } from "../../utils/stamp";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";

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

const isId = (value: unknown): value is string => typeof value === "string" && value !== "";
const stamp = (at: unknown, by: unknown) => ({ updatedAt: typeof at === "string" ? at : null, updatedBy: actorStamp(by) });

function setInterfaces(state: ProjectState, change: (list: ProjectState["networkInterfaces"]) => ProjectState["networkInterfaces"]): ProjectState {
  return withField(state, "networkInterfaces", change(state.networkInterfaces));
}

function setSubnets(state: ProjectState, change: (list: ProjectState["subnets"]) => ProjectState["subnets"]): ProjectState {
  return withField(state, "subnets", change(state.subnets));
}

/** One switch port's documentation with the patch; refused unless the port is a network port of the device. */
function setSwitchPort(state: ProjectState, deviceId: unknown, portId: unknown, patch: unknown): ProjectState {
  const device = state.devices.find((entry) => entry.id === deviceId);
  if (!device || !isId(portId) || !networkPorts(device).some((port) => port.id === portId)) return state;
  const index = state.switchPorts.findIndex((record) => record.deviceId === device.id && record.portId === portId);
  const current = index < 0 ? newSwitchPort(device.id, portId) : state.switchPorts[index]!;
  const next = patchedSwitchPort(current, patch);
  // Nothing changed, or nothing documented where there was no record.
  if (index >= 0 ? JSON.stringify(next) === JSON.stringify(current) : isEmptySwitchPort(next)) return state;
  const switchPorts = index < 0 ? [...state.switchPorts, next] : state.switchPorts.map((record, i) => (i === index ? next : record));
  return withField(state, "switchPorts", switchPorts);
}

export const networkHandlers: HandlerTable = {
  ADD_NETWORK_INTERFACE: (state, { iface, at, by }) => {
    if (!isRecord(iface) || !isId(iface.id) || state.networkInterfaces.some((record) => record.id === iface.id)) return state;
    if (!state.devices.some((device) => device.id === iface.deviceId)) return state;
    const record: AnyRecord = { id: iface.id, deviceId: iface.deviceId, ...newInterfaceFields(), ...sanitizeInterfacePatch(iface), ...stamp(at, by) };
    return setInterfaces(state, (list) => [...list, record]);
  },
  UPDATE_NETWORK_INTERFACE: (state, { id, patch, at, by }) => {
    const fields = sanitizeInterfacePatch(patch);
    if (Object.keys(fields).length === 0) return state;
    return setInterfaces(state, (list) => updateById(list, id, (record) => (changesNothing(record, fields) ? record : { ...record, ...fields, ...stamp(at, by) })));
  },
  REMOVE_NETWORK_INTERFACE: (state, { id }) => setInterfaces(state, (list) => removeWhere(list, (record) => record.id === id)),
  ASSIGN_NEXT_IPV4: (state, { id, subnetId, at, by }) => {
    const iface = state.networkInterfaces.find((record) => record.id === id);
    if (!iface) return state;
    const wanted = isId(subnetId) ? subnetId : iface.subnetId;
    const subnet = state.subnets.find((record) => record.id === wanted);
    if (!subnet || (iface.mode === "static" && parseIpv4(iface.ipv4) !== null)) return state;
    const address = nextFreeIpv4(subnet, state.networkInterfaces);
    if (address === null) return state;
    const next = { ...iface, mode: "static", ipv4: address, subnetId: subnet.id, ...stamp(at, by) };
    return setInterfaces(state, (list) => list.map((record) => (record === iface ? next : record)));
  },
  ADD_SUBNET: (state, { subnet }) => {
    if (!isRecord(subnet) || !isId(subnet.id) || state.subnets.some((record) => record.id === subnet.id)) return state;
    return setSubnets(state, (list) => [...list, { id: subnet.id, ...newSubnetFields(), ...sanitizeSubnetPatch(subnet) }]);
  },
  UPDATE_SUBNET: (state, { id, patch }) => {
    const fields = sanitizeSubnetPatch(patch);
    if (Object.keys(fields).length === 0) return state;
    return setSubnets(state, (list) => updateById(list, id, (record) => (changesNothing(record, fields) ? record : { ...record, ...fields })));
  },
  REMOVE_SUBNET: (state, { id }) => {
    const subnets = removeWhere(state.subnets, (record) => record.id === id);
    if (subnets === state.subnets) return state;
    const networkInterfaces = mapList(state.networkInterfaces, (record) => (record.subnetId === id ? { ...record, subnetId: null } : record));
    return withFields(state, { subnets, networkInterfaces });
  },
  SET_SWITCH_PORT: (state, { deviceId, portId, patch }) => setSwitchPort(state, deviceId, portId, patch),
  SET_SWITCH_PORTS: (state, { entries }) =>
    isList(entries) ? entries.reduce((current, entry) => (isRecord(entry) ? setSwitchPort(current, entry.deviceId, entry.portId, entry.patch) : current), state) : state,
  UNASSIGN_VLAN: (state, { vlanId }) => (typeof vlanId === "string" ? unassignVlans(state, new Set([vlanId])) : state),
};
