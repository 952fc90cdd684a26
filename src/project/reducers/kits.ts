// Kits: a composite product placed as several devices bound to one kit instance. Validating the
// product and the integrity of instances belongs to the kits module; these are the changes.
import { newId } from "../../model/ids";
import { isList } from "../../model/lists";
import type { Device, KitInstance } from "../../model/records";
import { checkKits, findKitInstance, kitFindingConcerns } from "../../utils/kits";
import type { ProjectState } from "../state";
import { newDevice } from "../../model/newDevice";
import { copiedDevice, removeDevices } from "./devices";
import type { HandlerTable } from "./handler";
import { mapList, removeWhere, updateById, withFields, without } from "../../utils/records";

export const KIT_COMPONENT_SPACING = 180;

const isText = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

function withoutComponentDevice(kit: KitInstance, deviceId: string): KitInstance {
  if (!kit.components.some((component) => component.deviceId === deviceId)) return kit;
  return { ...kit, components: kit.components.map((component) => (component.deviceId === deviceId ? { ...component, deviceId: null } : component)) };
}

function setKit(state: ProjectState, kitInstanceId: string, change: (kit: KitInstance) => KitInstance): readonly KitInstance[] {
  return updateById(state.kitInstances, kitInstanceId, change);
}

/** A component's copy for a duplicated kit: placed nowhere but on the schematic, bound to the new kit. */
function componentCopy(device: Device, id: string, kitInstanceId: string, role: string): Device {
  return {
    ...copiedDevice(device, id),
    layoutDrawingId: null,
    layoutX: null,
    layoutY: null,
    layoutFloorId: null,
    layoutRotation: 0,
    layoutWidthMm: null,
    layoutHeightMm: null,
    layoutDepthMm: null,
    layoutPorts: null,
    onSchematic: true,
    kitInstanceId,
    kitRole: role,
  };
}

export const kitHandlers: HandlerTable = {
  ADD_KIT_INSTANCE: (state, action) => {
    const components = isList(action.components) ? action.components : [];
    if (components.length < 2 || !components.every((component) => isText(component.role) && isText(component.deviceTypeId))) return state;
    const kitId = action.kitInstanceId ?? newId("kitInstance");
    const devices: Device[] = components.map((component, index) => ({
      ...newDevice({
        id: action.deviceIds?.[index],
        typeId: component.deviceTypeId,
        label: `${action.parentLabel} — ${component.role}`,
        x: action.x + KIT_COMPONENT_SPACING * index,
        y: action.y,
        zone: action.zone,
        zoneId: action.zoneId,
      }),
      kitInstanceId: kitId,
      kitRole: component.role,
    }));
    const kit: KitInstance = {
      id: kitId,
      productTypeId: action.productTypeId,
      code: null,
      components: components.map((component, index) => ({ role: component.role, deviceId: devices[index]!.id })),
    };
    const first = devices[0]!.id;
    return {
      ...state,
      devices: [...state.devices, ...devices],
      kitInstances: [...state.kitInstances, kit],
      selection: { kind: "device", id: first },
      selectedDeviceIds: [first],
    };
  },
  REMOVE_KIT_COMPONENT: (state, { kitInstanceId, deviceId }) => {
    const removed = removeDevices(state, new Set([deviceId]));
    if (removed === state) return state;
    return withFields(removed, { kitInstances: setKit(state, kitInstanceId, (kit) => withoutComponentDevice(kit, deviceId)) });
  },
  REMOVE_KIT_INSTANCE: (state, { kitInstanceId, deviceIds }) => {
    if (!state.kitInstances.some((kit) => kit.id === kitInstanceId)) return state;
    const removed = removeDevices(state, new Set(Array.isArray(deviceIds) ? deviceIds : []));
    return withFields(removed, { kitInstances: removeWhere(state.kitInstances, (kit) => kit.id === kitInstanceId) });
  },
  DUPLICATE_KIT_INSTANCE: (state, { kitInstanceId, newKitInstanceId, deviceIds }) => {
    const kit = findKitInstance(state.kitInstances, kitInstanceId);
    if (!kit || checkKits(state.devices, state.kitInstances).some((finding) => kitFindingConcerns(finding, kit.id))) return state;
    const copyId = newKitInstanceId ?? newId("kitInstance");
    const copies: Device[] = [];
    const components = kit.components.map((component, index) => {
      const device = component.deviceId === null ? undefined : state.devices.find((entry) => entry.id === component.deviceId);
      if (!device) return { role: component.role, deviceId: null };
      const copy = componentCopy(device, deviceIds?.[index] ?? newId("device"), copyId, component.role);
      copies.push(copy);
      return { role: component.role, deviceId: copy.id };
    });
    const first = copies[0]?.id;
    return {
      ...state,
      devices: [...state.devices, ...copies],
      kitInstances: [...state.kitInstances, { id: copyId, productTypeId: kit.productTypeId, code: null, components }],
      ...(first ? { selection: { kind: "device" as const, id: first }, selectedDeviceIds: [first] } : {}),
    };
  },
  DETACH_KIT_COMPONENT: (state, { kitInstanceId, deviceId }) => {
    const kitInstances = setKit(state, kitInstanceId, (kit) => withoutComponentDevice(kit, deviceId));
    if (kitInstances === state.kitInstances) return state;
    const devices = mapList(state.devices, (device) => (device.id === deviceId ? without(device, ["kitInstanceId", "kitRole"]) : device));
    return withFields(state, { kitInstances, devices });
  },
};
