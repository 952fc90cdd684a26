// Organisations, their members and a project's individual members: table calls and procedures of
// the hosted backend. Row security answers a refused update or delete with success and no rows,
// so every write asks for its rows back and reports none as a failure (with the text the page
// shows for that control). Every failure is thrown as a CloudError.
import { translate } from "../i18n";
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { type ListedMember, type OrganizationRole, isOrganizationRole } from "../organizations/roles";
import { backendClient, callProcedure, firstRow } from "./backendClient";
import { currentCloudUserId } from "./cloudProjects";
import { CloudError, toCloudError } from "./cloudError";

/** Profile fields of an organisation: the page's name and its column. */
export const ORGANIZATION_PROFILE_FIELDS = [
  ["legalName", "legal_name"],
  ["vatNumber", "vat_number"],
  ["taxCode", "tax_code"],
  ["country", "country"],
  ["addressLine1", "address_line1"],
  ["addressLine2", "address_line2"],
  ["postalCode", "postal_code"],
  ["city", "city"],
  ["provinceOrRegion", "province_or_region"],
  ["contactEmail", "contact_email"],
  ["contactPhone", "contact_phone"],
  ["website", "website"],
  ["pec", "pec"],
  ["logoAssetId", "logo_asset_id"],
] as const;

export type OrganizationProfileField = (typeof ORGANIZATION_PROFILE_FIELDS)[number][0];
export type OrganizationProfile = Record<OrganizationProfileField, string | null>;

export interface Organization extends OrganizationProfile {
  id: string;
  name: string;
  createdBy: string | null;
  createdAt: string;
  /** The user's role there; null when the membership row could not be read. */
  myRole: OrganizationRole | null;
}

const ORGANIZATION_COLUMNS = ["id", "name", "created_by", "created_at", ...ORGANIZATION_PROFILE_FIELDS.map(([, column]) => column)].join(", ");

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

const organizationNotFound = () => new CloudError(translate("Organizzazione non trovata (o non hai i permessi)."), "not_found");

function organizationOf(row: AnyRecord, myRole: OrganizationRole | null): Organization {
  const profile = Object.fromEntries(ORGANIZATION_PROFILE_FIELDS.map(([field, column]) => [field, textOrNull(row[column])])) as OrganizationProfile;
  return { id: text(row.id), name: text(row.name), createdBy: textOrNull(row.created_by), createdAt: text(row.created_at), myRole, ...profile };
}

function membersOf(data: unknown): ListedMember[] {
  return (isList(data) ? data : []).filter(isRecord).map((row) => ({
    userId: text(row.user_id),
    email: text(row.email),
    role: text(row.role),
    createdAt: text(row.created_at),
  }));
}

/** Rows a write answered; none means row security refused it (or the row is gone). */
function changedRows(answer: { data: unknown; error: unknown }, refused: () => CloudError): AnyRecord {
  if (answer.error) throw toCloudError(answer.error);
  const row = firstRow(answer.data);
  if (!row) throw refused();
  return row;
}

// --- Organisations ---------------------------------------------------------------------------------

export async function listMyOrganizations(): Promise<Organization[]> {
  const userId = await currentCloudUserId();
  const client = backendClient();
  const [organizations, memberships] = await Promise.all([
    client.from("organizations").select(ORGANIZATION_COLUMNS).order("name"),
    client.from("organization_members").select("organization_id, role").eq("user_id", userId),
  ]);
  if (organizations.error) throw toCloudError(organizations.error);
  if (memberships.error) throw toCloudError(memberships.error);
  const membershipRows: unknown[] = memberships.data ?? [];
  const roles = new Map(membershipRows.filter(isRecord).map((row): [string, unknown] => [text(row.organization_id), row.role]));
  return ((organizations.data ?? []) as unknown[]).filter(isRecord).map((row) => {
    const role = roles.get(text(row.id));
    return organizationOf(row, isOrganizationRole(role) ? role : null);
  });
}

export async function isOrganizationMember(organizationId: string): Promise<boolean> {
  const userId = await currentCloudUserId();
  const { data, error } = await backendClient()
    .from("organization_members")
    .select("organization_id")
    .eq("organization_id", organizationId)
    .eq("user_id", userId);
  if (error) throw toCloudError(error);
  return isList(data) && data.length > 0;
}

export interface CreatedOrganization {
  id: string;
  name: string;
  createdBy: string | null;
  createdAt: string;
}

export async function createOrganization(name: string): Promise<CreatedOrganization> {
  const { data, error } = await callProcedure("create_organization", { p_name: name });
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw new CloudError(translate("Errore imprevisto."), "server");
  return { id: text(row.id), name: text(row.name), createdBy: textOrNull(row.created_by), createdAt: text(row.created_at) };
}

export async function renameOrganization(id: string, name: string): Promise<{ id: string; name: string }> {
  const row = changedRows(await backendClient().from("organizations").update({ name }).eq("id", id).select("id, name"), organizationNotFound);
  return { id: text(row.id), name: text(row.name) };
}

/** Writes the profile fields given (and only those); answers the organisation as stored. */
export async function updateOrganizationProfile(id: string, profile: Partial<OrganizationProfile>): Promise<Organization> {
  const columns: AnyRecord = {};
  for (const [field, column] of ORGANIZATION_PROFILE_FIELDS) {
    if (profile[field] !== undefined) columns[column] = profile[field];
  }
  const row = changedRows(
    await backendClient().from("organizations").update(columns).eq("id", id).select(ORGANIZATION_COLUMNS),
    organizationNotFound,
  );
  return organizationOf(row, null);
}

export async function deleteOrganization(id: string): Promise<void> {
  changedRows(await backendClient().from("organizations").delete().eq("id", id).select("id"), () =>
    new CloudError(translate("Impossibile eliminare l'organizzazione."), "not_found"),
  );
}

// --- Organisation members --------------------------------------------------------------------------

export async function listOrganizationMembers(organizationId: string): Promise<ListedMember[]> {
  const { data, error } = await callProcedure("list_organization_members", { p_org_id: organizationId });
  if (error) throw toCloudError(error);
  return membersOf(data);
}

export async function addOrganizationMemberByEmail(organizationId: string, email: string, role: OrganizationRole): Promise<{ userId: string; role: string }> {
  const { data, error } = await callProcedure("add_existing_org_member_by_email", { p_org_id: organizationId, p_email: email, p_role: role });
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw new CloudError(translate("Aggiunta non riuscita."), "server");
  return { userId: text(row.member_user_id), role: text(row.member_role) };
}

export async function setOrganizationMemberRole(organizationId: string, userId: string, role: OrganizationRole): Promise<void> {
  changedRows(
    await backendClient()
      .from("organization_members")
      .update({ role })
      .eq("organization_id", organizationId)
      .eq("user_id", userId)
      .select("user_id"),
    () => new CloudError(translate("Modifica ruolo non riuscita — deve sempre restare almeno un owner."), "not_found"),
  );
}

export async function removeOrganizationMember(organizationId: string, userId: string): Promise<void> {
  changedRows(
    await backendClient().from("organization_members").delete().eq("organization_id", organizationId).eq("user_id", userId).select("user_id"),
    () => new CloudError(translate("Rimozione non riuscita."), "not_found"),
  );
}

// --- Project members -------------------------------------------------------------------------------

export async function listProjectMembers(projectId: string): Promise<ListedMember[]> {
  const { data, error } = await callProcedure("list_project_members", { p_project_id: projectId });
  if (error) throw toCloudError(error);
  return membersOf(data);
}

export async function addProjectMember(projectId: string, userId: string, role: string): Promise<void> {
  changedRows(
    await backendClient().from("project_members").upsert({ project_id: projectId, user_id: userId, role }).select("user_id"),
    () => new CloudError(translate("Condivisione non riuscita."), "not_found"),
  );
}

export async function setProjectMemberRole(projectId: string, userId: string, role: string): Promise<void> {
  changedRows(
    await backendClient().from("project_members").update({ role }).eq("project_id", projectId).eq("user_id", userId).select("user_id"),
    () => new CloudError(translate("Modifica ruolo non riuscita."), "not_found"),
  );
}

export async function removeProjectMember(projectId: string, userId: string): Promise<void> {
  changedRows(
    await backendClient().from("project_members").delete().eq("project_id", projectId).eq("user_id", userId).select("user_id"),
    () => new CloudError(translate("Rimozione non riuscita."), "not_found"),
  );
}

/** Moves a project into an organisation (or out of every one); answers the members who lost access. */
export async function moveProjectAtomic(projectId: string, organizationId: string | null, clientId: string | null): Promise<{ removedMemberIds: string[] }> {
  const { data, error } = await callProcedure("move_project_atomic", {
    p_project_id: projectId,
    p_organization_id: organizationId,
    p_client_id: clientId,
  });
  if (error) throw toCloudError(error);
  const removed = firstRow(data)?.removed_members;
  return { removedMemberIds: isList(removed) ? removed.filter((id): id is string => typeof id === "string") : [] };
}
