// The electrical panel layout view: panels made and filled by dragging or tapping DIN-mountable
// devices and modular accessories onto a row, where they take the first free modules. The rules
// (geometry, rows, the walk, the column) live in src/utils/dinPanelScale.ts.
import { useCallback, useMemo, useState, type DragEvent } from "react";
import { DIN_ACCESSORY_TYPES } from "../../data/accessoryCatalogues";
import { translate, translatePlural } from "../../i18n";
import type { DinPanel } from "../../model/catalogRecords";
import type { Device } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { addDinPanel, removeDinPanel } from "../../stores/dinPanelStore";
import { useDinPanels, useFloors, useZones } from "../../stores/hooks";
import {
  DIN_DEFAULT_ZOOM,
  DIN_DRAG_TYPES,
  DIN_MODULE_CHOICES,
  DIN_ROW_CHOICES,
  deviceModuleWidth,
  dinPanelGeometry,
  planDinPlacement,
  pointerRow,
  readDinPayload,
  steppedZoom,
  type DinPayload,
} from "../../utils/dinPanelScale";
import { groupRowsByFloor, zoneRows } from "../../utils/zones";
import { useConfirm } from "../ConfirmProvider";
import { splitByZone } from "../Rack/rackModel";
import { ArmedNotice, PlacementLayout } from "../SidePanel/PlacementLayout";
import { ViewTextSettings } from "../ViewTextSettings/ViewTextSettings";
import { DinPanelDetails } from "./DinPanelDetails";
import { unplacedDinDevices, type DinArmedItem, type DinSelection } from "./dinPanelModel";
import { MOUNTING_LABELS, modulesText, PanelCard, type ZoneSelect } from "./PanelCard";
import "./dinPanel.css";

interface NewPanelForm {
  name: string;
  mounting: string;
  rows: number;
  modulesPerRow: number;
  zone: string;
}

const NEW_PANEL: NewPanelForm = { name: "", mounting: "surface", rows: 3, modulesPerRow: 12, zone: "" };

export function DinPanelPage() {
  const project = useProject();
  const panels = useDinPanels();
  const zones = useZones();
  const floors = useFloors();
  const confirm = useConfirm();
  const canEdit = project.canEdit;

  const [selection, setSelection] = useState<DinSelection>(null);
  const [tab, setTab] = useState<"devices" | "accessories">("devices");
  const [zoom, setZoom] = useState(DIN_DEFAULT_ZOOM);
  const [armed, setArmed] = useState<DinArmedItem | null>(null);
  const [zoneFilter, setZoneFilter] = useState("");
  const [form, setForm] = useState<NewPanelForm>(NEW_PANEL);

  const { devices, dinPanelAccessories } = project;
  const unplaced = useMemo(() => unplacedDinDevices(devices), [devices]);
  const rows = useMemo(() => zoneRows(devices, zones), [devices, zones]);
  const zoneGroups = useMemo(() => groupRowsByFloor(rows.filter((row) => row.id !== null), floors), [rows, floors]);

  const place = useCallback(
    (payload: DinPayload, panel: DinPanel, y: number) => {
      const row = pointerRow(dinPanelGeometry(panel), y, zoom);
      const placement = planDinPlacement(payload, panel, row, { devices, accessories: dinPanelAccessories });
      if (!placement) return;
      if (placement.type === "device") project.setDeviceDinSlot(placement.deviceId, placement.panelId, placement.row, placement.moduleStart);
      else project.addDinAccessory(placement.typeId, placement.panelId, placement.row, placement.moduleStart, placement.moduleWidth, placement.label);
    },
    [zoom, devices, dinPanelAccessories, project],
  );

  const drop = (event: DragEvent, panel: DinPanel, y: number) => {
    event.preventDefault();
    const payload = readDinPayload((type) => event.dataTransfer.getData(type));
    if (payload) place(payload, panel, y);
  };

  // A tap places the armed item and disarms it, placed or not.
  const tap = (panel: DinPanel, y: number) => {
    if (!armed) return;
    place(armed.kind === "device" ? { kind: "device", deviceId: armed.deviceId } : { kind: "accessoryType", typeId: armed.typeId }, panel, y);
    setArmed(null);
  };

  const submitNewPanel = () => {
    if (!canEdit) return;
    if (addDinPanel(form.name, { mounting: form.mounting, rows: form.rows, modulesPerRow: form.modulesPerRow, zone: form.zone }) !== null) setForm((was) => ({ ...was, name: "" }));
  };

  const deletePanel = async (panel: DinPanel) => {
    if (!canEdit) return;
    const ok = await confirm(translate("Eliminare il quadro \"{0}\"?", [panel.name]));
    if (!ok || !project.canEdit) return;
    project.unassignDinPanel(panel.id);
    removeDinPanel(panel.id);
    setSelection((was) => (was?.id === panel.id ? null : was));
  };

  const zoneSelect: ZoneSelect = (value, onChange, empty, label, useName, disabled = false) => (
    <select value={value} aria-label={label} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      <option value="">{empty}</option>
      {zoneGroups.map((group) => {
        const options = group.rows.map((row) => (
          <option key={row.key} value={useName ? row.name : row.key}>
            {row.label}
          </option>
        ));
        return group.label === null ? options : <optgroup key={group.label} label={group.label}>{options}</optgroup>;
      })}
    </select>
  );

  const armedNotice = armed && <ArmedNotice className="din-armed" role="din-armed" text={translate("📍 {0} — tocca una fila in un quadro", [armed.label])} onCancel={() => setArmed(null)} />;

  const deviceEntry = (device: Device) => {
    const isArmed = armed?.kind === "device" && armed.deviceId === device.id;
    return (
      <li key={device.id} className={isArmed ? "din-entry armed" : "din-entry"} data-role="din-device-entry" data-device-id={device.id}>
        <span
          className="din-entry-name"
          draggable={canEdit}
          title={translate("Trascina su una fila di un quadro per posizionarlo, oppure tocca 📍 e poi tocca la fila")}
          onDragStart={(event) => {
            event.dataTransfer.setData(DIN_DRAG_TYPES.device, device.id);
            event.dataTransfer.effectAllowed = "move";
          }}
        >
          {device.label}
        </span>
        <span className="din-badge">{deviceModuleWidth(device)}m</span>
        <button
          type="button"
          data-role="din-arm-device"
          disabled={!canEdit}
          title={isArmed ? translate("Annulla") : translate("Tocca, poi tocca una fila in un quadro per posizionarlo")}
          onClick={() => setArmed(isArmed ? null : { kind: "device", deviceId: device.id, label: device.label })}
        >
          {isArmed ? "✕" : "📍"}
        </button>
      </li>
    );
  };

  const deviceList = () => {
    if (unplaced.length === 0) return <p className="muted">{translate("Nessun dispositivo compatibile da assegnare.")}</p>;
    if (!zoneFilter) return <ul className="din-list">{unplaced.map(deviceEntry)}</ul>;
    const { inZone, others } = splitByZone(unplaced, zoneFilter);
    return (
      <>
        {inZone.length > 0 && <h5>{translate("In zona ({0})", [String(inZone.length)])}</h5>}
        <ul className="din-list">{inZone.map(deviceEntry)}</ul>
        {others.length > 0 && <h5>{translate("Altre zone ({0})", [String(others.length)])}</h5>}
        <ul className="din-list">{others.map(deviceEntry)}</ul>
      </>
    );
  };

  const newPanelForm = (
    <fieldset className="din-new" disabled={!canEdit} data-role="din-new-panel">
      <input
        value={form.name}
        placeholder={translate("Nome nuovo quadro")}
        aria-label={translate("Nome nuovo quadro")}
        data-role="din-new-name"
        onChange={(event) => setForm({ ...form, name: event.target.value })}
        onKeyDown={(event) => {
          if (event.key === "Enter") submitNewPanel();
        }}
      />
      <p className="muted">{translate("Esempio: QE Piano 1")}</p>
      <span className="din-field-label">{translate("Installazione")}</span>
      <span className="din-toggles">
        {Object.entries(MOUNTING_LABELS).map(([value, label]) => (
          <button key={value} type="button" aria-pressed={form.mounting === value} data-role="din-new-mounting" data-value={value} onClick={() => setForm({ ...form, mounting: value })}>
            {
              // i18n-marked: MOUNTING_LABELS
              translate(label)
            }
          </button>
        ))}
      </span>
      <label className="din-field">
        <span>{translate("File DIN")}</span>
        <select value={form.rows} data-role="din-new-rows" onChange={(event) => setForm({ ...form, rows: Number(event.target.value) })}>
          {DIN_ROW_CHOICES.map((count) => (
            <option key={count} value={count}>
              {count}
            </option>
          ))}
        </select>
      </label>
      <label className="din-field">
        <span>{translate("Moduli per fila")}</span>
        <select value={form.modulesPerRow} data-role="din-new-modules" onChange={(event) => setForm({ ...form, modulesPerRow: Number(event.target.value) })}>
          {DIN_MODULE_CHOICES.map((count) => (
            <option key={count} value={count}>
              {count}
            </option>
          ))}
        </select>
      </label>
      {zones.length > 0 && (
        <label className="din-field">
          <span>{translate("Zona")}</span>
          {zoneSelect(form.zone, (zone) => setForm({ ...form, zone }), translate("— nessuna —"), translate("Zona"), true)}
        </label>
      )}
      <p data-role="din-capacity">
        {translate("Capacità:")} {modulesText(form.rows * form.modulesPerRow)} ({form.rows} × {form.modulesPerRow})
      </p>
      <button type="button" data-role="din-add-panel" onClick={submitNewPanel}>
        {translate("+ Aggiungi")}
      </button>
    </fieldset>
  );

  const tabBody = (
    <>
      {armedNotice}
      {tab === "devices" ? (
        <div className="din-tab" data-role="din-devices-tab">
          <p className="muted">{translate("Solo i dispositivi di progetto marcati \"Montabile su barra DIN\" (dalle loro Proprietà) compaiono qui — non l'intera libreria.")}</p>
          {zones.length > 0 && (
            <label className="din-field">
              <span>{translate("Filtra per zona")}</span>
              {zoneSelect(zoneFilter, setZoneFilter, translate("Tutte le zone"), translate("Filtra per zona"), false)}
            </label>
          )}
          {deviceList()}
        </div>
      ) : (
        <div className="din-tab" data-role="din-accessories-tab">
          <p className="muted">{translate("Trascina un accessorio su una fila di un quadro per aggiungerlo, oppure toccalo e poi tocca la fila.")}</p>
          <ul className="din-list">
            {DIN_ACCESSORY_TYPES.map((type) => {
              const isArmed = armed?.kind === "accessoryType" && armed.typeId === type.id;
              return (
                <li key={type.id}>
                  <button
                    type="button"
                    className={isArmed ? "din-entry din-accessory armed" : "din-entry din-accessory"}
                    data-role="din-accessory-entry"
                    data-type-id={type.id}
                    draggable={canEdit}
                    disabled={!canEdit}
                    title={translatePlural(type.moduleWidth, "Trascina, oppure tocca per posizionare: {0} ({n} modulo)", "Trascina, oppure tocca per posizionare: {0} ({n} moduli)", [type.name])}
                    onDragStart={(event) => {
                      event.dataTransfer.setData(DIN_DRAG_TYPES.accessoryType, type.id);
                      event.dataTransfer.effectAllowed = "copy";
                    }}
                    onClick={() => setArmed(isArmed ? null : { kind: "accessoryType", typeId: type.id, label: type.name })}
                  >
                    <span className="din-dot" style={{ background: type.color }} />
                    <span className="din-entry-name">{type.name}</span>
                    <span className="din-badge">{type.moduleWidth}m</span>
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </>
  );

  return (
    <PlacementLayout
      prefix="din"
      role="din-page"
      left={{ label: translate("Quadri e dispositivi"), heading: translate("Electrical Panel Layout"), form: newPanelForm, tab, onTab: setTab, body: tabBody }}
      right={{
        label: translate("Dettagli quadro"),
        body: (
          <>
            <h4>{translate("Dettagli")}</h4>
            <DinPanelDetails selection={selection} canEdit={canEdit} onDelete={(panel) => void deletePanel(panel)} />
          </>
        ),
      }}
    >
      {panels.length === 0 ? (
        <p className="muted din-empty" data-role="din-empty">
          {translate(
            "Nessun quadro creato ancora. Crea un quadro dalla colonna a sinistra scegliendo installazione, numero di file DIN e moduli per fila — la capacità e il disegno si aggiornano automaticamente.",
          )}
        </p>
      ) : (
        <>
          <div className="din-zoom" data-role="din-zoom">
            <span>{translate("Zoom")}</span>
            <button type="button" aria-label={translate("Riduci")} onClick={() => setZoom((was) => steppedZoom(was, -1))}>
              −
            </button>
            <span data-role="din-zoom-value">{Math.round(zoom * 100)}%</span>
            <button type="button" aria-label={translate("Ingrandisci")} onClick={() => setZoom((was) => steppedZoom(was, 1))}>
              +
            </button>
            {zoom !== DIN_DEFAULT_ZOOM && (
              <button type="button" onClick={() => setZoom(DIN_DEFAULT_ZOOM)}>
                {translate("Ripristina")}
              </button>
            )}
            <ViewTextSettings viewKey="dinPanel" variant="toolbar" />
          </div>
          <div className="din-cards">
            {panels.map((panel) => (
              <PanelCard
                key={panel.id}
                panel={panel}
                canEdit={canEdit}
                zoom={zoom}
                armed={armed !== null}
                selection={selection}
                zoneSelect={zones.length > 0 ? zoneSelect : null}
                onFilterZone={(name) => {
                  const matches = zones.filter((zone) => zone.name === name);
                  setZoneFilter(matches.length === 1 ? matches[0]!.id : name);
                  setTab("devices");
                }}
                onDrop={drop}
                onTap={tap}
                onSelect={setSelection}
              />
            ))}
          </div>
        </>
      )}
    </PlacementLayout>
  );
}
