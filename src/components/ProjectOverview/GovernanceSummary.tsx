// The project's stage, what is still open at a late stage, its last revision and last recorded
// change, beside who has access to it.
import { formatAuditTime } from "../../audit/events";
import { lifecycleStageLabel } from "../../audit/lifecycle";
import { translate, translatePlural } from "../../i18n";
import { isRecord } from "../../model/records";
import { revisionLabel } from "../../project/reducers/governance";
import { useProject } from "../../provider/ProjectProvider";
import { isLateStage, latestAuditEvent, latestRevision } from "../../utils/projectOverview";
import { LifecyclePanel } from "../History/governanceUi";
import { CollaboratorsPanel } from "./CollaboratorsPanel";
import type { CloudLink } from "./useCloudLink";

export interface GovernanceSummaryProps {
  projectId: string;
  link: CloudLink | null;
  openIssues: number;
  onOpenHistory(): void;
}

/** "Fase {stage} con {n} segnalazioni ancora aperte.", only at a late stage with open issues. */
export function openIssuesLine(state: unknown, openIssues: number): string | null {
  if (!isLateStage(state) || openIssues <= 0) return null;
  return translatePlural(openIssues, "Fase {0} con {n} segnalazione ancora aperta.", "Fase {0} con {n} segnalazioni ancora aperte.", [lifecycleStageLabel(state)]);
}

export function GovernanceSummary({ projectId, link, openIssues, onOpenHistory }: GovernanceSummaryProps) {
  const project = useProject();
  const revision = latestRevision(project.revisions);
  const event = latestAuditEvent(project.auditEvents);
  const issuesLine = openIssuesLine(project.lifecycle.state, openIssues);
  const revisionText = revision ? [revisionLabel(revision), formatAuditTime(typeof revision.createdAt === "string" ? revision.createdAt : null)].join(" · ") : translate("nessuna");
  const eventText = event
    ? [event.summary, isRecord(event.actor) && typeof event.actor.name === "string" ? event.actor.name : "—", formatAuditTime(typeof event.lastAt === "string" && event.lastAt !== "" ? event.lastAt : typeof event.at === "string" ? event.at : null)].join(" · ")
    : translate("nessuna");
  return (
    <section className="overview-card overview-governance" data-role="governance-summary">
      <div className="overview-governance-main">
        <LifecyclePanel projectId={projectId} cloudProjectId={link?.cloudProjectId ?? null} compact />
        {issuesLine && (
          <p className="overview-warn" data-role="open-issues-line">
            {issuesLine}
          </p>
        )}
        <p>
          {translate("Ultima revisione:")} <span data-role="last-revision">{revisionText}</span>
        </p>
        <p>
          {translate("Ultima modifica registrata:")} <span data-role="last-audit-event">{eventText}</span>
        </p>
        <button type="button" className="overview-link" onClick={onOpenHistory}>
          {translate("Apri Cronologia →")}
        </button>
      </div>
      <div className="overview-governance-access">
        <CollaboratorsPanel link={link} />
      </div>
    </section>
  );
}
