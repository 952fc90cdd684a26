// The project overview's figures: counts, and each check's findings from the module that owns the
// rule. Each figure is built again only when one of its own inputs changes (by identity); the
// library version is an input of every figure that reads device types, so a restore or a library
// sync refreshes them while a title-block edit rebuilds nothing.
import type { Floor, Rack, Vlan, Zone } from "../model/catalogRecords";
import type { AttachmentRecord, Connection, Device, IssueRecord, KitInstance, NetworkInterfaceRecord, SubnetRecord, SwitchPortRecord, TypeSnapshot } from "../model/records";
import { catalogueRestorePlan, type CatalogueRestorePlan } from "../library/catalogueRestore";
import { getEffectiveRu, getLiveDeviceType, isLibraryTypeId } from "../library/deviceLibrary";
import { checkCommissioning, type CommissioningFinding } from "./commissioning/check";
import { isUnresolvedIssue } from "./commissioning/state";
import { classifyMissingPorts, findMissingDevices, findPortConflicts, type MissingDeviceFinding, type MissingPortFinding, type PortConflict } from "./endpoints";
import { checkKits, unfilledKitRoles, type KitFinding } from "./kits";
import { checkNetwork, type NetworkFinding } from "./network/check";
import { buildNetworkIndex } from "./network/networkIndex";
import { analyzePoe, type PoeAnalysis, type PoeWarning } from "./poe";
import { heatTotals } from "./rackPower";
import { zoneRows } from "./zones";

export interface OverviewInputs {
  devices: readonly Device[];
  connections: readonly Connection[];
  kitInstances: readonly KitInstance[];
  issues: readonly IssueRecord[];
  attachments: readonly AttachmentRecord[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  subnets: readonly SubnetRecord[];
  switchPorts: readonly SwitchPortRecord[];
  deviceTypeFallbacks: readonly TypeSnapshot[];
  racks: readonly Rack[];
  zones: readonly Zone[];
  floors?: readonly Floor[];
  vlans: readonly Vlan[];
  dinPanelCount: number;
  drawingCount: number;
  /** The user library's version: device types may have changed with it. */
  libraryVersion: number;
}

/** The owners' checks, given so that tests can count their calls. */
export const OVERVIEW_CHECKS = {
  classifyMissingPorts,
  findMissingDevices,
  findPortConflicts,
  restorePlan: (devices: readonly Device[], connections: readonly Connection[], fallbacks: readonly TypeSnapshot[]): CatalogueRestorePlan =>
    catalogueRestorePlan({ devices, connections, fallbacks, getLive: getLiveDeviceType, isBuiltIn: isLibraryTypeId }),
  checkKits,
  analyzePoe: (devices: readonly Device[], connections: readonly Connection[]): PoeAnalysis => analyzePoe({ devices, connections }),
  unknownHeatCount: (devices: readonly Device[]): number => heatTotals(devices).unknownDeviceCount,
  checkCommissioning,
  checkNetwork: (doc: Parameters<typeof buildNetworkIndex>[0]) => checkNetwork(doc, buildNetworkIndex(doc)),
};
export type OverviewChecks = typeof OVERVIEW_CHECKS;

export interface OverviewFigures {
  devices: number;
  cables: number;
  drawings: number;
  placed: number;
  rackMountable: number;
  rackAssigned: number;
  racks: number;
  dinPanels: number;
  cablesWithLength: number;
  orphans: MissingPortFinding[];
  missingDevices: MissingDeviceFinding[];
  portConflicts: PortConflict[];
  restorePlan: CatalogueRestorePlan;
  kits: number;
  incompleteKits: { kit: KitInstance; missing: string[] }[];
  kitFindings: KitFinding[];
  poe: PoeAnalysis;
  poeRelevant: boolean;
  poeWarnings: PoeWarning[];
  unknownHeat: number;
  commissioning: { errors: CommissioningFinding[]; warnings: CommissioningFinding[]; info: CommissioningFinding[] };
  network: { errors: NetworkFinding[]; warnings: NetworkFinding[]; info: NetworkFinding[] };
  openIssues: number;
}

/** The last result of `build`, kept while every argument is the same value. */
function lastOf<A extends readonly unknown[], R>(build: (...args: A) => R): (...args: A) => R {
  let last: { args: A; value: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((value, i) => value === args[i])) return last.value;
    const value = build(...args);
    last = { args, value };
    return value;
  };
}

const isSetNumber = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const hasText = (value: unknown) => typeof value === "string" && value !== "";

/** One overview's figures over successive states of the project. */
export function createOverviewFigures(checks: OverviewChecks = OVERVIEW_CHECKS): (inputs: OverviewInputs) => OverviewFigures {
  const deviceCounts = lastOf((devices: readonly Device[], _library: number) => {
    let placed = 0;
    let rackMountable = 0;
    let rackAssigned = 0;
    for (const device of devices) {
      if (hasText(device.layoutDrawingId)) placed += 1;
      if (getEffectiveRu(device) > 0) {
        rackMountable += 1;
        if (hasText(device.rackId)) rackAssigned += 1;
      }
    }
    return { placed, rackMountable, rackAssigned };
  });
  const cablesWithLength = lastOf((connections: readonly Connection[]) => connections.filter((connection) => isSetNumber(connection.lengthMeters)).length);
  const orphans = lastOf((devices: readonly Device[], connections: readonly Connection[], fallbacks: readonly TypeSnapshot[], _library: number) =>
    checks.classifyMissingPorts(devices, connections, fallbacks),
  );
  const missingDevices = lastOf((devices: readonly Device[], connections: readonly Connection[]) => checks.findMissingDevices(devices, connections));
  const portConflicts = lastOf((connections: readonly Connection[]) => checks.findPortConflicts(connections));
  const restorePlan = lastOf((devices: readonly Device[], connections: readonly Connection[], fallbacks: readonly TypeSnapshot[], _library: number) =>
    checks.restorePlan(devices, connections, fallbacks),
  );
  const kits = lastOf((devices: readonly Device[], kitInstances: readonly KitInstance[]) => ({
    incomplete: kitInstances.map((kit) => ({ kit, missing: unfilledKitRoles(kit) })).filter((entry) => entry.missing.length > 0),
    findings: checks.checkKits(devices, kitInstances),
  }));
  const poe = lastOf((devices: readonly Device[], connections: readonly Connection[], _library: number) => {
    const analysis = checks.analyzePoe(devices, connections);
    return {
      analysis,
      relevant: [...analysis.devices.values()].some((state) => state.role === "source" || state.role === "sink" || state.role === "passthrough"),
      warnings: analysis.warnings.filter((warning) => warning.type === "POE_BUDGET_EXCEEDED" || warning.type === "POE_NO_SOURCE"),
    };
  });
  const unknownHeat = lastOf((devices: readonly Device[], _library: number) => checks.unknownHeatCount(devices));
  const commissioning = lastOf(
    (devices: readonly Device[], connections: readonly Connection[], racks: readonly Rack[], zones: readonly Zone[], issues: readonly IssueRecord[], attachments: readonly AttachmentRecord[]) =>
      checks.checkCommissioning({ devices, connections, racks, zoneRows: zoneRows(devices, zones), issues, attachments }),
  );
  const network = lastOf(
    (
      devices: readonly Device[],
      connections: readonly Connection[],
      networkInterfaces: readonly NetworkInterfaceRecord[],
      subnets: readonly SubnetRecord[],
      switchPorts: readonly SwitchPortRecord[],
      vlans: readonly Vlan[],
      _library: number,
    ) => checks.checkNetwork({ devices, connections, networkInterfaces, subnets, switchPorts, vlans }),
  );
  const openIssues = lastOf((issues: readonly IssueRecord[]) => issues.filter(isUnresolvedIssue).length);

  let last: OverviewFigures | null = null;
  return (inputs) => {
    const { devices, connections, deviceTypeFallbacks: fallbacks, libraryVersion: library } = inputs;
    const counts = deviceCounts(devices, library);
    const kitFigures = kits(devices, inputs.kitInstances);
    const poeFigures = poe(devices, connections, library);
    const next: OverviewFigures = {
      devices: devices.length,
      cables: connections.length,
      drawings: inputs.drawingCount,
      ...counts,
      racks: inputs.racks.length,
      dinPanels: inputs.dinPanelCount,
      cablesWithLength: cablesWithLength(connections),
      orphans: orphans(devices, connections, fallbacks, library),
      missingDevices: missingDevices(devices, connections),
      portConflicts: portConflicts(connections),
      restorePlan: restorePlan(devices, connections, fallbacks, library),
      kits: inputs.kitInstances.length,
      incompleteKits: kitFigures.incomplete,
      kitFindings: kitFigures.findings,
      poe: poeFigures.analysis,
      poeRelevant: poeFigures.relevant,
      poeWarnings: poeFigures.warnings,
      unknownHeat: unknownHeat(devices, library),
      commissioning: commissioning(devices, connections, inputs.racks, inputs.zones, inputs.issues, inputs.attachments),
      network: network(devices, connections, inputs.networkInterfaces, inputs.subnets, inputs.switchPorts, inputs.vlans, library),
      openIssues: openIssues(inputs.issues),
    };
    // The same object while every figure is the same: views drawing thousands of rows skip them.
    if (last && (Object.keys(next) as (keyof OverviewFigures)[]).every((key) => Object.is(next[key], last![key]))) return last;
    last = next;
    return next;
  };
}

// The summary tiles.

export type TileId = "devices" | "cables" | "drawings" | "deviceLayout" | "rack" | "dinPanels" | "cableSchedule" | "integrity" | "kits" | "poe";

export interface OverviewTile {
  id: TileId;
  value: string;
  warning: boolean;
  opens: "schematic" | "cableList" | "deviceLayout" | "rack" | "dinPanels";
  /** Which line goes below the value (the view words it). */
  line: "none" | "placed" | "rackAssigned" | "panels" | "withLength" | "endpointProblems" | "orphanEnds" | "complete" | "poeSources";
}

/** The tiles in their order, the kit tile only with kits and the PoE tile only when PoE is relevant. */
export function overviewTiles(figures: OverviewFigures): OverviewTile[] {
  const integrity = figures.orphans.length + figures.missingDevices.length + figures.portConflicts.length;
  const completeKits = figures.kits - figures.incompleteKits.length;
  const tiles: OverviewTile[] = [
    { id: "devices", value: String(figures.devices), warning: false, opens: "schematic", line: "none" },
    { id: "cables", value: String(figures.cables), warning: false, opens: "cableList", line: "none" },
    { id: "drawings", value: String(figures.drawings), warning: false, opens: "deviceLayout", line: "none" },
    { id: "deviceLayout", value: `${figures.placed} / ${figures.devices}`, warning: figures.placed < figures.devices, opens: "deviceLayout", line: "placed" },
    { id: "rack", value: `${figures.rackAssigned} / ${figures.rackMountable}`, warning: figures.rackAssigned < figures.rackMountable, opens: "rack", line: "rackAssigned" },
    { id: "dinPanels", value: String(figures.dinPanels), warning: false, opens: "dinPanels", line: "panels" },
    { id: "cableSchedule", value: `${figures.cablesWithLength} / ${figures.cables}`, warning: figures.cablesWithLength < figures.cables, opens: "cableList", line: "withLength" },
    {
      id: "integrity",
      value: String(integrity),
      warning: integrity > 0,
      opens: "cableList",
      line: figures.missingDevices.length > 0 || figures.portConflicts.length > 0 ? "endpointProblems" : "orphanEnds",
    },
  ];
  if (figures.kits > 0) {
    tiles.push({ id: "kits", value: `${completeKits} / ${figures.kits}`, warning: figures.incompleteKits.length > 0 || figures.kitFindings.length > 0, opens: "schematic", line: "complete" });
  }
  if (figures.poeRelevant) tiles.push({ id: "poe", value: String(figures.poe.sources.length), warning: figures.poeWarnings.length > 0, opens: "schematic", line: "poeSources" });
  return tiles;
}

/** The network rows shown: errors then warnings, at most 100. */
export const NETWORK_ROW_LIMIT = 100;
export const NETWORK_INFO_LIMIT = 20;

export function networkRows(network: OverviewFigures["network"]): { level: "error" | "warning"; finding: NetworkFinding }[] {
  return [...network.errors.map((finding) => ({ level: "error" as const, finding })), ...network.warnings.map((finding) => ({ level: "warning" as const, finding }))].slice(0, NETWORK_ROW_LIMIT);
}

// The governance summary.

const numberOf = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : Number.NEGATIVE_INFINITY);
const timeOf = (event: { lastAt?: unknown; at?: unknown }) => {
  const time = Date.parse(String(typeof event.lastAt === "string" && event.lastAt !== "" ? event.lastAt : event.at));
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
};

/** The revision with the highest number (the first of equals), or null. */
export function latestRevision<R extends { number?: unknown }>(revisions: readonly R[]): R | null {
  let best: R | null = null;
  for (const revision of revisions) if (best === null || numberOf(revision.number) > numberOf(best.number)) best = revision;
  return best;
}

/** The audit event last touched: by its `lastAt` (a merged event), else its `at`. */
export function latestAuditEvent<E extends { lastAt?: unknown; at?: unknown }>(events: readonly E[]): E | null {
  let best: E | null = null;
  for (const event of events) if (best === null || timeOf(event) >= timeOf(best)) best = event;
  return best;
}

/** The stages at which open issues are pointed out in the summary. */
export const isLateStage = (state: unknown): boolean => state === "commissioning" || state === "as_built";
