// "Composizione kit" of the type editor: the kit switch, one card per component (role, label, a
// searchable type choice), the definition's issues per card and for the whole kit.
import { useState } from "react";
import { translate } from "../../i18n";
import type { CompositeComponent, DeviceType } from "../../model/records";
import { validateCompositeType } from "../../utils/kits";
import { componentTypeOptions, kitIssueMessage, kitOffQuestion, unavailableTypeOption } from "../../utils/kitTexts";
import { useConfirm } from "../ConfirmProvider";

export interface KitCompositionProps {
  typeId: string;
  type: DeviceType;
  allTypes: readonly DeviceType[];
  updateType(patch: Partial<DeviceType>): void;
}

export function KitComposition({ typeId, type, allTypes, updateType }: KitCompositionProps) {
  const confirm = useConfirm();
  const [searches, setSearches] = useState<Record<number, string>>({});
  const components: CompositeComponent[] = Array.isArray(type.compositeComponents) ? type.compositeComponents : [];
  const on = Array.isArray(type.compositeComponents);
  const check = validateCompositeType({ ...type, id: typeId }, allTypes);
  const known = new Set(allTypes.map((entry) => entry.id));

  const toggle = async (next: boolean) => {
    if (next) {
      updateType({ compositeComponents: [] });
      return;
    }
    const question = kitOffQuestion(components.length);
    if (question !== null && (await confirm(question)) !== true) return;
    updateType({ compositeComponents: undefined });
  };
  const change = (index: number, patch: Partial<CompositeComponent>) =>
    updateType({ compositeComponents: components.map((component, i) => (i === index ? { ...component, ...patch } : component)) });

  return (
    <div className="kit-composition" data-role="kit-composition">
      <label className="type-editor-check">
        <input type="checkbox" data-role="kit-on" checked={on} onChange={(event) => void toggle(event.target.checked)} />
        {translate("Prodotto composito / Kit")}
      </label>
      {on && (
        <>
          <p className="type-editor-note">
            {translate(
              "Questo prodotto di catalogo si espande in più dispositivi fisici indipendenti (es. TX/RX). Il codice prodotto sopra resta l'articolo commerciale; ogni componente qui sotto rimane un tipo dispositivo normale, con le proprie porte/dimensioni/RU/potenza.",
            )}
          </p>
          {components.map((component, index) => {
            const options = componentTypeOptions(typeId, allTypes, searches[index] ?? "");
            const missing = component.deviceTypeId !== "" && !known.has(component.deviceTypeId) ? unavailableTypeOption(component.deviceTypeId) : null;
            const shown = missing ? [missing, ...options] : options;
            const selectedOutside = component.deviceTypeId !== "" && !missing && !options.some((option) => option.id === component.deviceTypeId);
            const selected = selectedOutside ? allTypes.find((entry) => entry.id === component.deviceTypeId) : undefined;
            return (
              <div key={index} className="kit-component" data-role="kit-component">
                <div className="type-editor-row">
                  <input
                    type="text"
                    data-role="kit-role"
                    placeholder={translate("Ruolo (es. TX)")}
                    value={component.role}
                    onChange={(event) => change(index, { role: event.target.value })}
                  />
                  <button type="button" data-role="kit-remove" onClick={() => updateType({ compositeComponents: components.filter((_, i) => i !== index) })}>
                    {translate("Rimuovi componente")}
                  </button>
                </div>
                <input
                  type="text"
                  data-role="kit-label"
                  placeholder={translate("Etichetta (opzionale, es. Trasmettitore)")}
                  value={component.label ?? ""}
                  onChange={(event) => change(index, { label: event.target.value })}
                />
                <input
                  type="search"
                  data-role="kit-search"
                  placeholder={translate("Cerca tipo dispositivo...")}
                  value={searches[index] ?? ""}
                  onChange={(event) => setSearches({ ...searches, [index]: event.target.value })}
                />
                <select data-role="kit-type" value={component.deviceTypeId} onChange={(event) => change(index, { deviceTypeId: event.target.value })}>
                  <option value="">{translate("Seleziona tipo dispositivo...")}</option>
                  {selected && <option value={selected.id}>{selected.name || selected.id}</option>}
                  {shown.map((option) => (
                    <option key={option.id} value={option.id}>
                      {option.text}
                    </option>
                  ))}
                </select>
                {check.issues
                  .filter((issue) => issue.index === index)
                  .map((issue, i) => (
                    <p key={i} className={issue.blocking ? "type-editor-error" : "type-editor-warning"}>
                      {kitIssueMessage(issue)}
                    </p>
                  ))}
              </div>
            );
          })}
          {check.issues
            .filter((issue) => issue.index === undefined)
            .map((issue, i) => (
              <p key={i} className="type-editor-error" data-role="kit-issue">
                {kitIssueMessage(issue)}
              </p>
            ))}
          {check.valid && components.length > 0 && <p className="type-editor-ok">{translate("✓ Definizione kit valida.")}</p>}
          <button type="button" data-role="kit-add-component" onClick={() => updateType({ compositeComponents: [...components, { role: "", label: "", deviceTypeId: "" }] })}>
            {translate("+ Aggiungi componente")}
          </button>
        </>
      )}
    </div>
  );
}
