// The user's role on a cloud project and what it allows, from ownership and memberships. The
// backend's row security decides for real; the page uses this to offer only what will be allowed.

export type AccessRole = "owner" | "org-admin" | "editor" | "viewer" | "technician";

export interface AccessFlags {
  canEdit: boolean;
  canManage: boolean;
  canDelete: boolean;
  canPropose: boolean;
}

export interface ProjectAccess extends AccessFlags {
  accessRole: AccessRole;
}

/** The user's memberships: organisation id → role there, project id → role there. */
export interface Memberships {
  organizations: ReadonlyMap<string, string>;
  projects: ReadonlyMap<string, string>;
}

export interface ProjectOwnership {
  id: string;
  ownerId: string | null;
  organizationId: string | null;
}

const MEMBER_ROLES: ReadonlySet<string> = new Set(["editor", "viewer", "technician"]);

export function accessRole(project: ProjectOwnership, userId: string, memberships: Memberships): AccessRole {
  if (project.ownerId === userId) return "owner";
  const orgRole = project.organizationId === null ? undefined : memberships.organizations.get(project.organizationId);
  if (orgRole === "owner" || orgRole === "admin") return "org-admin";
  const projectRole = memberships.projects.get(project.id);
  if (projectRole !== undefined && MEMBER_ROLES.has(projectRole)) return projectRole as AccessRole;
  return "viewer";
}

export function accessFlags(role: AccessRole): AccessFlags {
  const manager = role === "owner" || role === "org-admin";
  return { canEdit: manager || role === "editor", canManage: manager, canDelete: manager, canPropose: role === "technician" };
}

export function projectAccess(role: AccessRole): ProjectAccess {
  return { accessRole: role, ...accessFlags(role) };
}

export function membershipsFrom(
  organizationRows: readonly { organization_id?: unknown; role?: unknown }[],
  projectRows: readonly { project_id?: unknown; role?: unknown }[],
): Memberships {
  const organizations = new Map<string, string>();
  for (const row of organizationRows) {
    if (typeof row.organization_id === "string" && typeof row.role === "string") organizations.set(row.organization_id, row.role);
  }
  const projects = new Map<string, string>();
  for (const row of projectRows) {
    if (typeof row.project_id === "string" && typeof row.role === "string") projects.set(row.project_id, row.role);
  }
  return { organizations, projects };
}
