// The type page of the library: one library type in the type editor's page layout over a draft,
// written only at "Salva" (src/library/typeDraft.ts). While the draft has changes the owner is told,
// the catalogue actions are locked and the browser asks before the page is left.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { DEVICE_LIBRARY, getLiveDeviceType, isLibraryTypeId, listCustomDeviceTypes } from "../../library/deviceLibrary";
import { changeDraft, draftedType, draftHasChanges, EMPTY_DRAFT, saveTypeDraft, withIntent, type TypeDraft } from "../../library/typeDraft";
import type { CopyIntent } from "../../library/typeCopy";
import { libraryStatus, userLibrary } from "../../librarySync/userLibrary";
import { DeviceTypeEditor } from "../DeviceTypeEditor/DeviceTypeEditor";
import { useLibraryVersion } from "../useLibrary";
import "./deviceTypePage.css";

export interface DeviceTypePageProps {
  typeId: string;
  onBack(): void;
  onSaved(): void;
  onDirtyChange(dirty: boolean): void;
  onOpenDrawing(view?: "top"): void;
}

const allTypes = () => [...DEVICE_LIBRARY, ...listCustomDeviceTypes()];

export function DeviceTypePage({ typeId, onBack, onSaved, onDirtyChange, onOpenDrawing }: DeviceTypePageProps) {
  useLibraryVersion();
  const [draft, setDraft] = useState<TypeDraft>(EMPTY_DRAFT);
  const [errors, setErrors] = useState<string[]>([]);
  const dirty = draftHasChanges(draft);

  useEffect(() => onDirtyChange(dirty), [dirty, onDirtyChange]);
  useEffect(() => () => onDirtyChange(false), [onDirtyChange]);
  useEffect(() => {
    if (!dirty) return undefined;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines show the dialog only when a value is returned.
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [dirty]);

  const libraryType = getLiveDeviceType(typeId);
  if (!libraryType || libraryType.unresolved) {
    return (
      <div className="device-type-page" data-role="device-type-page">
        <p>{translate("Tipo dispositivo non trovato.")}</p>
        <button type="button" onClick={onBack}>
          {translate("← Libreria dispositivi")}
        </button>
      </div>
    );
  }
  const type = draftedType(libraryType, draft);
  const isCustom = !isLibraryTypeId(typeId);
  const scope = userLibrary.getScope();

  const save = () => {
    const outcome = saveTypeDraft(typeId, draft, { allTypes, scope: () => userLibrary.getScope(), saveError: () => libraryStatus().persistError });
    setDraft(outcome.draft);
    setErrors(outcome.ok ? [] : outcome.errors);
    if (outcome.ok) onSaved();
  };

  return (
    <div className="device-type-page" data-role="device-type-page" data-dirty={dirty}>
      <header className="device-type-page-head">
        <button type="button" className="link" data-role="type-page-back" onClick={onBack}>
          {translate("← Libreria dispositivi")}
        </button>
        <div className="device-type-page-title">
          <small>{[type.manufacturer, type.model].filter((part) => typeof part === "string" && part !== "").join(" · ")}</small>
          <h2>{type.name}</h2>
          <p>
            {isCustom ? translate("Dispositivo personalizzato") : translate("Dispositivo di catalogo")}
            {" · "}
            {scope?.startsWith("org:") ? translate("libreria dell’organizzazione") : translate("libreria personale")}
            {dirty && (
              <span className="device-type-page-dirty" data-role="type-page-dirty">
                {" "}
                {translate("● Modifiche non salvate")}
              </span>
            )}
          </p>
        </div>
        <div className="device-type-page-actions">
          <button type="button" onClick={onBack}>
            {translate("Annulla")}
          </button>
          <button type="button" className="primary" data-role="type-page-save" onClick={save}>
            {translate("Salva")}
          </button>
        </div>
      </header>
      {errors.length > 0 && (
        <div className="device-type-page-errors" role="alert" data-role="type-page-errors">
          {errors.map((error) => (
            <p key={error}>{error}</p>
          ))}
        </div>
      )}
      <DeviceTypeEditor
        typeId={typeId}
        type={type}
        isCustom={isCustom}
        updateType={(patch) => setDraft((was) => changeDraft(was, getLiveDeviceType(typeId) ?? libraryType, patch))}
        allTypes={allTypes()}
        onOpenDrawingEditor={onOpenDrawing}
        canonicalActionsLocked={dirty}
        layout="page"
        onCopyPrepared={(intent: CopyIntent) => setDraft((was) => withIntent(was, intent))}
      />
    </div>
  );
}
