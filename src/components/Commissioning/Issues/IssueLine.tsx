// One issue in a list: number and title, priority and links, the status dot and, for an unresolved
// critical issue, the blocking dot.
import { translate } from "../../../i18n";
import { storedText, type IssueRecord } from "../../../model/records";
import { resolveLinkTarget, type LinkTargets } from "../../../utils/commissioning/overview";
import { isBlockingIssue, issueLinks, issueNumberLabel } from "../../../utils/commissioning/state";
import { vocabularyEntry } from "../../../utils/commissioning/texts";
import { ISSUE_PRIORITIES, ISSUE_STATUSES } from "../../../utils/commissioning/vocabulary";
import { StatusDot } from "../Chip";

export function IssueLine({ issue, targets, onOpen }: { issue: IssueRecord; targets: LinkTargets; onOpen(): void }) {
  const status = vocabularyEntry(ISSUE_STATUSES, issue.status);
  const details = [
    issue.priority !== "normal" ? translate("Priorità {0}", [vocabularyEntry(ISSUE_PRIORITIES, issue.priority).label]) : "",
    issueLinks(issue)
      .map((link) => resolveLinkTarget(link, targets).title)
      .join(", "),
  ].filter((part) => part !== "");
  return (
    <li>
      <button type="button" className="list-row touch" data-role="issue-row" data-issue-number={String(issue.number)} onClick={onOpen}>
        <span className="list-row-main">
          <strong>
            {issueNumberLabel(issue)} {storedText(issue.title)}
          </strong>
          {details.length > 0 && <span className="muted">{details.join(" · ")}</span>}
        </span>
        <span className="list-row-side">
          <StatusDot tone={status.tone} label={status.label} />
          {isBlockingIssue(issue) && <StatusDot tone="bad" label={translate("Bloccante")} />}
        </span>
      </button>
    </li>
  );
}
