// Approving a proposal: its change made through the open project's verified actions, as an
// ordinary edit. Plain TypeScript. The changes come from another account, so each category's form
// is checked first, and each `from` must still be the current value: a proposal made before a later
// edit would otherwise silently undo it. A refusal or a mismatch leaves the proposal pending.
import { getPortTypes } from "../../library/signalTypes";
import { isRecord, type AnyRecord, type Connection, type Device, type RackColumn } from "../../model/records";
import { isInstallStatus } from "../../utils/workStages";
import type { Verdict } from "../../utils/verifiedOperations";

export interface ProposalToApply {
  category: string;
  targetId: string;
  changes: AnyRecord;
}

export interface ProposalProject {
  /** The project as it is now (read again for every proposal of an approve-all run). */
  read(): { devices: readonly Device[]; connections: readonly Connection[] };
  setConnectionFields(id: string, patch: AnyRecord): Verdict;
  repatchConnection(id: string, end: "from" | "to", deviceId: string, portId: string, signalType?: string | null): Verdict;
  setDeviceRackSlot(id: string, rackId: string | null, rackPosition?: number | null, rackColumn?: RackColumn | null): Verdict;
}

export type ApplyOutcome = { ok: true } | { ok: false; reason: string };

const OK: ApplyOutcome = { ok: true };
const refuse = (reason: string): ApplyOutcome => ({ ok: false, reason });
const MALFORMED = refuse("malformed");
const STALE = refuse("stale");
const COLUMNS: readonly string[] = ["full", "left", "right"];

type Change<T> = { from: T | null; to: T | null };

/** A {from, to} member whose two values pass `accept` (null and an absent `from` always do); null when malformed. */
function change<T>(value: unknown, accept: (item: unknown) => item is T): Change<T> | null {
  if (!isRecord(value)) return null;
  const from = value.from ?? null;
  const to = value.to ?? null;
  if ((from !== null && !accept(from)) || (to !== null && !accept(to))) return null;
  return { from: from as T | null, to: to as T | null };
}

const isText = (value: unknown): value is string => typeof value === "string";
const isId = (value: unknown): value is string => typeof value === "string" && value !== "";
const isPosition = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 1;
const isColumn = (value: unknown): value is RackColumn => typeof value === "string" && COLUMNS.includes(value);
/** Absent, null and "" alike, as the proposing builders read a field. */
const plain = (value: unknown): string => (typeof value === "string" ? value : "");

export function applyProposal(proposal: ProposalToApply, project: ProposalProject): ApplyOutcome {
  switch (proposal.category) {
    case "commissioning":
      return applyStatus(proposal, project);
    case "connections":
      return applyRepatch(proposal, project);
    case "racks":
      return applyRackSlot(proposal, project);
    default:
      return refuse("unknown_category");
  }
}

function applyStatus({ targetId, changes }: ProposalToApply, project: ProposalProject): ApplyOutcome {
  const status = change(changes.installStatus, isText);
  if (!status || status.to === null || !isInstallStatus(status.to) || (status.from !== null && !isInstallStatus(status.from))) return MALFORMED;
  const cable = project.read().connections.find((entry) => entry.id === targetId);
  if (!cable) return refuse("connection_missing");
  const current = plain(cable.installStatus);
  if (current === status.to) return OK;
  if (plain(status.from) !== current) return STALE;
  return verdictOutcome(project.setConnectionFields(targetId, { installStatus: status.to }));
}

function applyRepatch({ targetId, changes }: ProposalToApply, project: ProposalProject): ApplyOutcome {
  const device = change(changes.deviceId, isText);
  const port = change(changes.portId, isText);
  const signal = changes.signalType ?? null;
  if (changes.end !== "to" || !device || !port || !isId(device.to) || !isId(port.to)) return MALFORMED;
  if (signal !== null && (typeof signal !== "string" || (signal !== "" && !getPortTypes().has(signal)))) return MALFORMED;
  const cable = project.read().connections.find((entry) => entry.id === targetId);
  if (!cable) return refuse("connection_missing");
  if (plain(cable.toDeviceId) === device.to && plain(cable.toPortId) === port.to) return OK;
  if (plain(device.from) !== plain(cable.toDeviceId) || plain(port.from) !== plain(cable.toPortId)) return STALE;
  return verdictOutcome(project.repatchConnection(targetId, "to", device.to, port.to, signal === "" ? null : signal));
}

function applyRackSlot({ targetId, changes }: ProposalToApply, project: ProposalProject): ApplyOutcome {
  const rack = change(changes.rackId, isId);
  const position = change(changes.rackPosition, isPosition);
  const column = change(changes.rackColumn, isColumn);
  if (!rack || !position || !column) return MALFORMED;
  const device = project.read().devices.find((entry) => entry.id === targetId);
  if (!device) return refuse("device_missing");
  const racked = isId(device.rackId);
  const now = {
    rackId: racked ? (device.rackId as string) : null,
    position: racked && isPosition(device.rackPosition) ? device.rackPosition : null,
    // The column counts only while the device sits in a rack.
    column: racked ? (isColumn(device.rackColumn) ? device.rackColumn : "full") : null,
  };
  const wanted = { rackId: rack.to, position: rack.to === null ? null : position.to, column: rack.to === null ? null : (column.to ?? "full") };
  if (now.rackId === wanted.rackId && now.position === wanted.position && now.column === wanted.column) return OK;
  if (rack.from !== now.rackId) return STALE;
  if (racked && (position.from !== now.position || (column.from ?? "full") !== now.column)) return STALE;
  return verdictOutcome(project.setDeviceRackSlot(targetId, rack.to, position.to, column.to));
}

function verdictOutcome(verdict: Verdict): ApplyOutcome {
  return verdict.ok ? OK : refuse(verdict.reason);
}
