// The history view until the full history page: the lifecycle panel above the revisions tab.
import { LifecyclePanel } from "./governanceUi";
import { RevisionsTab } from "./RevisionsTab";
import { useCloudLink } from "./useCloudLink";

export function HistoryView({ projectId }: { projectId: string }) {
  const cloudProjectId = useCloudLink(projectId);
  return (
    <div className="history-view" data-role="history-view">
      <LifecyclePanel projectId={projectId} cloudProjectId={cloudProjectId} />
      <RevisionsTab projectId={projectId} cloudProjectId={cloudProjectId} />
    </div>
  );
}
