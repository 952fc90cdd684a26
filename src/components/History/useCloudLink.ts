// The cloud project the open project is linked to, while its sync session runs.
import { getSessionLocalId } from "../../provider/syncState";
import { useSyncStatus } from "../../sync/useSyncStatus";

export function useCloudLink(projectId: string): string | null {
  const sync = useSyncStatus();
  return getSessionLocalId() === projectId ? sync.cloudProjectId : null;
}
