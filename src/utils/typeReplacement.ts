// Replacing the product of one placed device while keeping its cables, network interfaces and
// switch port documentation. The plan says everything the change would do and everything that
// stops it; it is applied whole or not at all.
import { getDeviceType } from "../library/deviceLibrary";
import type { Rack } from "../model/catalogRecords";
import { isRecord, type BranchEndpoint, type Connection, type Device, type DeviceType, type NetworkInterfaceRecord, type Port, type RackAccessory, type SwitchPortRecord } from "../model/records";
import { branchKey } from "./cableSegments";
import type { DetachedCable } from "./detachedCables";
import { connectionEndpoints } from "./endpoints";
import { isCompositeType } from "./kits";
import { isNetworkPort } from "./network/ports";
import { isEmptySwitchPort, switchPortId } from "./network/records";
import { analyzePoe } from "./poe";
import { DEFAULT_RACK_UNITS, rackCapacity } from "./racks";
import { mapList, removeWhere } from "./records";
import { typeFingerprint } from "./typeSnapshots";
import type { Verdict } from "./verifiedOperations";

export interface ReplacementRequest {
  deviceId: string;
  newTypeId: string;
  /** The type the user started from; the device's current type when absent. */
  fromTypeId?: string | null;
  fingerprint?: string | null;
  portMap?: Readonly<Record<string, string>>;
  detachInterfaces?: readonly string[];
  confirmedPorts?: readonly string[];
  /** Per override group, "keep" or "reset"; anything else is no choice yet. */
  overrides?: Readonly<Record<string, string>>;
}

export const OVERRIDE_GROUPS = {
  identity: ["customManufacturer", "customModel", "customPartNumber", "customDescription", "source"],
  power: ["customWattsMax", "customPoeSupplyWatts", "customPoeDrawWatts"],
  physical: ["customPhysicalWidthMm", "customPhysicalHeightMm", "customPhysicalDepthMm"],
  rack: ["customRu"],
  schema: ["customWidth", "customHeight", "customDrawing", "customDrawingTop", "customRear"],
} as const;

export type OverrideGroup = keyof typeof OVERRIDE_GROUPS;

const LAYOUT_MEASURES = ["layoutWidthMm", "layoutHeightMm", "layoutDepthMm"] as const;

export type ReplacementRefusal =
  | "device_missing"
  | "kit_member"
  | "contained"
  | "custom_ports"
  | "custom_drawing_ports"
  | "new_type_unresolved"
  | "old_type_unresolved"
  | "composite_type"
  | "same_type"
  | "type_changed"
  | "definition_changed";

export interface ReplacementBlocker {
  code: string;
  portId?: string;
  target?: string;
  group?: string;
  connectionId?: string;
}

export interface ReplacementRow {
  oldPortId: string;
  oldLabel: string;
  oldMissing: boolean;
  uses: { cable: number; interface: number; switchPort: boolean };
  networkOnly: boolean;
  target: string | null;
  warnings: ("type" | "poeClass" | "poeDirection")[];
  confirmed: boolean;
  sameId: boolean;
}

export interface ReplacementState {
  devices: readonly Device[];
  connections: readonly Connection[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  switchPorts: readonly SwitchPortRecord[];
  detachedCables: readonly DetachedCable[];
  /** Accessories share rack units with devices. */
  rackAccessories?: readonly RackAccessory[];
}

export interface PoeChange {
  sourceId: string;
  label: string;
  budgetBefore: number;
  allocatedBefore: number;
  budgetAfter: number;
  allocatedAfter: number;
  overAfter: boolean;
}

export interface ReplacementSummary {
  fromTypeId: string;
  toTypeId: string;
  cablesRemapped: number;
  endpointsRemapped: number;
  branchIdsAssigned: number;
  interfacesRemapped: number;
  interfacesDetached: number;
  switchPortsRemapped: number;
  switchPortsDropped: number;
  overridesReset: string[];
  measuresRealigned: string[];
  dinWidthKept: boolean;
  poe: PoeChange[];
}

export interface ReplacementPlan {
  ok: boolean;
  refusal: ReplacementRefusal | null;
  blockers: ReplacementBlocker[];
  rows: ReplacementRow[];
  overrideGroups: { group: OverrideGroup; fields: string[]; choice: string | null }[];
  fingerprint: string | null;
  summary: ReplacementSummary | null;
  state: ReplacementState | null;
}

export interface ReplacementOptions {
  /** The live library's type of an id, null when unknown. */
  resolveType?: (typeId: string) => DeviceType | null | undefined;
  racks?: readonly Rack[];
}

function libraryType(typeId: string): DeviceType | null {
  const type = getDeviceType(typeId);
  return type.unresolved ? null : type;
}

const drawingPlacesPorts = (drawing: unknown) =>
  isRecord(drawing) && Array.isArray(drawing.elements) && drawing.elements.some((element) => isRecord(element) && element.kind === "port");

/** Why the device's product cannot be replaced at all, before any choice; null when it can. */
function deviceRefusal(device: Device | undefined): ReplacementRefusal | null {
  if (!device) return "device_missing";
  if (typeof device.kitInstanceId === "string" && device.kitInstanceId !== "") return "kit_member";
  if (device.containerId) return "contained";
  if (Array.isArray(device.customPorts)) return "custom_ports";
  if ([device.customDrawing, device.customDrawingTop, device.customRear].some(drawingPlacesPorts)) return "custom_drawing_ports";
  return null;
}

/** Whether the replace action is offered for the device. */
export function replacementRefusalOf(device: Device | undefined, resolveType: (typeId: string) => DeviceType | null | undefined = libraryType): ReplacementRefusal | null {
  const refusal = deviceRefusal(device);
  if (refusal) return refusal;
  const current = resolveType(device!.typeId);
  if (!current) return "old_type_unresolved";
  return isCompositeType(current) ? "composite_type" : null;
}

function refused(refusal: ReplacementRefusal, fingerprint: string | null = null): ReplacementPlan {
  return { ok: false, refusal, blockers: [], rows: [], overrideGroups: [], fingerprint, summary: null, state: null };
}

const portsOf = (type: DeviceType): Port[] => (Array.isArray(type.ports) ? type.ports : []);
const isSet = (value: unknown) => value !== undefined && value !== null;

/** For rows whose port the new product has under the same id: that id. */
export function defaultPortMap(rows: readonly ReplacementRow[]): Record<string, string> {
  return Object.fromEntries(rows.filter((row) => row.sameId).map((row) => [row.oldPortId, row.oldPortId]));
}

export function planReplacement(state: ReplacementState, request: ReplacementRequest, { resolveType = libraryType, racks = [] }: ReplacementOptions = {}): ReplacementPlan {
  const device = state.devices.find((entry) => entry.id === request.deviceId);
  if (!device) return refused("device_missing");
  const from = typeof request.fromTypeId === "string" && request.fromTypeId !== "" ? request.fromTypeId : device.typeId;
  const refusal = deviceRefusal(device);
  if (refusal) return refused(refusal);
  const newType = resolveType(request.newTypeId);
  if (!newType || newType.unresolved || newType.id !== request.newTypeId) return refused("new_type_unresolved");
  const oldType = resolveType(from);
  if (!oldType) return refused("old_type_unresolved");
  const fingerprint = typeFingerprint(oldType, newType);
  if (isCompositeType(oldType) || isCompositeType(newType)) return refused("composite_type", fingerprint);
  if (from === request.newTypeId) return refused("same_type", fingerprint);
  if (device.typeId !== from) return refused("type_changed", fingerprint);
  if (isSet(request.fingerprint) && request.fingerprint !== fingerprint) return refused("definition_changed", fingerprint);

  const portMap = isRecord(request.portMap) ? request.portMap : {};
  const detach = new Set(request.detachInterfaces ?? []);
  const confirmed = new Set(request.confirmedPorts ?? []);
  const choices = isRecord(request.overrides) ? request.overrides : {};
  const oldPorts = portsOf(oldType);
  const newPorts = portsOf(newType);
  const blockers: ReplacementBlocker[] = [];

  // Uses of the device's ports, in the order they are met.
  const uses = new Map<string, ReplacementRow["uses"]>();
  const usesOf = (portId: string) => {
    let entry = uses.get(portId);
    if (!entry) uses.set(portId, (entry = { cable: 0, interface: 0, switchPort: false }));
    return entry;
  };
  for (const connection of state.connections) {
    for (const end of connectionEndpoints(connection)) if (end.deviceId === device.id && end.portId !== null) usesOf(end.portId).cable += 1;
  }
  const interfaces = state.networkInterfaces.filter((iface) => iface.deviceId === device.id);
  for (const iface of interfaces) {
    if (typeof iface.portId === "string" && iface.portId !== "" && !detach.has(String(iface.id))) usesOf(iface.portId).interface += 1;
  }
  const switchRecords = state.switchPorts.filter((record) => record.deviceId === device.id);
  const documented = switchRecords.filter((record) => !isEmptySwitchPort(record));
  for (const record of documented) if (typeof record.portId === "string") usesOf(record.portId).switchPort = true;

  const taken = new Set<string>();
  const rows: ReplacementRow[] = [...uses].map(([oldPortId, use]) => {
    const oldPort = oldPorts.find((port) => port.id === oldPortId);
    const mapped = portMap[oldPortId];
    const target = typeof mapped === "string" && mapped !== "" ? mapped : null;
    const newPort = target === null ? undefined : newPorts.find((port) => port.id === target);
    const warnings: ReplacementRow["warnings"] = [];
    if (newPort) {
      if (!oldPort) warnings.push("type");
      else for (const field of ["type", "poeClass", "poeDirection"] as const) if ((oldPort[field] ?? null) !== (newPort[field] ?? null)) warnings.push(field);
    }
    if (target === null) blockers.push({ code: "port_unmapped", portId: oldPortId });
    else if (!newPort) blockers.push({ code: "target_missing", portId: oldPortId, target });
    else if (taken.has(target)) blockers.push({ code: "target_duplicate", portId: oldPortId, target });
    else if ((use.interface > 0 || use.switchPort) && !isNetworkPort(newPort.type)) blockers.push({ code: "target_not_network", portId: oldPortId, target });
    if (target !== null) taken.add(target);
    const accepted = confirmed.has(oldPortId);
    if (warnings.length > 0 && !accepted) blockers.push({ code: "row_unconfirmed", portId: oldPortId, target: target ?? undefined });
    return {
      oldPortId,
      oldLabel: oldPort ? String(oldPort.label ?? oldPortId) : oldPortId,
      oldMissing: !oldPort,
      uses: use,
      networkOnly: use.cable === 0,
      target,
      warnings,
      confirmed: accepted,
      sameId: newPorts.some((port) => port.id === oldPortId),
    };
  });
  if (documented.length > 0 && newType.isSwitch !== true) blockers.push({ code: "switch_config_blocked" });

  // The new device record: overrides kept or reset, layout measures realigned.
  const overrideGroups = (Object.keys(OVERRIDE_GROUPS) as OverrideGroup[])
    .map((group) => ({ group, fields: OVERRIDE_GROUPS[group].filter((field) => isSet(device[field])), choice: choices[group] === "keep" || choices[group] === "reset" ? choices[group] : null }))
    .filter((entry) => entry.fields.length > 0);
  const next: Record<string, unknown> = { ...device, typeId: newType.id };
  const overridesReset: string[] = [];
  for (const { group, fields, choice } of overrideGroups) {
    if (choice === null) blockers.push({ code: "override_choice", group });
    if (choice !== "reset") continue;
    overridesReset.push(group);
    for (const field of fields) delete next[field];
  }
  const measuresRealigned: string[] = [];
  for (const field of LAYOUT_MEASURES) {
    if (!isSet(device[field])) continue;
    next[field] = null;
    measuresRealigned.push(field);
  }
  const dinWidthKept = Boolean(device.dinPanelId) && isSet(device.dinModuleWidth);
  if (!device.dinPanelId && Object.hasOwn(device, "dinModuleWidth")) {
    delete next.dinModuleWidth;
    measuresRealigned.push("dinModuleWidth");
  }
  const newDevice = next as Device;

  // Rack space.
  if (device.rackId) {
    const keptRu = typeof newDevice.customRu === "number" && Number.isFinite(newDevice.customRu) ? newDevice.customRu : null;
    const units = Math.max(0, keptRu ?? (typeof newType.ru === "number" && Number.isFinite(newType.ru) ? newType.ru : 0));
    if (units === 0) blockers.push({ code: "rack_not_mountable" });
    else {
      const rack = racks.find((entry) => entry.id === device.rackId);
      const totalU = typeof rack?.totalU === "number" ? rack.totalU : DEFAULT_RACK_UNITS;
      const rackId = device.rackId;
      const sized = { ...newDevice, customRu: units };
      const accessories = state.rackAccessories ?? [];
      const before = rackCapacity(state.devices, accessories, rackId, totalU);
      const after = rackCapacity(state.devices.map((entry) => (entry === device ? sized : entry)), accessories, rackId, totalU);
      const own = `device:${device.id}`;
      const grows = (map: "capacity" | "overlap") =>
        [...after[map]].some(([key, value]) => key.split("|").includes(own) && value > (before[map].get(key) ?? 0));
      if (grows("capacity") || grows("overlap")) blockers.push({ code: "rack_conflict" });
    }
  }

  // Remapping cable ends, interfaces and switch port records.
  const mapping = new Map(rows.filter((row) => row.target !== null).map((row) => [row.oldPortId, row.target!]));
  const mappedPort = (portId: unknown) => (typeof portId === "string" ? (mapping.get(portId) ?? portId) : portId);
  let cablesRemapped = 0;
  let endpointsRemapped = 0;
  let branchIdsAssigned = 0;
  const connections = mapList(state.connections, (connection) => {
    let changedEnds = 0;
    let result = connection;
    for (const end of ["from", "to"] as const) {
      const port = connection[`${end}PortId`];
      if (connection[`${end}DeviceId`] !== device.id || mappedPort(port) === port) continue;
      result = { ...result, [`${end}PortId`]: mappedPort(port) };
      changedEnds += 1;
    }
    if (Array.isArray(connection.toEndpoints)) {
      const branches = connection.toEndpoints.map((branch): BranchEndpoint => {
        if (!isRecord(branch) || branch.deviceId !== device.id || mappedPort(branch.portId) === branch.portId) return branch;
        changedEnds += 1;
        const remapped = { ...branch, portId: mappedPort(branch.portId) as string };
        if (branch.id) return remapped;
        branchIdsAssigned += 1;
        return { ...remapped, id: branchKey(branch) };
      });
      if (branches.some((branch, i) => branch !== connection.toEndpoints![i])) {
        result = { ...result, toEndpoints: branches };
        const keys = branches.filter(isRecord).map((branch) => branchKey(branch));
        if (new Set(keys).size !== keys.length) blockers.push({ code: "branch_identity_collision", connectionId: connection.id });
      }
    }
    if (changedEnds > 0) {
      cablesRemapped += 1;
      endpointsRemapped += changedEnds;
    }
    return result;
  });
  let interfacesRemapped = 0;
  let interfacesDetached = 0;
  const networkInterfaces = mapList(state.networkInterfaces, (iface) => {
    if (iface.deviceId !== device.id || typeof iface.portId !== "string" || iface.portId === "") return iface;
    if (detach.has(String(iface.id))) {
      interfacesDetached += 1;
      return { ...iface, portId: null };
    }
    const port = mappedPort(iface.portId);
    if (port === iface.portId) return iface;
    interfacesRemapped += 1;
    return { ...iface, portId: port };
  });
  const switchPortsDropped = switchRecords.length - documented.length;
  const kept = removeWhere(state.switchPorts, (record) => record.deviceId === device.id && isEmptySwitchPort(record));
  const switchPorts = mapList(kept, (record) => {
    if (record.deviceId !== device.id) return record;
    const portId = String(mappedPort(record.portId));
    return portId === record.portId ? record : { ...record, portId, id: switchPortId(device.id, portId) };
  });
  const touches = (connection: Connection) => connectionEndpoints(connection).some((end) => end.deviceId === device.id);
  const detachedCables = removeWhere(state.detachedCables, (entry) => entry.deviceId === device.id || touches(entry.connection));
  const devices = mapList(state.devices, (entry) => (entry === device ? newDevice : entry));

  const ok = blockers.length === 0;
  const summary: ReplacementSummary = {
    fromTypeId: from,
    toTypeId: newType.id,
    cablesRemapped,
    endpointsRemapped,
    branchIdsAssigned,
    interfacesRemapped,
    interfacesDetached,
    switchPortsRemapped: documented.length,
    switchPortsDropped,
    overridesReset,
    measuresRealigned,
    dinWidthKept,
    poe: ok ? poeChanges(state, { devices, connections }, device.id) : [],
  };
  return {
    ok,
    refusal: null,
    blockers,
    rows,
    overrideGroups,
    fingerprint,
    summary,
    state: ok ? { devices, connections, networkInterfaces, switchPorts, detachedCables } : null,
  };
}

/** Budgets of the sources that are the device or feed it, before and after. */
function poeChanges(before: ReplacementState, after: Pick<ReplacementState, "devices" | "connections">, deviceId: string): PoeChange[] {
  const old = analyzePoe(before);
  const now = analyzePoe(after);
  const concerned = (source: { deviceId: string; consumers: { deviceId: string }[] }) =>
    source.deviceId === deviceId || source.consumers.some((consumer) => consumer.deviceId === deviceId);
  const ids = [...new Set([...old.sources, ...now.sources].filter(concerned).map((source) => source.deviceId))];
  return ids.map((sourceId) => {
    const was = old.sources.find((source) => source.deviceId === sourceId);
    const is = now.sources.find((source) => source.deviceId === sourceId);
    const device = after.devices.find((entry) => entry.id === sourceId);
    return {
      sourceId,
      label: device?.label || sourceId,
      budgetBefore: was?.budgetWatts ?? 0,
      allocatedBefore: was?.allocatedWatts ?? 0,
      budgetAfter: is?.budgetWatts ?? 0,
      allocatedAfter: is?.allocatedWatts ?? 0,
      overAfter: is?.overBudget ?? false,
    };
  });
}

export function replacementVerdict(state: ReplacementState, request: ReplacementRequest, options: ReplacementOptions = {}): Verdict {
  const device = state.devices.find((entry) => entry.id === request.deviceId);
  const from = request.fromTypeId;
  if (device && typeof from === "string" && from !== "" && from !== request.newTypeId && device.typeId === request.newTypeId) return { ok: true, noop: true };
  const plan = planReplacement(state, request, options);
  if (plan.ok) return { ok: true };
  return { ok: false, reason: plan.refusal ?? plan.blockers[0]?.code ?? "not_applied" };
}

/** The state with the replacement made, or the same state when the plan is not ok. */
export function applyReplacement<S extends ReplacementState>(state: S, request: ReplacementRequest, options: ReplacementOptions = {}): S {
  const plan = planReplacement(state, request, options);
  if (!plan.ok || !plan.state) return state;
  return { ...state, ...plan.state };
}
