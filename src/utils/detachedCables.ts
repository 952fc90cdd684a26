// The memory of cables recently taken off a port by dragging one of their ends away. While the
// session lasts, linking the port that stayed behind again brings the cable back with its code.
// Session state only: never saved with the project.
import { cableSignalType } from "../library/signalTypes";
import type { Connection } from "../model/records";
import { connectionEndpoints, portKey, usedPortKeys, type PortRef } from "./endpoints";

export interface DetachedCable {
  /** The port that stayed behind. */
  deviceId: string;
  portId: string;
  /** The whole removed cable record. */
  connection: Connection;
}

export const DETACHED_CABLE_LIMIT = 30;

export interface TypedPort extends PortRef {
  /** Signal type of the port. */
  type: string;
}

export type RestorableCable = { ok: true; connection: Connection } | { ok: false; reason: "duplicate-code"; code: string };

const hasBranches = (connection: Connection) => Array.isArray(connection.toEndpoints) && connection.toEndpoints.length > 0;
const samePort = (a: PortRef, b: PortRef) => a.deviceId === b.deviceId && a.portId === b.portId;
const isSource = (connection: Connection, port: PortRef) => connection.fromDeviceId === port.deviceId && connection.fromPortId === port.portId;
const isDestination = (connection: Connection, port: PortRef) => connection.toDeviceId === port.deviceId && connection.toPortId === port.portId;

/** Codes count as taken only when they are not empty: an empty code is no code. */
function codeInUse(connections: readonly Connection[], code: string): boolean {
  return code !== "" && connections.some((connection) => connection.code === code);
}

/** Puts the cable first, replacing an older record of it; cables with branches are not remembered. */
export function rememberDetachedCable(list: readonly DetachedCable[], keep: PortRef, connection: Connection): readonly DetachedCable[] {
  if (hasBranches(connection)) return list;
  const record: DetachedCable = { deviceId: keep.deviceId, portId: keep.portId, connection };
  return [record, ...list.filter((entry) => entry.connection.id !== connection.id)].slice(0, DETACHED_CABLE_LIMIT);
}

export function forgetDetachedCable(list: readonly DetachedCable[], connectionId: string): readonly DetachedCable[] {
  return list.some((entry) => entry.connection.id === connectionId) ? list.filter((entry) => entry.connection.id !== connectionId) : list;
}

/** Drops the records whose kept port a cable uses again; the same list when none does. */
export function pruneDetachedCables(list: readonly DetachedCable[], connections: readonly Connection[]): readonly DetachedCable[] {
  if (list.length === 0) return list;
  const used = usedPortKeys(connections);
  return list.some((entry) => used.has(portKey(entry.deviceId, entry.portId))) ? list.filter((entry) => !used.has(portKey(entry.deviceId, entry.portId))) : list;
}

/**
 * The remembered cable that a new link between ports A and B would bring back: the first record
 * whose kept port is A or B, with its far end moved to the other one when it is not already there.
 * Null when none applies.
 */
export function findRestorableCable(list: readonly DetachedCable[], connections: readonly Connection[], a: TypedPort, b: TypedPort): RestorableCable | null {
  const present = new Set(connections.map((connection) => connection.id));
  let used: Set<string> | null = null;
  const isUsed = (port: PortRef) => (used ??= usedPortKeys(connections)).has(portKey(port.deviceId, port.portId));
  for (const entry of list) {
    const cable = entry.connection;
    if (present.has(cable.id) || !(isSource(cable, entry) || isDestination(cable, entry))) continue;
    const kept = samePort(entry, a) ? a : samePort(entry, b) ? b : null;
    if (!kept) continue;
    const other = kept === a ? b : a;
    if (samePort(other, kept) || isUsed(kept) || isUsed(other)) continue;
    if (codeInUse(connections, cable.code)) return { ok: false, reason: "duplicate-code", code: cable.code };
    const keptIsSource = isSource(cable, kept);
    const farEnd = keptIsSource ? { deviceId: cable.toDeviceId, portId: cable.toPortId } : { deviceId: cable.fromDeviceId, portId: cable.fromPortId };
    if (farEnd.deviceId === other.deviceId && farEnd.portId === other.portId) return { ok: true, connection: cable };
    const moved: Connection = keptIsSource
      ? { ...cable, toDeviceId: other.deviceId, toPortId: other.portId }
      : { ...cable, fromDeviceId: other.deviceId, fromPortId: other.portId };
    moved.type = cableSignalType(kept.type, other.type);
    moved.manualPoints = null;
    moved.layoutRoute = null;
    delete moved.manualPointsByZone;
    return { ok: true, connection: moved };
  }
  return null;
}

/**
 * The cables with the detached one added back, and the memory without it; null when it cannot come
 * back (a cable with its id exists, its code is taken, or one of its ports is in use).
 */
export function reattachCable(
  connections: readonly Connection[],
  list: readonly DetachedCable[],
  connection: Connection,
): { connections: readonly Connection[]; detached: readonly DetachedCable[] } | null {
  if (connections.some((entry) => entry.id === connection.id) || codeInUse(connections, connection.code)) return null;
  const used = usedPortKeys(connections);
  const taken = connectionEndpoints(connection).some((end) => end.deviceId !== null && end.portId !== null && used.has(portKey(end.deviceId, end.portId)));
  if (taken) return null;
  return { connections: [...connections, connection], detached: forgetDetachedCable(list, connection.id) };
}
