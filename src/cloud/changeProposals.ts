// Change proposals of a cloud project: a technician sends one, whoever can edit resolves it. The
// backend decides who may do what; every failure leaves here as a CloudError.
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { backendClient } from "./backendClient";
import { CloudError, toCloudError } from "./cloudError";
import { currentCloudUserId } from "./cloudProjects";

export type ProposalStatus = "pending" | "approved" | "rejected";

export interface ChangeProposalRecord {
  id: string;
  proposedBy: string | null;
  status: ProposalStatus;
  category: string;
  targetId: string;
  summary: string;
  changes: AnyRecord;
  note: string | null;
  createdAt: string;
  resolvedAt: string | null;
  resolvedBy: string | null;
  resolutionNote: string | null;
}

export interface ProposalInput {
  projectId: string;
  category: string;
  targetId: string;
  summary: string;
  changes: AnyRecord;
  note?: string | null;
}

const COLUMNS = "id,proposed_by,status,category,target_id,summary,changes,note,created_at,resolved_at,resolved_by,resolution_note";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);
const noteOf = (note: string | null | undefined): string | null => (note && note.trim() !== "" ? note : null);
const STATUSES: readonly ProposalStatus[] = ["pending", "approved", "rejected"];

export function proposalFromRow(row: AnyRecord): ChangeProposalRecord {
  const status = STATUSES.find((value) => value === row.status) ?? "pending";
  return {
    id: text(row.id),
    proposedBy: textOrNull(row.proposed_by),
    status,
    category: text(row.category),
    targetId: text(row.target_id),
    summary: text(row.summary),
    changes: isRecord(row.changes) ? row.changes : {},
    note: textOrNull(row.note),
    createdAt: text(row.created_at),
    resolvedAt: textOrNull(row.resolved_at),
    resolvedBy: textOrNull(row.resolved_by),
    resolutionNote: textOrNull(row.resolution_note),
  };
}

async function answerOf<T>(request: () => PromiseLike<{ data: unknown; error: unknown }>, read: (data: unknown) => T): Promise<T> {
  let answer: { data: unknown; error: unknown };
  try {
    answer = await request();
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  return read(answer.data);
}

const firstOf = (data: unknown): AnyRecord | null => {
  const row = isList(data) ? data[0] : data;
  return isRecord(row) ? row : null;
};

export async function proposeChange(input: ProposalInput): Promise<{ id: string }> {
  const userId = await currentCloudUserId();
  const row = {
    project_id: input.projectId,
    proposed_by: userId,
    category: input.category,
    target_id: input.targetId,
    summary: input.summary,
    changes: input.changes,
    note: noteOf(input.note),
  };
  return answerOf(
    () => backendClient().from("project_change_proposals").insert(row).select("id"),
    (data) => {
      const stored = firstOf(data);
      if (!stored) throw new CloudError("", "rls");
      return { id: text(stored.id) };
    },
  );
}

/** Newest first. */
export function listProposals(projectId: string): Promise<ChangeProposalRecord[]> {
  return answerOf(
    () => backendClient().from("project_change_proposals").select(COLUMNS).eq("project_id", projectId).order("created_at", { ascending: false }),
    (data) => (isList(data) ? data.filter(isRecord).map(proposalFromRow) : []),
  );
}

/**
 * Resolves a pending proposal. Row security answers a refused or already resolved update with no
 * row and no error, so no row back is a failure (`not_found`), never a success.
 */
export async function resolveProposal(id: string, status: "approved" | "rejected", note: string | null = null): Promise<ChangeProposalRecord> {
  const userId = await currentCloudUserId();
  const fields = { status, resolved_at: new Date().toISOString(), resolved_by: userId, resolution_note: noteOf(note) };
  return answerOf(
    () => backendClient().from("project_change_proposals").update(fields).eq("id", id).eq("status", "pending").select(COLUMNS),
    (data) => {
      const row = firstOf(data);
      if (!row) throw new CloudError("", "not_found");
      return proposalFromRow(row);
    },
  );
}
