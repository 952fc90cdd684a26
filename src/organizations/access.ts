// Who may be added to a project's sharing, and the audit records of what the sharing dialog changed.
import { translate } from "../i18n";
import { projectMemberRoleLabel, type ListedMember } from "./roles";

/** An audit record to be appended to the project's log (the project's `recordProjectAuditEvent` takes it). */
export interface AccessChangeDraft {
  type: "collaborator_role_changed";
  domain: "project";
  target: { type: "member"; id: string; label: string };
  summary: string;
  meta: { before: string | null; after: string | null };
}

const byEmail = (a: ListedMember, b: ListedMember) => (a.email < b.email ? -1 : a.email > b.email ? 1 : 0);

/** The organisation's members who are neither the project's owner nor already its members, by e-mail. */
export function sharingCandidates(
  organizationMembers: readonly ListedMember[],
  projectMembers: readonly ListedMember[],
  ownerId: string | null,
): ListedMember[] {
  const shared = new Set(projectMembers.map((member) => member.userId));
  return organizationMembers.filter((member) => member.userId !== ownerId && !shared.has(member.userId)).sort(byEmail);
}

function draft(member: ListedMember, summary: string, before: string | null, after: string | null): AccessChangeDraft {
  return { type: "collaborator_role_changed", domain: "project", target: { type: "member", id: member.userId, label: member.email }, summary, meta: { before, after } };
}

/**
 * One record per difference between the members before and after: new and changed members first,
 * in the new list's order, then the removed ones.
 */
export function accessChangeDrafts(before: readonly ListedMember[], after: readonly ListedMember[]): AccessChangeDraft[] {
  const earlier = new Map(before.map((member) => [member.userId, member]));
  const later = new Set(after.map((member) => member.userId));
  const drafts: AccessChangeDraft[] = [];
  for (const member of after) {
    const was = earlier.get(member.userId);
    if (!was) {
      drafts.push(draft(member, translate("Accesso concesso a {0}: {1}", [member.email, projectMemberRoleLabel(member.role)]), null, member.role));
    } else if (was.role !== member.role) {
      const summary = `${member.email}: ${projectMemberRoleLabel(was.role)} → ${projectMemberRoleLabel(member.role)}`;
      drafts.push(draft(member, summary, was.role, member.role));
    }
  }
  for (const member of before) {
    if (!later.has(member.userId)) drafts.push(draft(member, translate("Accesso rimosso per {0}", [member.email]), member.role, null));
  }
  return drafts;
}
