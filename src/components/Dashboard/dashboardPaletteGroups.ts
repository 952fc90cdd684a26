// The dashboard palette's rows: local and cloud projects, organisations, clients and the sections,
// matched by name. Loading and opening are the dashboard's; this only ranks and groups.
import { markForTranslation, translate } from "../../i18n";
import type { Client } from "../../organizations/clients";
import { organizationRoleLabel } from "../../organizations/roles";
import type { ProjectMeta } from "../../storage/projectStore";
import type { PaletteGroup, PaletteItem } from "../CommandPalette/paletteModel";
import type { CloudRow, DashboardSection } from "./dashboardRules";

export const LOCAL_PROJECTS_LIMIT = 30;
export const CLOUD_PROJECTS_LIMIT = 30;
export const CLIENTS_LIMIT = 20;

/** 0 equal, 1 starts with, 2 contains (texts lower-cased); null when none matches. */
export function nameRank(texts: readonly (string | null | undefined)[], query: string): 0 | 1 | 2 | null {
  let best: 0 | 1 | 2 | null = null;
  for (const text of texts) {
    if (typeof text !== "string") continue;
    const lower = text.toLowerCase();
    const rank = lower === query ? 0 : lower.startsWith(query) ? 1 : lower.includes(query) ? 2 : null;
    if (rank !== null && (best === null || rank < best)) best = rank;
  }
  return best;
}

/** The items that match, by rank, each rank in input order. */
export function rankByName<T>(items: readonly T[], texts: (item: T) => readonly (string | null | undefined)[], query: string): T[] {
  const lower = query.toLowerCase();
  const ranked: { item: T; rank: number; order: number }[] = [];
  items.forEach((item, order) => {
    const rank = nameRank(texts(item), lower);
    if (rank !== null) ranked.push({ item, rank, order });
  });
  return ranked.sort((a, b) => a.rank - b.rank || a.order - b.order).map((entry) => entry.item);
}

export interface PaletteOrganization {
  id: string;
  name: string;
  myRole: string | null;
}

export interface PaletteClient {
  id: string;
  displayName: string;
  legalName: string | null;
  organizationName: string;
}

export type ClientsState = { status: "loading" } | { status: "ready"; clients: readonly PaletteClient[] } | { status: "unavailable" };

/** The clients of every organisation, archived ones left out; unavailable when any load fails. */
export async function loadOrganizationClients(
  organizations: readonly PaletteOrganization[],
  listClients: (organizationId: string) => Promise<readonly Client[]>,
): Promise<ClientsState> {
  try {
    const lists = await Promise.all(
      organizations.map(async (organization) =>
        (await listClients(organization.id))
          .filter((client) => !client.archivedAt)
          .map<PaletteClient>((client) => ({ id: client.id, displayName: client.displayName, legalName: client.legalName, organizationName: organization.name })),
      ),
    );
    return { status: "ready", clients: lists.flat() };
  } catch {
    return { status: "unavailable" };
  }
}

export const PALETTE_SECTIONS: readonly { id: DashboardSection; label: string }[] = [
  { id: "projects", label: markForTranslation("Progetti") },
  { id: "library", label: markForTranslation("Libreria dispositivi") },
  { id: "organizations", label: markForTranslation("Organizzazione") },
  { id: "clients", label: markForTranslation("Clienti") },
  { id: "preferences", label: markForTranslation("Preferenze") },
  { id: "profile", label: markForTranslation("Profilo") },
  { id: "updates", label: markForTranslation("Aggiornamenti") },
  { id: "support", label: markForTranslation("Supporto") },
  { id: "about", label: markForTranslation("Informazioni") },
];

export interface DashboardPaletteActions {
  openLocal(projectId: string): void;
  downloadCloud(row: CloudRow): void;
  goToSection(section: DashboardSection): void;
  toggleFavoriteProject(projectId: string): void;
}

export interface DashboardPaletteInput {
  query: string;
  localProjects: readonly ProjectMeta[];
  /** Cloud projects without a local copy linked for the user. */
  cloudProjects: readonly CloudRow[];
  organizations: readonly PaletteOrganization[];
  clients: ClientsState;
  favoriteProjects: readonly string[];
  recentProjects: readonly { id: string }[];
  allowedSections: ReadonlySet<string>;
  /** The caller's groups, shown last ("Chiedi a Zunta"). */
  extraGroups?: readonly PaletteGroup[];
  actions: DashboardPaletteActions;
}

function localItem(prefix: string, meta: ProjectMeta, input: DashboardPaletteInput, favorites: ReadonlySet<string>): PaletteItem {
  return {
    key: `${prefix}:${meta.id}`,
    title: meta.name,
    subtitle: meta.cloudProjectId ? translate("Locale · collegato al cloud") : translate("Locale"),
    actions: [{ label: translate("Apri"), run: () => input.actions.openLocal(meta.id) }],
    favorite: { on: favorites.has(meta.id), toggle: () => input.actions.toggleFavoriteProject(meta.id) },
  };
}

function sectionsGroup(input: DashboardPaletteInput): PaletteGroup {
  const items = PALETTE_SECTIONS.filter((section) => input.allowedSections.has(section.id))
    // i18n-marked: the labels of PALETTE_SECTIONS
    .map((section) => ({ id: section.id, label: translate(section.label) }))
    .filter((section) => input.query === "" || section.label.toLowerCase().includes(input.query.toLowerCase()))
    .map<PaletteItem>((section) => ({ key: `section:${section.id}`, title: section.label, actions: [{ label: translate("Apri"), run: () => input.actions.goToSection(section.id) }] }));
  return { key: "sections", label: translate("Vai a"), items };
}

export function dashboardPaletteGroups(input: DashboardPaletteInput): PaletteGroup[] {
  const { query, actions } = input;
  const favorites = new Set(input.favoriteProjects);
  const extra = input.extraGroups ?? [];
  if (query === "") {
    const byId = new Map(input.localProjects.map((meta) => [meta.id, meta]));
    const existing = (ids: readonly string[]) => ids.map((id) => byId.get(id)).filter((meta) => meta !== undefined);
    return [
      { key: "favorites", label: translate("Preferiti"), items: existing(input.favoriteProjects).map((meta) => localItem("favorite", meta, input, favorites)) },
      { key: "recents", label: translate("Recenti"), items: existing(input.recentProjects.map((entry) => entry.id)).map((meta) => localItem("recent", meta, input, favorites)) },
      sectionsGroup(input),
      ...extra,
    ];
  }
  const groups: PaletteGroup[] = [
    {
      key: "local",
      label: translate("Progetti su questo dispositivo"),
      items: rankByName(input.localProjects, (meta) => [meta.name], query)
        .slice(0, LOCAL_PROJECTS_LIMIT)
        .map((meta) => localItem("local", meta, input, favorites)),
    },
    {
      key: "cloud",
      label: translate("Progetti cloud"),
      note: translate("scaricati come copia locale all’apertura"),
      items: rankByName(input.cloudProjects, (row) => [row.name, row.organizationName], query)
        .slice(0, CLOUD_PROJECTS_LIMIT)
        .map<PaletteItem>((row) => ({
          key: `cloud:${row.id}`,
          title: row.name,
          subtitle: row.organizationName ?? translate("Personale"),
          actions: [{ label: translate("Scarica e apri"), run: () => actions.downloadCloud(row) }],
        })),
    },
    {
      key: "organizations",
      label: translate("Organizzazioni"),
      items: rankByName(input.organizations, (organization) => [organization.name], query).map<PaletteItem>((organization) => ({
        key: `organization:${organization.id}`,
        title: organization.name,
        ...(organization.myRole ? { subtitle: organizationRoleLabel(organization.myRole) } : {}),
        actions: [{ label: translate("Apri"), run: () => actions.goToSection("organizations") }],
      })),
    },
  ];
  // No organisation, no clients group; the note alone when they could not be loaded.
  if (input.organizations.length > 0) {
    if (input.clients.status === "unavailable") {
      groups.push({ key: "clients", label: translate("Clienti"), note: translate("non disponibili (offline o errore di rete)"), items: [] });
    } else if (input.clients.status === "ready") {
      groups.push({
        key: "clients",
        label: translate("Clienti"),
        items: rankByName(input.clients.clients, (client) => [client.displayName, client.legalName], query)
          .slice(0, CLIENTS_LIMIT)
          .map<PaletteItem>((client) => ({
            key: `client:${client.id}`,
            title: client.displayName,
            subtitle: client.organizationName,
            actions: [{ label: translate("Apri"), run: () => actions.goToSection("clients") }],
          })),
      });
    }
  }
  // The cloud note explains rows; without any it would stand alone under every query.
  if (groups[1]!.items.length === 0) delete groups[1]!.note;
  return [...groups, sectionsGroup(input), ...extra];
}
