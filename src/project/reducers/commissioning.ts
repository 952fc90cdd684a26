// Commissioning in the reducer: device stages and field data, cable tests and verification, issues
// with their comments, and attachment records. The commissioning module writes the records; these
// handlers place them and refuse what its rules refuse (the same state when nothing changes).
import { isRecord, type Device, type IssueRecord } from "../../model/records";
import { commissionBlockers, verifyBlockers } from "../../utils/commissioning/blockers";
import {
  commentedIssue,
  commissionedDevice,
  newAttachment,
  newIssue,
  updatedAttachment,
  updatedIssue,
  withFieldData,
  withStages,
  withTestRecord,
} from "../../utils/commissioning/records";
import { removeWhere, updateById, withField, withFields } from "../../utils/records";
import { actorStamp } from "../../utils/stamp";
import type { ProjectState } from "../state";
import type { HandlerTable } from "./handler";

const atOf = (at: unknown) => (typeof at === "string" ? at : "");

function editDevice(state: ProjectState, id: unknown, change: (device: Device) => Device): ProjectState {
  return withField(state, "devices", updateById(state.devices, id, change));
}

function editIssue(state: ProjectState, id: unknown, change: (issue: IssueRecord) => IssueRecord): ProjectState {
  return withField(state, "issues", updateById(state.issues, id, change));
}

export const commissioningHandlers: HandlerTable = {
  SET_DEVICE_COMMISSIONING: (state, { id, patch, at, by }) => editDevice(state, id, (device) => withStages(device, patch, atOf(at), by)),
  COMMISSION_DEVICE: (state, { id, at, by }) =>
    commissionBlockers(state, id).length > 0 ? state : editDevice(state, id, (device) => commissionedDevice(device, atOf(at), by)),
  SET_DEVICE_FIELD_DATA: (state, { id, patch, at, by }) => editDevice(state, id, (device) => withFieldData(device, patch, atOf(at), by)),
  ADD_CABLE_TEST: (state, { id, record, at, by }) =>
    withField(state, "connections", updateById(state.connections, id, (connection) => withTestRecord(connection, record, atOf(at), by) ?? connection)),
  VERIFY_CABLE: (state, { id, at, by }) =>
    verifyBlockers(state, id).length > 0
      ? state
      : withField(
          state,
          "connections",
          updateById(state.connections, id, (connection) => ({ ...connection, verifyStatus: "verificato", verifiedAt: atOf(at), verifiedBy: actorStamp(by) })),
        ),
  ADD_ISSUE: (state, { issue, at, by }) => {
    if (!isRecord(issue) || state.issues.some((entry) => entry.id === issue.id)) return state;
    const created = newIssue(issue, state.issues, atOf(at), by);
    return created ? withField(state, "issues", [...state.issues, created]) : state;
  },
  UPDATE_ISSUE: (state, { id, patch, at, by }) => editIssue(state, id, (issue) => updatedIssue(issue, patch, atOf(at), by)),
  ADD_ISSUE_COMMENT: (state, { id, comment, at, by }) => editIssue(state, id, (issue) => commentedIssue(issue, comment, atOf(at), by)),
  REMOVE_ISSUE: (state, { id }) => {
    const issues = removeWhere(state.issues, (issue) => issue.id === id);
    if (issues === state.issues) return state;
    const attachments = removeWhere(state.attachments, (attachment) => isRecord(attachment.parent) && attachment.parent.type === "issue" && attachment.parent.id === id);
    return withFields(state, { issues, attachments });
  },
  ADD_ATTACHMENT: (state, { attachment, at, by }) => {
    if (!isRecord(attachment) || state.attachments.some((entry) => entry.id === attachment.id)) return state;
    const created = newAttachment(attachment, atOf(at), by);
    return created ? withField(state, "attachments", [...state.attachments, created]) : state;
  },
  UPDATE_ATTACHMENT: (state, { id, patch }) => withField(state, "attachments", updateById(state.attachments, id, (attachment) => updatedAttachment(attachment, patch))),
  REMOVE_ATTACHMENT: (state, { id }) => withField(state, "attachments", removeWhere(state.attachments, (attachment) => attachment.id === id)),
};
