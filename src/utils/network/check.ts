// The network checks: what the documented IP plan gets wrong, as ordered findings with fixed codes.
// Nothing here blocks editing; the network view lists the findings.
import { translate, translatePlural } from "../../i18n";
import type { Vlan } from "../../model/catalogRecords";
import type { AnyRecord, Device } from "../../model/records";
import { portKey } from "../endpoints";
import { checkIpInSubnet, cidrContains, looksLikeIpv6, normalizeMac, parseIpv4, type AddressProblem, type Cidr } from "./ipv4";
import type { NetworkDocument, NetworkIndex } from "./networkIndex";
import { isNetworkPort } from "./ports";

export type FindingRef = { type: "vlan" | "subnet"; id: string } | { type: "device"; id: string; interfaceId?: string; portId?: string } | null;

export interface NetworkFinding {
  code: string;
  ref: FindingRef;
  message: string;
}

type Level = "errors" | "warnings" | "info";

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const idOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);
const COMMISSIONED_STATUSES = new Set(["configured", "tested", "passed"]);

function deviceLabel(device: Device | undefined): string {
  return device ? text(device.label) || device.id : translate("(dispositivo eliminato)");
}

function portLabel(index: NetworkIndex, deviceId: string, portId: string): string {
  const port = index.portsByDevice.get(deviceId)?.find((entry) => entry.id === portId);
  return text(port?.label) || portId;
}

/** How the three switch messages name the port: "{switch} porta {port}". */
function switchPortName(index: NetworkIndex, deviceId: string, portId: string): string {
  const device = index.devicesById.get(deviceId);
  return translate("{0} porta {1}", [device ? deviceLabel(device) : translate("switch"), portLabel(index, deviceId, portId)]);
}

function vlanFindings(vlans: readonly Vlan[], add: (level: Level, code: string, ref: FindingRef, message: string) => void): void {
  for (const vlan of vlans) {
    if (typeof vlan.number === "number" && Number.isInteger(vlan.number) && vlan.number >= 1 && vlan.number <= 4094) continue;
    add("errors", "vlan-invalid-number", { type: "vlan", id: vlan.id }, translate("VLAN “{0}”: ID {1} non valido (1–4094)", [text(vlan.name) || vlan.id, String(vlan.number)]));
  }
  const byNumber = new Map<unknown, Vlan[]>();
  for (const vlan of vlans) byNumber.set(vlan.number, [...(byNumber.get(vlan.number) ?? []), vlan]);
  for (const [number, group] of byNumber) {
    if (group.length < 2) continue;
    const names = group.map((vlan) => text(vlan.name) || vlan.id).join(", ");
    add("warnings", "vlan-duplicate-number", { type: "vlan", id: group[0]!.id }, translate("VLAN {0} definita {1} volte ({2})", [String(number), String(group.length), names]));
  }
}

export function checkNetwork(doc: Pick<NetworkDocument, "networkInterfaces" | "subnets" | "switchPorts" | "vlans" | "devices">, index: NetworkIndex) {
  const result: Record<Level, NetworkFinding[]> = { errors: [], warnings: [], info: [] };
  const add = (level: Level, code: string, ref: FindingRef, message: string) => result[level].push({ code, ref, message });

  vlanFindings(doc.vlans, add);

  // Subnets.
  const subnetName = (subnet: AnyRecord) => text(subnet.name) || text(subnet.cidr) || String(subnet.id);
  const parsed: { subnet: AnyRecord; cidr: Cidr }[] = [];
  for (const subnet of doc.subnets) {
    const ref: FindingRef = { type: "subnet", id: String(subnet.id) };
    const name = subnetName(subnet);
    const cidr = index.cidrBySubnetId.get(String(subnet.id)) ?? null;
    if (!cidr) {
      add("errors", "subnet-invalid-cidr", ref, translate("Subnet “{0}”: CIDR non valido “{1}”", [name, text(subnet.cidr)]));
      continue;
    }
    parsed.push({ subnet, cidr });
    if (cidr.hostBitsSet) add("warnings", "subnet-host-bits", ref, translate("Subnet “{0}”: {1} non è un indirizzo di rete (intendevi {2}?)", [name, text(subnet.cidr), cidr.text]));
    const gateway = text(subnet.gateway);
    if (gateway === "") add("warnings", "subnet-no-gateway", ref, translate("Subnet “{0}”: gateway non indicato", [name]));
    else if (checkIpInSubnet(gateway, cidr).length > 0) add("warnings", "subnet-bad-gateway", ref, translate("Subnet “{0}”: gateway {1} non valido per {2}", [name, gateway, cidr.text]));
    const vlanId = idOf(subnet.vlanId);
    if (vlanId !== null && !index.vlansById.has(vlanId)) add("errors", "subnet-vlan-missing", ref, translate("Subnet “{0}”: VLAN collegata non esiste più", [name]));
    const start = text(subnet.dhcpStart);
    const end = text(subnet.dhcpEnd);
    if (start !== "" || end !== "") {
      const first = parseIpv4(start);
      const last = parseIpv4(end);
      if (first === null || last === null || last < first || !cidrContains(cidr, first) || !cidrContains(cidr, last)) {
        add("warnings", "subnet-bad-dhcp-range", ref, translate("Subnet “{0}”: range DHCP non valido", [name]));
      }
    }
  }
  // Compared with the subnet reaching furthest so far, not just the previous one: a small subnet
  // between them must not hide that a later one lies inside a large earlier one.
  const sorted = [...parsed].sort((a, b) => a.cidr.network - b.cidr.network);
  let widest: (typeof sorted)[number] | null = null;
  for (const entry of sorted) {
    if (widest && entry.cidr.network <= widest.cidr.last) {
      add("warnings", "subnet-overlap", { type: "subnet", id: String(entry.subnet.id) }, translate("Subnet “{0}” si sovrappone a “{1}”", [subnetName(entry.subnet), subnetName(widest.subnet)]));
    }
    if (!widest || entry.cidr.last > widest.cidr.last) widest = entry;
  }

  // Interfaces.
  const labelOf = (iface: AnyRecord) => `${deviceLabel(index.devicesById.get(String(iface.deviceId)))} · ${text(iface.name) || translate("interfaccia")}`;
  const live = doc.networkInterfaces.filter((iface) => index.devicesById.has(String(iface.deviceId)));
  for (const iface of doc.networkInterfaces) {
    const deviceId = String(iface.deviceId);
    const device = index.devicesById.get(deviceId);
    const ref: FindingRef = { type: "device", id: deviceId, interfaceId: String(iface.id) };
    if (!device) {
      add("errors", "interface-device-missing", ref, translate("Interfaccia {0}: dispositivo inesistente", [text(iface.name) || String(iface.id)]));
      continue;
    }
    const label = labelOf(iface);
    const subnetId = idOf(iface.subnetId);
    const subnet = subnetId === null ? undefined : index.subnetsById.get(subnetId);
    if (subnetId !== null && !subnet) add("errors", "interface-subnet-missing", ref, translate("{0}: subnet collegata non esiste più", [label]));
    const ownVlan = idOf(iface.vlanId);
    if (ownVlan !== null && !index.vlansById.has(ownVlan)) add("errors", "interface-vlan-missing", ref, translate("{0}: VLAN collegata non esiste più", [label]));
    const subnetVlan = idOf(subnet?.vlanId);
    if (ownVlan !== null && subnetVlan !== null && ownVlan !== subnetVlan) {
      add("warnings", "interface-vlan-subnet-conflict", ref, translate("{0}: VLAN diversa da quella della subnet “{1}”", [label, subnetName(subnet!)]));
    }

    let addressProblem = false;
    if (iface.mode === "static") {
      const address = text(iface.ipv4);
      const cidr = subnet ? (index.cidrBySubnetId.get(subnetId!) ?? null) : null;
      const problems: AddressProblem[] = address === "" ? [] : checkIpInSubnet(address, cidr);
      addressProblem = address === "" || problems.length > 0;
      if (address === "") add("warnings", "static-no-ip", ref, translate("{0}: statica senza indirizzo", [label]));
      else if (problems.includes("invalid")) add("errors", "ip-invalid", ref, translate("{0}: IPv4 non valido “{1}”", [label, address]));
      else {
        if (problems.includes("outside")) add("errors", "ip-outside-subnet", ref, translate("{0}: {1} fuori dalla subnet “{2}” ({3})", [label, address, subnetName(subnet!), cidr!.text]));
        if (problems.includes("network-address")) add("errors", "ip-network-address", ref, translate("{0}: {1} è l'indirizzo di rete", [label, address]));
        if (problems.includes("broadcast-address")) add("errors", "ip-broadcast-address", ref, translate("{0}: {1} è l'indirizzo di broadcast", [label, address]));
        if (subnetId === null) add("warnings", "static-no-subnet", ref, translate("{0}: indirizzo statico senza subnet", [label]));
        if (subnet && text(subnet.gateway) !== "" && address === text(subnet.gateway)) add("warnings", "ip-is-gateway", ref, translate("{0}: usa l'indirizzo del gateway della subnet", [label]));
        const value = parseIpv4(address)!;
        const first = parseIpv4(subnet?.dhcpStart);
        const last = parseIpv4(subnet?.dhcpEnd);
        if (first !== null && last !== null && value >= first && value <= last) add("warnings", "ip-in-dhcp-range", ref, translate("{0}: {1} è dentro il range DHCP", [label, address]));
      }
    }
    const gateway = text(iface.gateway);
    if (gateway !== "" && parseIpv4(gateway) === null) add("warnings", "interface-bad-gateway", ref, translate("{0}: gateway non valido", [label]));
    const mac = text(iface.mac);
    if (mac !== "" && normalizeMac(mac) === null) add("warnings", "mac-invalid", ref, translate("{0}: MAC non valido “{1}”", [label, mac]));
    const observed = text(iface.observedIp);
    if (observed !== "" && !looksLikeIpv6(observed) && parseIpv4(observed) === null) add("warnings", "observed-ip-invalid", ref, translate("{0}: IP rilevato non valido “{1}”", [label, observed]));

    const link = index.link(iface);
    if (link.status === "missing-port") add("warnings", "interface-port-missing", ref, translate("{0}: la porta collegata non esiste più nel tipo del dispositivo", [label]));
    if (link.status === "ambiguous") add("warnings", "interface-link-ambiguous", ref, translate("{0}: collegamento non risolvibile ({1})", [label, link.reason]));
    if (link.status === "linked" && link.peerSwitchPort) {
      const record = link.peerSwitchPort;
      const vlan = index.effectiveVlan(iface);
      const name = () => switchPortName(index, link.peer.deviceId, link.peer.portId);
      const untagged = idOf(record.untaggedVlanId);
      const tagged = Array.isArray(record.taggedVlanIds) ? record.taggedVlanIds : [];
      if (record.mode === "access" && untagged !== null && untagged !== vlan) add("warnings", "switch-access-vlan-mismatch", ref, translate("{0}: VLAN diversa dalla VLAN access di {1}", [label, name()]));
      if (record.mode === "trunk" && vlan !== null && untagged !== vlan && !tagged.includes(vlan)) {
        add("warnings", "switch-trunk-vlan-missing", ref, translate("{0}: la sua VLAN non è trasportata dal trunk {1}", [label, name()]));
      }
      if (record.mode === "disabled" && iface.mode !== "unassigned") add("warnings", "switch-port-disabled", ref, translate("{0}: collegata a {1}, documentata come disabilitata", [label, name()]));
    }
    if ((iface.legacy as AnyRecord | undefined)?.ambiguous === true) {
      add("info", "interface-legacy-ambiguous", ref, translate("{0}: importata dai dati di campo S, da verificare (associazione MAC/IP non certa)", [label]));
    }
    const stages = device.commissioning as AnyRecord | undefined;
    const commissioned = stages?.config === "done" || COMMISSIONED_STATUSES.has(String(device.commissioningStatus));
    if (commissioned && addressProblem) add("warnings", "commissioned-bad-network", ref, translate("{0}: dispositivo configurato/commissionato con indirizzo non valido", [label]));
  }

  // Addresses and MACs shared between interfaces.
  for (const iface of live) {
    const value = iface.mode === "static" ? parseIpv4(iface.ipv4) : null;
    const group = value === null ? [] : (index.staticByAddress.get(value) ?? []).filter((other) => index.devicesById.has(String(other.deviceId)));
    if (group.length < 2) continue;
    const others = group.filter((other) => other !== iface).map(labelOf).join(", ");
    add("errors", "ip-duplicate", { type: "device", id: String(iface.deviceId), interfaceId: String(iface.id) }, translate("{0}: IP {1} assegnato anche a {2}", [labelOf(iface), text(iface.ipv4), others]));
  }
  for (const [value, statics] of index.staticByAddress) {
    const first = statics.find((iface) => index.devicesById.has(String(iface.deviceId)));
    if (!first) continue;
    const seenOn = (index.observedByAddress.get(value) ?? []).filter((other) => !statics.includes(other) && index.devicesById.has(String(other.deviceId)));
    if (seenOn.length === 0) continue;
    add("warnings", "ip-observed-conflict", { type: "device", id: String(first.deviceId), interfaceId: String(first.id) }, translate("IP statico {0} rilevato in campo anche su {1}", [text(first.ipv4), seenOn.map(labelOf).join(", ")]));
  }
  for (const [mac, all] of index.byMac) {
    const group = all.filter((iface) => index.devicesById.has(String(iface.deviceId)));
    if (group.length < 2) continue;
    add("warnings", "mac-duplicate", { type: "device", id: String(group[0]!.deviceId), interfaceId: String(group[0]!.id) }, translate("MAC {0} registrato su {1} interfacce ({2})", [mac, String(group.length), group.map(labelOf).join(", ")]));
  }

  // Switch port documentation.
  for (const record of doc.switchPorts) {
    const deviceId = String(record.deviceId);
    const portId = String(record.portId);
    const device = index.devicesById.get(deviceId);
    if (!device) continue;
    const ref: FindingRef = { type: "device", id: deviceId, portId };
    const ports = index.portsByDevice.get(deviceId) ?? [];
    if (!ports.some((port) => port.id === portId)) add("warnings", "switch-port-missing", ref, translate("{0}: configurazione per la porta {1}, che non esiste più", [deviceLabel(device), portId]));
    const vlans = [idOf(record.untaggedVlanId), ...(Array.isArray(record.taggedVlanIds) ? record.taggedVlanIds.map(idOf) : [])];
    for (const vlan of vlans) {
      if (vlan !== null && !index.vlansById.has(vlan)) add("errors", "switch-port-vlan-missing", ref, translate("{0} porta {1}: VLAN non più definita", [deviceLabel(device), portLabel(index, deviceId, portId)]));
    }
  }

  // Counts.
  const count = (code: string, n: number, message: (n: number) => string) => {
    if (n > 0) add("info", code, null, message(n));
  };
  const withoutObserved = (iface: AnyRecord) => text(iface.observedIp) === "";
  count("interfaces-unassigned", live.filter((iface) => iface.mode === "unassigned" && withoutObserved(iface)).length, (n) =>
    translatePlural(n, "{n} interfaccia senza indirizzamento configurato", "{n} interfacce senza indirizzamento configurato"),
  );
  count("dhcp-no-observed", live.filter((iface) => iface.mode === "dhcp" && withoutObserved(iface)).length, (n) =>
    translatePlural(n, "{n} interfaccia DHCP senza IP rilevato in campo", "{n} interfacce DHCP senza IP rilevato in campo"),
  );
  count("mac-missing", live.filter((iface) => text(iface.mac) === "").length, (n) =>
    translatePlural(n, "{n} interfaccia senza MAC registrato", "{n} interfacce senza MAC registrato"),
  );
  let undocumented = 0;
  for (const [deviceId, type] of index.typeByDevice) {
    if (type.isSwitch !== true) continue;
    for (const port of type.ports) {
      const key = portKey(deviceId, port.id);
      if (!isNetworkPort(port.type) || !index.portUses.has(key)) continue;
      if (!index.switchPortsByPort.get(key)?.mode) undocumented += 1;
    }
  }
  count("switch-ports-undocumented", undocumented, (n) =>
    translatePlural(n, "{n} porta switch collegata senza configurazione VLAN documentata", "{n} porte switch collegate senza configurazione VLAN documentata"),
  );
  return result;
}
