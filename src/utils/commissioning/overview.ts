// Project-wide commissioning figures: the state of every device and cable with its open issues, the
// counts, the to-do ranking, issue filtering and order, and what an issue link points at.
import { translate } from "../../i18n";
import type { Rack } from "../../model/catalogRecords";
import { storedText, type Connection, type Device, type IssueRecord } from "../../model/records";
import { compareNaturalKeys, naturalKey } from "../naturalOrder";
import type { ZoneRow } from "../zones";
import { connectionsTouching, type CommissioningDocument } from "./blockers";
import {
  cableCommissioningState,
  cableName,
  deviceCommissioningState,
  isBlockingIssue,
  isUnresolvedIssue,
  issueLinks,
  objectKey,
  type CableCommissioningState,
  type DeviceCommissioningState,
} from "./state";
import type { CommissioningState } from "./vocabulary";

export interface IssueMarks {
  openIssues: IssueRecord[];
  blocking: boolean;
}

export interface CommissioningOverview {
  deviceStates: Map<string, DeviceCommissioningState & IssueMarks>;
  cableStates: Map<string, CableCommissioningState & IssueMarks>;
  deviceCounts: Record<CommissioningState | "total" | "installed", number>;
  cableCounts: Record<CommissioningState | "total" | "installed" | "tested", number>;
  issueCounts: { total: number; unresolved: number; blocking: number; blocked: number };
  /** Unresolved issues by the object key of each of their links. */
  issueIndex: Map<string, IssueRecord[]>;
}

const emptyCounts = () => ({ total: 0, not_started: 0, in_progress: 0, failed: 0, complete: 0, installed: 0 });

export function commissioningOverview({ devices, connections, issues }: CommissioningDocument): CommissioningOverview {
  const issueIndex = new Map<string, IssueRecord[]>();
  for (const issue of issues) {
    if (!isUnresolvedIssue(issue)) continue;
    for (const link of issueLinks(issue)) {
      const key = objectKey(link.type, link.id);
      issueIndex.set(key, [...(issueIndex.get(key) ?? []), issue]);
    }
  }
  const marks = (key: string): IssueMarks => {
    const openIssues = issueIndex.get(key) ?? [];
    return { openIssues, blocking: openIssues.some(isBlockingIssue) };
  };
  const deviceStates = new Map<string, DeviceCommissioningState & IssueMarks>();
  const deviceCounts = emptyCounts();
  for (const device of devices) {
    const state = { ...deviceCommissioningState(device), ...marks(objectKey("device", device.id)) };
    deviceStates.set(device.id, state);
    deviceCounts.total += 1;
    deviceCounts[state.state] += 1;
    if (state.installed) deviceCounts.installed += 1;
  }
  const cableStates = new Map<string, CableCommissioningState & IssueMarks>();
  const cableCounts = { ...emptyCounts(), tested: 0 };
  for (const connection of connections) {
    const state = { ...cableCommissioningState(connection), ...marks(objectKey("connection", connection.id)) };
    cableStates.set(connection.id, state);
    cableCounts.total += 1;
    cableCounts[state.state] += 1;
    if (state.stages.installed) cableCounts.installed += 1;
    if (state.stages.tested) cableCounts.tested += 1;
  }
  return {
    deviceStates,
    cableStates,
    deviceCounts,
    cableCounts,
    issueCounts: {
      total: issues.length,
      unresolved: issues.filter(isUnresolvedIssue).length,
      blocking: issues.filter(isBlockingIssue).length,
      blocked: issues.filter((issue) => issue.status === "blocked").length,
    },
    issueIndex,
  };
}

export interface WorkItem {
  type: "device" | "connection";
  id: string;
  title: string;
  state: CommissioningState;
  rank: number;
  missing: string[];
  blocking: boolean;
}

const RANKS: Record<CommissioningState, number> = { failed: 0, in_progress: 2, not_started: 3, complete: 4 };

/** What is left to do, most urgent first: failed, blocked by an issue, in progress, not started. */
export function nextWork(overview: CommissioningOverview, { devices, connections }: Omit<CommissioningDocument, "issues">, limit = 50): { items: WorkItem[]; total: number } {
  type State = (DeviceCommissioningState | CableCommissioningState) & IssueMarks;
  const rankOf = (state: State) => (state.blocking ? 1 : RANKS[state.state]);
  const open = (state: State | undefined): state is State => state !== undefined && state.state !== "complete";
  // Rank first, devices before cables within a rank: eight buckets in order. Only the buckets that
  // reach the first `limit` items are built and compared; the others are only counted.
  const counts = new Array<number>(8).fill(0);
  for (const device of devices) {
    const state = overview.deviceStates.get(device.id);
    if (open(state)) counts[rankOf(state) * 2]! += 1;
  }
  for (const connection of connections) {
    const state = overview.cableStates.get(connection.id);
    if (open(state)) counts[rankOf(state) * 2 + 1]! += 1;
  }
  const total = counts.reduce((sum, count) => sum + count, 0);
  let last = 0;
  for (let seen = 0; last < 7 && seen + counts[last]! < limit; last += 1) seen += counts[last]!;
  const items: WorkItem[] = [];
  const add = (type: WorkItem["type"], id: string, title: () => string, state: State | undefined, side: number) => {
    if (!open(state)) return;
    const rank = rankOf(state);
    if (rank * 2 + side > last) return;
    items.push({ type, id, title: title(), state: state.state, rank, missing: [...state.missing], blocking: state.blocking });
  };
  for (const device of devices) add("device", device.id, () => device.label, overview.deviceStates.get(device.id), 0);
  for (const connection of connections) add("connection", connection.id, () => cableName(connection), overview.cableStates.get(connection.id), 1);
  const keys = new Map<WorkItem, readonly string[]>();
  const keyOf = (item: WorkItem) => {
    let key = keys.get(item);
    if (!key) keys.set(item, (key = naturalKey(item.title)));
    return key;
  };
  const order = (a: WorkItem, b: WorkItem) => a.rank - b.rank || (a.type === b.type ? 0 : a.type === "device" ? -1 : 1) || compareNaturalKeys(keyOf(a), keyOf(b));
  return { items: firstInOrder(items, order, limit), total };
}

/**
 * The first `limit` items in a stable sort by `order`. A short list out of many is picked in one
 * pass (each item compared with the current last), the same items a full sort would keep.
 */
function firstInOrder<T>(items: readonly T[], order: (a: T, b: T) => number, limit: number): T[] {
  if (limit <= 0) return [];
  if (limit * 4 >= items.length) return [...items].sort(order).slice(0, limit);
  const best: T[] = [];
  for (const item of items) {
    if (best.length === limit && order(item, best[limit - 1]!) >= 0) continue;
    // After every equal one already kept: input order among equals, as a stable sort keeps it.
    let low = 0;
    let high = best.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (order(best[middle]!, item) <= 0) low = middle + 1;
      else high = middle;
    }
    best.splice(low, 0, item);
    if (best.length > limit) best.pop();
  }
  return best;
}

// Issues.

export interface IssueFilter {
  /** `unresolved` (default), `all`, or one status. */
  status?: string;
  /** `all` (default) or one priority. */
  priority?: string;
  objectKey?: string | null;
  zoneObjectKeys?: ReadonlySet<string> | null;
  query?: string;
}

export function filterIssues(issues: readonly IssueRecord[], { status = "unresolved", priority = "all", objectKey: key, zoneObjectKeys, query }: IssueFilter = {}): IssueRecord[] {
  const needle = (query ?? "").trim().toLowerCase();
  return issues.filter((issue) => {
    if (status === "unresolved" ? !isUnresolvedIssue(issue) : status !== "all" && issue.status !== status) return false;
    if (priority !== "all" && issue.priority !== priority) return false;
    const keys = issueLinks(issue).map((link) => objectKey(link.type, link.id));
    if (key && !keys.includes(key)) return false;
    if (zoneObjectKeys && !keys.some((entry) => zoneObjectKeys.has(entry))) return false;
    if (needle === "") return true;
    const haystack = [`#${String(issue.number)}`, issue.title, issue.description, issue.assignee].map((part) => (typeof part === "string" ? part : "")).join(" ");
    return haystack.toLowerCase().includes(needle);
  });
}

const PRIORITY_ORDER = ["critical", "high", "normal", "low"];

/** Unresolved first, then by priority, then the newest number first. */
export function sortIssues(issues: readonly IssueRecord[]): IssueRecord[] {
  const priorityRank = (issue: IssueRecord) => {
    const rank = PRIORITY_ORDER.indexOf(String(issue.priority));
    return rank < 0 ? PRIORITY_ORDER.length : rank;
  };
  const number = (issue: IssueRecord) => (typeof issue.number === "number" ? issue.number : 0);
  return [...issues].sort(
    (a, b) => Number(isUnresolvedIssue(b)) - Number(isUnresolvedIssue(a)) || priorityRank(a) - priorityRank(b) || number(b) - number(a),
  );
}

/** The object keys of a zone: the zone, its devices and racks, and every cable touching its devices. */
export function zoneObjectKeys(
  zoneKey: string,
  { zoneDevices, zoneRacks, connections }: { zoneDevices: readonly Device[]; zoneRacks: readonly { id: string }[]; connections: readonly Connection[] },
): Set<string> {
  const keys = new Set([objectKey("zone", zoneKey)]);
  for (const device of zoneDevices) keys.add(objectKey("device", device.id));
  for (const rack of zoneRacks) keys.add(objectKey("rack", rack.id));
  for (const connection of connectionsTouching(connections, zoneDevices.map((device) => device.id))) keys.add(objectKey("connection", connection.id));
  return keys;
}

export interface LinkTargets {
  devices: readonly Device[];
  connections: readonly Connection[];
  racks: readonly Rack[];
  zoneRows: readonly ZoneRow[];
  issues: readonly IssueRecord[];
}

export interface LinkTarget {
  exists: boolean;
  title: string;
  subtitle?: string;
}

export function resolveLinkTarget(ref: { type?: unknown; id?: unknown } | null | undefined, targets: LinkTargets): LinkTarget {
  const id = ref?.id;
  switch (ref?.type) {
    case "device": {
      const device = targets.devices.find((entry) => entry.id === id);
      return device ? { exists: true, title: device.label, subtitle: typeof device.uniqueCode === "string" ? device.uniqueCode : "" } : { exists: false, title: translate("(dispositivo eliminato)") };
    }
    case "connection": {
      const connection = targets.connections.find((entry) => entry.id === id);
      if (!connection) return { exists: false, title: translate("(cavo eliminato)") };
      return { exists: true, title: typeof connection.code === "string" && connection.code.trim() !== "" ? connection.code : translate("(cavo senza codice)") };
    }
    case "rack": {
      const rack = targets.racks.find((entry) => entry.id === id);
      return rack ? { exists: true, title: rack.name } : { exists: false, title: translate("(rack eliminato)") };
    }
    case "zone": {
      const row = targets.zoneRows.find((entry) => entry.key === id);
      return row ? { exists: true, title: row.label } : { exists: false, title: translate("(zona non più presente)") };
    }
    case "issue": {
      const issue = targets.issues.find((entry) => entry.id === id);
      return issue ? { exists: true, title: `#${String(issue.number)} ${storedText(issue.title)}` } : { exists: false, title: translate("(issue eliminata)") };
    }
    default:
      return { exists: false, title: translate("(oggetto sconosciuto)") };
  }
}
