// The PoE budget: power follows unbranched cables from sourcing equipment (and pass-through devices
// fed in turn) to powered devices; each powered device takes its power from the first source that
// reaches it, in project order.
import { fallbackRegistryEpoch, getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import { libraryStore } from "../library/libraryStore";
import type { Connection, Device, DeviceType, Port } from "../model/records";
import { portKey, usedPortKeysOnce } from "./endpoints";

/** Watts available to a powered device by PoE class. */
export const POE_CLASS_WATTS: Readonly<Record<string, number>> = { PoE: 12.95, "PoE+": 25.5, "PoE++": 51, "PoE Ultra": 71 };

const POE_SIGNALS = new Set(["lan", "dante"]);

export type PoeRole = "source" | "sink" | "passthrough" | "none" | "unknown";

export interface PoeDeviceState {
  deviceId: string;
  role: PoeRole;
  localPowerWatts: number;
  poeSupplyBudgetWatts: number;
  poeRequiredWatts: number;
  poeReceivedWatts: number;
  poeDeliveredWatts: number;
  poweredByDeviceId: string | null;
  rootSourceId: string | null;
  unresolvedType: boolean;
}

export interface PoeSource {
  deviceId: string;
  budgetWatts: number;
  allocatedWatts: number;
  remainingWatts: number;
  overBudget: boolean;
  consumers: { deviceId: string; watts: number }[];
}

export type PoeWarning =
  | { type: "POE_CYCLE"; deviceIds: string[] }
  | { type: "POE_BUDGET_EXCEEDED"; deviceId: string; budgetWatts: number; allocatedWatts: number }
  | { type: "POE_NO_SOURCE"; deviceId: string }
  | { type: "POE_UNRESOLVED_DEVICE"; deviceId: string };

export interface PoeAnalysis {
  devices: Map<string, PoeDeviceState>;
  sources: PoeSource[];
  warnings: PoeWarning[];
}

/** The effective type of a placed device; null when its type is not known. */
export function effectivePoeType(device: Device): DeviceType | null {
  const type = getEffectiveDeviceTypeCached(device);
  return type.unresolved ? null : type;
}

const watts = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0);

/** A device whose first power port is cabled takes no PoE. */
export function isLocallyPowered(deviceId: string, type: DeviceType | null | undefined, used: ReadonlySet<string>): boolean {
  const power = (Array.isArray(type?.ports) ? type.ports : []).find((port) => port.type === "power");
  return power !== undefined && used.has(portKey(deviceId, power.id));
}

/**
 * The watts one link carries to a powered peer: none when the peer is locally powered, else its
 * draw, else the class watts of its port (unless that port sends power out).
 */
export function linkPoeWatts(peerType: DeviceType | null | undefined, peerPort: Port | null | undefined, peerLocallyPowered: boolean): number {
  if (peerLocallyPowered) return 0;
  const draw = watts(peerType?.poeDrawWatts);
  if (draw > 0) return draw;
  if (peerPort?.poeClass && peerPort.poeDirection !== "out") return POE_CLASS_WATTS[peerPort.poeClass] ?? 0;
  return 0;
}

interface Link {
  ownPort: string;
  peerId: string;
  peerPort: string;
}

export function analyzePoe({
  devices,
  connections,
  getDeviceType = effectivePoeType,
}: {
  devices: readonly Device[];
  connections: readonly Connection[];
  getDeviceType?: (device: Device) => DeviceType | null | undefined;
}): PoeAnalysis {
  const states = new Map<string, PoeDeviceState>();
  const types = new Map<string, DeviceType>();
  const used = usedPortKeysOnce(connections);
  const locallyPowered = new Set<string>();
  for (const device of devices) {
    if (states.has(device.id)) continue;
    let type: DeviceType | null | undefined = null;
    try {
      type = getDeviceType(device);
    } catch {
      type = null;
    }
    const supply = watts(type?.poeSupplyWatts);
    const draw = watts(type?.poeDrawWatts);
    const role: PoeRole = !type ? "unknown" : supply > 0 && draw > 0 ? "passthrough" : supply > 0 ? "source" : draw > 0 ? "sink" : "none";
    if (type) {
      types.set(device.id, type);
      if (isLocallyPowered(device.id, type, used)) locallyPowered.add(device.id);
    }
    states.set(device.id, {
      deviceId: device.id,
      role,
      localPowerWatts: watts(type?.wattsMax),
      poeSupplyBudgetWatts: supply,
      poeRequiredWatts: draw,
      poeReceivedWatts: 0,
      poeDeliveredWatts: 0,
      poweredByDeviceId: null,
      rootSourceId: null,
      unresolvedType: role === "unknown",
    });
  }

  const links = new Map<string, Link[]>();
  const addLink = (from: string, link: Link) => {
    const list = links.get(from);
    if (list) list.push(link);
    else links.set(from, [link]);
  };
  for (const connection of connections) {
    if (Array.isArray(connection.toEndpoints) && connection.toEndpoints.length > 0) continue;
    const { fromDeviceId, fromPortId, toDeviceId, toPortId } = connection;
    if (typeof fromDeviceId !== "string" || typeof toDeviceId !== "string") continue;
    addLink(fromDeviceId, { ownPort: String(fromPortId), peerId: toDeviceId, peerPort: String(toPortId) });
    addLink(toDeviceId, { ownPort: String(toPortId), peerId: fromDeviceId, peerPort: String(fromPortId) });
  }
  const portOf = (deviceId: string, portId: string): Port | undefined => types.get(deviceId)?.ports?.find((port) => port.id === portId);

  const warnings: PoeWarning[] = [];
  const walk = (current: PoeDeviceState, path: string[], root: string): void => {
    for (const link of links.get(current.deviceId) ?? []) {
      if (path.includes(link.peerId)) {
        warnings.push({ type: "POE_CYCLE", deviceIds: [...path, link.peerId] });
        continue;
      }
      const peer = states.get(link.peerId);
      if (!peer || peer.role === "unknown" || peer.role === "source") continue;
      const ownPort = portOf(current.deviceId, link.ownPort);
      const peerPort = portOf(peer.deviceId, link.peerPort);
      if (ownPort?.poeDirection === "in" || peerPort?.poeDirection === "out") continue;
      if (peerPort && !POE_SIGNALS.has(peerPort.type)) continue;
      const given = linkPoeWatts(types.get(peer.deviceId), peerPort, locallyPowered.has(peer.deviceId));
      if (given === 0 || peer.poweredByDeviceId !== null) continue;
      peer.poeReceivedWatts = given;
      if (peer.poeRequiredWatts === 0) peer.poeRequiredWatts = given;
      peer.poweredByDeviceId = current.deviceId;
      peer.rootSourceId = root;
      current.poeDeliveredWatts += given;
      if (peer.role === "passthrough") walk(peer, [...path, peer.deviceId], root);
    }
  };
  for (const state of states.values()) if (state.role === "source" || state.role === "passthrough") walk(state, [state.deviceId], state.deviceId);

  // Each source's consumers in project order, gathered in one pass rather than one scan per source.
  const consumersOf = new Map<string, { deviceId: string; watts: number }[]>();
  for (const other of states.values()) {
    if (other.rootSourceId === null) continue;
    const list = consumersOf.get(other.rootSourceId);
    const entry = { deviceId: other.deviceId, watts: other.poeReceivedWatts };
    if (list) list.push(entry);
    else consumersOf.set(other.rootSourceId, [entry]);
  }
  const sources: PoeSource[] = [];
  for (const state of states.values()) {
    if (state.role !== "source" && state.role !== "passthrough") continue;
    const allocated = state.poeDeliveredWatts;
    const overBudget = allocated > state.poeSupplyBudgetWatts;
    const consumers = (consumersOf.get(state.deviceId) ?? []).filter((entry) => entry.deviceId !== state.deviceId);
    sources.push({ deviceId: state.deviceId, budgetWatts: state.poeSupplyBudgetWatts, allocatedWatts: allocated, remainingWatts: state.poeSupplyBudgetWatts - allocated, overBudget, consumers });
    if (overBudget) warnings.push({ type: "POE_BUDGET_EXCEEDED", deviceId: state.deviceId, budgetWatts: state.poeSupplyBudgetWatts, allocatedWatts: allocated });
  }
  for (const state of states.values()) {
    // A device powered from its own supply needs no PoE feeder.
    const draw = watts(types.get(state.deviceId)?.poeDrawWatts);
    if ((state.role === "sink" || state.role === "passthrough") && draw > 0 && state.poweredByDeviceId === null && !locallyPowered.has(state.deviceId)) {
      warnings.push({ type: "POE_NO_SOURCE", deviceId: state.deviceId });
    }
  }
  for (const state of states.values()) {
    if (state.role !== "unknown") continue;
    const linked = (links.get(state.deviceId) ?? []).some((link) => {
      const role = states.get(link.peerId)?.role;
      return role === "source" || role === "sink" || role === "passthrough";
    });
    if (linked) warnings.push({ type: "POE_UNRESOLVED_DEVICE", deviceId: state.deviceId });
  }
  return { devices: states, sources, warnings };
}

const analysisCache = new WeakMap<readonly Device[], { connections: readonly Connection[]; version: number; epoch: number; analysis: PoeAnalysis }>();

/** `analyzePoe` with effective types, run once per devices, connections and library state. */
export function analyzePoeOnce(devices: readonly Device[], connections: readonly Connection[]): PoeAnalysis {
  const version = libraryStore.getVersion();
  const epoch = fallbackRegistryEpoch();
  const cached = analysisCache.get(devices);
  if (cached && cached.connections === connections && cached.version === version && cached.epoch === epoch) return cached.analysis;
  const analysis = analyzePoe({ devices, connections });
  analysisCache.set(devices, { connections, version, epoch, analysis });
  return analysis;
}
