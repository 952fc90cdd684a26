// The schematic's presentation filters: devices that do not match are dimmed, never removed. A
// device matches when every facet with a choice shares at least one value with it.
import { markForTranslation, translate } from "../i18n";
import type { Rack, Vlan } from "../model/catalogRecords";
import type { AnyRecord, Device, IssueRecord } from "../model/records";
import { compareNatural } from "../utils/naturalOrder";
import { issueLinksTo, isUnresolvedIssue } from "../utils/commissioning/state";
import { DEVICE_STATUSES } from "../utils/commissioning/vocabulary";

export const FACET_KEYS = ["racks", "manufacturers", "commissioning", "issues", "vlans"] as const;
export type FacetKey = (typeof FACET_KEYS)[number];
export type FacetSelection = Readonly<Record<FacetKey, readonly string[]>>;

export const NONE_VALUE = "__none__";

export const NO_FILTERS: FacetSelection = { racks: [], manufacturers: [], commissioning: [], issues: [], vlans: [] };

const FACET_LABELS: Readonly<Record<FacetKey, string>> = {
  racks: markForTranslation("Rack"),
  manufacturers: markForTranslation("Produttore"),
  commissioning: markForTranslation("Stato commissioning"),
  issues: markForTranslation("Issue"),
  vlans: markForTranslation("VLAN"),
};

export function facetLabel(key: FacetKey): string {
  // i18n-marked: the labels of FACET_LABELS
  return translate(FACET_LABELS[key]);
}

/** Lists of unique texts per facet; anything else is no choice. */
export function normalizeFilters(raw: unknown): FacetSelection {
  const source = raw !== null && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const out: Record<string, string[]> = {};
  for (const key of FACET_KEYS) {
    const list = source[key];
    out[key] = Array.isArray(list) ? [...new Set(list.filter((value): value is string => typeof value === "string"))] : [];
  }
  return out as unknown as FacetSelection;
}

export const activeFacetCount = (filters: FacetSelection): number => FACET_KEYS.filter((key) => filters[key].length > 0).length;

export interface FacetDocument {
  devices: readonly Device[];
  issues: readonly IssueRecord[];
  networkInterfaces: readonly AnyRecord[];
  subnets: readonly AnyRecord[];
  /** The trimmed manufacturer of the device's effective type. */
  manufacturerOf(device: Device): unknown;
}

export type FacetValues = Readonly<Record<FacetKey, readonly string[]>>;

const idText = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

/** Each device's values per facet. */
export function facetValuesByDevice(doc: FacetDocument): Map<string, FacetValues> {
  const byId = new Map(doc.devices.map((device) => [device.id, device]));
  const subnetVlan = new Map(doc.subnets.flatMap((subnet) => (idText(subnet.id) ? [[subnet.id as string, idText(subnet.vlanId)] as const] : [])));
  const vlansOf = new Map<string, Set<string>>();
  for (const iface of doc.networkInterfaces) {
    const deviceId = idText(iface.deviceId);
    if (!deviceId) continue;
    const vlan = idText(iface.vlanId) ?? (idText(iface.subnetId) ? (subnetVlan.get(iface.subnetId as string) ?? null) : null);
    if (!vlan) continue;
    const set = vlansOf.get(deviceId) ?? new Set<string>();
    set.add(vlan);
    vlansOf.set(deviceId, set);
  }
  const openIssues = doc.issues.filter(isUnresolvedIssue);
  const out = new Map<string, FacetValues>();
  for (const device of doc.devices) {
    const container = idText(device.containerId) ? byId.get(device.containerId!) : undefined;
    const rack = idText(device.rackId) ?? idText(container?.rackId);
    const manufacturer = doc.manufacturerOf(device);
    const name = typeof manufacturer === "string" ? manufacturer.trim() : "";
    const status = typeof device.commissioningStatus === "string" ? device.commissioningStatus : "";
    const vlans = vlansOf.get(device.id);
    out.set(device.id, {
      racks: [rack ?? NONE_VALUE],
      manufacturers: [name || NONE_VALUE],
      commissioning: [status],
      issues: [openIssues.some((issue) => issueLinksTo(issue, "device", device.id)) ? "open" : "none"],
      vlans: vlans ? [...vlans] : [NONE_VALUE],
    });
  }
  return out;
}

/** Every facet with a choice shares a value with the device. */
export function matchesFilters(values: FacetValues | undefined, filters: FacetSelection): boolean {
  return FACET_KEYS.every((key) => filters[key].length === 0 || (values?.[key] ?? []).some((value) => filters[key].includes(value)));
}

/** The devices dimmed by the filters; null when no facet has a choice. */
export function dimmedDeviceIds(devices: readonly Device[], values: ReadonlyMap<string, FacetValues>, filters: FacetSelection): Set<string> | null {
  if (activeFacetCount(filters) === 0) return null;
  return new Set(devices.filter((device) => !matchesFilters(values.get(device.id), filters)).map((device) => device.id));
}

export interface FacetOption {
  value: string;
  label: string;
  count: number;
}

export interface FacetLabels {
  racks: readonly Rack[];
  vlans: readonly Vlan[];
}

export function facetOptionLabel(key: FacetKey, value: string, { racks, vlans }: FacetLabels): string {
  switch (key) {
    case "racks":
      if (value === NONE_VALUE) return translate("Non in rack");
      return racks.find((rack) => rack.id === value)?.name ?? translate("(rack eliminato)");
    case "manufacturers":
      return value === NONE_VALUE ? translate("Produttore non indicato") : value;
    case "commissioning": {
      const status = DEVICE_STATUSES.find((entry) => entry.value === value);
      // i18n-marked: the labels of DEVICE_STATUSES
      return status ? translate(status.label) : value;
    }
    case "issues":
      return value === "open" ? translate("Con issue aperte") : translate("Senza issue aperte");
    case "vlans": {
      if (value === NONE_VALUE) return translate("Nessuna VLAN");
      const vlan = vlans.find((entry) => entry.id === value);
      if (!vlan) return translate("(VLAN eliminata)");
      return `VLAN ${vlan.number}${vlan.name ? ` · ${vlan.name}` : ""}`;
    }
  }
}

/** The options of each facet with their counts over the devices: "__none__" last, then by label. */
export function facetOptions(devices: readonly Device[], values: ReadonlyMap<string, FacetValues>, labels: FacetLabels): Record<FacetKey, FacetOption[]> {
  const out = {} as Record<FacetKey, FacetOption[]>;
  for (const key of FACET_KEYS) {
    const counts = new Map<string, number>();
    for (const device of devices) for (const value of values.get(device.id)?.[key] ?? []) counts.set(value, (counts.get(value) ?? 0) + 1);
    out[key] = [...counts]
      .map(([value, count]) => ({ value, count, label: facetOptionLabel(key, value, labels) }))
      .sort((a, b) => (a.value === NONE_VALUE ? 1 : 0) - (b.value === NONE_VALUE ? 1 : 0) || compareNatural(a.label, b.label));
  }
  return out;
}
