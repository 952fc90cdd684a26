// Address assignment and usage figures of subnets and VLANs.
import type { AnyRecord, NetworkInterfaceRecord, SubnetRecord, SwitchPortRecord } from "../../model/records";
import { cidrContains, formatIpv4, parseCidr, parseIpv4, type Cidr } from "./ipv4";
import { observedAddress } from "./networkIndex";

export const MAX_ADDRESS_SCAN = 65_536;

function dhcpRange(subnet: AnyRecord): { start: number; end: number } | null {
  const start = parseIpv4(subnet.dhcpStart);
  const end = parseIpv4(subnet.dhcpEnd);
  return start === null || end === null ? null : { start, end };
}

/** Designed addresses of static interfaces and every observed address, plus the subnet's gateway. */
function usedAddresses(subnet: AnyRecord, interfaces: readonly NetworkInterfaceRecord[]): Set<number> {
  const used = new Set<number>();
  for (const iface of interfaces) {
    const designed = iface.mode === "static" ? parseIpv4(iface.ipv4) : null;
    if (designed !== null) used.add(designed);
    const observed = observedAddress(iface);
    if (observed !== null) used.add(observed);
  }
  const gateway = parseIpv4(subnet.gateway);
  if (gateway !== null) used.add(gateway);
  return used;
}

/** The first host of the subnet that nothing uses and DHCP does not hand out; null when none within the scan. */
export function nextFreeIpv4(subnet: SubnetRecord, interfaces: readonly NetworkInterfaceRecord[], { maxScan = MAX_ADDRESS_SCAN } = {}): string | null {
  const cidr = parseCidr(subnet.cidr);
  if (!cidr) return null;
  const used = usedAddresses(subnet, interfaces);
  const dhcp = dhcpRange(subnet);
  const end = Math.min(cidr.lastHost, cidr.firstHost + maxScan - 1);
  for (let candidate = cidr.firstHost; candidate <= end; candidate += 1) {
    if (used.has(candidate)) continue;
    if (dhcp && candidate >= dhcp.start && candidate <= dhcp.end) continue;
    return formatIpv4(candidate);
  }
  return null;
}

export interface SubnetUsage {
  cidr: Cidr;
  members: NetworkInterfaceRecord[];
  staticUsed: number;
  dhcpSize: number;
  free: number;
}

export function subnetUsage(subnet: SubnetRecord, interfaces: readonly NetworkInterfaceRecord[]): SubnetUsage | null {
  const cidr = parseCidr(subnet.cidr);
  if (!cidr) return null;
  const members = interfaces.filter((iface) => iface.subnetId === subnet.id);
  const statics = new Set<number>();
  for (const iface of interfaces) {
    const designed = iface.mode === "static" ? parseIpv4(iface.ipv4) : null;
    if (designed !== null && cidrContains(cidr, designed)) statics.add(designed);
  }
  const dhcp = dhcpRange(subnet);
  const dhcpSize = dhcp && dhcp.end >= dhcp.start ? dhcp.end - dhcp.start + 1 : 0;
  const gateway = parseIpv4(subnet.gateway) === null ? 0 : 1;
  return { cidr, members, staticUsed: statics.size, dhcpSize, free: Math.max(cidr.hostCount - statics.size - dhcpSize - gateway, 0) };
}

/** Where a VLAN is used: interface overrides, subnets, and switch ports (untagged or tagged). */
export function vlanUsage(
  vlanId: string,
  doc: { networkInterfaces: readonly NetworkInterfaceRecord[]; subnets: readonly SubnetRecord[]; switchPorts: readonly SwitchPortRecord[] },
) {
  return {
    interfaces: doc.networkInterfaces.filter((iface) => iface.vlanId === vlanId),
    subnets: doc.subnets.filter((subnet) => subnet.vlanId === vlanId),
    switchPorts: doc.switchPorts.filter(
      (record) => record.untaggedVlanId === vlanId || (Array.isArray(record.taggedVlanIds) && record.taggedVlanIds.includes(vlanId)),
    ),
  };
}
