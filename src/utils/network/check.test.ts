import { beforeEach, describe, expect, it } from "vitest";
import { createMemoryLibraryStore, installLibraryStore } from "../../library/libraryStore";
import type { Vlan } from "../../model/catalogRecords";
import type { AnyRecord, Device } from "../../model/records";
import { cable } from "../../project/project.fixture";
import { checkNetwork } from "./check";
import { buildNetworkIndex, type NetworkDocument } from "./networkIndex";

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

const device = (id: string, typeId: string, label: string, fields: Partial<Device> = {}): Device => ({ id, typeId, label, x: 0, y: 0, ...fields });
const vlan = (id: string, number: number, name: string): Vlan => ({ id, number, name, color: "#000" });
const LAN = { id: "s-lan", name: "LAN", cidr: "192.168.1.0/24", gateway: "192.168.1.1", vlanId: "v-10", dhcpStart: "192.168.1.100", dhcpEnd: "192.168.1.199" };
const iface = (fields: AnyRecord = {}): AnyRecord => ({ id: "nif-1", deviceId: "cam1", portId: "lan", name: "Rete", mode: "static", ipv4: "192.168.1.10", subnetId: "s-lan", vlanId: null, mac: "00:11:22:33:44:55", observedIp: "", gateway: "", ...fields });

function base(): NetworkDocument {
  return {
    devices: [device("sw", "switch-24p", "Switch"), device("cam1", "ptz-camera", "Cam 1"), device("cam2", "ptz-camera", "Cam 2")],
    connections: [],
    networkInterfaces: [],
    subnets: [LAN],
    switchPorts: [],
    vlans: [vlan("v-10", 10, "Video"), vlan("v-20", 20, "Dati")],
  };
}

function check(change: (doc: NetworkDocument) => Partial<NetworkDocument>) {
  const start = base();
  const doc = { ...start, ...change(start) };
  return checkNetwork(doc, buildNetworkIndex(doc));
}

const linked = (record: AnyRecord, switchPort: AnyRecord) => () => ({
  connections: [cable("c1", ["cam1", "lan"], ["sw", "lan-1"])],
  networkInterfaces: [iface(record)],
  switchPorts: [{ id: "swp:sw:lan-1", deviceId: "sw", portId: "lan-1", untaggedVlanId: null, taggedVlanIds: [], notes: "", ...switchPort }],
});

describe("network checks", () => {
  it("finds nothing in a plan without problems", () => {
    expect(check(() => ({ networkInterfaces: [iface()] }))).toEqual({ errors: [], warnings: [], info: [] });
  });

  it.each<[string, "errors" | "warnings" | "info", (doc: NetworkDocument) => Partial<NetworkDocument>, string]>([
    ["vlan-invalid-number", "errors", (doc) => ({ vlans: [...doc.vlans, vlan("v-x", 5000, "Cam")] }), "VLAN “Cam”: ID 5000 non valido (1–4094)"],
    ["vlan-duplicate-number", "warnings", (doc) => ({ vlans: [...doc.vlans, vlan("v-11", 10, "Altro video")] }), "VLAN 10 definita 2 volte (Video, Altro video)"],
    ["subnet-invalid-cidr", "errors", () => ({ subnets: [{ ...LAN, cidr: "10.0.0/8" }] }), "Subnet “LAN”: CIDR non valido “10.0.0/8”"],
    ["subnet-host-bits", "warnings", () => ({ subnets: [{ ...LAN, cidr: "192.168.1.7/24" }] }), "Subnet “LAN”: 192.168.1.7/24 non è un indirizzo di rete (intendevi 192.168.1.0/24?)"],
    ["subnet-bad-gateway", "warnings", () => ({ subnets: [{ ...LAN, gateway: "192.168.1.255" }] }), "Subnet “LAN”: gateway 192.168.1.255 non valido per 192.168.1.0/24"],
    ["subnet-no-gateway", "warnings", () => ({ subnets: [{ ...LAN, gateway: " " }] }), "Subnet “LAN”: gateway non indicato"],
    ["subnet-vlan-missing", "errors", () => ({ subnets: [{ ...LAN, vlanId: "v-gone" }] }), "Subnet “LAN”: VLAN collegata non esiste più"],
    ["subnet-bad-dhcp-range", "warnings", () => ({ subnets: [{ ...LAN, dhcpStart: "192.168.1.50", dhcpEnd: "192.168.1.20" }] }), "Subnet “LAN”: range DHCP non valido"],
    ["interface-device-missing", "errors", () => ({ networkInterfaces: [iface({ deviceId: "gone", name: "Uplink" })] }), "Interfaccia Uplink: dispositivo inesistente"],
    ["interface-subnet-missing", "errors", () => ({ networkInterfaces: [iface({ subnetId: "s-gone" })] }), "Cam 1 · Rete: subnet collegata non esiste più"],
    ["interface-vlan-missing", "errors", () => ({ networkInterfaces: [iface({ vlanId: "v-gone" })] }), "Cam 1 · Rete: VLAN collegata non esiste più"],
    ["interface-vlan-subnet-conflict", "warnings", () => ({ networkInterfaces: [iface({ vlanId: "v-20" })] }), "Cam 1 · Rete: VLAN diversa da quella della subnet “LAN”"],
    ["static-no-ip", "warnings", () => ({ networkInterfaces: [iface({ ipv4: "", name: "" })] }), "Cam 1 · interfaccia: statica senza indirizzo"],
    ["ip-invalid", "errors", () => ({ networkInterfaces: [iface({ ipv4: "192.168.1.300" })] }), "Cam 1 · Rete: IPv4 non valido “192.168.1.300”"],
    ["ip-outside-subnet", "errors", () => ({ networkInterfaces: [iface({ ipv4: "192.168.2.5" })] }), "Cam 1 · Rete: 192.168.2.5 fuori dalla subnet “LAN” (192.168.1.0/24)"],
    ["ip-network-address", "errors", () => ({ networkInterfaces: [iface({ ipv4: "192.168.1.0" })] }), "Cam 1 · Rete: 192.168.1.0 è l'indirizzo di rete"],
    ["ip-broadcast-address", "errors", () => ({ networkInterfaces: [iface({ ipv4: "192.168.1.255" })] }), "Cam 1 · Rete: 192.168.1.255 è l'indirizzo di broadcast"],
    ["static-no-subnet", "warnings", () => ({ networkInterfaces: [iface({ subnetId: null })] }), "Cam 1 · Rete: indirizzo statico senza subnet"],
    ["ip-is-gateway", "warnings", () => ({ networkInterfaces: [iface({ ipv4: "192.168.1.1" })] }), "Cam 1 · Rete: usa l'indirizzo del gateway della subnet"],
    ["ip-in-dhcp-range", "warnings", () => ({ networkInterfaces: [iface({ ipv4: "192.168.1.150" })] }), "Cam 1 · Rete: 192.168.1.150 è dentro il range DHCP"],
    ["interface-bad-gateway", "warnings", () => ({ networkInterfaces: [iface({ gateway: "gw" })] }), "Cam 1 · Rete: gateway non valido"],
    ["mac-invalid", "warnings", () => ({ networkInterfaces: [iface({ mac: "00:11:22" })] }), "Cam 1 · Rete: MAC non valido “00:11:22”"],
    ["observed-ip-invalid", "warnings", () => ({ networkInterfaces: [iface({ observedIp: "10.0.0" })] }), "Cam 1 · Rete: IP rilevato non valido “10.0.0”"],
    ["interface-port-missing", "warnings", () => ({ networkInterfaces: [iface({ portId: "eth9" })] }), "Cam 1 · Rete: la porta collegata non esiste più nel tipo del dispositivo"],
    ["interface-link-ambiguous", "warnings", () => ({
      networkInterfaces: [iface()],
      connections: [cable("c1", ["cam1", "lan"], ["sw", "lan-1"], { toEndpoints: [{ deviceId: "cam2", portId: "lan" }] })],
    }), "Cam 1 · Rete: collegamento non risolvibile (Cavo diramato: più destinazioni)"],
    ["switch-access-vlan-mismatch", "warnings", linked({}, { mode: "access", untaggedVlanId: "v-20" }), "Cam 1 · Rete: VLAN diversa dalla VLAN access di Switch porta 1"],
    ["switch-trunk-vlan-missing", "warnings", linked({}, { mode: "trunk", untaggedVlanId: "v-20", taggedVlanIds: [] }), "Cam 1 · Rete: la sua VLAN non è trasportata dal trunk Switch porta 1"],
    ["switch-port-disabled", "warnings", linked({}, { mode: "disabled" }), "Cam 1 · Rete: collegata a Switch porta 1, documentata come disabilitata"],
    ["interface-legacy-ambiguous", "info", () => ({ networkInterfaces: [iface({ legacy: { source: "field-data", ambiguous: true } })] }), "Cam 1 · Rete: importata dai dati di campo S, da verificare (associazione MAC/IP non certa)"],
    ["commissioned-bad-network", "warnings", (doc) => ({
      devices: doc.devices.map((entry) => (entry.id === "cam1" ? { ...entry, commissioning: { config: "done" } } : entry)),
      networkInterfaces: [iface({ ipv4: "192.168.9.9" })],
    }), "Cam 1 · Rete: dispositivo configurato/commissionato con indirizzo non valido"],
    ["ip-duplicate", "errors", () => ({ networkInterfaces: [iface(), iface({ id: "nif-2", deviceId: "cam2", mac: "" })] }), "Cam 1 · Rete: IP 192.168.1.10 assegnato anche a Cam 2 · Rete"],
    ["ip-observed-conflict", "warnings", () => ({ networkInterfaces: [iface(), iface({ id: "nif-2", deviceId: "cam2", mode: "dhcp", observedIp: "192.168.1.10", mac: "" })] }), "IP statico 192.168.1.10 rilevato in campo anche su Cam 2 · Rete"],
    ["mac-duplicate", "warnings", () => ({ networkInterfaces: [iface(), iface({ id: "nif-2", deviceId: "cam2", ipv4: "192.168.1.11", mac: "00-11-22-33-44-55" })] }), "MAC 00:11:22:33:44:55 registrato su 2 interfacce (Cam 1 · Rete, Cam 2 · Rete)"],
    ["switch-port-missing", "warnings", () => ({ switchPorts: [{ id: "swp:sw:lan-99", deviceId: "sw", portId: "lan-99", mode: "access", untaggedVlanId: null, taggedVlanIds: [] }] }), "Switch: configurazione per la porta lan-99, che non esiste più"],
    ["switch-port-vlan-missing", "errors", () => ({ switchPorts: [{ id: "swp:sw:lan-2", deviceId: "sw", portId: "lan-2", mode: "trunk", untaggedVlanId: "v-10", taggedVlanIds: ["v-gone"] }] }), "Switch porta 2: VLAN non più definita"],
    ["interfaces-unassigned", "info", () => ({ networkInterfaces: [iface({ mode: "unassigned" }), iface({ id: "nif-2", mode: "unassigned", ipv4: "", mac: "aa:aa:aa:aa:aa:aa" })] }), "2 interfacce senza indirizzamento configurato"],
    ["dhcp-no-observed", "info", () => ({ networkInterfaces: [iface({ mode: "dhcp" })] }), "1 interfaccia DHCP senza IP rilevato in campo"],
    ["mac-missing", "info", () => ({ networkInterfaces: [iface({ mac: "" })] }), "1 interfaccia senza MAC registrato"],
    ["switch-ports-undocumented", "info", () => ({ connections: [cable("c1", ["cam1", "lan"], ["sw", "lan-1"]), cable("c2", ["cam2", "lan"], ["sw", "lan-2"])] }), "2 porte switch collegate senza configurazione VLAN documentata"],
  ])("%s", (code, level, change, message) => {
    expect(check(change)[level]).toContainEqual(expect.objectContaining({ code, message }));
  });

  it("gives one duplicate-address error to each interface, pointing at it", () => {
    const result = check(() => ({ networkInterfaces: [iface(), iface({ id: "nif-2", deviceId: "cam2", mac: "" })] }));
    expect(result.errors.filter((finding) => finding.code === "ip-duplicate").map((finding) => finding.ref)).toEqual([
      { type: "device", id: "cam1", interfaceId: "nif-1" },
      { type: "device", id: "cam2", interfaceId: "nif-2" },
    ]);
  });

  it("finds a subnet inside an earlier wide one even with a smaller subnet between them", () => {
    const subnets = [
      { id: "b", name: "B", cidr: "10.2.0.0/16", gateway: "10.2.0.1" },
      { id: "big", name: "Big", cidr: "10.0.0.0/8", gateway: "10.0.0.1" },
      { id: "a", name: "A", cidr: "10.1.0.0/16", gateway: "10.1.0.1" },
      { id: "far", name: "Far", cidr: "11.0.0.0/16", gateway: "11.0.0.1" },
    ];
    const overlaps = check(() => ({ subnets })).warnings.filter((finding) => finding.code === "subnet-overlap");
    expect(overlaps).toEqual([
      { code: "subnet-overlap", ref: { type: "subnet", id: "a" }, message: "Subnet “A” si sovrappone a “Big”" },
      { code: "subnet-overlap", ref: { type: "subnet", id: "b" }, message: "Subnet “B” si sovrappone a “Big”" },
    ]);
  });

  it("lists findings in the fixed order: VLANs, subnets, interfaces, shared addresses, switch ports, counts", () => {
    const result = check((doc) => ({
      vlans: [...doc.vlans, vlan("v-x", 0, "Zero")],
      subnets: [{ ...LAN, gateway: "" }],
      networkInterfaces: [iface({ ipv4: "192.168.1.0" }), iface({ id: "nif-2", deviceId: "cam2", ipv4: "192.168.1.0", mac: "" })],
      switchPorts: [{ id: "swp:sw:lan-3", deviceId: "sw", portId: "lan-3", mode: "", untaggedVlanId: "v-gone", taggedVlanIds: [] }],
    }));
    expect(result.errors.map((finding) => finding.code)).toEqual(["vlan-invalid-number", "ip-network-address", "ip-network-address", "ip-duplicate", "ip-duplicate", "switch-port-vlan-missing"]);
    expect(result.warnings.map((finding) => finding.code)).toEqual(["subnet-no-gateway"]);
    expect(result.info.map((finding) => finding.code)).toEqual(["mac-missing"]);
  });
});
