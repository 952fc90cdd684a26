// "Allinea nuova revisione disegno": picks two points on the old drawing and their matches on the
// new one (and optionally a check point), shows the transform and what it moves, previews the
// result over the new drawing and applies it as one project step. Its steps live in
// src/drawing/alignmentWizard.ts; the apply is src/planModel/revisionAlignment.ts.
import { useMemo, useReducer, useState } from "react";
import {
  ALIGNMENT_CATEGORIES,
  alignmentAffectedRecords,
  buildAlignmentUpdates,
  checkPointError,
  collectDrawingContent,
  formatCheckPointError,
  solveFailureText,
  type AlignmentCategory,
} from "../../drawing/alignment";
import {
  alignmentGhosts,
  alignmentUpdateCounts,
  alignmentWizardReducer,
  WIZARD_START,
  wizardCheckPoints,
  wizardMarkers,
  wizardPicks,
  wizardSide,
  type WizardState,
} from "../../drawing/alignmentWizard";
import type { Drawing } from "../../drawing/types";
import { markForTranslation, markPluralForTranslation, translate, translatePlural } from "../../i18n";
import type { CableRoute, Junction, LayoutFloor, LayoutZone } from "../../model/catalogRecords";
import type { Connection, Device, Point } from "../../model/records";
import { applyRevisionAlignment } from "../../planModel/revisionAlignment";
import { isBeingEditedRemotely } from "../../provider/editIntents";
import { useProject } from "../../provider/ProjectProvider";
import { useTheme } from "../../providers/ThemeProvider";
import { compareNatural } from "../../utils/naturalOrder";
import { resolveViewTypography } from "../../utils/viewTypography";
import { useConfirm } from "../ConfirmProvider";
import { usePortTypes } from "../useLibrary";
import { DrawingCanvas, type PlanCanvasActions } from "./DrawingCanvas";
import type { PlanSelection } from "./PlanOverlays";
import { useCadController } from "./useCadController";
import "./drawingDialogs.css";

export interface DrawingAlignmentWizardProps {
  sourceDrawing: Drawing;
  drawings: readonly Drawing[];
  devices: readonly Device[];
  connections: readonly Connection[];
  zones: readonly LayoutZone[];
  floors: readonly LayoutFloor[];
  junctions: readonly Junction[];
  routes: readonly CableRoute[];
  onClose(): void;
  /** With the target drawing's id. */
  onApplied(targetDrawingId: string): void;
}

const CATEGORY_LABELS: Record<AlignmentCategory, string> = {
  devices: markForTranslation("Dispositivi"),
  zones: markForTranslation("Zone"),
  routes: markForTranslation("Percorsi"),
  junctions: markForTranslation("Giunzioni"),
  floors: markForTranslation("Tracce piano"),
};

const MOVED_TEXTS: Record<AlignmentCategory, [string, string]> = {
  devices: markPluralForTranslation("{n} dispositivo", "{n} dispositivi"),
  zones: markPluralForTranslation("{n} zona", "{n} zone"),
  junctions: markPluralForTranslation("{n} giunzione", "{n} giunzioni"),
  routes: markPluralForTranslation("{n} percorso", "{n} percorsi"),
  floors: markPluralForTranslation("{n} traccia piano", "{n} tracce piano"),
};

function categoryLabel(category: AlignmentCategory): string {
  // i18n-marked: CATEGORY_LABELS
  return translate(CATEGORY_LABELS[category]);
}

function movedText(category: AlignmentCategory, count: number): string {
  const [singular, plural] = MOVED_TEXTS[category];
  // i18n-marked: MOVED_TEXTS
  return translatePlural(count, singular, plural);
}

const NO_SELECTION: PlanSelection = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
const NO_CABLES: readonly Connection[] = [];
const NO_ENDS: ReadonlyMap<string, Device> = new Map();
const NO_ROUTES: ReadonlySet<string> = new Set();
const nothing = () => undefined;

export function DrawingAlignmentWizard(props: DrawingAlignmentWizardProps) {
  const { sourceDrawing, drawings, devices, connections, zones, floors, junctions, routes, onClose, onApplied } = props;
  const project = useProject();
  const confirm = useConfirm();
  const { theme } = useTheme();
  const signalTypes = usePortTypes();
  const [state, dispatch] = useReducer(alignmentWizardReducer, WIZARD_START);
  const [applying, setApplying] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const targets = useMemo(() => drawings.filter((drawing) => drawing.id !== sourceDrawing.id).sort((a, b) => compareNatural(a.name, b.name)), [drawings, sourceDrawing.id]);
  const source = drawings.find((drawing) => drawing.id === sourceDrawing.id) ?? null;
  const target = state.targetId ? (drawings.find((drawing) => drawing.id === state.targetId) ?? null) : null;
  const shown = wizardSide(state) === "old" ? source : target;

  const lists = useMemo(() => ({ devices, connections, zones, floors, junctions, routes }), [devices, connections, zones, floors, junctions, routes]);
  const content = useMemo(() => collectDrawingContent(sourceDrawing.id, lists), [sourceDrawing.id, lists]);
  const updates = useMemo(
    () =>
      state.transform && state.targetId
        ? buildAlignmentUpdates({ ...lists, sourceDrawingId: sourceDrawing.id, targetDrawingId: state.targetId, transform: state.transform, selectedCategories: state.categories })
        : null,
    [lists, sourceDrawing.id, state.targetId, state.transform, state.categories],
  );
  const ghosts = useMemo(() => (state.step === "preview" && updates ? alignmentGhosts(updates, new Set(content.floors.map((floor) => floor.id))) : null), [state.step, updates, content.floors]);
  const markers = useMemo(() => wizardMarkers(state), [state]);

  const actions = useMemo<PlanCanvasActions>(
    () => ({
      selectDevice: nothing,
      selectCable: nothing,
      selectRecord: nothing,
      placeDevice: nothing,
      moveDevice: nothing,
      moveRack: nothing,
      resizeDevice: nothing,
      movePin: nothing,
      setCableRoute: nothing,
      setShapePoints: nothing,
      alignPick: (point: Point) => dispatch({ type: "pick", point }),
    }),
    [],
  );
  // What stands on the drawing shown, drawn for reference; nothing on the wizard's canvas changes it.
  const controller = useCadController({ drawing: shown, viewScale: 1, clipboard: null, setClipboard: nothing });
  const picking = wizardPicks(state);
  const typography = useMemo(() => resolveViewTypography(project.titleBlock, "deviceLayout"), [project.titleBlock]);
  const colors = useMemo(() => ({ medium: "screen" as const, theme: theme === "dark" ? ("dark" as const) : ("light" as const) }), [theme]);

  const apply = async () => {
    if (!updates || !state.transform || !state.targetId) return;
    setFailure(null);
    setApplying(true);
    try {
      const busy = alignmentAffectedRecords(updates).filter((record) => isBeingEditedRemotely(record)).length;
      if (
        busy > 0 &&
        (await confirm(
          translatePlural(
            busy,
            "{n} oggetto coinvolto in questo allineamento è al momento in modifica da un collaboratore. Applicare comunque l'allineamento?",
            "{n} oggetti coinvolti in questo allineamento sono al momento in modifica da un collaboratore. Applicare comunque l'allineamento?",
          ),
        )) !== true
      ) {
        return;
      }
      const outcome = applyRevisionAlignment(project, { sourceDrawingId: sourceDrawing.id, targetDrawingId: state.targetId, transform: state.transform, selectedCategories: state.categories });
      if (outcome === "missing-drawing") setFailure(translate("Disegno di origine o di destinazione non più disponibile. Operazione annullata."));
      else if (outcome === "refused") setFailure(translate("Non hai i permessi per questa operazione."));
      else onApplied(state.targetId);
    } finally {
      setApplying(false);
    }
  };

  return (
    <div className="drawing-dialog-backdrop" onClick={onClose}>
      <div className="drawing-dialog alignment-wizard" role="dialog" aria-modal="true" aria-labelledby="alignment-wizard-title" data-testid="alignment-wizard" onClick={(event) => event.stopPropagation()}>
        <div className="drawing-dialog-header">
          <h2 id="alignment-wizard-title">{translate("Allinea nuova revisione disegno")}</h2>
          <button type="button" onClick={onClose}>
            {translate("✕ Chiudi")}
          </button>
        </div>
        <p className="alignment-wizard-names" data-testid="alignment-names">
          {translate("Origine:")} {sourceDrawing.name}
          {target && ` ${translate("· Destinazione: {0}", { 0: target.name })}`}
        </p>
        {state.step === "select-target" ? (
          <TargetStep state={state} targets={targets} onChoose={(id) => dispatch({ type: "choose-target", id })} onNext={() => dispatch({ type: "start-picking" })} />
        ) : (
          <div className="alignment-wizard-body">
            <div className="alignment-wizard-canvas" data-testid="alignment-canvas" data-shows={shown?.name}>
              {shown ? (
                <DrawingCanvas
                  drawing={shown}
                  tool={picking ? "align-pick" : "pan"}
                  controller={controller}
                  actions={actions}
                  canEdit={picking && project.canEdit}
                  selection={NO_SELECTION}
                  cables={NO_CABLES}
                  cableEnds={NO_ENDS}
                  sameFloor={() => false}
                  shownRoutes={NO_ROUTES}
                  typography={typography}
                  signalTypes={signalTypes}
                  colors={colors}
                  ghosts={ghosts}
                  pickMarkers={markers}
                />
              ) : (
                <p className="alignment-wizard-missing">{translate("Disegno non disponibile.")}</p>
              )}
            </div>
            <aside className="alignment-wizard-panel" data-testid="alignment-panel">
              <PointList state={state} />
              <StepPanel
                state={state}
                error={state.error ? solveFailureText(state.error) : null}
                checkText={(() => {
                  const check = wizardCheckPoints(state);
                  return check && state.transform && target ? formatCheckPointError(checkPointError(check.c, check.c2, state.transform), target) : null;
                })()}
                counts={content.counts}
                moved={updates ? alignmentUpdateCounts(updates) : null}
                applying={applying}
                dispatch={dispatch}
                onCancel={onClose}
                onApply={() => void apply()}
              />
              {failure && (
                <p className="drawing-dialog-error" role="alert">
                  {failure}
                </p>
              )}
            </aside>
          </div>
        )}
      </div>
    </div>
  );
}

function TargetStep({ state, targets, onChoose, onNext }: { state: WizardState; targets: readonly Drawing[]; onChoose(id: string | null): void; onNext(): void }) {
  return (
    <div className="alignment-wizard-target">
      <label>
        {translate("Nuova revisione (disegno di destinazione)")}
        <select value={state.targetId ?? ""} onChange={(event) => onChoose(event.target.value || null)}>
          <option value="">{translate("Seleziona un disegno…")}</option>
          {targets.map((drawing) => (
            <option key={drawing.id} value={drawing.id}>
              {drawing.name}
            </option>
          ))}
        </select>
      </label>
      <p className="alignment-wizard-hint">
        {translate(
          "Importa prima il nuovo file da \"Aggiungi disegno\" se la nuova revisione non è ancora presente nel progetto — resterà disponibile qui una volta caricata.",
        )}
      </p>
      <div className="drawing-dialog-footer">
        <button type="button" disabled={!state.targetId} onClick={onNext}>
          {translate("Avanti — scegli i punti di riferimento")}
        </button>
      </div>
    </div>
  );
}

function PointList({ state }: { state: WizardState }) {
  const mark = (point: Point | null) => (point ? "✓" : "…");
  return (
    <div className="alignment-wizard-points">
      <p>
        <strong>{translate("Origine (disegno vecchio)")}</strong> <span data-testid="points-old">A {mark(state.a)} B {mark(state.b)}</span>
      </p>
      <p>
        <strong>{translate("Destinazione (nuova revisione)")}</strong> <span data-testid="points-new">A' {mark(state.a2)} B' {mark(state.b2)}</span>
      </p>
    </div>
  );
}

interface StepPanelProps {
  state: WizardState;
  error: string | null;
  checkText: string | null;
  counts: Record<AlignmentCategory, number>;
  moved: Record<AlignmentCategory, number> | null;
  applying: boolean;
  dispatch(action: Parameters<typeof alignmentWizardReducer>[1]): void;
  onCancel(): void;
  onApply(): void;
}

function StepPanel({ state, error, checkText, counts, moved, applying, dispatch, onCancel, onApply }: StepPanelProps) {
  const undoAndRestart = (
    <div className="alignment-wizard-row">
      <button type="button" onClick={() => dispatch({ type: "undo-point" })}>
        {translate("Ripeti ultimo punto")}
      </button>
      <button type="button" onClick={() => dispatch({ type: "restart" })}>
        {translate("Ricomincia")}
      </button>
    </div>
  );
  switch (state.step) {
    case "pick-old-a":
    case "pick-old-b":
    case "pick-new-a":
    case "pick-new-b":
      return state.step === "pick-old-a" ? null : <div className="alignment-wizard-step">{undoAndRestart}</div>;
    case "optional-c":
      return (
        <div className="alignment-wizard-step">
          <label>
            <input type="checkbox" checked={state.wantCheck} onChange={(event) => dispatch({ type: "set-check", on: event.target.checked })} />{" "}
            {translate("Aggiungi punto di verifica C (facoltativo)")}
          </label>
          {state.wantCheck && (
            <p data-testid="alignment-hint">{state.c ? translate("Clicca il punto C' corrispondente sul nuovo disegno.") : translate("Clicca il punto C sul disegno vecchio.")}</p>
          )}
          {undoAndRestart}
          {error && (
            <p className="drawing-dialog-error" role="alert">
              {error}
            </p>
          )}
          <button type="button" onClick={() => dispatch({ type: "solve" })}>
            {translate("Calcola trasformazione →")}
          </button>
        </div>
      );
    case "scope": {
      const t = state.transform!;
      return (
        <div className="alignment-wizard-step" data-testid="alignment-scope">
          <dl className="alignment-wizard-figures">
            <dt>{translate("Scala:")}</dt>
            <dd data-testid="alignment-scale">{t.scale.toFixed(4)}×</dd>
            <dt>{translate("Rotazione:")}</dt>
            <dd data-testid="alignment-rotation">{((t.rotationRad * 180) / Math.PI).toFixed(2)}°</dd>
            <dt>{translate("Traslazione:")}</dt>
            <dd>{translate("({0}, {1}) px", { 0: t.translationX.toFixed(1), 1: t.translationY.toFixed(1) })}</dd>
            {checkText && (
              <>
                <dt>{translate("Errore di verifica (punto C):")}</dt>
                <dd data-testid="alignment-check">{checkText}</dd>
              </>
            )}
          </dl>
          <fieldset>
            <legend>{translate("Applica a")}</legend>
            {ALIGNMENT_CATEGORIES.map((category) => (
              <label key={category}>
                <input type="checkbox" checked={state.categories.includes(category)} onChange={() => dispatch({ type: "toggle-category", category })} /> {categoryLabel(category)} ({counts[category]})
              </label>
            ))}
          </fieldset>
          <div className="alignment-wizard-row">
            <button type="button" onClick={() => dispatch({ type: "restart" })}>
              {translate("Ricomincia punti")}
            </button>
            <button type="button" onClick={() => dispatch({ type: "preview" })}>
              {translate("Anteprima")}
            </button>
          </div>
        </div>
      );
    }
    case "preview":
      return (
        <div className="alignment-wizard-step" data-testid="alignment-preview">
          <p>{translate("Verranno trasformati")}</p>
          <ul data-testid="alignment-moved">
            {(["devices", "zones", "junctions", "routes", "floors"] as const).map((category) => (
              <li key={category}>{movedText(category, moved?.[category] ?? 0)}</li>
            ))}
          </ul>
          <div className="alignment-wizard-row">
            <button type="button" onClick={() => dispatch({ type: "back" })} disabled={applying}>
              {translate("← Indietro")}
            </button>
            <button type="button" onClick={onCancel} disabled={applying}>
              {translate("Annulla")}
            </button>
            <button type="button" className="primary" onClick={onApply} disabled={applying}>
              {applying ? translate("Applico…") : translate("Applica allineamento")}
            </button>
          </div>
        </div>
      );
    default:
      return null;
  }
}
