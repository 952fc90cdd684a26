// The issues of one object on its field screen: the unresolved ones, the resolved on demand, and a
// new issue linked to the object (and to any extra links given).
import { useState } from "react";
import { translate, translatePlural } from "../../../i18n";
import { useProject } from "../../../provider/ProjectProvider";
import { filterIssues, sortIssues } from "../../../utils/commissioning/overview";
import { isUnresolvedIssue, objectKey } from "../../../utils/commissioning/state";
import { useLinkTargets } from "../useCommissioningData";
import { IssueLine } from "./IssueLine";
import { NewIssueDialog } from "./NewIssueDialog";

export interface ObjectIssuesProps {
  object: { type: string; id: string };
  /** Further links a new issue gets (a device's zone, a rack's zone). */
  extraLinks?: readonly { type: string; id: string }[];
  onOpen(issueId: string): void;
}

export function ObjectIssues({ object, extraLinks = [], onOpen }: ObjectIssuesProps) {
  const project = useProject();
  const targets = useLinkTargets();
  const [showResolved, setShowResolved] = useState(false);
  const [creating, setCreating] = useState(false);
  const all = sortIssues(filterIssues(project.issues, { status: "all", objectKey: objectKey(object.type, object.id) }));
  const open = all.filter(isUnresolvedIssue);
  const resolved = all.length - open.length;
  const shown = showResolved ? all : open;
  return (
    <section className="section object-issues" data-role="object-issues">
      <h3>
        {translate("Issue")} <span className="muted">{translatePlural(open.length, "{n} aperta", "{n} aperte")}</span>
      </h3>
      {project.canEdit && (
        <button type="button" className="touch" onClick={() => setCreating(true)}>
          {translate("+ Nuova issue")}
        </button>
      )}
      {shown.length > 0 ? (
        <ul className="rows">
          {shown.map((issue) => (
            <IssueLine key={String(issue.id)} issue={issue} targets={targets} onOpen={() => onOpen(String(issue.id))} />
          ))}
        </ul>
      ) : (
        <p className="muted">{resolved > 0 ? translate("Nessuna issue aperta.") : translate("Nessuna issue.")}</p>
      )}
      {resolved > 0 && (
        <button type="button" className="link touch" onClick={() => setShowResolved((was) => !was)}>
          {showResolved ? translate("Nascondi risolte/chiuse") : translatePlural(resolved, "Mostra anche {n} risolta/chiusa", "Mostra anche {n} risolte/chiuse")}
        </button>
      )}
      {creating && (
        <NewIssueDialog
          links={[object, ...extraLinks]}
          onClose={() => setCreating(false)}
          onCreated={(id) => {
            setCreating(false);
            onOpen(id);
          }}
        />
      )}
    </section>
  );
}
