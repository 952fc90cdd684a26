import { describe, expect, it } from "vitest";
import { checkNetwork } from "../../utils/network/check";
import { buildNetworkIndex } from "../../utils/network/networkIndex";
import type { ProjectAction } from "../actions";
import { sampleState, testEnvironment } from "../project.fixture";
import { projectReducer } from "../reducer";
import type { ProjectState } from "../state";

const env = testEnvironment();
const at = "2025-03-01T10:00:00.000Z";
const by = { id: "u-1", name: "Ada" };
const reduce = (state: ProjectState, ...actions: ProjectAction[]) => actions.reduce((current, action) => projectReducer(current, action, env), state);
const iface = (state: ProjectState, id: string) => state.networkInterfaces.find((record) => record.id === id)!;

const withSubnet = () =>
  reduce(
    sampleState(),
    { type: "ADD_SUBNET", subnet: { id: "subnet-1", name: " LAN ", cidr: " 192.168.1.0/24 ", gateway: "192.168.1.1", dnsServers: [" 1.1.1.1 ", "", 3], vlanId: "" } },
    { type: "ADD_NETWORK_INTERFACE", iface: { id: "nif-2", deviceId: "cam2", mode: "dhcp", subnetId: "subnet-1", observedIp: " 192.168.1.2 ", role: "boss" }, at, by },
  );

describe("network actions", () => {
  it("adds records with defaults and sanitised fields, interfaces stamped", () => {
    const state = withSubnet();
    expect(state.subnets.at(-1)).toEqual({
      id: "subnet-1",
      name: " LAN ",
      cidr: "192.168.1.0/24",
      vlanId: null,
      gateway: "192.168.1.1",
      dnsServers: ["1.1.1.1"],
      dhcpStart: "",
      dhcpEnd: "",
      purpose: "",
      notes: "",
    });
    expect(iface(state, "nif-2")).toMatchObject({ mode: "dhcp", role: "other", observedIp: "192.168.1.2", portId: null, mac: "", dnsServers: [], updatedAt: at, updatedBy: by });
  });

  it("assigns the next free address to a DHCP interface and leaves a valid static one alone", () => {
    const state = withSubnet();
    const assigned = reduce(state, { type: "ASSIGN_NEXT_IPV4", id: "nif-2", at, by });
    expect(iface(assigned, "nif-2")).toMatchObject({ mode: "static", ipv4: "192.168.1.3", subnetId: "subnet-1" });
    expect(reduce(assigned, { type: "ASSIGN_NEXT_IPV4", id: "nif-2", at, by })).toBe(assigned);
  });

  it("removing a subnet keeps the addresses, which the checks then report without subnet", () => {
    const assigned = reduce(withSubnet(), { type: "ASSIGN_NEXT_IPV4", id: "nif-2", at, by }, { type: "REMOVE_SUBNET", id: "subnet-1" });
    expect(iface(assigned, "nif-2")).toMatchObject({ ipv4: "192.168.1.3", subnetId: null });
    const doc = { ...assigned, vlans: [] };
    const warnings = checkNetwork(doc, buildNetworkIndex(doc)).warnings.map((finding) => finding.code);
    expect(warnings).toContain("static-no-subnet");
  });

  it("documents a switch port, with no tagged VLANs in access mode", () => {
    const state = reduce(sampleState(), { type: "SET_SWITCH_PORT", deviceId: "sw", portId: "lan-5", patch: { mode: "access", untaggedVlanId: " vlan-9 ", taggedVlanIds: ["vlan-1", "vlan-1"] } });
    expect(state.switchPorts.at(-1)).toEqual({ id: "swp:sw:lan-5", deviceId: "sw", portId: "lan-5", mode: "access", untaggedVlanId: "vlan-9", taggedVlanIds: [], notes: "" });
    const trunk = reduce(state, { type: "SET_SWITCH_PORTS", entries: [{ deviceId: "sw", portId: "lan-5", patch: { mode: "trunk", taggedVlanIds: ["vlan-1", " vlan-1 ", ""] } }] });
    expect(trunk.switchPorts.at(-1)).toMatchObject({ mode: "trunk", taggedVlanIds: ["vlan-1"] });
  });

  describe("refusals and changes of nothing answer the same state", () => {
    const state = withSubnet();
    it.each<[string, ProjectAction]>([
      ["an interface of a missing device", { type: "ADD_NETWORK_INTERFACE", iface: { id: "nif-x", deviceId: "ghost" }, at, by }],
      ["an interface whose id is taken", { type: "ADD_NETWORK_INTERFACE", iface: { id: "nif-1", deviceId: "cam1" }, at, by }],
      ["an interface without id", { type: "ADD_NETWORK_INTERFACE", iface: { deviceId: "cam1" }, at, by }],
      ["an update to the same values", { type: "UPDATE_NETWORK_INTERFACE", id: "nif-2", patch: { mode: "dhcp", observedIp: "192.168.1.2 " }, at, by }],
      ["an update with nothing storable", { type: "UPDATE_NETWORK_INTERFACE", id: "nif-2", patch: { mode: "weird", deviceId: "cam1" }, at, by }],
      ["an address for a missing subnet", { type: "ASSIGN_NEXT_IPV4", id: "nif-1", at, by }],
      ["a subnet whose id is taken", { type: "ADD_SUBNET", subnet: { id: "subnet-1" } }],
      ["a subnet update to the same values", { type: "UPDATE_SUBNET", id: "subnet-1", patch: { cidr: "192.168.1.0/24" } }],
      ["removing a missing subnet", { type: "REMOVE_SUBNET", id: "subnet-x" }],
      ["documenting a port that is not a network port", { type: "SET_SWITCH_PORT", deviceId: "cam1", portId: "hdmi", patch: { mode: "access" } }],
      ["documenting nothing on an undocumented port", { type: "SET_SWITCH_PORT", deviceId: "sw", portId: "lan-7", patch: { mode: "", notes: "" } }],
      ["documenting a switch port as it is", { type: "SET_SWITCH_PORT", deviceId: "sw", portId: "lan-1", patch: { mode: "access", untaggedVlanId: "vlan-9" } }],
      ["an unknown VLAN", { type: "UNASSIGN_VLAN", vlanId: "vlan-404" }],
    ])("%s", (_name, action) => {
      expect(projectReducer(state, action, env)).toBe(state);
    });
  });
});
