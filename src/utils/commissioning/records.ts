// How commissioning changes are written into records: unknown values are normalised or dropped on
// write, every change is stamped with its time and actor, and a change that changes nothing gives
// back the record itself (null where the change is refused).
import { isList } from "../../model/lists";
import { isRecord, type AnyRecord, type AttachmentRecord, type Connection, type Device, type IssueRecord } from "../../model/records";
import { actorStamp } from "../stamp";
import { hasValue } from "../vocabulary";
import { cableTestSummary, cableTestTargets, deviceStages, isUnresolvedIssue, raiseStatus, testStatusOfResult } from "./state";
import {
  ATTACHMENT_PARENT_TYPES,
  ISSUE_PRIORITIES,
  ISSUE_STATUSES,
  LINK_TYPES,
  TEST_METHODS,
  TEST_RESULTS,
  VERIFY_STAGE_VALUES,
  WORK_STAGE_VALUES,
  WORK_STAGES,
  type DeviceStage,
} from "./vocabulary";

const isText = (value: unknown): value is string => typeof value === "string";
const hasText = (value: unknown): value is string => typeof value === "string" && value !== "";
const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

// Devices.

/** The stage values of a patch that are allowed, in patch order. */
export function stagePatch(patch: unknown): [DeviceStage, string][] {
  if (!isRecord(patch)) return [];
  return Object.entries(patch).filter((entry): entry is [DeviceStage, string] => {
    const [key, value] = entry;
    if ((WORK_STAGES as readonly string[]).includes(key)) return hasValue(WORK_STAGE_VALUES, value);
    return key === "verify" && hasValue(VERIFY_STAGE_VALUES, value);
  });
}

/** The device with the stages set; the status moves forward with them (a failed check sets `issue`). */
export function withStages(device: Device, patch: unknown, at: string, by: unknown): Device {
  const pairs = stagePatch(patch);
  if (pairs.length === 0) return device;
  let status = typeof device.commissioningStatus === "string" ? device.commissioningStatus : "";
  for (const [key, value] of pairs) {
    if (key === "install" && value === "done") status = raiseStatus(status, "installed");
    if (key === "config" && value === "done") status = raiseStatus(status, "configured");
    if (key === "verify" && value === "pass") status = raiseStatus(status, "tested");
    if (key === "verify" && value === "fail") status = "issue";
  }
  const current = deviceStages(device);
  if (status === device.commissioningStatus && pairs.every(([key, value]) => current[key] === value)) return device;
  const stored = isRecord(device.commissioning) ? device.commissioning : {};
  return { ...device, commissioningStatus: status, commissioning: { ...stored, ...Object.fromEntries(pairs), updatedAt: at, updatedBy: actorStamp(by) } };
}

/** Every stage done (those not applicable stay so), the check passed, the status `passed`. */
export function commissionedDevice(device: Device, at: string, by: unknown): Device {
  const stored = isRecord(device.commissioning) ? device.commissioning : {};
  const stages = deviceStages(device);
  const done = Object.fromEntries(WORK_STAGES.map((key) => [key, stages[key] === "na" ? "na" : "done"]));
  return { ...device, commissioningStatus: "passed", commissioning: { ...stored, ...done, verify: "pass", updatedAt: at, updatedBy: actorStamp(by) } };
}

const FIELD_DATA_KEYS = ["serialNumber", "firmwareVersion", "notes"] as const;

export function withFieldData(device: Device, patch: unknown, at: string, by: unknown): Device {
  if (!isRecord(patch)) return device;
  const stored = isRecord(device.fieldData) ? device.fieldData : {};
  const fields = Object.fromEntries(FIELD_DATA_KEYS.filter((key) => Object.hasOwn(patch, key)).map((key) => [key, isText(patch[key]) ? patch[key] : ""]));
  if (Object.keys(fields).length === 0 || Object.entries(fields).every(([key, value]) => stored[key] === value)) return device;
  return { ...device, fieldData: { ...stored, ...fields, updatedAt: at, updatedBy: actorStamp(by) } };
}

// Cables.

const trimmedText = (value: unknown) => (isText(value) ? value.trim() : typeof value === "number" && Number.isFinite(value) ? String(value) : "");

/** The cable with one more test record and its test stage following the records; null when the record is refused. */
export function withTestRecord(connection: Connection, record: unknown, at: string, by: unknown): Connection | null {
  if (!isRecord(record) || !hasText(record.id) || !hasValue(TEST_RESULTS, record.result)) return null;
  const target = record.target === undefined || record.target === null ? null : record.target;
  if (target !== null && !cableTestTargets(connection).some((entry) => entry.id === target)) return null;
  const measurements = (Array.isArray(record.measurements) ? record.measurements : [])
    .filter(isRecord)
    .map((row) => ({ label: trimmedText(row.label), value: trimmedText(row.value), unit: trimmedText(row.unit) }))
    .filter((row) => row.label !== "" || row.value !== "");
  const stored = {
    id: record.id,
    target,
    result: record.result,
    method: hasValue(TEST_METHODS, record.method) ? record.method : "other",
    methodLabel: isText(record.methodLabel) ? record.methodLabel : "",
    measurements,
    note: isText(record.note) ? record.note : "",
    testedAt: at,
    testedBy: actorStamp(by),
  };
  const next: Connection = { ...connection, testRecords: [...(isList(connection.testRecords) ? connection.testRecords : []), stored] };
  return { ...next, testStatus: testStatusOfResult(cableTestSummary(next).result) };
}

// Issues.

function sanitizedLinks(links: unknown): { type: string; id: string }[] {
  const kept: { type: string; id: string }[] = [];
  for (const link of Array.isArray(links) ? links : []) {
    if (!isRecord(link) || !(LINK_TYPES as readonly unknown[]).includes(link.type) || !hasText(link.id)) continue;
    if (!kept.some((entry) => entry.type === link.type && entry.id === link.id)) kept.push({ type: link.type as string, id: link.id });
  }
  return kept;
}

export function nextIssueNumber(issues: readonly IssueRecord[]): number {
  let highest = 0;
  for (const issue of issues) if (typeof issue.number === "number" && Number.isFinite(issue.number)) highest = Math.max(highest, issue.number);
  return Math.floor(highest) + 1;
}

/** A new issue numbered after the existing ones; null when its id or title is missing. */
export function newIssue(issue: unknown, issues: readonly IssueRecord[], at: string, by: unknown): IssueRecord | null {
  if (!isRecord(issue) || !hasText(issue.id) || !isText(issue.title) || issue.title.trim() === "") return null;
  const status = hasValue(ISSUE_STATUSES, issue.status) ? issue.status : "open";
  const actor = actorStamp(by);
  return {
    id: issue.id,
    number: nextIssueNumber(issues),
    title: issue.title.trim(),
    description: isText(issue.description) ? issue.description : "",
    status,
    priority: hasValue(ISSUE_PRIORITIES, issue.priority) ? issue.priority : "normal",
    assignee: isText(issue.assignee) ? issue.assignee.trim() : "",
    links: sanitizedLinks(issue.links),
    createdAt: at,
    createdBy: actor,
    updatedAt: at,
    resolvedAt: isUnresolvedIssue({ status }) ? null : at,
    comments: [],
    history: [{ at, by: actor, kind: "created" }],
  };
}

const TRACKED = ["status", "priority", "assignee", "title"] as const;

/** The issue with the patch applied and a history entry for each tracked field that changed. */
export function updatedIssue(issue: IssueRecord, patch: unknown, at: string, by: unknown): IssueRecord {
  if (!isRecord(patch)) return issue;
  const fields: AnyRecord = {};
  if (isText(patch.title) && patch.title.trim() !== "") fields.title = patch.title.trim();
  if (isText(patch.description)) fields.description = patch.description;
  if (hasValue(ISSUE_STATUSES, patch.status)) fields.status = patch.status;
  if (hasValue(ISSUE_PRIORITIES, patch.priority)) fields.priority = patch.priority;
  if (isText(patch.assignee)) fields.assignee = patch.assignee.trim();
  if (Array.isArray(patch.links)) fields.links = sanitizedLinks(patch.links);
  const changed = Object.keys(fields).filter((key) => !sameJson(issue[key], fields[key]));
  if (changed.length === 0) return issue;
  const actor = actorStamp(by);
  const entries = TRACKED.filter((kind) => changed.includes(kind)).map((kind) => ({ at, by: actor, kind, from: issue[kind] ?? "", to: fields[kind] }));
  const next: IssueRecord = { ...issue, ...fields, updatedAt: at, history: [...(isList(issue.history) ? issue.history : []), ...entries] };
  const wasOpen = isUnresolvedIssue(issue);
  const isOpen = isUnresolvedIssue(next);
  if (wasOpen && !isOpen) next.resolvedAt = at;
  if (!wasOpen && isOpen) next.resolvedAt = null;
  return next;
}

export function commentedIssue(issue: IssueRecord, comment: unknown, at: string, by: unknown): IssueRecord {
  if (!isRecord(comment) || !hasText(comment.id) || !isText(comment.text) || comment.text.trim() === "") return issue;
  const comments = isList(issue.comments) ? issue.comments : [];
  return { ...issue, comments: [...comments, { id: comment.id, text: comment.text.trim(), at, by: actorStamp(by) }], updatedAt: at };
}

// Attachments.

export const DEFAULT_ATTACHMENT_NAME = "allegato";
const DEFAULT_MIME_TYPE = "application/octet-stream";

export function newAttachment(attachment: unknown, at: string, by: unknown): AttachmentRecord | null {
  if (!isRecord(attachment) || !hasText(attachment.id) || !hasText(attachment.blobId)) return null;
  const parent = attachment.parent;
  if (!isRecord(parent) || !(ATTACHMENT_PARENT_TYPES as readonly unknown[]).includes(parent.type) || !hasText(parent.id)) return null;
  const name = isText(attachment.name) ? attachment.name.trim() : "";
  return {
    id: attachment.id,
    parent: { type: parent.type, id: parent.id },
    name: name || DEFAULT_ATTACHMENT_NAME,
    mimeType: isText(attachment.mimeType) && attachment.mimeType !== "" ? attachment.mimeType : DEFAULT_MIME_TYPE,
    size: typeof attachment.size === "number" && Number.isFinite(attachment.size) ? attachment.size : null,
    caption: isText(attachment.caption) ? attachment.caption : "",
    blobId: attachment.blobId,
    createdAt: at,
    createdBy: actorStamp(by),
  };
}

export function updatedAttachment(attachment: AttachmentRecord, patch: unknown): AttachmentRecord {
  if (!isRecord(patch)) return attachment;
  const fields: AnyRecord = {};
  if (isText(patch.caption)) fields.caption = patch.caption;
  if (isText(patch.name) && patch.name.trim() !== "") fields.name = patch.name.trim();
  return Object.entries(fields).every(([key, value]) => attachment[key] === value) ? attachment : { ...attachment, ...fields };
}
