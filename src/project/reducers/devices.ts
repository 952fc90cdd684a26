// Devices on the schematic: adding, moving, zones and guest zones, appearance and ports, naming,
// and removal with everything that hangs on a device.
import { isList } from "../../model/lists";
import { unrackUnmountable } from "../../model/normalize";
import { newDevice } from "../../model/newDevice";
import { isRecord, type Connection, type Device, type Port } from "../../model/records";
import { stripImageAnchors } from "../../library/portGeometry";
import { remapPortEndpoints } from "../../utils/endpoints";
import { devicePrimaryZoneKeys, withoutGuestZone } from "../../utils/zones";
import type { ReducerEnvironment } from "../environment";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";
import { mapList, patched, removeWhere, updateById, updateByIds, withField, withFields } from "../../utils/records";

export const COPY_OFFSET = 60;

/** A copy of a device under a new id: moved by 60 on the schematic, in no guest zone, rack or panel. */
export function copiedDevice(device: Device, id: string): Device {
  return {
    ...device,
    id,
    x: device.x + COPY_OFFSET,
    y: device.y + COPY_OFFSET,
    extraZones: [],
    extraRotations: {},
    extraPositions: {},
    rackId: null,
    rackPosition: null,
    rackColumn: "full",
    containerId: null,
    containerX: null,
    containerY: null,
    dinPanelId: null,
    dinPanelRow: null,
    dinPanelModuleStart: null,
    commissioningStatus: "",
    uniqueCode: "",
  };
}

/** The rack clean-up rule: a device known to take no rack units leaves its rack unless it is in a container. */
export function unracked(state: ProjectState, devices: readonly Device[], env: ReducerEnvironment): readonly Device[] {
  return unrackUnmountable(devices, state.deviceTypeFallbacks, (typeId) => env.liveRackUnits(typeId));
}

/** The rack clean-up rule for one device. */
export function unrackedOne(state: ProjectState, device: Device, env: ReducerEnvironment): Device {
  return unracked(state, [device], env)[0]!;
}

const isPrimaryZone = (device: Device, zone: unknown) => typeof zone !== "string" || zone === "" || devicePrimaryZoneKeys(device).includes(zone);

function samePoint(point: unknown, x: number, y: number): boolean {
  return isRecord(point) && point.x === x && point.y === y;
}

/** The schematic move rule: in a guest zone only that zone's position changes. */
function movedDevice(device: Device, x: number, y: number, zone: string | null | undefined): Device {
  if (isPrimaryZone(device, zone)) return patched(device, { x, y });
  const positions = isRecord(device.extraPositions) ? device.extraPositions : {};
  if (samePoint(positions[zone!], x, y)) return device;
  return { ...device, extraPositions: { ...positions, [zone!]: { x, y } } };
}

const quarterTurn = (degrees: unknown) => ((typeof degrees === "number" && Number.isFinite(degrees) ? degrees : 0) + 90) % 360;

function rotatedDevice(device: Device, zone: string | null | undefined): Device {
  if (isPrimaryZone(device, zone)) return { ...device, rotation: quarterTurn(device.rotation) };
  const rotations = isRecord(device.extraRotations) ? device.extraRotations : {};
  const current = typeof rotations[zone!] === "number" ? rotations[zone!] : device.rotation;
  return { ...device, extraRotations: { ...rotations, [zone!]: quarterTurn(current) } };
}

/** Devices removed with their cables, their branch ends on other cables and the selection of them. */
export function removeDevices(state: ProjectState, ids: ReadonlySet<string>): ProjectState {
  const devices = removeWhere(state.devices, (device) => ids.has(device.id));
  if (devices === state.devices) return state;
  const onRemoved = (deviceId: unknown) => typeof deviceId === "string" && ids.has(deviceId);
  const removedCables = new Set<string>();
  const kept = removeWhere(state.connections, (connection) => {
    const gone = onRemoved(connection.fromDeviceId) || onRemoved(connection.toDeviceId);
    if (gone) removedCables.add(connection.id);
    return gone;
  });
  const connections = mapList(kept, (connection): Connection => {
    const branches = connection.toEndpoints;
    if (!Array.isArray(branches) || !branches.some((branch) => isRecord(branch) && onRemoved(branch.deviceId))) return connection;
    return { ...connection, toEndpoints: branches.filter((branch) => !(isRecord(branch) && onRemoved(branch.deviceId))) };
  });
  const selection = state.selection;
  const selectionGone =
    selection !== null && ((selection.kind === "device" && ids.has(selection.id)) || (selection.kind === "connection" && removedCables.has(selection.id)));
  return withFields(state, {
    devices,
    connections,
    selection: selectionGone ? null : selection,
    selectedDeviceIds: removeWhere(state.selectedDeviceIds, (id) => ids.has(id)),
  });
}

function setDevices(state: ProjectState, devices: readonly Device[]): ProjectState {
  return withField(state, "devices", devices);
}

export const deviceHandlers: HandlerTable = {
  ADD_DEVICE: (state, action) => {
    if (typeof action.typeId !== "string" || action.typeId === "" || !Number.isFinite(action.x) || !Number.isFinite(action.y)) return state;
    const device = newDevice(action);
    return { ...state, devices: [...state.devices, device], selection: { kind: "device", id: device.id }, selectedDeviceIds: [device.id] };
  },
  MOVE_DEVICE: (state, { id, x, y, zone }) => setDevices(state, updateById(state.devices, id, (device) => movedDevice(device, x, y, zone))),
  UPDATE_DEVICE_POSITIONS_BATCH: (state, { moves }) => {
    if (!isList(moves) || moves.length === 0) return state;
    const byId = new Map(moves.map((move) => [move.deviceId, move]));
    return setDevices(
      state,
      mapList(state.devices, (device) => {
        const move = byId.get(device.id);
        return move ? movedDevice(device, move.x, move.y, move.zone) : device;
      }),
    );
  },
  SET_DEVICE_ZONE: (state, { id, zone, zoneId }) =>
    setDevices(
      state,
      updateById(state.devices, id, (device) => {
        const next = patched(device, { zone: zone ?? "", zoneId: zoneId ?? null });
        return zoneId ? withoutGuestZone(next, zoneId) : next;
      }),
    ),
  SET_DEVICE_SIZE: (state, { id, width, height }) => setDevices(state, updateById(state.devices, id, (device) => patched(device, { customWidth: width, customHeight: height }))),
  SET_DEVICE_PART_NUMBER: (state, { id, partNumber }) => setDevices(state, updateById(state.devices, id, (device) => patched(device, { customPartNumber: partNumber }))),
  SET_DEVICE_STYLE: (state, { id, patch }, env) =>
    isRecord(patch) ? setDevices(state, updateById(state.devices, id, (device) => unrackedOne(state, patched(device, { ...patch, id: device.id }), env))) : state,
  SET_DEVICES_STYLE: (state, { ids, patch }, env) =>
    isRecord(patch) && Array.isArray(ids)
      ? setDevices(state, updateByIds(state.devices, ids, (device) => unrackedOne(state, patched(device, { ...patch, id: device.id }), env)))
      : state,
  PIN_DEVICE_TO_ZONE: (state, { id, zone }) =>
    typeof zone === "string" && zone !== ""
      ? setDevices(
          state,
          updateById(state.devices, id, (device) => {
            const zones = Array.isArray(device.extraZones) ? device.extraZones : [];
            return zones.includes(zone) ? device : { ...device, extraZones: [...zones, zone] };
          }),
        )
      : state,
  UNPIN_DEVICE_FROM_ZONE: (state, { id, zone }) => setDevices(state, updateById(state.devices, id, (device) => withoutGuestZone(device, zone))),
  ROTATE_DEVICE: (state, { id, zone }) => setDevices(state, updateById(state.devices, id, (device) => rotatedDevice(device, zone))),
  SET_DEVICE_PORTS: (state, { id, ports }) =>
    Array.isArray(ports) ? setDevices(state, updateById(state.devices, id, (device) => ({ ...device, customPorts: stripImageAnchors(ports.filter(isRecord) as Port[]) }))) : state,
  REMAP_PORT_ENDPOINTS: (state, { deviceIds, oldPortId, newPortId }) =>
    Array.isArray(deviceIds) && oldPortId !== newPortId ? withField(state, "connections", remapPortEndpoints(state.connections, deviceIds, oldPortId, newPortId)) : state,
  RENAME_DEVICE: (state, { id, label }) => (typeof label === "string" ? setDevices(state, updateById(state.devices, id, (device) => patched(device, { label }))) : state),
  RENAME_ALL_OF_TYPE: (state, { typeId, label }) =>
    typeof label === "string" ? setDevices(state, mapList(state.devices, (device) => (device.typeId === typeId ? patched(device, { label }) : device))) : state,
  REMOVE_DEVICE: (state, { id }) => removeDevices(state, new Set([id])),
  REMOVE_DEVICES_BULK: (state, { deviceIds }) => (Array.isArray(deviceIds) ? removeDevices(state, new Set(deviceIds)) : state),
};
