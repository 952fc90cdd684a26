// The electrical panel view's details of the selection: a placed device, an accessory, or a panel
// with its measures, its product fields and "Elimina".
import { translate, translatePlural } from "../../i18n";
import type { DinPanel } from "../../model/catalogRecords";
import { useProject } from "../../provider/ProjectProvider";
import { useDinPanels } from "../../stores/hooks";
import { renameDinPanel, updateDinPanel } from "../../stores/dinPanelStore";
import { accessoryModuleWidth, deviceModuleWidth, dinPanelGeometry } from "../../utils/dinPanelScale";
import type { DinSelection } from "./dinPanelModel";
import { modulesText } from "./PanelCard";

export interface DinPanelDetailsProps {
  selection: DinSelection;
  canEdit: boolean;
  onDelete(panel: DinPanel): void;
}

const widthText = (count: number) => translatePlural(count, "{n} modulo DIN", "{n} moduli DIN");
const mm = (value: number) => translate("{0} mm", [String(value)]);

export function DinPanelDetails({ selection, canEdit, onDelete }: DinPanelDetailsProps) {
  const project = useProject();
  const panels = useDinPanels();

  if (selection?.kind === "device") {
    const device = project.devices.find((entry) => entry.id === selection.id);
    if (!device) return <p className="muted">{translate("Dispositivo non trovato.")}</p>;
    return (
      <div className="din-details" data-role="din-details-device">
        <h4>{device.label}</h4>
        <p>{widthText(deviceModuleWidth(device))}</p>
        <button type="button" data-role="din-remove-device" disabled={!canEdit} onClick={() => project.setDeviceDinSlot(device.id, null, null, null)}>
          {translate("Rimuovi dal quadro")}
        </button>
      </div>
    );
  }

  if (selection?.kind === "accessory") {
    const accessory = project.dinPanelAccessories.find((entry) => entry.id === selection.id);
    if (!accessory) return <p className="muted">{translate("Accessorio non trovato.")}</p>;
    return (
      <div className="din-details" data-role="din-details-accessory">
        <label className="din-field">
          <span>{translate("Nome")}</span>
          <input value={accessory.label} disabled={!canEdit} data-role="din-accessory-name" onChange={(event) => project.renameDinAccessory(accessory.id, event.target.value)} />
        </label>
        <p>{widthText(accessoryModuleWidth(accessory))}</p>
        <button type="button" data-role="din-remove-accessory" disabled={!canEdit} onClick={() => project.removeDinAccessory(accessory.id)}>
          {translate("Elimina accessorio")}
        </button>
      </div>
    );
  }

  const panel = selection?.kind === "panel" ? panels.find((entry) => entry.id === selection.id) : undefined;
  if (!panel) return <p className="muted">{translate("Seleziona un quadro per vederne i dettagli.")}</p>;
  const g = dinPanelGeometry(panel);
  const text = (key: "manufacturer" | "series") => (typeof panel[key] === "string" ? panel[key] : "");
  const rows: [string, string, string][] = [
    ["total", translate("Moduli totali"), `${modulesText(g.totalModules)} (${g.rows} × ${g.modulesPerRow})`],
    ["pitch", translate("Passo modulo"), mm(g.modulePitch)],
    ["outerWidth", translate("Larghezza esterna"), mm(Math.round(g.outerWidth))],
    ["outerHeight", translate("Altezza esterna"), mm(Math.round(g.outerHeight))],
    ["outerDepth", translate("Profondità esterna"), mm(Math.round(g.outerDepth))],
  ];
  if (g.recess) {
    rows.push(
      ["recessWidth", translate("Larghezza incasso"), mm(Math.round(g.recess.width))],
      ["recessHeight", translate("Altezza incasso"), mm(Math.round(g.recess.height))],
      ["recessDepth", translate("Profondità incasso"), mm(Math.round(g.recess.depth))],
    );
  }
  return (
    <div className="din-details" data-role="din-details-panel">
      <input value={panel.name} aria-label={translate("Nome quadro")} disabled={!canEdit} onChange={(event) => canEdit && renameDinPanel(panel.id, event.target.value)} />
      <button type="button" data-role="din-delete-panel" disabled={!canEdit} onClick={() => onDelete(panel)}>
        {translate("Elimina")}
      </button>
      <table className="din-measures" data-role="din-measures">
        <tbody>
          {rows.map(([key, label, value]) => (
            <tr key={key} data-measure={key}>
              <th scope="row">{label}</th>
              <td>{value}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="muted">
        {translate("Prodotto reale (opzionale) — se compilati, in futuro potranno sovrascrivere le dimensioni generiche qui sopra con quelle del datasheet del produttore.")}
      </p>
      <input
        value={text("manufacturer")}
        placeholder={translate("Produttore (es. ABB, Schneider...)")}
        disabled={!canEdit}
        onChange={(event) => canEdit && updateDinPanel(panel.id, { manufacturer: event.target.value })}
      />
      <input value={text("series")} placeholder={translate("Serie / modello")} disabled={!canEdit} onChange={(event) => canEdit && updateDinPanel(panel.id, { series: event.target.value })} />
    </div>
  );
}
