// "Nuova issue": title, priority, description, assignee, the objects it is linked to and an
// optional photo.
import { useRef, useState } from "react";
import { translate } from "../../../i18n";
import { useProject } from "../../../provider/ProjectProvider";
import { ISSUE_PRIORITIES } from "../../../utils/commissioning/vocabulary";
import { useOpenProjectId } from "../../openProject";
import { addAttachmentFile } from "../Attachments/addAttachmentFile";
import { Sheet } from "../Sheet";
import { useChangeActor } from "../useChangeActor";
import { submitNewIssue } from "./newIssue";

const LINK_WORDS: Readonly<Record<string, () => string>> = {
  device: () => translate("Dispositivo"),
  connection: () => translate("Cavo"),
  rack: () => translate("Rack"),
  zone: () => translate("Zona"),
};

export interface NewIssueDialogProps {
  links: readonly { type: string; id: string }[];
  onClose(): void;
  onCreated(issueId: string): void;
}

export function NewIssueDialog({ links, onClose, onCreated }: NewIssueDialogProps) {
  const project = useProject();
  const actor = useChangeActor();
  const projectId = useOpenProjectId();
  const [title, setTitle] = useState("");
  const [priority, setPriority] = useState("normal");
  const [description, setDescription] = useState("");
  const [assignee, setAssignee] = useState("");
  const [photo, setPhoto] = useState<File | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const created = useRef<string | null>(null);
  const camera = useRef<HTMLInputElement>(null);
  const chooser = useRef<HTMLInputElement>(null);

  const create = async () => {
    setBusy(true);
    const outcome = await submitNewIssue({ title, priority, description, assignee, links }, photo, created.current, {
      addIssue: project.addIssue,
      attachPhoto: (file, issueId) => addAttachmentFile(file, { type: "issue", id: issueId }, { projectId, addAttachment: project.addAttachment, actor }),
      actor,
    });
    created.current = outcome.issueId;
    setBusy(false);
    setError(outcome.error);
    if (outcome.error === null && outcome.issueId !== null) onCreated(outcome.issueId);
  };

  const linkWords = [...new Set(links.map((link) => LINK_WORDS[link.type]?.() ?? link.type))];

  return (
    <Sheet
      title={translate("Nuova issue")}
      onClose={onClose}
      role="new-issue"
      footer={
        <>
          <button type="button" className="touch" onClick={onClose}>
            {translate("Annulla")}
          </button>
          <button type="button" className="touch primary" disabled={busy} onClick={() => void create()}>
            {translate("Crea issue")}
          </button>
        </>
      }
    >
      <label className="field">
        <span>{translate("Titolo *")}</span>
        <input type="text" value={title} placeholder={translate("Es. etichetta mancante sul cavo")} autoFocus onChange={(event) => setTitle(event.target.value)} />
      </label>
      <div className="field">
        <span>{translate("Priorità")}</span>
        <div className="segmented" role="group" aria-label={translate("Priorità")}>
          {ISSUE_PRIORITIES.map((entry) => (
            <button key={entry.value} type="button" className={`touch tone-${entry.tone ?? "none"}`} aria-pressed={priority === entry.value} onClick={() => setPriority(entry.value)}>
              {/* i18n-marked: the labels of ISSUE_PRIORITIES */}
              {translate(entry.label)}
            </button>
          ))}
        </div>
      </div>
      <label className="field">
        <span>{translate("Descrizione")}</span>
        <textarea value={description} rows={3} onChange={(event) => setDescription(event.target.value)} />
      </label>
      <label className="field">
        <span>{translate("Assegnata a")}</span>
        <input type="text" value={assignee} placeholder={translate("Nome o squadra")} onChange={(event) => setAssignee(event.target.value)} />
      </label>
      {linkWords.length > 0 && <p className="muted">{translate("Collegata a: {0}", [linkWords.join(", ")])}</p>}
      <div className="field">
        <span>{translate("Foto (facoltativa)")}</span>
        {photo ? (
          <span className="chosen-file">
            {photo.name}{" "}
            <button type="button" className="touch" onClick={() => setPhoto(null)}>
              {translate("Rimuovi")}
            </button>
          </span>
        ) : (
          <span className="attachment-buttons">
            <button type="button" className="touch" onClick={() => camera.current?.click()}>
              <span aria-hidden="true">📷</span> {translate("Scatta foto")}
            </button>
            <button type="button" className="touch" onClick={() => chooser.current?.click()}>
              {translate("Scegli file")}
            </button>
          </span>
        )}
        <input ref={camera} type="file" accept="image/*" capture="environment" hidden data-role="issue-photo-camera" onChange={(event) => setPhoto(event.target.files?.[0] ?? null)} />
        <input ref={chooser} type="file" accept="image/*,application/pdf,text/plain" hidden data-role="issue-photo-file" onChange={(event) => setPhoto(event.target.files?.[0] ?? null)} />
      </div>
      {error !== null && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </Sheet>
  );
}
