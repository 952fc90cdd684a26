// The photos and files of one object: a strip of thumbnails, the buttons that add one (editors),
// the errors of the last attempt, and the viewer of one attachment.
import { useRef, useState, type ChangeEvent } from "react";
import { translate } from "../../../i18n";
import { storedText, type AttachmentRecord } from "../../../model/records";
import { useProject } from "../../../provider/ProjectProvider";
import { fileSizeText, stampText } from "../../../utils/commissioning/texts";
import { useConfirm } from "../../ConfirmProvider";
import { useOpenProjectId } from "../../openProject";
import { Sheet } from "../Sheet";
import { useChangeActor } from "../useChangeActor";
import { addAttachmentFile, type AttachmentParent } from "./addAttachmentFile";
import { useStoredFile } from "./useStoredFile";

const isImage = (attachment: AttachmentRecord) => storedText(attachment.mimeType).startsWith("image/");

export function attachmentsOf(attachments: readonly AttachmentRecord[], parent: AttachmentParent): AttachmentRecord[] {
  return attachments.filter((attachment) => {
    const of = attachment.parent as { type?: unknown; id?: unknown } | null | undefined;
    return of?.type === parent.type && of.id === parent.id;
  });
}

export interface AttachmentStripProps {
  parent: AttachmentParent;
  /** Leaves out the empty text. */
  compact?: boolean;
}

export function AttachmentStrip({ parent, compact = false }: AttachmentStripProps) {
  const project = useProject();
  const actor = useChangeActor();
  const projectId = useOpenProjectId();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [viewing, setViewing] = useState<string | null>(null);
  const camera = useRef<HTMLInputElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const list = attachmentsOf(project.attachments, parent);
  const shown = viewing === null ? undefined : list.find((attachment) => attachment.id === viewing);

  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    setBusy(true);
    const result = await addAttachmentFile(file, parent, { projectId, addAttachment: project.addAttachment, actor });
    setBusy(false);
    setError(result.ok ? null : result.message);
  };

  return (
    <div className="attachment-strip" data-role="attachment-strip" data-parent={`${parent.type}:${parent.id}`}>
      <div className="attachment-thumbs">
        {list.map((attachment) => (
          <Thumbnail key={String(attachment.id)} attachment={attachment} onOpen={() => setViewing(String(attachment.id))} />
        ))}
        {list.length === 0 && !compact && <p className="muted">{translate("Nessun allegato.")}</p>}
      </div>
      {project.canEdit && (
        <div className="attachment-buttons">
          <button type="button" className="touch" disabled={busy} onClick={() => camera.current?.click()}>
            <span aria-hidden="true">📷</span> {translate("Scatta foto")}
          </button>
          <button type="button" className="touch" disabled={busy} onClick={() => chooser.current?.click()}>
            {translate("Scegli file")}
          </button>
          <input ref={camera} type="file" accept="image/*" capture="environment" hidden data-role="attachment-camera" onChange={(event) => void onFile(event)} />
          <input ref={chooser} type="file" accept="image/*,application/pdf,text/plain" hidden data-role="attachment-file" onChange={(event) => void onFile(event)} />
        </div>
      )}
      {error !== null && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {shown && <AttachmentViewer attachment={shown} onClose={() => setViewing(null)} />}
    </div>
  );
}

function Thumbnail({ attachment, onOpen }: { attachment: AttachmentRecord; onOpen(): void }) {
  const image = isImage(attachment);
  const file = useStoredFile(storedText(attachment.blobId), image);
  const name = storedText(attachment.name);
  let body;
  if (!image) body = <span className="attachment-icon">📄</span>;
  else if (file.state === "ready") body = <img src={file.url} alt={name} />;
  else if (file.state === "missing") body = <span className="attachment-missing">{translate("Non disponibile qui")}</span>;
  else body = <span className="attachment-icon">🖼</span>;
  return (
    <button type="button" className="attachment-thumb" title={name} data-role="attachment-thumb" data-state={image ? file.state : "file"} onClick={onOpen}>
      {body}
      {!image && <span className="attachment-name">{name}</span>}
    </button>
  );
}

function AttachmentViewer({ attachment, onClose }: { attachment: AttachmentRecord; onClose(): void }) {
  const project = useProject();
  const confirm = useConfirm();
  const file = useStoredFile(storedText(attachment.blobId));
  const name = storedText(attachment.name);
  const id = String(attachment.id);
  const size = typeof attachment.size === "number" ? fileSizeText(attachment.size) : "";

  const download = () => {
    if (file.state !== "ready") return;
    const link = document.createElement("a");
    link.href = file.url;
    link.download = name;
    link.click();
  };
  const remove = async () => {
    const yes = await confirm(translate("Rimuovere l'allegato \"{0}\"? Puoi annullare con Annulla (Ctrl+Z).", [name]), { confirmLabel: translate("Rimuovi") });
    if (yes !== true) return;
    project.removeAttachment(id);
    onClose();
  };

  let preview;
  if (file.state === "loading") preview = <p className="muted">{translate("Caricamento…")}</p>;
  else if (file.state === "missing") preview = <p className="muted">{translate("File non disponibile su questo dispositivo. Gli allegati sono salvati solo sul dispositivo che li ha aggiunti.")}</p>;
  else if (isImage(attachment)) preview = <img className="attachment-preview" src={file.url} alt={name} />;
  else preview = <p className="muted">{translate("Anteprima non disponibile per questo tipo di file.")}</p>;

  return (
    <Sheet
      title={name}
      onClose={onClose}
      role="attachment-viewer"
      footer={
        <>
          {project.canEdit && (
            <button type="button" className="touch" onClick={() => void remove()}>
              {translate("Rimuovi")}
            </button>
          )}
          <button type="button" className="touch" disabled={file.state !== "ready"} onClick={download}>
            {translate("Scarica")}
          </button>
          <button type="button" className="touch primary" onClick={onClose}>
            {translate("Chiudi")}
          </button>
        </>
      }
    >
      {preview}
      <label className="field">
        <span>{translate("Didascalia")}</span>
        <input
          type="text"
          value={storedText(attachment.caption)}
          placeholder={translate("Es. vista frontale dopo il montaggio")}
          disabled={!project.canEdit}
          onChange={(event) => project.updateAttachment(id, { caption: event.target.value })}
        />
      </label>
      <p className="muted">
        {translate("Tipo:")} {[storedText(attachment.mimeType), size].filter((part) => part !== "").join(" · ")}
      </p>
      <p className="muted">
        {translate("Aggiunto:")} {stampText(attachment.createdAt, attachment.createdBy)}
      </p>
    </Sheet>
  );
}
