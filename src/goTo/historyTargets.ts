// Where the history page's "Vai →" takes the user from a comparison item or an audit event:
// devices and cables only while they still exist (selected on the schematic), issues to
// commissioning, network records to the network view, revisions to the revisions tab.
import type { Connection, Device } from "../model/records";
import type { GoToTarget } from "./targets";
import type { ViewId } from "./views";

export interface HistoryDestination {
  view: ViewId;
  /** What the view reveals; none for records the view has no reveal of. */
  target: GoToTarget | null;
}

export interface HistoryTargetDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
}

const NETWORK_TARGETS = new Set(["network_interface", "subnet", "switch_port", "vlan"]);

export function historyDestination(item: { targetType: string; id: string }, doc: HistoryTargetDocument): HistoryDestination | null {
  switch (item.targetType) {
    case "device":
      return doc.devices.some((device) => device.id === item.id) ? { view: "schematic", target: { type: "device", id: item.id } } : null;
    case "connection":
      return doc.connections.some((cable) => cable.id === item.id) ? { view: "schematic", target: { type: "connection", id: item.id } } : null;
    case "issue":
      return { view: "commissioning", target: { type: "issue", id: item.id } };
    default:
      if (!NETWORK_TARGETS.has(item.targetType)) return null;
      return { view: "network", target: item.targetType === "subnet" || item.targetType === "vlan" ? { type: item.targetType, id: item.id } : null };
  }
}

/** An audit event's "Vai →": a revision opens the revisions tab, the rest goes where a comparison item would. */
export type AuditTargetDestination = { tab: "revisions" } | HistoryDestination;

export function auditTargetDestination(target: { type: string; id: string | null } | null | undefined, doc: HistoryTargetDocument): AuditTargetDestination | null {
  if (!target) return null;
  if (target.type === "revision") return { tab: "revisions" };
  if (!target.id) return null;
  return historyDestination({ targetType: target.type, id: target.id }, doc);
}
