// The rows of the IP plan and the network schedule (one per interface, and one per network device
// without interfaces), their sorting, filters and grouping; and the rules of the network sheets:
// a static address's first problem, when the next free address is offered, a new interface on a
// device, a new VLAN.
import { markForTranslation, translate } from "../i18n";
import type { Vlan, Zone } from "../model/catalogRecords";
import { storedText, type AnyRecord, type Device, type NetworkInterfaceRecord, type Port, type SubnetRecord } from "../model/records";
import { compareNatural, compareNaturalKeys, naturalKey } from "./naturalOrder";
import { nextFreeIpv4 } from "./network/addressing";
import type { NetworkFinding } from "./network/check";
import { checkIpInSubnet, isValidVlanNumber, normalizeMac, parseIpv4, type Cidr } from "./network/ipv4";
import { observedAddress, type NetworkIndex } from "./network/networkIndex";
import { isNetworkPort } from "./network/ports";
import { ADDRESS_MODES, INTERFACE_ROLES } from "./network/records";
import { resolvedDeviceZoneKey, resolveZoneKey } from "./zones";
import { vocabularyEntry } from "./commissioning/texts";

export type RowMode = "static" | "dhcp" | "unassigned" | "none";

export interface RowProblem {
  level: "error" | "warning" | "info";
  message: string;
}

export interface NetworkRow {
  /** The interface id, or "dev:" + the device id for a network device without interfaces. */
  key: string;
  deviceId: string;
  device: string;
  code: string;
  zone: string;
  iface: NetworkInterfaceRecord | null;
  name: string;
  role: string;
  port: string;
  mac: string;
  hostname: string;
  mode: RowMode;
  modeLabel: string;
  ipv4: string;
  ipSort: number;
  observedIp: string;
  subnetId: string | null;
  subnet: string;
  cidr: string;
  vlanId: string | null;
  vlan: string;
  switchId: string | null;
  switch: string;
  switchPort: string;
  link: string;
  problems: RowProblem[];
}

const text = (value: unknown) => storedText(value).trim();
const idOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

/** "VLAN n", then a blank and the name when it has one. */
export function vlanText(vlan: Vlan | undefined): string {
  if (!vlan) return "";
  const name = text(vlan.name);
  return name === "" ? String(vlan.number) : `${String(vlan.number)} ${name}`;
}

/** Findings by interface id (the interface's own) and by device id (the device's other findings). */
export function findingsByInterface(checks: { errors: readonly NetworkFinding[]; warnings: readonly NetworkFinding[]; info: readonly NetworkFinding[] }): Map<string, RowProblem[]> {
  const map = new Map<string, RowProblem[]>();
  const add = (level: RowProblem["level"], list: readonly NetworkFinding[]) => {
    for (const finding of list) {
      const ref = finding.ref;
      if (!ref || ref.type !== "device" || !("interfaceId" in ref) || ref.interfaceId === undefined) continue;
      const entry = map.get(ref.interfaceId) ?? [];
      entry.push({ level, message: finding.message });
      map.set(ref.interfaceId, entry);
    }
  };
  add("error", checks.errors);
  add("warning", checks.warnings);
  add("info", checks.info);
  return map;
}

export interface RowDocument {
  devices: readonly Device[];
  zones: readonly Zone[];
  index: NetworkIndex;
  problems: ReadonlyMap<string, RowProblem[]>;
}

/** For each device in project order one row per interface; a device without any only when its type has network ports. */
export function networkRows({ devices, zones, index, problems }: RowDocument): NetworkRow[] {
  const rows: NetworkRow[] = [];
  for (const device of devices) {
    const zone = resolveZoneKey(resolvedDeviceZoneKey(device, zones), zones).label;
    const base = { deviceId: device.id, device: storedText(device.label) || device.id, code: text(device.uniqueCode), zone };
    const interfaces = index.interfacesByDevice.get(device.id) ?? [];
    const ports = index.portsByDevice.get(device.id) ?? [];
    if (interfaces.length === 0) {
      if (!ports.some((port) => isNetworkPort(port.type))) continue;
      rows.push({
        ...base,
        key: `dev:${device.id}`,
        iface: null,
        name: "",
        role: "",
        port: "",
        mac: "",
        hostname: "",
        mode: "none",
        modeLabel: translate("Nessuna interfaccia"),
        ipv4: "",
        ipSort: Number.POSITIVE_INFINITY,
        observedIp: "",
        subnetId: null,
        subnet: "",
        cidr: "",
        vlanId: null,
        vlan: "",
        switchId: null,
        switch: "",
        switchPort: "",
        link: "",
        problems: [],
      });
      continue;
    }
    for (const iface of interfaces) {
      const portId = idOf(iface.portId);
      const port = portId === null ? undefined : ports.find((entry) => entry.id === portId);
      const mode: RowMode = iface.mode === "static" || iface.mode === "dhcp" ? iface.mode : "unassigned";
      const designed = mode === "static" ? parseIpv4(iface.ipv4) : null;
      const observed = observedAddress(iface);
      const subnetId = idOf(iface.subnetId);
      const subnet = subnetId === null ? undefined : index.subnetsById.get(subnetId);
      const vlanId = index.effectiveVlan(iface);
      const link = index.link(iface);
      const peer = link.status === "linked" ? index.devicesById.get(link.peer.deviceId) : undefined;
      const peerPort = link.status === "linked" ? index.portsByDevice.get(link.peer.deviceId)?.find((entry) => entry.id === link.peer.portId) : undefined;
      rows.push({
        ...base,
        key: String(iface.id),
        iface,
        name: storedText(iface.name),
        role: vocabularyEntry(INTERFACE_ROLES, iface.role).label,
        port: portId === null ? "" : port ? text(port.label) || port.id : translate("{0} (mancante)", [portId]),
        mac: normalizeMac(iface.mac) ?? text(iface.mac),
        hostname: text(iface.hostname),
        mode,
        modeLabel: vocabularyEntry(ADDRESS_MODES, mode).label,
        ipv4: mode === "static" ? text(iface.ipv4) : "",
        ipSort: designed ?? observed ?? Number.POSITIVE_INFINITY,
        observedIp: text(iface.observedIp),
        subnetId,
        subnet: subnet ? text(subnet.name) : "",
        cidr: subnet ? text(subnet.cidr) : "",
        vlanId,
        vlan: vlanText(vlanId === null ? undefined : index.vlansById.get(vlanId)),
        switchId: link.status === "linked" && link.peerIsSwitch ? link.peer.deviceId : null,
        switch: peer ? storedText(peer.label) || peer.id : "",
        switchPort: link.status === "linked" ? (peerPort ? text(peerPort.label) || peerPort.id : link.peer.portId) : "",
        link: link.status,
        problems: problems.get(String(iface.id)) ?? [],
      });
    }
  }
  return rows;
}

export type SortKey = keyof Pick<NetworkRow, "device" | "zone" | "name" | "port" | "mac" | "hostname" | "modeLabel" | "ipSort" | "subnet" | "vlan" | "switch">;

/** Numbers compare as numbers (rows without an address last either way), text in natural order; ties by device label. */
export function sortNetworkRows(rows: readonly NetworkRow[], key: SortKey = "ipSort", descending = false): NetworkRow[] {
  const sign = descending ? -1 : 1;
  // Each label split once, not at every comparison; the device's only when a tie asks for it.
  const decorated = rows.map((row, i) => {
    const value = row[key];
    return { row, i, value, text: typeof value === "number" ? null : naturalKey(String(value)), split: null as readonly string[] | null };
  });
  const device = (entry: (typeof decorated)[number]) => (entry.split ??= naturalKey(entry.row.device));
  decorated.sort((a, b) => {
    let order: number;
    if (typeof a.value === "number" && typeof b.value === "number") {
      // Rows without an address stay last whichever way the column is sorted.
      const missing = Number(a.value === Number.POSITIVE_INFINITY) - Number(b.value === Number.POSITIVE_INFINITY);
      if (missing !== 0) return missing;
      order = a.value === b.value ? 0 : a.value - b.value;
    } else {
      order = compareNaturalKeys(a.text ?? [], b.text ?? []);
    }
    return sign * order || compareNaturalKeys(device(a), device(b)) || a.i - b.i;
  });
  return decorated.map((entry) => entry.row);
}

export interface RowFilters {
  /** Lower-case search text. */
  search: string;
  /** "" all, "none" without, else a subnet id. */
  subnet: string;
  vlan: string;
  /** "" all, else the zone label. */
  zone: string;
  /** "" all, else a mode (or "none"). */
  mode: string;
  problemsOnly: boolean;
}

export const NO_FILTER: RowFilters = { search: "", subnet: "", vlan: "", zone: "", mode: "", problemsOnly: false };

/** What the IP plan's search reads of a row, lower-cased. */
export function rowHaystack(row: NetworkRow): string {
  return [row.device, row.code, row.name, row.mac, row.hostname, row.ipv4, row.observedIp, row.switch].join("\n").toLowerCase();
}

export function filterNetworkRows(rows: readonly NetworkRow[], filters: RowFilters, haystacks?: ReadonlyMap<NetworkRow, string>): NetworkRow[] {
  return rows.filter((row) => {
    if (filters.search !== "" && !(haystacks?.get(row) ?? rowHaystack(row)).includes(filters.search)) return false;
    if (filters.subnet === "none" ? row.subnetId !== null || row.mode === "none" : filters.subnet !== "" && row.subnetId !== filters.subnet) return false;
    if (filters.vlan === "none" ? row.vlanId !== null || row.mode === "none" : filters.vlan !== "" && row.vlanId !== filters.vlan) return false;
    if (filters.zone !== "" && row.zone !== filters.zone) return false;
    if (filters.mode !== "" && row.mode !== filters.mode) return false;
    if (filters.problemsOnly && !row.problems.some((problem) => problem.level !== "info")) return false;
    return true;
  });
}

export function modeCounts(rows: readonly NetworkRow[]): Record<RowMode, number> {
  const counts: Record<RowMode, number> = { static: 0, dhcp: 0, unassigned: 0, none: 0 };
  for (const row of rows) counts[row.mode] += 1;
  return counts;
}

/** The first problem's message without its leading "device · interface: " label, and how many more. */
export function rowStatus(row: NetworkRow): { text: string; more: number; level: RowProblem["level"]; all: string } | null {
  const shown = row.problems.filter((problem) => problem.level !== "info");
  const first = shown[0];
  if (!first) return null;
  const prefix = `${row.device} · ${row.name || translate("interfaccia")}: `;
  const message = first.message.startsWith(prefix) ? first.message.slice(prefix.length) : first.message;
  return { text: message, more: shown.length - 1, level: first.level, all: shown.map((problem) => problem.message).join("\n") };
}

// The network schedule.

export type ScheduleGrouping = "none" | "subnet" | "vlan" | "zone" | "switch" | "device";

export const SCHEDULE_COLUMNS = [
  ["device", markForTranslation("Dispositivo")],
  ["code", markForTranslation("Codice")],
  ["zone", markForTranslation("Zona")],
  ["name", markForTranslation("Interfaccia")],
  ["role", markForTranslation("Ruolo")],
  ["port", markForTranslation("Porta")],
  ["mac", markForTranslation("MAC")],
  ["hostname", markForTranslation("Hostname")],
  ["modeLabel", markForTranslation("Modo")],
  ["ipv4", markForTranslation("IPv4")],
  ["observedIp", markForTranslation("IP rilevato")],
  ["subnet", markForTranslation("Subnet")],
  ["cidr", markForTranslation("CIDR")],
  ["vlan", markForTranslation("VLAN")],
  ["switch", markForTranslation("Switch / remoto")],
  ["switchPort", markForTranslation("Porta switch")],
] as const satisfies readonly (readonly [keyof NetworkRow, string])[];

export interface ScheduleGroup {
  /** Null for the single group without grouping. */
  label: string | null;
  rows: NetworkRow[];
}

function groupText(row: NetworkRow, grouping: ScheduleGrouping): string {
  switch (grouping) {
    case "subnet":
      return row.subnet || row.cidr;
    case "vlan":
      return row.vlan;
    case "zone":
      return row.zone;
    case "switch":
      return row.switch;
    case "device":
      return row.device;
    case "none":
      return "";
  }
}

/** The rows with an interface, by `ipSort`, grouped by the field's text in natural order, "(nessuno)" last. */
export function scheduleGroups(rows: readonly NetworkRow[], grouping: ScheduleGrouping): ScheduleGroup[] {
  const withInterface = sortNetworkRows(rows.filter((row) => row.iface !== null));
  if (grouping === "none") return withInterface.length === 0 ? [] : [{ label: null, rows: withInterface }];
  const none = translate("(nessuno)");
  const groups = new Map<string, NetworkRow[]>();
  for (const row of withInterface) {
    const label = groupText(row, grouping) || none;
    const list = groups.get(label);
    if (list) list.push(row);
    else groups.set(label, [row]);
  }
  return [...groups]
    .sort(([a], [b]) => (a === none ? 1 : b === none ? -1 : compareNatural(a, b)))
    .map(([label, members]) => ({ label, rows: members }));
}

// The sheets' rules.

/** The first problem of a static address: format, subnet, network or broadcast address, else another static interface with it. */
export function staticAddressProblem(iface: AnyRecord, cidr: Cidr | null, index: NetworkIndex): string | null {
  const address = text(iface.ipv4);
  const problems = checkIpInSubnet(address, cidr);
  if (problems.includes("invalid")) return translate("IPv4 non valido");
  if (problems.includes("outside")) return translate("Fuori dalla subnet {0}", [cidr!.text]);
  if (problems.includes("network-address")) return translate("È l'indirizzo di rete");
  if (problems.includes("broadcast-address")) return translate("È l'indirizzo di broadcast");
  const others = (index.staticByAddress.get(parseIpv4(address)!) ?? []).filter((other) => other.id !== iface.id);
  if (others.length === 0) return null;
  const labels = [...new Set(others.map((other) => storedText(index.devicesById.get(String(other.deviceId))?.label) || String(other.deviceId)))];
  return translate("Già assegnato a {0}", [labels.join(", ")]);
}

/**
 * The address "Assegna prossimo libero" offers: the subnet's next free one, unless the interface is
 * already static with a valid address (one that reads as an address: the assignment refuses to
 * replace it); null when nothing is offered.
 */
export function nextFreeOffer(iface: AnyRecord, subnet: SubnetRecord | undefined, interfaces: readonly NetworkInterfaceRecord[]): string | null {
  if (!subnet) return null;
  if (iface.mode === "static" && parseIpv4(iface.ipv4) !== null) return null;
  return nextFreeIpv4(subnet, interfaces);
}

/** A new interface of a device on its first network port not yet bound: "Gestione" on a switch, else the port's name. */
export function newInterfaceOnDevice(device: Device, ports: readonly Port[], interfaces: readonly NetworkInterfaceRecord[], isSwitch: boolean): AnyRecord {
  const bound = new Set(interfaces.filter((iface) => iface.deviceId === device.id).map((iface) => iface.portId));
  const port = ports.find((entry) => isNetworkPort(entry.type) && !bound.has(entry.id));
  if (isSwitch) return { deviceId: device.id, portId: port?.id ?? null, name: translate("Gestione"), role: "management" };
  return { deviceId: device.id, portId: port?.id ?? null, name: (port && text(port.label)) || translate("Rete"), role: "other" };
}

/** The IP plan's "+ Aggiungi interfaccia": the first network port of the device and its name. */
export function firstInterfaceOnDevice(device: Device, ports: readonly Port[]): AnyRecord {
  const port = ports.find((entry) => isNetworkPort(entry.type));
  return { deviceId: device.id, portId: port?.id ?? null, name: (port && text(port.label)) || translate("Rete") };
}

export const VLAN_COLORS = ["#38bdf8", "#f97316", "#22c55e", "#a855f7", "#ec4899", "#eab308", "#14b8a6", "#ef4444"] as const;

/** A new VLAN: the first multiple of 10 from 10 that no VLAN uses (none past 4094), its name, the next colour. */
export function newVlanFields(vlans: readonly Vlan[]): Omit<Vlan, "id"> | null {
  const used = new Set(vlans.map((vlan) => vlan.number));
  for (let number = 10; number <= 4094; number += 10) {
    if (used.has(number)) continue;
    return { number, name: translate("VLAN {0}", [String(number)]), color: VLAN_COLORS[vlans.length % VLAN_COLORS.length]!, description: "", notes: "" };
  }
  return null;
}

/** A typed VLAN number, stored only while it is valid. */
export function vlanNumberOf(typed: string): number | null {
  const value = Number(typed.trim());
  return typed.trim() !== "" && isValidVlanNumber(value) ? value : null;
}
