// The print-area panel: new areas from the visible canvas or a drawn rectangle, the list with
// rename and delete, and for the selected area its paper, orientation and device list. Moving and
// resizing happen on the canvas (`PrintAreaOverlay`); it stays open on clicks outside.
import { useMemo, useState } from "react";
import { translate, translatePlural } from "../../i18n";
import type { Zone } from "../../model/catalogRecords";
import type { Device, PrintArea } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { devicesOfZoneRow, zoneRows } from "../../utils/zones";

const PAPERS = ["A4", "A3", "A2", "A1", "A0"] as const;

export interface PrintAreaDevicesPanelProps {
  areas: readonly PrintArea[];
  selectedId: string | null;
  onSelect(id: string | null): void;
  /** The area whose show-only view is active. */
  viewId: string | null;
  onShowOnly(area: PrintArea): void;
  onLeaveView(): void;
  /** Starts naming an area over the visible part of the canvas. */
  onSaveVisible(): void;
  /** Arms drawing a rectangle. */
  onDraw(): void;
  zones: readonly Zone[];
  /** The devices on the schematic whose block centre lies inside the area. */
  devicesInside(area: PrintArea): string[];
}

const deviceIdsOf = (area: PrintArea): string[] | null => (Array.isArray(area.deviceIds) ? (area.deviceIds as string[]) : null);

export function areaCaption(area: PrintArea): string {
  const parts = [`📐 ${area.name}`];
  const paper = typeof area.paper === "string" ? area.paper : null;
  const orientation = area.orientation === "portrait" ? translate("vert.") : area.orientation === "landscape" ? translate("orizz.") : null;
  if (paper || orientation) parts.push([paper, orientation].filter(Boolean).join(" "));
  return parts.join(" · ");
}

export function PrintAreaDevicesPanel({ areas, selectedId, onSelect, viewId, onShowOnly, onLeaveView, onSaveVisible, onDraw, zones, devicesInside }: PrintAreaDevicesPanelProps) {
  const project = useProject();
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const [query, setQuery] = useState("");
  const selected = areas.find((area) => area.id === selectedId) ?? null;
  const onSchematic = useMemo(() => project.devices.filter((device) => device.onSchematic !== false), [project.devices]);
  const groups = useMemo(
    () => zoneRows(onSchematic, zones).map((row) => ({ row, devices: devicesOfZoneRow(onSchematic, zones, row.key) })).filter((group) => group.devices.length > 0),
    [onSchematic, zones],
  );
  const chosen = selected ? deviceIdsOf(selected) : null;
  const canvasSelection = project.selectedDeviceIds.length > 0 ? project.selectedDeviceIds : project.selection?.kind === "device" ? [project.selection.id] : [];
  const needle = query.trim().toLowerCase();
  const matches = (device: Device) =>
    needle === "" || device.label.toLowerCase().includes(needle) || (typeof device.uniqueCode === "string" && device.uniqueCode.toLowerCase().includes(needle));
  const setDevices = (area: PrintArea, ids: string[] | null) => project.updateCaptureWindow(area.id, { deviceIds: ids });
  const finishRename = () => {
    if (renaming && renaming.name.trim() !== "") project.renameCaptureWindow(renaming.id, renaming.name.trim());
    setRenaming(null);
  };

  return (
    <div className="print-area-panel" data-role="print-area-panel">
      <div className="print-area-actions">
        <button type="button" onClick={onSaveVisible}>
          {translate("+ Salva vista corrente")}
        </button>
        <button type="button" onClick={onDraw}>
          {translate("▭ Disegna un rettangolo…")}
        </button>
      </div>
      {areas.length === 0 && (
        <p>
          {translate(
            "Nessuna area di stampa — inquadra l'area che ti interessa (scorri/trascina) poi salvala, oppure traccia un rettangolo a mano, per poterla ristampare da sola.",
          )}
        </p>
      )}
      <ul className="print-area-rows" data-role="print-area-list">
        {areas.map((area) => {
          const ids = deviceIdsOf(area);
          return (
            <li key={area.id} data-area-id={area.id} aria-selected={area.id === selectedId} onClick={() => onSelect(area.id)} onDoubleClick={() => setRenaming({ id: area.id, name: area.name })}>
              {renaming?.id === area.id ? (
                <input
                  autoFocus
                  value={renaming.name}
                  aria-label={translate("Nome dell'area di stampa")}
                  onChange={(event) => setRenaming({ id: area.id, name: event.target.value })}
                  onBlur={finishRename}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") finishRename();
                    if (event.key === "Escape") setRenaming(null);
                  }}
                />
              ) : (
                <span className="print-area-name">
                  {area.name}
                  {ids && <small> {translate("{0} disp.", [ids.length])}</small>}
                </span>
              )}
              <button
                type="button"
                title={translate("Rinomina")}
                onClick={(event) => {
                  event.stopPropagation();
                  setRenaming({ id: area.id, name: area.name });
                }}
              >
                ✎
              </button>
              <button
                type="button"
                title={translate("Elimina area di stampa")}
                aria-label={translate("Elimina area di stampa")}
                onClick={(event) => {
                  event.stopPropagation();
                  if (viewId === area.id) onLeaveView();
                  if (selectedId === area.id) onSelect(null);
                  project.removeCaptureWindow(area.id);
                }}
              >
                ×
              </button>
            </li>
          );
        })}
      </ul>
      {selected && (
        <div className="print-area-detail" data-role="print-area-detail">
          <label>
            <select value={typeof selected.paper === "string" ? selected.paper : ""} onChange={(event) => project.updateCaptureWindow(selected.id, { paper: event.target.value || null })}>
              <option value="">{translate("Formato: come export")}</option>
              {PAPERS.map((paper) => (
                <option key={paper} value={paper}>
                  {paper}
                </option>
              ))}
            </select>
          </label>
          <label>
            <select
              value={typeof selected.orientation === "string" ? selected.orientation : ""}
              onChange={(event) => project.updateCaptureWindow(selected.id, { orientation: event.target.value || null })}
            >
              <option value="">{translate("Orient.: come export")}</option>
              <option value="landscape">{translate("Orizzontale")}</option>
              <option value="portrait">{translate("Verticale")}</option>
            </select>
          </label>
          <fieldset>
            <label>
              <input type="radio" name="print-area-devices" checked={chosen === null} onChange={() => setDevices(selected, null)} />
              {translate("Tutto nel rettangolo")}
            </label>
            <label>
              <input type="radio" name="print-area-devices" checked={chosen !== null} onChange={() => setDevices(selected, devicesInside(selected))} />
              {translate("Dispositivi scelti")}
            </label>
          </fieldset>
          {chosen && (
            <>
              <p data-role="print-area-count">{translatePlural(chosen.length, "{n} dispositivo nella vista", "{n} dispositivi nella vista")}</p>
              <button type="button" onClick={() => (viewId === selected.id ? onLeaveView() : onShowOnly(selected))}>
                {viewId === selected.id ? translate("Esci dalla vista") : translate("Mostra solo questa vista")}
              </button>
              <button type="button" disabled={canvasSelection.length === 0} onClick={() => setDevices(selected, [...new Set([...chosen, ...canvasSelection])])}>
                {translate("+ Aggiungi selezionati ({0})", [canvasSelection.length])}
              </button>
              <button type="button" disabled={canvasSelection.length === 0} onClick={() => setDevices(selected, chosen.filter((id) => !canvasSelection.includes(id)))}>
                {translate("− Togli selezionati ({0})", [canvasSelection.length])}
              </button>
              <input type="search" value={query} placeholder={translate("Cerca dispositivo…")} aria-label={translate("Cerca dispositivo…")} onChange={(event) => setQuery(event.target.value)} />
              {groups.length === 0 && <p>{translate("Nessun dispositivo sullo schema.")}</p>}
              <div className="print-area-devices" data-role="print-area-devices">
                {groups.map(({ row, devices }) => {
                  const shown = devices.filter(matches);
                  if (shown.length === 0) return null;
                  return (
                    <fieldset key={row.key}>
                      <legend>{row.label}</legend>
                      {shown.map((device) => (
                        <label key={device.id}>
                          <input
                            type="checkbox"
                            data-device-id={device.id}
                            checked={chosen.includes(device.id)}
                            onChange={() => setDevices(selected, chosen.includes(device.id) ? chosen.filter((id) => id !== device.id) : [...chosen, device.id])}
                          />
                          {device.label}
                        </label>
                      ))}
                    </fieldset>
                  );
                })}
              </div>
            </>
          )}
        </div>
      )}
      <p className="print-area-footer">
        {translate("Selezionane una per spostarla o ridimensionarla sul canvas. Si esportano da 🖨 Esporta / Stampa → 📐 PDF multi-foglio (Aree di stampa).")}
      </p>
    </div>
  );
}
