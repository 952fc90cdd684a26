// The port shape editor: a signal type's face as layers around the port point. Every change is
// written at once into the user's signal type override, so every port of that type shows it.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { svgToReact } from "../../components/svgToReact";
import { usePortTypes } from "../../components/useLibrary";
import { renderPortFace } from "../../deviceRenderer/portFaceSvg";
import { markForTranslation, translate, translatePlural } from "../../i18n";
import type { MirrorAxis } from "../../library/deviceDrawing";
import type { AlignMode } from "../../library/drawingGeometry";
import { layerBounds, type FaceLayerKind, type PortShapeLayer } from "../../library/faceGeometry";
import type { PortType } from "../../library/signalTypes";
import type { Point } from "../../model/records";
import { ColorField, NumberField } from "../drawing-editor/fields";
import { capturePointer } from "../drawing-editor/pointerEditing";
import { emptyHistory, recordChange, redoStep, undoStep, type UndoHistory } from "../drawing-editor/undoHistory";
import "../drawing-editor/drawingEditor.css";
import {
  alignLayers,
  centreLayers,
  distributeLayers,
  dragLayer,
  dragLineEnd,
  layerFieldValue,
  layersLinked,
  LIGHT_COLORS,
  lightLayer,
  linkLayers,
  mirrorSelectedLayers,
  newLayer,
  openingShape,
  PX_PER_MM,
  removeLayer,
  SHAPE_CANVAS,
  shapeCaption,
  shiftLayer,
  startLayers,
  unlinkLayers,
  writeComposite,
  writeHistoryState,
} from "./portShapeModel";

const KIND_LABELS: Record<FaceLayerKind, string> = {
  rect: markForTranslation("▭ Rettangolo"),
  circle: markForTranslation("● Cerchio"),
  trapezoid: markForTranslation("⏢ Trapezio"),
  triangle: markForTranslation("▲ Triangolo"),
  text: markForTranslation("✎ Testo"),
  line: markForTranslation("／ Linea"),
};
const KINDS: readonly FaceLayerKind[] = ["rect", "circle", "trapezoid", "triangle", "text", "line"];
// i18n-marked: the labels of KIND_LABELS
const kindLabel = (kind: FaceLayerKind) => translate(KIND_LABELS[kind]);

const ALIGN: readonly { mode: AlignMode; label: string }[] = [
  { mode: "left", label: markForTranslation("⇤ Sx") },
  { mode: "centerX", label: markForTranslation("↔ Cx") },
  { mode: "right", label: markForTranslation("Dx ⇥") },
  { mode: "top", label: markForTranslation("⇞ Alto") },
  { mode: "centerY", label: markForTranslation("↕ Cy") },
  { mode: "bottom", label: markForTranslation("⇟ Basso") },
];

const LIGHT_NAMES = [markForTranslation("Spia verde"), markForTranslation("Spia rossa"), markForTranslation("Spia gialla"), markForTranslation("Spia blu"), markForTranslation("Spia bianca")];

export interface PortShapeEditorProps {
  signalTypeId: string;
  close(): void;
}

export function PortShapeEditor({ signalTypeId, close }: PortShapeEditorProps) {
  const types = usePortTypes();
  if (!types.has(signalTypeId)) {
    return (
      <div className="port-shape-editor port-shape-editor-missing" data-role="port-shape-editor">
        <p>{translate("Tipo di segnale non trovato.")}</p>
        <button type="button" onClick={close}>
          {translate("Torna indietro")}
        </button>
      </div>
    );
  }
  return <ShapeEditor key={signalTypeId} type={types.get(signalTypeId)} close={close} />;
}

interface ShapeState {
  layers: PortShapeLayer[];
  history: UndoHistory<PortShapeLayer[]>;
  selection: string[];
}

interface LayerDrag {
  pointerId: number;
  id: string;
  /** 1 or 2 for a line end, else the body. */
  end: 0 | 1 | 2;
  from: Point;
  start: PortShapeLayer[];
  recorded: boolean;
}

const typing = (target: EventTarget | null) => target instanceof HTMLElement && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.tagName === "SELECT" || target.isContentEditable);
const HALF = SHAPE_CANVAS / 2;

function ShapeEditor({ type, close }: { type: PortType; close(): void }) {
  const typeId = type.id;
  const [opening] = useState(() => openingShape(typeId));
  const [state, setState] = useState<ShapeState>(() => ({ layers: startLayers(type), history: emptyHistory(), selection: [] }));
  const [axis, setAxis] = useState<MirrorAxis>("x");
  const svgRef = useRef<SVGSVGElement>(null);
  const drag = useRef<LayerDrag | null>(null);
  const pendingWrite = useRef<{ frame: number; layers: PortShapeLayer[] } | null>(null);
  const { layers, selection } = state;
  const connector = typeof type.connector === "string" ? type.connector : "";
  const short = type.shortLabel ?? type.label;

  // The state as last set, so that writes happen once per change and never inside an updater.
  const current = useRef(state);
  const commit = useCallback((next: ShapeState) => {
    current.current = next;
    setState(next);
  }, []);

  /** A change: one undo step (or merged by key), written at once. */
  const change = useCallback(
    (next: (layers: PortShapeLayer[]) => PortShapeLayer[], mergeKey: string | null = null, select?: string[]) => {
      const now = current.current;
      const after = next(now.layers);
      if (after === now.layers) return;
      writeComposite(typeId, after);
      commit({ layers: after, history: recordChange(now.history, now.layers, mergeKey, Date.now()), selection: select ?? now.selection });
    },
    [typeId, commit],
  );

  const step = useCallback(
    (which: "undo" | "redo") => {
      const now = current.current;
      const result = which === "undo" ? undoStep(now.history, now.layers) : redoStep(now.history, now.layers);
      if (!result) return;
      writeHistoryState(typeId, result.state, result.history.undo.length === 0, opening);
      commit({ layers: result.state, history: result.history, selection: [] });
    },
    [typeId, opening, commit],
  );

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (typing(event.target) || !(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "z") return;
      event.preventDefault();
      event.stopPropagation();
      step(event.shiftKey ? "redo" : "undo");
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [step]);

  // A drag redraws on every move; the override is written at most once a frame, and at the end.
  const scheduleWrite = (next: PortShapeLayer[]) => {
    if (pendingWrite.current) {
      pendingWrite.current.layers = next;
      return;
    }
    const frame = requestAnimationFrame(() => {
      const pending = pendingWrite.current;
      pendingWrite.current = null;
      if (pending) writeComposite(typeId, pending.layers);
    });
    pendingWrite.current = { frame, layers: next };
  };
  const flushWrite = (final: PortShapeLayer[]) => {
    if (pendingWrite.current) cancelAnimationFrame(pendingWrite.current.frame);
    pendingWrite.current = null;
    writeComposite(typeId, final);
  };
  useEffect(() => () => {
    if (pendingWrite.current) {
      cancelAnimationFrame(pendingWrite.current.frame);
      writeComposite(typeId, pendingWrite.current.layers);
    }
  }, [typeId]);

  const toMm = (clientX: number, clientY: number): Point => {
    const rect = svgRef.current!.getBoundingClientRect();
    return { x: ((clientX - rect.left) * (SHAPE_CANVAS / rect.width) - HALF) / PX_PER_MM, y: ((clientY - rect.top) * (SHAPE_CANVAS / rect.height) - HALF) / PX_PER_MM };
  };

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (event.button !== 0) return;
    const target = (event.target as Element).closest("[data-layer-id]");
    if (!target) {
      commit({ ...current.current, selection: [] });
      return;
    }
    const id = target.getAttribute("data-layer-id")!;
    const end = Number(target.getAttribute("data-end") ?? 0) as 0 | 1 | 2;
    const s = current.current;
    let selected = s.selection;
    if (event.shiftKey) selected = selected.includes(id) ? selected.filter((other) => other !== id) : [...selected, id];
    else if (!selected.includes(id) || end === 0) selected = [id];
    // Pressing a layer records one undo step for the drag that may follow.
    commit({ layers: s.layers, history: recordChange(s.history, s.layers, null, Date.now()), selection: selected });
    drag.current = { pointerId: event.pointerId, id, end, from: toMm(event.clientX, event.clientY), start: layers, recorded: true };
    capturePointer(svgRef.current, event.pointerId);
  };

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    const p = toMm(event.clientX, event.clientY);
    const next = d.end === 0 ? dragLayer(d.start, d.id, d.from, p) : dragLineEnd(d.start, d.id, d.end, p);
    commit({ ...current.current, layers: next });
    scheduleWrite(next);
  };

  const onPointerUp = (event: ReactPointerEvent<SVGSVGElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    drag.current = null;
    if (pendingWrite.current) flushWrite(pendingWrite.current.layers);
  };

  const selected = layers.filter((layer) => selection.includes(layer.id));
  const single = selected.length === 1 ? selected[0]! : null;
  const face = svgToReact(renderPortFace(layers, { x: HALF, y: HALF, unitsPerMm: PX_PER_MM, signalColor: type.color, minimumSizes: false }));
  const boxOf = (layer: PortShapeLayer) => {
    const b = layerBounds(layer);
    const pad = layer.kind === "text" ? 3 : 0;
    return { x: HALF + (b.left - pad) * PX_PER_MM, y: HALF + (b.top - pad) * PX_PER_MM, w: (b.right - b.left + 2 * pad) * PX_PER_MM, h: (b.bottom - b.top + 2 * pad) * PX_PER_MM };
  };
  const patch = (layer: PortShapeLayer, values: Partial<PortShapeLayer>, field: string) =>
    change((list) => list.map((other) => (other.id === layer.id ? { ...other, ...values } : other)), `${layer.id}:${field}`);

  return (
    <div className="port-shape-editor" data-role="port-shape-editor" data-signal-type={typeId}>
      <header className="port-shape-editor-header">
        <button type="button" onClick={close}>
          {translate("← Torna")}
        </button>
        <div>
          <h2>{translate("Forma porta — {0}", [type.label])}</h2>
          <p>{translate("Connettore: {0} · condivisa per tutte le porte {1} del progetto", [connector, short])}</p>
        </div>
        <button type="button" onClick={() => step("undo")} disabled={state.history.undo.length === 0}>
          ↶
        </button>
        <button type="button" onClick={() => step("redo")} disabled={state.history.redo.length === 0}>
          ↷
        </button>
      </header>
      <p className="editor-note">
        {translate("Le modifiche si applicano subito a tutte le porte {0} di ogni dispositivo del progetto — le dimensioni sono proporzionali, non a scala millimetrica reale.", [short])}
      </p>
      <div className="port-shape-editor-main">
        <aside className="port-shape-editor-tools">
          <h3>{translate("Livelli")}</h3>
          <ol className="port-shape-layers" data-role="shape-layers">
            {layers.map((layer, index) => (
              <li key={layer.id} aria-selected={selection.includes(layer.id)} data-layer-id={layer.id}>
                <button
                  type="button"
                  className="link"
                  onClick={(event) => {
                    const s = current.current;
                    commit({ ...s, selection: event.shiftKey ? (s.selection.includes(layer.id) ? s.selection.filter((id) => id !== layer.id) : [...s.selection, layer.id]) : [layer.id] });
                  }}
                >
                  {kindLabel(layer.kind)}
                </button>
                <button type="button" title={translate("Sposta indietro")} disabled={index === 0} onClick={() => change((list) => shiftLayer(list, layer.id, -1))}>
                  ↑
                </button>
                <button type="button" title={translate("Sposta avanti")} disabled={index === layers.length - 1} onClick={() => change((list) => shiftLayer(list, layer.id, 1))}>
                  ↓
                </button>
                <button type="button" title={translate("Rimuovi")} disabled={layers.length <= 1} onClick={() => change((list) => removeLayer(list, layer.id), null, selection.filter((id) => id !== layer.id))}>
                  ✕
                </button>
              </li>
            ))}
          </ol>
          <h3>{translate("+ Aggiungi forma")}</h3>
          {KINDS.map((kind) => {
            return (
              <button
                key={kind}
                type="button"
                data-add-kind={kind}
                onClick={() => {
                  const layer = newLayer(kind);
                  change((list) => [...list, layer], null, [layer.id]);
                }}
              >
                {kindLabel(kind)}
              </button>
            );
          })}
          <h4>{translate("Spie")}</h4>
          {LIGHT_COLORS.map((color, i) => (
            <button
              key={color}
              type="button"
              onClick={() => {
                const layer = lightLayer(color);
                change((list) => [...list, layer], null, [layer.id]);
              }}
            >
              {/* i18n-marked: LIGHT_NAMES */}
              {translate(LIGHT_NAMES[i]!)}
            </button>
          ))}
          <h3>{translate("Simmetria")}</h3>
          <button type="button" aria-pressed={axis === "x"} onClick={() => setAxis("x")}>
            {translate("↔ Verticale")}
          </button>
          <button type="button" aria-pressed={axis === "y"} onClick={() => setAxis("y")}>
            {translate("↕ Orizzontale")}
          </button>
          <button
            type="button"
            disabled={selection.length === 0}
            onClick={() => {
              const result = mirrorSelectedLayers(layers, selection, axis);
              change(() => result.layers, null, result.copies);
            }}
          >
            {translate("🪞 Specchia selezione")}
          </button>
          {selection.length === 2 &&
            (layersLinked(layers, selection) ? (
              <button type="button" onClick={() => change((list) => unlinkLayers(list, selection))}>
                {translate("🔗 Scollega")}
              </button>
            ) : (
              <button
                type="button"
                disabled={selected.length !== 2 || selected[0]!.kind !== selected[1]!.kind}
                title={translate("Solo tra due livelli dello stesso tipo")}
                onClick={() => change((list) => linkLayers(list, selection[0]!, selection[1]!, axis))}
              >
                {translate("🔗 Unisci (sincronizza posizione)")}
              </button>
            ))}
          <h3>{translate("Allinea")}</h3>
          {ALIGN.map((entry) => (
            <button key={entry.mode} type="button" disabled={selection.length < 2} onClick={() => change((list) => alignLayers(list, selection, entry.mode))}>
              {/* i18n-marked: the labels of ALIGN */}
              {translate(entry.label)}
            </button>
          ))}
          <button type="button" disabled={selection.length < 1} onClick={() => change((list) => centreLayers(list, selection, "x"))}>
            {translate("↔ Centra orizz.")}
          </button>
          <button type="button" disabled={selection.length < 1} onClick={() => change((list) => centreLayers(list, selection, "y"))}>
            {translate("↕ Centra vert.")}
          </button>
          <button type="button" disabled={selection.length < 3} onClick={() => change((list) => distributeLayers(list, selection, "x"))}>
            {translate("⇹ Distrib. orizz.")}
          </button>
          <button type="button" disabled={selection.length < 3} onClick={() => change((list) => distributeLayers(list, selection, "y"))}>
            {translate("⇳ Distrib. vert.")}
          </button>
        </aside>
        <figure className="port-shape-editor-stage">
          <svg
            ref={svgRef}
            data-role="port-shape-canvas"
            width={SHAPE_CANVAS}
            height={SHAPE_CANVAS}
            viewBox={`0 0 ${SHAPE_CANVAS} ${SHAPE_CANVAS}`}
            style={{ background: "#0b1120", touchAction: "none" }}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerUp}
          >
            <line x1={HALF} y1={0} x2={HALF} y2={SHAPE_CANVAS} stroke="#1e293b" strokeDasharray="4 4" />
            <line x1={0} y1={HALF} x2={SHAPE_CANVAS} y2={HALF} stroke="#1e293b" strokeDasharray="4 4" />
            <g pointerEvents="none">{face}</g>
            {layers.map((layer) => {
              if (layer.kind === "line") {
                return (
                  <line
                    key={layer.id}
                    data-layer-id={layer.id}
                    x1={HALF + (layer.x1Mm ?? 0) * PX_PER_MM}
                    y1={HALF + (layer.y1Mm ?? 0) * PX_PER_MM}
                    x2={HALF + (layer.x2Mm ?? 0) * PX_PER_MM}
                    y2={HALF + (layer.y2Mm ?? 0) * PX_PER_MM}
                    stroke="transparent"
                    strokeWidth={10}
                  />
                );
              }
              const b = boxOf(layer);
              return <rect key={layer.id} data-layer-id={layer.id} x={b.x} y={b.y} width={Math.max(b.w, 4)} height={Math.max(b.h, 4)} fill="transparent" />;
            })}
            {selected.map((layer) => {
              const b = boxOf(layer);
              return <rect key={`o-${layer.id}`} x={b.x - 2} y={b.y - 2} width={b.w + 4} height={b.h + 4} fill="none" stroke="#fbbf24" strokeWidth={1.5} pointerEvents="none" />;
            })}
            {single?.kind === "line" &&
              ([1, 2] as const).map((end) => (
                <circle
                  key={end}
                  data-layer-id={single.id}
                  data-end={end}
                  cx={HALF + (single[`x${end}Mm`] ?? 0) * PX_PER_MM}
                  cy={HALF + (single[`y${end}Mm`] ?? 0) * PX_PER_MM}
                  r={5}
                  fill="#fbbf24"
                />
              ))}
          </svg>
          <figcaption data-role="shape-caption">{shapeCaption(layers, connector)}</figcaption>
        </figure>
        <aside className="port-shape-editor-properties" data-role="shape-properties">
          {selection.length === 0 && <p>{translate("Seleziona un livello per modificarlo.")}</p>}
          {selection.length > 1 && (
            <p>
              {translatePlural(
                selection.length,
                "{n} livello selezionato. Usa \"Specchia selezione\", \"Unisci\" o \"Allinea\" nel pannello a sinistra.",
                "{n} livelli selezionati. Usa \"Specchia selezione\", \"Unisci\" o \"Allinea\" nel pannello a sinistra.",
              )}
            </p>
          )}
          {single && <LayerProperties layer={single} signalColor={type.color} onPatch={(values, field) => patch(single, values, field)} />}
        </aside>
      </div>
    </div>
  );
}

function LayerProperties({ layer, signalColor, onPatch }: { layer: PortShapeLayer; signalColor: string | undefined; onPatch(values: Partial<PortShapeLayer>, field: string): void }) {
  const num = (field: keyof PortShapeLayer, label: string, step: number, fallback: number) => (
    <label key={field} className="editor-field">
      <span>{label}</span>
      <input
        type="number"
        step={step}
        defaultValue={typeof layer[field] === "number" ? (layer[field]) : fallback}
        key={`${layer.id}:${String(layer[field])}`}
        onChange={(event) => {
          const value = layerFieldValue(field, event.target.value);
          if (value !== null) onPatch({ [field]: value }, field);
        }}
      />
    </label>
  );
  const fields: React.ReactNode[] = [<h3 key="kind">{kindLabel(layer.kind)}</h3>];
  if (layer.kind === "line") {
    fields.push(num("x1Mm", translate("X1 (mm)"), 0.1, 0), num("y1Mm", translate("Y1 (mm)"), 0.1, 0), num("x2Mm", translate("X2 (mm)"), 0.1, 0), num("y2Mm", translate("Y2 (mm)"), 0.1, 0));
    fields.push(<ColorField key="color" label={translate("Colore")} value={layer.color} fallback="#94a3b8" allowNone={false} onChange={(value) => onPatch({ color: value }, "color")} />);
    fields.push(num("strokeWidthMm", translate("Spessore (mm)"), 0.1, 0.5));
  } else {
    fields.push(num("xMm", translate("Scostamento X (mm)"), 0.1, 0), num("yMm", translate("Scostamento Y (mm)"), 0.1, 0));
  }
  if (layer.kind === "text") {
    fields.push(
      <label key="text" className="editor-field">
        <span>{translate("Testo")}</span>
        <input type="text" value={layer.text ?? ""} onChange={(event) => onPatch({ text: event.target.value }, "text")} />
      </label>,
      <ColorField key="color" label={translate("Colore")} value={layer.color} fallback="#e2e8f0" allowNone={false} onChange={(value) => onPatch({ color: value }, "color")} />,
      num("sizeMm", translate("Dim. font (mm)"), 0.5, 3),
    );
  }
  if (layer.kind === "circle") fields.push(num("widthMm", translate("Diametro (mm)"), 0.5, 10));
  if (layer.kind === "rect") {
    fields.push(num("widthMm", translate("Larghezza (mm)"), 0.5, 12), num("heightMm", translate("Altezza (mm)"), 0.5, 8), num("rx", translate("Angoli (mm)"), 0.1, 0), num("rotationDeg", translate("Rotazione (°)"), 5, 0));
  }
  if (layer.kind === "trapezoid") {
    fields.push(
      num("topWidthMm", translate("Largh. superiore (mm)"), 0.5, 6),
      num("widthMm", translate("Largh. inferiore (mm)"), 0.5, 12),
      num("heightMm", translate("Altezza (mm)"), 0.5, 8),
      num("rotationDeg", translate("Rotazione (°)"), 5, 0),
    );
  }
  if (layer.kind === "triangle") {
    fields.push(num("widthMm", translate("Larghezza base (mm)"), 0.5, 12), num("heightMm", translate("Altezza (mm)"), 0.5, 8), num("rotationDeg", translate("Rotazione (°)"), 5, 0));
  }
  if (layer.kind !== "text" && layer.kind !== "line") {
    fields.push(
      <ColorField key="fill" label={translate("Riempimento")} value={layer.color} fallback={signalColor ?? "#94a3b8"} onChange={(value) => onPatch({ color: value }, "color")} />,
      <ColorField key="border" label={translate("Bordo")} value={layer.borderColor} fallback="#0f172a" onChange={(value) => onPatch({ borderColor: value }, "borderColor")} />,
    );
    if (layer.borderColor !== "none") fields.push(<NumberField key="bw" label={translate("Spessore bordo")} value={layer.borderWidth ?? 0.5} min={0} max={3} step={0.1} digits={1} onChange={(value) => onPatch({ borderWidth: value }, "borderWidth")} />);
  }
  return <div className="editor-properties">{fields}</div>;
}
