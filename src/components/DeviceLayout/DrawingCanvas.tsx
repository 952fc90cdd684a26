// The floor-plan canvas: one drawing with everything placed on it, zoomable and pannable, with the
// layout overlays and the pointer gestures of every tool. It keeps view state and gesture state
// only; every change goes through the actions it is given (the page's, over the placement
// operations and the CAD controller). The vector geometry's bitmap, its picks and its half of print
// readiness are the render client's, which the canvas mounts (`useGeometryLayer`).
import { forwardRef, memo, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { moveCalibrationPointer, pressCalibrationPoint, type CalibrationDraft } from "../../drawing/calibrationDraft";
import { mmPerUnit as drawingMmPerUnit, entityLayerName } from "../../drawing/drawingRecord";
import { DARK_STROKE_COLOR, LIGHT_STROKE_COLOR } from "../../drawing/drawEntities";
import { measureTextEntity } from "../../drawing/entityGrid";
import type { GeometryClientHost } from "../../drawing/geometryRenderClient";
import { dwgConversionNotice, useDwgConversion, type DwgConversionState } from "../../drawingCloud/dwgConversion";
import type { GeometryFileState } from "../../drawingCloud/geometryFileLoad";
import type { Drawing, TextEntity, VectorEntity } from "../../drawing/types";
import { translate } from "../../i18n";
import type { PortTypeTable } from "../../library/signalTypes";
import type { Connection, Device, Point } from "../../model/records";
import type { CadController, GroupEntry } from "../../planModel/controller";
import { isRect, rectCenter } from "../../planModel/geometry";
import type { SnapGuide } from "../../planModel/snapping";
import type { ColorContext } from "../../symbols/colors";
import { cablePolyline, devicePlanRect, devicePlanSize, deviceRealSize } from "../../utils/deviceLayoutCable";
import type { ResolvedTypography } from "../../utils/viewTypography";
import { nearestRole } from "../CanvasKit/dom";
import { Minimap } from "../CanvasKit/Minimap";
import { centreOn, pinchView, viewDeltaTransform, wheelZoomFactor, zoomAt, type ContentRect, type ScreenPoint, type View } from "../CanvasKit/navigation";
import { createViewScheduler } from "../CanvasKit/viewScheduler";
import { decidePress, dimensionFromClicks, droppedDevice, insertVertex, removeVertex, stepGesture, type Gesture, type MoveDeps, type PressTarget, type Rect } from "./planGestures";
import { PlanOverlays, type AlignmentGhosts, type PickMarker, type PlanDrafts, type PlanSelection, type VertexDrag } from "./PlanOverlays";
import { RasterReadiness, usePlanRaster, type RasterLoader } from "./planRaster";
import { useGeometryLayer } from "./useGeometryLayer";
import {
  cullRect,
  drawingToTurned,
  fitAllRect,
  fitAllView,
  fitBoundsView,
  fitContentView,
  jumpView,
  meets,
  minimumZoom,
  planCursor,
  PLAN_MAX_ZOOM,
  pointerToDrawing,
  primaryContentRect,
  readoutText,
  tooSmall,
  toolHint,
  visibleDrawingRect,
  wheelPan,
  zoomText,
  type PlanTool,
} from "./planView";

import "./deviceLayout.css";

export const PLAN_DEVICE_DRAG_TYPE = "application/x-project-device-id";

/** What the canvas asks of the page. Optional actions are tools the page may not offer. */
export interface PlanCanvasActions {
  selectDevice(id: string | null): void;
  selectCable(id: string | null): void;
  selectRecord(what: "route" | "zone" | "floor" | "junction" | "rack", id: string | null): void;
  placeDevice(id: string, p: Point): void;
  moveDevice(id: string, x: number, y: number): void;
  moveRack(id: string, centre: Point, gestureId: string): void;
  /** A new size: millimetres on a calibrated drawing, else the schematic size. */
  resizeDevice(id: string, width: number, height: number, unit: "mm" | "units"): void;
  movePin(id: string, signalType: string, p: Point): void;
  setCableRoute(id: string, points: Point[]): void;
  setShapePoints(kind: "zone" | "floor" | "route", id: string, points: Point[]): void;
  /** A press with a shared-route draft: appended, or with an automatic draft the start, then the end (the automatic route). */
  addRoutePoint?(p: Point): void;
  addTracePoint?(shape: "zone" | "floor", p: Point): void;
  placeJunction?(p: Point): void;
  placeRack?(p: Point): void;
  setCropDraft?(rect: Rect): void;
  setTwoPointDraft?(tool: "calibrate" | "measure", draft: { pointA: Point; pointB?: Point | null }): void;
  alignPick?(p: Point): void;
  entityClick?(index: number | null, shift: boolean): void;
  entityArea?(indices: number[], shift: boolean): void;
}

export interface DrawingCanvasHandle {
  waitForPrintReady(): Promise<void>;
}

/** The vector geometry's render client (the bitmap, picks and readiness). */
export interface GeometryLayer {
  element: ReactNode;
  waitForGeometry(): Promise<void>;
  /** The committed view: what the element shows (drawing units) and the zoom. */
  setView(visible: ContentRect, scale: number): void;
  /** A click of the select tool (texts first); the layer answers through the canvas's entity callbacks. */
  pick(point: Point, scale: number, shiftKey: boolean): void;
  selectArea(rect: ContentRect, mode: "window" | "crossing", shiftKey: boolean): void;
}

export interface DrawingCanvasProps {
  drawing: Drawing | null;
  tool: PlanTool;
  controller: CadController | null;
  actions: PlanCanvasActions;
  canEdit: boolean;
  selection: PlanSelection;
  /** The cables given to the canvas (the view's shown ones). */
  cables: readonly Connection[];
  /** The project's devices by id (the cables' ends among them; a dropped id must be one). */
  cableEnds: ReadonlyMap<string, Device>;
  sameFloor(a: Device, b: Device): boolean;
  shownRoutes: ReadonlySet<string>;
  typography: ResolvedTypography;
  signalTypes: PortTypeTable;
  colors: ColorContext;
  deviceDrawingTextScale?: number;
  drafts?: Partial<PlanDrafts>;
  armedDeviceId?: string | null;
  /** The shared-route draft is automatic (its first press is the start, its second the end). */
  sharedRouteAuto?: boolean;
  pendingJunction?: boolean;
  pendingRack?: boolean;
  fitBounds?: ContentRect | null;
  fitPadding?: number;
  jumpTarget?: { bounds: ContentRect; key: string } | null;
  printing?: boolean;
  printStrokeColor?: string | null;
  printCadRotationDeg?: number;
  showNavigator?: boolean;
  cornerTools?: ReactNode;
  selectedEntities?: ReadonlySet<number>;
  ghosts?: AlignmentGhosts | null;
  pickMarkers?: readonly PickMarker[];
  onRequestCloudSave?: () => void;
  /** Tests and the benchmark give the render client their own worker and timers. */
  geometryHost?: GeometryClientHost;
  loadRaster?: RasterLoader;
}

const NO_MARKERS: readonly PickMarker[] = [];
const NO_ENTITIES: ReadonlySet<number> = new Set();
const NO_GUIDES: readonly SnapGuide[] = [];
const EMPTY_DRAFTS: PlanDrafts = { crop: null, area: null, calibration: null, measure: null, preview: null, sharedRoute: null, zone: null, floor: null, dimension: null };

const transformOf = (view: View) => `translate(${view.x} ${view.y}) scale(${view.scale})`;
const sameView = (a: View, b: View) => a.x === b.x && a.y === b.y && a.scale === b.scale;

/** The calibrate or measure tool's draft, in the calibration draft's form (one press rule for both). */
function twoPointDraft(props: DrawingCanvasProps, tool: "calibrate" | "measure"): CalibrationDraft {
  const draft = tool === "calibrate" ? props.drafts?.calibration : props.drafts?.measure;
  return { pointA: draft?.pointA ?? null, pointB: draft?.pointB ?? null, previewPoint: null };
}

/** The plan item key of a pressed element. */
function targetOf(element: Element | null, keyed: Element | null): PressTarget {
  const key = keyed?.getAttribute("data-cad-key") ?? null;
  if (!element) return { role: null, data: {}, key };
  const data = { ...(element as HTMLElement | SVGElement).dataset } as Record<string, string | undefined>;
  const role = element.getAttribute("data-role");
  const byRole: Record<string, string | undefined> = {
    "device-body": data.deviceId && `device:${data.deviceId}`,
    "rack-body": data.rackId && `rack:${data.rackId}`,
    "layout-zone-fill": data.zoneId && `zone:${data.zoneId}`,
    "layout-floor-outline": data.floorId && `floor:${data.floorId}`,
    "shared-route-line": data.routeId && `route:${data.routeId}`,
    "layout-junction-marker": data.junctionId && data.floorId && `junction:${data.junctionId}:${data.floorId}`,
  };
  return { role, data, key: key ?? (role ? (byRole[role] ?? null) : null) };
}

/** The readout re-renders on its own: a pointer move does not redraw the canvas. */
function useReadout(): [string, (text: string) => void] {
  const [text, setText] = useState("");
  return [text, setText];
}

const StatusLine = memo(function StatusLine({ scale, hint, register }: { scale: number; hint: string; register: ((set: (text: string) => void) => void) | null }) {
  const [readout, setReadout] = useReadout();
  useEffect(() => register?.(setReadout), [register, setReadout]);
  return (
    <div className="plan-status" data-testid="plan-status">
      <div>
        {translate("Zoom")} <span data-testid="plan-zoom">{zoomText(scale)}</span>
        {hint}
      </div>
      {register && <div data-testid="plan-readout">{readout}</div>}
    </div>
  );
});

/** A text's extent for culling: its measured box, turned, bounded by its longer side about the insertion point. */
function textReach(text: TextEntity): ContentRect {
  const metrics = measureTextEntity(text);
  const r = Math.max(metrics.width, metrics.ascent + metrics.descent, text.height);
  return { x1: text.x - r, y1: text.y - r, x2: text.x + r, y2: text.y + r };
}

const TextEntities = memo(function TextEntities({
  drawing,
  entities,
  texts,
  deleted,
  selected,
  defaultColor,
  cull,
}: {
  drawing: Drawing;
  entities: readonly VectorEntity[];
  /** The indices of the texts among them. */
  texts: readonly number[];
  deleted: ReadonlySet<number>;
  selected: ReadonlySet<number>;
  defaultColor: string;
  /** Only texts meeting it are mounted; null: all. */
  cull: ContentRect | null;
}) {
  const layers = new Map(drawing.layers.map((layer) => [layer.name, layer]));
  const out: ReactNode[] = [];
  for (const index of texts) {
    const entity = entities[index]!;
    if (entity.kind !== "text" || deleted.has(index)) continue;
    const layer = layers.get(entityLayerName(entity.layer));
    if (layer && !layer.visible) continue;
    if (cull && !meets(textReach(entity), cull)) continue;
    const color = drawing.colorByLayer && layer ? (layer.colorOverride ?? layer.color) : defaultColor;
    const turn = entity.rotation ? `rotate(${entity.rotation} ${entity.x} ${entity.y})` : undefined;
    out.push(
      <g key={index} transform={turn}>
        {selected.has(index) && <SelectedTextBox text={entity} />}
        <text x={entity.x} y={entity.y} fontSize={entity.height} fill={color} stroke="none" data-entity-index={index}>
          {entity.value}
        </text>
      </g>,
    );
  }
  return <g pointerEvents="none">{out}</g>;
});

function SelectedTextBox({ text }: { text: TextEntity }) {
  const metrics = measureTextEntity(text);
  return <rect x={text.x} y={text.y - metrics.ascent} width={metrics.width} height={metrics.ascent + metrics.descent} fill="rgba(251,191,36,0.28)" stroke="#fbbf24" />;
}

interface Fingers {
  points: Map<number, ScreenPoint>;
  pinch: { startView: View; start: [ScreenPoint, ScreenPoint]; ids: [number, number] } | null;
}

export const DrawingCanvas = forwardRef<DrawingCanvasHandle, DrawingCanvasProps>(function DrawingCanvas(props, handle) {
  const { drawing, tool, controller, actions } = props;
  const printing = props.printing === true;
  const root = useRef<HTMLDivElement>(null);
  const svg = useRef<SVGSVGElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const content = useRef<SVGGElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const [view, setView] = useState<View>({ x: 0, y: 0, scale: 1 });
  const viewRef = useRef(view);
  /** The view the content group's transform holds (a gesture moves the stage over it). */
  const drawnView = useRef(view);
  const [gestureView, setGestureView] = useState<{ guides: readonly SnapGuide[]; vertexDrag: VertexDrag | null; rotating: number | null; area: PlanDrafts["area"]; preview: Point | null; panning: boolean }>({
    guides: NO_GUIDES,
    vertexDrag: null,
    rotating: null,
    area: null,
    preview: null,
    panning: false,
  });
  const [altHeld, setAltHeld] = useState(false);
  const [dimension, setDimension] = useState<PlanDrafts["dimension"]>(null);
  const gesture = useRef<Gesture | null>(null);
  const groupStart = useRef<{ entries: GroupEntry[]; snap: MoveDeps["snapMove"] } | null>(null);
  const fingers = useRef<Fingers>({ points: new Map(), pinch: null });
  const fingerPan = useRef(false);
  const setReadout = useRef<((text: string) => void) | null>(null);
  const registerReadout = useCallback((set: (text: string) => void) => {
    setReadout.current = set;
  }, []);

  // ---- View -----------------------------------------------------------------------------------
  // A gesture's frames move the stage (the SVG and the bitmap in it) by a CSS transform, which the
  // compositor draws without laying out the plan again; an SVG transform is no layer of its own
  // and would lay out and paint every text and overlay each frame. The commit writes the content
  // group's transform once and puts the stage back.
  const drawView = useCallback((next: View) => {
    drawnView.current = next;
    content.current?.setAttribute("transform", transformOf(next));
    if (stage.current) stage.current.style.transform = "";
  }, []);
  const scheduler = useMemo(
    () =>
      createViewScheduler({
        apply: (next) => {
          if (stage.current) stage.current.style.transform = viewDeltaTransform(drawnView.current, next);
        },
        commit: (next) => {
          drawView(next);
          setView((current) => (sameView(current, next) ? current : next));
        },
      }),
    [drawView],
  );
  useEffect(() => () => scheduler.dispose(), [scheduler]);
  /** Applies a view now (buttons, fits, a gesture's end): no frame, no pending commit. */
  const applyNow = useCallback(
    (next: View) => {
      scheduler.cancel();
      viewRef.current = next;
      drawView(next);
      setView(next);
    },
    [scheduler, drawView],
  );
  /** A step of a running gesture: drawn next frame. */
  const stepView = useCallback(
    (next: View) => {
      viewRef.current = next;
      scheduler.write(next);
    },
    [scheduler],
  );

  const hasDrawing = drawing !== null;
  useLayoutEffect(() => {
    const element = root.current;
    if (!element) return;
    const measure = () => {
      const box = element.getBoundingClientRect();
      setSize((current) => (current.width === box.width && current.height === box.height ? current : { width: box.width, height: box.height }));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [hasDrawing]);

  // ---- Vector geometry ------------------------------------------------------------------------
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const defaultStroke = props.printStrokeColor ?? (props.colors.theme === "light" ? LIGHT_STROKE_COLOR : DARK_STROKE_COLOR);
  const layer = useGeometryLayer({
    drawing,
    selected: props.selectedEntities ?? NO_ENTITIES,
    defaultStrokeColor: defaultStroke,
    printCadRotationDeg: props.printCadRotationDeg,
    onCadEntityClick: (index, modifiers) => latest.current.actions.entityClick?.(index, modifiers.shiftKey),
    onCadAreaSelect: (indices, modifiers) => latest.current.actions.entityArea?.(indices, modifiers.shiftKey),
    host: props.geometryHost,
  });
  const entities = layer.entities;
  const deleted = layer.deleted;
  // Only texts are SVG elements: their indices once per list, not a walk of every entity per render.
  const textIndices = useMemo(() => {
    const found: number[] = [];
    for (let index = 0; index < entities.length; index += 1) if (entities[index]!.kind === "text") found.push(index);
    return found;
  }, [entities]);
  // The primary content is worked out after the first paint (a large drawing takes a while); the
  // view fits it once when it becomes known.
  const [primary, setPrimary] = useState<{ entities: readonly VectorEntity[]; deleted: ReadonlySet<number>; layers: unknown; rect: ContentRect | null } | null>(null);
  const primaryFor = drawing ? { width: drawing.width, height: drawing.height, layers: drawing.layers } : null;
  const layerList = drawing?.layers;
  const drawingWidth = drawing?.width ?? 0;
  const drawingHeight = drawing?.height ?? 0;
  useEffect(() => {
    if (!layerList || entities.length === 0) return;
    const timer = setTimeout(() => setPrimary({ entities, deleted, layers: layerList, rect: primaryContentRect({ width: drawingWidth, height: drawingHeight, layers: layerList }, entities, deleted) }), 0);
    return () => clearTimeout(timer);
  }, [entities, deleted, layerList, drawingWidth, drawingHeight]);
  const primaryBounds = primary && primaryFor && primary.entities === entities && primary.deleted === deleted && primary.layers === primaryFor.layers ? primary.rect : null;
  const allRect = useMemo(() => (drawing ? fitAllRect(drawing, entities, deleted) : { x1: 0, y1: 0, x2: 100, y2: 100 }), [drawing, entities, deleted]);
  const frame = useMemo(() => drawing ?? { width: 100, height: 100, rotation: 0 }, [drawing]);
  const minZoom = minimumZoom(allRect, size.width, size.height, frame);
  const limits = useRef({ min: minZoom, size, frame, allRect, primaryBounds });
  limits.current = { min: minZoom, size, frame, allRect, primaryBounds };

  const fitContent = useCallback(() => {
    const { size: s, frame: f, allRect: all, primaryBounds: primaryRect } = limits.current;
    const next = fitContentView(primaryRect, all, s.width, s.height, f);
    if (next) applyNow(next);
  }, [applyNow]);
  const fitAll = useCallback(() => {
    const { size: s, frame: f, allRect: all } = limits.current;
    const next = fitAllView(all, s.width, s.height, f);
    if (next) applyNow(next);
  }, [applyNow]);

  // A change of drawing fits again; so does a change of size, and the primary content once known.
  const fitted = useRef<string | null>(null);
  const primaryFitted = useRef<string | null>(null);
  const drawingId = drawing?.id ?? null;
  useEffect(() => {
    if (!drawingId || tooSmall(size.width, size.height)) return;
    if (props.fitBounds) {
      const next = fitBoundsView(props.fitBounds, props.fitPadding ?? 32, size.width, size.height, limits.current.frame);
      if (next) applyNow(next);
      return;
    }
    if (fitted.current !== drawingId) primaryFitted.current = null;
    fitted.current = drawingId;
    fitContent();
  }, [drawingId, size.width, size.height, props.fitBounds, props.fitPadding, applyNow, fitContent]);
  const hasPrimary = primaryBounds !== null;
  useEffect(() => {
    if (!hasPrimary || fitted.current !== drawingId || primaryFitted.current === drawingId || props.fitBounds) return;
    primaryFitted.current = drawingId;
    fitContent();
  }, [hasPrimary, drawingId, props.fitBounds, fitContent]);
  // Only a new key jumps: the bounds are read when it changes.
  const jumpKey = props.jumpTarget?.key ?? null;
  const jumpBounds = useRef(props.jumpTarget?.bounds ?? null);
  jumpBounds.current = props.jumpTarget?.bounds ?? null;
  useEffect(() => {
    if (!jumpKey || !jumpBounds.current) return;
    const next = jumpView(jumpBounds.current, limits.current.size.width, limits.current.size.height, limits.current.frame);
    if (next) applyNow(next);
  }, [jumpKey, applyNow]);

  const zoomBy = (factor: number) => {
    const { size: s, min } = limits.current;
    if (tooSmall(s.width, s.height)) return;
    const current = viewRef.current;
    applyNow(zoomAt(current, s.width / 2, s.height / 2, current.scale * factor, min, PLAN_MAX_ZOOM));
  };

  // Wheel: not passive, the page never scrolls under the plan.
  useEffect(() => {
    const element = svg.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const { size: s, min } = limits.current;
      if (tooSmall(s.width, s.height)) return;
      const current = viewRef.current;
      let next: View;
      if (event.altKey) next = wheelPan(current, event.deltaX, event.deltaY, event.deltaMode);
      else {
        const factor = wheelZoomFactor(event.deltaY, event.deltaMode, event.ctrlKey);
        if (factor === 1) return;
        // The canvas's box, not the stage's: the stage is moved while a gesture runs.
        const box = root.current!.getBoundingClientRect();
        next = zoomAt(current, event.clientX - box.left, event.clientY - box.top, current.scale * factor, min, PLAN_MAX_ZOOM);
      }
      stepView(next);
      scheduler.commitLater(next);
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [drawingId, scheduler, stepView]);

  // ---- Pointer ------------------------------------------------------------------------------
  const localOf = (event: { clientX: number; clientY: number }): ScreenPoint => {
    const box = root.current!.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };
  const drawingPoint = (local: ScreenPoint) => pointerToDrawing(local, viewRef.current, limits.current.frame);

  /** A point snapped through the controller, its guides shown. */
  const snapShown = (p: Point, excluded: readonly string[] = []): Point => {
    const c = latest.current.controller;
    if (!c) return p;
    const snapped = c.snapPoint(p, excluded);
    const guides = snapped.guides.length > 0 ? snapped.guides : NO_GUIDES;
    setGestureView((current) => (current.guides === guides || (current.guides.length === 0 && guides.length === 0) ? current : { ...current, guides }));
    return snapped.point;
  };

  const moveDeps = (): MoveDeps => {
    const c = latest.current.controller;
    const d = latest.current.drawing;
    const deviceOf = (id: string) => latest.current.cableEnds.get(id) ?? c?.byKey.get(`device:${id}`)?.ref as Device | undefined;
    return {
      snapMove: groupStart.current?.snap ?? ((dx, dy) => ({ dx, dy })),
      snapPoint: snapShown,
      snapAngle: (degrees) => (c && c.settings.snapEnabled ? c.snapAngle(degrees) : degrees),
      deviceRect: (id) => {
        const device = deviceOf(id);
        return device && d ? devicePlanRect(device, d) : null;
      },
      deviceSize: (id) => {
        const device = deviceOf(id);
        if (!device || !d) return { width: 0, height: 0 };
        if (drawingMmPerUnit(d) === null) return devicePlanSize(device, d);
        const real = deviceRealSize(device);
        return { width: real.widthMm ?? 0, height: real.heightMm ?? 0 };
      },
      mmPerUnit: d ? drawingMmPerUnit(d) : null,
    };
  };

  /** A move snapper for the keys that move together (raw without a controller). */
  const snapperFor = (keys: readonly string[]): MoveDeps["snapMove"] => {
    const c = latest.current.controller;
    if (!c) return (dx, dy) => ({ dx, dy });
    const items = keys.map((key) => c.byKey.get(key)).filter((item) => item !== undefined);
    if (items.length === 0) return (dx, dy) => ({ dx, dy });
    const snapper = c.moveSnapper(keys);
    const b = items.map((item) => (isRect(item.geometry) ? { minX: item.geometry.x, minY: item.geometry.y, maxX: item.geometry.x + item.geometry.width, maxY: item.geometry.y + item.geometry.height } : null));
    const xs = b.filter((entry) => entry !== null);
    const start = xs.length ? { minX: Math.min(...xs.map((e) => e.minX)), minY: Math.min(...xs.map((e) => e.minY)), maxX: Math.max(...xs.map((e) => e.maxX)), maxY: Math.max(...xs.map((e) => e.maxY)) } : null;
    return (dx, dy) => {
      if (!start) return { dx, dy };
      const snapped = snapper.snap(start, dx, dy);
      setGestureView((current) => ({ ...current, guides: snapped.guides }));
      return snapped;
    };
  };

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    const current = latest.current;
    const d = current.drawing;
    if (!d) return;
    const local = localOf(event);
    const p = drawingPoint(local);
    if (event.pointerType === "touch") fingers.current.points.set(event.pointerId, { x: event.clientX, y: event.clientY });
    const roleElement = nearestRole(event.target, svg.current);
    const keyed = event.target instanceof Element ? event.target.closest("[data-cad-key]") : null;
    const target = targetOf(roleElement, keyed);
    const running = gesture.current;
    // A finger's pan does not hold off the second finger either: on a touch screen the first finger
    // on the background always pans, and the pinch would never start.
    const busy =
      running !== null && !((running.kind === "device" || running.kind === "rack") && running.finger && !running.moved) && !(running.kind === "pan" && fingerPan.current);
    const c = current.controller;
    const decision = decidePress({
      tool: current.tool,
      pointerType: event.pointerType,
      button: event.button,
      alt: event.altKey,
      additive: event.shiftKey || event.metaKey || event.ctrlKey,
      fingers: fingers.current.points.size,
      busy,
      canEdit: current.canEdit,
      hasCad: c !== null,
      armedDeviceId: current.armedDeviceId ?? null,
      target,
      selection: c?.selection ?? [],
      canMove: (key) => c?.byKey.get(key)?.caps.has("move") === true,
      selectedDeviceId: current.selection.deviceId,
      drafts: {
        dimensionPoints: dimension ? (dimension.b ? 2 : 1) : 0,
        sharedRoute: current.drafts?.sharedRoute ? { auto: current.sharedRouteAuto === true, points: current.drafts.sharedRoute.length } : null,
        zoneDraft: Boolean(current.drafts?.zone),
        floorDraft: Boolean(current.drafts?.floor),
        editingZoneId: current.selection.editingZoneId,
        editingFloorId: current.selection.editingFloorId,
        twoPoint: 0,
        pendingJunction: current.pendingJunction === true,
        pendingRack: current.pendingRack === true,
      },
    });
    const action = decision.action;
    if (decision.selectOnly && c) c.selectKey(decision.selectOnly);
    const capture = () => {
      try {
        svg.current?.setPointerCapture(event.pointerId);
      } catch {
        // A synthetic pointer cannot be captured; moves over the canvas still arrive.
      }
    };
    const startPan = () => {
      fingerPan.current = event.pointerType === "touch";
      gesture.current = { kind: "pan", startView: viewRef.current, startScreen: local };
      setGestureView((g) => ({ ...g, panning: true }));
      capture();
    };
    const eventTime = Math.round(event.timeStamp);
    switch (action.kind) {
      case "none":
        return;
      case "pinch": {
        const ids = [...fingers.current.points.keys()].slice(0, 2) as [number, number];
        const pts = ids.map((id) => fingers.current.points.get(id)!) as [ScreenPoint, ScreenPoint];
        gesture.current = { kind: "pinch" };
        fingers.current.pinch = { startView: viewRef.current, start: pts, ids };
        setGestureView((g) => ({ ...g, vertexDrag: null, guides: NO_GUIDES, area: null }));
        return;
      }
      case "tap-place":
        actions.placeDevice(action.deviceId, p);
        return;
      case "pan":
        startPan();
        return;
      case "rotate": {
        const item = c?.selectedItems[0];
        if (!item || !isRect(item.geometry)) return;
        gesture.current = { kind: "rotate", gestureId: `rot:${eventTime}`, key: item.key, centre: rectCenter(item.geometry), angle: null };
        capture();
        return;
      }
      case "dimension-point": {
        if (!c) return;
        const snapped = snapShown(p);
        if (!dimension) setDimension({ a: snapped, b: null, cursor: null });
        else if (!dimension.b) setDimension({ ...dimension, b: snapped });
        else {
          c.createDimension(dimensionFromClicks(dimension.a, dimension.b, snapped, c.settings));
          setDimension(null);
        }
        return;
      }
      case "toggle":
        c?.selectKey(action.key, true);
        return;
      case "group-move": {
        if (!c) return;
        const entries = action.keys.map((key) => ({ key, start: c.byKey.get(key)!.geometry }));
        groupStart.current = { entries, snap: snapperFor(action.keys) };
        gesture.current = { kind: "group", gestureId: `cad:${eventTime}`, start: p };
        capture();
        return;
      }
      case "resize":
        gesture.current = { kind: "resize", deviceId: action.deviceId, axis: action.axis };
        capture();
        return;
      case "pin":
        gesture.current = { kind: "pin", deviceId: action.deviceId, signalType: action.signalType };
        capture();
        return;
      case "vertex": {
        const points = vertexPoints(action.target, action.id);
        if (!points) return;
        gesture.current = { kind: "vertex", target: action.target, id: action.id, index: action.index, points, moved: false };
        capture();
        return;
      }
      case "device": {
        actions.selectDevice(action.deviceId);
        if (action.press === "select-pan") return startPan();
        if (action.press === "select") return;
        const device = current.cableEnds.get(action.deviceId) ?? (c?.byKey.get(`device:${action.deviceId}`)?.ref as Device | undefined);
        if (!device) return;
        const anchor = { x: Number(device.layoutX) || 0, y: Number(device.layoutY) || 0 };
        groupStart.current = { entries: [], snap: snapperFor([`device:${action.deviceId}`]) };
        gesture.current = { kind: "device", deviceId: action.deviceId, start: p, anchor, startScreen: local, finger: action.press === "armed-drag", moved: false };
        capture();
        return;
      }
      case "rack": {
        actions.selectRecord("rack", action.rackId);
        if (action.press === "select-pan") return startPan();
        if (action.press === "select") return;
        const item = c?.byKey.get(`rack:${action.rackId}`);
        if (!item || !isRect(item.geometry)) return;
        const centre = rectCenter(item.geometry);
        gesture.current = { kind: "rack", rackId: action.rackId, grab: { x: p.x - centre.x, y: p.y - centre.y }, gestureId: `rack:${eventTime}`, startScreen: local, finger: action.press === "armed-drag", moved: false };
        capture();
        return;
      }
      case "select":
        if (action.what === "cable") actions.selectCable(action.id);
        else actions.selectRecord(action.what, action.id);
        return;
      case "route-point":
        actions.addRoutePoint?.(p);
        return;
      case "trace-point":
        actions.addTracePoint?.(action.shape, p);
        return;
      case "place-junction":
        actions.placeJunction?.(p);
        return;
      case "place-rack":
        actions.placeRack?.(p);
        return;
      case "pick":
        gesture.current = { kind: "pick", startScreen: local, start: p, area: null, mode: "window", shift: event.shiftKey };
        capture();
        return;
      case "crop":
        gesture.current = { kind: "crop", start: p };
        capture();
        return;
      case "two-point": {
        const next = pressCalibrationPoint(twoPointDraft(current, action.tool), p);
        actions.setTwoPointDraft?.(action.tool, { pointA: next.pointA!, pointB: next.pointB });
        setGestureView((g) => (g.preview ? { ...g, preview: null } : g));
        return;
      }
      case "align-pick":
        actions.alignPick?.(p);
        return;
    }
  };

  /** The full point list a vertex drag edits (a cable's: its pins and inner points). */
  function vertexPoints(target: VertexDrag["target"], id: string): Point[] | null {
    const c = latest.current.controller;
    if (target === "cable") {
      const cable = latest.current.cables.find((entry) => entry.id === id);
      const from = cable && latest.current.cableEnds.get(cable.fromDeviceId ?? "");
      const to = cable && latest.current.cableEnds.get(cable.toDeviceId ?? "");
      const d = latest.current.drawing;
      return cable && from && to && d ? cablePolyline(cable, from, to, d) : null;
    }
    const item = c?.byKey.get(`${target}:${id}`);
    return item && !isRect(item.geometry) ? item.geometry.points.map((p) => ({ ...p })) : null;
  }

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    const current = latest.current;
    if (!current.drawing) return;
    const local = localOf(event);
    const p = drawingPoint(local);
    if (setReadout.current && current.controller) setReadout.current(readoutText(p, drawingMmPerUnit(current.drawing)));
    if (event.pointerType === "touch" && fingers.current.points.has(event.pointerId)) fingers.current.points.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (current.tool === "dimension" && current.controller && !gesture.current) {
      const cursor = snapShown(p);
      if (dimension) setDimension({ ...dimension, cursor });
    }
    if (current.tool === "calibrate" || current.tool === "measure") {
      const preview = moveCalibrationPointer(twoPointDraft(current, current.tool), p).previewPoint;
      if (preview) setGestureView((g) => ({ ...g, preview }));
    }
    const running = gesture.current;
    if (!running) return;
    if (running.kind === "pinch") {
      const pinch = fingers.current.pinch;
      if (!pinch) return;
      const a = fingers.current.points.get(pinch.ids[0]);
      const b = fingers.current.points.get(pinch.ids[1]);
      if (!a || !b) return;
      const box = root.current!.getBoundingClientRect();
      stepView(pinchView(pinch.startView, pinch.start, [a, b], { x: box.left, y: box.top }, limits.current.min, PLAN_MAX_ZOOM));
      return;
    }
    const step = stepGesture(running, { p, screen: local, alt: event.altKey }, moveDeps());
    gesture.current = step.gesture;
    const effect = step.effect;
    const c = current.controller;
    switch (effect.kind) {
      case "none":
        return;
      case "group":
        if (c && groupStart.current && running.kind === "group") c.moveFrom(groupStart.current.entries, effect.dx, effect.dy, running.gestureId);
        scheduler.step();
        return;
      case "rotate": {
        if (!c || running.kind !== "rotate") return;
        const item = c.byKey.get(running.key);
        if (item && isRect(item.geometry)) c.setGeometry(running.key, { ...item.geometry, rotation: effect.angle }, running.gestureId);
        setGestureView((g) => ({ ...g, rotating: effect.angle }));
        return;
      }
      case "pan":
        stepView(effect.view);
        return;
      case "area":
        setGestureView((g) => ({ ...g, area: { rect: effect.rect, mode: effect.mode } }));
        return;
      case "pin":
        if (running.kind === "pin") actions.movePin(running.deviceId, running.signalType, effect.p);
        return;
      case "resize":
        if (running.kind === "resize") actions.resizeDevice(running.deviceId, effect.width, effect.height, effect.unit);
        return;
      case "vertex":
        if (running.kind === "vertex") setGestureView((g) => ({ ...g, vertexDrag: { target: running.target, id: running.id, points: effect.points } }));
        return;
      case "device":
        if (running.kind === "device") actions.moveDevice(running.deviceId, effect.x, effect.y);
        scheduler.step();
        return;
      case "rack":
        if (running.kind === "rack") actions.moveRack(running.rackId, effect.centre, running.gestureId);
        scheduler.step();
        return;
      case "crop":
        actions.setCropDraft?.(effect.rect);
        return;
    }
  };

  const endGesture = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (event.pointerType === "touch") {
      fingers.current.points.delete(event.pointerId);
      if (gesture.current?.kind === "pinch") {
        fingers.current.pinch = null;
        gesture.current = null;
        applyNow(viewRef.current);
        return;
      }
    }
    const running = gesture.current;
    gesture.current = null;
    groupStart.current = null;
    const current = latest.current;
    if (running?.kind === "vertex" && running.moved) {
      if (running.target === "cable") actions.setCableRoute(running.id, running.points);
      else actions.setShapePoints(running.target, running.id, running.points);
    }
    if (running?.kind === "pick" && current.drawing) {
      // Plan items first, then the render client: texts, then the vector entities (it answers
      // through the entity callbacks).
      if (running.area) {
        const rect = { minX: running.area.x1, minY: running.area.y1, maxX: running.area.x2, maxY: running.area.y2 };
        current.controller?.areaSelect(rect, running.mode, running.shift);
        layer.selectArea(running.area, running.mode, running.shift);
      } else {
        layer.pick(drawingPoint(localOf(event)), viewRef.current.scale, running.shift);
      }
    }
    if (running?.kind === "pan") applyNow(viewRef.current);
    setGestureView({ guides: NO_GUIDES, vertexDrag: null, rotating: null, area: null, preview: null, panning: false });
  };

  const onDoubleClick = (event: ReactMouseEvent<SVGSVGElement>) => {
    const current = latest.current;
    if (!current.drawing || !current.canEdit) return;
    const p = drawingPoint(localOf(event));
    // A press on a vertex handle captures the pointer on the SVG, which then receives the double
    // click itself: the handle is the one under the pointer.
    const element = nearestRole(event.target, svg.current) ?? nearestRole(document.elementFromPoint?.(event.clientX, event.clientY) ?? null, svg.current);
    const target = targetOf(element, null);
    const data = target.data;
    const index = Number(data.index);
    const edit = (kind: "zone" | "floor" | "route" | "cable", id: string, points: Point[] | null, closed: boolean, onVertex: boolean) => {
      if (!points) return;
      const next = onVertex ? removeVertex(points, index, closed) : insertVertex(points, p, closed);
      if (!next) return;
      if (kind === "cable") current.actions.setCableRoute(id, next);
      else current.actions.setShapePoints(kind, id, next);
    };
    const c = current.controller;
    const shapePoints = (kind: "zone" | "floor" | "route", id: string) => {
      const item = c?.byKey.get(`${kind}:${id}`);
      return item && !isRect(item.geometry) ? item.geometry.points : null;
    };
    if (current.tool === "zone-trace" && data.zoneId && data.zoneId === current.selection.editingZoneId) {
      edit("zone", data.zoneId, shapePoints("zone", data.zoneId), true, target.role === "layout-zone-vertex-handle");
    } else if (current.tool === "floor-trace" && data.floorId && data.floorId === current.selection.editingFloorId) {
      edit("floor", data.floorId, shapePoints("floor", data.floorId), true, target.role === "layout-floor-vertex-handle");
    } else if (current.tool === "shared-route" && data.routeId) {
      edit("route", data.routeId, shapePoints("route", data.routeId), false, target.role === "shared-route-vertex-handle");
    } else if (current.tool === "route" && data.cableId) {
      edit("cable", data.cableId, vertexPoints("cable", data.cableId), false, target.role === "layout-route-vertex-handle");
    }
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    const current = latest.current;
    const id = droppedDevice([...event.dataTransfer.types], (type) => event.dataTransfer.getData(type), (entry) => current.cableEnds.has(entry), PLAN_DEVICE_DRAG_TYPE);
    if (id === null || !current.drawing || !current.canEdit) return;
    event.preventDefault();
    current.actions.placeDevice(id, drawingPoint(localOf(event)));
  };

  // Guides belong to the snap that made them: a new tool starts without.
  const [guidesTool, setGuidesTool] = useState(tool);
  if (guidesTool !== tool) {
    setGuidesTool(tool);
    setGestureView((g) => (g.guides.length > 0 ? { ...g, guides: NO_GUIDES } : g));
  }

  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (event.key === "Alt") setAltHeld(true);
      if (event.key === "Escape") setDimension(null);
    };
    const up = (event: KeyboardEvent) => {
      if (event.key === "Alt") setAltHeld(false);
    };
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, []);

  // ---- Raster and readiness -------------------------------------------------------------------
  const raster = usePlanRaster(drawing, printing, props.loadRaster);
  const readiness = useRef(new RasterReadiness());
  const waitGeometry = useRef(layer.waitForGeometry);
  waitGeometry.current = layer.waitForGeometry;
  useEffect(() => readiness.current.update(drawing, raster), [drawing, raster]);
  useImperativeHandle(
    handle,
    () => ({
      waitForPrintReady: () => Promise.all([waitGeometry.current(), readiness.current.wait()]).then(() => undefined),
    }),
    [],
  );

  // ---- Drawing ------------------------------------------------------------------------------
  // Stable inputs, so the overlays redraw only when what they show changes.
  const visibleRect = useMemo(() => visibleDrawingRect(view, size.width, size.height, frame), [view, size.width, size.height, frame]);
  const layerView = layer.setView;
  useEffect(() => {
    if (size.width >= 2 && size.height >= 2) layerView(visibleRect, view.scale);
  }, [layerView, visibleRect, view.scale, size.width, size.height]);
  // Texts and overlays outside the region around the view are not mounted (all when printing).
  const cullKeep = useRef<ContentRect | null>(null);
  const cull = useMemo(() => {
    if (printing || size.width < 2 || size.height < 2) return null;
    cullKeep.current = cullRect(cullKeep.current, visibleRect);
    return cullKeep.current;
  }, [printing, visibleRect, size.width, size.height]);
  const conversion = useDwgConversion(drawing);
  const overlayDrafts = useMemo<PlanDrafts>(
    () => ({ ...EMPTY_DRAFTS, ...props.drafts, area: gestureView.area, dimension, preview: gestureView.preview }),
    [props.drafts, gestureView.area, gestureView.preview, dimension],
  );
  if (!drawing) {
    return (
      <div className="plan-canvas plan-canvas-empty" data-floor-plan-canvas="">
        <p>{translate("Seleziona o importa un disegno dalla colonna a sinistra.")}</p>
      </div>
    );
  }
  const u = 1 / view.scale;
  const centre = { x: drawing.width / 2, y: drawing.height / 2 };
  const visible = visibleRect;
  const hint = toolHint(tool, {
    sharedRouteDraft: props.drafts?.sharedRoute ? { auto: props.sharedRouteAuto === true, points: props.drafts.sharedRoute.length } : null,
    traceDraft: tool === "zone-trace" ? Boolean(props.drafts?.zone) : Boolean(props.drafts?.floor),
    dimensionPoints: dimension ? (dimension.b ? 2 : 1) : 0,
  });
  const drafts = overlayDrafts;
  const crop = drawing.crop;
  const showMinimap = props.showNavigator === true && size.width >= 480 && !printing;
  const clipId = `plan-crop-${drawing.id}`;
  return (
    <div
      ref={root}
      className="plan-canvas"
      data-floor-plan-canvas=""
      style={{ cursor: planCursor(tool, false, altHeld) }}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes(PLAN_DEVICE_DRAG_TYPE)) event.preventDefault();
      }}
      onDrop={onDrop}
    >
      <div ref={stage} className="plan-stage">
        <svg
          ref={svg}
          className="plan-svg"
          width="100%"
          height="100%"
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endGesture}
          onPointerCancel={endGesture}
          onDoubleClick={onDoubleClick}
          onMouseDown={(event) => {
            // No autoscroll: the middle button pans the plan.
            if (event.button === 1) event.preventDefault();
          }}
          style={{ touchAction: "none" }}
          // Printed, its overlays are drawn by their attributes alone: the capture clones them as markup.
          data-pdf-plain-svg={printing ? "" : undefined}
        >
          <defs>
            {crop && (
              <clipPath id={clipId}>
                <rect x={crop.minX} y={crop.minY} width={crop.maxX - crop.minX} height={crop.maxY - crop.minY} />
              </clipPath>
            )}
          </defs>
          <g ref={content} transform={transformOf(view)} className={printing ? undefined : "plan-content-screen"} data-testid="plan-content">
            <g transform={drawing.rotation ? `rotate(${drawing.rotation} ${centre.x} ${centre.y})` : undefined} opacity={drawing.opacity ?? 1}>
              <RasterLayer drawing={drawing} href={raster.status === "ready" ? raster.href : null} clipId={crop ? clipId : null} u={u} />
              {layer.element}
              <g clipPath={crop ? `url(#${clipId})` : undefined}>
                <TextEntities drawing={drawing} entities={entities} texts={textIndices} deleted={deleted} selected={props.selectedEntities ?? NO_ENTITIES} defaultColor={defaultStroke} cull={cull} />
              </g>
              {controller && (
                <PlanOverlays
                  drawing={drawing}
                  controller={controller}
                  tool={tool}
                  u={u}
                  printing={printing}
                  selection={props.selection}
                  cables={props.cables}
                  cableEnds={props.cableEnds}
                  sameFloor={props.sameFloor}
                  shownRoutes={props.shownRoutes}
                  typography={props.typography}
                  signalTypes={props.signalTypes}
                  colors={props.colors}
                  deviceDrawingTextScale={props.deviceDrawingTextScale ?? 1}
                  printStrokeColor={props.printStrokeColor ?? null}
                  visible={visible}
                  cull={cull}
                  vertexDrag={gestureView.vertexDrag}
                  guides={gestureView.guides}
                  rotatingAngle={gestureView.rotating}
                  drafts={drafts}
                  ghosts={props.ghosts ?? null}
                  pickMarkers={props.pickMarkers ?? NO_MARKERS}
                />
              )}
            </g>
          </g>
          {gestureView.panning && (
            // The pan's cursor on a cover of its own: the cursor is inherited, and a change on the
            // canvas would restyle every text and overlay of the plan.
            <rect x="-100%" y="-100%" width="300%" height="300%" fill="transparent" style={{ cursor: planCursor(tool, true, altHeld) }} data-testid="plan-pan-cover" />
          )}
        </svg>
      </div>
      <PlanStates drawing={drawing} raster={raster.status} geometry={layer.geometry} failure={layer.failure} conversion={conversion} onRequestCloudSave={props.onRequestCloudSave} />
      {!printing && <StatusLine scale={view.scale} hint={hint} register={controller ? registerReadout : null} />}
      {!printing && (
        <div className="plan-zoom">
          {showMinimap && (
            <PlanMinimap
              drawing={drawing}
              view={visible}
              devices={controller?.items.filter((item) => item.kind === "device") ?? []}
              onNavigate={(point) => {
                const turned = drawingToTurned(point, drawing);
                applyNow(centreOn(viewRef.current, turned, size.width, size.height));
              }}
            />
          )}
          <div className="plan-zoom-buttons">
            <button type="button" title={translate("Riduci zoom")} onClick={() => zoomBy(1 / 1.2)}>
              −
            </button>
            <span data-testid="plan-zoom-buttons-text">{zoomText(view.scale)}</span>
            <button type="button" title={translate("Aumenta zoom")} onClick={() => zoomBy(1.2)}>
              +
            </button>
            <button type="button" title={translate("Adatta contenuto — inquadra l'area di lavoro principale del disegno")} onClick={fitContent}>
              ⛶
            </button>
            <button type="button" title={translate("Adatta tutto — inquadra l'intero disegno, inclusa eventuale geometria lontana dal contenuto principale")} onClick={fitAll}>
              {translate("Tutto")}
            </button>
            {props.cornerTools}
          </div>
        </div>
      )}
    </div>
  );
});

const RasterLayer = memo(function RasterLayer({ drawing, href, clipId, u }: { drawing: Drawing; href: string | null; clipId: string | null; u: number }) {
  const crop = drawing.crop;
  const rotation = String(drawing.rotation ?? 0);
  const clipJson = crop ? JSON.stringify({ x: crop.minX, y: crop.minY, w: crop.maxX - crop.minX, h: crop.maxY - crop.minY, regionW: drawing.width, regionH: drawing.height }) : undefined;
  return (
    <g pointerEvents="none">
      {href && crop && <image href={href} x={0} y={0} width={drawing.width} height={drawing.height} opacity={0.25} preserveAspectRatio="none" />}
      {href && (
        <image
          href={href}
          x={0}
          y={0}
          width={drawing.width}
          height={drawing.height}
          preserveAspectRatio="none"
          clipPath={clipId ? `url(#${clipId})` : undefined}
          data-pdf-raster-image=""
          data-pdf-raster-rotation={rotation}
          data-pdf-raster-clip={clipJson}
        />
      )}
      {crop && <rect x={crop.minX} y={crop.minY} width={crop.maxX - crop.minX} height={crop.maxY - crop.minY} fill="none" stroke="#3b82f6" strokeWidth={1.5 * u} strokeDasharray={`${6 * u} ${4 * u}`} data-testid="plan-crop-outline" />}
    </g>
  );
});

/** What the canvas says over the drawing: the DWG conversion, files not available offline, the worker's failure. */
export function PlanStates({
  drawing,
  raster,
  geometry,
  failure,
  conversion,
  onRequestCloudSave,
}: {
  drawing: Drawing;
  raster: string;
  geometry: GeometryFileState["status"];
  failure: string | null;
  conversion: DwgConversionState;
  onRequestCloudSave?: () => void;
}) {
  const dwgWithoutSource = drawing.sourceType === "dwg" && !drawing.sourceFileId && drawing.vectorEntities.length === 0 && !drawing.geometryFileId;
  const notice = drawing.sourceType === "dwg" && drawing.sourceFileId ? dwgConversionNotice(conversion) : null;
  return (
    <>
      {notice && (
        <div className="plan-state plan-state-dwg" data-testid="plan-dwg-conversion" style={{ color: notice.color }}>
          {notice.text}
        </div>
      )}
      {dwgWithoutSource && (
        <div className="plan-state plan-state-info" data-testid="plan-dwg-state">
          <p>{translate("Per convertire un file DWG, salva prima il progetto nel cloud.")}</p>
          {onRequestCloudSave && (
            <button type="button" onClick={onRequestCloudSave}>
              {translate("☁ Salva nel cloud")}
            </button>
          )}
        </div>
      )}
      {raster === "unavailable" && (
        <div className="plan-state plan-state-amber" data-testid="plan-raster-offline">
          {translate("Immagine non disponibile offline")}
        </div>
      )}
      {geometry === "unavailable" && (
        <div className="plan-state plan-state-amber plan-state-second" data-testid="plan-geometry-offline">
          {translate("Geometria non disponibile offline")}
        </div>
      )}
      {failure && (
        <div className="plan-state plan-state-amber plan-state-failure" data-testid="plan-geometry-failure">
          {failure}
        </div>
      )}
    </>
  );
}

const PlanMinimap = memo(function PlanMinimap({ drawing, view, devices, onNavigate }: { drawing: Drawing; view: ContentRect; devices: readonly { geometry: unknown }[]; onNavigate(point: ScreenPoint): void }) {
  const emphasis = useMemo(
    () =>
      devices.flatMap((item) => {
        const g = item.geometry as { x: number; y: number; width: number; height: number } | null;
        return g && typeof g.x === "number" ? [{ x1: g.x, y1: g.y, x2: g.x + g.width, y2: g.y + g.height }] : [];
      }),
    [devices],
  );
  const content = useMemo(() => [{ x1: 0, y1: 0, x2: drawing.width, y2: drawing.height }, ...emphasis], [drawing.width, drawing.height, emphasis]);
  return <Minimap content={content} view={view} emphasis={emphasis} onNavigate={onNavigate} />;
});
