// The dashboard's decisions, apart from its views: which sections a build has, the menu's collapse
// flag, whose a local copy of a cloud project is, the roles to write into local copies, when
// opening asks about a newer cloud version, when a local copy is kept before the cloud replaces it,
// and the cloud status shown for a local project.
import { markForTranslation } from "../../i18n";
import type { AnyRecord } from "../../model/records";
import type { ProjectMeta } from "../../storage/projectStore";
import { linkBelongsTo } from "../../sync/cloudSession";
import { holdsWhatTheCloudLacks } from "../../sync/syncEngine";

export type DashboardSection = "projects" | "library" | "organizations" | "clients" | "profile" | "preferences" | "support" | "updates" | "about";

export interface MenuSection {
  id: DashboardSection;
  /** Marked for translation. */
  label: string;
  icon: string;
}

export interface MenuGroup {
  /** Marked for translation; null for the group without a title. */
  label: string | null;
  sections: readonly MenuSection[];
}

export const MENU_GROUPS: readonly MenuGroup[] = [
  { label: null, sections: [{ id: "projects", label: markForTranslation("Progetti"), icon: "dashboard" }] },
  {
    label: markForTranslation("RISORSE"),
    sections: [
      { id: "library", label: markForTranslation("Libreria dispositivi"), icon: "box" },
      { id: "organizations", label: markForTranslation("Organizzazione"), icon: "users" },
      { id: "clients", label: markForTranslation("Clienti"), icon: "building" },
    ],
  },
  {
    label: markForTranslation("AIUTO"),
    sections: [
      { id: "support", label: markForTranslation("Supporto"), icon: "info" },
      { id: "updates", label: markForTranslation("Aggiornamenti"), icon: "download" },
    ],
  },
];

/** Reached from the account menu only. */
export const ACCOUNT_MENU_SECTIONS: readonly DashboardSection[] = ["profile", "preferences", "about"];

const ALL_SECTIONS: ReadonlySet<string> = new Set<string>([...MENU_GROUPS.flatMap((group) => group.sections.map((section) => section.id)), ...ACCOUNT_MENU_SECTIONS]);

export interface BuildKind {
  desktop: boolean;
  store: boolean;
}

/** Every section is allowed except the updates outside a desktop build that updates itself. */
export function isSectionAllowed(id: string, build: BuildKind): id is DashboardSection {
  if (!ALL_SECTIONS.has(id)) return false;
  return id !== "updates" || (build.desktop && !build.store);
}

/** An unknown or refused section shows the projects. */
export const allowedSection = (id: string, build: BuildKind): DashboardSection => (isSectionAllowed(id, build) ? id : "projects");

export const allowedSections = (build: BuildKind): ReadonlySet<string> => new Set([...ALL_SECTIONS].filter((id) => isSectionAllowed(id, build)));

// ---- The menu's collapse flag ----

export const NAV_COLLAPSED_KEY = "zunta-dashboard-nav-collapsed";
export const NARROW_SCREEN_QUERY = "(max-width: 1180px)";

/** On a narrow screen the menu starts collapsed whatever is stored; elsewhere the stored flag holds. */
export function initialMenuCollapsed(stored: string | null, narrow: boolean): boolean {
  return narrow || stored === "1";
}

/** The value to store after a toggle, or null: a toggle on a narrow screen lasts until the size changes. */
export function storedMenuCollapsed(collapsed: boolean, narrow: boolean): string | null {
  return narrow ? null : collapsed ? "1" : "0";
}

// ---- Local copies of cloud projects ----

/** What the dashboard knows of a cloud project (the cloud list's row). */
export interface CloudRow {
  id: string;
  name: string;
  updatedAt: string;
  ownerId: string;
  organizationId: string | null;
  organizationName: string | null;
  clientId: string | null;
  clientName: string | null;
  accessRole: string;
  cloudRevision: number;
  canDelete: boolean;
}

/** The copy is linked for this user: its linker is the user, or, without a linker, its cloud owner. */
export const isLinkedFor = (meta: ProjectMeta, userId: string | null): boolean => linkBelongsTo(meta, userId);

export interface RoleChange {
  projectId: string;
  role: string;
}

/** Linked copies whose cloud role changed since it was written into the entry. */
export function roleChanges(metas: readonly ProjectMeta[], cloudById: ReadonlyMap<string, CloudRow>, userId: string | null): RoleChange[] {
  const changes: RoleChange[] = [];
  for (const meta of metas) {
    if (!isLinkedFor(meta, userId) || !meta.cloudProjectId) continue;
    const row = cloudById.get(meta.cloudProjectId);
    if (row && row.accessRole !== meta.cloudAccessRole) changes.push({ projectId: meta.id, role: row.accessRole });
  }
  return changes;
}

/**
 * Writes the changed roles one by one; a failed write is skipped. Answers whether any write
 * succeeded, which is when the local list must be read again (once).
 */
export async function alignRoles(changes: readonly RoleChange[], write: (projectId: string, role: string) => Promise<void>): Promise<boolean> {
  let written = false;
  for (const change of changes) {
    try {
      await write(change.projectId, change.role);
      written = true;
    } catch {
      // Left as it was: the next reload tries again.
    }
  }
  return written;
}

/**
 * The cloud row whose newer revision opening this copy should ask about, or null to open at once
 * (not linked for the user, or the cloud list not loaded yet).
 */
export function newerCloudVersion(meta: ProjectMeta, cloudById: ReadonlyMap<string, CloudRow> | null, userId: string | null): CloudRow | null {
  if (!cloudById || !isLinkedFor(meta, userId) || !meta.cloudProjectId) return null;
  const row = cloudById.get(meta.cloudProjectId);
  if (!row) return null;
  return row.cloudRevision > (meta.cloudRevision ?? 0) ? row : null;
}

/**
 * Local changes not uploaded yet: the entry's `cloudDirty` when it has the field, else an edit
 * after the last cloud save (entries from before the flag).
 */
export function hasUnsentLocalChanges(meta: ProjectMeta): boolean {
  if (typeof meta.cloudDirty === "boolean") return meta.cloudDirty;
  return meta.updatedAt > (meta.cloudSavedAt ?? 0);
}

/** Before the cloud document replaces the local one: keep the local one when it holds something the cloud lacks. */
export function keepsLocalRecoveryCopy(meta: ProjectMeta, local: AnyRecord | null, cloud: AnyRecord): boolean {
  if (!local) return false;
  return hasUnsentLocalChanges(meta) || holdsWhatTheCloudLacks(local, cloud);
}

// ---- The cloud status of a local row ----

export type CloudStatus = "error" | "saving" | "local-only" | "cloud-missing" | "cloud-newer" | "read-only" | "local-dirty" | "synced";

export const CLOUD_STATUS_LABELS: Readonly<Record<CloudStatus, string>> = {
  error: markForTranslation("Errore cloud"),
  saving: markForTranslation("Salvataggio…"),
  "local-only": markForTranslation("Solo locale"),
  "cloud-missing": markForTranslation("Collegamento cloud non trovato"),
  "cloud-newer": markForTranslation("Cloud più recente"),
  "read-only": markForTranslation("Cloud — sola lettura"),
  "local-dirty": markForTranslation("Modifiche locali non salvate"),
  synced: markForTranslation("Cloud aggiornato"),
};

export interface CloudStatusInput {
  userId: string | null;
  /** Null while the cloud list is not loaded. */
  cloudById: ReadonlyMap<string, CloudRow> | null;
  busy: boolean;
  error: boolean;
}

/** The first status that applies; null when the cloud list is not loaded and the copy is linked. */
export function cloudStatus(meta: ProjectMeta, input: CloudStatusInput): CloudStatus | null {
  if (input.error) return "error";
  if (input.busy) return "saving";
  if (!isLinkedFor(meta, input.userId) || !meta.cloudProjectId) return "local-only";
  if (!input.cloudById) return null;
  const row = input.cloudById.get(meta.cloudProjectId);
  if (!row) return "cloud-missing";
  const newer = row.cloudRevision > (meta.cloudRevision ?? 0);
  if (meta.cloudAccessRole === "viewer") return newer ? "cloud-newer" : "read-only";
  if (hasUnsentLocalChanges(meta)) return "local-dirty";
  return newer ? "cloud-newer" : "synced";
}

export const ROLE_LABELS: Readonly<Record<string, string>> = {
  owner: markForTranslation("Proprietario"),
  "org-admin": markForTranslation("Amministratore"),
  editor: markForTranslation("Editor"),
  viewer: markForTranslation("Visualizzatore"),
  technician: markForTranslation("Tecnico"),
};

/** The local rows: favourites first, each group in the given order. */
export function orderWithFavorites<T extends { id: string }>(rows: readonly T[], favorites: readonly string[]): T[] {
  const starred = new Set(favorites);
  return [...rows.filter((row) => starred.has(row.id)), ...rows.filter((row) => !starred.has(row.id))];
}

/** Cloud rows without a local copy linked for the user. */
export function cloudRowsWithoutLocalCopy(rows: readonly CloudRow[], metas: readonly ProjectMeta[], userId: string | null): CloudRow[] {
  const linked = new Set(metas.filter((meta) => isLinkedFor(meta, userId)).map((meta) => meta.cloudProjectId));
  return rows.filter((row) => !linked.has(row.id));
}
