// The project search index that the field search and the project palette share: one entry per
// device, cable, issue, rack, zone row, subnet, VLAN, revision and the lifecycle, with the network
// texts of interfaces folded into their device. Built once per project state; a query only ranks.
import { lifecycleStageLabel } from "../audit/lifecycle";
import { translate } from "../i18n";
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Rack, Vlan, Zone } from "../model/catalogRecords";
import type { Lifecycle } from "../model/lifecycle";
import { storedText, type Connection, type Device, type IssueRecord, type NetworkInterfaceRecord, type RevisionRecord, type SubnetRecord } from "../model/records";
import { cableName } from "./commissioning/state";
import { vocabularyEntry, shortDateTime } from "./commissioning/texts";
import { ISSUE_STATUSES } from "./commissioning/vocabulary";
import { compareNatural } from "./naturalOrder";
import { networkSearchEntries } from "./network/search";
import { cableEnds, cableRouteText } from "./commissioning/progress";
import { resolveZoneKey, zoneRows } from "./zones";

export const SEARCH_TYPES = ["device", "connection", "issue", "rack", "zone", "subnet", "vlan", "lifecycle", "revision"] as const;
export type SearchType = (typeof SEARCH_TYPES)[number];

export interface SearchEntry {
  type: SearchType;
  id: string;
  /** Lower-cased; an equal query ranks first. */
  ids: string[];
  /** Lower-cased. */
  texts: string[];
  /** Lower-cased texts that came from the network (addresses, host names, MACs). */
  networkTexts: string[];
  title: string;
  subtitle: string;
  /** Shown instead of the subtitle when only a network text matched. */
  networkSubtitle?: string;
}

export interface SearchResult {
  entry: SearchEntry;
  score: number;
  subtitle: string;
}

export interface SearchDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
  issues: readonly IssueRecord[];
  racks: readonly Rack[];
  zones: readonly Zone[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  subnets: readonly SubnetRecord[];
  vlans: readonly Vlan[];
  revisions: readonly RevisionRecord[];
  lifecycle: Lifecycle;
}

const lower = (value: unknown) => storedText(value).trim().toLowerCase();
const present = (values: readonly unknown[]) => values.map(lower).filter((value) => value !== "");
const joined = (parts: readonly string[]) => parts.filter((part) => part !== "").join(" · ");

export function buildSearchIndex(doc: SearchDocument): SearchEntry[] {
  const entries: SearchEntry[] = [];
  const devicesById = new Map<string, Device>();
  for (const device of doc.devices) if (!devicesById.has(device.id)) devicesById.set(device.id, device);
  const deviceEntries = new Map<string, SearchEntry>();

  for (const device of doc.devices) {
    const type = getEffectiveDeviceTypeCached(device);
    const typeName = storedText(type.name);
    const entry: SearchEntry = {
      type: "device",
      id: device.id,
      ids: present([device.uniqueCode]),
      texts: present([device.label, type.partNumber, type.model, typeName, type.manufacturer]),
      networkTexts: [],
      title: storedText(device.label) || device.id,
      subtitle: joined([storedText(device.uniqueCode), typeName]),
    };
    deviceEntries.set(device.id, entry);
    entries.push(entry);
  }
  for (const connection of doc.connections) {
    entries.push({
      type: "connection",
      id: connection.id,
      ids: present([connection.code]),
      texts: [],
      networkTexts: [],
      title: cableName(connection),
      subtitle: cableRouteText(cableEnds(connection, devicesById)),
    });
  }
  for (const issue of doc.issues) {
    const number = storedText(issue.number);
    entries.push({
      type: "issue",
      id: String(issue.id),
      ids: present([`#${number}`, number]),
      texts: present([issue.title]),
      networkTexts: [],
      title: `#${number} ${storedText(issue.title)}`.trim(),
      subtitle: vocabularyEntry(ISSUE_STATUSES, issue.status).label,
    });
  }
  for (const rack of doc.racks) {
    entries.push({
      type: "rack",
      id: rack.id,
      ids: [],
      texts: present([rack.name]),
      networkTexts: [],
      title: storedText(rack.name) || rack.id,
      subtitle: storedText(rack.zone).trim() === "" ? "" : resolveZoneKey(storedText(rack.zone).trim(), doc.zones).label,
    });
  }
  for (const row of zoneRows(doc.devices, doc.zones)) {
    entries.push({ type: "zone", id: row.key, ids: [], texts: present([row.label, row.name]), networkTexts: [], title: row.label, subtitle: row.floor ?? "" });
  }
  for (const network of networkSearchEntries({ networkInterfaces: doc.networkInterfaces, subnets: doc.subnets, vlans: doc.vlans, devicesById })) {
    const type: SearchType = network.kind;
    const same = type === "device" ? deviceEntries.get(network.id) : undefined;
    const texts = present(network.texts);
    if (same) {
      same.networkTexts.push(...texts);
      same.networkSubtitle ??= network.subtitle;
    } else {
      entries.push({ type, id: network.id, ids: texts, texts: [], networkTexts: [], title: network.title, subtitle: network.subtitle });
    }
  }
  for (const revision of doc.revisions) {
    const label = `R${storedText(revision.number)}`;
    const name = storedText(revision.name).trim();
    entries.push({
      type: "revision",
      id: String(revision.id),
      ids: present([label]),
      texts: present([revision.name, revision.note]),
      networkTexts: [],
      title: name === "" ? label : `${label} — ${name}`,
      subtitle: joined([revision.lifecycleState ? lifecycleStageLabel(revision.lifecycleState) : "", shortDateTime(revision.createdAt)]),
    });
  }
  const stage = lifecycleStageLabel(doc.lifecycle.state);
  entries.push({
    type: "lifecycle",
    id: "lifecycle",
    ids: [],
    texts: present([stage, storedText(doc.lifecycle.state).replaceAll("_", "-"), "fase", "ciclo di vita"]),
    networkTexts: [],
    title: translate("Fase: {0}", [stage]),
    subtitle: translate("Ciclo di vita del progetto"),
  });
  return entries;
}

function matchScore(values: readonly string[], query: string): number | null {
  let best: number | null = null;
  for (const value of values) {
    const score = value === query ? 0 : value.startsWith(query) ? 1 : value.includes(query) ? 2 : null;
    if (score !== null && (best === null || score < best)) best = score;
  }
  return best;
}

const TYPE_RANK = new Map<SearchType, number>(SEARCH_TYPES.map((type, i) => [type, i]));

/**
 * The entries that match, best first: an id equal to the query (-1), then equal, starting with
 * and containing texts; then by type and title. Network texts count as ids of their device.
 */
export function searchProject(index: readonly SearchEntry[], query: string, limit: number): SearchResult[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  const results: SearchResult[] = [];
  for (const entry of index) {
    const own = entry.ids.includes(needle) ? -1 : matchScore([...entry.ids, ...entry.texts], needle);
    const network = entry.networkTexts.includes(needle) ? -1 : matchScore(entry.networkTexts, needle);
    const score = own === null ? network : network === null ? own : Math.min(own, network);
    if (score === null) continue;
    const onlyNetwork = own === null && network !== null;
    results.push({ entry, score, subtitle: onlyNetwork && entry.networkSubtitle !== undefined ? entry.networkSubtitle : entry.subtitle });
  }
  results.sort((a, b) => a.score - b.score || TYPE_RANK.get(a.entry.type)! - TYPE_RANK.get(b.entry.type)! || compareNatural(a.entry.title, b.entry.title));
  return results.slice(0, limit);
}

/** The field search's cap; the project palette takes its own. */
export const FIELD_SEARCH_LIMIT = 60;
