// The history view until the full history page: the lifecycle panel above the revisions tab, and
// for a linked project the comparison with its cloud copy.
import { useCallback, useContext } from "react";
import { historyDestination } from "../../goTo/historyTargets";
import { presentProjectState } from "../../provider/ProjectProvider";
import type { CompareItem } from "../../revisions/compare";
import { WorkspaceNavigationContext } from "../GoTo/navigationContext";
import { CloudComparison } from "./CloudComparison";
import { LifecyclePanel } from "./governanceUi";
import { RevisionsTab } from "./RevisionsTab";
import { useCloudLink } from "./useCloudLink";

export function HistoryView({ projectId }: { projectId: string }) {
  const cloudProjectId = useCloudLink(projectId);
  const navigation = useContext(WorkspaceNavigationContext);
  const navigationOf = useCallback(
    (item: CompareItem) => {
      const state = presentProjectState();
      const destination = navigation && state ? historyDestination(item, state) : null;
      if (!navigation || !destination) return null;
      return () => (destination.target ? navigation.reveal(destination.target, destination.view) : navigation.openView(destination.view));
    },
    [navigation],
  );
  return (
    <div className="history-view" data-role="history-view">
      <LifecyclePanel projectId={projectId} cloudProjectId={cloudProjectId} />
      <RevisionsTab projectId={projectId} cloudProjectId={cloudProjectId} navigationOf={navigationOf} />
      {cloudProjectId && <CloudComparison navigationOf={navigationOf} />}
    </div>
  );
}
