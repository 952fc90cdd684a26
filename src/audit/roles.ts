// Project roles and what each may do. A project that is not in the cloud is edited as its owner.
// Deny by default: an unknown role or permission allows nothing.
import { markForTranslation, translate } from "../i18n";

export const PERMISSIONS = ["edit", "lifecycle.change", "revision.create", "revision.restore", "members.manage", "project.manage"] as const;
export type Permission = (typeof PERMISSIONS)[number];

export const ROLES = ["owner", "org-admin", "editor", "technician", "viewer"] as const;
export type ProjectRole = (typeof ROLES)[number];

export const LOCAL_PROJECT_ROLE: ProjectRole = "owner";

const ROLE_PERMISSIONS: Readonly<Record<ProjectRole, readonly Permission[]>> = {
  owner: PERMISSIONS,
  "org-admin": PERMISSIONS,
  editor: ["edit", "revision.create"],
  technician: [],
  viewer: [],
};

const ROLE_LABELS: Readonly<Record<ProjectRole, string>> = {
  owner: markForTranslation("Proprietario"),
  "org-admin": markForTranslation("Amministratore organizzazione"),
  editor: markForTranslation("Editor"),
  technician: markForTranslation("Tecnico (proposte)"),
  viewer: markForTranslation("Visualizzatore"),
};

export function isProjectRole(value: unknown): value is ProjectRole {
  return typeof value === "string" && Object.hasOwn(ROLE_PERMISSIONS, value);
}

export function hasPermission(role: unknown, permission: Permission): boolean {
  return isProjectRole(role) && ROLE_PERMISSIONS[role].includes(permission);
}

/** A technician proposes changes instead of making them. */
export function canProposeChanges(role: unknown): boolean {
  return role === "technician";
}

/** The role's label in the interface language; an unknown role shows as stored. */
export function roleLabel(role: string): string {
  // i18n-marked: the labels of ROLE_LABELS
  return isProjectRole(role) ? translate(ROLE_LABELS[role]) : role;
}
