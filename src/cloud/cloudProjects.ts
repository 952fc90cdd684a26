// The cloud project store: list, create, load, save, rename and delete rows of `projects`, with
// the user's access role. Nothing retries here; every failure is thrown as a CloudError and the
// caller (sync engine, views) decides by its kind.
import { currentLocale, formatNumber, translate } from "../i18n";
import type { ProjectBundle } from "../model/bundle";
import { isRecord, type AnyRecord } from "../model/records";
import { randomUuid } from "../storage/randomUuid";
import { backendClient, callProcedure, firstRow } from "./backendClient";
import { CloudError, signInAgainMessage, toCloudError } from "./cloudError";
import {
  accessRole,
  membershipsFrom,
  projectAccess,
  type AccessRole,
  type ProjectAccess,
  type ProjectOwnership,
} from "./projectAccess";

/** Written with every project; schemas 1 and 2 can be loaded. */
export const SUPPORTED_SCHEMA_VERSION = 2;
const OLDEST_SCHEMA_VERSION = 1;
/** Compared with the length of the bundle's JSON text. */
export const MAX_BUNDLE_BYTES = 52_428_800;
const MEGABYTE = 1_048_576;

export interface CloudProjectSummary extends ProjectAccess {
  id: string;
  name: string;
  ownerId: string;
  organizationId: string | null;
  organizationName: string | null;
  clientId: string | null;
  clientName: string | null;
  clientArchived: boolean;
  cloudRevision: number;
  schemaVersion: number;
  createdAt: string;
  updatedAt: string;
  lastSavedAt: string | null;
}

export interface CreatedCloudProject extends ProjectAccess {
  id: string;
  cloudRevision: number;
  updatedAt: string;
  ownerId: string;
}

export interface LoadedCloudProject extends ProjectAccess {
  id: string;
  ownerId: string;
  organizationId: string | null;
  clientId: string | null;
  name: string;
  /** As stored: the caller normalises it when it opens the project. */
  bundle: AnyRecord;
  cloudRevision: number;
  updatedAt: string;
}

export interface SaveOptions {
  name: string;
  bundle: ProjectBundle;
  expectedRevision: number | null;
  /** Save over whatever the cloud holds now (the user chose to overwrite it). */
  force?: boolean;
  clientId?: string | null;
  clientType?: string;
  changeSource?: string;
  changeSummary?: unknown;
  patchSchemaVersion?: number | null;
  patchOperations?: readonly unknown[] | null;
}

export interface SaveAnswer {
  id: string;
  cloudRevision: number;
  updatedAt: string;
  eventId: string;
}

export interface CloudChangeSet {
  revision?: number;
  patchSchemaVersion: number | null;
  operations: unknown[] | null;
}

export interface MergeContext {
  currentRevision: number;
  schemaVersion: number;
  bundle: AnyRecord;
  changeSets: CloudChangeSet[];
  historyIncomplete: boolean;
}

export type CloudAccess =
  | { status: "ok"; userId: string; accessRole: AccessRole; canEdit: boolean }
  | { status: "denied" }
  | { status: "unavailable" };

const notFound = () => new CloudError(translate("Progetto cloud non trovato (o non è più tuo)."), "not_found");

/** Refuses a bundle too large for the cloud before anything is sent. */
export function checkBundleSize(bundle: ProjectBundle): void {
  const size = JSON.stringify(bundle).length;
  if (size <= MAX_BUNDLE_BYTES) return;
  const oneDecimal = new Intl.NumberFormat(currentLocale, { minimumFractionDigits: 1, maximumFractionDigits: 1, useGrouping: false });
  throw new CloudError(
    translate("Il progetto è troppo grande per il salvataggio cloud ({0} MB, limite {1} MB).", [
      oneDecimal.format(size / MEGABYTE),
      formatNumber(MAX_BUNDLE_BYTES / MEGABYTE),
    ]),
    "too_large",
    { size },
  );
}

export async function currentCloudUserId(): Promise<string> {
  let lookup: { data: { session: { user?: { id?: string } | null } | null }; error: unknown };
  try {
    lookup = await backendClient().auth.getSession();
  } catch (error) {
    lookup = { data: { session: null }, error };
  }
  if (lookup.error) {
    const mapped = toCloudError(lookup.error);
    if (mapped.kind !== "unknown" && mapped.kind !== "server") throw mapped;
    throw new CloudError(signInAgainMessage(), "auth");
  }
  const id = lookup.data.session?.user?.id;
  if (typeof id !== "string" || id === "") throw new CloudError(signInAgainMessage(), "auth");
  return id;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);
const integer = (value: unknown): number => (typeof value === "number" ? value : Number(value));

function ownershipOf(row: AnyRecord): ProjectOwnership {
  return { id: text(row.id), ownerId: textOrNull(row.owner_id), organizationId: textOrNull(row.organization_id) };
}

/** The user's role on one project: only a project of someone else needs the memberships read. */
async function roleOn(project: ProjectOwnership, userId: string): Promise<AccessRole> {
  if (project.ownerId === userId) return "owner";
  const client = backendClient();
  const organizationRows = project.organizationId
    ? client.from("organization_members").select("organization_id, role").eq("user_id", userId).eq("organization_id", project.organizationId)
    : Promise.resolve({ data: [], error: null });
  const projectRows = client.from("project_members").select("project_id, role").eq("user_id", userId).eq("project_id", project.id);
  const [organizations, projects] = await Promise.all([organizationRows, projectRows]);
  if (organizations.error) throw toCloudError(organizations.error);
  if (projects.error) throw toCloudError(projects.error);
  return accessRole(project, userId, membershipsFrom(organizations.data ?? [], projects.data ?? []));
}

const DENYING_KINDS: ReadonlySet<string> = new Set(["rls", "forbidden", "not_found"]);

export async function fetchCloudAccess(projectId: string): Promise<CloudAccess> {
  try {
    const userId = await currentCloudUserId();
    const { data, error } = await backendClient()
      .from("projects")
      .select("id, owner_id, organization_id")
      .eq("id", projectId)
      .maybeSingle();
    if (error) throw toCloudError(error);
    if (!isRecord(data)) return { status: "denied" };
    const role = await roleOn(ownershipOf(data), userId);
    return { status: "ok", userId, accessRole: role, canEdit: projectAccess(role).canEdit };
  } catch (error) {
    return DENYING_KINDS.has(toCloudError(error).kind) ? { status: "denied" } : { status: "unavailable" };
  }
}

const byNewestUpdate = (a: CloudProjectSummary, b: CloudProjectSummary) =>
  (Date.parse(b.updatedAt) || 0) - (Date.parse(a.updatedAt) || 0);

export async function listCloudProjects(): Promise<CloudProjectSummary[]> {
  const userId = await currentCloudUserId();
  const client = backendClient();
  const [projects, organizationMembers, projectMembers, organizations, clients] = await Promise.all([
    client
      .from("projects")
      .select("id, owner_id, name, organization_id, client_id, schema_version, cloud_revision, created_at, updated_at, last_saved_at")
      .order("updated_at", { ascending: false }),
    client.from("organization_members").select("organization_id, role").eq("user_id", userId),
    client.from("project_members").select("project_id, role").eq("user_id", userId),
    client.from("organizations").select("id, name"),
    client.from("clients").select("id, display_name, archived_at"),
  ]);
  for (const answer of [projects, organizationMembers, projectMembers, organizations, clients]) {
    if (answer.error) throw toCloudError(answer.error);
  }
  const memberships = membershipsFrom(organizationMembers.data ?? [], projectMembers.data ?? []);
  const organizationNames = new Map((organizations.data ?? []).map((row) => [text(row.id), textOrNull(row.name)]));
  const clientRows = new Map((clients.data ?? []).map((row) => [text(row.id), row]));
  return (projects.data ?? [])
    .filter(isRecord)
    .map((row): CloudProjectSummary => {
      const ownership = ownershipOf(row);
      const clientId = textOrNull(row.client_id);
      const clientRow = clientId === null ? undefined : clientRows.get(clientId);
      return {
        id: ownership.id,
        name: text(row.name),
        ownerId: text(row.owner_id),
        organizationId: ownership.organizationId,
        organizationName: ownership.organizationId === null ? null : (organizationNames.get(ownership.organizationId) ?? null),
        clientId,
        clientName: textOrNull(clientRow?.display_name),
        clientArchived: clientRow?.archived_at !== null && clientRow?.archived_at !== undefined,
        cloudRevision: integer(row.cloud_revision),
        schemaVersion: integer(row.schema_version),
        createdAt: text(row.created_at),
        updatedAt: text(row.updated_at),
        lastSavedAt: textOrNull(row.last_saved_at),
        ...projectAccess(accessRole(ownership, userId, memberships)),
      };
    })
    .sort(byNewestUpdate);
}

export async function createCloudProject(
  name: string,
  bundle: ProjectBundle,
  organizationId: string | null = null,
  clientId: string | null = null,
): Promise<CreatedCloudProject> {
  checkBundleSize(bundle);
  const ownerId = await currentCloudUserId();
  const { data, error } = await backendClient()
    .from("projects")
    .insert({
      id: randomUuid(),
      owner_id: ownerId,
      name,
      project_bundle: bundle,
      schema_version: SUPPORTED_SCHEMA_VERSION,
      organization_id: organizationId,
      client_id: clientId,
      last_saved_at: new Date().toISOString(),
    })
    .select("id, cloud_revision, updated_at")
    .single();
  if (error) throw toCloudError(error);
  return {
    id: text(data.id),
    cloudRevision: integer(data.cloud_revision),
    updatedAt: text(data.updated_at),
    ownerId,
    ...projectAccess("owner"),
  };
}

/** The `lifecycle` column is the authority: it replaces the bundle's, or the bundle's goes. */
export function withAuthoritativeLifecycle(bundle: AnyRecord, lifecycle: unknown): AnyRecord {
  if (isRecord(lifecycle)) return { ...bundle, lifecycle };
  const { lifecycle: _dropped, ...rest } = bundle;
  return rest;
}

export async function loadCloudProject(id: string): Promise<LoadedCloudProject> {
  const userId = await currentCloudUserId();
  const { data, error } = await backendClient()
    .from("projects")
    .select("id, owner_id, organization_id, client_id, name, project_bundle, schema_version, cloud_revision, updated_at, lifecycle")
    .eq("id", id)
    .maybeSingle();
  if (error) throw toCloudError(error);
  if (!isRecord(data)) throw notFound();
  const schemaVersion = integer(data.schema_version);
  if (!Number.isInteger(schemaVersion) || schemaVersion < OLDEST_SCHEMA_VERSION || schemaVersion > SUPPORTED_SCHEMA_VERSION) {
    throw new CloudError(
      translate("Questo progetto cloud usa una versione dati ({0}) non supportata da questa versione di Zunta.", [
        String(data.schema_version),
      ]),
      "unsupported_schema",
    );
  }
  const ownership = ownershipOf(data);
  const role = await roleOn(ownership, userId);
  return {
    id: ownership.id,
    ownerId: text(data.owner_id),
    organizationId: ownership.organizationId,
    clientId: textOrNull(data.client_id),
    name: text(data.name),
    bundle: withAuthoritativeLifecycle(isRecord(data.project_bundle) ? data.project_bundle : {}, data.lifecycle),
    cloudRevision: integer(data.cloud_revision),
    updatedAt: text(data.updated_at),
    ...projectAccess(role),
  };
}

async function currentRevisionOf(id: string): Promise<number> {
  const { data, error } = await backendClient().from("projects").select("cloud_revision").eq("id", id).maybeSingle();
  if (error) throw toCloudError(error);
  if (!isRecord(data)) throw notFound();
  return integer(data.cloud_revision);
}

export async function saveCloudProject(id: string, options: SaveOptions): Promise<SaveAnswer> {
  const { name, bundle, force = false, clientId = null, clientType = "unknown", changeSummary = null } = options;
  checkBundleSize(bundle);
  const expectedRevision = force ? await currentRevisionOf(id) : options.expectedRevision;
  const changeSource = options.changeSource ?? (force ? "force_overwrite" : "manual_save");
  const { data, error } = await callProcedure("save_project_revision", {
    p_project_id: id,
    p_expected_revision: expectedRevision,
    p_project_bundle: bundle,
    p_schema_version: SUPPORTED_SCHEMA_VERSION,
    p_project_name: name,
    p_client_id: clientId,
    p_client_type: clientType,
    p_change_source: changeSource,
    p_change_summary: changeSummary,
    p_patch_schema_version: options.patchSchemaVersion ?? null,
    p_patch_operations: options.patchOperations ?? null,
  });
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw new CloudError(translate("Errore imprevisto."), "server");
  if (row.status === "conflict") {
    throw new CloudError(translate("Il progetto è stato modificato da un altro client."), "conflict", {
      currentRevision: row.current_revision === null || row.current_revision === undefined ? null : integer(row.current_revision),
      currentUpdatedAt: textOrNull(row.current_updated_at),
      currentName: textOrNull(row.current_name),
    });
  }
  return { id, cloudRevision: integer(row.new_revision), updatedAt: text(row.saved_at), eventId: text(row.event_id) };
}

/** The project's current cloud revision; null when the row is not readable. */
export async function readCloudRevision(id: string): Promise<number | null> {
  const { data, error } = await backendClient().from("projects").select("cloud_revision").eq("id", id).limit(1);
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  const revision = row ? integer(row.cloud_revision) : Number.NaN;
  return Number.isFinite(revision) ? revision : null;
}

export async function getProjectMergeContext(projectId: string, baseRevision: number | null): Promise<MergeContext> {
  const { data, error } = await callProcedure("get_project_merge_context", {
    p_project_id: projectId,
    p_base_revision: baseRevision,
  });
  if (error) throw toCloudError(error);
  const answer = firstRow(data);
  if (!answer) throw new CloudError(translate("Errore imprevisto."), "server");
  return {
    currentRevision: integer(answer.currentRevision),
    schemaVersion: integer(answer.schemaVersion),
    bundle: isRecord(answer.bundle) ? answer.bundle : {},
    changeSets: Array.isArray(answer.changeSets) ? (answer.changeSets.filter(isRecord) as unknown as CloudChangeSet[]) : [],
    historyIncomplete: answer.historyIncomplete === true,
  };
}

export async function renameCloudProject(id: string, name: string): Promise<{ id: string; name: string }> {
  const { data, error } = await backendClient().from("projects").update({ name }).eq("id", id).select("id, name");
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw notFound();
  return { id: text(row.id), name: text(row.name) };
}

export async function setCloudProjectClient(id: string, clientId: string | null): Promise<{ id: string; clientId: string | null }> {
  const { data, error } = await backendClient().from("projects").update({ client_id: clientId }).eq("id", id).select("id, client_id");
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw notFound();
  return { id: text(row.id), clientId: textOrNull(row.client_id) };
}

/**
 * Row security answers a refused delete with no error and no row deleted: asking for the deleted
 * rows back tells the two apart, so a refusal is reported like a rename of a missing project.
 */
export async function deleteCloudProject(id: string): Promise<void> {
  const { data, error } = await backendClient().from("projects").delete().eq("id", id).select("id");
  if (error) throw toCloudError(error);
  if (!firstRow(data)) throw notFound();
}
