// What the commissioning and field views show of a scope (the whole project or one zone row): its
// devices, cables and issue keys, the progress figures and chips, the list filters and searches,
// and the stage dots of a device or cable line.
import type { Rack, Zone } from "../../model/catalogRecords";
import { isRecord, storedText, type Connection, type Device, type IssueRecord } from "../../model/records";
import { compareNatural } from "../naturalOrder";
import { stageLabel, type StageField } from "../workStages";
import { devicesOfZoneRow, resolveZoneKey, resolvedDeviceZoneKey, zoneKeyOfName } from "../zones";
import { connectionsTouching } from "./blockers";
import { zoneObjectKeys, type CommissioningOverview } from "./overview";
import { cableTestSummary, isBlockingIssue, isUnresolvedIssue, issueLinks, objectKey } from "./state";
import { CABLE_STAGES, DEVICE_STAGES } from "./vocabulary";

export interface CommissioningScope {
  /** The zone row key, or null for the whole project. */
  zoneKey: string | null;
  devices: Device[];
  connections: Connection[];
  racks: Rack[];
  /** The object keys an issue must link to be in scope; null takes every issue. */
  objectKeys: ReadonlySet<string> | null;
}

/** The racks of a zone row: those whose zone name resolves to that key. */
export function racksOfZone(racks: readonly Rack[], zones: readonly Zone[], zoneKey: string): Rack[] {
  return racks.filter((rack) => zoneKeyOfName(storedText(rack.zone), zones) === zoneKey);
}

/**
 * A zone row's unambiguous devices, the cables touching them and the zone object keys; without a
 * zone, everything and no key filter.
 */
export function commissioningScope(
  zoneKey: string | null,
  { devices, connections, racks, zones }: { devices: readonly Device[]; connections: readonly Connection[]; racks: readonly Rack[]; zones: readonly Zone[] },
): CommissioningScope {
  if (zoneKey === null) return { zoneKey, devices: [...devices], connections: [...connections], racks: [...racks], objectKeys: null };
  const zoneDevices = devicesOfZoneRow(devices, zones, zoneKey);
  const zoneRacks = racksOfZone(racks, zones, zoneKey);
  return {
    zoneKey,
    devices: zoneDevices,
    connections: connectionsTouching(connections, zoneDevices.map((device) => device.id)),
    racks: zoneRacks,
    objectKeys: zoneObjectKeys(zoneKey, { zoneDevices, zoneRacks, connections }),
  };
}

export function issuesInScope(issues: readonly IssueRecord[], scope: Pick<CommissioningScope, "objectKeys">): IssueRecord[] {
  const keys = scope.objectKeys;
  if (keys === null) return [...issues];
  return issues.filter((issue) => issueLinks(issue).some((link) => keys.has(objectKey(link.type, link.id))));
}

export type DeviceFilter = "all" | "not_installed" | "open" | "failed" | "blocked" | "complete";
export type CableFilter = "all" | "not_installed" | "untested" | "failed" | "blocked" | "complete";

export const DEVICE_FILTERS: readonly DeviceFilter[] = ["all", "not_installed", "open", "failed", "blocked", "complete"];
export const CABLE_FILTERS: readonly CableFilter[] = ["all", "not_installed", "untested", "failed", "blocked", "complete"];

type DeviceMarks = NonNullable<ReturnType<CommissioningOverview["deviceStates"]["get"]>>;
type CableMarks = NonNullable<ReturnType<CommissioningOverview["cableStates"]["get"]>>;

export function deviceMatchesFilter(state: DeviceMarks | undefined, filter: DeviceFilter): boolean {
  if (!state) return filter === "all";
  switch (filter) {
    case "all":
      return true;
    case "not_installed":
      return !state.installed;
    case "open":
      return state.installed && state.state !== "complete";
    case "failed":
      return state.state === "failed";
    case "blocked":
      return state.blocking;
    case "complete":
      return state.state === "complete";
  }
}

export function cableMatchesFilter(state: CableMarks | undefined, filter: CableFilter): boolean {
  if (!state) return filter === "all";
  switch (filter) {
    case "all":
      return true;
    case "not_installed":
      return !state.stages.installed;
    case "untested":
      return !state.stages.tested && state.state !== "failed";
    case "failed":
      return state.state === "failed";
    case "blocked":
      return state.blocking;
    case "complete":
      return state.state === "complete";
  }
}

export interface ScopeProgress {
  devices: { total: number; done: number; notInstalled: number; open: number; failed: number; blocked: number };
  cables: { total: number; done: number; notInstalled: number; untested: number; failed: number };
  issues: { total: number; done: number; unresolved: number; blocking: number };
}

/** The three progress cards; every object counts once (a branched cable is one cable). */
export function scopeProgress(overview: CommissioningOverview, scope: CommissioningScope, issues: readonly IssueRecord[]): ScopeProgress {
  const devices = { total: 0, done: 0, notInstalled: 0, open: 0, failed: 0, blocked: 0 };
  for (const device of scope.devices) {
    const state = overview.deviceStates.get(device.id);
    devices.total += 1;
    if (deviceMatchesFilter(state, "complete")) devices.done += 1;
    if (deviceMatchesFilter(state, "not_installed")) devices.notInstalled += 1;
    if (deviceMatchesFilter(state, "open")) devices.open += 1;
    if (deviceMatchesFilter(state, "failed")) devices.failed += 1;
    if (deviceMatchesFilter(state, "blocked")) devices.blocked += 1;
  }
  const cables = { total: 0, done: 0, notInstalled: 0, untested: 0, failed: 0 };
  for (const connection of scope.connections) {
    const state = overview.cableStates.get(connection.id);
    cables.total += 1;
    if (cableMatchesFilter(state, "complete")) cables.done += 1;
    if (cableMatchesFilter(state, "not_installed")) cables.notInstalled += 1;
    if (cableMatchesFilter(state, "untested")) cables.untested += 1;
    if (cableMatchesFilter(state, "failed")) cables.failed += 1;
  }
  const scoped = issuesInScope(issues, scope);
  const unresolved = scoped.filter(isUnresolvedIssue).length;
  return {
    devices,
    cables,
    issues: { total: scoped.length, done: scoped.length - unresolved, unresolved, blocking: scoped.filter(isBlockingIssue).length },
  };
}

/** The to-do total of a scope (devices and cables not complete) without ranking them. */
export function workCount(overview: CommissioningOverview, scope: Pick<CommissioningScope, "devices" | "connections">): number {
  let count = 0;
  for (const device of scope.devices) {
    const state = overview.deviceStates.get(device.id);
    if (state && state.state !== "complete") count += 1;
  }
  for (const connection of scope.connections) {
    const state = overview.cableStates.get(connection.id);
    if (state && state.state !== "complete") count += 1;
  }
  return count;
}

/** Done over total in whole percent; 0 for an empty total. */
export function percentDone(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

const lower = (value: unknown) => storedText(value).toLowerCase();

export interface CableEnds {
  source: string;
  /** The main destination and the branch ends, in order. */
  destinations: string[];
}

/** The labels of a cable's ends ("?" for a device that is gone). */
export function cableEnds(connection: Connection, devicesById: ReadonlyMap<string, Device>): CableEnds {
  const label = (id: unknown) => {
    const device = typeof id === "string" ? devicesById.get(id) : undefined;
    return device ? storedText(device.label) || device.id : "?";
  };
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord) : [];
  return { source: label(connection.fromDeviceId), destinations: [label(connection.toDeviceId), ...branches.map((branch) => label(branch.deviceId))] };
}

/** Source → destinations, joined by ", ". */
export function cableRouteText(ends: CableEnds): string {
  return `${ends.source} → ${ends.destinations.join(", ")}`;
}

export function sortCablesByCode<C extends Connection>(connections: readonly C[]): C[] {
  return [...connections].sort((a, b) => compareNatural(storedText(a.code), storedText(b.code)));
}

/** The newest test record's result of a cable, or null without records. */
export function latestTestResult(connection: Connection): string | null {
  const latest = cableTestSummary(connection).latest;
  return latest ? storedText(latest.result) : null;
}

export interface StageDot {
  key: string;
  /** Italian, marked for translation. */
  label: string;
  filled: boolean;
}

/** Four dots: filled when the stage is done or not applicable; the functional check only on PASS. */
export function deviceStageDots(state: Pick<DeviceMarks, "stages">): StageDot[] {
  return DEVICE_STAGES.map(({ key, label }) => ({
    key,
    label,
    filled: key === "verify" ? state.stages.verify === "pass" : state.stages[key] === "done" || state.stages[key] === "na",
  }));
}

export function cableStageDots(state: Pick<CableMarks, "stages">): StageDot[] {
  return CABLE_STAGES.map(({ key, label }) => ({ key, label, filled: state.stages[key] }));
}

export interface ValueCount {
  value: string;
  label: string;
  count: number;
}

/** One chip per stored value of a stage field over the cables (the empty value left out), in first-seen order. */
export function stageValueCounts(connections: readonly Connection[], field: Exclude<StageField, "installStatus">): ValueCount[] {
  const counts = new Map<string, number>();
  for (const connection of connections) {
    const value = storedText(connection[field]);
    if (value !== "") counts.set(value, (counts.get(value) ?? 0) + 1);
  }
  return [...counts].map(([value, count]) => ({ value, label: stageLabel(value), count }));
}


export interface CommissioningDeviceRow {
  device: Device;
  category: string;
  zoneLabel: string;
  state: DeviceMarks | undefined;
  /** Label, unique code, category and zone label, lower-cased: what the search reads. */
  haystack: string;
}

/** The devices tab's rows, built once per project change so a keystroke only filters them. */
export function commissioningDeviceRows(
  devices: readonly Device[],
  overview: CommissioningOverview,
  zones: readonly Zone[],
  categoryOf: (device: Device) => string,
): CommissioningDeviceRow[] {
  return devices.map((device) => {
    const category = categoryOf(device);
    const zoneLabel = resolveZoneKey(resolvedDeviceZoneKey(device, zones), zones).label;
    return {
      device,
      category,
      zoneLabel,
      state: overview.deviceStates.get(device.id),
      haystack: [device.label, device.uniqueCode, category, zoneLabel].map(lower).join("\n"),
    };
  });
}

export interface CommissioningCableRow {
  connection: Connection;
  ends: CableEnds;
  state: CableMarks | undefined;
  /** The newest test record's result, or null. */
  latestResult: string | null;
  /** Code, source and destination labels, lower-cased. */
  haystack: string;
}

/** The cables tab's rows in code order, built once per project change. */
export function commissioningCableRows(connections: readonly Connection[], overview: CommissioningOverview, devicesById: ReadonlyMap<string, Device>): CommissioningCableRow[] {
  return sortCablesByCode(connections).map((connection) => {
    const ends = cableEnds(connection, devicesById);
    return {
      connection,
      ends,
      state: overview.cableStates.get(connection.id),
      latestResult: latestTestResult(connection),
      haystack: [connection.code, ends.source, ...ends.destinations].map(lower).join("\n"),
    };
  });
}

/** Rows whose search text holds the lower-cased needle. */
export function matchingRows<R extends { haystack: string }>(rows: readonly R[], needle: string): readonly R[] {
  return needle === "" ? rows : rows.filter((row) => row.haystack.includes(needle));
}
