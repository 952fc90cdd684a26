// "+ Nuovo dispositivo": a custom device from a name, sizes, colour, icon, rack units, power and
// measures, with a live preview of its body. The record and its save are src/library/quickDevice.ts.
import { useState } from "react";
import { translate } from "../../i18n";
import { drawingPreview } from "../../deviceRenderer/deviceSvg";
import { renderIcon } from "../../deviceRenderer/iconSvg";
import { PALETTES } from "../../deviceRenderer/palette";
import { ICON_IDS } from "../../library/deviceIcons";
import { canCreateQuickDevice, createQuickDevice, QUICK_FORM_DEFAULTS, type QuickDeviceForm as Form } from "../../library/quickDevice";
import { pickIcon } from "../../library/typeFieldRules";
import type { DeviceType } from "../../model/records";
import { svgToReact } from "../svgToReact";
import { usePortTypes } from "../useLibrary";

type NumberField = Exclude<keyof Form, "name" | "color" | "icon">;

export function QuickDeviceForm({ onCreated }: { onCreated(type: DeviceType): void }) {
  const [form, setForm] = useState<Form>(QUICK_FORM_DEFAULTS);
  const signalTypes = usePortTypes();
  const set = (patch: Partial<Form>) => setForm((was) => ({ ...was, ...patch }));
  const create = () => {
    const type = createQuickDevice(form);
    if (type) onCreated(type);
  };
  const number = (field: NumberField, label: string, options: { title?: string; min?: number; placeholder?: string } = {}) => (
    <label className="quick-device-field" title={options.title}>
      {label && <span>{label}</span>}
      <input
        type="number"
        data-role={`quick-${field}`}
        min={options.min ?? 0}
        placeholder={options.placeholder}
        value={form[field] === 0 && options.placeholder ? "" : form[field]}
        onChange={(event) => set({ [field]: event.target.value === "" ? 0 : Number(event.target.value) })}
      />
    </label>
  );
  const preview = drawingPreview({
    mode: "rack",
    ru: 0,
    width: form.width,
    height: form.height,
    color: form.color,
    drawing: null,
    ports: [{ id: "p1", label: "P1", type: "any", side: "right", offset: 0.5 }],
    signalTypes,
    palette: PALETTES.light,
  });
  return (
    <div className="quick-device" data-role="quick-device-form">
      <input
        type="text"
        data-role="quick-name"
        placeholder={translate("Nome del nuovo dispositivo")}
        aria-label={translate("Nome del nuovo dispositivo")}
        value={form.name}
        autoFocus
        onChange={(event) => set({ name: event.target.value })}
        onKeyDown={(event) => {
          if (event.key === "Enter" && canCreateQuickDevice(form)) create();
        }}
      />
      <div className="quick-device-row">
        {number("width", translate("Larghezza"), { min: 30 })}
        {number("height", translate("Altezza"), { min: 30 })}
        <label className="quick-device-field">
          <span>{translate("Colore")}</span>
          <input type="color" data-role="quick-color" value={form.color} onChange={(event) => set({ color: event.target.value })} />
        </label>
      </div>
      <div className="quick-device-field">
        <span>{translate("Icona (vista I/O Mapping)")}</span>
        <div className="quick-device-icons">
          {ICON_IDS.map((id) => {
            const icon = renderIcon(id, 16);
            return (
              <button key={id} type="button" title={id} aria-pressed={form.icon === id} onClick={() => set({ icon: pickIcon(form.icon, id) })}>
                {icon ? svgToReact(icon) : id}
              </button>
            );
          })}
        </div>
      </div>
      <div className="quick-device-row">
        {number("ru", translate("RU (rack)"), { title: translate("Altezza in unità rack — 0 se non va a rack") })}
        {number("wattsMax", translate("Watt max"), { title: translate("Assorbimento massimo, per il calcolo BTU/h") })}
      </div>
      <div className="quick-device-row">
        {number("poeSupplyWatts", translate("PoE erogato (W)"), { title: translate("Solo per uno switch: quanto PoE può erogare in totale") })}
        {number("poeDrawWatts", translate("PoE assorbito (W)"), { title: translate("Solo per un dispositivo alimentato via PoE: quanto assorbe") })}
      </div>
      {form.ru > 0 ? (
        <>
          <p className="quick-device-label">
            {translate("Larghezza rack (mm) — per il disegno nella vista CAD del rack. Lascia vuoto per la larghezza standard (450mm, o metà se condivide la riga)")}
          </p>
          <div className="quick-device-row">{number("physicalWidthMm", "", { placeholder: translate("L") })}</div>
        </>
      ) : (
        <>
          <p className="quick-device-label">{translate("Dimensioni fisiche (mm) — per inserirlo in cassetti/supporti rack")}</p>
          <div className="quick-device-row">
            {number("physicalWidthMm", "", { placeholder: translate("L") })}
            {number("physicalHeightMm", "", { placeholder: translate("A") })}
            {number("physicalDepthMm", "", { placeholder: translate("P") })}
          </div>
        </>
      )}
      <div className="quick-device-preview">{preview.svg ? svgToReact(preview.svg) : <small>{preview.hint}</small>}</div>
      <p className="quick-device-note">{translate("Parte con una porta generica: aggiungi, sposta o rimuovi le altre dal pannello proprietà una volta piazzato.")}</p>
      <button type="button" className="primary" data-role="quick-create" disabled={!canCreateQuickDevice(form)} onClick={create}>
        {translate("Crea e aggiungi alla libreria")}
      </button>
    </div>
  );
}
