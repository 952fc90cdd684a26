// "🧭 Percorso guidato": a full-screen overlay over the page's state and operations that walks the
// floors, the zones of one working floor (with junctions) and the devices of one traced zone. The
// canvas shows only the step's records in a fixed framing; its controller is built on them alone
// (no cables, shared routes, racks or dimensions), and vertex edits go straight to the stores.
import { useMemo, useState } from "react";
import type { Drawing } from "../../drawing/types";
import { markForTranslation, translate, translatePlural } from "../../i18n";
import type { Floor, Junction, LayoutFloor, LayoutZone, Zone } from "../../model/catalogRecords";
import type { Device, Point } from "../../model/records";
import { createCadController } from "../../planModel/controller";
import { createPlanItemCache } from "../../planModel/items";
import { tracedZoneFloor } from "../../planModel/floors";
import { useProject } from "../../provider/ProjectProvider";
import { renameLayoutFloor, setLayoutFloorColor, setLayoutFloorRef } from "../../stores/layoutStores";
import type { PortTypeTable } from "../../library/signalTypes";
import type { ColorContext } from "../../symbols/colors";
import type { ResolvedTypography } from "../../utils/viewTypography";
import { DrawingCanvas, PLAN_DEVICE_DRAG_TYPE, type PlanCanvasActions } from "./DrawingCanvas";
import { ElevationField, SelectedDeviceControls, type PendingJunction, type SelectedDeviceInfo, type ToolsPanelActions } from "./DrawingToolsPanel";
import { deviceLabel } from "./deviceLayoutPage";
import { canLeaveFloors, devicesOfTracedZone, wizardContent, wizardFraming, wizardZoneToSave, workingFloorAfterFloors, zonesByName, zonesToTrace, zoneToPopulateAfterZones, type WizardStep } from "./layoutWizard";
import type { PlanSelection } from "./PlanOverlays";
import type { PlanTool } from "./planView";
import { useCadSettings } from "./useCadController";

/** The page's state the wizard works on. */
export interface WizardPageState {
  tool: PlanTool;
  zoneDraft: Point[] | null;
  floorDraft: Point[] | null;
  pendingJunction: PendingJunction | null;
  selection: PlanSelection;
}

export interface LayoutWizardProps {
  drawing: Drawing;
  canEdit: boolean;
  page: WizardPageState;
  /** The traced floors and zones of this drawing. */
  floors: readonly LayoutFloor[];
  zones: readonly LayoutZone[];
  junctions: readonly Junction[];
  projectFloors: readonly Floor[];
  projectZones: readonly Zone[];
  /** The selected device when it stands on this drawing. */
  device: SelectedDeviceInfo | null;
  /** The canvas's actions without a controller: vertex edits write the stores. */
  actions: PlanCanvasActions;
  panel: ToolsPanelActions;
  setTool(tool: PlanTool, drafts?: { zone?: Point[] | null; floor?: Point[] | null }): void;
  cableEnds: ReadonlyMap<string, Device>;
  sameFloor(a: Device, b: Device): boolean;
  typography: ResolvedTypography;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  onClose(): void;
}

const STEPS: readonly WizardStep[] = ["floors", "zones", "devices"];
const STEP_NAMES: Record<WizardStep, string> = { floors: markForTranslation("Piani"), zones: markForTranslation("Zone"), devices: markForTranslation("Dispositivi") };
const NO_IDS: ReadonlySet<string> = new Set();
const NO_CABLES: never[] = [];
const noop = () => undefined;

/** The point count under a wizard draft. */
function draftText(count: number): string {
  return count < 3
    ? translatePlural(count, "{n} punto — clicca sul disegno per continuare il contorno (minimo 3).", "{n} punti — clicca sul disegno per continuare il contorno (minimo 3).")
    : translatePlural(count, "{n} punto tracciato — continua o chiudi qui sotto.", "{n} punti tracciati — continua o chiudi qui sotto.");
}

const Dot = ({ color }: { color: string }) => <span className="tools-dot" style={{ background: color }} />;

export function LayoutWizard(props: LayoutWizardProps) {
  const { drawing, canEdit, page, floors, zones, junctions, projectFloors, projectZones, panel } = props;
  const project = useProject();
  const [step, setStep] = useState<WizardStep>("floors");
  const [workingFloor, setWorkingFloor] = useState<string | null>(null);
  const [zoneToPopulate, setZoneToPopulate] = useState<string | null>(null);
  const [floorName, setFloorName] = useState("");
  const [floorRef, setFloorRef] = useState("");
  const [zoneName, setZoneName] = useState("");
  const [junctionName, setJunctionName] = useState("");

  // The page keeps its floor and zone lists until the stores change, so the step's stay too.
  const content = useMemo(() => wizardContent(step, floors, zones, workingFloor, zoneToPopulate, (zone: LayoutZone) => tracedZoneFloor(zone, floors)), [step, floors, zones, workingFloor, zoneToPopulate]);
  const frameKey = JSON.stringify(wizardFraming(step, drawing, floors, zones, workingFloor, zoneToPopulate));
  const fitBounds = useMemo(() => JSON.parse(frameKey) as { x1: number; y1: number; x2: number; y2: number }, [frameKey]);

  // The overlays come through a controller of the step's records only; nothing is selected in it.
  const [settings, setSettings] = useCadSettings();
  const [cache] = useState(createPlanItemCache);
  const { applyCadTransaction, select, devices } = project;
  const selectedDeviceId = project.selection?.kind === "device" ? project.selection.id : null;
  const { floors: shownFloors, zones: shownZones } = content;
  const controller = useMemo(
    () =>
      createCadController({
        records: { drawing, devices, racks: [], zones: shownZones, floors: shownFloors, routes: [], junctions, dimensions: [] },
        cache,
        selection: [],
        setSelection: noop,
        selectedDeviceId,
        settings,
        setSettings,
        viewScale: 1,
        clipboard: null,
        setClipboard: noop,
        api: { applyCadTransaction, select },
      }),
    [drawing, devices, shownZones, shownFloors, junctions, cache, selectedDeviceId, settings, setSettings, applyCadTransaction, select],
  );

  const working = floors.find((floor) => floor.id === workingFloor) ?? null;
  const projectFloorName = (id: string | null | undefined) => projectFloors.find((floor) => floor.id === id)?.name ?? "";
  const go = (next: WizardStep) => {
    props.setTool("pan");
    setStep(next);
  };
  const close = () => {
    props.setTool("pan");
    props.onClose();
  };

  return (
    <div className="layout-wizard" role="dialog" aria-modal="true" data-testid="layout-wizard" data-step={step}>
      <header className="layout-wizard-head">
        <strong>{translate("🧭 Percorso guidato")}</strong>
        <span className="layout-wizard-chips">
          {STEPS.map((entry, index) => (
            <span key={entry}>
              {index > 0 && " → "}
              <span className={`layout-wizard-chip${entry === step ? " current" : ""}`} data-testid={`wizard-chip-${entry}`}>
                {index + 1}.{" "}
                {
                  // i18n-marked: STEP_NAMES
                  translate(STEP_NAMES[entry])
                }
              </span>
            </span>
          ))}
        </span>
        <button type="button" onClick={close} data-testid="wizard-close">
          {translate("✕ Chiudi")}
        </button>
      </header>
      <div className="layout-wizard-body">
        <div className="layout-wizard-side">
          {step === "floors" && (
            <FloorsStep
              {...props}
              floorName={floorName}
              setFloorName={setFloorName}
              floorRef={floorRef}
              setFloorRef={setFloorRef}
              projectFloorName={projectFloorName}
              onNext={() => {
                setWorkingFloor(workingFloorAfterFloors(workingFloor, floors));
                go("zones");
              }}
            />
          )}
          {step === "zones" && (
            <>
              {floors.length > 1 && (
                <label className="tools-field">
                  {translate("Piano di lavoro")}
                  <select
                    value={workingFloor ?? ""}
                    onChange={(event) => {
                      setWorkingFloor(event.target.value || null);
                      panel.setDrafts({ zone: null });
                      setZoneName("");
                    }}
                    data-testid="wizard-working-floor"
                  >
                    {floors.map((floor) => (
                      <option key={floor.id} value={floor.id}>
                        {floor.name}
                      </option>
                    ))}
                  </select>
                </label>
              )}
              {working && <JunctionBox {...props} working={working} name={junctionName} setName={setJunctionName} />}
              {page.zoneDraft ? (
                <section className="tools-section" data-testid="wizard-zone-draft">
                  <p>{draftText(page.zoneDraft.length)}</p>
                  <input type="text" value={zoneName} onChange={(event) => setZoneName(event.target.value)} data-testid="wizard-zone-name" />
                  <div className="tools-row">
                    {page.zoneDraft.length >= 3 && (
                      <button
                        type="button"
                        disabled={wizardZoneToSave(zoneName, page.zoneDraft, workingFloor) === null}
                        onClick={() => {
                          const chosen = wizardZoneToSave(zoneName, page.zoneDraft ?? [], workingFloor);
                          if (!chosen) return;
                          panel.saveZone(chosen.name, chosen.zone, chosen.floorId);
                          setZoneName("");
                        }}
                        data-testid="wizard-zone-save"
                      >
                        {translate("✓ Salva zona")}
                      </button>
                    )}
                    <button
                      type="button"
                      onClick={() => {
                        panel.setDrafts({ zone: null });
                        setZoneName("");
                      }}
                    >
                      {translate("✕ Annulla")}
                    </button>
                  </div>
                </section>
              ) : (
                working && <ZonesToTrace working={working} projectZones={projectZones} projectFloors={projectFloors} zones={zones} canEdit={canEdit} onPick={(name) => {
                  setZoneName(name);
                  props.setTool("zone-trace", { zone: [] });
                }} />
              )}
              {working && (
                <section className="tools-section" data-testid="wizard-traced-zones">
                  <h3>{translate("Già tracciate per questo piano ({0})", [String(content.zones.length)])}</h3>
                  {content.zones.map((zone) => (
                    <div key={zone.id} className="tools-row">
                      <button type="button" className={`tools-list-row${zone.id === page.selection.zoneId ? " selected" : ""}`} onClick={() => panel.select("zone", zone.id)} data-testid="wizard-traced-zone">
                        <Dot color={zone.color} /> {zone.name}
                      </button>
                      {canEdit && zone.id === page.selection.zoneId && (
                        <button
                          type="button"
                          title={translate("Modifica la forma della zona")}
                          onClick={() => {
                            props.setTool("zone-trace");
                            panel.setEditing("zone", page.selection.editingZoneId === zone.id ? null : zone.id);
                          }}
                        >
                          ✎
                        </button>
                      )}
                    </div>
                  ))}
                </section>
              )}
              <div className="tools-row">
                <button type="button" onClick={() => go("floors")}>
                  {translate("← Indietro")}
                </button>
                <button
                  type="button"
                  onClick={() => {
                    setZoneToPopulate(zoneToPopulateAfterZones(zoneToPopulate, workingFloor, zones));
                    go("devices");
                  }}
                  data-testid="wizard-next"
                >
                  {translate("Avanti →")}
                </button>
              </div>
            </>
          )}
          {step === "devices" && <DevicesStep {...props} zoneToPopulate={zoneToPopulate} setZoneToPopulate={setZoneToPopulate} onBack={() => go("zones")} onDone={close} />}
        </div>
        <div className="layout-wizard-canvas">
          <DrawingCanvas
            drawing={drawing}
            tool={page.tool}
            controller={controller}
            actions={props.actions}
            canEdit={canEdit}
            selection={page.selection}
            cables={NO_CABLES}
            cableEnds={props.cableEnds}
            sameFloor={props.sameFloor}
            shownRoutes={NO_IDS}
            typography={props.typography}
            signalTypes={props.signalTypes}
            colors={props.colors}
            drafts={{ zone: page.zoneDraft, floor: page.floorDraft }}
            pendingJunction={page.pendingJunction !== null}
            fitBounds={fitBounds}
            showNavigator={false}
          />
        </div>
      </div>
    </div>
  );
}

interface FloorsStepProps extends LayoutWizardProps {
  floorName: string;
  setFloorName(name: string): void;
  floorRef: string;
  setFloorRef(id: string): void;
  projectFloorName(id: string | null | undefined): string;
  onNext(): void;
}

function FloorsStep({ floors, projectFloors, page, panel, canEdit, floorName, setFloorName, floorRef, setFloorRef, projectFloorName, onNext, setTool }: FloorsStepProps) {
  const floor = floors.find((entry) => entry.id === page.selection.floorId) ?? null;
  const editing = floor !== null && page.selection.editingFloorId === floor.id;
  const draft = page.floorDraft;
  return (
    <>
      <p>{translate("Traccia i piani presenti su questo disegno. Se il foglio contiene un solo piano puoi anche saltare questo step e passare direttamente alle zone.")}</p>
      <section className="tools-section" data-testid="wizard-floors">
        <h3>{translate("Piani tracciati ({0})", [String(floors.length)])}</h3>
        {floors.map((entry) => (
          <button key={entry.id} type="button" className={`tools-list-row${entry.id === floor?.id ? " selected" : ""}`} onClick={() => panel.select("floor", entry.id)} data-testid="wizard-traced-floor">
            <Dot color={entry.color} /> {entry.name} <span className="tools-muted">{projectFloorName(entry.floorRefId)}</span>
          </button>
        ))}
      </section>
      {floor && (
        <section className="tools-section" data-testid="wizard-selected-floor">
          <div className="tools-row">
            <input type="color" value={floor.color} disabled={!canEdit} onChange={(event) => setLayoutFloorColor(floor.id, event.target.value)} />
            <input type="text" value={floor.name} readOnly={!canEdit} onChange={(event) => renameLayoutFloor(floor.id, event.target.value)} />
          </div>
          {projectFloors.length > 0 && (
            <select value={floor.floorRefId ?? ""} disabled={!canEdit} onChange={(event) => setLayoutFloorRef(floor.id, event.target.value || null)}>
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
              <button
                type="button"
                onClick={() => {
                  setTool("floor-trace");
                  panel.setEditing("floor", editing ? null : floor.id);
                }}
              >
                {editing ? translate("✓ Fine modifica forma") : translate("✎ Modifica forma")}
              </button>
              <button type="button" onClick={() => panel.deleteFloor(floor.id)}>
                {translate("🗑 Elimina piano tracciato")}
              </button>
            </>
          )}
        </section>
      )}
      {canEdit &&
        (draft ? (
          <section className="tools-section" data-testid="wizard-floor-draft">
            <p data-testid="wizard-floor-count">{draftText(draft.length)}</p>
            {draft.length >= 3 && (
              <>
                {projectFloors.length > 0 && (
                  <select
                    value={floorRef}
                    onChange={(event) => {
                      setFloorRef(event.target.value);
                      if (floorName.trim() === "") setFloorName(projectFloors.find((entry) => entry.id === event.target.value)?.name ?? "");
                    }}
                    data-testid="wizard-floor-link"
                  >
                    <option value="">{translate("— nessun piano di progetto —")}</option>
                    {projectFloors.map((entry) => (
                      <option key={entry.id} value={entry.id}>
                        {entry.name}
                      </option>
                    ))}
                  </select>
                )}
                <label className="tools-field">
                  {translate("Nome piano")}
                  <input type="text" value={floorName} onChange={(event) => setFloorName(event.target.value)} data-testid="wizard-floor-name" />
                </label>
              </>
            )}
            <div className="tools-row">
              {draft.length >= 3 && (
                <button
                  type="button"
                  disabled={floorName.trim() === ""}
                  onClick={() => {
                    panel.saveFloor(floorName.trim(), floorRef || null);
                    setFloorName("");
                    setFloorRef("");
                  }}
                  data-testid="wizard-floor-save"
                >
                  {translate("✓ Salva piano")}
                </button>
              )}
              <button type="button" onClick={() => panel.setDrafts({ floor: null })}>
                {translate("✕ Annulla")}
              </button>
            </div>
          </section>
        ) : (
          <button
            type="button"
            onClick={() => {
              panel.select("floor", null);
              setFloorName("");
              setFloorRef("");
              setTool("floor-trace", { floor: [] });
            }}
            data-testid="wizard-new-floor"
          >
            {translate("+ Traccia nuovo piano")}
          </button>
        ))}
      <button type="button" disabled={!canLeaveFloors(floors)} onClick={onNext} data-testid="wizard-next">
        {translate("Avanti →")}
      </button>
    </>
  );
}

function JunctionBox({ junctions, page, panel, canEdit, working, name, setName, setTool }: LayoutWizardProps & { working: LayoutFloor; name: string; setName(name: string): void }) {
  const here = junctions.filter((junction) => junction.points.some((point) => point.floorId === working.id));
  const selected = junctions.find((junction) => junction.id === page.selection.junctionId) ?? null;
  const pending = page.pendingJunction;
  const arm = (next: PendingJunction) => {
    setTool("junction");
    panel.setPendingJunction(next);
  };
  const pendingPart = pending?.mode === "new" ? translate('di "{0}"', [pending.name]) : pending ? translate('su "{0}"', [junctions.find((entry) => entry.id === pending.junctionId)?.name ?? ""]) : "";
  return (
    <section className="tools-section" data-testid="wizard-junctions">
      <h3>{translate("⏚ Punti di giunzione")}</h3>
      {pending ? (
        <p data-testid="wizard-junction-pending">
          {translate('Clicca sul disegno, dentro il contorno di "{0}", per posizionare il punto', [working.name])} {pendingPart}.{" "}
          <button type="button" onClick={() => panel.setPendingJunction(null)}>
            {translate("✕ Annulla")}
          </button>
        </p>
      ) : (
        <>
          {here.map((junction) => (
            <button key={junction.id} type="button" className={`tools-list-row${junction.id === selected?.id ? " selected" : ""}`} onClick={() => panel.select("junction", junction.id)} data-testid="wizard-junction">
              <Dot color={junction.color} /> {junction.name} <span className="tools-muted">{translatePlural(junction.points.length, "{n} piano", "{n} piani")}</span>
            </button>
          ))}
          {canEdit && (
            <div className="tools-row">
              <input type="text" placeholder={translate("Nome, es. Cavedio 1")} value={name} onChange={(event) => setName(event.target.value)} data-testid="wizard-junction-name" />
              <button
                type="button"
                disabled={name.trim() === ""}
                onClick={() => {
                  arm({ mode: "new", name: name.trim() });
                  setName("");
                }}
                data-testid="wizard-junction-new"
              >
                {translate("+ Nuova")}
              </button>
            </div>
          )}
          {canEdit && selected && !selected.points.some((point) => point.floorId === working.id) && (
            <button type="button" onClick={() => arm({ mode: "existing", junctionId: selected.id })}>
              {translate("+ Aggiungi punto su questo piano")}
            </button>
          )}
          {selected && (
            <div className="tools-form">
              <div className="tools-name">
                <Dot color={selected.color} /> {selected.name}
              </div>
              {canEdit && selected.points.some((point) => point.floorId === working.id) && (
                <button type="button" onClick={() => panel.removeJunctionPoint(selected.id, working.id)}>
                  {translate("✕ Rimuovi punto da questo piano")}
                </button>
              )}
              {canEdit && (
                <button type="button" onClick={() => panel.deleteJunction(selected.id)}>
                  {translate("🗑 Elimina giunzione")}
                </button>
              )}
            </div>
          )}
        </>
      )}
    </section>
  );
}

function ZonesToTrace({ working, projectZones, projectFloors, zones, canEdit, onPick }: { working: LayoutFloor; projectZones: readonly Zone[]; projectFloors: readonly Floor[]; zones: readonly LayoutZone[]; canEdit: boolean; onPick(name: string): void }) {
  const left = zonesToTrace(projectZones, projectFloors, working, zones);
  const linked = working.floorRefId ? projectFloors.find((floor) => floor.id === working.floorRefId) : undefined;
  return (
    <section className="tools-section" data-testid="wizard-zones-to-trace">
      <h3>{translate('Zone da tracciare per "{0}" ({1})', [working.name, String(left.length)])}</h3>
      {left.map((zone) => (
        <button key={zone.id} type="button" className="tools-list-row" disabled={!canEdit} onClick={() => onPick(zone.name)} data-testid="wizard-zone-to-trace">
          {zone.name}
        </button>
      ))}
      {left.length === 0 && (
        <p className="tools-muted">{linked ? translate('Nessuna zona di progetto assegnata al piano "{0}" resta da tracciare.', [linked.name]) : translate("Tutte le zone di progetto sono già tracciate per questo piano.")}</p>
      )}
    </section>
  );
}

function DevicesStep({ drawing, zones, device, canEdit, panel, zoneToPopulate, setZoneToPopulate, onBack, onDone }: LayoutWizardProps & { zoneToPopulate: string | null; setZoneToPopulate(id: string | null): void; onBack(): void; onDone(): void }) {
  const project = useProject();
  const sorted = zonesByName(zones);
  const zone = zones.find((entry) => entry.id === zoneToPopulate) ?? null;
  const members = zone ? devicesOfTracedZone(project.devices, zone) : null;
  const selectedId = project.selection?.kind === "device" ? project.selection.id : null;
  return (
    <>
      <label className="tools-field">
        {translate("Zona da popolare")}
        {sorted.length === 0 ? (
          <span className="tools-muted">{translate("Nessuna zona tracciata")}</span>
        ) : (
          <select value={zoneToPopulate ?? ""} onChange={(event) => setZoneToPopulate(event.target.value || null)} data-testid="wizard-zone-to-populate">
            {sorted.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.name}
              </option>
            ))}
          </select>
        )}
      </label>
      {zone && !members && (
        <p className="tools-muted">
          {translate("Questa zona tracciata non è collegata a nessuna zona di progetto — torna allo step Zone per collegarla, oppure trascina qui i dispositivi manualmente dallo strumento standard.")}
        </p>
      )}
      {members && (
        <section className="tools-section" data-testid="wizard-devices">
          <div className="tools-name" data-testid="wizard-device-count">
            {translatePlural(members.placed, "{n}/{0} posizionato", "{n}/{0} posizionati", [String(members.devices.length)])}
          </div>
          {members.devices.length === 0 && <p className="tools-muted">{translate("Nessun dispositivo di progetto in questa zona.")}</p>}
          {members.devices.map((entry) => {
            const placed = typeof entry.layoutDrawingId === "string" && entry.layoutDrawingId !== "";
            return (
              <div
                key={entry.id}
                className={`device-layout-device${entry.id === selectedId ? " selected" : ""}`}
                draggable={canEdit}
                onDragStart={(event) => {
                  event.dataTransfer.setData(PLAN_DEVICE_DRAG_TYPE, entry.id);
                  event.dataTransfer.effectAllowed = "move";
                }}
                onClick={() => project.select({ kind: "device", id: entry.id })}
                data-testid="wizard-device"
                data-device-id={entry.id}
              >
                <span className="device-layout-device-label">{deviceLabel(entry)}</span>
                <span className="tools-badge">{placed ? translate("Posizionato") : translate("Non posizionato")}</span>
              </div>
            );
          })}
        </section>
      )}
      <p className="tools-muted">{translate("Trascina un dispositivo sul disegno, dentro il contorno della zona, per posizionarlo.")}</p>
      {device && (
        <section className="tools-section" data-testid="wizard-selected-device">
          <SelectedDeviceControls
            device={device}
            calibrated={typeof drawing.scale === "number" && Number.isFinite(drawing.scale)}
            canEdit={canEdit}
            actions={panel}
            rotateText={translate("⟳ Ruota 90°")}
            sizeTitle={translate("Dimensioni reali (mm)")}
            calibrateHint={translate("Calibra questo disegno per impostare dimensioni reali.")}
          />
        </section>
      )}
      <div className="tools-row">
        <button type="button" onClick={onBack}>
          {translate("← Indietro")}
        </button>
        <button type="button" onClick={onDone} data-testid="wizard-done">
          {translate("✓ Fine")}
        </button>
      </div>
    </>
  );
}
