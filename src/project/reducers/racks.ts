// Racks and electrical panels: devices and accessories placed in rack units and DIN rows, and the
// clearing of a rack or panel before it is deleted from its catalog.
import { newId } from "../../model/ids";
import { isList } from "../../model/lists";
import { isRecord, type DinAccessory, type RackAccessory, type RackColumn } from "../../model/records";
import type { Verdict } from "../../utils/verifiedOperations";
import type { ProjectState } from "../state";
import { unracked, unrackedOne } from "./devices";
import type { HandlerTable } from "./handler";
import { mapList, patched, removeWhere, updateById, withField, withFields } from "../../utils/records";

const COLUMNS: readonly RackColumn[] = ["full", "left", "right"];
const columnOf = (column: unknown): RackColumn => (COLUMNS.includes(column as RackColumn) ? (column as RackColumn) : "full");
export const OUT_OF_RACK = { rackId: null, rackPosition: null, containerId: null, containerX: null, containerY: null, rackColumn: "full" } as const;
export const OUT_OF_PANEL = { dinPanelId: null, dinPanelRow: null, dinPanelModuleStart: null } as const;

/** Every device leaves the rack and the rack's accessories are deleted. */
export function unassignRack(state: ProjectState, rackIds: ReadonlySet<string>): ProjectState {
  const inRack = (rackId: unknown) => typeof rackId === "string" && rackIds.has(rackId);
  return withFields(state, {
    devices: mapList(state.devices, (device) => (inRack(device.rackId) ? patched(device, OUT_OF_RACK) : device)),
    rackAccessories: removeWhere(state.rackAccessories, (accessory) => inRack(accessory.rackId)),
  });
}

/** Devices leave the panel and the panel's accessories are deleted. */
export function unassignDinPanel(state: ProjectState, panelIds: ReadonlySet<string>): ProjectState {
  const onPanel = (panelId: unknown) => typeof panelId === "string" && panelIds.has(panelId);
  return withFields(state, {
    devices: mapList(state.devices, (device) => (onPanel(device.dinPanelId) ? patched(device, OUT_OF_PANEL) : device)),
    dinPanelAccessories: removeWhere(state.dinPanelAccessories, (accessory) => onPanel(accessory.dinPanelId)),
  });
}

function setAccessories(state: ProjectState, rackAccessories: readonly RackAccessory[]): ProjectState {
  return withField(state, "rackAccessories", rackAccessories);
}

function setDinAccessories(state: ProjectState, dinPanelAccessories: readonly DinAccessory[]): ProjectState {
  return withField(state, "dinPanelAccessories", dinPanelAccessories);
}

export const rackHandlers: HandlerTable = {
  SET_DEVICE_RACK_SLOT: (state, { id, rackId, rackPosition, rackColumn }, env) => {
    const rack = typeof rackId === "string" && rackId !== "" ? rackId : null;
    const slot = {
      rackId: rack,
      rackPosition: rack === null ? null : (rackPosition ?? null),
      rackColumn: rack === null ? "full" : columnOf(rackColumn),
      containerId: null,
    } as const;
    const devices = updateById(state.devices, id, (device) => unrackedOne(state, patched(device, slot), env));
    return withField(state, "devices", devices);
  },
  SET_DEVICE_RACK_COLUMN: (state, { id, column }) =>
    COLUMNS.includes(column) ? withField(state, "devices", updateById(state.devices, id, (device) => patched(device, { rackColumn: column }))) : state,
  SET_DEVICE_CONTAINER: (state, { id, containerId }) => {
    const accessory = containerId === null ? null : state.rackAccessories.find((entry) => entry.id === containerId);
    if (accessory === undefined) return state;
    const fields = { containerId: accessory?.id ?? null, rackId: accessory?.rackId ?? null, rackPosition: null, containerX: null, containerY: null };
    return withField(state, "devices", updateById(state.devices, id, (device) => patched(device, fields)));
  },
  SET_CONTAINER_POSITIONS_BATCH: (state, { moves }) => {
    if (!isList(moves)) return state;
    const byId = new Map(moves.map((move) => [move.deviceId, move]));
    const devices = mapList(state.devices, (device) => {
      const move = byId.get(device.id);
      return move && device.containerId ? patched(device, { containerX: move.containerX, containerY: move.containerY }) : device;
    });
    return withField(state, "devices", devices);
  },
  NORMALIZE_RACK_ASSIGNMENTS: (state, _action, env) => withField(state, "devices", unracked(state, state.devices, env)),
  ADD_RACK_ACCESSORY: (state, { id, typeId, rackId, rackPosition, ru, label, rackColumn, extra }) => {
    const accessory: RackAccessory = {
      id: id ?? newId("rackAccessory"),
      typeId,
      rackId,
      rackPosition,
      rackColumn: columnOf(rackColumn),
      ru,
      label,
      customText: "",
      logoDataUrl: null,
      logoFileId: null,
      ...(isRecord(extra) ? extra : {}),
    };
    return setAccessories(state, [...state.rackAccessories, accessory]);
  },
  SET_RACK_ACCESSORY_SLOT: (state, { id, rackId, rackPosition, rackColumn }) => {
    const rack = typeof rackId === "string" && rackId !== "" ? rackId : null;
    const slot = { rackId: rack, rackPosition: rack === null ? null : (rackPosition ?? null), rackColumn: rack === null ? "full" : columnOf(rackColumn) } as const;
    const rackAccessories = updateById(state.rackAccessories, id, (accessory) => patched(accessory, slot));
    if (rackAccessories === state.rackAccessories) return state;
    const devices = mapList(state.devices, (device) => (device.containerId === id ? patched(device, { rackId: rack }) : device));
    return withFields(state, { rackAccessories, devices });
  },
  SET_RACK_ACCESSORY_COLUMN: (state, { id, column }) =>
    COLUMNS.includes(column) ? setAccessories(state, updateById(state.rackAccessories, id, (accessory) => patched(accessory, { rackColumn: column }))) : state,
  SET_RACK_ACCESSORY_STYLE: (state, { id, patch }) =>
    isRecord(patch) ? setAccessories(state, updateById(state.rackAccessories, id, (accessory) => patched(accessory, { ...patch, id: accessory.id }))) : state,
  REMOVE_RACK_ACCESSORY: (state, { id }) => {
    const rackAccessories = removeWhere(state.rackAccessories, (accessory) => accessory.id === id);
    if (rackAccessories === state.rackAccessories) return state;
    const devices = mapList(state.devices, (device) => (device.containerId === id ? patched(device, { containerId: null, rackId: null, rackPosition: null }) : device));
    return withFields(state, { rackAccessories, devices });
  },
  UNASSIGN_RACK: (state, { rackId }) => unassignRack(state, new Set([rackId])),
  SET_DEVICE_DIN_SLOT: (state, { id, dinPanelId, row, moduleStart }) =>
    withField(state, "devices", updateById(state.devices, id, (device) => patched(device, { dinPanelId, dinPanelRow: row, dinPanelModuleStart: moduleStart }))),
  ADD_DIN_ACCESSORY: (state, { id, typeId, dinPanelId, row, moduleStart, moduleWidth, label }) =>
    setDinAccessories(state, [...state.dinPanelAccessories, { id: id ?? newId("dinAccessory"), typeId, dinPanelId, row, moduleStart, moduleWidth, label }]),
  RENAME_DIN_ACCESSORY: (state, { id, label }) => setDinAccessories(state, updateById(state.dinPanelAccessories, id, (accessory) => patched(accessory, { label }))),
  REMOVE_DIN_ACCESSORY: (state, { id }) => setDinAccessories(state, removeWhere(state.dinPanelAccessories, (accessory) => accessory.id === id)),
  UNASSIGN_DIN_PANEL: (state, { dinPanelId }) => unassignDinPanel(state, new Set([dinPanelId])),
};

/** Whether setting this rack slot can work and would change anything. */
export function rackSlotVerdict(
  state: ProjectState,
  request: { id: string; rackId: string | null; rackPosition?: number | null; rackColumn?: RackColumn | null },
  racks: readonly { id: string }[],
  env: Parameters<typeof unracked>[2],
): Verdict {
  const device = state.devices.find((entry) => entry.id === request.id);
  if (!device) return { ok: false, reason: "device_missing" };
  const rackId = typeof request.rackId === "string" && request.rackId !== "" ? request.rackId : null;
  if (rackId !== null && !racks.some((rack) => rack.id === rackId)) return { ok: false, reason: "rack_missing" };
  const slot = { rackId, rackPosition: rackId === null ? null : (request.rackPosition ?? null), rackColumn: rackId === null ? "full" : columnOf(request.rackColumn), containerId: null };
  if (rackId !== null && unrackedOne(state, patched(device, slot), env).rackId === null) return { ok: false, reason: "not_mountable" };
  const current = { rackId: device.rackId ?? null, rackPosition: device.rackPosition ?? null, rackColumn: device.rackColumn ?? "full", containerId: device.containerId ?? null };
  return Object.entries(slot).every(([key, value]) => current[key as keyof typeof current] === value) ? { ok: true, noop: true } : { ok: true };
}
