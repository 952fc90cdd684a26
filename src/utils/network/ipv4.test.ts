import { describe, expect, it } from "vitest";
import { nextFreeIpv4, subnetUsage } from "./addressing";
import { checkIpInSubnet, formatIpv4, isValidVlanNumber, normalizeMac, parseCidr, parseIpv4 } from "./ipv4";

describe("IPv4 text", () => {
  it.each([
    ["10.0.0.1", 0x0a000001],
    [" 10.0.0.1 ", 0x0a000001],
    ["255.255.255.255", 0xffffffff],
    ["0.0.0.0", 0],
    ["192.168.1.010", null],
    ["1.2.3", null],
    ["1.2.3.4.5", null],
    ["256.1.1.1", null],
    ["1.2.3.-4", null],
    ["1.2.3.4x", null],
  ])("%j reads as %s", (text, value) => {
    expect(parseIpv4(text)).toBe(value);
  });

  it("writes numbers back as dotted text", () => {
    expect(formatIpv4(0xc0a80aff)).toBe("192.168.10.255");
  });
});

describe("CIDR blocks", () => {
  it("gives a /24 its hosts and broadcast", () => {
    expect(parseCidr("192.168.10.0/24")).toMatchObject({
      firstHost: parseIpv4("192.168.10.1"),
      lastHost: parseIpv4("192.168.10.254"),
      broadcast: parseIpv4("192.168.10.255"),
      hostCount: 254,
      hostBitsSet: false,
      netmask: "255.255.255.0",
    });
  });

  it("makes every address of a /31 a host and knows host bits", () => {
    expect(parseCidr("10.0.0.1/31")).toMatchObject({ broadcast: null, hostCount: 2, firstHost: parseIpv4("10.0.0.0"), hostBitsSet: true });
    expect(parseCidr("10.0.0.7/29")).toMatchObject({ hostBitsSet: true, text: "10.0.0.0/29" });
    expect(parseCidr("0.0.0.0/0")).toMatchObject({ size: 2 ** 32, mask: 0, text: "0.0.0.0/0" });
  });

  it.each(["10.0.0.0/33", "10.0.0.0", "10.0.0.0/8/8", "10.0.0.0/", "10.0.0/8", "10.0.0.0/008"])("refuses %j", (text) => {
    expect(parseCidr(text)).toBeNull();
  });

  it.each([
    ["192.168.1.20", []],
    ["192.168.2.1", ["outside"]],
    ["192.168.1.0", ["network-address"]],
    ["192.168.1.255", ["broadcast-address"]],
    ["nope", ["invalid"]],
  ])("checks %s against 192.168.1.0/24", (address, problems) => {
    expect(checkIpInSubnet(address, parseCidr("192.168.1.0/24"))).toEqual(problems);
  });
});

describe("MACs and VLAN numbers", () => {
  it.each([
    ["aa-bb-cc-dd-ee-ff", "AA:BB:CC:DD:EE:FF"],
    ["aabb.ccdd.eeff", "AA:BB:CC:DD:EE:FF"],
    [" 00 11 22 33 44 55 ", "00:11:22:33:44:55"],
    ["aabbccddeeff0", null],
    ["gg:bb:cc:dd:ee:ff", null],
  ])("%j normalises to %s", (text, mac) => {
    expect(normalizeMac(text)).toBe(mac);
  });

  it.each([
    [1, true],
    [4094, true],
    [0, false],
    [4095, false],
    [2.5, false],
  ])("VLAN %s valid: %s", (n, valid) => {
    expect(isValidVlanNumber(n)).toBe(valid);
  });
});

describe("address assignment", () => {
  const subnet = { id: "s", cidr: "192.168.1.0/24", gateway: "192.168.1.1", dhcpStart: "192.168.1.10", dhcpEnd: "192.168.1.20" };

  it("skips the gateway, designed and observed addresses and the DHCP range", () => {
    const interfaces = [
      { id: "a", mode: "static", ipv4: "192.168.1.2" },
      { id: "b", mode: "dhcp", observedIp: "192.168.1.3" },
      { id: "c", mode: "dhcp", ipv4: "192.168.1.4" },
    ];
    expect(nextFreeIpv4(subnet, interfaces)).toBe("192.168.1.4");
    const busy = [...interfaces, ...Array.from({ length: 254 }, (_, i) => ({ id: `x${i}`, mode: "static", ipv4: `192.168.1.${i + 1}` }))];
    expect(nextFreeIpv4(subnet, busy)).toBeNull();
  });

  it("scans at most 65,536 hosts of a large subnet", () => {
    const wide = { id: "w", cidr: "10.0.0.0/8", gateway: "", dhcpStart: "10.0.0.1", dhcpEnd: "10.1.0.0" };
    expect(nextFreeIpv4(wide, [])).toBeNull();
    expect(nextFreeIpv4(wide, [], { maxScan: 65_537 })).toBe("10.1.0.1");
  });

  it("counts what a subnet has left", () => {
    const interfaces = [
      { id: "a", subnetId: "s", mode: "static", ipv4: "192.168.1.2" },
      { id: "b", subnetId: "other", mode: "static", ipv4: "192.168.1.2" },
      { id: "c", subnetId: "other", mode: "static", ipv4: "192.168.1.30" },
      { id: "d", subnetId: "s", mode: "dhcp", ipv4: "192.168.1.40" },
    ];
    expect(subnetUsage(subnet, interfaces)).toMatchObject({ staticUsed: 2, dhcpSize: 11, free: 254 - 2 - 11 - 1 });
    expect(subnetUsage(subnet, interfaces)!.members.map((iface) => iface.id)).toEqual(["a", "d"]);
    expect(subnetUsage({ id: "x", cidr: "nope" }, interfaces)).toBeNull();
  });
});
