// The server's record of a cloud project's saves and its cloud versions: keyset pages of both,
// the checkpoint and restore procedures and the delete of a manual version. Every failure is
// thrown as a CloudError.
import { translate } from "../i18n";
import { isRecord, type AnyRecord } from "../model/records";
import { backendClient, firstRow, procedureData } from "./backendClient";
import { CloudError, toCloudError } from "./cloudError";
import { afterCursor, HISTORY_PAGE_SIZE, type HistoryPage, type PageCursor } from "./historyCursor";

export type { HistoryPage, PageCursor };

const EVENT_COLUMNS = "id,project_revision,previous_revision,actor_id,client_id,client_type,event_type,change_source,change_summary,metadata,created_at";
const VERSION_COLUMNS = "id,project_id,source_revision,created_by,created_at,name,description,version_type,schema_version,size_bytes";

export interface ChangeEventRow {
  id: string;
  projectRevision: number | null;
  previousRevision: number | null;
  actorId: string | null;
  clientId: string | null;
  clientType: string | null;
  eventType: string;
  changeSource: string | null;
  changeSummary: AnyRecord | null;
  metadata: AnyRecord;
  createdAt: string;
}

export interface VersionRow {
  id: string;
  projectId: string;
  sourceRevision: number | null;
  createdBy: string | null;
  createdAt: string;
  name: string | null;
  description: string | null;
  versionType: string;
  schemaVersion: number | null;
  sizeBytes: number;
}

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const number = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value)) ? Number(value) : null);

function eventFromRow(row: AnyRecord): ChangeEventRow {
  return {
    id: String(row.id),
    projectRevision: number(row.project_revision),
    previousRevision: number(row.previous_revision),
    actorId: text(row.actor_id),
    clientId: text(row.client_id),
    clientType: text(row.client_type),
    eventType: String(row.event_type),
    changeSource: text(row.change_source),
    changeSummary: isRecord(row.change_summary) ? row.change_summary : null,
    metadata: isRecord(row.metadata) ? row.metadata : {},
    createdAt: String(row.created_at),
  };
}

function versionFromRow(row: AnyRecord): VersionRow {
  return {
    id: String(row.id),
    projectId: String(row.project_id),
    sourceRevision: number(row.source_revision),
    createdBy: text(row.created_by),
    createdAt: String(row.created_at),
    name: text(row.name),
    description: text(row.description),
    versionType: String(row.version_type),
    schemaVersion: number(row.schema_version),
    sizeBytes: number(row.size_bytes) ?? 0,
  };
}

async function page<T extends { id: string; createdAt: string }>(table: string, columns: string, projectId: string, cursor: PageCursor | null, map: (row: AnyRecord) => T): Promise<HistoryPage<T>> {
  let answer;
  try {
    let query = backendClient().from(table).select(columns).eq("project_id", projectId);
    if (cursor) query = query.or(afterCursor(cursor));
    answer = await query.order("created_at", { ascending: false }).order("id", { ascending: false }).limit(HISTORY_PAGE_SIZE);
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  const rows = (answer.data as unknown[]).filter(isRecord).map(map);
  const last = rows.at(-1);
  return { rows, next: rows.length === HISTORY_PAGE_SIZE && last ? { createdAt: last.createdAt, id: last.id } : null };
}

export function listChangeEvents(projectId: string, cursor: PageCursor | null = null): Promise<HistoryPage<ChangeEventRow>> {
  return page("project_change_events", EVENT_COLUMNS, projectId, cursor, eventFromRow);
}

export function listProjectVersions(projectId: string, cursor: PageCursor | null = null): Promise<HistoryPage<VersionRow>> {
  return page("project_versions", VERSION_COLUMNS, projectId, cursor, versionFromRow);
}

/**
 * Deletes a manual version. Row security answers a delete it refuses with no error and no row:
 * the deleted row is asked back, and none is a failure.
 */
export async function deleteProjectVersion(versionId: string): Promise<void> {
  let answer;
  try {
    answer = await backendClient().from("project_versions").delete().eq("id", versionId).select("id");
  } catch (error) {
    throw toCloudError(error);
  }
  if (answer.error) throw toCloudError(answer.error);
  if (!Array.isArray(answer.data) || answer.data.length === 0) throw new CloudError(translate("Eliminazione non riuscita."), "rls");
}

async function procedure(name: string, args: Record<string, unknown>): Promise<AnyRecord> {
  const row = firstRow(await procedureData(name, args));
  if (!row) throw new CloudError(translate("Risposta del server non valida."), "server");
  return row;
}

export interface CheckpointInput {
  projectId: string;
  expectedRevision: number | null;
  name: string | null;
  description: string | null;
  clientId: string;
  clientType: string;
}

export async function createProjectCheckpoint(input: CheckpointInput): Promise<{ versionId: string; eventId: string; sourceRevision: number | null; createdAt: string }> {
  const row = await procedure("create_project_checkpoint", {
    p_project_id: input.projectId,
    p_expected_revision: input.expectedRevision,
    p_name: input.name,
    p_description: input.description,
    p_client_id: input.clientId,
    p_client_type: input.clientType,
  });
  return { versionId: String(row.version_id), eventId: String(row.event_id), sourceRevision: number(row.source_revision), createdAt: String(row.created_at) };
}

export const CLIENT_SCHEMA_VERSION = 2;

export interface RestoreInput {
  projectId: string;
  versionId: string;
  expectedRevision: number | null;
  clientId: string;
  clientType: string;
}

export interface RestoredVersion {
  newRevision: number;
  bundle: AnyRecord;
  schemaVersion: number | null;
  savedAt: string;
  safetyVersionId: string | null;
  eventId: string | null;
}

/** Restores a version; a save by another client meanwhile is a CloudError of kind `conflict`. */
export async function restoreProjectVersion(input: RestoreInput): Promise<RestoredVersion> {
  const row = await procedure("restore_project_version", {
    p_project_id: input.projectId,
    p_version_id: input.versionId,
    p_expected_revision: input.expectedRevision,
    p_client_id: input.clientId,
    p_client_type: input.clientType,
    p_client_schema_version: CLIENT_SCHEMA_VERSION,
  });
  if (row.status === "conflict") {
    throw new CloudError(translate("Il progetto è stato modificato da un altro client dopo l’apertura della cronologia."), "conflict", {
      currentRevision: number(row.current_revision),
      currentUpdatedAt: text(row.current_updated_at),
      currentName: text(row.current_name),
    });
  }
  const revision = number(row.new_revision);
  if (revision === null || !isRecord(row.restored_bundle)) throw new CloudError(translate("Risposta del server non valida."), "server");
  return {
    newRevision: revision,
    bundle: row.restored_bundle,
    schemaVersion: number(row.restored_schema_version),
    savedAt: String(row.saved_at),
    safetyVersionId: text(row.safety_version_id),
    eventId: text(row.event_id),
  };
}
