// The roles of an organisation's members and of a project's individual members, with their labels.
import { markForTranslation, translate } from "../i18n";

export const ORGANIZATION_ROLES = ["owner", "admin", "member"] as const;
export type OrganizationRole = (typeof ORGANIZATION_ROLES)[number];

export const PROJECT_MEMBER_ROLES = ["editor", "viewer", "technician"] as const;
export type ProjectMemberRole = (typeof PROJECT_MEMBER_ROLES)[number];

/** A member as the listing procedures answer it. */
export interface ListedMember {
  userId: string;
  email: string;
  role: string;
  createdAt: string;
}

const ORGANIZATION_ROLE_LABELS: Readonly<Record<OrganizationRole, string>> = {
  owner: markForTranslation("Proprietario"),
  admin: markForTranslation("Amministratore"),
  member: markForTranslation("Membro"),
};

const PROJECT_MEMBER_ROLE_LABELS: Readonly<Record<ProjectMemberRole, string>> = {
  editor: markForTranslation("Editor"),
  viewer: markForTranslation("Visualizzatore"),
  technician: markForTranslation("Tecnico"),
};

export function isOrganizationRole(value: unknown): value is OrganizationRole {
  return typeof value === "string" && Object.hasOwn(ORGANIZATION_ROLE_LABELS, value);
}

export function isProjectMemberRole(value: unknown): value is ProjectMemberRole {
  return typeof value === "string" && Object.hasOwn(PROJECT_MEMBER_ROLE_LABELS, value);
}

/** An unknown role shows as stored. */
export function organizationRoleLabel(role: string): string {
  // i18n-marked: the labels of ORGANIZATION_ROLE_LABELS
  return isOrganizationRole(role) ? translate(ORGANIZATION_ROLE_LABELS[role]) : role;
}

export function projectMemberRoleLabel(role: string): string {
  // i18n-marked: the labels of PROJECT_MEMBER_ROLE_LABELS
  return isProjectMemberRole(role) ? translate(PROJECT_MEMBER_ROLE_LABELS[role]) : role;
}

/** Owners and admins manage an organisation; members read it. */
export function managesOrganization(role: string | null | undefined): boolean {
  return role === "owner" || role === "admin";
}

/** The name a new organisation gets: the trimmed text, or the default for an empty one. */
export function newOrganizationName(text: string): string {
  const name = text.trim();
  return name !== "" ? name : translate("Organizzazione senza nome");
}
