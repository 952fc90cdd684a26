// The copies of used library types a project saves with itself (`deviceTypeFallbacks`): the project
// still opens with its types where the library lacks them, and ports that left or changed in the
// library are remembered (`retiredPorts`, `divergedPorts`) so cable ends on them can be explained.
// Also the fingerprint that tells whether two products changed since a replacement was previewed.
import { isRecord, type Connection, type Device, type DeviceType, type KitInstance, type Port, type TypeSnapshot } from "../model/records";
import { connectionEndpoints } from "./endpoints";

/** The library fields a snapshot (and a history version) holds. */
export const SNAPSHOT_FIELDS = [
  "name",
  "category",
  "manufacturer",
  "model",
  "partNumber",
  "description",
  "width",
  "height",
  "color",
  "isSwitch",
  "ru",
  "wattsMax",
  "poeSupplyWatts",
  "poeDrawWatts",
  "physicalWidthMm",
  "physicalHeightMm",
  "physicalDepthMm",
  "textColor",
  "borderColor",
  "borderWidth",
  "icon",
  "drawing",
  "drawingTop",
  "rear",
  "source",
  "ports",
  "compositeComponents",
] as const;

/** Values equal all the way down (key order of records ignored). */
export function deepEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => deepEqual(item, b[i]));
  }
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && deepEqual(a[key], b[key]));
}

const portsOf = (value: unknown): Port[] => (Array.isArray(value) ? value.filter((port): port is Port => isRecord(port) && typeof port.id === "string") : []);

/** The library fields of a type as a project remembers them (and as its history records them). */
export function liveSnapshot(type: DeviceType): TypeSnapshot {
  const snapshot: TypeSnapshot = { id: type.id };
  for (const field of SNAPSHOT_FIELDS) if (type[field] !== undefined) (snapshot as Record<string, unknown>)[field] = type[field];
  return snapshot;
}

/** The previous definition of a port: as it diverged, else as listed, else as retired. */
export function previousPort(snapshot: TypeSnapshot, portId: string): Port | undefined {
  for (const list of [snapshot.divergedPorts, snapshot.ports, snapshot.retiredPorts]) {
    const port = portsOf(list).find((entry) => entry.id === portId);
    if (port) return port;
  }
  return undefined;
}

export function buildTypeSnapshots({
  devices,
  connections,
  kitInstances,
  currentFallbacks,
  resolveLiveType,
}: {
  devices: readonly Device[];
  connections: readonly Connection[];
  kitInstances: readonly KitInstance[];
  currentFallbacks: readonly TypeSnapshot[];
  resolveLiveType: (typeId: string) => DeviceType | null | undefined;
}): TypeSnapshot[] {
  const used: string[] = [];
  const use = (id: unknown) => {
    if (typeof id === "string" && id !== "" && !used.includes(id)) used.push(id);
  };
  devices.forEach((device) => use(device.typeId));
  kitInstances.forEach((kit) => use(kit.productTypeId));

  const usedPorts = new Map<string, Set<string>>();
  const byId = new Map(devices.map((device) => [device.id, device]));
  for (const connection of connections) {
    for (const end of connectionEndpoints(connection)) {
      const device = end.deviceId === null ? undefined : byId.get(end.deviceId);
      if (!device || Array.isArray(device.customPorts) || end.portId === null) continue;
      const ports = usedPorts.get(device.typeId) ?? new Set<string>();
      ports.add(end.portId);
      usedPorts.set(device.typeId, ports);
    }
  }

  const previous = new Map<string, TypeSnapshot>();
  for (const snapshot of currentFallbacks) if (isRecord(snapshot) && typeof snapshot.id === "string" && !previous.has(snapshot.id)) previous.set(snapshot.id, snapshot);

  const snapshots: TypeSnapshot[] = [];
  for (const typeId of used) {
    const live = resolveLiveType(typeId);
    const before = previous.get(typeId);
    if (!live) {
      if (before) snapshots.push(before);
      continue;
    }
    const snapshot = liveSnapshot(live);
    const livePorts = portsOf(live.ports);
    const retired: Port[] = [];
    const diverged: Port[] = [];
    for (const portId of [...(usedPorts.get(typeId) ?? [])].sort()) {
      const old = before ? previousPort(before, portId) : undefined;
      if (!old) continue;
      const current = livePorts.find((port) => port.id === portId);
      if (!current) retired.push(old);
      else if (!deepEqual(old, current)) diverged.push(old);
    }
    if (retired.length > 0) snapshot.retiredPorts = retired;
    if (diverged.length > 0) snapshot.divergedPorts = diverged;
    snapshots.push(snapshot);
  }
  return snapshots;
}

/** The snapshot with the listed ports taken from the live type, no longer retired or diverged. */
export function adoptLivePorts(snapshot: TypeSnapshot, livePorts: readonly Port[], portIds: readonly string[]): TypeSnapshot {
  const adopted = portsOf(livePorts).filter((port) => portIds.includes(port.id));
  if (adopted.length === 0) return snapshot;
  const ids = new Set(adopted.map((port) => port.id));
  const ports = portsOf(snapshot.ports).map((port) => adopted.find((live) => live.id === port.id) ?? port);
  for (const port of adopted) if (!ports.some((entry) => entry.id === port.id)) ports.push(port);
  const next: TypeSnapshot = { ...snapshot, ports };
  for (const key of ["retiredPorts", "divergedPorts"] as const) {
    const kept = portsOf(snapshot[key]).filter((port) => !ids.has(port.id));
    if (kept.length > 0) next[key] = kept;
    else delete next[key];
  }
  return deepEqual(next, snapshot) ? snapshot : next;
}

// Fingerprint.

const FINGERPRINT_FIELDS = ["ru", "isSwitch", "wattsMax", "poeSupplyWatts", "poeDrawWatts", "physicalWidthMm", "physicalHeightMm", "physicalDepthMm", "width", "height"] as const;
const PORT_FIELDS = ["id", "label", "type", "poeClass", "poeDirection", "speed"] as const;

function fingerprintRecord(type: DeviceType | null | undefined): Record<string, unknown> {
  const record: Record<string, unknown> = {};
  for (const field of FINGERPRINT_FIELDS) record[field] = type?.[field] ?? null;
  record.composite = Array.isArray(type?.compositeComponents) && type.compositeComponents.length > 0;
  record.ports = portsOf(type?.ports).map((port) => PORT_FIELDS.map((field) => port[field] ?? null));
  return record;
}

/** The 32-bit multiply-by-33 string hash (seed 5381), unsigned, in base 36. */
export function stringHash33(text: string): string {
  let hash = 5381;
  for (let i = 0; i < text.length; i += 1) hash = (Math.imul(hash, 33) + text.charCodeAt(i)) >>> 0;
  return hash.toString(36);
}

/** Changes when either product changes in anything a replacement depends on. */
export function typeFingerprint(oldType: DeviceType | null | undefined, newType: DeviceType | null | undefined): string {
  return stringHash33(JSON.stringify([fingerprintRecord(oldType), fingerprintRecord(newType)]));
}
