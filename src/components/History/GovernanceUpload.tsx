// Mounts the governance upload queue for the open project (the workspace renders it once).
import { currentActor } from "../../audit/actor";
import { useProject } from "../../provider/ProjectProvider";
import { useGovernanceUpload } from "../../sync/useGovernanceUpload";
import { useCloudLink } from "./useCloudLink";

export function GovernanceUpload({ projectId }: { projectId: string }) {
  const project = useProject();
  const cloudProjectId = useCloudLink(projectId);
  const actor = currentActor();
  useGovernanceUpload(projectId, cloudProjectId, actor.kind === "user" ? actor.id : null, project.can("edit"), project.revisions, project.auditEvents, project.adoptRevisionNumbers);
  return null;
}
