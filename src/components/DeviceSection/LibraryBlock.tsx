// "Libreria" of the device section: product replacement (or why it is not offered) and saving the
// placed device as a new custom library device.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import { saveCustomType } from "../../library/libraryWrites";
import type { Device } from "../../model/records";
import { replacementRefusalOf } from "../../utils/typeReplacement";
import { libraryTypeFromDevice } from "./deviceSection";
import { ReplaceProductDialog } from "./ReplaceProductDialog";
import { refusalMessage } from "./replacementTexts";

const SAVED_NOTE_MS = 2_500;

export function LibraryBlock({ device, disabled }: { device: Device; disabled: boolean }) {
  const [replacing, setReplacing] = useState(false);
  const [replaced, setReplaced] = useState(false);
  const [naming, setNaming] = useState<string | null>(null);
  const [saved, setSaved] = useState<"saved" | "failed" | null>(null);
  const refusal = replacementRefusalOf(device);

  useEffect(() => {
    if (saved !== "saved") return;
    const timer = setTimeout(() => setSaved(null), SAVED_NOTE_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  const save = () => {
    const name = (naming ?? "").trim();
    if (name === "") return;
    const ok = saveCustomType(libraryTypeFromDevice(getEffectiveDeviceTypeCached(device), name, Date.now()));
    setNaming(null);
    setSaved(ok ? "saved" : "failed");
  };

  return (
    <div className="device-block" data-role="device-library">
      <p className="device-subtitle">{translate("Libreria")}</p>
      <button type="button" data-role="device-replace" disabled={disabled || refusal !== null} onClick={() => setReplacing(true)}>
        {translate("Sostituisci prodotto…")}
      </button>
      {refusal && (
        <p className="device-note" data-role="device-replace-reason">
          {refusalMessage(refusal)}
        </p>
      )}
      {replaced && <p className="ok">{translate("Prodotto sostituito: porte e collegamenti sono stati mantenuti.")}</p>}
      {naming === null ? (
        <button type="button" data-role="device-save-library" onClick={() => setNaming(device.label)}>
          {translate("Salva come dispositivo di libreria")}
        </button>
      ) : (
        <div className="device-row" data-role="device-save-form">
          <input
            type="text"
            data-role="device-save-name"
            autoFocus
            placeholder={translate("Nome del dispositivo di libreria")}
            value={naming}
            onChange={(event) => setNaming(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") save();
            }}
          />
          <button type="button" data-role="device-save-confirm" disabled={naming.trim() === ""} onClick={save}>
            {translate("Conferma")}
          </button>
          <button type="button" onClick={() => setNaming(null)}>
            {translate("Annulla")}
          </button>
        </div>
      )}
      {saved === "saved" && <p className="ok">{translate("Salvato in libreria, sotto \"Personalizzati\".")}</p>}
      {saved === "failed" && <p className="warn">{translate("Impossibile salvare nella libreria.")}</p>}
      {replacing && (
        <ReplaceProductDialog
          device={device}
          close={() => setReplacing(false)}
          replaced={() => {
            setReplacing(false);
            setReplaced(true);
          }}
        />
      )}
    </div>
  );
}
