// The floating notice at the workspace's bottom start, shown only when the user library needs a
// choice: conflicts with the cloud, local entries of no library, entries the cloud deleted or
// refuses, photos it did not keep, a browser that cannot save.
import { useState } from "react";
import { translate } from "../../i18n";
import { libraryStatus, syncLibraryNow, userLibrary } from "../../librarySync/userLibrary";
import { kindName, librarySyncPanelModel, type PanelList, type PanelRow } from "./librarySyncPanel";
import { useLibraryVersion } from "../useLibrary";
import "./library.css";

function Rows<R extends PanelRow>({ list, actions }: { list: PanelList<R>; actions?: (row: R) => React.ReactNode }) {
  return (
    <>
      <ul className="library-sync-rows">
        {list.rows.map((row) => (
          <li key={`${row.kind}|${row.id}`} data-row={`${row.kind}/${row.id}`}>
            <span className="library-sync-kind">{kindName(row.kind)}</span> <code>{row.id}</code>
            {actions && <span className="library-sync-actions">{actions(row)}</span>}
          </li>
        ))}
      </ul>
      {list.more && <p className="library-sync-more">{list.more}</p>}
    </>
  );
}

export function LibrarySyncPanel() {
  // Every change of the library renders the panel again, with the status as it is then.
  useLibraryVersion();
  const model = librarySyncPanelModel(libraryStatus());
  const [open, setOpen] = useState(false);
  if (!model) return null;
  return (
    <aside className="library-sync-panel" data-role="library-sync-panel">
      <button type="button" className="library-sync-toggle" aria-expanded={open} onClick={() => setOpen((was) => !was)}>
        {model.buttonText}
      </button>
      {open && (
        <div className="library-sync-list" data-role="library-sync-list">
          {model.conflicts.length > 0 && (
            <section data-section="conflicts">
              <h3>{translate("Conflitti con il cloud")}</h3>
              <ul className="library-sync-rows">
                {model.conflicts.map((row) => (
                  <li key={`${row.scope}|${row.kind}|${row.id}`} data-row={`${row.kind}/${row.id}`}>
                    <span className="library-sync-kind">{kindName(row.kind)}</span> <code>{row.id}</code>
                    <p>{row.explanation}</p>
                    <span className="library-sync-actions">
                      <button type="button" onClick={() => userLibrary.resolveConflict(row.kind, row.id, "local", row.scope)}>
                        {row.localLabel}
                      </button>
                      <button type="button" onClick={() => userLibrary.resolveConflict(row.kind, row.id, "remote", row.scope)}>
                        {row.remoteLabel}
                      </button>
                    </span>
                  </li>
                ))}
              </ul>
              <p className="library-sync-note">{translate("La versione che non scegli viene conservata in un archivio locale di questo dispositivo, non va persa.")}</p>
            </section>
          )}
          {model.unassigned.total > 0 && (
            <section data-section="unassigned">
              <h3>{translate("Modifiche locali non assegnate ({0})", [String(model.unassigned.total)])}</h3>
              <p>
                {translate(
                  "Vengono da una versione precedente dell’app o da un backup e non si sa a quale libreria appartengano: restano visibili qui ma non vengono caricate finché non scegli.",
                )}
              </p>
              <button type="button" disabled={!model.unassigned.canAssignAll} onClick={() => userLibrary.assignAllUnassigned()}>
                {model.unassigned.assignAllText}
              </button>
              {model.unassigned.someDiffer && <p className="library-sync-note">{translate("Quelle diverse da ciò che c’è nel cloud vanno assegnate una per una.")}</p>}
              <Rows
                list={model.unassigned}
                actions={(row) => (
                  <>
                    {row.differs && <span className="library-sync-differs">{translate("· diversa dal cloud")}</span>}
                    <button type="button" onClick={() => userLibrary.assignUnassigned(row.kind, row.id)}>
                      {translate("Assegna")}
                    </button>
                    <button type="button" onClick={() => userLibrary.discardUnassigned(row.kind, row.id)}>
                      {translate("Scarta")}
                    </button>
                  </>
                )}
              />
            </section>
          )}
          {model.staleDeleted.total > 0 && (
            <section data-section="stale-deleted">
              <h3>{translate("Eliminate dal cloud ({0})", [String(model.staleDeleted.total)])}</h3>
              <p>{translate("Il cloud ha rimosso esattamente queste versioni: sono nascoste e non verranno caricate di nuovo.")}</p>
              <Rows
                list={model.staleDeleted}
                actions={(row) => (
                  <button type="button" onClick={() => userLibrary.discardUnassigned(row.kind, row.id)}>
                    {translate("Scarta")}
                  </button>
                )}
              />
            </section>
          )}
          {model.failed.total > 0 && (
            <section data-section="failed">
              <h3>{translate("Non caricabili ({0})", [String(model.failed.total)])}</h3>
              <p>{translate("Il cloud rifiuta questi elementi (contengono qualcosa che non può essere salvato). Il resto viene sincronizzato normalmente.")}</p>
              <Rows
                list={model.failed}
                actions={(row) => (
                  <button type="button" onClick={() => userLibrary.discardFailed(row.kind, row.id)}>
                    {translate("Scarta")}
                  </button>
                )}
              />
            </section>
          )}
          {model.imagesDropped.total > 0 && (
            <section data-section="images-dropped">
              <h3>{translate("Immagini non salvate ({0})", [String(model.imagesDropped.total)])}</h3>
              <p>
                {translate(
                  "Il cloud non ha accettato l’immagine di questi elementi (non è più disponibile o appartiene a un’altra libreria). Gli elementi sono stati salvati senza immagine: caricala di nuovo dall’editor del prodotto.",
                )}
              </p>
              <Rows list={model.imagesDropped} />
              <button type="button" onClick={() => userLibrary.dismissImagesDropped()}>
                {translate("Ho capito")}
              </button>
            </section>
          )}
          {model.persistError && (
            <p className="library-sync-warning" role="alert">
              {translate(
                "Questo browser non riesce a salvare la libreria in locale (spazio esaurito?): le modifiche recenti potrebbero non sopravvivere a un riavvio. Sono comunque caricate nel cloud se sei online.",
              )}
            </p>
          )}
          {model.lastError && (
            <p className="library-sync-error">
              {translate("Ultima sincronizzazione non riuscita.")}{" "}
              <button type="button" onClick={() => void syncLibraryNow()}>
                {translate("Riprova")}
              </button>
            </p>
          )}
        </div>
      )}
    </aside>
  );
}
