// An organisation's standards for new projects and its project templates. Each call first checks
// that the browser is online (the templates of this device still work offline), and a server
// without the tables says so instead of failing with its own words. The defaults are normalised
// both ways (`src/organizations/defaults.ts`).
import { translate } from "../i18n";
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { checkProjectTemplate, type ProjectTemplate } from "../utils/projectTemplate";
import { normalizeOrganizationDefaults, type OrganizationDefaults } from "../organizations/defaults";
import { backendClient, firstRow } from "./backendClient";
import { CloudError, toCloudError } from "./cloudError";

export interface OrganizationStandards {
  defaults: OrganizationDefaults;
  defaultTemplateId: string | null;
  updatedAt: string | null;
}

export interface OrganizationTemplateSummary {
  id: string;
  organizationId: string;
  name: string;
  description: string;
  sizeBytes: number;
  createdAt: string;
  updatedAt: string;
}

/** A template file's content, as the templates' module writes it: a name and an optional description. */
export interface OrganizationTemplateContent extends AnyRecord {
  name: string;
  description?: string | null;
}

const MISSING_TABLE_CODES: ReadonlySet<string> = new Set(["PGRST205", "42P01"]);
const TEMPLATE_COLUMNS = "id, organization_id, name, description, size_bytes, created_at, updated_at";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export const offlineMessage = () =>
  translate("Sei offline: standard e modelli dell’organizzazione non sono disponibili (i modelli di questo dispositivo sì).");
export const missingTablesMessage = () => translate("Standard e modelli di organizzazione non ancora disponibili su questo server.");
const standardsRefused = () => new CloudError(translate("Non hai i permessi per modificare gli standard di questa organizzazione."), "rls");

function requireOnline(): void {
  const navigator = (globalThis as { navigator?: { onLine?: boolean } }).navigator;
  if (navigator?.onLine === false) throw new CloudError(offlineMessage(), "network");
}

/** A backend failure as these calls report it: a missing table is a server without the feature. */
function standardsError(error: unknown): CloudError {
  const code = isRecord(error) && typeof error.code === "string" ? error.code : null;
  if (code !== null && MISSING_TABLE_CODES.has(code)) return new CloudError(missingTablesMessage(), "unsupported_schema", { pgCode: code });
  return toCloudError(error);
}

function templateOf(row: AnyRecord): OrganizationTemplateSummary {
  return {
    id: text(row.id),
    organizationId: text(row.organization_id),
    name: text(row.name),
    description: text(row.description),
    sizeBytes: typeof row.size_bytes === "number" ? row.size_bytes : Number(row.size_bytes) || 0,
    createdAt: text(row.created_at),
    updatedAt: text(row.updated_at),
  };
}

export async function getOrganizationStandards(organizationId: string): Promise<OrganizationStandards> {
  requireOnline();
  const { data, error } = await backendClient()
    .from("organization_standards")
    .select("defaults, default_template_id, updated_at")
    .eq("organization_id", organizationId)
    .maybeSingle();
  if (error) throw standardsError(error);
  if (!isRecord(data)) return { defaults: {}, defaultTemplateId: null, updatedAt: null };
  return {
    defaults: normalizeOrganizationDefaults(data.defaults),
    defaultTemplateId: typeof data.default_template_id === "string" ? data.default_template_id : null,
    updatedAt: typeof data.updated_at === "string" ? data.updated_at : null,
  };
}

export async function saveOrganizationStandards(
  organizationId: string,
  standards: { defaults: unknown; defaultTemplateId: string | null },
): Promise<OrganizationStandards> {
  requireOnline();
  const { data, error } = await backendClient()
    .from("organization_standards")
    .upsert(
      { organization_id: organizationId, defaults: normalizeOrganizationDefaults(standards.defaults), default_template_id: standards.defaultTemplateId },
      { onConflict: "organization_id" },
    )
    .select("defaults, default_template_id, updated_at");
  if (error) {
    // The server refuses the upsert's insert outright (42501) rather than answering no row.
    const refused = standardsError(error);
    throw refused.kind === "rls" ? standardsRefused() : refused;
  }
  const row = firstRow(data);
  if (!row) throw standardsRefused();
  return {
    defaults: normalizeOrganizationDefaults(row.defaults),
    defaultTemplateId: typeof row.default_template_id === "string" ? row.default_template_id : null,
    updatedAt: typeof row.updated_at === "string" ? row.updated_at : null,
  };
}

/** The organisation's templates by name, without their content. */
export async function listOrganizationTemplates(organizationId: string): Promise<OrganizationTemplateSummary[]> {
  requireOnline();
  const { data, error } = await backendClient().from("organization_project_templates").select(TEMPLATE_COLUMNS).eq("organization_id", organizationId).order("name");
  if (error) throw standardsError(error);
  return (isList(data) ? data : []).filter(isRecord).map(templateOf);
}

export async function createOrganizationTemplate(organizationId: string, template: OrganizationTemplateContent): Promise<OrganizationTemplateSummary> {
  requireOnline();
  const { data, error } = await backendClient()
    .from("organization_project_templates")
    .insert({ organization_id: organizationId, name: template.name, description: template.description || null, template })
    .select(TEMPLATE_COLUMNS);
  if (error) throw standardsError(error);
  const row = firstRow(data);
  if (!row) throw new CloudError(translate("Errore imprevisto."), "server");
  return templateOf(row);
}

export async function deleteOrganizationTemplate(id: string): Promise<void> {
  requireOnline();
  const { data, error } = await backendClient().from("organization_project_templates").delete().eq("id", id).select("id");
  if (error) throw standardsError(error);
  if (!firstRow(data)) throw new CloudError(translate("Non hai i permessi per eliminare questo modello (o non esiste più)."), "rls");
}

/** One organisation template, checked like a file; its `id` is the server's. */
export async function loadOrganizationTemplate(id: string): Promise<ProjectTemplate> {
  requireOnline();
  const { data, error } = await backendClient().from("organization_project_templates").select("id, template").eq("id", id).maybeSingle();
  if (error) throw standardsError(error);
  if (!isRecord(data)) throw new CloudError(translate("Modello non trovato o non più accessibile."), "not_found");
  return { ...checkProjectTemplate(data.template), id: text(data.id) || id };
}
