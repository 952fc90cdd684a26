// Switches and the status of their ports (free, occupied, PoE, uplink), with each port's peer at
// the other end of its cable: shared by the I/O mapping view and the front-panel exports.
import { markForTranslation } from "../i18n";
import { isRecord, type Connection, type Device, type DeviceType, type Port } from "../model/records";

export type PortStatus = "free" | "occupied" | "poe" | "uplink";

export const PORT_STATUSES: readonly PortStatus[] = ["free", "occupied", "poe", "uplink"];

export const PORT_STATUS_STYLES: Readonly<Record<PortStatus, { fill: string; lightFill?: string; ring: string; label: string }>> = {
  free: { fill: "#1e293b", lightFill: "#cbd5e1", ring: "rgba(148,163,184,0.5)", label: markForTranslation("Libera") },
  occupied: { fill: "#16a34a", ring: "#4ade80", label: markForTranslation("Occupata") },
  poe: { fill: "#d97706", ring: "#fbbf24", label: markForTranslation("PoE attivo") },
  uplink: { fill: "#7c3aed", ring: "#a78bfa", label: markForTranslation("Link a cascata") },
};

export function isSwitchType(type: Pick<DeviceType, "isSwitch"> | null | undefined): boolean {
  return type?.isSwitch === true;
}

/** A cable end at a port, and the device and port at the cable's other end. */
export interface PortLink {
  connection: Connection;
  /** `from`, `to` or the branch's index. */
  end: "from" | "to" | number;
  peerDeviceId: string | null;
  peerPortId: string | null;
}

/** Device id → port id → the first cable end there. */
export type PortLinkIndex = ReadonlyMap<string, ReadonlyMap<string, PortLink>>;

export function portLinkIndex(connections: readonly Connection[]): PortLinkIndex {
  const index = new Map<string, Map<string, PortLink>>();
  const add = (deviceId: unknown, portId: unknown, link: PortLink) => {
    if (typeof deviceId !== "string" || typeof portId !== "string") return;
    let ports = index.get(deviceId);
    if (!ports) index.set(deviceId, (ports = new Map<string, PortLink>()));
    if (!ports.has(portId)) ports.set(portId, link);
  };
  for (const connection of connections) {
    add(connection.fromDeviceId, connection.fromPortId, { connection, end: "from", peerDeviceId: connection.toDeviceId, peerPortId: connection.toPortId });
    add(connection.toDeviceId, connection.toPortId, { connection, end: "to", peerDeviceId: connection.fromDeviceId, peerPortId: connection.fromPortId });
    const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints : [];
    branches.forEach((branch, i) => {
      // A branch's peer is the cable's from end.
      if (isRecord(branch)) add(branch.deviceId, branch.portId, { connection, end: i, peerDeviceId: connection.fromDeviceId, peerPortId: connection.fromPortId });
    });
  }
  return index;
}

const OVERRIDES: ReadonlySet<string> = new Set(["occupied", "poe", "uplink"]);

/**
 * Free without a cable; else the port's own override; else uplink between two switches; else PoE
 * on a LAN port that supplies power; else occupied.
 */
export function portStatus(
  device: Device,
  type: Pick<DeviceType, "isSwitch" | "poeSupplyWatts">,
  port: Port,
  links: PortLinkIndex,
  typeOfDeviceId: (id: string) => Pick<DeviceType, "isSwitch"> | null,
): PortStatus {
  const link = links.get(device.id)?.get(port.id);
  if (!link) return "free";
  if (typeof port.statusOverride === "string" && OVERRIDES.has(port.statusOverride)) return port.statusOverride as PortStatus;
  if (isSwitchType(type) && link.peerDeviceId !== null && isSwitchType(typeOfDeviceId(link.peerDeviceId))) return "uplink";
  if (port.type === "lan") {
    const direction = typeof port.poeDirection === "string" && port.poeDirection !== "" ? port.poeDirection : null;
    if (direction === "out") return "poe";
    if (direction === null && typeof type.poeSupplyWatts === "number" && type.poeSupplyWatts > 0) return "poe";
  }
  return "occupied";
}

/** Ports other than power, the ones a front panel shows. */
export function panelPorts<P extends Port>(ports: readonly P[]): P[] {
  return ports.filter((port) => port.type !== "power");
}
