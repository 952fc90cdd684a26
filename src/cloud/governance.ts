// The governance record on the server: lifecycle changes, revision snapshots and the verified
// audit log. Every failure is thrown as a CloudError.
import type { AuditEvent } from "../audit/events";
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { auditEventFromRow, revisionFromRow, type ServerAuditEvent } from "../revisions/rows";
import type { Revision } from "../revisions/revision";
import { backendClient, procedureData } from "./backendClient";
import { toCloudError } from "./cloudError";

export const AUDIT_PAGE_SIZE = 200;

const REVISION_COLUMNS =
  "revision_id,display_number,kind,name,note,lifecycle_state,schema_version,content_hash,stats,restored_from,created_by,creator_name,created_at,client_created_at,size_bytes";
const AUDIT_COLUMNS = "event_id,seq,actor_id,actor_name,received_at,client_at,last_at,event_count,event_type,domain,target,summary,meta,coalesce_key";


export function transitionProjectLifecycle(projectId: string, to: string, note: string | null, eventId: string): Promise<unknown> {
  return procedureData("transition_project_lifecycle", { p_project_id: projectId, p_to: to, p_note: note === "" ? null : note, p_event_id: eventId });
}

/** The stored row: its `display_number` is the server's number. */
export async function createRevisionSnapshot(projectId: string, revision: Revision | AnyRecord, snapshot: unknown): Promise<AnyRecord | null> {
  const data = await procedureData("create_revision_snapshot", {
    p_project_id: projectId,
    p_revision: revision,
    p_snapshot: snapshot,
    p_event_id: typeof revision.auditEventId === "string" ? revision.auditEventId : null,
  });
  return isRecord(data) ? data : null;
}

export async function getRevisionSnapshot(projectId: string, revisionId: string): Promise<{ snapshot: unknown; schemaVersion: number } | null> {
  const data = await procedureData("get_revision_snapshot", { p_project_id: projectId, p_revision_id: revisionId });
  if (!isRecord(data) || data.snapshot === undefined || data.snapshot === null) return null;
  return { snapshot: data.snapshot, schemaVersion: Number(data.schema_version) };
}

export type AuditUploadEvent = Pick<AuditEvent, "id" | "at" | "type" | "domain" | "target" | "summary" | "meta" | "coalesce" | "count">;

export async function appendProjectAuditEvents(projectId: string, events: readonly AuditUploadEvent[]): Promise<unknown[]> {
  const data = await procedureData("append_project_audit_events", { p_project_id: projectId, p_events: events });
  return isList(data) ? [...data] : [];
}

export async function listServerRevisions(projectId: string): Promise<Revision[]> {
  let answer;
  try {
    answer = await backendClient().from("project_revision_snapshots").select(REVISION_COLUMNS).eq("project_id", projectId).order("created_at", { ascending: true });
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  return (answer.data as unknown[]).filter(isRecord).map(revisionFromRow);
}

/** One page of the server's log, newest first; `nextBeforeSeq` when a further page may follow. */
export async function listServerAuditEvents(projectId: string, beforeSeq: number | null = null): Promise<{ events: ServerAuditEvent[]; nextBeforeSeq: number | null }> {
  let answer;
  try {
    let query = backendClient().from("project_audit_events").select(AUDIT_COLUMNS).eq("project_id", projectId);
    if (beforeSeq !== null) query = query.lt("seq", beforeSeq);
    answer = await query.order("seq", { ascending: false }).limit(AUDIT_PAGE_SIZE);
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  const events = (answer.data as unknown[]).filter(isRecord).map(auditEventFromRow);
  const last = events.at(-1);
  return { events, nextBeforeSeq: events.length === AUDIT_PAGE_SIZE && last ? last.serverSeq : null };
}
