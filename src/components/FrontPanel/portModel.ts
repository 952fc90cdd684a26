// What the I/O mapping view reads of the project once per change: each device's type and ports,
// the cable end at each port with its peer, the used ports, and the facts behind a jack's texts.
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Connection, Device, DeviceType, Port } from "../../model/records";
import { devicePorts, portKey, usedPortKeys } from "../../utils/endpoints";
import type { PeerFacts } from "../../utils/ioMapping";
import { isLocallyPowered, linkPoeWatts } from "../../utils/poe";
import { isSwitchType, portLinkIndex, portStatus, type PortLink, type PortLinkIndex, type PortStatus } from "../../utils/switchPorts";

export interface PortModel {
  byId: ReadonlyMap<string, Device>;
  typeOf(device: Device): DeviceType;
  portsOf(device: Device): readonly Port[];
  links: PortLinkIndex;
  used: ReadonlySet<string>;
  switches: Device[];
  switchIds: ReadonlySet<string>;
  linkAt(deviceId: string, portId: string): PortLink | null;
  statusOf(device: Device, port: Port): PortStatus;
  peerOf(deviceId: string, portId: string): PeerFacts | null;
  isFree(deviceId: string, portId: string): boolean;
}

export function buildPortModel(devices: readonly Device[], connections: readonly Connection[]): PortModel {
  const byId = new Map(devices.map((device) => [device.id, device]));
  const ports = new Map<string, Port[]>();
  const typeOf = (device: Device) => getEffectiveDeviceTypeCached(device);
  const portsOf = (device: Device) => {
    let list = ports.get(device.id);
    if (!list) ports.set(device.id, (list = devicePorts(device)));
    return list;
  };
  const links = portLinkIndex(connections);
  const used = usedPortKeys(connections);
  const typeOfId = (id: string) => {
    const device = byId.get(id);
    return device ? typeOf(device) : null;
  };
  const switches = devices.filter((device) => isSwitchType(typeOf(device)));
  return {
    byId,
    typeOf,
    portsOf,
    links,
    used,
    switches,
    switchIds: new Set(switches.map((device) => device.id)),
    linkAt: (deviceId, portId) => links.get(deviceId)?.get(portId) ?? null,
    statusOf: (device, port) => portStatus(device, typeOf(device), port, links, typeOfId),
    isFree: (deviceId, portId) => !used.has(portKey(deviceId, portId)),
    peerOf(deviceId, portId) {
      const link = links.get(deviceId)?.get(portId);
      const peer = link?.peerDeviceId ? byId.get(link.peerDeviceId) : undefined;
      if (!link || !peer) return null;
      const peerType = typeOf(peer);
      const peerPort = portsOf(peer).find((entry) => entry.id === link.peerPortId) ?? null;
      return {
        label: peer.label,
        uniqueCode: peer.uniqueCode,
        partNumber: (typeof peer.customPartNumber === "string" && peer.customPartNumber) || peerType.partNumber,
        cableCode: link.connection.code,
        watts: linkPoeWatts(peerType, peerPort, isLocallyPowered(peer.id, peerType, used)),
      };
    },
  };
}
