// An organisation's clients: table calls of the hosted backend. A write sends only the writable
// fields it was given, each under its column; every write asks for its row back, and none is the
// not-found refusal (row security answers a refused write with success and no rows).
import { translate } from "../i18n";
import { isList } from "../model/lists";
import { isRecord, type AnyRecord } from "../model/records";
import { compareClients, type Client } from "../organizations/clients";
import { backendClient, firstRow } from "./backendClient";
import { CloudError, toCloudError } from "./cloudError";

export type { Client };

/** Every field of a client: the page's name and its column. */
export const CLIENT_FIELDS = [
  ["id", "id"],
  ["organizationId", "organization_id"],
  ["displayName", "display_name"],
  ["legalName", "legal_name"],
  ["logoAssetId", "logo_asset_id"],
  ["vatNumber", "vat_number"],
  ["taxCode", "tax_code"],
  ["addressLine1", "address_line1"],
  ["addressLine2", "address_line2"],
  ["postalCode", "postal_code"],
  ["city", "city"],
  ["provinceOrRegion", "province_or_region"],
  ["country", "country"],
  ["email", "email"],
  ["phone", "phone"],
  ["website", "website"],
  ["contactName", "contact_name"],
  ["contactEmail", "contact_email"],
  ["contactPhone", "contact_phone"],
  ["notes", "notes"],
  ["archivedAt", "archived_at"],
  ["createdBy", "created_by"],
  ["createdAt", "created_at"],
  ["updatedAt", "updated_at"],
] as const satisfies readonly (readonly [keyof Client, string])[];

const READ_ONLY_FIELDS: ReadonlySet<keyof Client> = new Set(["id", "organizationId", "createdBy", "createdAt", "updatedAt"]);

export type ClientFields = Partial<Omit<Client, "id" | "organizationId" | "createdBy" | "createdAt" | "updatedAt">>;

const COLUMNS = CLIENT_FIELDS.map(([, column]) => column).join(", ");

export function clientFromRow(row: AnyRecord): Client {
  const client: Partial<Record<keyof Client, string | null>> = Object.fromEntries(
    CLIENT_FIELDS.map(([field, column]) => {
      const value = row[column];
      return [field, typeof value === "string" ? value : null];
    }),
  );
  return {
    ...client,
    id: client.id ?? "",
    organizationId: client.organizationId ?? "",
    displayName: client.displayName ?? "",
    createdAt: client.createdAt ?? "",
    updatedAt: client.updatedAt ?? "",
  } as Client;
}

/** The columns of a write: only writable fields that are present, each under its column. */
export function clientColumns(fields: ClientFields): AnyRecord {
  const columns: AnyRecord = {};
  for (const [field, column] of CLIENT_FIELDS) {
    if (READ_ONLY_FIELDS.has(field)) continue;
    const value = (fields as Partial<Client>)[field];
    if (value !== undefined) columns[column] = value;
  }
  return columns;
}

const clientNotFound = () => new CloudError(translate("Cliente non trovato (o non hai i permessi)."), "not_found");

export async function listClients(organizationId: string): Promise<Client[]> {
  const { data, error } = await backendClient().from("clients").select(COLUMNS).eq("organization_id", organizationId);
  if (error) throw toCloudError(error);
  const rows: unknown = data;
  return (isList(rows) ? rows : []).filter(isRecord).map(clientFromRow).sort(compareClients);
}

export async function createClient(organizationId: string, fields: ClientFields): Promise<Client> {
  const { data, error } = await backendClient()
    .from("clients")
    .insert({ ...clientColumns(fields), organization_id: organizationId })
    .select(COLUMNS);
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw new CloudError(translate("Errore imprevisto."), "server");
  return clientFromRow(row);
}

export async function updateClient(id: string, fields: ClientFields): Promise<Client> {
  const { data, error } = await backendClient().from("clients").update(clientColumns(fields)).eq("id", id).select(COLUMNS);
  if (error) throw toCloudError(error);
  const row = firstRow(data);
  if (!row) throw clientNotFound();
  return clientFromRow(row);
}

export function archiveClient(id: string): Promise<Client> {
  return updateClient(id, { archivedAt: new Date().toISOString() });
}

export function unarchiveClient(id: string): Promise<Client> {
  return updateClient(id, { archivedAt: null });
}
