// Every issue with its filters: search, status, priority and, under a zone scope, "Solo zona".
import { useMemo, useState } from "react";
import { translate } from "../../../i18n";
import type { IssueRecord } from "../../../model/records";
import { useProject } from "../../../provider/ProjectProvider";
import { filterIssues, sortIssues } from "../../../utils/commissioning/overview";
import { ISSUE_PRIORITIES, ISSUE_STATUSES } from "../../../utils/commissioning/vocabulary";
import { NO_ZONE_KEY } from "../../../utils/zones";
import { useLinkTargets } from "../useCommissioningData";
import { IssueLine } from "./IssueLine";
import { NewIssueDialog } from "./NewIssueDialog";

export interface IssueListProps {
  /** The zone scope: its row key, label and object keys; null for the whole project. */
  zone: { key: string; label: string; objectKeys: ReadonlySet<string> } | null;
  onOpen(issueId: string): void;
}

export function IssueList({ zone, onOpen }: IssueListProps) {
  const project = useProject();
  const targets = useLinkTargets();
  const [query, setQuery] = useState("");
  const [status, setStatus] = useState("unresolved");
  const [priority, setPriority] = useState("all");
  const [zoneOnly, setZoneOnly] = useState(true);
  const [creating, setCreating] = useState(false);
  const zoneKeys = zone !== null && zoneOnly ? zone.objectKeys : null;
  const issues = useMemo(
    () => sortIssues(filterIssues(project.issues, { status, priority, zoneObjectKeys: zoneKeys, query })),
    [project.issues, status, priority, zoneKeys, query],
  );
  // New issues of a zone scope are linked to the zone (never to the row of devices without one).
  const newLinks = zone !== null && zone.key !== NO_ZONE_KEY ? [{ type: "zone", id: zone.key }] : [];

  return (
    <div className="issue-list" data-role="issue-list">
      <div className="filters">
        <input type="search" value={query} placeholder={translate("Cerca #numero, titolo, assegnatario…")} aria-label={translate("Cerca")} onChange={(event) => setQuery(event.target.value)} />
        <select value={status} aria-label={translate("Stato")} onChange={(event) => setStatus(event.target.value)}>
          <option value="unresolved">{translate("Da risolvere")}</option>
          <option value="all">{translate("Tutte")}</option>
          {ISSUE_STATUSES.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of ISSUE_STATUSES */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
        <select value={priority} aria-label={translate("Priorità")} onChange={(event) => setPriority(event.target.value)}>
          <option value="all">{translate("Ogni priorità")}</option>
          {ISSUE_PRIORITIES.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {/* i18n-marked: the labels of ISSUE_PRIORITIES */}
              {translate(entry.label)}
            </option>
          ))}
        </select>
        {zone !== null && (
          <label className="check">
            <input type="checkbox" checked={zoneOnly} onChange={(event) => setZoneOnly(event.target.checked)} />
            {translate("Solo zona")} {zone.label}
          </label>
        )}
        {project.canEdit && (
          <button type="button" className="touch primary" onClick={() => setCreating(true)}>
            {translate("+ Nuova issue")}
          </button>
        )}
      </div>
      {issues.length === 0 ? (
        <p className="muted empty">{project.issues.length === 0 ? translate("Nessuna issue nel progetto.") : translate("Nessuna issue corrisponde ai filtri.")}</p>
      ) : (
        <ul className="rows">
          {issues.map((issue: IssueRecord) => (
            <IssueLine key={String(issue.id)} issue={issue} targets={targets} onOpen={() => onOpen(String(issue.id))} />
          ))}
        </ul>
      )}
      {creating && (
        <NewIssueDialog
          links={newLinks}
          onClose={() => setCreating(false)}
          onCreated={(id) => {
            setCreating(false);
            onOpen(id);
          }}
        />
      )}
    </div>
  );
}
