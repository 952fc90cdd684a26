// One issue: its fields (each change an update with the actor), links, photos, notes, history and
// deletion. Without the edit right every field is disabled.
import { useState } from "react";
import { translate } from "../../../i18n";
import { isRecord, storedText, type IssueRecord } from "../../../model/records";
import { useProject } from "../../../provider/ProjectProvider";
import { resolveLinkTarget } from "../../../utils/commissioning/overview";
import { issueLinks, issueNumberLabel } from "../../../utils/commissioning/state";
import { issueHistoryText, shortDateTime, stampText } from "../../../utils/commissioning/texts";
import { ISSUE_PRIORITIES, ISSUE_STATUSES } from "../../../utils/commissioning/vocabulary";
import { useConfirm } from "../../ConfirmProvider";
import { AttachmentStrip } from "../Attachments/AttachmentStrip";
import { useChangeActor } from "../useChangeActor";
import { useLinkTargets } from "../useCommissioningData";

export interface IssueEditorProps {
  issue: IssueRecord;
  onOpenLink(link: { type: string; id: string }): void;
  onDeleted(): void;
}

/** A text field written when it is left or Enter is pressed. */
function CommitField({ value, disabled, onCommit, required = false }: { value: string; disabled: boolean; onCommit(value: string): void; required?: boolean }) {
  const [draft, setDraft] = useState<string | null>(null);
  const [problem, setProblem] = useState(false);
  const commit = () => {
    if (draft === null) return;
    setDraft(null);
    if (required && draft.trim() === "") {
      setProblem(true);
      return;
    }
    setProblem(false);
    if (draft !== value) onCommit(draft);
  };
  return (
    <>
      <input
        type="text"
        value={draft ?? value}
        disabled={disabled}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
        }}
      />
      {problem && <span className="form-error">{translate("Il titolo è obbligatorio.")}</span>}
    </>
  );
}

export function IssueEditor({ issue, onOpenLink, onDeleted }: IssueEditorProps) {
  const project = useProject();
  const actor = useChangeActor();
  const confirm = useConfirm();
  const targets = useLinkTargets();
  const [note, setNote] = useState("");
  const id = String(issue.id);
  const canEdit = project.canEdit;
  const update = (patch: Record<string, unknown>) => project.updateIssue(id, patch, actor);
  const links = issueLinks(issue);
  const comments = Array.isArray(issue.comments) ? issue.comments.filter(isRecord) : [];
  const history = (Array.isArray(issue.history) ? issue.history.filter(isRecord) : []).slice().reverse();

  const remove = async () => {
    const yes = await confirm(translate("Eliminare l'issue {0}? Per chiuderla usa lo stato \"Chiusa\". Puoi annullare con Ctrl+Z.", [issueNumberLabel(issue)]), {
      confirmLabel: translate("Elimina"),
    });
    if (yes !== true) return;
    project.removeIssue(id);
    onDeleted();
  };

  return (
    <div className="issue-editor" data-role="issue-editor" data-issue-number={String(issue.number)}>
      <p className="muted">
        <strong>{issueNumberLabel(issue)}</strong> · {translate("Creata {0}", [stampText(issue.createdAt, issue.createdBy)])}
      </p>
      <label className="field">
        <span>{translate("Titolo")}</span>
        <CommitField value={storedText(issue.title)} disabled={!canEdit} required onCommit={(title) => update({ title })} />
      </label>
      <div className="field">
        <span>{translate("Stato")}</span>
        <div className="segmented" role="group" aria-label={translate("Stato")}>
          {ISSUE_STATUSES.map((entry) => (
            <button key={entry.value} type="button" className={`touch tone-${entry.tone ?? "none"}`} disabled={!canEdit} aria-pressed={issue.status === entry.value} onClick={() => update({ status: entry.value })}>
              {/* i18n-marked: the labels of ISSUE_STATUSES */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
        {issue.resolvedAt ? <span className="muted">{translate("Risolta il {0}", [shortDateTime(issue.resolvedAt)])}</span> : null}
      </div>
      <div className="field">
        <span>{translate("Priorità")}</span>
        <div className="segmented" role="group" aria-label={translate("Priorità")}>
          {ISSUE_PRIORITIES.map((entry) => (
            <button key={entry.value} type="button" className={`touch tone-${entry.tone ?? "none"}`} disabled={!canEdit} aria-pressed={issue.priority === entry.value} onClick={() => update({ priority: entry.value })}>
              {/* i18n-marked: the labels of ISSUE_PRIORITIES */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
      <label className="field">
        <span>{translate("Assegnata a")}</span>
        <CommitField value={storedText(issue.assignee)} disabled={!canEdit} onCommit={(assignee) => update({ assignee })} />
      </label>
      <label className="field">
        <span>{translate("Descrizione")}</span>
        <textarea value={storedText(issue.description)} rows={3} disabled={!canEdit} onChange={(event) => update({ description: event.target.value })} />
      </label>

      <section className="section">
        <h3>
          {translate("Collegata a")} ({links.length})
        </h3>
        {links.length === 0 ? (
          <p className="muted">{translate("Issue di progetto (nessun oggetto collegato).")}</p>
        ) : (
          <ul className="links">
            {links.map((link) => {
              const target = resolveLinkTarget(link, targets);
              return (
                <li key={`${link.type}:${link.id}`}>
                  {target.exists ? (
                    <button type="button" className="link touch" onClick={() => onOpenLink(link)}>
                      {target.title}
                    </button>
                  ) : (
                    <span className="tone-text-bad">{target.title}</span>
                  )}
                </li>
              );
            })}
          </ul>
        )}
      </section>

      <section className="section">
        <h3>{translate("Foto e allegati")}</h3>
        <AttachmentStrip parent={{ type: "issue", id }} />
      </section>

      <section className="section">
        <h3>
          {translate("Note")} ({comments.length})
        </h3>
        <ul className="notes">
          {comments.map((comment) => (
            <li key={storedText(comment.id)}>
              <p>{storedText(comment.text)}</p>
              <p className="muted">{stampText(comment.at, comment.by)}</p>
            </li>
          ))}
        </ul>
        {canEdit && (
          <div className="add-note">
            <input type="text" value={note} placeholder={translate("Aggiungi una nota…")} onChange={(event) => setNote(event.target.value)} />
            <button
              type="button"
              className="touch"
              disabled={note.trim() === ""}
              onClick={() => {
                project.addIssueComment(id, note, actor);
                setNote("");
              }}
            >
              {translate("Aggiungi")}
            </button>
          </div>
        )}
      </section>

      <section className="section">
        <h3>{translate("Cronologia")}</h3>
        <ul className="history">
          {history.map((entry, index) => (
            <li key={index}>
              {issueHistoryText(entry)} <span className="muted">{stampText(entry.at, entry.by)}</span>
            </li>
          ))}
        </ul>
      </section>

      {canEdit && (
        <button type="button" className="touch danger" onClick={() => void remove()}>
          {translate("Elimina issue")}
        </button>
      )}
    </div>
  );
}
