// The cloud project a local project is linked to: the running sync session's, else the stored
// meta's (read once per project). Null for a local project.
import { useEffect, useState } from "react";
import { getProjectMeta } from "../../storage/projectStore";
import { useCloudLink } from "../History/useCloudLink";
import { useOpenProjectId } from "../openProject";

export function useCloudProjectId(projectId: string | null): string | null {
  const linked = useCloudLink(projectId ?? "");
  const [stored, setStored] = useState<{ projectId: string; cloudProjectId: string | null } | null>(null);
  useEffect(() => {
    if (!projectId) return;
    let live = true;
    getProjectMeta(projectId).then(
      (meta) => {
        const id = (meta as { cloudProjectId?: unknown } | undefined)?.cloudProjectId;
        if (live) setStored({ projectId, cloudProjectId: typeof id === "string" && id !== "" ? id : null });
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [projectId]);
  if (!projectId) return null;
  return linked ?? (stored?.projectId === projectId ? stored.cloudProjectId : null);
}

/** The open workspace's cloud project, for the controls that send proposals. */
export function useOpenCloudProjectId(): string | null {
  return useCloudProjectId(useOpenProjectId());
}
