// Operations whose caller needs to know whether the edit really happened (re-patching a cable end,
// patching cable fields, and the rack slot and product replacement checks that join them): a
// verdict before dispatching and a second one after.
import { getDeviceType } from "../library/deviceLibrary";
import type { Connection, Device } from "../model/records";
import { connectionEndpoints, devicePorts } from "./endpoints";

export type VerdictReason =
  | "connection_missing"
  | "device_missing"
  | "port_missing"
  | "port_occupied"
  | "rack_missing"
  | "not_mountable"
  | "not_editable"
  | "not_applied"
  | (string & {});

export type Verdict = { ok: true; noop?: true } | { ok: false; reason: VerdictReason };

export interface CableState {
  devices: readonly Device[];
  connections: readonly Connection[];
}

export interface RepatchRequest {
  id: string;
  end: string;
  deviceId: string;
  portId: string;
  signalType?: string | null;
}

const OK: Verdict = { ok: true };
const NOOP: Verdict = { ok: true, noop: true };
const refuse = (reason: VerdictReason): Verdict => ({ ok: false, reason });

export function repatchVerdict(state: CableState, request: RepatchRequest): Verdict {
  const cable = state.connections.find((connection) => connection.id === request.id);
  if (!cable || (request.end !== "from" && request.end !== "to")) return refuse("connection_missing");
  const device = state.devices.find((entry) => entry.id === request.deviceId);
  if (!device) return refuse("device_missing");
  const field = request.end === "from" ? "fromPortId" : "toPortId";
  const current = request.end === "from" ? { deviceId: cable.fromDeviceId, portId: cable.fromPortId } : { deviceId: cable.toDeviceId, portId: cable.toPortId };
  const stays = current.deviceId === request.deviceId && current.portId === request.portId;
  if (stays && (request.signalType === undefined || request.signalType === null || request.signalType === cable.type)) return NOOP;
  if (getDeviceType(device.typeId).unresolved || !devicePorts(device).some((port) => port.id === request.portId)) return refuse("port_missing");
  const occupied = state.connections.some((connection) =>
    connectionEndpoints(connection).some(
      (end) => end.deviceId === request.deviceId && end.portId === request.portId && !(connection === cable && end.field === field),
    ),
  );
  return occupied ? refuse("port_occupied") : OK;
}

export function fieldPatchVerdict(state: CableState, request: { id: string; patch: Readonly<Record<string, unknown>> }): Verdict {
  const cable = state.connections.find((connection) => connection.id === request.id);
  if (!cable) return refuse("connection_missing");
  return Object.entries(request.patch).every(([key, value]) => cable[key] === value) ? NOOP : OK;
}

export interface VerifiedDispatch<S, A> {
  canEdit: () => boolean;
  readState: () => S;
  /** Dispatches synchronously: the state read next is the one after the action. */
  flush: (action: A) => unknown;
  verdictOf: (state: S) => Verdict;
  action: A;
}

/** Checks, dispatches unless nothing would change, and answers whether the project now is as asked. */
export function verifiedDispatch<S, A>({ canEdit, readState, flush, verdictOf, action }: VerifiedDispatch<S, A>): Verdict {
  if (!canEdit()) return refuse("not_editable");
  const before = verdictOf(readState());
  if (!before.ok) return before;
  if (!before.noop) flush(action);
  const after = verdictOf(readState());
  return after.ok && after.noop ? OK : refuse("not_applied");
}
