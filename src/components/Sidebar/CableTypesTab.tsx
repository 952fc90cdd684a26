// The "Tipi Cavo" tab: every signal type of the merged table, edited in place (each change is
// stored at once as the type's override), custom types added and deleted.
import { useState } from "react";
import { NewNameField } from "./NewNameField";
import { translate } from "../../i18n";
import { parseNumber } from "../../i18n/numbers";
import { createCustomPortType, isCustomSignalType, removeCustomPortType, savePortTypeOverride, type PortType } from "../../library/signalTypes";
import { useProject } from "../../provider/ProjectProvider";
import { usePortTypes } from "../useLibrary";

export function CableTypesTab() {
  const table = usePortTypes();
  const [name, setName] = useState("");
  const create = () => {
    if (createCustomPortType(name) !== null) setName("");
  };
  return (
    <div className="cable-types" data-role="cable-types-tab">
      <p className="zones-note">
        {translate("I tipi predefiniti si possono modificare ma non eliminare (sono usati dalla libreria base). I tipi personalizzati si possono eliminare liberamente.")}
      </p>
      {[...table].map((type) => (
        <TypeCard key={type.id} type={type} all={[...table]} />
      ))}
      <NewNameField placeholder={translate("Nome nuovo tipo (es. HDBaseT)")} value={name} onChange={setName} onAdd={create} />
    </div>
  );
}

function TypeCard({ type, all }: { type: PortType; all: readonly PortType[] }) {
  const project = useProject();
  const custom = isCustomSignalType(type.id);
  const save = (patch: Partial<PortType>) => savePortTypeOverride(type.id, patch);
  const compatible = Array.isArray(type.compatibleWith) ? type.compatibleWith : [];
  const labelOf = (id: string) => all.find((entry) => entry.id === id)?.label ?? id;
  return (
    <div className="cable-type-card" data-signal-type={type.id}>
      <div className="cable-type-row">
        <input type="color" title={translate("Colore")} value={/^#[0-9a-f]{6}$/i.test(type.color) ? type.color : "#94a3b8"} onChange={(event) => save({ color: event.target.value })} />
        <input type="text" title={translate("Nome del tipo di segnale")} placeholder={translate("Nome")} value={type.label} onChange={(event) => save({ label: event.target.value })} />
        <button
          type="button"
          disabled={!custom}
          title={custom ? translate("Elimina tipo") : translate("Tipo predefinito, non eliminabile")}
          onClick={() => removeCustomPortType(type.id)}
        >
          ✕
        </button>
      </div>
      <div className="cable-type-row">
        <input type="text" title={translate("Etichetta breve (badge su porte/legenda)")} placeholder={translate("Sigla")} value={type.shortLabel} onChange={(event) => save({ shortLabel: event.target.value })} />
        <input type="text" title={translate("Connettore fisico")} placeholder={translate("Connettore")} value={type.connector} onChange={(event) => save({ connector: event.target.value })} />
        <input
          type="text"
          inputMode="decimal"
          title={translate("Lunghezza massima consigliata (m)")}
          placeholder={translate("m max")}
          defaultValue={typeof type.maxLengthMeters === "number" ? String(type.maxLengthMeters) : ""}
          onBlur={(event) => {
            const text = event.target.value.trim();
            if (text === "") save({ maxLengthMeters: null });
            else {
              const parsed = parseNumber(text);
              if (parsed !== "" && Number(parsed) >= 0) save({ maxLengthMeters: Number(parsed) });
            }
          }}
        />
      </div>
      <div className="cable-type-row cable-type-compat">
        <span>{translate("Compatibile anche con:")}</span>
        {compatible.map((id) => (
          <span key={id} className="library-chip">
            {labelOf(id)}{" "}
            <button type="button" title={translate("Rimuovi compatibilità")} onClick={() => save({ compatibleWith: compatible.filter((entry) => entry !== id) })}>
              ×
            </button>
          </span>
        ))}
        <select
          value=""
          title={translate("Aggiungi un altro tipo di porta compatibile — un cavo potrà collegare le due senza avviso di incompatibilità")}
          onChange={(event) => {
            if (event.target.value) save({ compatibleWith: [...compatible, event.target.value] });
          }}
        >
          <option value="">{translate("+ aggiungi")}</option>
          {all
            .filter((entry) => entry.id !== type.id && !compatible.includes(entry.id))
            .map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.label}
              </option>
            ))}
        </select>
      </div>
      <button type="button" className="cable-type-face" onClick={() => project.setPortShapeEditorType(type.id)}>
        {translate("✎ Modifica forma porta")}
      </button>
    </div>
  );
}
