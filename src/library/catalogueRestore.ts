// The project against the library it is opened with: which types and ports the project's cables
// use that the library lacks or defines differently (from the project's type snapshots), putting
// them back into the library (adding only), and taking the library's definition of one port.
import { isRecord, type Connection, type Device, type DeviceType, type Port, type TypeSnapshot } from "../model/records";
import { connectionEndpoints } from "../utils/endpoints";
import { deepEqual, previousPort } from "../utils/typeSnapshots";
import { getCustomDeviceType, getLiveDeviceType, isLibraryTypeId } from "./deviceLibrary";
import { flushTypeVersion, saveCatalogueOverride, saveCustomType } from "./libraryWrites";

export interface PortShape {
  label: string;
  type: string;
}

export interface MissingTypeItem {
  typeId: string;
  name: string;
  /** Distinct cables using any of its ports. */
  cables: number;
  /** What a restore writes: the snapshot with its used ports as recorded. */
  data: DeviceType;
}

interface PortItem {
  typeId: string;
  typeName: string;
  portId: string;
  cables: number;
  deviceIds: string[];
}

export interface DivergedPortItem extends PortItem {
  reference: PortShape;
  current: PortShape;
  currentDefinition: Port;
}

export interface MissingPortItem extends PortItem {
  definition: Port;
  /** Another live port already has the recorded label. */
  labelClash: boolean;
}

export interface CatalogueRestorePlan {
  diverged: DivergedPortItem[];
  missingPorts: MissingPortItem[];
  missingTypes: MissingTypeItem[];
}

export interface RestorePlanInput {
  devices: readonly Device[];
  connections: readonly Connection[];
  fallbacks: readonly TypeSnapshot[];
  getLive(typeId: string): DeviceType | null;
  isBuiltIn(typeId: string): boolean;
}

const compareIds = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const portsOf = (value: unknown): Port[] => (Array.isArray(value) ? value.filter((port): port is Port => isRecord(port) && typeof port.id === "string") : []);
const shapeOf = (port: Port): PortShape => ({ label: String(port.label ?? ""), type: String(port.type ?? "") });

interface Usage {
  cables: Set<string>;
  devices: Set<string>;
}

/** (type id → port id → the cables and devices using it), over ends on devices that take their type's ports. */
function portUsage(devices: readonly Device[], connections: readonly Connection[]): Map<string, Map<string, Usage>> {
  const byId = new Map<string, Device>();
  for (const device of devices) if (!byId.has(device.id)) byId.set(device.id, device);
  const usage = new Map<string, Map<string, Usage>>();
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      if (end.deviceId === null || end.portId === null || end.portId === "") continue;
      const device = byId.get(end.deviceId);
      if (!device || typeof device.typeId !== "string" || device.typeId === "" || Array.isArray(device.customPorts)) continue;
      let ports = usage.get(device.typeId);
      if (!ports) usage.set(device.typeId, (ports = new Map<string, Usage>()));
      let use = ports.get(end.portId);
      if (!use) ports.set(end.portId, (use = { cables: new Set(), devices: new Set() }));
      use.cables.add(connection.id);
      use.devices.add(device.id);
    }
  }
  return usage;
}

/** The snapshot as a type to restore: recorded definitions of the used ports, retired used ones appended. */
function restorableData(snapshot: TypeSnapshot, usedPortIds: readonly string[]): DeviceType {
  const { retiredPorts: _retired, divergedPorts: _diverged, ...rest } = snapshot;
  const used = new Set(usedPortIds);
  const ports = portsOf(snapshot.ports).map((port) => (used.has(port.id) ? (previousPort(snapshot, port.id) ?? port) : port));
  const listed = new Set(ports.map((port) => port.id));
  for (const portId of [...usedPortIds].sort(compareIds)) {
    if (listed.has(portId)) continue;
    const recorded = previousPort(snapshot, portId);
    if (recorded) ports.push(recorded);
  }
  return { ...rest, name: typeof snapshot.name === "string" ? snapshot.name : snapshot.id, ports };
}

export function catalogueRestorePlan({ devices, connections, fallbacks, getLive, isBuiltIn }: RestorePlanInput): CatalogueRestorePlan {
  const plan: CatalogueRestorePlan = { diverged: [], missingPorts: [], missingTypes: [] };
  const snapshots = new Map<string, TypeSnapshot>();
  for (const snapshot of fallbacks) if (isRecord(snapshot) && typeof snapshot.id === "string" && !snapshots.has(snapshot.id)) snapshots.set(snapshot.id, snapshot);
  const usage = portUsage(devices, connections);
  for (const typeId of [...usage.keys()].sort(compareIds)) {
    const snapshot = snapshots.get(typeId);
    if (!snapshot) continue;
    const ports = usage.get(typeId)!;
    const portIds = [...ports.keys()].sort(compareIds);
    const live = getLive(typeId);
    if (!live) {
      if (isBuiltIn(typeId)) continue;
      const cables = new Set<string>();
      for (const use of ports.values()) for (const id of use.cables) cables.add(id);
      plan.missingTypes.push({ typeId, name: typeof snapshot.name === "string" && snapshot.name !== "" ? snapshot.name : typeId, cables: cables.size, data: restorableData(snapshot, portIds) });
      continue;
    }
    const livePorts = portsOf(live.ports);
    for (const portId of portIds) {
      const recorded = previousPort(snapshot, portId);
      if (!recorded) continue;
      const use = ports.get(portId)!;
      const base = { typeId, typeName: live.name, portId, cables: use.cables.size, deviceIds: [...use.devices] };
      const current = livePorts.find((port) => port.id === portId);
      // Synced entries come back with their keys reordered: only the values count.
      if (current) {
        if (!deepEqual(current, recorded)) plan.diverged.push({ ...base, reference: shapeOf(recorded), current: shapeOf(current), currentDefinition: current });
      } else {
        const label = shapeOf(recorded).label;
        plan.missingPorts.push({ ...base, definition: recorded, labelClash: livePorts.some((port) => String(port.label ?? "") === label) });
      }
    }
  }
  return plan;
}

export const isEmptyPlan = (plan: CatalogueRestorePlan): boolean => plan.diverged.length === 0 && plan.missingPorts.length === 0 && plan.missingTypes.length === 0;

// Restoring.

export type RestoreStatus = "restored" | "type-exists" | "already" | "conflict" | "type-missing" | "scope-changed" | "failed";

export type RestoreResult =
  | { kind: "type"; item: MissingTypeItem; status: RestoreStatus; error?: string }
  | { kind: "port"; item: MissingPortItem; status: RestoreStatus; error?: string };

/** Where a restore reads and writes: the library's current scope, its live types and its two writes. */
export interface RestoreLibrary {
  currentScope(): string | null;
  getLive(typeId: string): DeviceType | null;
  isBuiltIn(typeId: string): boolean;
  /** A new custom type, with its first version. */
  addCustomType(type: DeviceType): boolean;
  /** The type's ports replaced: an override of a built-in or catalogue type, a new version of a custom one. */
  writePorts(typeId: string, ports: Port[]): boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Adds what the project remembers and the library lacks; never changes what the library has. Types first, then ports. */
export function restoreToLibrary(scope: string | null, missingPorts: readonly MissingPortItem[], missingTypes: readonly MissingTypeItem[], library: RestoreLibrary): RestoreResult[] {
  const results: RestoreResult[] = [];
  let scopeChanged = false;
  const attempt = (run: () => RestoreStatus): { status: RestoreStatus; error?: string } => {
    if (!scopeChanged && library.currentScope() !== scope) scopeChanged = true;
    if (scopeChanged) return { status: "scope-changed" };
    try {
      return { status: run() };
    } catch (error) {
      return { status: "failed", error: messageOf(error) };
    }
  };
  for (const item of missingTypes) {
    const outcome = attempt(() => {
      if (library.getLive(item.typeId)) return "type-exists";
      const saved = library.addCustomType(structuredClone({ ...item.data, id: item.typeId }));
      return saved && library.getLive(item.typeId) ? "restored" : "failed";
    });
    results.push({ kind: "type", item, ...outcome });
  }
  for (const item of missingPorts) {
    const outcome = attempt(() => {
      const live = library.getLive(item.typeId);
      if (!live) return "type-missing";
      const ports = portsOf(live.ports);
      const same = ports.find((port) => port.id === item.portId);
      if (same) return deepEqual(same, item.definition) ? "already" : "conflict";
      const saved = library.writePorts(item.typeId, [...ports, structuredClone(item.definition)]);
      const now = saved ? portsOf(library.getLive(item.typeId)?.ports).find((port) => port.id === item.portId) : undefined;
      return now && deepEqual(now, item.definition) ? "restored" : "failed";
    });
    results.push({ kind: "port", item, ...outcome });
  }
  return results;
}

/** The library's definition of the diverged port, while the scope and that definition are still the ones the item saw; else null. */
export function acceptLibraryPortDefinition(scope: string | null, item: DivergedPortItem, library: Pick<RestoreLibrary, "currentScope" | "getLive">): Port | null {
  if (library.currentScope() !== scope) return null;
  const live = portsOf(library.getLive(item.typeId)?.ports).find((port) => port.id === item.portId);
  return live && deepEqual(live, item.currentDefinition) ? live : null;
}

/** The user library through its one write path; `currentScope` tells which library is active now. */
export function userRestoreLibrary(currentScope: () => string | null): RestoreLibrary {
  return {
    currentScope,
    getLive: getLiveDeviceType,
    isBuiltIn: isLibraryTypeId,
    addCustomType: saveCustomType,
    writePorts(typeId, ports) {
      let saved: boolean;
      if (isLibraryTypeId(typeId)) saved = saveCatalogueOverride(typeId, { ports });
      else {
        const custom = getCustomDeviceType(typeId);
        saved = custom ? saveCustomType({ ...custom, ports }) : false;
      }
      // The restore is one deliberate change: its version is recorded now, not 1.5 s later.
      if (saved) flushTypeVersion(typeId);
      return saved;
    },
  };
}
