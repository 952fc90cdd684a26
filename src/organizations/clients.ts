// An organisation's clients: their order in lists and what a project's client card offers.
import { translate } from "../i18n";
import { compareNatural } from "../utils/naturalOrder";

export interface Client {
  id: string;
  organizationId: string;
  displayName: string;
  legalName: string | null;
  logoAssetId: string | null;
  vatNumber: string | null;
  taxCode: string | null;
  addressLine1: string | null;
  addressLine2: string | null;
  postalCode: string | null;
  city: string | null;
  provinceOrRegion: string | null;
  country: string | null;
  email: string | null;
  phone: string | null;
  website: string | null;
  contactName: string | null;
  contactEmail: string | null;
  contactPhone: string | null;
  notes: string | null;
  archivedAt: string | null;
  createdBy: string | null;
  createdAt: string;
  updatedAt: string;
}

/** Active clients first by name, then the archived ones by when they were archived (then by name). */
export function compareClients(a: Client, b: Client): number {
  if ((a.archivedAt === null) !== (b.archivedAt === null)) return a.archivedAt === null ? -1 : 1;
  if (a.archivedAt !== null && b.archivedAt !== null) {
    const when = (Date.parse(a.archivedAt) || 0) - (Date.parse(b.archivedAt) || 0);
    if (when !== 0) return when;
  }
  return compareNatural(a.displayName, b.displayName);
}

export interface ClientChoice {
  /** "" for no client. */
  id: string;
  label: string;
}

/**
 * What an editor chooses from on a project's client card: none, the active clients and the
 * assigned one even when archived (marked so), by name.
 */
export function clientChoices(clients: readonly Client[], assignedId: string | null): ClientChoice[] {
  const offered = clients
    .filter((client) => client.archivedAt === null || client.id === assignedId)
    .sort((a, b) => compareNatural(a.displayName, b.displayName))
    .map((client) => ({
      id: client.id,
      label: client.archivedAt === null ? client.displayName : client.displayName + translate(" (archiviato)"),
    }));
  return [{ id: "", label: translate("Non assegnato") }, ...offered];
}

/** What a reader of the project sees on the card: the client's name and whether it is archived. */
export function assignedClientLabel(clients: readonly Client[], assignedId: string | null): { name: string; archived: boolean } {
  if (assignedId === null) return { name: translate("Non assegnato"), archived: false };
  const client = clients.find((candidate) => candidate.id === assignedId);
  if (!client) return { name: translate("Cliente"), archived: false };
  return { name: client.displayName, archived: client.archivedAt !== null };
}
