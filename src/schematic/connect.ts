// The rules of drawing a cable from port to port: which port may start one, how a hovered port
// shows, and what releasing over a port does.
import { translate } from "../i18n";
import { arePortsCompatible, type PortTypeTable } from "../library/signalTypes";
import type { Connection } from "../model/records";
import { connectionEndpoints } from "../utils/endpoints";

export interface PortEnd {
  deviceId: string;
  portId: string;
  /** The port's signal type. */
  type: string;
}

export type CableDecision =
  | { kind: "none" }
  | { kind: "incompatible"; from: string; to: string }
  | { kind: "target-occupied" }
  | { kind: "split"; connection: Connection }
  | { kind: "source-occupied" }
  | { kind: "create" };

/** The cables that use this port, at any end. */
export function cablesAtPort(connections: readonly Connection[], deviceId: string, portId: string): Connection[] {
  return connections.filter((connection) => connectionEndpoints(connection).some((end) => end.deviceId === deviceId && end.portId === portId));
}

const isSource = (connection: Connection, end: Pick<PortEnd, "deviceId" | "portId">) => connection.fromDeviceId === end.deviceId && connection.fromPortId === end.portId;

/** A cable may start at a free port or at the source of its cable (for a split), never elsewhere. */
export function canStartCable(connections: readonly Connection[], end: Pick<PortEnd, "deviceId" | "portId">): boolean {
  return cablesAtPort(connections, end.deviceId, end.portId).every((connection) => isSource(connection, end));
}

/** How the hovered port shows while a cable is drawn. */
export function hoverValidity(connections: readonly Connection[], source: PortEnd, target: PortEnd): "valid" | "invalid" {
  if (source.deviceId === target.deviceId && source.portId === target.portId) return "invalid";
  if (cablesAtPort(connections, target.deviceId, target.portId).length > 0) return "invalid";
  return arePortsCompatible(source.type, target.type) ? "valid" : "invalid";
}

/**
 * What releasing over a port does: nothing on the same port; refusals for incompatible signals
 * and an occupied target; a split offer when the source already carries a compatible cable.
 */
export function cableDecision(connections: readonly Connection[], source: PortEnd, target: PortEnd): CableDecision {
  if (source.deviceId === target.deviceId && source.portId === target.portId) return { kind: "none" };
  if (!arePortsCompatible(source.type, target.type)) return { kind: "incompatible", from: source.type, to: target.type };
  if (cablesAtPort(connections, target.deviceId, target.portId).length > 0) return { kind: "target-occupied" };
  const leaving = cablesAtPort(connections, source.deviceId, source.portId);
  if (leaving.length > 0) {
    const own = leaving.find((connection) => isSource(connection, source));
    return own && arePortsCompatible(own.type, target.type) ? { kind: "split", connection: own } : { kind: "source-occupied" };
  }
  return { kind: "create" };
}

/** The refusal's notice text; labels from the signal table. */
export function decisionMessage(decision: CableDecision, signalTypes: PortTypeTable): string | null {
  switch (decision.kind) {
    case "incompatible":
      return translate("Connessione non valida: {0} non può collegarsi a {1}", [signalTypes.get(decision.from).label, signalTypes.get(decision.to).label]);
    case "target-occupied":
      return translate("Porta di destinazione già occupata da un altro cavo");
    case "source-occupied":
      return translate("Porta di origine già occupata da un altro cavo");
    default:
      return null;
  }
}
