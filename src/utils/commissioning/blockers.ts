// What keeps a device from being marked commissioned or a cable from being verified. The API
// answers these to the caller; the reducer refuses the same actions silently.
import { translate } from "../../i18n";
import type { Connection, Device, IssueRecord } from "../../model/records";
import { connectionEndpoints } from "../endpoints";
import { cableName, cableTestResult, deviceStages, isBlockingIssue, issueLinksTo, issueNumberLabel } from "./state";

export interface Blocker {
  code: string;
  message: string;
  ref?: { type: string; id: string };
}

export interface CommissioningDocument {
  devices: readonly Device[];
  connections: readonly Connection[];
  issues: readonly IssueRecord[];
}

function blockingIssueBlockers(issues: readonly IssueRecord[], type: string, id: string): Blocker[] {
  return issues
    .filter((issue) => isBlockingIssue(issue) && issueLinksTo(issue, type, id))
    .map((issue) => ({ code: "blocking-issue", message: translate("Issue bloccante {0} aperta", [issueNumberLabel(issue)]), ref: { type: "issue", id: String(issue.id) } }));
}

/** Connections with any end on one of the devices. */
export function connectionsTouching(connections: readonly Connection[], deviceIds: Iterable<string>): Connection[] {
  const ids = new Set(deviceIds);
  return connections.filter((connection) => connectionEndpoints(connection).some((end) => end.deviceId !== null && ids.has(end.deviceId)));
}

export function commissionBlockers(doc: CommissioningDocument, deviceId: string): Blocker[] {
  const device = doc.devices.find((entry) => entry.id === deviceId);
  if (!device) return [{ code: "missing", message: translate("Dispositivo non trovato") }];
  const blockers: Blocker[] = [];
  if (deviceStages(device).verify === "fail") blockers.push({ code: "verify-fail", message: translate("Verifica funzionale in FAIL") });
  for (const connection of connectionsTouching(doc.connections, [deviceId])) {
    if (cableTestResult(connection) !== "fail") continue;
    blockers.push({ code: "cable-fail", message: translate("Cavo {0} con test FAIL", [cableName(connection)]), ref: { type: "connection", id: connection.id } });
  }
  return [...blockers, ...blockingIssueBlockers(doc.issues, "device", deviceId)];
}

export function verifyBlockers(doc: Omit<CommissioningDocument, "devices">, connectionId: string): Blocker[] {
  const connection = doc.connections.find((entry) => entry.id === connectionId);
  if (!connection) return [{ code: "missing", message: translate("Cavo non trovato") }];
  const blockers: Blocker[] = [];
  const result = cableTestResult(connection);
  if (result === "fail") blockers.push({ code: "test-fail", message: translate("Ultimo test FAIL") });
  else if (result !== "pass") blockers.push({ code: "test-missing", message: translate("Nessun test PASS registrato") });
  return [...blockers, ...blockingIssueBlockers(doc.issues, "connection", connectionId)];
}
