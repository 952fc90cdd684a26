// The lookups the network views and checks share, built once per project state: records by id,
// parsed subnets, the cables on each port, interfaces by device, address and MAC, and what an
// interface's port is cabled to.
import { translate } from "../../i18n";
import { getEffectiveDeviceTypeCached, type EffectiveDeviceType } from "../../library/deviceLibrary";
import type { Vlan } from "../../model/catalogRecords";
import type { AnyRecord, Connection, Device, NetworkInterfaceRecord, Port, SubnetRecord, SwitchPortRecord } from "../../model/records";
import { connectionEndpoints, portKey, type PortRef } from "../endpoints";
import { looksLikeIpv6, normalizeMac, parseCidr, parseIpv4, type Cidr } from "./ipv4";

export interface PortUse {
  connection: Connection;
  role: "source" | "destination" | "branch";
  /** For the source every other end with a device; for any other end the source. */
  remotes: PortRef[];
}

export type InterfaceLink =
  | { status: "no-port" }
  | { status: "missing-port" }
  | { status: "none" }
  | { status: "ambiguous"; reason: string }
  | { status: "linked"; connection: Connection; peer: PortRef; peerIsSwitch: boolean; peerSwitchPort: SwitchPortRecord | null };

export interface NetworkDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  subnets: readonly SubnetRecord[];
  switchPorts: readonly SwitchPortRecord[];
  vlans: readonly Vlan[];
}

export interface NetworkIndex {
  devicesById: ReadonlyMap<string, Device>;
  subnetsById: ReadonlyMap<string, SubnetRecord>;
  vlansById: ReadonlyMap<string, Vlan>;
  cidrBySubnetId: ReadonlyMap<string, Cidr | null>;
  /** By `portKey` (device and port). */
  portUses: ReadonlyMap<string, PortUse[]>;
  /** By `portKey`. */
  switchPortsByPort: ReadonlyMap<string, SwitchPortRecord>;
  interfacesByDevice: ReadonlyMap<string, NetworkInterfaceRecord[]>;
  portsByDevice: ReadonlyMap<string, Port[]>;
  typeByDevice: ReadonlyMap<string, EffectiveDeviceType>;
  /** Static interfaces by their designed address (as a number). */
  staticByAddress: ReadonlyMap<number, NetworkInterfaceRecord[]>;
  /** Interfaces by their observed address (as a number). */
  observedByAddress: ReadonlyMap<number, NetworkInterfaceRecord[]>;
  /** Interfaces by normalised MAC. */
  byMac: ReadonlyMap<string, NetworkInterfaceRecord[]>;
  effectiveVlan(iface: AnyRecord): string | null;
  link(iface: AnyRecord): InterfaceLink;
}

const idOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

function push<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

function byId<T extends AnyRecord>(list: readonly T[]): Map<string, T> {
  const map = new Map<string, T>();
  for (const record of list) {
    const id = idOf(record.id);
    if (id !== null && !map.has(id)) map.set(id, record);
  }
  return map;
}

export function observedAddress(iface: AnyRecord): number | null {
  const text = typeof iface.observedIp === "string" ? iface.observedIp.trim() : "";
  return text === "" || looksLikeIpv6(text) ? null : parseIpv4(text);
}

export function buildNetworkIndex(doc: NetworkDocument): NetworkIndex {
  const devicesById = byId(doc.devices);
  const subnetsById = byId(doc.subnets);
  const vlansById = byId(doc.vlans);
  const cidrBySubnetId = new Map([...subnetsById].map(([id, subnet]) => [id, parseCidr(subnet.cidr)] as const));

  const portUses = new Map<string, PortUse[]>();
  for (const connection of doc.connections) {
    const ends = connectionEndpoints(connection).filter((end): end is typeof end & PortRef => end.deviceId !== null && end.portId !== null);
    const source = ends.find((end) => end.field === "fromPortId");
    for (const end of ends) {
      const isSource = end === source;
      const role = isSource ? "source" : end.field === "toPortId" ? "destination" : "branch";
      const remotes = isSource ? ends.filter((other) => other !== end) : source ? [source] : [];
      push(portUses, portKey(end.deviceId, end.portId), { connection, role, remotes: remotes.map(({ deviceId, portId }) => ({ deviceId, portId })) });
    }
  }

  const switchPortsByPort = new Map<string, SwitchPortRecord>();
  for (const record of doc.switchPorts) {
    const deviceId = idOf(record.deviceId);
    const portId = idOf(record.portId);
    if (deviceId !== null && portId !== null && !switchPortsByPort.has(portKey(deviceId, portId))) switchPortsByPort.set(portKey(deviceId, portId), record);
  }

  const typeByDevice = new Map<string, EffectiveDeviceType>();
  const portsByDevice = new Map<string, Port[]>();
  for (const [id, device] of devicesById) {
    const type = getEffectiveDeviceTypeCached(device);
    typeByDevice.set(id, type);
    portsByDevice.set(id, type.ports);
  }

  const interfacesByDevice = new Map<string, NetworkInterfaceRecord[]>();
  const staticByAddress = new Map<number, NetworkInterfaceRecord[]>();
  const observedByAddress = new Map<number, NetworkInterfaceRecord[]>();
  const byMac = new Map<string, NetworkInterfaceRecord[]>();
  for (const iface of doc.networkInterfaces) {
    const deviceId = idOf(iface.deviceId);
    if (deviceId !== null) push(interfacesByDevice, deviceId, iface);
    const designed = iface.mode === "static" ? parseIpv4(iface.ipv4) : null;
    if (designed !== null) push(staticByAddress, designed, iface);
    const observed = observedAddress(iface);
    if (observed !== null) push(observedByAddress, observed, iface);
    const mac = normalizeMac(iface.mac);
    if (mac !== null) push(byMac, mac, iface);
  }

  function effectiveVlan(iface: AnyRecord): string | null {
    const own = idOf(iface.vlanId);
    if (own !== null) return own;
    const subnetId = idOf(iface.subnetId);
    return subnetId === null ? null : idOf(subnetsById.get(subnetId)?.vlanId);
  }

  function link(iface: AnyRecord): InterfaceLink {
    const portId = idOf(iface.portId);
    if (portId === null) return { status: "no-port" };
    const deviceId = idOf(iface.deviceId);
    const ports = deviceId === null ? undefined : portsByDevice.get(deviceId);
    if (!ports || !ports.some((port) => port.id === portId)) return { status: "missing-port" };
    const uses = portUses.get(portKey(deviceId!, portId)) ?? [];
    if (uses.length === 0) return { status: "none" };
    if (uses.length > 1) return { status: "ambiguous", reason: translate("Porta usata da più cavi") };
    const use = uses[0]!;
    if (use.remotes.length !== 1) return { status: "ambiguous", reason: translate("Cavo diramato: più destinazioni") };
    const peer = use.remotes[0]!;
    if (!devicesById.has(peer.deviceId)) return { status: "ambiguous", reason: translate("Dispositivo remoto mancante") };
    return {
      status: "linked",
      connection: use.connection,
      peer,
      peerIsSwitch: typeByDevice.get(peer.deviceId)?.isSwitch === true,
      peerSwitchPort: switchPortsByPort.get(portKey(peer.deviceId, peer.portId)) ?? null,
    };
  }

  return {
    devicesById,
    subnetsById,
    vlansById,
    cidrBySubnetId,
    portUses,
    switchPortsByPort,
    interfacesByDevice,
    portsByDevice,
    typeByDevice,
    staticByAddress,
    observedByAddress,
    byMac,
    effectiveVlan,
    link,
  };
}
