// Cable ends and the ports they point at: enumerating a cable's ends, when a port counts as used,
// the integrity findings (ends on ports or devices that no longer exist, ports used twice) and the
// impact of changing or removing ports and cable types. Pure functions over the project's records.
import { getDeviceType, getEffectivePorts } from "../library/deviceLibrary";
import { isRecord, type Connection, type Device, type KitInstance, type Port, type TypeSnapshot } from "../model/records";

export interface Endpoint {
  /** "fromPortId", "toPortId" or "toEndpoints[<index>]". */
  field: string;
  deviceId: string | null;
  portId: string | null;
}

export interface PortRef {
  deviceId: string;
  portId: string;
}

const asId = (value: unknown): string | null => (typeof value === "string" ? value : null);

/** Source, destination, then the branches in order. */
export function connectionEndpoints(connection: Connection): Endpoint[] {
  const ends: Endpoint[] = [
    { field: "fromPortId", deviceId: asId(connection.fromDeviceId), portId: asId(connection.fromPortId) },
    { field: "toPortId", deviceId: asId(connection.toDeviceId), portId: asId(connection.toPortId) },
  ];
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
  branches.forEach((branch, index) => {
    if (isRecord(branch)) ends.push({ field: `toEndpoints[${index}]`, deviceId: asId(branch.deviceId), portId: asId(branch.portId) });
  });
  return ends;
}

export function portKey(deviceId: string, portId: string): string {
  return `${deviceId}\u0000${portId}`;
}

/** Every (device, port) that some cable end names, as `portKey`s. */
export function usedPortKeys(connections: readonly Connection[]): Set<string> {
  const used = new Set<string>();
  // The ends of `connectionEndpoints`, read in place: whole projects pass here on every analysis.
  const add = (deviceId: unknown, portId: unknown) => {
    if (typeof deviceId === "string" && typeof portId === "string") used.add(portKey(deviceId, portId));
  };
  for (const connection of connections) {
    add(connection.fromDeviceId, connection.fromPortId);
    add(connection.toDeviceId, connection.toPortId);
    if (Array.isArray(connection.toEndpoints)) for (const branch of connection.toEndpoints) if (isRecord(branch)) add(branch.deviceId, branch.portId);
  }
  return used;
}

const usedCache = new WeakMap<readonly Connection[], ReadonlySet<string>>();

/** `usedPortKeys` once per cable list, for readers that keep to `has`. */
export function usedPortKeysOnce(connections: readonly Connection[]): ReadonlySet<string> {
  let used = usedCache.get(connections);
  if (!used) {
    used = usedPortKeys(connections);
    usedCache.set(connections, used);
  }
  return used;
}

export function isPortUsed(connections: readonly Connection[], deviceId: string, portId: string): boolean {
  return connections.some((connection) => connectionEndpoints(connection).some((end) => end.deviceId === deviceId && end.portId === portId));
}

/** The port is the source of some cable. */
export function isPortConnectionSource(connections: readonly Connection[], deviceId: string, portId: string): boolean {
  return connections.some((connection) => connection.fromDeviceId === deviceId && connection.fromPortId === portId);
}

/** The ports a placed device has now: its own list, else its type's. */
export function devicePorts(device: Device): Port[] {
  return getEffectivePorts(device, getDeviceType(device.typeId));
}

// Integrity findings.

export type MissingPortStatus = "type-unavailable" | "historical" | "unknown";

export interface PortCandidate {
  id: string;
  label: string;
  type: string;
  suggested: boolean;
}

export interface MissingPortFinding {
  connectionId: string;
  code: string;
  field: string;
  deviceId: string;
  deviceName: string;
  typeId: string;
  missingPortId: string | null;
  status?: MissingPortStatus;
  historical?: { label: string; type: string } | null;
  candidates?: PortCandidate[];
}

export interface MissingDeviceFinding {
  connectionId: string;
  code: string;
  field: string;
  missingDeviceId: string | null;
}

export interface PortConflict {
  deviceId: string;
  portId: string;
  uses: { connectionId: string; code: string; field: string }[];
}

function devicesById(devices: readonly Device[]): Map<string, Device> {
  const byId = new Map<string, Device>();
  for (const device of devices) if (!byId.has(device.id)) byId.set(device.id, device);
  return byId;
}

/** Cable ends whose device exists but does not have the port. */
export function findMissingPorts(devices: readonly Device[], connections: readonly Connection[]): MissingPortFinding[] {
  const byId = devicesById(devices);
  const portIds = new Map<Device, Set<string>>();
  const findings: MissingPortFinding[] = [];
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      const device = end.deviceId === null ? undefined : byId.get(end.deviceId);
      if (!device) continue;
      let ids = portIds.get(device);
      if (!ids) {
        ids = new Set(devicePorts(device).map((port) => port.id));
        portIds.set(device, ids);
      }
      if (end.portId !== null && ids.has(end.portId)) continue;
      findings.push({
        connectionId: connection.id,
        code: connection.code,
        field: end.field,
        deviceId: device.id,
        deviceName: device.label,
        typeId: device.typeId,
        missingPortId: end.portId,
      });
    }
  }
  return findings;
}

function historicalPort(snapshot: TypeSnapshot | undefined, portId: string | null): Port | undefined {
  if (!snapshot || portId === null) return undefined;
  const ports = [...(Array.isArray(snapshot.ports) ? snapshot.ports : []), ...(Array.isArray(snapshot.retiredPorts) ? snapshot.retiredPorts : [])];
  return ports.find((port) => isRecord(port) && port.id === portId);
}

/** The findings of `findMissingPorts` with what is known of each missing port and the free ports that could replace it. */
export function classifyMissingPorts(
  devices: readonly Device[],
  connections: readonly Connection[],
  deviceTypeFallbacks: readonly TypeSnapshot[],
): MissingPortFinding[] {
  const byId = devicesById(devices);
  const used = usedPortKeys(connections);
  return findMissingPorts(devices, connections).map((finding) => {
    const device = byId.get(finding.deviceId)!;
    if (getDeviceType(device.typeId).unresolved) return { ...finding, status: "type-unavailable", historical: null, candidates: [] };
    const snapshot = Array.isArray(device.customPorts) ? undefined : deviceTypeFallbacks.find((entry) => entry.id === device.typeId);
    const port = historicalPort(snapshot, finding.missingPortId);
    const historical = port ? { label: String(port.label ?? ""), type: String(port.type ?? "") } : null;
    const candidates = devicePorts(device)
      .filter((candidate) => !used.has(portKey(device.id, candidate.id)))
      .map((candidate) => ({
        id: candidate.id,
        label: candidate.label,
        type: candidate.type,
        suggested: historical !== null && candidate.label === historical.label && candidate.type === historical.type,
      }));
    return { ...finding, status: historical ? "historical" : "unknown", historical, candidates };
  });
}

/** Cable ends naming a device that is not in the project (the empty ends of spare cables excepted). */
export function findMissingDevices(devices: readonly Device[], connections: readonly Connection[]): MissingDeviceFinding[] {
  const byId = devicesById(devices);
  const findings: MissingDeviceFinding[] = [];
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      if (end.deviceId === null && end.portId === null && (end.field === "fromPortId" || end.field === "toPortId")) continue;
      if (end.deviceId !== null && byId.has(end.deviceId)) continue;
      findings.push({ connectionId: connection.id, code: connection.code, field: end.field, missingDeviceId: end.deviceId });
    }
  }
  return findings;
}

/** Ports named by more than one cable end. */
export function findPortConflicts(connections: readonly Connection[]): PortConflict[] {
  const groups = new Map<string, PortConflict>();
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      if (end.deviceId === null || end.portId === null) continue;
      const key = portKey(end.deviceId, end.portId);
      let group = groups.get(key);
      if (!group) {
        group = { deviceId: end.deviceId, portId: end.portId, uses: [] };
        groups.set(key, group);
      }
      group.uses.push({ connectionId: connection.id, code: connection.code, field: end.field });
    }
  }
  return [...groups.values()].filter((group) => group.uses.length > 1);
}

/** Every end on one of the devices at the old port moves to the new port; untouched cables keep their identity. */
export function remapPortEndpoints(connections: readonly Connection[], deviceIds: readonly string[], oldPortId: string, newPortId: string): readonly Connection[] {
  const devices = new Set(deviceIds);
  const hits = (deviceId: unknown, portId: unknown) => typeof deviceId === "string" && devices.has(deviceId) && portId === oldPortId;
  let changed = false;
  const next = connections.map((connection) => {
    let result = connection;
    if (hits(connection.fromDeviceId, connection.fromPortId)) result = { ...result, fromPortId: newPortId };
    if (hits(connection.toDeviceId, connection.toPortId)) result = { ...result, toPortId: newPortId };
    const branches = connection.toEndpoints;
    if (Array.isArray(branches) && branches.some((branch) => isRecord(branch) && hits(branch.deviceId, branch.portId))) {
      result = { ...result, toEndpoints: branches.map((branch) => (isRecord(branch) && hits(branch.deviceId, branch.portId) ? { ...branch, portId: newPortId } : branch)) };
    }
    if (result !== connection) changed = true;
    return result;
  });
  return changed ? next : connections;
}

// Impact analyses, run before a change is made.

export type PortScope = { kind: "instance"; deviceId: string } | { kind: "type"; typeId: string };

export function portRemovalImpact(devices: readonly Device[], connections: readonly Connection[], scope: PortScope, portId: string) {
  const affectedDeviceIds =
    scope.kind === "instance"
      ? devices.filter((device) => device.id === scope.deviceId).map((device) => device.id)
      : devices.filter((device) => device.typeId === scope.typeId && !Array.isArray(device.customPorts)).map((device) => device.id);
  const affected = new Set(affectedDeviceIds);
  const affectedConnections: { connectionId: string; code: string; fields: string[] }[] = [];
  for (const connection of connections) {
    const fields = connectionEndpoints(connection)
      .filter((end) => end.deviceId !== null && affected.has(end.deviceId) && end.portId === portId)
      .map((end) => end.field);
    if (fields.length > 0) affectedConnections.push({ connectionId: connection.id, code: connection.code, fields });
  }
  return { affectedDeviceIds, affectedConnections, connectionCount: affectedConnections.length };
}

export function typeUsage(devices: readonly Device[], kitInstances: readonly KitInstance[], typeId: string) {
  return {
    deviceCount: devices.filter((device) => device.typeId === typeId).length,
    kitInstanceCount: kitInstances.filter((kit) => kit.productTypeId === typeId).length,
  };
}

/** Cable ends on devices of the type (without their own ports) whose port the new list no longer has. */
export function typePortChangeImpact(devices: readonly Device[], connections: readonly Connection[], typeId: string, newPorts: readonly Port[]) {
  const ids = new Set(newPorts.map((port) => port.id));
  const ofType = new Set(devices.filter((device) => device.typeId === typeId && !Array.isArray(device.customPorts)).map((device) => device.id));
  const affectedConnections: { connectionId: string; code: string; field: string; portId: string | null }[] = [];
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      if (end.deviceId === null || !ofType.has(end.deviceId) || (end.portId !== null && ids.has(end.portId))) continue;
      affectedConnections.push({ connectionId: connection.id, code: connection.code, field: end.field, portId: end.portId });
    }
  }
  return { affectedConnections, connectionCount: affectedConnections.length };
}

function segmentsOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function overrideCount(segments: unknown, typeId: string): number {
  return segmentsOf(segments).filter((segment) => isRecord(segment) && isRecord(segment.overrides) && segment.overrides.physicalCableTypeId === typeId).length;
}

export function physicalCableTypeUsage(connections: readonly Connection[], physicalCableTypeId: string) {
  let baseCount = 0;
  let overrides = 0;
  const affectedConnectionIds: string[] = [];
  const affectedCodes: string[] = [];
  for (const connection of connections) {
    const base = connection.physicalCableTypeId === physicalCableTypeId;
    let count = overrideCount(connection.segments, physicalCableTypeId);
    for (const branch of segmentsOf(connection.toEndpoints)) if (isRecord(branch)) count += overrideCount(branch.segments, physicalCableTypeId);
    if (base) baseCount += 1;
    overrides += count;
    if (base || count > 0) {
      affectedConnectionIds.push(connection.id);
      affectedCodes.push(connection.code);
    }
  }
  return { physicalCableTypeId, baseCount, overrideCount: overrides, usageCount: baseCount + overrides, affectedConnectionIds, affectedCodes };
}
