// The project's physical cable types: edited in place; one still in use is remapped to another
// type before it is deleted.
import { useEffect, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import type { PhysicalCableType } from "../../model/catalogRecords";
import { useProject } from "../../provider/ProjectProvider";
import { usePhysicalCableTypes } from "../../stores/hooks";
import { addPhysicalCableType, removePhysicalCableType, updatePhysicalCableType } from "../../stores/physicalCableTypeStore";
import { physicalCableTypeUsage } from "../../utils/endpoints";
import { useConfirm } from "../ConfirmProvider";

export function CableTypesCard() {
  const project = useProject();
  const types = usePhysicalCableTypes();
  const confirm = useConfirm();
  const [edit, setEdit] = useState<{ id: string; label: string; code: string } | null>(null);
  const [newLabel, setNewLabel] = useState("");
  const [inUse, setInUse] = useState<PhysicalCableType | null>(null);

  const commit = () => {
    if (!edit) return;
    setEdit(null);
    const type = types.find((entry) => entry.id === edit.id);
    if (type) updatePhysicalCableType(type.id, { label: edit.label.trim() || type.label, code: edit.code.trim() });
  };
  const remove = async (type: PhysicalCableType) => {
    if (physicalCableTypeUsage(project.connections, type.id).usageCount > 0) {
      setInUse(type);
      return;
    }
    if ((await confirm(translate('Eliminare il tipo fisico "{0}"?', [type.label]))) === true) removePhysicalCableType(type.id);
  };
  const add = () => {
    if (addPhysicalCableType(newLabel) !== null) setNewLabel("");
  };

  return (
    <section className="overview-card" data-role="cable-types">
      <h3>{translate("Tipi fisici di cavo")}</h3>
      <p className="overview-muted">
        {translate(
          "Catalogo del progetto — es. CAT6A, CAT6A armato, OM4, 2x1.5 mm², Coassiale RG6 — assegnabile a un cavo dalle sue Proprietà. Indipendente dal Tipo di segnale (colore/compatibilità porte), che resta invariato. Il Codice è usato nelle sigle cavo componibili.",
        )}
      </p>
      <fieldset className="overview-fieldset" disabled={!project.canEdit}>
        {types.length === 0 ? (
          <p className="overview-muted">{translate("Nessun tipo fisico definito.")}</p>
        ) : (
          <ul className="overview-rows" data-role="cable-type-list">
            {types.map((type) => (
              <li key={type.id} data-cable-type={type.id}>
                {edit?.id === type.id ? (
                  <span
                    className="overview-inline-edit"
                    onBlur={(event) => {
                      if (!event.currentTarget.contains(event.relatedTarget)) commit();
                    }}
                    onKeyDown={(event) => {
                      if (event.key === "Enter") commit();
                      if (event.key === "Escape") setEdit(null);
                    }}
                  >
                    <input autoFocus aria-label={translate("Nome")} value={edit.label} onChange={(event) => setEdit({ ...edit, label: event.target.value })} />
                    <input aria-label={translate("Codice")} placeholder={translate("Codice")} title={translate("Usato nelle sigle cavo componibili.")} value={edit.code} onChange={(event) => setEdit({ ...edit, code: event.target.value })} />
                  </span>
                ) : (
                  <button type="button" className="overview-link" onClick={() => setEdit({ id: type.id, label: type.label, code: type.code ?? "" })}>
                    {type.label}
                    {type.code && ` · ${type.code}`}
                  </button>
                )}
                <button type="button" title={translate("Elimina tipo fisico")} onClick={() => void remove(type)}>
                  ×
                </button>
              </li>
            ))}
          </ul>
        )}
        <div className="overview-add">
          <input
            value={newLabel}
            placeholder={translate("Nome nuovo tipo fisico (es. CAT6A armato)")}
            aria-label={translate("Nome nuovo tipo fisico (es. CAT6A armato)")}
            onChange={(event) => setNewLabel(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") add();
            }}
          />
          <button type="button" onClick={add}>
            {translate("+ Aggiungi")}
          </button>
        </div>
      </fieldset>
      {inUse && <CableTypeInUseDialog type={inUse} others={types.filter((type) => type.id !== inUse.id)} onClose={() => setInUse(null)} />}
    </section>
  );
}

export function CableTypeInUseDialog({ type, others, onClose }: { type: PhysicalCableType; others: readonly PhysicalCableType[]; onClose(): void }) {
  const project = useProject();
  const [replacement, setReplacement] = useState("");
  const usage = physicalCableTypeUsage(project.connections, type.id);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onClose]);
  const remap = () => {
    if (replacement === "") return;
    project.remapPhysicalCableType(type.id, replacement);
    removePhysicalCableType(type.id);
    onClose();
  };
  return (
    <div className="dialog-backdrop" onClick={onClose}>
      <div className="dialog" role="dialog" aria-modal="true" aria-label={translate("Tipo fisico in uso")} data-role="cable-type-in-use" onClick={(event) => event.stopPropagation()}>
        <div className="overview-dialog-head">
          <h3>{translate("Tipo fisico in uso")}</h3>
          <button type="button" onClick={onClose}>
            {translate("✕ Chiudi")}
          </button>
        </div>
        <p>{translate("{0} non può essere eliminato: è ancora in uso.", [`“${type.label}”`])}</p>
        <ul>
          <li data-role="base-usage">{translatePlural(usage.baseCount, "{n} cavo lo usa come tipo base", "{n} cavi lo usano come tipo base")}</li>
          {usage.overrideCount > 0 && <li>{translatePlural(usage.overrideCount, "{n} tratto lo usa come override", "{n} tratti lo usano come override")}</li>}
        </ul>
        <p>
          {translate("Cavi:")} {usage.affectedCodes.map((code) => code || translate("(senza codice)")).join(", ")}
        </p>
        {others.length > 0 ? (
          <div className="overview-row-actions">
            <label>
              {translate("Remappa utilizzi su")}{" "}
              <select value={replacement} disabled={!project.canEdit} onChange={(event) => setReplacement(event.target.value)}>
                <option value="">{translate("— scegli un tipo sostitutivo —")}</option>
                {others.map((other) => (
                  <option key={other.id} value={other.id}>
                    {other.label}
                  </option>
                ))}
              </select>
            </label>
            <button type="button" disabled={replacement === "" || !project.canEdit} onClick={remap}>
              {translate("Remappa ed elimina")}
            </button>
          </div>
        ) : (
          <p className="overview-muted">{translate("Crea prima un altro tipo fisico per poter remappare e completare l'eliminazione.")}</p>
        )}
      </div>
    </div>
  );
}
