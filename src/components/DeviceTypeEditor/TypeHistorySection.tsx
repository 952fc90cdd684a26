// "Cronologia tipo": the type's versions, newest first, each with its author, the diff against the
// version before it, its full data and the restore. The reading and the question are
// src/library/typeHistory.ts; the restore is libraryWrites.ts's.
import { useState } from "react";
import { currentLocale, translate } from "../../i18n";
import { getLiveDeviceType } from "../../library/deviceLibrary";
import { restoreTypeVersion, typeHistory, type TypeHistoryEntry } from "../../library/libraryWrites";
import { diffIsEmpty, diffSnapshots, fieldChangeLine, restoreChangesRackUnits, restoreQuestion, versionsNewestFirst, type RestoreProject } from "../../library/typeHistory";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { useConfirm } from "../ConfirmProvider";
import { useLibraryVersion } from "../useLibrary";

const dateTime = (iso: string) => {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return iso;
  return new Intl.DateTimeFormat(currentLocale, { day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(at);
};

function Diff({ before, after }: { before: TypeHistoryEntry | undefined; after: TypeHistoryEntry }) {
  if (!before) return <p className="type-history-note">{translate("Prima versione registrata — nessun confronto disponibile.")}</p>;
  const diff = diffSnapshots(before.snapshot, after.snapshot);
  if (diffIsEmpty(diff)) return <p className="type-history-note">{translate("Nessuna modifica rispetto alla versione precedente.")}</p>;
  const { added, removed, changed } = diff.portChanges;
  const name = (port: { id: string; label?: unknown }) => (typeof port.label === "string" && port.label !== "" ? port.label : port.id);
  return (
    <div className="type-history-diff" data-role="type-history-diff">
      {added.length + removed.length + changed.length > 0 && (
        <div>
          <strong>{translate("Porte")}</strong>
          <ul>
            {added.map((port) => (
              <li key={`+${port.id}`}>+ {name(port)}</li>
            ))}
            {removed.map((port) => (
              <li key={`-${port.id}`}>− {name(port)}</li>
            ))}
            {changed.map(({ port, members }) => (
              <li key={`~${port.id}`}>
                ~ {name(port)} ({members.join(", ")})
              </li>
            ))}
          </ul>
        </div>
      )}
      {diff.powerChanges.length > 0 && (
        <div>
          <strong>{translate("Potenza")}</strong>
          <ul>
            {diff.powerChanges.map((change) => (
              <li key={change.field}>{fieldChangeLine(change)}</li>
            ))}
          </ul>
        </div>
      )}
      {diff.dimensionChanges.length > 0 && (
        <div>
          <strong>{translate("Dimensioni")}</strong>
          <ul>
            {diff.dimensionChanges.map((change) => (
              <li key={change.field}>{fieldChangeLine(change)}</li>
            ))}
          </ul>
        </div>
      )}
      {diff.metadataChanges.length > 0 && (
        <div>
          <strong>{translate("Dati")}</strong>
          <ul>
            {diff.metadataChanges.map((change) => (
              <li key={change.field}>
                {fieldChangeLine({ ...change, before: JSON.stringify(change.before ?? null), after: JSON.stringify(change.after ?? null) })}
              </li>
            ))}
          </ul>
        </div>
      )}
      {diff.compositeChanges && <p>{translate("Composizione kit modificata.")}</p>}
    </div>
  );
}

function Version({ entry, before, latest, onRestore, locked }: { entry: TypeHistoryEntry; before: TypeHistoryEntry | undefined; latest: boolean; onRestore(): void; locked: boolean }) {
  const [open, setOpen] = useState(false);
  const [full, setFull] = useState(false);
  const me = getLocalDataOwner();
  const author = entry.createdBy ? translate("Autore: {0}", [entry.createdBy === me ? translate("Tu") : translate("Collaboratore")]) : translate("Autore non disponibile");
  return (
    <li className="type-history-version" data-role="type-history-version" data-version={entry.version}>
      <div className="type-history-head">
        <span>
          {translate("Versione")} {entry.version} {latest ? translate("· Attuale") : `· ${dateTime(entry.createdAt)}`}
        </span>
        <button type="button" data-role="type-history-toggle" onClick={() => setOpen(!open)}>
          {open ? translate("Nascondi") : translate("Visualizza")}
        </button>
      </div>
      {open && (
        <div className="type-history-body">
          {latest && <p>{dateTime(entry.createdAt)}</p>}
          <p>{author}</p>
          <Diff before={before} after={entry} />
          <button type="button" onClick={() => setFull(!full)}>
            {full ? translate("Nascondi dati completi") : translate("Mostra dati completi")}
          </button>
          {full && <pre className="type-history-json">{JSON.stringify(entry.snapshot, null, 2)}</pre>}
          {!latest && (
            <button
              type="button"
              data-role="type-history-restore"
              disabled={locked}
              title={locked ? translate("Salva o annulla prima le modifiche in corso") : undefined}
              onClick={onRestore}
            >
              {translate("↺ Ripristina questa versione")}
            </button>
          )}
        </div>
      )}
    </li>
  );
}

export interface TypeHistorySectionProps {
  typeId: string;
  isCustom: boolean;
  /** In a project: the usage in the question, and the rack re-check after a change of rack units. */
  project?: RestoreProject & { recheckRackPlacements(): void };
  locked: boolean;
}

export function TypeHistorySection({ typeId, isCustom, project, locked }: TypeHistorySectionProps) {
  useLibraryVersion();
  const confirm = useConfirm();
  const [open, setOpen] = useState(false);
  const history = typeHistory(typeId);
  if (history.length === 0) return null;
  const versions = versionsNewestFirst(history);
  const restore = async (entry: TypeHistoryEntry) => {
    const answer = await confirm(restoreQuestion(typeId, entry, project ?? null).trimEnd(), { confirmLabel: translate("Ripristina"), cancelLabel: translate("Annulla") });
    if (answer !== true) return;
    const rackChange = restoreChangesRackUnits(getLiveDeviceType(typeId), entry);
    if (restoreTypeVersion(typeId, isCustom, entry.snapshot) && rackChange) project?.recheckRackPlacements();
  };
  return (
    <section className="type-editor-section type-history" data-role="type-section-history" data-open={open}>
      <button type="button" className="type-editor-section-title" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={open ? "type-editor-caret open" : "type-editor-caret"}>▶</span> {translate("Cronologia tipo")}
      </button>
      {open && (
        <ol className="type-history-list">
          {versions.map((entry, index) => (
            <Version key={entry.id} entry={entry} before={versions[index + 1]} latest={index === 0} locked={locked} onRestore={() => void restore(entry)} />
          ))}
        </ol>
      )}
    </section>
  );
}
