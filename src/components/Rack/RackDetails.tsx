// The rack view's details of the local selection: a racked device with its row occupancy, or an
// accessory with its name, product override, custom face, contents and row occupancy.
import { useMemo, useState } from "react";
import { currentCloudProjectId } from "../../drawingCloud/cloudLink";
import { translate } from "../../i18n";
import {
  deviceFitsCarrier,
  getRackAccessoryType,
  getRackAccessoryTypeOverride,
  removeRackAccessoryTypeOverride,
  saveRackAccessoryTypeOverride,
} from "../../library/accessoryTypes";
import { getEffectiveDeviceTypeCached } from "../../library/deviceLibrary";
import type { Device, RackAccessory, RackColumn } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { storeProjectLogo, useLogo } from "../../print/logos";
import { NO_ZONE_KEY } from "../../utils/zones";
import { useRacks, useZones } from "../../stores/hooks";
import { deviceRackUnits } from "../../utils/racks";
import { Placeholder } from "../Placeholder";
import { containerCandidates, type LocalSelection } from "./rackModel";

export interface RackDetailsProps {
  selection: LocalSelection;
  canEdit: boolean;
  readOnly: boolean;
  onSelect(selection: LocalSelection): void;
}

interface Occupant {
  id: string;
  rackId: string | null;
  rackPosition: number | null;
  ru: number;
  column: RackColumn;
}

/** "Occupazione riga": split a whole row, or take the whole row back while the other half is free. */
function RowOccupancy({ item, others, canEdit, onColumn }: { item: Occupant; others: readonly Occupant[]; canEdit: boolean; onColumn(column: RackColumn): void }) {
  const otherHalfTaken = others.some((other) => other.id !== item.id && other.rackId === item.rackId && other.rackPosition === item.rackPosition && other.ru === item.ru && other.column !== "full" && other.column !== item.column);
  return (
    <div className="rack-occupancy" data-role="row-occupancy">
      <h5>{translate("Occupazione riga")}</h5>
      {item.column === "full" ? (
        <button type="button" disabled={!canEdit} title={translate("Libera l'altra metà della riga per un secondo dispositivo/accessorio della stessa altezza")} onClick={() => onColumn("left")}>
          {translate("↔ Dividi riga (metà larghezza)")}
        </button>
      ) : (
        <button type="button" disabled={!canEdit || otherHalfTaken} title={otherHalfTaken ? translate("Libera prima l'altra metà della riga") : undefined} onClick={() => onColumn("full")}>
          {translate("Torna a larghezza intera")}
        </button>
      )}
    </div>
  );
}

export function RackDetails({ selection, canEdit, readOnly, onSelect }: RackDetailsProps) {
  const project = useProject();
  if (project.selection?.kind === "libraryType") {
    return (
      <div data-role="rack-details">
        <h4>{translate("Proprietà")}</h4>
        <Placeholder name={translate("Scheda del tipo di dispositivo")} />
      </div>
    );
  }
  return (
    <div data-role="rack-details">
      <h4>{translate("Dettagli")}</h4>
      {!selection ? (
        <p className="muted">{translate("Seleziona un dispositivo o un accessorio nell'elevazione per vederne i dettagli.")}</p>
      ) : selection.kind === "device" ? (
        <DeviceDetails id={selection.id} canEdit={canEdit} />
      ) : (
        <AccessoryDetails id={selection.id} canEdit={canEdit} readOnly={readOnly} onSelect={onSelect} />
      )}
    </div>
  );
}

const occupantOfDevice = (device: Device): Occupant => ({
  id: device.id,
  rackId: device.rackId ?? null,
  rackPosition: device.rackPosition ?? null,
  ru: deviceRackUnits(device).ru,
  column: device.rackColumn ?? "full",
});
const occupantOfAccessory = (accessory: RackAccessory): Occupant => ({
  id: accessory.id,
  rackId: accessory.rackId,
  rackPosition: accessory.rackPosition,
  ru: accessory.ru,
  column: accessory.rackColumn ?? "full",
});

function DeviceDetails({ id, canEdit }: { id: string; canEdit: boolean }) {
  const project = useProject();
  const device = project.devices.find((entry) => entry.id === id);
  if (!device) return <p className="muted">{translate("Dispositivo non trovato.")}</p>;
  const type = getEffectiveDeviceTypeCached(device);
  const racked = typeof device.rackId === "string" && device.rackId !== "" && !device.containerId;
  const others = [...project.devices.map(occupantOfDevice), ...project.rackAccessories.map(occupantOfAccessory)];
  return (
    <div data-role="rack-device-details" data-device-id={device.id}>
      <p>
        <strong>{device.label}</strong>
      </p>
      <p className="muted">{typeof type.partNumber === "string" ? type.partNumber : ""}</p>
      {racked && <RowOccupancy item={occupantOfDevice(device)} others={others} canEdit={canEdit} onColumn={(column) => project.setDeviceRackColumn(device.id, column)} />}
      {(device.rackId || device.containerId) && (
        <button type="button" disabled={!canEdit} onClick={() => (device.containerId ? project.setDeviceContainer(device.id, null) : project.setDeviceRackSlot(device.id, null))}>
          {translate("Rimuovi dal rack")}
        </button>
      )}
      <Placeholder name={translate("Dispositivo posato")} />
    </div>
  );
}

function AccessoryDetails({ id, canEdit, readOnly, onSelect }: { id: string; canEdit: boolean; readOnly: boolean; onSelect(selection: LocalSelection): void }) {
  const project = useProject();
  const racks = useRacks();
  const zones = useZones();
  const [loading, setLoading] = useState(false);
  const candidateGroups = useMemo(() => containerCandidates(project.devices, zones), [project.devices, zones]);
  const accessory = project.rackAccessories.find((entry) => entry.id === id);
  if (!accessory) return <p className="muted">{translate("Accessorio non trovato.")}</p>;
  const type = getRackAccessoryType(accessory.typeId);
  const override = getRackAccessoryTypeOverride(accessory.typeId);
  const contents = project.devices.filter((device) => device.containerId === accessory.id);
  const style = (patch: Record<string, unknown>) => project.setRackAccessoryStyle(accessory.id, patch);
  const others = [...project.devices.map(occupantOfDevice), ...project.rackAccessories.map(occupantOfAccessory)];

  // A cloud project keeps the logo in the file service; a local one, or a failed upload, as a data URL.
  const loadLogo = (file: File | undefined) => {
    if (!file || !canEdit) return;
    setLoading(true);
    storeProjectLogo(file, { cloudProjectId: currentCloudProjectId() })
      .then((stored) => style({ logoDataUrl: stored.dataUrl, logoFileId: stored.fileId }))
      .catch((error: unknown) => console.warn("[rack] panel logo could not be read", error))
      .finally(() => setLoading(false));
  };
  const option = (device: Device) => (
    <option key={device.id} value={device.id}>
      {device.label}
      {!type || deviceFitsCarrier(getEffectiveDeviceTypeCached(device), type) ? "" : ` ${translate("(non entra — dimensioni superiori al cassetto)")}`}
    </option>
  );
  const onlyNoZone = candidateGroups.length === 1 && candidateGroups[0]!.key === NO_ZONE_KEY;

  return (
    <div data-role="rack-accessory-details" data-accessory-id={accessory.id}>
      <label className="rack-field">
        <span>{translate("Nome")}</span>
        <input value={accessory.label} disabled={!canEdit} onChange={(event) => style({ label: event.target.value })} />
        <small className="muted">{translate("Nome di questa singola installazione — non tocca il prodotto a catalogo.")}</small>
      </label>
      {type && (
        <fieldset className="rack-product" disabled={readOnly}>
          <legend>
            {translate("Prodotto —")} {override ? translate("modificato") : translate("di catalogo")}
          </legend>
          <input value={type.name} placeholder={translate("Nome prodotto")} onChange={(event) => saveRackAccessoryTypeOverride(type.id, { name: event.target.value })} />
          <input type="color" value={type.color} title={translate("Colore prodotto")} onChange={(event) => saveRackAccessoryTypeOverride(type.id, { color: event.target.value })} />
          <small className="muted">{translate("Modifica il prodotto condiviso — vale per ogni {0} già posato o futuro, resta solo su questo browser.", [type.name])}</small>
          {override && (
            <button type="button" onClick={() => removeRackAccessoryTypeOverride(type.id)}>
              {translate("↺ Ripristina originale di catalogo")}
            </button>
          )}
        </fieldset>
      )}
      {type?.customizable && (
        <fieldset className="rack-custom" disabled={!canEdit}>
          <label className="rack-field">
            <span>{translate("Scritta personalizzata")}</span>
            <input value={typeof accessory.customText === "string" ? accessory.customText : ""} placeholder={translate("es. VUOTO / RISERVATO / nome cliente")} onChange={(event) => style({ customText: event.target.value })} />
          </label>
          <label className="rack-field">
            <span>{translate("Altezza testo (mm)")}</span>
            <input
              type="number"
              min={2}
              max={40}
              step={0.5}
              value={typeof accessory.customTextSizeMm === "number" ? accessory.customTextSizeMm : ""}
              onChange={(event) => {
                const value = Number(event.target.value);
                if (Number.isFinite(value)) style({ customTextSizeMm: Math.min(40, Math.max(2, value)) });
              }}
            />
          </label>
          <label className="rack-field">
            <span>{translate("Colore")}</span>
            <input
              type="color"
              value={typeof accessory.customTextColor === "string" ? accessory.customTextColor : "#f1f5f9"}
              title={translate("Colore del testo. Bianco/nero vengono invertiti automaticamente dove non si leggerebbero (tema chiaro, stampa).")}
              onChange={(event) => style({ customTextColor: event.target.value })}
            />
          </label>
          <div className="rack-field">
            <span>{translate("Logo")}</span>
            <LogoPreview dataUrl={accessory.logoDataUrl} fileId={accessory.logoFileId} />
            <label className="button">
              {loading ? translate("Caricamento...") : translate("Carica logo")}
              <input
                type="file"
                accept="image/*"
                hidden
                disabled={loading}
                data-role="panel-logo-file"
                onChange={(event) => {
                  loadLogo(event.target.files?.[0]);
                  event.target.value = "";
                }}
              />
            </label>
            {Boolean(accessory.logoDataUrl || accessory.logoFileId) && (
              <button type="button" onClick={() => style({ logoDataUrl: null, logoFileId: null })}>
                {translate("Rimuovi")}
              </button>
            )}
          </div>
        </fieldset>
      )}
      {type?.holdsDevices && (
        <div className="rack-contents" data-role="container-contents">
          <h5>{translate("Contenuto ({0})", [String(contents.length)])}</h5>
          {contents.length === 0 ? (
            <p className="muted">{translate("Vuoto.")}</p>
          ) : (
            <ul className="rack-list">
              {contents.map((device) => (
                <li key={device.id}>
                  <button type="button" className="link" onClick={() => onSelect({ kind: "device", id: device.id })}>
                    {device.label}
                  </button>
                  <button type="button" disabled={!canEdit} onClick={() => project.setDeviceContainer(device.id, null)}>
                    ✕
                  </button>
                </li>
              ))}
            </ul>
          )}
          <label className="rack-field">
            <span>{translate("Aggiungi dispositivo non a rack")}</span>
            <select value="" disabled={!canEdit} data-role="add-to-container" onChange={(event) => event.target.value && project.setDeviceContainer(event.target.value, accessory.id)}>
              <option value="">{translate("Scegli...")}</option>
              {onlyNoZone
                ? candidateGroups[0]!.devices.map(option)
                : candidateGroups.map((group) => (
                    <optgroup key={group.key} label={group.label}>
                      {group.devices.map(option)}
                    </optgroup>
                  ))}
            </select>
          </label>
        </div>
      )}
      {!readOnly && (
        <button type="button" onClick={() => project.setDrawingEditorTarget({ kind: "rackAccessory", id: accessory.id })}>
          {translate("✎ Apri editor disegno")}
        </button>
      )}
      {accessory.rackId && racks.some((rack) => rack.id === accessory.rackId) && (
        <RowOccupancy item={occupantOfAccessory(accessory)} others={others} canEdit={canEdit} onColumn={(column) => project.setRackAccessoryColumn(accessory.id, column)} />
      )}
      <button type="button" disabled={!canEdit} data-role="remove-accessory" onClick={() => project.removeRackAccessory(accessory.id)}>
        {translate("Elimina accessorio")}
      </button>
    </div>
  );
}

/** The panel logo as stored: the data URL, or the project file once loaded ("Non disp." until then or when it cannot be had). */
function LogoPreview({ dataUrl, fileId }: { dataUrl: unknown; fileId: unknown }) {
  const logo = useLogo(typeof dataUrl === "string" ? dataUrl : null, typeof fileId === "string" ? fileId : null);
  return (
    <span className="muted" data-role="panel-logo-preview" data-logo-state={logo.state}>
      {logo.url ? <img src={logo.url} alt="" height={24} /> : logo.state === "none" ? translate("Nessuno") : translate("Non disp.")}
    </span>
  );
}
