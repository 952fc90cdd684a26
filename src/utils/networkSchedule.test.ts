import { beforeEach, describe, expect, it } from "vitest";
import { createMemoryLibraryStore, installLibraryStore } from "../library/libraryStore";
import type { Vlan } from "../model/catalogRecords";
import type { AnyRecord, Device } from "../model/records";
import { checkNetwork } from "./network/check";
import { parseCidr } from "./network/ipv4";
import { buildNetworkIndex, type NetworkDocument } from "./network/networkIndex";
import {
  filterNetworkRows,
  findingsByInterface,
  modeCounts,
  networkRows,
  newInterfaceOnDevice,
  newVlanFields,
  nextFreeOffer,
  NO_FILTER,
  rowStatus,
  scheduleGroups,
  sortNetworkRows,
  staticAddressProblem,
  vlanNumberOf,
} from "./networkSchedule";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

const device = (id: string, typeId: string, label: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label, x: 0, y: 0, ...fields });
const vlan = (id: string, number: number, name = ""): Vlan => ({ id, number, name, color: "#000" });
const iface = (id: string, deviceId: string, fields: AnyRecord = {}): AnyRecord => ({ id, deviceId, portId: "lan", name: id, mode: "unassigned", ipv4: "", subnetId: null, vlanId: null, mac: "", observedIp: "", ...fields });
const SUBNET = { id: "s1", name: "Video", cidr: "10.0.0.0/24", gateway: "10.0.0.1", vlanId: "v10", dhcpStart: "10.0.0.100", dhcpEnd: "10.0.0.199" };
const POWER_SUPPLY = device("psu", "custom-psu", "Alimentatore", { customPorts: [{ id: "dc", label: "DC", type: "power", side: "left", offset: 0.5 }] });

function plan(interfaces: AnyRecord[], extra: Partial<NetworkDocument> = {}) {
  const doc: NetworkDocument = {
    devices: [device("sw", "switch-24p", "Switch"), device("cam1", "ptz-camera", "Cam 1"), device("cam2", "ptz-camera", "Cam 2"), device("cam3", "ptz-camera", "Cam 3"), POWER_SUPPLY],
    connections: [],
    networkInterfaces: interfaces,
    subnets: [SUBNET],
    switchPorts: [],
    vlans: [vlan("v10", 10, "Video")],
    ...extra,
  };
  const index = buildNetworkIndex(doc);
  const checks = checkNetwork(doc, index);
  return { doc, index, rows: networkRows({ devices: doc.devices, zones: [], index, problems: findingsByInterface(checks) }) };
}

describe("network rows", () => {
  it("lists a switch without interfaces once as a device row, leaves a power supply out", () => {
    const { rows } = plan([iface("a", "cam1", { mode: "static", ipv4: "10.0.0.9", subnetId: "s1" })]);
    expect(rows.map((row) => [row.key, row.mode])).toEqual([
      ["dev:sw", "none"],
      ["a", "static"],
      ["dev:cam2", "none"],
      ["dev:cam3", "none"],
    ]);
    expect(rows[0]!.modeLabel).toBe("Nessuna interfaccia");
    expect(rows[1]).toMatchObject({ port: "LAN", subnet: "Video", cidr: "10.0.0.0/24", vlan: "10 Video", ipv4: "10.0.0.9", modeLabel: "Statico" });
  });

  it("sorts by address: 10.0.0.9 before 10.0.0.10, an observed address counts, none last", () => {
    const { rows } = plan([
      iface("ten", "cam1", { mode: "static", ipv4: "10.0.0.10" }),
      iface("nine", "cam2", { mode: "static", ipv4: "10.0.0.9" }),
      iface("seen", "cam3", { mode: "dhcp", observedIp: "10.0.0.50" }),
      iface("none", "sw", { mode: "dhcp" }),
    ]);
    expect(sortNetworkRows(rows).map((row) => row.key)).toEqual(["nine", "ten", "seen", "none"]);
    expect(sortNetworkRows(rows, "ipSort", true).map((row) => row.key)).toEqual(["seen", "ten", "nine", "none"]);
    const seen = rows.find((row) => row.key === "seen")!;
    expect([seen.ipv4, seen.observedIp]).toEqual(["", "10.0.0.50"]);
  });

  it("filters by subnet, mode and problems, and counts the modes over all rows", () => {
    const { rows } = plan([iface("a", "cam1", { mode: "static", ipv4: "10.0.0.9", subnetId: "s1" }), iface("b", "cam2", { mode: "static", ipv4: "10.0.0.9", subnetId: "s1" }), iface("c", "cam3", { mode: "dhcp" })]);
    expect(filterNetworkRows(rows, { ...NO_FILTER, subnet: "s1" }).map((row) => row.key)).toEqual(["a", "b"]);
    expect(filterNetworkRows(rows, { ...NO_FILTER, subnet: "none" }).map((row) => row.key)).toEqual(["c"]);
    expect(filterNetworkRows(rows, { ...NO_FILTER, problemsOnly: true }).map((row) => row.key)).toEqual(["a", "b"]);
    expect(filterNetworkRows(rows, { ...NO_FILTER, search: "cam 3" }).map((row) => row.key)).toEqual(["c"]);
    expect(modeCounts(rows)).toEqual({ static: 2, dhcp: 1, unassigned: 0, none: 1 });
    expect(rowStatus(rows.find((row) => row.key === "a")!)).toMatchObject({ text: "IP 10.0.0.9 assegnato anche a Cam 2 · b", more: 0, level: "error" });
  });

  it("groups the schedule by the chosen field, (nessuno) last, interfaces only", () => {
    const { rows } = plan([iface("a", "cam1", { subnetId: "s1", mode: "static", ipv4: "10.0.0.20" }), iface("b", "cam2"), iface("c", "cam3", { subnetId: "s1", mode: "static", ipv4: "10.0.0.5" })]);
    expect(scheduleGroups(rows, "subnet").map((group) => [group.label, group.rows.map((row) => row.key)])).toEqual([
      ["Video", ["c", "a"]],
      ["(nessuno)", ["b"]],
    ]);
    expect(scheduleGroups(rows, "none")).toEqual([{ label: null, rows: expect.any(Array) as unknown }]);
    expect(scheduleGroups(plan([]).rows, "subnet")).toEqual([]);
  });
});

describe("the interface sheet's address", () => {
  const cidr = parseCidr(SUBNET.cidr);

  it.each([
    ["10.0.0", "IPv4 non valido"],
    ["10.0.1.5", "Fuori dalla subnet 10.0.0.0/24"],
    ["10.0.0.0", "È l'indirizzo di rete"],
    ["10.0.0.255", "È l'indirizzo di broadcast"],
    ["10.0.0.7", "Già assegnato a Cam 2"],
    ["10.0.0.8", null],
  ])("%s: %s", (ipv4, problem) => {
    const { index } = plan([iface("a", "cam1", { mode: "static", ipv4, subnetId: "s1" }), iface("b", "cam2", { mode: "static", ipv4: "10.0.0.7", subnetId: "s1" })]);
    expect(staticAddressProblem({ id: "a", ipv4 }, cidr, index)).toBe(problem);
  });

  it.each([
    ["a static interface with a valid address", { mode: "static", ipv4: "10.0.0.8" }, null],
    ["one with an invalid address", { mode: "static", ipv4: "10.0.0.x" }, "10.0.0.3"],
    ["one whose address another holds (the assignment keeps a readable address)", { mode: "static", ipv4: "10.0.0.2" }, null],
    ["one without an address", { mode: "static", ipv4: "" }, "10.0.0.3"],
    ["a DHCP interface", { mode: "dhcp" }, "10.0.0.3"],
  ])("offers the next free address to %s", (_, fields, offer) => {
    const interfaces = [iface("a", "cam1", { subnetId: "s1", ...fields }), iface("b", "cam2", { mode: "static", ipv4: "10.0.0.2", subnetId: "s1" })];
    expect(nextFreeOffer(interfaces[0]!, SUBNET, interfaces)).toBe(offer);
    expect(nextFreeOffer(interfaces[0]!, undefined, interfaces)).toBeNull();
  });
});

describe("new network records", () => {
  it.each([
    [[10, 20, 30], 40],
    [[], 10],
    [[10, 30], 20],
    [[1, 10], 20],
  ])("gives a new VLAN after %j the number %d", (numbers, number) => {
    const existing = numbers.map((n, i) => vlan(`v${i}`, n));
    expect(newVlanFields(existing)).toMatchObject({ number, name: `VLAN ${number}`, description: "", notes: "" });
  });

  it("cycles the colours by the number of VLANs", () => {
    expect(newVlanFields([])!.color).toBe("#38bdf8");
    expect(newVlanFields(Array.from({ length: 9 }, (_, i) => vlan(`v${i}`, i + 1)))!.color).toBe("#f97316");
  });

  it("stores a typed VLAN number only while it is valid", () => {
    expect([vlanNumberOf("40"), vlanNumberOf("0"), vlanNumberOf("4095"), vlanNumberOf("1.5"), vlanNumberOf("")]).toEqual([40, null, null, null, null]);
  });

  it("puts a new interface on the first free network port, a switch's as its management", () => {
    const { index } = plan([]);
    const ports = index.portsByDevice.get("sw")!;
    expect(newInterfaceOnDevice(device("sw", "switch-24p", "Switch"), ports, [iface("x", "sw", { portId: "lan-1" })], true)).toEqual({ deviceId: "sw", portId: "lan-2", name: "Gestione", role: "management" });
    expect(newInterfaceOnDevice(device("cam1", "ptz-camera", "Cam"), index.portsByDevice.get("cam1")!, [], false)).toEqual({ deviceId: "cam1", portId: "lan", name: "LAN", role: "other" });
  });
});
