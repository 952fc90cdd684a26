// The server's rows of revisions and audit events as the page's records.
import type { AuditEvent } from "../audit/events";
import { isRecord, type AnyRecord } from "../model/records";
import type { Revision, RevisionKind } from "./revision";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

export function revisionFromRow(row: AnyRecord): Revision {
  const revision: Revision = {
    id: text(row.revision_id),
    number: Number(row.display_number),
    kind: text(row.kind) as RevisionKind,
    name: text(row.name),
    note: text(row.note),
    createdAt: text(row.created_at),
    createdBy: { kind: "user", id: textOrNull(row.created_by), name: text(row.creator_name) },
    lifecycleState: textOrNull(row.lifecycle_state),
    schemaVersion: Number(row.schema_version),
    stats: (isRecord(row.stats) ? row.stats : {}) as Revision["stats"],
    contentHash: text(row.content_hash),
  };
  if (textOrNull(row.restored_from)) revision.restoredFrom = text(row.restored_from);
  return revision;
}

export interface ServerAuditEvent extends AuditEvent {
  serverSeq: number;
  verified: true;
}

export function auditEventFromRow(row: AnyRecord): ServerAuditEvent {
  const count = Number(row.event_count);
  const event: ServerAuditEvent = {
    id: text(row.event_id),
    at: text(row.received_at),
    actor: { kind: "user", id: textOrNull(row.actor_id), name: text(row.actor_name) },
    type: text(row.event_type),
    domain: text(row.domain),
    target: (isRecord(row.target) ? row.target : null) as AuditEvent["target"],
    summary: text(row.summary),
    meta: isRecord(row.meta) ? row.meta : {},
    serverSeq: Number(row.seq),
    verified: true,
  };
  if (count > 1) {
    event.lastAt = textOrNull(row.last_at) ?? text(row.received_at);
    event.count = count;
  }
  return event;
}
