// The ports of a device as its field screen lists them: which are used, by which cables, and what is
// at the other end; and the cables left on ports the type no longer has.
import type { Connection, Device, Port } from "../../model/records";
import { storedText } from "../../model/records";
import { connectionEndpoints, portKey } from "../endpoints";
import type { PortUse } from "../network/networkIndex";

export interface RemoteEnd {
  /** → from the cable's source end, ← from any other end. */
  arrow: "→" | "←";
  deviceId: string;
  /** Null when the device is gone. */
  device: Device | null;
  portLabel: string | null;
  /** The remote end is a branch end. */
  branch: boolean;
}

export interface PortUseLine {
  connection: Connection;
  /** This port is a branch end of the cable. */
  branchEnd: boolean;
  remotes: RemoteEnd[];
}

export interface PortLine {
  port: Port;
  used: boolean;
  uses: PortUseLine[];
}

export type PortFilter = "all" | "used" | "free";

function remoteLines(use: PortUse, devicesById: ReadonlyMap<string, Device>, portsOf: (deviceId: string) => readonly Port[] | undefined): RemoteEnd[] {
  const ends = connectionEndpoints(use.connection);
  const branchDevices = new Set(ends.filter((end) => end.field.startsWith("toEndpoints")).map((end) => `${end.deviceId}\u0000${end.portId}`));
  return use.remotes.map((remote) => {
    const device = devicesById.get(remote.deviceId) ?? null;
    const port = device ? portsOf(remote.deviceId)?.find((entry) => entry.id === remote.portId) : undefined;
    return {
      arrow: use.role === "source" ? "→" : "←",
      deviceId: remote.deviceId,
      device,
      portLabel: port ? storedText(port.label) || port.id : null,
      branch: branchDevices.has(`${remote.deviceId}\u0000${remote.portId}`),
    };
  });
}

/** Every port of the type in order, with its uses; and the cables on ports the type does not have. */
export function devicePortLines(
  deviceId: string,
  ports: readonly Port[],
  { portUses, devicesById, portsOf }: { portUses: ReadonlyMap<string, PortUse[]>; devicesById: ReadonlyMap<string, Device>; portsOf: (deviceId: string) => readonly Port[] | undefined },
): { lines: PortLine[]; orphans: Connection[] } {
  const lines = ports.map((port) => {
    const uses = (portUses.get(portKey(deviceId, port.id)) ?? []).map((use) => ({ connection: use.connection, branchEnd: use.role === "branch", remotes: remoteLines(use, devicesById, portsOf) }));
    return { port, used: uses.length > 0, uses };
  });
  const known = new Set(ports.map((port) => port.id));
  const orphans = new Map<string, Connection>();
  for (const [key, uses] of portUses) {
    const [owner, portId] = key.split("\u0000");
    if (owner !== deviceId || portId === undefined || known.has(portId)) continue;
    for (const use of uses) orphans.set(use.connection.id, use.connection);
  }
  return { lines, orphans: [...orphans.values()] };
}

export function filterPortLines(lines: readonly PortLine[], filter: PortFilter): PortLine[] {
  return lines.filter((line) => filter === "all" || (filter === "used") === line.used);
}
