// IPv4 addresses and CIDR blocks as 32-bit unsigned numbers, MAC addresses and VLAN numbers. The
// project stores what the user typed; these only read it.

const PART = /^(0|[1-9]\d{0,2})$/;
const SIZE_32 = 2 ** 32;

/** The address as a 32-bit number, or null unless it is four dotted decimal parts of at most 255. */
export function parseIpv4(text: unknown): number | null {
  if (typeof text !== "string") return null;
  const parts = text.trim().split(".");
  if (parts.length !== 4) return null;
  let value = 0;
  for (const part of parts) {
    if (!PART.test(part)) return null;
    const byte = Number(part);
    if (byte > 255) return null;
    value = value * 256 + byte;
  }
  return value;
}

export function formatIpv4(value: number): string {
  return [value >>> 24, (value >>> 16) & 255, (value >>> 8) & 255, value & 255].join(".");
}

export interface Cidr {
  prefix: number;
  mask: number;
  network: number;
  last: number;
  size: number;
  /** Null for /31 and /32, where every address is a host. */
  broadcast: number | null;
  firstHost: number;
  lastHost: number;
  hostCount: number;
  /** The written address is not the network address. */
  hostBitsSet: boolean;
  /** The network written as a.b.c.d/p. */
  text: string;
  netmask: string;
}

export function parseCidr(text: unknown): Cidr | null {
  if (typeof text !== "string") return null;
  const pieces = text.trim().split("/");
  if (pieces.length !== 2 || !/^\d{1,2}$/.test(pieces[1]!)) return null;
  const address = parseIpv4(pieces[0]);
  const prefix = Number(pieces[1]);
  if (address === null || prefix > 32) return null;
  const size = 2 ** (32 - prefix);
  const mask = prefix === 0 ? 0 : SIZE_32 - size;
  // Whole blocks of `size` from 0: the network is the address rounded down to one.
  const network = address - (address % size);
  const last = network + size - 1;
  const pointToPoint = prefix >= 31;
  return {
    prefix,
    mask,
    network,
    last,
    size,
    broadcast: pointToPoint ? null : last,
    firstHost: pointToPoint ? network : network + 1,
    lastHost: pointToPoint ? last : last - 1,
    hostCount: pointToPoint ? size : Math.max(size - 2, 0),
    hostBitsSet: address !== network,
    text: `${formatIpv4(network)}/${prefix}`,
    netmask: formatIpv4(mask),
  };
}

export function cidrContains(cidr: Cidr, value: number): boolean {
  return value >= cidr.network && value <= cidr.last;
}

export type AddressProblem = "invalid" | "outside" | "network-address" | "broadcast-address";

/** Why the address cannot be a host of the subnet; nothing when it can, or when there is no subnet. */
export function checkIpInSubnet(text: unknown, cidr: Cidr | null): AddressProblem[] {
  const value = parseIpv4(text);
  if (value === null) return ["invalid"];
  if (!cidr) return [];
  if (!cidrContains(cidr, value)) return ["outside"];
  if (cidr.prefix < 31 && value === cidr.network) return ["network-address"];
  if (value === cidr.broadcast) return ["broadcast-address"];
  return [];
}

/** An address seen on site that is written as IPv6; those are not checked. */
export function looksLikeIpv6(text: string): boolean {
  return text.includes(":");
}

/** The MAC as AA:BB:CC:DD:EE:FF, or null unless it holds exactly 12 hexadecimal digits. */
export function normalizeMac(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const digits = text.replace(/[\s:.-]/g, "");
  if (!/^[0-9a-fA-F]{12}$/.test(digits)) return null;
  return digits.toUpperCase().match(/../g)!.join(":");
}

export function isValidVlanNumber(n: unknown): boolean {
  return typeof n === "number" && Number.isInteger(n) && n >= 1 && n <= 4094;
}
