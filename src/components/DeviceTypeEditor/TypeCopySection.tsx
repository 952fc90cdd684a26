// "Copia da un altro prodotto": search a source product, tick the groups, read the preview, apply.
// In a project the copy is written at once; on the type page it goes into the draft with an intent
// that "Salva" checks. The plan and its texts are src/library/typeCopy.ts.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import { getLiveDeviceType } from "../../library/deviceLibrary";
import { productText, searchProducts } from "../../library/productSearch";
import { applyCopy, COPY_GROUPS, copyGroupLabel, copyIntent, copyPlan, copyPreviewLines, DEFAULT_COPY_GROUPS, planChangesSomething, toggleCopyGroup, type CopyGroup, type CopyIntent } from "../../library/typeCopy";
import { userLibrary } from "../../librarySync/userLibrary";
import type { DeviceType } from "../../model/records";
import { isCompositeType } from "../../utils/kits";

export interface TypeCopySectionProps {
  target: DeviceType;
  allTypes: readonly DeviceType[];
  updateType(patch: Partial<DeviceType>): void;
  /** The type page's hook: the copy waits in the draft for "Salva". */
  onCopyPrepared?: (intent: CopyIntent) => void;
}

export function TypeCopySection({ target, allTypes, updateType, onCopyPrepared }: TypeCopySectionProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [sourceId, setSourceId] = useState<string | null>(null);
  const [groups, setGroups] = useState<CopyGroup[]>([...DEFAULT_COPY_GROUPS]);
  const [message, setMessage] = useState<string | null>(null);
  const candidates = useMemo(
    () =>
      allTypes
        .filter((type) => type.id !== target.id)
        .map((type) => getLiveDeviceType(type.id))
        .filter((type): type is DeviceType => type !== null && !type.unresolved && !isCompositeType(type)),
    [allTypes, target.id],
  );
  const search = searchProducts(candidates, query);
  const source = sourceId === null ? null : getLiveDeviceType(sourceId);
  const plan = sourceId === null ? null : copyPlan(source, target, groups);
  const apply = () => {
    if (!plan) return;
    const outcome = applyCopy(plan, getLiveDeviceType(sourceId!), target, groups);
    if (!outcome.ok) {
      setMessage(outcome.message);
      return;
    }
    updateType(outcome.patch);
    if (onCopyPrepared) {
      onCopyPrepared(copyIntent(getLiveDeviceType(sourceId!)!, plan, userLibrary.getScope(), target.id));
      setMessage(translate("Copia preparata nella bozza: premi Salva per confermarla."));
    } else setMessage(translate("Copia applicata."));
  };

  return (
    <section className="type-editor-section type-copy" data-role="type-section-copy" data-open={open}>
      <button type="button" className="type-editor-section-title" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={open ? "type-editor-caret open" : "type-editor-caret"}>▶</span> {translate("Copia da un altro prodotto")}
      </button>
      {open && (
        <div className="type-editor-section-body">
          {isCompositeType(target) ? (
            <p className="type-editor-note">{translate("Un prodotto composito (kit) non può ricevere né fornire porte e misure.")}</p>
          ) : (
            <>
              <p className="type-editor-note">
                {translate(
                  "Copia porte e misure da un altro prodotto della libreria. Non si copiano mai nome, marca, modello, codice, descrizione, disegni e colori. Le porte vengono solo aggiunte: quelle già presenti non sono mai sostituite né rimosse, quindi i cavi collegati restano al loro posto.",
                )}
              </p>
              <label className="type-editor-field">
                <span>{translate("Prodotto di origine")}</span>
                <input type="search" data-role="type-copy-search" placeholder={translate("Cerca per nome, marca, modello o codice")} value={query} onChange={(event) => setQuery(event.target.value)} />
              </label>
              {search.kind !== "found" && <p className="type-editor-note">{search.message}</p>}
              {search.kind === "found" && (
                <ul className="type-copy-results" data-role="type-copy-results">
                  {search.products.map((type) => (
                    <li key={type.id}>
                      <button
                        type="button"
                        data-source-id={type.id}
                        aria-pressed={type.id === sourceId}
                        onClick={() => {
                          setSourceId(type.id);
                          setMessage(null);
                        }}
                      >
                        {productText(type)}
                      </button>
                    </li>
                  ))}
                  {search.message && <li className="type-editor-note">{search.message}</li>}
                </ul>
              )}
              {sourceId !== null && plan && (
                <div className="type-copy-plan">
                  <p>{translate("Copia da: {0}", [source ? productText(source) : sourceId])}</p>
                  <div className="type-copy-groups">
                    {COPY_GROUPS.map(({ group }) => (
                      <label key={group}>
                        <input type="checkbox" data-group={group} checked={groups.includes(group)} onChange={() => setGroups(toggleCopyGroup(groups, group))} /> {copyGroupLabel(group)}
                      </label>
                    ))}
                  </div>
                  <div className="type-copy-preview" data-role="type-copy-preview">
                    <strong>{translate("Anteprima")}</strong>
                    {copyPreviewLines(plan, groups).map((line) => (
                      <p key={line}>{line}</p>
                    ))}
                  </div>
                  <button type="button" data-role="type-copy-apply" disabled={!planChangesSomething(plan)} onClick={apply}>
                    {translate("Applica copia")}
                  </button>
                </div>
              )}
              {message && <p role="status">{message}</p>}
            </>
          )}
        </div>
      )}
    </section>
  );
}
