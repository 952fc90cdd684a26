// The open project's link to its cloud project, read from its local entry once it opens.
import { useEffect, useState } from "react";
import { getProjectMeta } from "../../storage/projectStore";

export interface CloudLink {
  cloudProjectId: string;
  organizationId: string | null;
  ownerId: string | null;
  clientId: string | null;
}

/** Undefined while the entry is read; null for a project that is not in the cloud. */
export function useCloudLink(projectId: string): CloudLink | null | undefined {
  const [link, setLink] = useState<{ projectId: string; link: CloudLink | null } | null>(null);
  useEffect(() => {
    let current = true;
    getProjectMeta(projectId).then(
      (meta) => {
        if (!current) return;
        const cloudProjectId = meta?.cloudProjectId;
        setLink({
          projectId,
          link: cloudProjectId
            ? { cloudProjectId, organizationId: meta.cloudOrganizationId ?? null, ownerId: meta.cloudOwnerId ?? null, clientId: meta.cloudClientId ?? null }
            : null,
        });
      },
      () => {
        if (current) setLink({ projectId, link: null });
      },
    );
    return () => {
      current = false;
    };
  }, [projectId]);
  return link?.projectId === projectId ? link.link : undefined;
}
