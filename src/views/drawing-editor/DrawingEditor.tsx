// The drawing editor: one drawing edited in memory and written to its target by "Salva disegno".
// The state and every rule are the plain modules beside this file; this view holds them together.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useConfirm } from "../../components/ConfirmProvider";
import { useLibraryVersion, usePortTypes } from "../../components/useLibrary";
import { useMediaQuery } from "../../components/useMediaQuery";
import { markForTranslation, translate } from "../../i18n";
import { createElement, LED_PRESETS, placedPorts, SYMBOL_PRESETS, type DrawingElement, type DrawingElementKind, type MirrorAxis } from "../../library/deviceDrawing";
import { alignElements, centreItems, copyDrawingFromType, distributeElements, elementBounds, linkMirrorPair, moveElement, removeElements, syncMirrorPartner, unlinkMirror, type AlignMode } from "../../library/drawingGeometry";
import type { AnyRecord, DeviceType } from "../../model/records";
import { CopyDrawingDialog } from "./CopyDrawingDialog";
import { EditorCanvas, type Tool } from "./EditorCanvas";
import { ElementProperties } from "./ElementProperties";
import {
  copyConfirmation,
  copyMessage,
  finishPolyline,
  draftText,
  gridAvailable,
  gridPorts,
  linkedToEachOther,
  mirrorSelection,
  placeAllPorts,
  placePort,
  removePortsQuestion,
  savedDrawing,
  selectionText,
  startContents,
  stepTextScale,
  unplacedCount,
  unplacedQuestion,
  type Snapshot,
} from "./editorModel";
import { ColorField, NumberField } from "./fields";
import { resolveTarget, saveToTarget, type DrawingEditorTarget, type ProjectTargets, type ResolvedTarget } from "./targets";
import { emptyHistory, recordChange, redoStep, undoStep, type UndoHistory } from "./undoHistory";
import "./drawingEditor.css";
import { canvasHeight, CANVAS_WIDTH, drawingUnits, fittedView, workspaceRect, zoomPercent, zoomViewAt, ZOOM_BUTTON_STEP, type Rect } from "./viewBox";

/** What the editor uses of an open project; absent on the library page. */
export interface DrawingEditorProject extends ProjectTargets {
  setDeviceStyle(id: string, patch: AnyRecord): void;
  setRackAccessoryStyle(id: string, patch: AnyRecord): void;
  openPortShapeEditor(signalTypeId: string): void;
  /** The port shape editor covers this one: its keys are off. */
  portShapeOpen: boolean;
  textScale: number;
  setTextScale(scale: number): void;
}

export interface DrawingEditorProps {
  target: DrawingEditorTarget;
  close(): void;
  project: DrawingEditorProject | null;
}

export function DrawingEditor({ target, close, project }: DrawingEditorProps) {
  useLibraryVersion();
  const resolved = resolveTarget(target, project);
  if (!resolved) {
    return (
      <div className="drawing-editor drawing-editor-missing" data-role="drawing-editor">
        <p>{translate("Dispositivo o accessorio non trovato.")}</p>
        <button type="button" onClick={close}>
          {translate("Torna indietro")}
        </button>
      </div>
    );
  }
  const key = `${target.kind}:${target.id}:${"view" in target ? (target.view ?? "") : ""}`;
  return <Editor key={key} target={target} resolved={resolved} close={close} project={project} />;
}

interface EditorState {
  snapshot: Snapshot;
  history: UndoHistory<Snapshot>;
  selection: string[];
}

const typing = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.tagName === "SELECT");

const ALIGN: readonly { mode: AlignMode; label: string }[] = [
  { mode: "left", label: markForTranslation("⇤ Sx") },
  { mode: "centerX", label: markForTranslation("↔ Cx") },
  { mode: "right", label: markForTranslation("Dx ⇥") },
  { mode: "top", label: markForTranslation("⇞ Alto") },
  { mode: "centerY", label: markForTranslation("↕ Cy") },
  { mode: "bottom", label: markForTranslation("⇟ Basso") },
];

const ADD: readonly { kind: Exclude<DrawingElementKind, "port" | "led" | "polyline" | "vent-grille" | "vent-slots" | "power-symbol">; label: string }[] = [
  { kind: "text", label: markForTranslation("+ Etichetta di testo") },
  { kind: "rect", label: markForTranslation("+ Rettangolo / sezione") },
  { kind: "circle", label: markForTranslation("+ Cerchio") },
  { kind: "triangle", label: markForTranslation("+ Triangolo") },
  { kind: "line", label: markForTranslation("+ Linea divisoria") },
];

function Editor({ target, resolved, close, project }: { target: DrawingEditorTarget; resolved: ResolvedTarget; close(): void; project: DrawingEditorProject | null }) {
  const signalTypes = usePortTypes();
  const confirm = useConfirm();
  const dark = typeof document !== "undefined" && document.documentElement.dataset.theme !== "light";
  const coarse = useMediaQuery("(pointer: coarse)");
  const [opening] = useState(() => startContents(resolved.stored, resolved.ports, resolved.portRows));
  const [state, setState] = useState<EditorState>(() => ({ snapshot: opening, history: emptyHistory(), selection: [] }));
  const [axis, setAxis] = useState<MirrorAxis>("x");
  const [tool, setTool] = useState<Tool>({ kind: "none" });
  const [viewBox, setViewBox] = useState<Rect | null>(null);
  const [saved, setSaved] = useState(false);
  const [copyOpen, setCopyOpen] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const { snapshot, selection } = state;
  const { elements } = snapshot;
  const ports = resolved.ports;

  const body = useMemo(() => drawingUnits(resolved.box, resolved.top), [resolved.box, resolved.top]);
  const height = canvasHeight(body);
  const limits = useMemo(() => {
    const canvas = { w: CANVAS_WIDTH, h: height };
    return { fitted: fittedView(body, elements, canvas), workspace: workspaceRect(body, elements) };
  }, [body, elements, height]);
  const view = viewBox ?? limits.fitted;
  const textScale = project?.textScale ?? 1;

  const change = useCallback((next: (snapshot: Snapshot) => Snapshot, mergeKey: string | null = null, select?: (previous: string[]) => string[]) => {
    setState((current) => {
      const after = next(current.snapshot);
      if (after === current.snapshot) return current;
      return {
        snapshot: after,
        history: recordChange(current.history, current.snapshot, mergeKey, Date.now()),
        selection: select ? select(current.selection) : current.selection,
      };
    });
  }, []);
  const changeElements = useCallback(
    (next: (elements: DrawingElement[]) => DrawingElement[], mergeKey: string | null = null, select?: (previous: string[]) => string[]) =>
      change((s) => ({ ...s, elements: next(s.elements) }), mergeKey, select),
    [change],
  );

  const undo = useCallback(() => {
    setState((current) => {
      const step = undoStep(current.history, current.snapshot);
      return step ? { snapshot: step.state, history: step.history, selection: [] } : current;
    });
  }, []);
  const redo = useCallback(() => {
    setState((current) => {
      const step = redoStep(current.history, current.snapshot);
      return step ? { snapshot: step.state, history: step.history, selection: [] } : current;
    });
  }, []);
  const deleteSelection = useCallback(() => {
    changeElements((list) => removeElements(list, state.selection), null, () => []);
  }, [changeElements, state.selection]);

  const finishDraft = useCallback(() => {
    if (tool.kind === "polyline") {
      const element = finishPolyline(tool.points, false, body);
      if (element) changeElements((list) => [...list, element], null, () => [element.id]);
    }
    setTool({ kind: "none" });
  }, [tool, body, changeElements]);

  const portShapeOpen = project?.portShapeOpen ?? false;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (portShapeOpen || typing(event.target) || event.defaultPrevented) return;
      const mod = event.ctrlKey || event.metaKey;
      if (mod && event.key.toLowerCase() === "z") {
        event.preventDefault();
        if (event.shiftKey) redo();
        else undo();
      } else if ((event.key === "Delete" || event.key === "Backspace") && tool.kind !== "polyline" && selection.length > 0) {
        event.preventDefault();
        deleteSelection();
      } else if (event.key === "Escape" || (event.key === "Enter" && tool.kind === "polyline")) {
        if (tool.kind !== "none") finishDraft();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [portShapeOpen, undo, redo, deleteSelection, finishDraft, tool.kind, selection.length]);

  const savedTimer = useRef<number | undefined>(undefined);
  const messageTimer = useRef<number | undefined>(undefined);
  useEffect(
    () => () => {
      window.clearTimeout(savedTimer.current);
      window.clearTimeout(messageTimer.current);
    },
    [],
  );

  const copyFrom = async ({ type, includePorts }: { type: DeviceType; includePorts: boolean }) => {
    const question = copyConfirmation(elements, includePorts, type.name);
    if (question !== null && (await confirm(question, { confirmLabel: translate("Sostituisci disegno") })) !== true) return;
    const copied = copyDrawingFromType(resolved.top ? type.drawingTop : type.drawing, elements, ports, includePorts);
    change(() => ({ elements: copied.elements, bodyStyle: copied.bodyStyle }), null, () => []);
    setCopyOpen(false);
    setMessage(copyMessage(copied, type.name, includePorts));
    window.clearTimeout(messageTimer.current);
    messageTimer.current = window.setTimeout(() => setMessage(null), 6000);
  };

  const save = async () => {
    const missing = unplacedCount(elements, ports);
    if (missing > 0) {
      const answer = await confirm(unplacedQuestion(missing), { confirmLabel: translate("Salva disegno") });
      if (answer !== true) return;
    }
    if (!saveToTarget(target, savedDrawing(snapshot), project)) return;
    setSaved(true);
    window.clearTimeout(savedTimer.current);
    savedTimer.current = window.setTimeout(() => setSaved(false), 2000);
  };

  const add = (element: DrawingElement) => changeElements((list) => [...list, element], null, () => [element.id]);
  const placed = placedPorts(elements, ports);
  const placedCount = placed.filter((entry) => entry.element !== null).length;
  const selectedElements = elements.filter((element) => selection.includes(element.id));
  const single = selectedElements.length === 1 ? selectedElements[0]! : null;
  const nonPortSelected = selectedElements.some((element) => element.kind !== "port");
  const style = snapshot.bodyStyle;
  const setBody = (patch: Record<string, unknown>, field: string) => change((s) => ({ ...s, bodyStyle: { ...(s.bodyStyle ?? {}), ...patch } }), `body:${field}`);

  const removeAll = async () => {
    const answer = await confirm(removePortsQuestion(placedCount), { confirmLabel: translate("Rimuovi porte") });
    if (answer === true) changeElements((list) => list.filter((element) => element.kind !== "port"), null, (previous) => previous.filter((id) => elements.some((e) => e.id === id && e.kind !== "port")));
  };

  const centre = (which: MirrorAxis) =>
    changeElements((list) =>
      centreItems(list, selection, which, 0.5, { id: (e) => e.id, bounds: elementBounds, move: moveElement }),
    );
  const zoomButton = (factor: number) => setViewBox(zoomViewAt(view, factor, view.x + view.w / 2, view.y + view.h / 2, limits));

  return (
    <div className="drawing-editor" data-role="drawing-editor" data-target-kind={target.kind}>
      <header className="drawing-editor-header">
        <button type="button" onClick={close}>
          {translate("← Torna")}
        </button>
        <h2>
          {resolved.name} <small>{resolved.top ? translate("vista superiore") : translate("frontale")}</small>
        </h2>
        <button type="button" title="Ctrl/Cmd+Z" onClick={undo} disabled={state.history.undo.length === 0}>
          ↶
        </button>
        <button type="button" title="Ctrl/Cmd+Shift+Z" onClick={redo} disabled={state.history.redo.length === 0}>
          ↷
        </button>
        <span className="drawing-editor-zoom">
          <button type="button" aria-label={translate("Riduci")} onClick={() => zoomButton(1 / ZOOM_BUTTON_STEP)}>
            −
          </button>
          <span data-role="zoom-percent">{zoomPercent(view, limits.fitted)}%</span>
          <button type="button" aria-label={translate("Ingrandisci")} onClick={() => zoomButton(ZOOM_BUTTON_STEP)}>
            +
          </button>
          {viewBox !== null && (
            <button type="button" onClick={() => setViewBox(null)}>
              {translate("Adatta")}
            </button>
          )}
        </span>
        {message && (
          <span className="drawing-editor-message" role="status" data-role="copy-message">
            {message}
          </span>
        )}
        <span className="drawing-editor-actions">
          <button type="button" onClick={() => change(() => structuredClone(opening), null, () => [])}>
            {translate("Annulla modifiche")}
          </button>
          <button type="button" className="primary" onClick={() => void save()}>
            {translate("Salva disegno")}
          </button>
          {saved && (
            <span className="drawing-editor-saved" role="status">
              {translate("Salvato")}
            </span>
          )}
        </span>
      </header>
      <div className="drawing-editor-main">
        <aside className="drawing-editor-tools" data-role="drawing-editor-tools">
          <section>
            <button type="button" aria-pressed={tool.kind === "rect"} onClick={() => setTool(tool.kind === "rect" ? { kind: "none" } : { kind: "rect" })}>
              {translate("▭ Disegna rettangolo")}
            </button>
            <button type="button" aria-pressed={tool.kind === "polyline"} onClick={() => (tool.kind === "polyline" ? finishDraft() : setTool({ kind: "polyline", points: [], pointer: null }))}>
              {translate("✏️ Disegna polilinea")}
            </button>
            {tool.kind === "polyline" && (
              <div className="drawing-editor-draft" data-role="polyline-status">
                <p>{draftText(tool.points.length)}</p>
                <button type="button" onClick={() => setTool({ kind: "none" })}>
                  {translate("Annulla disegno")}
                </button>
              </div>
            )}
          </section>
          <section className="drawing-editor-add">
            {LED_PRESETS.map((preset) => (
              <button key={preset.color} type="button" onClick={() => add(createElement("led", { color: preset.color }))}>
                {/* i18n-marked: the names of LED_PRESETS */}
                {translate(preset.name)}
              </button>
            ))}
            {ADD.map((entry) => (
              <button key={entry.kind} type="button" onClick={() => add(createElement(entry.kind))}>
                {/* i18n-marked: the labels of ADD */}
                {translate(entry.label)}
              </button>
            ))}
            <h4>{translate("Simboli")}</h4>
            {SYMBOL_PRESETS.map((preset) => (
              <button key={preset.kind} type="button" onClick={() => add(createElement(preset.kind))}>
                {/* i18n-marked: the names of SYMBOL_PRESETS */}
                {`+ ${translate(preset.name)}`}
              </button>
            ))}
          </section>
          <section data-role="drawing-editor-ports">
            <h3>{translate("Porte del dispositivo")}</h3>
            {ports.length === 0 ? (
              <p>{translate("Nessuna porta su questo dispositivo.")}</p>
            ) : (
              <>
                <ul className="drawing-editor-port-list">
                  {placed.map(({ port, element }) => (
                    <li key={port.id} data-port-id={port.id}>
                      <span className="port-swatch" style={{ background: signalTypes.get(port.type).color }} />
                      {element ? (
                        <button type="button" className="link" onClick={() => setState((s) => ({ ...s, selection: [element.id] }))}>
                          {port.label} · {translate("sul disegno")}
                        </button>
                      ) : (
                        <>
                          {port.label}{" "}
                          <button type="button" onClick={() => changeElements((list) => placePort(list, port))}>
                            {translate("+ Posiziona")}
                          </button>
                        </>
                      )}
                    </li>
                  ))}
                </ul>
                <button type="button" onClick={() => changeElements((list) => placeAllPorts(list, ports))} disabled={placedCount === ports.length}>
                  {translate("Posiziona tutte")}
                </button>
                <button type="button" onClick={() => changeElements((list) => gridPorts(list, ports, resolved.portRows), null, () => [])} disabled={!gridAvailable(ports)}>
                  {translate("Disponi in griglia")}
                </button>
                <button type="button" onClick={() => setState((s) => ({ ...s, selection: s.snapshot.elements.filter((e) => e.kind === "port").map((e) => e.id) }))}>
                  {translate("Seleziona tutte")}
                </button>
                <button type="button" onClick={() => void removeAll()} disabled={placedCount === 0}>
                  {translate("Rimuovi tutte")}
                </button>
              </>
            )}
          </section>
          <section data-role="drawing-editor-body">
            <h3>{translate("Corpo dispositivo")}</h3>
            <ColorField label={translate("Riempimento")} value={style?.fill} fallback={resolved.typeColor ?? "#334155"} onChange={(value) => setBody({ fill: value }, "fill")} />
            <ColorField label={translate("Bordo")} value={style?.stroke} fallback="#0f172a" onChange={(value) => setBody({ stroke: value }, "stroke")} />
            <NumberField label={translate("Spessore bordo")} value={style?.strokeWidth ?? 0.01} min={0} max={0.05} step={0.002} onChange={(value) => setBody({ strokeWidth: value }, "strokeWidth")} />
            <NumberField label={translate("Angoli")} value={style?.rx ?? 0} min={0} max={0.3} step={0.01} onChange={(value) => setBody({ rx: value }, "rx")} />
            {style && (
              <button type="button" onClick={() => change((s) => ({ ...s, bodyStyle: null }))}>
                {translate("↺ Ripristina aspetto predefinito")}
              </button>
            )}
          </section>
          <section data-role="drawing-editor-symmetry">
            <h3>{translate("Simmetria")}</h3>
            <button type="button" aria-pressed={axis === "x"} onClick={() => setAxis("x")}>
              {translate("↔ Verticale")}
            </button>
            <button type="button" aria-pressed={axis === "y"} onClick={() => setAxis("y")}>
              {translate("↕ Orizzontale")}
            </button>
            <button
              type="button"
              disabled={!nonPortSelected}
              onClick={() => {
                const result = mirrorSelection(elements, selection, axis);
                changeElements(() => result.elements, null, () => result.copies);
              }}
            >
              {translate("🪞 Specchia selezione")}
            </button>
            {selection.length === 2 &&
              (linkedToEachOther(elements, selection) ? (
                <button type="button" onClick={() => changeElements((list) => unlinkMirror(list, selection[0]!))}>
                  {translate("🔗 Scollega")}
                </button>
              ) : (
                <button
                  type="button"
                  disabled={selectedElements.length !== 2 || selectedElements[0]!.kind !== selectedElements[1]!.kind}
                  title={translate("Solo tra due elementi dello stesso tipo")}
                  onClick={() => changeElements((list) => syncMirrorPartner(linkMirrorPair(list, selection[0]!, selection[1]!, axis), selection[0]!))}
                >
                  {translate("🔗 Unisci (sincronizza posizione)")}
                </button>
              ))}
          </section>
          <section data-role="drawing-editor-align">
            <h3>{translate("Allinea")}</h3>
            {ALIGN.map((entry) => (
              <button key={entry.mode} type="button" disabled={selection.length < 2} onClick={() => changeElements((list) => alignElements(list, selection, entry.mode))}>
                {/* i18n-marked: the labels of ALIGN */}
                {translate(entry.label)}
              </button>
            ))}
            <button type="button" disabled={selection.length < 1} onClick={() => centre("x")}>
              {translate("↔ Centra orizz.")}
            </button>
            <button type="button" disabled={selection.length < 1} onClick={() => centre("y")}>
              {translate("↕ Centra vert.")}
            </button>
            <button type="button" disabled={selection.length < 3} onClick={() => changeElements((list) => distributeElements(list, selection, "x"))}>
              {translate("⇹ Distrib. orizz.")}
            </button>
            <button type="button" disabled={selection.length < 3} onClick={() => changeElements((list) => distributeElements(list, selection, "y"))}>
              {translate("⇳ Distrib. vert.")}
            </button>
          </section>
          {resolved.copyExclude !== null && (
            <section>
              <button type="button" onClick={() => setCopyOpen(true)}>
                {translate("⧉ Copia disegno da un altro tipo…")}
              </button>
            </section>
          )}
          {project && (
            <section data-role="drawing-editor-text-scale">
              <h3>{translate("Testo disegno")}</h3>
              <button type="button" onClick={() => project.setTextScale(stepTextScale(project.textScale, -0.1))}>
                {translate("Aa−")}
              </button>
              <span>{Math.round(project.textScale * 100)}%</span>
              <button type="button" onClick={() => project.setTextScale(stepTextScale(project.textScale, 0.1))}>
                {translate("Aa+")}
              </button>
              {project.textScale !== 1 && (
                <button type="button" onClick={() => project.setTextScale(1)}>
                  {translate("Reset")}
                </button>
              )}
            </section>
          )}
        </aside>
        <div className="drawing-editor-stage">
          <EditorCanvas
            elements={elements}
            bodyStyle={snapshot.bodyStyle}
            typeColor={resolved.typeColor}
            ports={ports}
            signalTypes={signalTypes}
            body={body}
            canvasHeight={height}
            view={view}
            limits={limits}
            selection={selection}
            tool={tool}
            textScale={textScale}
            dark={dark}
            coarse={coarse}
            onView={setViewBox}
            onSelect={(ids) => setState((s) => ({ ...s, selection: ids }))}
            onDrag={(next, first) =>
              setState((s) => (first ? { ...s, snapshot: { ...s.snapshot, elements: next }, history: recordChange(s.history, s.snapshot, null, Date.now()) } : { ...s, snapshot: { ...s.snapshot, elements: next } }))
            }
            onCreate={(element) => add(element)}
            onTool={setTool}
          />
        </div>
        <aside className="drawing-editor-properties" data-role="drawing-editor-properties">
          <h3>{translate("Proprietà elemento")}</h3>
          {selection.length === 0 && <p>{translate("Seleziona un elemento sul disegno per modificarlo.")}</p>}
          {selection.length > 1 && (
            <>
              <p>{selectionText(selection.length)}</p>
              <button type="button" onClick={deleteSelection}>
                {translate("Elimina selezione ({0})", [String(selection.length)])}
              </button>
            </>
          )}
          {single && (
            <ElementProperties
              element={single}
              box={resolved.box}
              top={resolved.top}
              ports={ports}
              signalTypes={signalTypes}
              onOpenPortShape={project ? project.openPortShapeEditor : null}
              onPatch={(patch, fields) =>
                changeElements((list) => syncMirrorPartner(list.map((element) => (element.id === single.id ? ({ ...element, ...patch }) : element)), single.id), `${single.id}:${fields}`)
              }
              onDelete={deleteSelection}
            />
          )}
        </aside>
      </div>
      {copyOpen && <CopyDrawingDialog top={resolved.top} excludeTypeId={resolved.copyExclude} onPick={(pick) => void copyFrom(pick)} onClose={() => setCopyOpen(false)} />}
    </div>
  );
}
