// What the field search finds of the network: interfaces by address, host name or MAC (as their
// device), subnets by name or CIDR, VLANs by number or name.
import { translate } from "../../i18n";
import type { Vlan } from "../../model/catalogRecords";
import type { Device, NetworkInterfaceRecord, SubnetRecord } from "../../model/records";
import { normalizeMac, parseCidr } from "./ipv4";

export interface NetworkSearchEntry {
  kind: "device" | "subnet" | "vlan";
  /** The device of an interface entry, else the subnet or VLAN. */
  id: string;
  interfaceId?: string;
  /** The texts the search matches. */
  texts: string[];
  title: string;
  subtitle: string;
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const joined = (parts: readonly string[]) => parts.filter((part) => part !== "").join(" · ");

export function networkSearchEntries({
  networkInterfaces,
  subnets,
  vlans,
  devicesById,
}: {
  networkInterfaces: readonly NetworkInterfaceRecord[];
  subnets: readonly SubnetRecord[];
  vlans: readonly Vlan[];
  devicesById: ReadonlyMap<string, Device>;
}): NetworkSearchEntry[] {
  const entries: NetworkSearchEntry[] = [];
  for (const iface of networkInterfaces) {
    const address = text(iface.ipv4);
    const observed = text(iface.observedIp);
    const hostname = text(iface.hostname);
    const mac = text(iface.mac);
    const texts = [address, observed, hostname, mac, normalizeMac(mac) ?? ""].filter((entry) => entry !== "");
    if (texts.length === 0) continue;
    const device = devicesById.get(String(iface.deviceId));
    entries.push({
      kind: "device",
      id: String(iface.deviceId),
      interfaceId: String(iface.id),
      texts,
      title: device ? text(device.label) || device.id : String(iface.deviceId),
      subtitle: joined([text(iface.name), address || observed, hostname]),
    });
  }
  for (const subnet of subnets) {
    const cidr = text(subnet.cidr);
    entries.push({
      kind: "subnet",
      id: String(subnet.id),
      texts: [text(subnet.name), cidr, parseCidr(cidr)?.text ?? ""].filter((entry) => entry !== ""),
      title: text(subnet.name) || cidr,
      subtitle: cidr,
    });
  }
  for (const vlan of vlans) {
    const number = String(vlan.number);
    entries.push({
      kind: "vlan",
      id: vlan.id,
      texts: [`VLAN ${number}`, number, text(vlan.name)].filter((entry) => entry !== ""),
      title: translate("VLAN {0} · {1}", [number, text(vlan.name)]),
      subtitle: text(vlan.description),
    });
  }
  return entries;
}
