// Projects of the signed-in account whose previous editing session (another tab, a crash) ended
// with edits after its last local save: open the project to check it, or ignore the warning.
import { useState } from "react";
import { translate } from "../../i18n";
import { dismissSessionMarker, listUncleanSessions, type UncleanSession } from "../../storage/sessionMarkers";
import { withElement } from "../withElement";
import { uncleanSessionDetail } from "./recoveryTexts";
import "./recovery.css";

export interface UncleanSessionNoticeProps {
  /** The account's listed projects: sessions of other projects are not shown. */
  projects: readonly { id: string; name: string }[];
  onOpenProject(projectId: string): void;
}

export function UncleanSessionNotice({ projects, onOpenProject }: UncleanSessionNoticeProps) {
  // Read once per mount: markers change only in other tabs and by the buttons below.
  const [sessions, setSessions] = useState<readonly UncleanSession[]>(() => listUncleanSessions());
  const names = new Map(projects.map((project) => [project.id, project.name]));
  const shown = sessions.filter((session) => names.has(session.projectId));
  if (shown.length === 0) return null;

  const dismiss = (session: UncleanSession) => {
    dismissSessionMarker(session.tabId);
    setSessions((was) => was.filter((other) => other.tabId !== session.tabId));
  };

  return (
    <section className="unclean-sessions" data-role="unclean-sessions" role="status">
      {shown.map((session) => (
        <div key={session.tabId} className="unclean-session" data-project-id={session.projectId}>
          <p>{withElement(translate("La sessione precedente di {0} non si è chiusa correttamente."), <strong>{names.get(session.projectId)}</strong>)}</p>
          <p>{uncleanSessionDetail(session)}</p>
          <p>{translate("Il progetto si apre dall’ultimo salvataggio locale: controllalo.")}</p>
          <div className="unclean-actions">
            <button
              type="button"
              className="primary"
              onClick={() => {
                dismiss(session);
                onOpenProject(session.projectId);
              }}
            >
              {translate("Apri il progetto")}
            </button>
            <button type="button" onClick={() => dismiss(session)}>
              {translate("Ignora")}
            </button>
          </div>
        </div>
      ))}
    </section>
  );
}
