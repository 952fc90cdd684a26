// Go-to targets and the views that can show them: what the "Vai a" row offers beside an object,
// and what the project palette and the overview's problem rows use as an object's destinations.
import { translate } from "../i18n";
import type { Rack, Vlan, Zone } from "../model/catalogRecords";
import type { Connection, Device, IssueRecord, NetworkInterfaceRecord, RevisionRecord, SubnetRecord } from "../model/records";
import { zoneRows } from "../utils/zones";
import type { ViewId } from "./views";

export const GO_TO_TARGET_TYPES = ["device", "connection", "rack", "zone", "issue", "subnet", "vlan", "revision", "lifecycle"] as const;

export type GoToTargetType = (typeof GO_TO_TARGET_TYPES)[number];

export interface GoToTarget {
  type: GoToTargetType;
  /** A zone's id is its zone row key. */
  id: string;
}

export function isGoToTarget(value: unknown): value is GoToTarget {
  if (typeof value !== "object" || value === null) return false;
  const { type, id } = value as { type?: unknown; id?: unknown };
  return (GO_TO_TARGET_TYPES as readonly unknown[]).includes(type) && typeof id === "string";
}

/** The views an object can be shown in, in the order the row lists them. */
export const GO_TO_VIEWS = ["schematic", "rack", "deviceLayout", "cableList", "network", "field", "history"] as const satisfies readonly ViewId[];

export type GoToView = (typeof GO_TO_VIEWS)[number];

/** The button label of a destination: the five product names as written, the field screen as "Scheda". */
export function goToViewLabel(view: GoToView): string {
  switch (view) {
    case "schematic":
      return "System Schematic";
    case "deviceLayout":
      return "Device Layout";
    case "rack":
      return "Rack Layout";
    case "cableList":
      return "Cable Schedule";
    case "network":
      return "Network / IP Plan";
    case "field":
      return translate("Scheda");
    case "history":
      return translate("Cronologia");
  }
}

/** What the go-to availability reads of the project. */
export interface GoToDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
  networkInterfaces: readonly NetworkInterfaceRecord[];
  issues: readonly IssueRecord[];
  subnets: readonly SubnetRecord[];
  revisions: readonly RevisionRecord[];
  racks: readonly Rack[];
  zones: readonly Zone[];
  vlans: readonly Vlan[];
}

export interface GoToLookup {
  /** The views that can show the target, none for a target that no longer exists. */
  viewsOf(target: GoToTarget): GoToView[];
}

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

function idsOf(records: readonly { id?: unknown }[]): Set<string> {
  const ids = new Set<string>();
  for (const record of records) if (nonEmpty(record.id)) ids.add(record.id);
  return ids;
}

function lazy<T>(build: () => T): () => T {
  let value: T | undefined;
  let built = false;
  return () => {
    if (!built) {
      value = build();
      built = true;
    }
    return value as T;
  };
}

/**
 * The availability over one state of the project. Each index is built on first use, so a palette
 * asking about thousands of devices pays for the device index once and never for the others.
 */
export function createGoToLookup(doc: GoToDocument): GoToLookup {
  const devicesById = lazy(() => {
    const map = new Map<string, Device>();
    for (const device of doc.devices) if (nonEmpty(device.id) && !map.has(device.id)) map.set(device.id, device);
    return map;
  });
  const rackIds = lazy(() => idsOf(doc.racks));
  const connectionIds = lazy(() => idsOf(doc.connections));
  const issueIds = lazy(() => idsOf(doc.issues));
  const subnetIds = lazy(() => idsOf(doc.subnets));
  const vlanIds = lazy(() => idsOf(doc.vlans));
  const revisionIds = lazy(() => idsOf(doc.revisions));
  const zoneKeys = lazy(() => new Set(zoneRows(doc.devices, doc.zones).map((row) => row.key)));
  const devicesWithInterfaces = lazy(() => {
    const ids = new Set<string>();
    for (const iface of doc.networkInterfaces) if (nonEmpty(iface.deviceId)) ids.add(iface.deviceId);
    return ids;
  });

  const inRack = (device: Device) => nonEmpty(device.rackId) && rackIds().has(device.rackId);

  function deviceViews(device: Device): GoToView[] {
    const views: GoToView[] = [];
    if (device.onSchematic !== false) views.push("schematic");
    const container = nonEmpty(device.containerId) ? devicesById().get(device.containerId) : undefined;
    if (inRack(device) || (container !== undefined && inRack(container))) views.push("rack");
    if (nonEmpty(device.layoutDrawingId)) views.push("deviceLayout");
    if (devicesWithInterfaces().has(device.id)) views.push("network");
    views.push("field");
    return views;
  }

  return {
    viewsOf(target) {
      const { id } = target;
      switch (target.type) {
        case "device": {
          const device = devicesById().get(id);
          return device ? deviceViews(device) : [];
        }
        case "connection":
          return connectionIds().has(id) ? ["cableList", "schematic", "field"] : [];
        case "rack":
          return rackIds().has(id) ? ["rack", "field"] : [];
        case "zone":
          return zoneKeys().has(id) ? ["schematic", "field"] : [];
        case "issue":
          return issueIds().has(id) ? ["field"] : [];
        case "subnet":
          return subnetIds().has(id) ? ["network", "field"] : [];
        case "vlan":
          return vlanIds().has(id) ? ["network", "field"] : [];
        case "revision":
          return revisionIds().has(id) ? ["history"] : [];
        case "lifecycle":
          // Every project has a lifecycle stage.
          return ["history"];
      }
    },
  };
}

/** The row's buttons: the views that can show the target, the one the user is in left out. */
export function goToActions(target: GoToTarget, currentView: ViewId | null, lookup: GoToLookup): GoToView[] {
  return lookup.viewsOf(target).filter((view) => view !== currentView);
}
