// Where a device or a cable stands in commissioning, derived from its stored stages, status and test
// records; and the issue rules the blockers, overview and checks share.
import { translate } from "../../i18n";
import { isRecord, type AnyRecord, type Connection, type Device, type IssueRecord } from "../../model/records";
import { branchKey, cableInstallStatus } from "../cableSegments";
import { MIXED } from "../workStages";
import { DEVICE_STAGES, STATUS_ORDER, type CableStage, type CommissioningState, type DeviceStage } from "./vocabulary";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Issues.

const UNRESOLVED = new Set(["open", "in_progress", "blocked"]);

export function isUnresolvedIssue(issue: IssueRecord): boolean {
  return UNRESOLVED.has(text(issue.status));
}

export function isBlockingIssue(issue: IssueRecord): boolean {
  return isUnresolvedIssue(issue) && issue.priority === "critical";
}

/** The key of a linked object: its type, a colon and its id. */
export function objectKey(type: string, id: string): string {
  return `${type}:${id}`;
}

export function issueLinks(issue: IssueRecord): { type: string; id: string }[] {
  return Array.isArray(issue.links) ? issue.links.filter((link): link is { type: string; id: string } => isRecord(link) && typeof link.type === "string" && typeof link.id === "string") : [];
}

export function issueLinksTo(issue: IssueRecord, type: string, id: string): boolean {
  return issueLinks(issue).some((link) => link.type === type && link.id === id);
}

export function issueNumberLabel(issue: IssueRecord): string {
  return `#${String(issue.number)}`;
}

// Devices.

export interface DeviceCommissioningState {
  stages: Record<DeviceStage, string>;
  overall: string;
  missing: DeviceStage[];
  state: CommissioningState;
  installed: boolean;
}

const statusRank = (status: string) => STATUS_ORDER.indexOf(status);

/** The later of the two statuses in the progress order; `issue` stays. */
export function raiseStatus(current: string, next: string): string {
  if (current === "issue") return current;
  return statusRank(next) > statusRank(current) ? next : current;
}

export function deviceStages(device: Device): Record<DeviceStage, string> {
  const stored = isRecord(device.commissioning) ? device.commissioning : {};
  return { install: text(stored.install), power: text(stored.power), config: text(stored.config), verify: text(stored.verify) };
}

export function deviceCommissioningState(device: Device): DeviceCommissioningState {
  const stages = deviceStages(device);
  const overall = text(device.commissioningStatus);
  const missing = DEVICE_STAGES.map((stage) => stage.key).filter((key) => (key === "verify" ? stages.verify !== "pass" : stages[key] === ""));
  const anyDone = stages.install === "done" || stages.power === "done" || stages.config === "done";
  let state: CommissioningState = "not_started";
  if (stages.verify === "fail" || overall === "issue") state = "failed";
  else if (overall === "passed") state = "complete";
  else if ((overall !== "" && overall !== "planned") || anyDone || stages.verify === "pass") state = "in_progress";
  return { stages, overall, missing, state, installed: stages.install === "done" || statusRank(overall) >= statusRank("installed") };
}

// Cables.

export type TestResult = "none" | "pass" | "fail" | "partial" | "not_tested";

export interface TestTarget {
  id: string;
  label: string;
}

export function cableTestTargets(connection: Connection): TestTarget[] {
  const branches = Array.isArray(connection.toEndpoints) ? connection.toEndpoints.filter(isRecord) : [];
  return [
    { id: "primary", label: translate("Principale") },
    ...branches.map((branch, i) => ({ id: branchKey(branch), label: translate("Diramazione {0}", [String(i + 1)]) })),
  ];
}

function testRecords(connection: Connection): AnyRecord[] {
  return Array.isArray(connection.testRecords) ? connection.testRecords.filter(isRecord) : [];
}

export function cableTestSummary(connection: Connection) {
  const records = testRecords(connection);
  // Newest first; of two records with the same time the later one in the list.
  const history = records
    .map((record, index) => ({ record, index }))
    .sort((a, b) => {
      const x = text(a.record.testedAt);
      const y = text(b.record.testedAt);
      return x < y ? 1 : x > y ? -1 : b.index - a.index;
    })
    .map((entry) => entry.record);
  const targets = cableTestTargets(connection).map((target) => ({
    ...target,
    latest: history.find((record) => record.target === null || record.target === undefined || record.target === target.id) ?? null,
  }));
  const results = targets.map((target) => (target.latest ? text(target.latest.result) : "not_tested"));
  let result: TestResult = "not_tested";
  if (records.length === 0) result = "none";
  else if (results.includes("fail")) result = "fail";
  else if (results.every((entry) => entry === "pass")) result = "pass";
  else if (results.includes("pass")) result = "partial";
  return { result, latest: history[0] ?? null, history, targets };
}

/** The stored `testStatus` a test summary stands for. */
export function testStatusOfResult(result: TestResult): string {
  return result === "pass" || result === "fail" ? result : "da_testare";
}

export function cableTestResult(connection: Connection): TestResult {
  if (testRecords(connection).length > 0) return cableTestSummary(connection).result;
  const status = connection.testStatus;
  if (status === "pass" || status === "fail") return status;
  return status === "da_testare" ? "not_tested" : "none";
}

export interface CableCommissioningState {
  stages: Record<CableStage, boolean>;
  missing: CableStage[];
  state: CommissioningState;
  install: string;
  test: TestResult;
}

export function cableCommissioningState(connection: Connection): CableCommissioningState {
  const install = cableInstallStatus(connection);
  const test = cableTestResult(connection);
  const stages: Record<CableStage, boolean> = {
    installed: install === "posato",
    terminated: connection.terminationStatus === "terminato",
    labelled: connection.labelStatus === "etichettato",
    tested: test === "pass",
    verified: connection.verifyStatus === "verificato",
  };
  const missing = (Object.keys(stages) as CableStage[]).filter((key) => !stages[key]);
  let state: CommissioningState = "not_started";
  if (test === "fail") state = "failed";
  else if (missing.length === 0) state = "complete";
  else if (missing.length < 5 || install === MIXED || test === "partial") state = "in_progress";
  return { stages, missing, state, install, test };
}

/** A cable's name in messages: its code, or "(senza codice)". */
export function cableName(connection: Connection): string {
  return typeof connection.code === "string" && connection.code.trim() !== "" ? connection.code : translate("(senza codice)");
}
