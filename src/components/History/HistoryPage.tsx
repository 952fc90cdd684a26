// The open project's history: the lifecycle panel and the tabs of the audit log and the revisions,
// and for a cloud project the server's record of saves and the cloud versions.
import { useCallback, useContext, useState } from "react";
import type { AuditEvent } from "../../audit/events";
import { auditTargetDestination, historyDestination } from "../../goTo/historyTargets";
import { translate } from "../../i18n";
import { presentProjectState } from "../../provider/ProjectProvider";
import { useOptionalAuth } from "../../providers/AuthProvider";
import type { CompareItem } from "../../revisions/compare";
import { WorkspaceNavigationContext } from "../GoTo/navigationContext";
import { ActivityTab } from "./ActivityTab";
import { AuditTab } from "./AuditTab";
import { CloudComparison } from "./CloudComparison";
import { LifecyclePanel } from "./governanceUi";
import { RevisionsTab } from "./RevisionsTab";
import { useCloudLink } from "./useCloudLink";
import { VersionsTab } from "./VersionsTab";
import "./history.css";

export type HistoryTab = "audit" | "revisions" | "activity" | "versions";

export function HistoryPage({ projectId }: { projectId: string }) {
  const cloudProjectId = useCloudLink(projectId);
  const navigation = useContext(WorkspaceNavigationContext);
  const userId = useOptionalAuth()?.user?.id ?? null;
  const [asked, setTab] = useState<HistoryTab>("audit");
  // A cloud tab of a project no longer linked falls back to the log.
  const tab = !cloudProjectId && (asked === "activity" || asked === "versions") ? "audit" : asked;

  const comparisonNavigation = useCallback(
    (item: CompareItem) => {
      const state = presentProjectState();
      const destination = navigation && state ? historyDestination(item, state) : null;
      if (!navigation || !destination) return null;
      return () => (destination.target ? navigation.reveal(destination.target, destination.view) : navigation.openView(destination.view));
    },
    [navigation],
  );

  const eventNavigation = useCallback(
    (event: AuditEvent) => {
      const state = presentProjectState();
      const destination = state ? auditTargetDestination(event.target, state) : null;
      if (!destination) return null;
      if ("tab" in destination) return () => setTab("revisions");
      if (!navigation) return null;
      return () => (destination.target ? navigation.reveal(destination.target, destination.view) : navigation.openView(destination.view));
    },
    [navigation],
  );

  const tabs: [HistoryTab, string][] = [
    ["audit", translate("Cronologia")],
    ["revisions", translate("Revisioni")],
    ...(cloudProjectId
      ? ([
          ["activity", translate("Salvataggi cloud")],
          ["versions", translate("Versioni cloud")],
        ] as [HistoryTab, string][])
      : []),
  ];

  return (
    <div className="history-view history-page" data-role="history-view">
      <header className="history-head">
        <small>{translate("Cronologia")}</small>
        <h1>{translate("Ciclo di vita, attività e revisioni")}</h1>
      </header>
      <LifecyclePanel projectId={projectId} cloudProjectId={cloudProjectId} />
      <div className="history-tabs" role="tablist">
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} data-tab={id} onClick={() => setTab(id)}>
            {label}
          </button>
        ))}
      </div>
      <div className="history-panel" role="tabpanel">
        {tab === "audit" && <AuditTab cloudProjectId={cloudProjectId} userId={userId} navigationOf={eventNavigation} />}
        {tab === "revisions" && (
          <>
            <RevisionsTab projectId={projectId} cloudProjectId={cloudProjectId} navigationOf={comparisonNavigation} />
            {cloudProjectId && <CloudComparison navigationOf={comparisonNavigation} />}
          </>
        )}
        {tab === "activity" && cloudProjectId && <ActivityTab cloudProjectId={cloudProjectId} userId={userId} />}
        {tab === "versions" && cloudProjectId && <VersionsTab cloudProjectId={cloudProjectId} userId={userId} />}
      </div>
    </div>
  );
}
