// The desktop build's choice for a DWG: convert it on this computer or upload it for the cloud's
// conversion (only in a project linked to the cloud). The run and its states live in
// src/drawingCloud/localDwgImport.ts.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { Drawing } from "../../drawing/types";
import { currentCloudProjectId } from "../../drawingCloud/cloudLink";
import { createDwgDialogSession } from "../../drawingCloud/localDwgImport";
import { translate } from "../../i18n";
import "./drawingDialogs.css";

export interface DwgImportDialogProps {
  file: File;
  onClose(): void;
  onCloud(): void;
  onLocalImported(drawing: Drawing): void;
  /** Tests give their own run; the page's is `runLocalDwgImport`. */
  run?(file: File, options: { signal: AbortSignal }): Promise<Drawing>;
}

export function DwgImportDialog({ file, onClose, onCloud, onLocalImported, run }: DwgImportDialogProps) {
  const [session] = useState(() => createDwgDialogSession({ file, ...(run ? { run } : {}) }));
  useEffect(() => () => session.dispose(), [session]);
  const state = useSyncExternalStore(session.subscribe, session.getState, session.getState);
  const cloudLinked = currentCloudProjectId() !== null;
  const converting = state.mode === "converting";
  const title = translate("Importa DWG — {0}", [file.name]);

  return (
    <div className="drawing-dialog-backdrop" onPointerDown={(event) => event.target === event.currentTarget && !converting && onClose()}>
      <div className="drawing-dialog dwg-import-dialog" role="dialog" aria-modal="true" aria-label={title} data-testid="dwg-import-dialog" data-mode={state.mode}>
        <header className="drawing-dialog-header">
          <h2 title={file.name}>{title}</h2>
          {!converting && (
            <button type="button" onClick={onClose} data-testid="dwg-dialog-close">
              {translate("✕ Chiudi")}
            </button>
          )}
        </header>
        {converting ? (
          <>
            <p>{translate("Conversione locale in corso...")}</p>
            <p className="dwg-note">{translate("Il file resta su questo computer. Puoi annullare in qualsiasi momento.")}</p>
            <button type="button" className="dwg-choice" onClick={() => session.cancel() && onClose()} data-testid="dwg-cancel">
              {translate("Annulla")}
            </button>
          </>
        ) : (
          <>
            <p>{translate("Scegli come convertire questo DWG in un disegno modificabile.")}</p>
            {state.errorText !== null && (
              <p className="drawing-dialog-error" role="alert" data-testid="dwg-error">
                {state.errorText}
              </p>
            )}
            <button type="button" className="dwg-choice" onClick={() => session.convertLocally(onLocalImported)} data-testid="dwg-local">
              <strong>
                {translate("Converti in locale")} <span className="dwg-badge">{translate("locale")}</span>
              </strong>
              <span className="dwg-note">
                {translate("Conversione offline con il convertitore incluso in Zunta: il DWG non viene caricato. Funzione in anteprima.")}
              </span>
              {cloudLinked && (
                <span className="dwg-note">
                  {translate(
                    "Il progetto è collegato al cloud: il disegno convertito (DXF) sarà sincronizzato con il progetto come un normale DXF. Il DWG originale resta solo su questo computer.",
                  )}
                </span>
              )}
            </button>
            <button type="button" className="dwg-choice" disabled={!cloudLinked} onClick={onCloud} data-testid="dwg-cloud">
              <strong>{translate("Carica e converti nel cloud")}</strong>
              <span className="dwg-note">
                {cloudLinked
                  ? translate("Il DWG viene caricato nel progetto e convertito dal servizio cloud, come finora.")
                  : translate("Disponibile solo in un progetto collegato al cloud.")}
              </span>
            </button>
          </>
        )}
      </div>
    </div>
  );
}
