// "Strumenti": the active drawing's settings, its layers with statistics and clean-up, the selected
// device and cable, the shared routes, the traced zones and floors, and one section for the
// current tool. It keeps form texts only; every change goes back to the page (or, for the
// drawing's own settings, to the drawings store). Without the edit right it shows no writing control.
import { useEffect, useRef, useState, type ReactNode } from "react";
import type { CalibrationDraft } from "../../drawing/calibrationDraft";
import type { Bounds, Drawing } from "../../drawing/types";
import { translate, translatePlural } from "../../i18n";
import type { PortType } from "../../library/signalTypes";
import type { CableRoute, Floor, Junction, LayoutFloor, LayoutZone, Rack } from "../../model/catalogRecords";
import type { Point } from "../../model/records";
import type { LayerStats } from "../../planModel/layerStats";
import {
  hideDrawingLayers,
  resetDrawingLayerColors,
  setAllDrawingLayersVisible,
  setDrawingColorByLayer,
  setDrawingLayerColorOverride,
  setDrawingLayerObstacle,
  setDrawingLayerVisible,
  setDrawingOpacity,
  setDrawingRevision,
  setDrawingRotation,
} from "../../stores/drawingsStore";
import { renameCableRoute, renameLayoutFloor, renameLayoutZone, setCableRouteSignalTypes, setCableRouteZones, setLayoutFloorColor, setLayoutFloorElevation, setLayoutFloorRef, setLayoutZoneColor, setLayoutZoneZone } from "../../stores/layoutStores";
import type { CableToggles } from "../../utils/deviceLayoutCable";
import type { ZoneRowGroup } from "../../utils/zones";
import { CalibrationPanel } from "./CalibrationPanel";
import { drawingSizeText, elevationToWrite, measuredText, sizeToWrite, type TwoPointDraft } from "./drawingTools";
import type { PlanSelection } from "./PlanOverlays";
import type { PlanTool } from "./planView";
import { pickFiles } from "../../platform/fileBridge";

export const AUTOMATIC_LAYER_COLOR = "#64748b";
export const DRAWING_FILE_ACCEPT = ".png,.jpg,.jpeg,.pdf,.svg,.dxf,.dwg";
const DRAWING_FILE_EXTENSIONS = ["png", "jpg", "jpeg", "pdf", "svg", "dxf", "dwg"];

/** The file picker for drawings: the desktop build's own dialog, the browser's elsewhere. */
export const pickDrawingFile = () => pickFiles({ accept: DRAWING_FILE_ACCEPT, extensions: DRAWING_FILE_EXTENSIONS });

export type PendingJunction = { mode: "new"; name: string } | { mode: "existing"; junctionId: string };

export interface SharedRouteDraft {
  points: Point[];
  auto: boolean;
}

export interface ToolsPanelDrafts {
  crop: { x1: number; y1: number; x2: number; y2: number } | null;
  calibration: CalibrationDraft;
  measure: TwoPointDraft | null;
  zone: Point[] | null;
  floor: Point[] | null;
  sharedRoute: SharedRouteDraft | null;
}

export interface SelectedDeviceInfo {
  id: string;
  label: string;
  rotation: number;
  /** The real size in mm (Part of the placement rules), when known. */
  widthMm: number | null;
  heightMm: number | null;
}

export interface SelectedCableInfo {
  id: string;
  code: string;
  estimate: string;
  hasRoute: boolean;
}

export interface RackRow {
  rack: Rack;
  where: "here" | "other" | "none";
}

export interface ToolsPanelActions {
  setTool(tool: PlanTool): void;
  replaceFile(file: File): void;
  /** The file picker failed (the desktop dialog or reading the chosen file). */
  pickFailed(error: unknown): void;
  openAlignment(): void;
  rescaleFrom(width: number, height: number): void;
  jumpTo(bounds: Bounds): void;
  select(kind: "route" | "zone" | "floor" | "junction" | "rack", id: string | null): void;
  setEditing(kind: "zone" | "floor", id: string | null): void;
  setDrafts(patch: Partial<ToolsPanelDrafts>): void;
  confirmCrop(): void;
  removeCrop(): void;
  /** The wizard gives the working floor; the panel lets the zone's first point find it. */
  saveZone(name: string, zone: string, floorId?: string | null): void;
  saveFloor(name: string, floorRefId: string | null): void;
  saveRoute(name: string, fromZone: string, toZone: string, signalTypes: string[]): void;
  deleteZone(id: string): void;
  deleteFloor(id: string): void;
  deleteRoute(id: string): void;
  rerouteRoute(id: string): void;
  setPendingJunction(pending: PendingJunction | null): void;
  removeJunctionPoint(id: string, floorId: string): void;
  deleteJunction(id: string): void;
  setPendingRack(rackId: string | null): void;
  removeRack(id: string): void;
  rotateDevice(id: string): void;
  resizeDevice(id: string, widthMm: number, heightMm: number): void;
  openTopView(id: string): void;
  removeDevice(id: string): void;
  autoRouteCable(id: string): void;
  removeCableRoute(id: string): void;
  setToggles(toggles: CableToggles): void;
  undoCad(): void;
  redoCad(): void;
  deleteEntities(): void;
}

export interface DrawingToolsPanelProps {
  drawing: Drawing | null;
  drawingCount: number;
  canEdit: boolean;
  tool: PlanTool;
  toggles: CableToggles;
  stats: LayerStats;
  /** The common layer of the selected CAD entities. */
  selectedLayer: string | null;
  notice: string | null;
  drafts: ToolsPanelDrafts;
  selection: PlanSelection;
  selectedEntityCount: number;
  cadHistory: { canUndo: boolean; canRedo: boolean };
  pendingJunction: PendingJunction | null;
  pendingRack: string | null;
  device: SelectedDeviceInfo | null;
  cable: SelectedCableInfo | null;
  /** The shared routes shown on this drawing. */
  routes: readonly CableRoute[];
  /** The drawing's traced zones and floors. */
  zones: readonly LayoutZone[];
  floors: readonly LayoutFloor[];
  /** The traced floor each traced zone belongs to. */
  zoneFloor(zone: LayoutZone): string | null;
  junctions: readonly Junction[];
  racks: readonly RackRow[];
  zoneGroups: readonly ZoneRowGroup[];
  projectFloors: readonly Floor[];
  signalTypes: readonly PortType[];
  actions: ToolsPanelActions;
}

function Section({ title, children, testId }: { title?: string; children: ReactNode; testId: string }) {
  return (
    <section className="tools-section" data-testid={testId}>
      {title && <h3>{title}</h3>}
      {children}
    </section>
  );
}

const Dot = ({ color }: { color: string }) => <span className="tools-dot" style={{ background: color }} />;

function ZoneChoice({ value, onChange, groups, first, testId, disabled }: { value: string; onChange(value: string): void; groups: readonly ZoneRowGroup[]; first: string; testId: string; disabled?: boolean }) {
  return (
    <select value={value} onChange={(event) => onChange(event.target.value)} data-testid={testId} disabled={disabled}>
      <option value="">{first}</option>
      {groups.map((group, i) =>
        group.label === null ? (
          group.rows.map((row) => (
            <option key={row.key} value={row.name}>
              {row.name}
            </option>
          ))
        ) : (
          <optgroup key={`${group.label}-${i}`} label={group.label}>
            {group.rows.map((row) => (
              <option key={row.key} value={row.name}>
                {row.name}
              </option>
            ))}
          </optgroup>
        ),
      )}
    </select>
  );
}

/** "{n} punto — …" texts of a tracing draft; `closeText` ends the one from 3 points. */
export function traceDraftText(count: number, closeText: "zone" | "floor"): string {
  if (count < 3) return translatePlural(count, "{n} punto — clicca sul disegno per continuare il contorno (minimo 3 punti).", "{n} punti — clicca sul disegno per continuare il contorno (minimo 3 punti).");
  return closeText === "zone"
    ? translatePlural(count, "{n} punto tracciato — continua a cliccare o chiudi la zona qui sotto.", "{n} punti tracciati — continua a cliccare o chiudi la zona qui sotto.")
    : translatePlural(count, "{n} punto tracciato — continua a cliccare o chiudi il piano qui sotto.", "{n} punti tracciati — continua a cliccare o chiudi il piano qui sotto.");
}

function SignalTypeBoxes({ types, chosen, onChange, disabled }: { types: readonly PortType[]; chosen: readonly string[]; onChange(next: string[]): void; disabled?: boolean }) {
  return (
    <div className="tools-signal-types">
      {types.map((type) => (
        <label key={type.id}>
          <input
            type="checkbox"
            disabled={disabled}
            checked={chosen.includes(type.id)}
            onChange={() => onChange(chosen.includes(type.id) ? chosen.filter((id) => id !== type.id) : [...chosen, type.id])}
          />
          <Dot color={type.color} /> {type.label}
        </label>
      ))}
    </div>
  );
}

function DrawingSection({ drawing, drawingCount, canEdit, notice, actions }: Pick<DrawingToolsPanelProps, "drawingCount" | "canEdit" | "notice" | "actions"> & { drawing: Drawing }) {
  const [rescale, setRescale] = useState<{ width: string; height: string } | null>(null);
  const size = rescale ? sizeToWrite(rescale.width, rescale.height) : null;
  return (
    <Section title={translate("Disegno")} testId="tools-drawing">
      <div className="tools-name">{drawing.name}</div>
      <div className="tools-muted" data-testid="tools-drawing-size">
        {drawingSizeText(drawing)}
      </div>
      <label className="tools-field">
        {translate("Revisione")}
        <input type="text" value={drawing.revision} placeholder={translate("es. Rev B")} readOnly={!canEdit} onChange={(event) => canEdit && setDrawingRevision(drawing.id, event.target.value)} data-testid="tools-revision" />
      </label>
      {canEdit && (
        <>
          <button type="button" onClick={() => void pickDrawingFile().then((file) => file && actions.replaceFile(file), actions.pickFailed)} data-testid="tools-replace">
            {translate("🔄 Sostituisci file")}
          </button>
        </>
      )}
      {notice && (
        <p className="tools-notice" data-testid="tools-notice">
          {notice}
        </p>
      )}
      {canEdit && drawingCount > 1 && (
        <button type="button" onClick={actions.openAlignment} data-testid="tools-align">
          {translate("🧭 Allinea nuova revisione")}
        </button>
      )}
      {canEdit &&
        (rescale ? (
          <div className="tools-form" data-testid="tools-rescale">
            <p className="tools-muted">
              {translate(
                "Dimensioni (px) del file precedente a questo disegno, prima dell'ultima sostituzione — zone, piani, dispositivi, percorsi cavo, ritaglio e calibrazione verranno riproporzionati dalle dimensioni indicate a quelle attuali ({0}×{1} px).",
                [String(Math.round(drawing.width)), String(Math.round(drawing.height))],
              )}
            </p>
            <input type="text" inputMode="decimal" min={1} placeholder={translate("largh. precedente")} value={rescale.width} onChange={(event) => setRescale({ ...rescale, width: event.target.value })} data-testid="tools-rescale-width" />
            <input type="text" inputMode="decimal" min={1} placeholder={translate("alt. precedente")} value={rescale.height} onChange={(event) => setRescale({ ...rescale, height: event.target.value })} data-testid="tools-rescale-height" />
            <button
              type="button"
              disabled={!size}
              onClick={() => {
                if (!size) return;
                actions.rescaleFrom(size.width, size.height);
                setRescale(null);
              }}
              data-testid="tools-rescale-apply"
            >
              {translate("✓ Applica")}
            </button>
            <button type="button" onClick={() => setRescale(null)}>
              {translate("✕ Annulla")}
            </button>
          </div>
        ) : (
          <button type="button" className="tools-link" onClick={() => setRescale({ width: "", height: "" })} data-testid="tools-rescale-open">
            {translate("⚙ Correggi proporzioni dopo una sostituzione precedente")}
          </button>
        ))}
    </Section>
  );
}

function LayerSection({ drawing, stats, selectedLayer, canEdit, actions }: Pick<DrawingToolsPanelProps, "stats" | "selectedLayer" | "canEdit" | "actions"> & { drawing: Drawing }) {
  const highlighted = useRef<HTMLDivElement>(null);
  // A block body: newer browsers answer scrollIntoView with a promise, which React would take for
  // the effect's clean-up and call.
  useEffect(() => {
    highlighted.current?.scrollIntoView?.({ block: "nearest" });
  }, [selectedLayer]);
  if (stats.layers.length === 0) return null;
  const overridden = stats.layers.some((layer) => layer.colorOverride);
  return (
    <Section title={translate("Layer")} testId="tools-layers">
      {canEdit && (
        <div className="tools-row">
          <button type="button" onClick={() => setAllDrawingLayersVisible(drawing.id, true)} data-testid="layers-all">
            {translate("Tutti")}
          </button>
          <button type="button" onClick={() => setAllDrawingLayersVisible(drawing.id, false)} data-testid="layers-none">
            {translate("Nessuno")}
          </button>
          <label>
            <input type="checkbox" checked={drawing.colorByLayer} onChange={(event) => setDrawingColorByLayer(drawing.id, event.target.checked)} data-testid="layers-color-by-layer" />
            {translate("Colore per layer")}
          </label>
          {drawing.colorByLayer && overridden && (
            <button type="button" onClick={() => resetDrawingLayerColors(drawing.id)}>
              {translate("Ripristina colori")}
            </button>
          )}
        </div>
      )}
      <div className="tools-layer-list">
        {stats.layers.map((layer) => {
          const selected = layer.name === selectedLayer;
          return (
            <div key={layer.name} ref={selected ? highlighted : undefined} className={`tools-layer${selected ? " selected" : ""}`} data-testid="layer-row" data-layer={layer.name} data-selected={selected || undefined}>
              <input type="checkbox" title={translate("Visibile")} checked={layer.visible} disabled={!canEdit} onChange={(event) => setDrawingLayerVisible(drawing.id, layer.name, event.target.checked)} data-testid="layer-visible" />
              {drawing.colorByLayer && (
                <>
                  <input
                    type="color"
                    value={layer.colorOverride ?? (layer.color || AUTOMATIC_LAYER_COLOR)}
                    disabled={!canEdit}
                    title={layer.colorOverride ? translate("Colore personalizzato") : translate("Colore automatico — clic per personalizzare")}
                    onChange={(event) => setDrawingLayerColorOverride(drawing.id, layer.name, event.target.value)}
                  />
                  {canEdit && layer.colorOverride && (
                    <button type="button" onClick={() => setDrawingLayerColorOverride(drawing.id, layer.name, null)}>
                      {translate("↺")}
                    </button>
                  )}
                </>
              )}
              <span className="tools-layer-name">{layer.name}</span>
              <span className="tools-muted" data-testid="layer-count">
                {stats.pending ? "…" : layer.count}
              </span>
              {layer.empty && <span className="tools-badge" data-testid="layer-badge">{translate("Vuoto")}</span>}
              {layer.outlier && <span className="tools-badge warn" data-testid="layer-badge">{translate("⚠ Outlier")}</span>}
              <input type="checkbox" title={translate("Ostacolo per il tracciamento automatico")} checked={layer.obstacle} disabled={!canEdit} onChange={(event) => setDrawingLayerObstacle(drawing.id, layer.name, event.target.checked)} data-testid="layer-obstacle" />
              {!layer.empty && layer.bounds && (
                <button type="button" title={translate('Zoom su "{0}"', [layer.name])} onClick={() => actions.jumpTo(layer.bounds!)} data-testid="layer-zoom">
                  ⌖
                </button>
              )}
            </div>
          );
        })}
      </div>
      {canEdit && stats.cleanup.length > 0 && (
        <button type="button" onClick={() => hideDrawingLayers(drawing.id, stats.cleanup)} data-testid="layers-cleanup">
          {translate("🧹 Pulizia automatica")}
        </button>
      )}
    </Section>
  );
}

function SizeFields({ device, canEdit, onSize }: { device: SelectedDeviceInfo; canEdit: boolean; onSize(width: number, height: number): void }) {
  const [width, setWidth] = useState(device.widthMm === null ? "" : String(device.widthMm));
  const [height, setHeight] = useState(device.heightMm === null ? "" : String(device.heightMm));
  const change = (nextWidth: string, nextHeight: string) => {
    setWidth(nextWidth);
    setHeight(nextHeight);
    const size = sizeToWrite(nextWidth, nextHeight);
    if (size) onSize(size.width, size.height);
  };
  return (
    <div className="tools-row">
      <input type="text" inputMode="decimal" placeholder={translate("larghezza")} value={width} readOnly={!canEdit} onChange={(event) => change(event.target.value, height)} data-testid="device-width" />
      <input type="text" inputMode="decimal" placeholder={translate("altezza")} value={height} readOnly={!canEdit} onChange={(event) => change(width, event.target.value)} data-testid="device-height" />
    </div>
  );
}

/** The selected device's controls; shared with the layout wizard. */
export function SelectedDeviceControls({ device, calibrated, canEdit, actions, sizeTitle, calibrateHint, rotateText }: { device: SelectedDeviceInfo; calibrated: boolean; canEdit: boolean; actions: ToolsPanelActions; sizeTitle: string; calibrateHint: string; rotateText?: string }) {
  return (
    <>
      <div className="tools-name">{device.label}</div>
      <div className="tools-row">
        {canEdit && (
          <button type="button" onClick={() => actions.rotateDevice(device.id)} data-testid="device-rotate">
            {rotateText ?? translate("⟳ Ruota dispositivo 90°")}
          </button>
        )}
        <span data-testid="device-rotation">{device.rotation}°</span>
      </div>
      {calibrated ? (
        <>
          <div className="tools-muted">{sizeTitle}</div>
          <SizeFields key={device.id} device={device} canEdit={canEdit} onSize={(width, height) => actions.resizeDevice(device.id, width, height)} />
        </>
      ) : (
        <p className="tools-muted">{calibrateHint}</p>
      )}
      {canEdit && (
        <>
          <button type="button" onClick={() => actions.openTopView(device.id)} data-testid="device-top-view">
            {translate("✎ Apri editor vista superiore")}
          </button>
          <button type="button" onClick={() => actions.removeDevice(device.id)} data-testid="device-remove">
            {translate("✕ Rimuovi dal disegno")}
          </button>
        </>
      )}
    </>
  );
}

function SelectedRoute({ route, canEdit, zoneGroups, signalTypes, actions }: { route: CableRoute; canEdit: boolean; zoneGroups: readonly ZoneRowGroup[]; signalTypes: readonly PortType[]; actions: ToolsPanelActions }) {
  return (
    <Section title={translate("Percorso selezionato")} testId="tools-selected-route">
      <input type="text" value={route.name} readOnly={!canEdit} onChange={(event) => renameCableRoute(route.id, event.target.value)} data-testid="route-name" />
      <ZoneChoice value={route.fromZone ?? ""} disabled={!canEdit} onChange={(value) => setCableRouteZones(route.id, value, route.toZone ?? "")} groups={zoneGroups} first={translate("Da zona...")} testId="route-from" />
      <ZoneChoice value={route.toZone ?? ""} disabled={!canEdit} onChange={(value) => setCableRouteZones(route.id, route.fromZone ?? "", value)} groups={zoneGroups} first={translate("A zona...")} testId="route-to" />
      <div className="tools-muted">{translate("Tipi cavo (vuoto = predefinito per questa coppia di zone)")}</div>
      <SignalTypeBoxes types={signalTypes} chosen={route.signalTypes ?? []} disabled={!canEdit} onChange={(next) => setCableRouteSignalTypes(route.id, next)} />
      {canEdit && (
        <div className="tools-row">
          <button type="button" onClick={() => actions.rerouteRoute(route.id)}>
            {translate("🪄 Ritraccia automaticamente")}
          </button>
          <button type="button" onClick={() => actions.deleteRoute(route.id)} data-testid="route-delete">
            {translate("🗑 Elimina percorso")}
          </button>
        </div>
      )}
    </Section>
  );
}

function ZoneSections(props: DrawingToolsPanelProps) {
  const { zones, floors, selection, canEdit, actions, zoneGroups, tool, zoneFloor } = props;
  const shown = selection.floorId ? zones.filter((zone) => zoneFloor(zone) === selection.floorId) : zones;
  const zone = zones.find((entry) => entry.id === selection.zoneId) ?? null;
  const editing = zone !== null && selection.editingZoneId === zone.id;
  return (
    <>
      {shown.length > 0 && (
        <Section title={translate("Zone tracciate")} testId="tools-zones">
          {shown.map((entry) => (
            <button key={entry.id} type="button" className={`tools-list-row${entry.id === selection.zoneId ? " selected" : ""}`} onClick={() => actions.select("zone", entry.id)} data-testid="traced-zone">
              <Dot color={entry.color} /> {entry.name} <span className="tools-muted">{entry.zone ?? ""}</span>
            </button>
          ))}
        </Section>
      )}
      {zone && (
        <Section title={translate("Zona selezionata")} testId="tools-selected-zone">
          <div className="tools-row">
            <input type="color" value={zone.color} disabled={!canEdit} onChange={(event) => setLayoutZoneColor(zone.id, event.target.value)} />
            <input type="text" value={zone.name} readOnly={!canEdit} onChange={(event) => renameLayoutZone(zone.id, event.target.value)} data-testid="zone-name" />
          </div>
          <ZoneChoice value={zone.zone ?? ""} disabled={!canEdit} onChange={(value) => setLayoutZoneZone(zone.id, value)} groups={zoneGroups} first={translate("— nessuna zona di progetto —")} testId="zone-link" />
          {canEdit && (
            <>
              <button type="button" onClick={() => actions.setEditing("zone", editing ? null : zone.id)} data-testid="zone-edit-shape">
                {editing ? translate("✓ Fine modifica forma") : translate("✎ Modifica forma")}
              </button>
              {editing && tool !== "zone-trace" && <p className="tools-muted">{translate('Seleziona lo strumento "Traccia zone" per trascinare i vertici.')}</p>}
              <button type="button" onClick={() => actions.deleteZone(zone.id)} data-testid="zone-delete">
                {translate("🗑 Elimina zona tracciata")}
              </button>
            </>
          )}
        </Section>
      )}
      {floors.length > 0 && <FloorSections {...props} />}
    </>
  );
}

function FloorSections({ floors, selection, canEdit, actions, projectFloors, tool }: DrawingToolsPanelProps) {
  const floor = floors.find((entry) => entry.id === selection.floorId) ?? null;
  const editing = floor !== null && selection.editingFloorId === floor.id;
  const floorName = (id: string | null | undefined) => projectFloors.find((entry) => entry.id === id)?.name ?? "";
  return (
    <>
      <Section title={translate("Piani tracciati")} testId="tools-floors">
        {floors.map((entry) => (
          <button key={entry.id} type="button" className={`tools-list-row${entry.id === selection.floorId ? " selected" : ""}`} onClick={() => actions.select("floor", entry.id)} data-testid="traced-floor">
            <Dot color={entry.color} /> {entry.name} <span className="tools-muted">{floorName(entry.floorRefId)}</span>
          </button>
        ))}
      </Section>
      {floor && (
        <Section title={translate("Piano selezionato")} testId="tools-selected-floor">
          <div className="tools-row">
            <input type="color" value={floor.color} disabled={!canEdit} onChange={(event) => setLayoutFloorColor(floor.id, event.target.value)} />
            <input type="text" value={floor.name} readOnly={!canEdit} onChange={(event) => renameLayoutFloor(floor.id, event.target.value)} data-testid="floor-name" />
          </div>
          {projectFloors.length > 0 && (
            <select value={floor.floorRefId ?? ""} disabled={!canEdit} onChange={(event) => setLayoutFloorRef(floor.id, event.target.value || null)} data-testid="floor-link">
              <option value="">{translate("— nessun piano di progetto —")}</option>
              {projectFloors.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.name}
                </option>
              ))}
            </select>
          )}
          <ElevationField key={floor.id} floor={floor} canEdit={canEdit} />
          {canEdit && (
            <>
              <button type="button" onClick={() => actions.setEditing("floor", editing ? null : floor.id)}>
                {editing ? translate("✓ Fine modifica forma") : translate("✎ Modifica forma")}
              </button>
              {editing && tool !== "floor-trace" && <p className="tools-muted">{translate('Seleziona lo strumento "Traccia piani" per trascinare i vertici.')}</p>}
              <button type="button" onClick={() => actions.deleteFloor(floor.id)} data-testid="floor-delete">
                {translate("🗑 Elimina piano tracciato")}
              </button>
            </>
          )}
        </Section>
      )}
    </>
  );
}

/** "Quota (m)"; shared with the layout wizard. */
export function ElevationField({ floor, canEdit }: { floor: LayoutFloor; canEdit: boolean }) {
  const [text, setText] = useState(floor.elevationM === null || floor.elevationM === undefined ? "" : String(floor.elevationM));
  return (
    <label className="tools-field">
      {translate("Quota (m)")}
      <input
        type="text"
        inputMode="decimal"
        step={0.1}
        placeholder={translate("es. 3.5")}
        value={text}
        readOnly={!canEdit}
        onChange={(event) => {
          setText(event.target.value);
          const value = elevationToWrite(event.target.value);
          if (value !== undefined) setLayoutFloorElevation(floor.id, value);
        }}
        data-testid="floor-elevation"
      />
    </label>
  );
}

/** "{n} piano" / "{n} piani" of a junction. */
const junctionFloors = (junction: Junction) => translatePlural(junction.points.length, "{n} piano", "{n} piani");

function JunctionSection({ junctions, floors, selection, pendingJunction, canEdit, actions }: DrawingToolsPanelProps) {
  const [name, setName] = useState("");
  const selected = junctions.find((entry) => entry.id === selection.junctionId) ?? null;
  const pendingName = pendingJunction?.mode === "new" ? translate('di "{0}"', [pendingJunction.name]) : pendingJunction ? translate('su "{0}"', [junctions.find((entry) => entry.id === pendingJunction.junctionId)?.name ?? ""]) : "";
  return (
    <Section title={translate("Punti di giunzione")} testId="tools-junctions">
      <p className="tools-muted">{translate("Un cavo tra due piani stima la lunghezza solo se un punto di giunzione collega quei due piani (ed entrambi hanno una quota impostata).")}</p>
      {pendingJunction ? (
        <p>
          {translate("Clicca sul disegno, dentro il contorno di un piano, per posizionare il punto")} {pendingName}.{" "}
          <button type="button" onClick={() => actions.setPendingJunction(null)} data-testid="junction-cancel">
            {translate("✕ Annulla")}
          </button>
        </p>
      ) : (
        <>
          <div className="tools-muted">{translate("Giunzioni di progetto")}</div>
          {junctions.map((junction) => (
            <button key={junction.id} type="button" className={`tools-list-row${junction.id === selection.junctionId ? " selected" : ""}`} onClick={() => actions.select("junction", junction.id)} data-testid="junction-row">
              <Dot color={junction.color} /> {junction.name} <span className="tools-muted">{junctionFloors(junction)}</span>
            </button>
          ))}
          {canEdit && (
            <div className="tools-row">
              <input type="text" placeholder={translate("Nome, es. Cavedio 1")} value={name} onChange={(event) => setName(event.target.value)} data-testid="junction-name" />
              <button
                type="button"
                disabled={name.trim() === ""}
                onClick={() => {
                  actions.setPendingJunction({ mode: "new", name: name.trim() });
                  setName("");
                }}
                data-testid="junction-new"
              >
                {translate("+ Nuova")}
              </button>
            </div>
          )}
          {selected && (
            <div className="tools-form">
              <div className="tools-name">
                <Dot color={selected.color} /> {selected.name}
              </div>
              <div className="tools-muted">{translate("Punti per piano")}</div>
              {selected.points.map((point) => (
                <div key={point.floorId} className="tools-row">
                  {floors.find((floor) => floor.id === point.floorId)?.name ?? translate("(piano non trovato)")}
                  {canEdit && (
                    <button type="button" title={translate("Rimuovi il punto di giunzione da questo piano")} onClick={() => actions.removeJunctionPoint(selected.id, point.floorId)}>
                      ✕
                    </button>
                  )}
                </div>
              ))}
              {canEdit && (
                <>
                  <button type="button" onClick={() => actions.setPendingJunction({ mode: "existing", junctionId: selected.id })}>
                    {translate("+ Aggiungi punto su un altro piano")}
                  </button>
                  <button type="button" onClick={() => actions.deleteJunction(selected.id)}>
                    {translate("🗑 Elimina giunzione")}
                  </button>
                </>
              )}
            </div>
          )}
        </>
      )}
    </Section>
  );
}

function SharedRouteTool({ drafts, canEdit, actions, zoneGroups, signalTypes }: DrawingToolsPanelProps) {
  const [name, setName] = useState("");
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const [types, setTypes] = useState<string[]>([]);
  const draft = drafts.sharedRoute;
  const reset = () => {
    setName("");
    setFrom("");
    setTo("");
    setTypes([]);
  };
  const state = !draft
    ? null
    : draft.auto
      ? draft.points.length === 0
        ? translate("Clicca il punto di partenza sul disegno.")
        : translate("Clicca il punto di arrivo sul disegno.")
      : draft.points.length === 0
        ? translate("Clicca sul disegno per iniziare a tracciare.")
        : translatePlural(draft.points.length, "{n} punto tracciato — continua a cliccare per aggiungerne.", "{n} punti tracciati — continua a cliccare per aggiungerne.");
  return (
    <Section title={translate("Percorsi condivisi")} testId="tool-shared-route">
      {draft ? (
        <>
          <p>{state}</p>
          {!draft.auto && draft.points.length === 0 && (
            <button type="button" onClick={() => actions.setDrafts({ sharedRoute: { points: [], auto: true } })}>
              {translate("🪄 Traccia automaticamente")}
            </button>
          )}
          {draft.points.length >= 2 && (
            <div className="tools-form">
              <input type="text" placeholder={translate("Nome, es. Canalina corridoio")} value={name} onChange={(event) => setName(event.target.value)} />
              <ZoneChoice value={from} onChange={setFrom} groups={zoneGroups} first={translate("Da zona...")} testId="new-route-from" />
              <ZoneChoice value={to} onChange={setTo} groups={zoneGroups} first={translate("A zona...")} testId="new-route-to" />
              <SignalTypeBoxes types={signalTypes} chosen={types} onChange={setTypes} />
              <button
                type="button"
                disabled={name.trim() === "" || from === "" || to === ""}
                onClick={() => {
                  actions.saveRoute(name.trim(), from, to, types);
                  reset();
                }}
              >
                {translate("✓ Salva percorso")}
              </button>
            </div>
          )}
          <button
            type="button"
            onClick={() => {
              reset();
              actions.setDrafts({ sharedRoute: null });
            }}
          >
            {translate("✕ Annulla")}
          </button>
        </>
      ) : (
        <>
          <p className="tools-muted">{translate("Seleziona un percorso per modificarlo (doppio click per aggiungere/rimuovere un vertice, trascina per spostarlo), oppure traccia un nuovo percorso.")}</p>
          {canEdit && (
            <button
              type="button"
              onClick={() => {
                actions.select("route", null);
                actions.setDrafts({ sharedRoute: { points: [], auto: false } });
              }}
            >
              {translate("+ Nuovo percorso")}
            </button>
          )}
        </>
      )}
    </Section>
  );
}

function TraceTool({ kind, drafts, canEdit, actions, zoneGroups, projectFloors }: DrawingToolsPanelProps & { kind: "zone" | "floor" }) {
  const [name, setName] = useState("");
  const [link, setLink] = useState("");
  const draft = kind === "zone" ? drafts.zone : drafts.floor;
  const clear = () => {
    setName("");
    setLink("");
  };
  const drop = () => {
    clear();
    actions.setDrafts(kind === "zone" ? { zone: null } : { floor: null });
  };
  return (
    <Section title={kind === "zone" ? translate("Traccia zone") : translate("Traccia piani")} testId={`tool-${kind}-trace`}>
      {draft ? (
        <>
          <p data-testid="trace-count">{traceDraftText(draft.length, kind)}</p>
          {draft.length >= 3 && (
            <div className="tools-form">
              {kind === "floor" && projectFloors.length > 0 && (
                <select
                  value={link}
                  onChange={(event) => {
                    setLink(event.target.value);
                    const chosen = projectFloors.find((floor) => floor.id === event.target.value);
                    if (chosen && name.trim() === "") setName(chosen.name);
                  }}
                  data-testid="trace-floor-link"
                >
                  <option value="">{translate("— nessun piano di progetto —")}</option>
                  {projectFloors.map((floor) => (
                    <option key={floor.id} value={floor.id}>
                      {floor.name}
                    </option>
                  ))}
                </select>
              )}
              <input type="text" placeholder={kind === "zone" ? translate("Nome, es. Sala Regia") : translate("Nome, es. Piano Superiore")} value={name} onChange={(event) => setName(event.target.value)} data-testid="trace-name" />
              {kind === "zone" && <ZoneChoice value={link} onChange={setLink} groups={zoneGroups} first={translate("— nessuna zona di progetto —")} testId="trace-zone-link" />}
              <button
                type="button"
                disabled={name.trim() === ""}
                onClick={() => {
                  if (kind === "zone") actions.saveZone(name.trim(), link);
                  else actions.saveFloor(name.trim(), link || null);
                  clear();
                }}
                data-testid="trace-save"
              >
                {kind === "zone" ? translate("✓ Chiudi e salva zona") : translate("✓ Chiudi e salva piano")}
              </button>
            </div>
          )}
          <button type="button" onClick={drop} data-testid="trace-cancel">
            {translate("✕ Annulla")}
          </button>
        </>
      ) : (
        <>
          <p className="tools-muted">
            {kind === "zone"
              ? translate("Seleziona una zona tracciata qui sopra per rinominarla o eliminarla, oppure disegnane una nuova.")
              : translate("Usalo solo se questo foglio contiene più di un piano — traccia il contorno di ciascuno così i cavi non collegano per errore dispositivi su piani diversi.")}
          </p>
          {canEdit && (
            <button
              type="button"
              onClick={() => {
                clear();
                if (kind === "zone") {
                  actions.select("zone", null);
                  actions.setDrafts({ zone: [] });
                } else {
                  actions.select("floor", null);
                  actions.setDrafts({ floor: [] });
                }
              }}
              data-testid="trace-new"
            >
              {kind === "zone" ? translate("+ Traccia nuova zona") : translate("+ Traccia nuovo piano")}
            </button>
          )}
        </>
      )}
    </Section>
  );
}

function RackTool({ racks, pendingRack, selection, canEdit, actions }: DrawingToolsPanelProps) {
  const selected = racks.find((row) => row.rack.id === selection.rackId && row.where === "here") ?? null;
  const whereText = { here: translate("qui"), other: translate("su altro disegno"), none: translate("non posizionato") };
  return (
    <Section title={translate("Rack")} testId="tool-rack">
      <p className="tools-muted">{translate("I dispositivi montati in un rack (assegnati in Rack Layout) seguono automaticamente la sua posizione — non hanno un proprio simbolo separato sul disegno.")}</p>
      {pendingRack ? (
        <p>
          {translate("Clicca sul disegno per posizionare il rack.")}{" "}
          <button type="button" onClick={() => actions.setPendingRack(null)}>
            {translate("✕ Annulla")}
          </button>
        </p>
      ) : racks.length === 0 ? (
        <p className="tools-muted">{translate("Nessun rack nel progetto — creane uno da Rack Layout.")}</p>
      ) : (
        racks.map(({ rack, where }) => (
          <button
            key={rack.id}
            type="button"
            className={`tools-list-row${rack.id === selection.rackId ? " selected" : ""}`}
            disabled={!canEdit && where !== "here"}
            onClick={() => (where === "here" ? actions.select("rack", rack.id) : actions.setPendingRack(rack.id))}
            data-testid="rack-row"
          >
            {rack.name} <span className="tools-muted">{whereText[where]}</span>
          </button>
        ))
      )}
      {selected && (
        <div className="tools-form">
          <div className="tools-name">{selected.rack.name}</div>
          {canEdit && (
            <button type="button" onClick={() => actions.removeRack(selected.rack.id)}>
              {translate("✕ Rimuovi dal disegno")}
            </button>
          )}
        </div>
      )}
    </Section>
  );
}

function ToolSection(props: DrawingToolsPanelProps & { drawing: Drawing }) {
  const { tool, drawing, drafts, canEdit, actions, selectedEntityCount, cadHistory, cable } = props;
  switch (tool) {
    case "junction":
      return <JunctionSection {...props} />;
    case "select":
      return (
        <Section title={translate("Seleziona")} testId="tool-select">
          {canEdit && (
            <div className="tools-row">
              <button type="button" disabled={!cadHistory.canUndo} title={translate("Annulla l'ultima modifica CAD (Ctrl/Cmd+Z)")} onClick={actions.undoCad} data-testid="cad-undo">
                {translate("↩ Annulla CAD")}
              </button>
              <button type="button" disabled={!cadHistory.canRedo} title={translate("Ripeti l'ultima modifica CAD annullata (Ctrl/Cmd+Shift+Z)")} onClick={actions.redoCad} data-testid="cad-redo">
                {translate("↪ Ripeti CAD")}
              </button>
            </div>
          )}
          {selectedEntityCount > 0 ? (
            <div className="tools-row">
              <span data-testid="entity-count">{translate("Selezionate: {0}", [String(selectedEntityCount)])}</span>
              {canEdit && (
                <button type="button" title={translate("Elimina le entità CAD selezionate (Backspace/Delete)")} onClick={actions.deleteEntities} data-testid="entity-delete">
                  {translate("Elimina")}
                </button>
              )}
            </div>
          ) : (
            <p className="tools-muted">{translate("Clicca un’entità CAD, oppure trascina per selezionare più entità (sinistra→destra: solo contenute; destra→sinistra: anche attraversate).")}</p>
          )}
        </Section>
      );
    case "crop":
      return (
        <Section title={translate("Ritaglio")} testId="tool-crop">
          {drafts.crop ? (
            <div className="tools-row">
              {canEdit && (
                <button type="button" onClick={actions.confirmCrop} data-testid="crop-confirm">
                  {translate("✓ Conferma")}
                </button>
              )}
              <button type="button" onClick={() => actions.setDrafts({ crop: null })} data-testid="crop-cancel">
                {translate("✕ Annulla")}
              </button>
            </div>
          ) : (
            <>
              <p className="tools-muted">{translate("Trascina sul disegno per selezionare l’area.")}</p>
              {canEdit && drawing.crop && (
                <button type="button" onClick={actions.removeCrop} data-testid="crop-remove">
                  {translate("Rimuovi ritaglio corrente")}
                </button>
              )}
            </>
          )}
        </Section>
      );
    case "calibrate":
      return canEdit ? <CalibrationPanel drawingId={drawing.id} draft={drafts.calibration} onDraftChange={(calibration) => actions.setDrafts({ calibration })} /> : null;
    case "measure": {
      const calibrated = typeof drawing.scale === "number" && Number.isFinite(drawing.scale);
      const measured = measuredText(drafts.measure, drawing);
      return (
        <Section title={translate("Misura")} testId="tool-measure">
          {!calibrated ? (
            <p className="tools-warn">{translate("Calibra questo disegno per poter misurare le distanze.")}</p>
          ) : measured ? (
            <>
              <div className="tools-measure" data-testid="measure-value">
                {measured}
              </div>
              <button type="button" onClick={() => actions.setDrafts({ measure: null })} data-testid="measure-new">
                {translate("Nuova misura")}
              </button>
            </>
          ) : (
            <p>{drafts.measure?.pointA ? translate("Clicca il secondo punto.") : translate("Clicca il primo punto.")}</p>
          )}
        </Section>
      );
    }
    case "route":
      return (
        <Section title={translate("Percorso cavo")} testId="tool-route">
          <p className="tools-muted">
            {cable
              ? translate("Doppio click sul cavo per aggiungere un vertice, trascina un vertice per spostarlo, doppio click su un vertice per rimuoverlo.")
              : translate("Seleziona un cavo con entrambi gli estremi posizionati su questo disegno.")}
          </p>
        </Section>
      );
    case "shared-route":
      return <SharedRouteTool {...props} />;
    case "zone-trace":
      return <TraceTool key="zone" {...props} kind="zone" />;
    case "floor-trace":
      return <TraceTool key="floor" {...props} kind="floor" />;
    case "rack":
      return <RackTool {...props} />;
    default:
      return null;
  }
}

export function DrawingToolsPanel(props: DrawingToolsPanelProps) {
  const { drawing, canEdit, device, cable, routes, selection, toggles, actions, zoneGroups, signalTypes } = props;
  if (!drawing) {
    return (
      <div className="drawing-tools-panel" data-testid="drawing-tools-panel">
        <p className="tools-muted">{translate("Seleziona un disegno per vederne gli strumenti.")}</p>
      </div>
    );
  }
  const calibrated = typeof drawing.scale === "number" && Number.isFinite(drawing.scale);
  const selectedRoute = routes.find((route) => route.id === selection.routeId) ?? null;
  return (
    <div className="drawing-tools-panel" data-testid="drawing-tools-panel" data-tool={props.tool}>
      <DrawingSection drawing={drawing} drawingCount={props.drawingCount} canEdit={canEdit} notice={props.notice} actions={actions} />
      <Section testId="tools-view">
        <div className="tools-row">
          {canEdit && (
            <button type="button" onClick={() => setDrawingRotation(drawing.id, (drawing.rotation + 90) % 360)} data-testid="drawing-rotate">
              {translate("⟳ Ruota 90°")}
            </button>
          )}
          <span>{drawing.rotation}°</span>
        </div>
        <label className="tools-field">
          {translate("Opacità")}
          <input type="range" min={0} max={1} step={0.05} value={drawing.opacity} disabled={!canEdit} onChange={(event) => setDrawingOpacity(drawing.id, Number(event.target.value))} />
        </label>
      </Section>
      <LayerSection drawing={drawing} stats={props.stats} selectedLayer={props.selectedLayer} canEdit={canEdit} actions={actions} />
      {device && (
        <Section title={translate("Dispositivo selezionato")} testId="tools-device">
          <SelectedDeviceControls
            device={device}
            calibrated={calibrated}
            canEdit={canEdit}
            actions={actions}
            sizeTitle={translate("Dimensioni reali sulla planimetria (mm)")}
            calibrateHint={translate('Calibra questo disegno (strumento "Calibra") per impostare dimensioni reali e trascinare le maniglie di ridimensionamento sul disegno.')}
          />
        </Section>
      )}
      {cable && (
        <Section title={translate("Cavo selezionato")} testId="tools-cable">
          <div className="tools-name">{cable.code || translate("(senza codice)")}</div>
          <div data-testid="cable-estimate">{cable.estimate}</div>
          {canEdit && (
            <>
              <button type="button" onClick={() => actions.autoRouteCable(cable.id)} data-testid="cable-auto-route">
                {translate("🪄 Traccia automaticamente")}
              </button>
              {cable.hasRoute && (
                <button type="button" onClick={() => actions.removeCableRoute(cable.id)} data-testid="cable-remove-route">
                  {translate("🗑 Rimuovi percorso manuale")}
                </button>
              )}
            </>
          )}
        </Section>
      )}
      {routes.length > 0 && (
        <Section title={translate("Percorsi condivisi")} testId="tools-routes">
          {routes.map((route) => (
            <button key={route.id} type="button" className={`tools-list-row${route.id === selection.routeId ? " selected" : ""}`} onClick={() => actions.select("route", route.id)}>
              <div>{route.name}</div>
              <div className="tools-muted">
                {route.fromZone ?? ""} ↔ {route.toZone ?? ""}
              </div>
            </button>
          ))}
        </Section>
      )}
      {selectedRoute && <SelectedRoute route={selectedRoute} canEdit={canEdit} zoneGroups={zoneGroups} signalTypes={signalTypes} actions={actions} />}
      <ZoneSections {...props} />
      <Section testId="tools-toggles">
        <label>
          <input type="checkbox" checked={toggles.local} onChange={(event) => actions.setToggles({ ...toggles, local: event.target.checked })} data-testid="toggle-local" />
          {translate("Mostra cavi locali")}
        </label>
        <label>
          <input type="checkbox" checked={toggles.betweenZones} onChange={(event) => actions.setToggles({ ...toggles, betweenZones: event.target.checked })} data-testid="toggle-between" />
          {translate("Mostra cavi fra zone")}
        </label>
      </Section>
      <ToolSection {...props} drawing={drawing} />
    </div>
  );
}
