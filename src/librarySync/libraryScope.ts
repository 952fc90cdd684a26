// Which library scope an open project works in: its organisation's library when its cloud copy
// belongs to one, else the personal library of the cloud copy's owner, else the user's own.
export interface ProjectScopeFacts {
  cloudOrganizationId?: string | null;
  cloudOwnerId?: string | null;
}

export function projectLibraryScope(meta: ProjectScopeFacts, userId: string | null): string | null {
  if (meta.cloudOrganizationId) return `org:${meta.cloudOrganizationId}`;
  const owner = meta.cloudOwnerId || userId;
  return owner ? `acct:${owner}` : null;
}
