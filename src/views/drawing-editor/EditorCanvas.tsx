// The drawing editor's canvas: the workspace, the body and the drawing (the one renderer's), an
// invisible pick layer over it, labels, outlines, handles and drafts; pointer, wheel and pinch.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { wheelZoomFactor } from "../../components/CanvasKit/navigation";
import { svgToReact } from "../../components/svgToReact";
import { renderBody, renderDrawingElement, renderPlacedPortFaceOf, type DrawingRender } from "../../deviceRenderer/drawingSvg";
import { BOX_KINDS, placedPorts, type DrawingBodyStyle, type DrawingElement, type PortElement } from "../../library/deviceDrawing";
import { DEFAULT_UNITS_PER_BOX_HEIGHT, faceBounds } from "../../library/faceGeometry";
import { portFaceLayers } from "../../library/portFaces";
import type { PortType, PortTypeTable } from "../../library/signalTypes";
import type { Point, Port } from "../../model/records";
import { applyDrag, capturePointer, clickSelect, dragStarted, handlesOf, movesAsWhole, screenSizes, type Drag, type HandleId } from "./pointerEditing";
import { closesPolyline, finishPolyline, finishRect, rectDraft } from "./editorModel";
import { CANVAS_WIDTH, elementExtent, panView, pinchViewBox, zoomViewAt, type Rect, type Size, type ViewLimits } from "./viewBox";

export type Tool = { kind: "none" } | { kind: "rect" } | { kind: "polyline"; points: Point[]; pointer: Point | null };

export interface CanvasProps {
  elements: readonly DrawingElement[];
  bodyStyle: DrawingBodyStyle | null;
  typeColor?: string;
  ports: readonly Port[];
  signalTypes: PortTypeTable;
  body: Size;
  canvasHeight: number;
  view: Rect;
  limits: ViewLimits;
  selection: readonly string[];
  tool: Tool;
  textScale: number;
  dark: boolean;
  coarse: boolean;
  onView(view: Rect): void;
  onSelect(ids: string[]): void;
  /** A drag's state: `commit` true on its first move (one undo step), false after. */
  onDrag(elements: DrawingElement[], first: boolean): void;
  onCreate(element: DrawingElement): void;
  onTool(tool: Tool): void;
}

interface Gesture {
  kind: "element" | "handle" | "pan" | "background" | "rect";
  pointerId: number;
  pointerType: string;
  startClient: Point;
  startPoint: Point;
  startElements: readonly DrawingElement[];
  startView: Rect;
  drag: Drag | null;
  started: boolean;
  shift: boolean;
  last: Point;
  /** For a click on an element of a larger selection: select it alone on release. */
  clickId: string | null;
}

const LIGHT = { background: "#ffffff", workspace: "#f1f5f9" };
const DARK = { background: "#0b1120", workspace: "#060a14" };
const OUTLINE = "#fbbf24";

export const EditorCanvas = memo(function EditorCanvas(props: CanvasProps) {
  const svgRef = useRef<SVGSVGElement>(null);
  const gesture = useRef<Gesture | null>(null);
  // Touch points by pointer; two of them pinch.
  const fingers = useRef(new Map<number, Point>());
  const pinch = useRef<{ ids: [number, number]; start: [Point, Point]; startView: Rect } | null>(null);
  const [rectDraftState, setRectDraft] = useState<{ x: number; y: number; w: number; h: number } | null>(null);
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const { body, view, canvasHeight: height } = props;
  const colours = props.dark ? DARK : LIGHT;
  const upp = view.w / CANVAS_WIDTH;
  const sizes = screenSizes(props.coarse);
  const box = useMemo(() => ({ x: 0, y: 0, w: body.w, h: body.h }), [body.w, body.h]);

  // Drawn element by element, each remembered by its own object: a drag redraws the moved ones only.
  // Texts read what lies under them, so they also get the element list. Artwork does not read the
  // signal types, and each face is remembered by its own type: an override write (every step of a
  // port shape drag) redraws only the faces of the type it changed.
  const base = useMemo<Omit<DrawingRender, "signalTypes">>(
    () => ({
      elements: [],
      ports: props.ports,
      box,
      background: props.bodyStyle?.fill ?? props.typeColor ?? "#334155",
      textScale: props.textScale,
      halo: colours.background,
    }),
    [props.ports, box, props.bodyStyle, props.typeColor, props.textScale, colours.background],
  );
  const withElements = useMemo(() => ({ ...base, elements: props.elements }), [base, props.elements]);
  const placed = useMemo(() => placedPorts(props.elements, props.ports), [props.elements, props.ports]);
  const drawing = (
    <g pointerEvents="none" style={{ userSelect: "none" }}>
      {props.elements.map((element, index) => (element.kind === "port" ? null : <ArtworkNode key={element.id} element={element} index={index} input={element.kind === "text" ? withElements : base} />))}
      {placed.map(({ port, element }) => (element ? <PortFaceNode key={element.id} element={element} port={port} type={props.signalTypes.get(port.type)} box={box} /> : null))}
    </g>
  );
  const bodyNode = useMemo(() => svgToReact(renderBody(box, props.bodyStyle, props.typeColor, { "data-role": "drawing-body" })), [box, props.bodyStyle, props.typeColor]);

  const toDrawing = (clientX: number, clientY: number): Point => {
    const rect = svgRef.current!.getBoundingClientRect();
    const v = latest.current.view;
    return { x: v.x + ((clientX - rect.left) / rect.width) * v.w, y: v.y + ((clientY - rect.top) / rect.height) * v.h };
  };

  // Wheel and pinch (ctrl + wheel) zoom about the pointer; the listener must not be passive.
  useEffect(() => {
    const svg = svgRef.current;
    if (!svg) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const factor = wheelZoomFactor(event.deltaY, event.deltaMode, event.ctrlKey);
      if (factor === 1) return;
      const p = toDrawing(event.clientX, event.clientY);
      const { view: v, limits, onView } = latest.current;
      onView(zoomViewAt(v, factor, p.x, p.y, limits));
    };
    svg.addEventListener("wheel", onWheel, { passive: false });
    return () => svg.removeEventListener("wheel", onWheel);
  }, []);

  const ctxOf = () => ({ body: latest.current.body, workspace: latest.current.limits.workspace, textScale: latest.current.textScale });

  // Shift pressed or released mid-drag applies the rule again at once.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const g = gesture.current;
      if (event.key !== "Shift" || !g || !g.started || g.shift === event.shiftKey) return;
      g.shift = event.shiftKey;
      if (g.drag) latest.current.onDrag(applyDrag(g.startElements, g.drag, g.last, g.shift, ctxOf()), false);
      if (g.kind === "rect") setRectDraft(rectDraft(g.startPoint, g.last, g.shift, latest.current.body));
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("keyup", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("keyup", onKey);
    };
  }, [setRectDraft]);

  const insideBody = (p: Point) => p.x >= 0 && p.y >= 0 && p.x <= body.w && p.y <= body.h;

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (event.pointerType === "touch") {
      fingers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (pinch.current) return;
      const g = gesture.current;
      // A second finger pinches unless the first is already dragging an element, a handle or a rectangle.
      if (fingers.current.size === 2 && (!g || (g.pointerType === "touch" && (!g.started || g.kind === "pan" || g.kind === "background")))) {
        const [a, b] = [...fingers.current];
        gesture.current = null;
        pinch.current = { ids: [a![0], b![0]], start: [a![1], b![1]], startView: latest.current.view };
        capturePointer(svgRef.current, event.pointerId);
        return;
      }
    }
    if (gesture.current || pinch.current) return;
    const p = toDrawing(event.clientX, event.clientY);
    const target = (event.target as Element).closest("[data-pick]");
    const base = {
      pointerId: event.pointerId,
      pointerType: event.pointerType || "mouse",
      startClient: { x: event.clientX, y: event.clientY },
      startPoint: p,
      startElements: props.elements,
      startView: view,
      started: false,
      shift: event.shiftKey,
      last: p,
      clickId: null,
    };
    if (event.button === 1) {
      event.preventDefault();
      gesture.current = { ...base, kind: "pan", drag: null };
    } else if (event.button !== 0) {
      return;
    } else if (props.tool.kind === "rect") {
      if (!insideBody(p)) return;
      gesture.current = { ...base, kind: "rect", drag: null };
    } else if (props.tool.kind === "polyline") {
      if (!insideBody(p)) return;
      const points = props.tool.points;
      const pxPerUnit = 1 / upp;
      if (closesPolyline(points, p, pxPerUnit)) {
        const element = finishPolyline(points, true, body);
        if (element) props.onCreate(element);
        props.onTool({ kind: "none" });
      } else props.onTool({ kind: "polyline", points: [...points, p], pointer: p });
      return;
    } else if (target?.getAttribute("data-pick") === "handle") {
      const id = props.selection[0]!;
      gesture.current = { ...base, kind: "handle", drag: { kind: "handle", id, handle: target.getAttribute("data-handle") as HandleId } };
    } else if (target?.getAttribute("data-pick") === "element") {
      const id = target.getAttribute("data-element-id")!;
      let selection = [...props.selection];
      let clickId: string | null = null;
      if (event.shiftKey) selection = clickSelect(selection, id, true);
      else if (!selection.includes(id)) selection = [id];
      else if (selection.length > 1) clickId = id;
      props.onSelect(selection);
      const element = props.elements.find((candidate) => candidate.id === id);
      const drag: Drag | null = element && movesAsWhole(element) && selection.includes(id) ? { kind: "move", ids: selection, start: p } : null;
      gesture.current = { ...base, kind: "element", drag, clickId };
    } else {
      gesture.current = { ...base, kind: insideBody(p) ? "background" : "pan", drag: null };
    }
    capturePointer(svgRef.current, event.pointerId);
  };

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (fingers.current.has(event.pointerId)) fingers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
    const pinching = pinch.current;
    if (pinching) {
      const a = fingers.current.get(pinching.ids[0]);
      const b = fingers.current.get(pinching.ids[1]);
      const rect = svgRef.current!.getBoundingClientRect();
      if (a && b) props.onView(pinchViewBox(pinching.startView, pinching.start, [a, b], rect, props.limits));
      return;
    }
    const p = toDrawing(event.clientX, event.clientY);
    if (props.tool.kind === "polyline" && !gesture.current) {
      props.onTool({ ...props.tool, pointer: p });
      return;
    }
    const g = gesture.current;
    if (!g || g.pointerId !== event.pointerId) return;
    g.last = p;
    g.shift = event.shiftKey;
    if (!g.started) {
      if (!dragStarted(g.pointerType, event.clientX - g.startClient.x, event.clientY - g.startClient.y)) return;
      g.started = true;
      if (g.drag) {
        props.onDrag(applyDrag(g.startElements, g.drag, p, g.shift, ctxOf()), true);
        return;
      }
    }
    if (g.kind === "pan" || g.kind === "background") {
      const rect = svgRef.current!.getBoundingClientRect();
      const scale = g.startView.w / rect.width;
      props.onView(panView(g.startView, -(event.clientX - g.startClient.x) * scale, -(event.clientY - g.startClient.y) * scale, props.limits.workspace));
    } else if (g.kind === "rect") {
      setRectDraft(rectDraft(g.startPoint, p, g.shift, body));
    } else if (g.drag) {
      props.onDrag(applyDrag(g.startElements, g.drag, p, g.shift, ctxOf()), false);
    }
  };

  const onPointerUp = (event: ReactPointerEvent<SVGSVGElement>) => {
    fingers.current.delete(event.pointerId);
    if (pinch.current) {
      // Lifting either finger ends the pinch; the one left does nothing until it lifts too.
      if (pinch.current.ids.includes(event.pointerId)) pinch.current = null;
      return;
    }
    const g = gesture.current;
    if (!g || g.pointerId !== event.pointerId) return;
    gesture.current = null;
    if (g.kind === "rect") {
      const draft = rectDraft(g.startPoint, g.last, g.shift, body);
      setRectDraft(null);
      const element = finishRect(draft, body);
      if (element) props.onCreate(element);
      return;
    }
    if (!g.started) {
      // A click that moved under 3 pixels on the empty workspace or on the body clears the selection.
      if (g.kind === "background" || (g.kind === "pan" && event.button === 0)) props.onSelect([]);
      else if (g.clickId) props.onSelect([g.clickId]);
    }
  };

  const onDoubleClick = () => {
    if (props.tool.kind !== "polyline") return;
    // The double click's two presses already added the last point twice.
    const points = props.tool.points.slice(0, -1);
    const element = finishPolyline(points, false, body);
    if (element) props.onCreate(element);
    props.onTool({ kind: "none" });
  };

  const selected = props.elements.filter((element) => props.selection.includes(element.id));
  const single = selected.length === 1 ? selected[0]! : null;
  const portsById = useMemo(() => new Map(props.ports.map((port) => [port.id, port])), [props.ports]);
  const unitsPerMm = DEFAULT_UNITS_PER_BOX_HEIGHT * body.h;

  const pick = (element: DrawingElement) => {
    const common = { "data-pick": "element", "data-element-id": element.id, "data-kind": element.kind, "data-role": "drawing-element" };
    const hit = { fill: "transparent", stroke: "none" };
    if (element.kind === "line") {
      return <line key={element.id} {...common} x1={element.x1 * body.w} y1={element.y1 * body.h} x2={element.x2 * body.w} y2={element.y2 * body.h} stroke="transparent" strokeWidth={sizes.lineHit * upp} />;
    }
    if (element.kind === "polyline") {
      const d = element.points.map((q, i) => `${i === 0 ? "M" : "L"}${q.x * body.w} ${q.y * body.h}`).join(" ") + (element.closed ? " Z" : "");
      return <path key={element.id} {...common} d={d} fill="none" stroke="transparent" strokeWidth={sizes.lineHit * upp} />;
    }
    if (element.kind === "port") {
      const port = portsById.get(element.portId);
      const b = port ? faceBounds(portFaceLayers(props.signalTypes.get(port.type), port)) : { left: -5, right: 5, top: -5, bottom: 5 };
      const minimum = sizes.handleHit * upp;
      const x = element.x * body.w;
      const y = element.y * body.h;
      const left = Math.min(b.left * unitsPerMm, -minimum);
      const top = Math.min(b.top * unitsPerMm, -minimum);
      return <rect key={element.id} {...common} data-port-id={element.portId} x={x + left} y={y + top} width={Math.max(b.right * unitsPerMm, minimum) - left} height={Math.max(b.bottom * unitsPerMm, minimum) - top} {...hit} />;
    }
    if (element.kind === "circle" || element.kind === "led") {
      const r = (element.kind === "circle" ? element.r : element.size) * body.h;
      return <circle key={element.id} {...common} cx={element.x * body.w} cy={element.y * body.h} r={Math.max(r, sizes.handleHit * upp)} {...hit} />;
    }
    const e = elementExtent(element, body);
    return <rect key={element.id} {...common} x={e.x} y={e.y} width={Math.max(e.w, upp)} height={Math.max(e.h, upp)} {...hit} />;
  };

  const outline = (element: DrawingElement) => {
    const e = elementExtent(element, body);
    const pad = 2 * upp;
    if (element.kind === "port") {
      const r = 10 * upp;
      return <circle key={`o-${element.id}`} cx={element.x * body.w} cy={element.y * body.h} r={r} fill="none" stroke={OUTLINE} strokeWidth={2 * upp} />;
    }
    return <rect key={`o-${element.id}`} data-role="selection-outline" x={e.x - pad} y={e.y - pad} width={e.w + 2 * pad} height={e.h + 2 * pad} fill="none" stroke={OUTLINE} strokeWidth={1.5 * upp} strokeDasharray={BOX_KINDS.has(element.kind) ? undefined : `${4 * upp} ${3 * upp}`} />;
  };

  const draftPoints = props.tool.kind === "polyline" ? props.tool.points : [];
  const nearFirst = props.tool.kind === "polyline" && props.tool.pointer !== null && closesPolyline(draftPoints, props.tool.pointer, 1 / upp);

  return (
    <svg
      ref={svgRef}
      className="drawing-editor-canvas"
      data-role="drawing-editor-canvas"
      width={CANVAS_WIDTH}
      height={height}
      viewBox={`${view.x} ${view.y} ${view.w} ${view.h}`}
      style={{ background: colours.background, touchAction: "none", cursor: props.tool.kind === "none" ? "default" : "crosshair" }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onDoubleClick={onDoubleClick}
      onAuxClick={(event) => event.preventDefault()}
    >
      <rect x={props.limits.workspace.x} y={props.limits.workspace.y} width={props.limits.workspace.w} height={props.limits.workspace.h} fill={colours.workspace} />
      {bodyNode}
      {drawing}
      <g data-role="port-labels" pointerEvents="none">
        {props.elements.map((element) => {
          if (element.kind !== "port") return null;
          const port = portsById.get(element.portId);
          if (!port) return null;
          const below = element.y >= 0.5;
          return (
            <text key={`l-${element.id}`} x={element.x * body.w} y={element.y * body.h + (below ? sizes.labelGapBelow : -sizes.labelGapAbove) * upp} fontSize={sizes.portLabelFont * upp} textAnchor="middle" dominantBaseline={below ? "hanging" : "auto"} fill={props.dark ? "#e2e8f0" : "#0f172a"}>
              {port.label}
            </text>
          );
        })}
      </g>
      <g data-role="pick-layer">{props.tool.kind === "none" && props.elements.map(pick)}</g>
      <g pointerEvents="none">{selected.map(outline)}</g>
      {single && props.tool.kind === "none" && (
        <g data-role="handles">
          {handlesOf(single, { body, textScale: props.textScale }).map((handle) => (
            <g key={handle.id} data-pick="handle" data-handle={handle.id}>
              <circle cx={handle.x} cy={handle.y} r={sizes.handleHit * upp} fill="transparent" />
              {handle.shape === "round" ? (
                <circle cx={handle.x} cy={handle.y} r={sizes.handleDot * upp} fill={OUTLINE} stroke="#0f172a" strokeWidth={upp} />
              ) : (
                <rect x={handle.x - (sizes.handleSquare / 2) * upp} y={handle.y - (sizes.handleSquare / 2) * upp} width={sizes.handleSquare * upp} height={sizes.handleSquare * upp} fill={OUTLINE} stroke="#0f172a" strokeWidth={upp} />
              )}
            </g>
          ))}
        </g>
      )}
      {rectDraftState && <rect data-role="rect-draft" x={rectDraftState.x} y={rectDraftState.y} width={rectDraftState.w} height={rectDraftState.h} fill="none" stroke="#38bdf8" strokeDasharray={`${4 * upp} ${3 * upp}`} strokeWidth={1.5 * upp} pointerEvents="none" />}
      {props.tool.kind === "polyline" && (
        <g data-role="polyline-draft" pointerEvents="none">
          {draftPoints.length > 0 && (
            <polyline points={[...draftPoints, ...(props.tool.pointer ? [props.tool.pointer] : [])].map((q) => `${q.x},${q.y}`).join(" ")} fill="none" stroke="#38bdf8" strokeWidth={1.5 * upp} strokeDasharray={`${4 * upp} ${3 * upp}`} />
          )}
          {draftPoints.map((q, i) => (
            <circle key={i} cx={q.x} cy={q.y} r={sizes.draftPoint * upp} fill="#38bdf8" />
          ))}
          {nearFirst && <circle cx={draftPoints[0]!.x} cy={draftPoints[0]!.y} r={sizes.closingRing * upp} fill="none" stroke="#22c55e" strokeWidth={2 * upp} />}
        </g>
      )}
    </svg>
  );
});

const ArtworkNode = memo(function ArtworkNode({ element, index, input }: { element: DrawingElement; index: number; input: Omit<DrawingRender, "signalTypes"> }) {
  const node = renderDrawingElement(element, index, input);
  return node ? svgToReact(node) : null;
});

const PortFaceNode = memo(function PortFaceNode({ element, port, type, box }: { element: PortElement; port: Port; type: PortType; box: DrawingRender["box"] }) {
  return svgToReact(renderPlacedPortFaceOf(element, port, type, box));
});
