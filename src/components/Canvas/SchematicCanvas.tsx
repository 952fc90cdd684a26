// The system schematic canvas: the devices of the zone filter with their ports and cables, on which
// the user places devices from the library, moves, selects and deletes them and draws cables from
// port to port. Everything it changes goes through the project's actions; it keeps view state
// only. A gesture is one undo step: a dragged block follows the pointer on the canvas and its move
// is dispatched once, on release.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type DragEvent as ReactDragEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import { translate, translatePlural } from "../../i18n";
import { getDeviceType, getEffectiveDeviceTypeCached, type EffectiveDeviceType } from "../../library/deviceLibrary";
import { effectivePortSide, nearestSideOffset, portLinkPath, portWorldPosition, resizeFromPoint, rotateSide } from "../../library/portGeometry";
import type { Device, Point, PrintArea } from "../../model/records";
import { pageLocalStorage } from "../../platform/pageValues";
import { presentProjectState, useProject } from "../../provider/ProjectProvider";
import { useTheme } from "../../providers/ThemeProvider";
import { deviceTypeOfDevice } from "../../router/cableLayout";
import { pointOnPath } from "../../router/cableLayoutCore";
import type { CableRoute } from "../../router/types";
import { cableDecision, canStartCable, decisionMessage, hoverValidity, type PortEnd } from "../../schematic/connect";
import { blockRect, distributeOverlapping, marqueeSelection, pickBoundary, segmentBounds } from "../../schematic/gestures";
import {
  allZoneKeys,
  attenuatedDevices,
  cableAttenuated,
  cablesInView,
  centredAt,
  devicesInView,
  dropZone,
  filterShowingPlaced,
  printAreaViewFilter,
  type Attenuation,
  type PlacedDevice,
} from "../../schematic/view";
import { resizeArea, moveArea, sameArea, devicesInArea, type AreaHandle, type AreaRect } from "../../schematic/printAreas";
import { ALL_LAYERS, applySavedView, layerClasses, LAYER_KEYS, newSavedViewId, savedViews, type Layers, type SavedView } from "../../schematic/savedViews";
import { dimmedDeviceIds, facetOptions, facetValuesByDevice, matchesFilters, NO_FILTERS, activeFacetCount, type FacetSelection } from "../../schematic/visualFilters";
import { canvasBackground, type ColorContext } from "../../symbols/colors";
import { usePhysicalCableTypes, useRacks, useVlans, useZones } from "../../stores/hooks";
import { branchKey } from "../../utils/cableSegments";
import { connectionEndpoints } from "../../utils/endpoints";
import { resolveZoneKey, zoneRows } from "../../utils/zones";
import { Minimap } from "../CanvasKit/Minimap";
import {
  centreOn,
  detailFlags,
  fitView,
  isTouch,
  levelOfDetail,
  MAX_SCALE,
  MIN_SCALE,
  pinchView,
  pressOnBackground,
  renderBounds,
  viewBounds,
  wheelZoomFactor,
  zoomAt,
  type ContentRect,
  type LevelOfDetail,
  type View,
} from "../CanvasKit/navigation";
import { useConfirm, useNotice } from "../ConfirmProvider";
import { useLibraryVersion, usePortTypes } from "../useLibrary";
import { PHONE_QUERY, useMediaQuery } from "../useMediaQuery";
import { cullScene } from "./culling";
import { GuestZoneContainers } from "./GuestZoneContainers";
import { Legend } from "./Legend";
import { CableView, DeviceView } from "./SchematicItems";
import { ShownRoutes, type DragBase } from "./shownRoutes";
import { useCableLayoutSession } from "./useCableLayout";
import { useSelectionRemoval } from "./useSelectionRemoval";
import { SchematicCommandRail } from "../SchematicCommandRail/SchematicCommandRail";
import { PrintAreaDevicesPanel } from "./PrintAreaDevicesPanel";
import { PrintAreaOverlay } from "./PrintAreaOverlay";
import { SchematicViewRail } from "./SchematicViewRail";
import { FiltersActiveBadge, ViewToolsPanel, type Quality } from "./ViewToolsPanel";
import "./canvas.css";

export const DEVICE_TYPE_MIME = "application/x-device-type";
export const PROJECT_DEVICE_MIME = "application/x-project-device-id";
const MINIMAP_KEY = "zunta-minimap-hidden";
const QUALITY_KEY = "zunta-render-quality";
const NOTICE_MS = 2200;
const CLICK_CONNECT_REACH = 14;

function readQuality(): Quality {
  const stored = pageLocalStorage()?.getItem(QUALITY_KEY);
  return stored === "full" || stored === "performance" ? stored : "auto";
}

function readMinimapHidden(): boolean {
  try {
    return pageLocalStorage()?.getItem(MINIMAP_KEY) === "1";
  } catch {
    return false;
  }
}

/** The level of detail, with its hysteresis over the previous level. */
class LevelTracker {
  private level: LevelOfDetail | null = null;
  private last: string | null = null;
  next(scale: number, quality: Quality, count: number): LevelOfDetail {
    const key = `${scale}|${quality}|${count}`;
    if (key !== this.last || this.level === null) {
      this.level = levelOfDetail(scale, this.level, quality, count);
      this.last = key;
    }
    return this.level;
  }
}

interface DraftCable {
  from: PortEnd;
  side: string;
  start: Point;
  point: Point;
  hover: (PortEnd & { side: string; valid: "valid" | "invalid" }) | null;
}

interface Moving {
  positions: ReadonlyMap<string, Point>;
  base: DragBase;
}

type Gesture =
  | { kind: "pan"; pointerId: number; start: Point; view: View; clearOnTap: boolean; moved: boolean }
  | { kind: "pinch"; start: View; points: [Point, Point]; ids: [number, number] }
  | { kind: "device"; pointerId: number; id: string; grab: Point; start: Point; zone: string | null; finger: boolean; moved: boolean; client: Point; base: DragBase }
  | { kind: "group"; pointerId: number; anchor: string; ids: string[]; starts: Map<string, Point & { zone: string | null }>; from: Point; client: Point; finger: boolean; moved: boolean; base: DragBase }
  | { kind: "marquee"; pointerId: number; start: Point }
  | { kind: "cable"; pointerId: number }
  | { kind: "vertex"; pointerId: number; connectionId: string; index: number; points: Point[]; zone: string | null }
  | { kind: "resize"; pointerId: number; id: string; axis: "width" | "height" | "both" }
  | { kind: "port"; pointerId: number; id: string; portId: string }
  | { kind: "area"; pointerId: number; start: Point }
  | { kind: "areaEdit"; pointerId: number; id: string; handle: AreaHandle | "move"; start: Point; rect: AreaRect };

/** A print area drawn on the canvas: armed, being drawn, then named. */
type AreaDraft = { step: "armed" } | { step: "drawing"; start: Point; end: Point } | { step: "naming"; rect: { x: number; y: number; width: number; height: number }; name: string };

/** The active print-area view: its area and the zone filter it set (another filter leaves it). */
interface AreaView {
  id: string;
  filter: readonly string[];
  before: readonly string[] | null;
}

const AREA_MIN = 4;
const NO_VIEWS: readonly SavedView[] = [];
const SAVED_MIN_SCALE = 0.3;
const SAVED_MAX_SCALE = 2.5;

/** The zone whose own route a cable shows in this view (a one-zone view with an entry for it), else null. */
function routeZone(connection: { manualPointsByZone?: unknown }, filter: readonly string[] | null): string | null {
  const byZone = connection.manualPointsByZone;
  if (filter === null || filter.length !== 1 || typeof byZone !== "object" || byZone === null) return null;
  return Object.hasOwn(byZone, filter[0]!) ? filter[0]! : null;
}

const sameKeys = (a: readonly string[] | null, b: readonly string[] | null) => a === b || (a !== null && b !== null && a.length === b.length && a.every((key, i) => key === b[i]));

const roleOf = (target: EventTarget | null): Element | null => (target instanceof Element ? target.closest("[data-role]") : null);

const typeBox = (type: EffectiveDeviceType) => ({ width: type.width ?? 80, height: type.height ?? 60 });

function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || (element as HTMLElement).isContentEditable;
}

export interface SchematicCanvasProps {
  projectId: string | null;
  /** Any change frames the current selection once the canvas exists; then `onFocusSelectionDone`. */
  focusSelectionSignal?: number | null;
  onFocusSelectionDone?: () => void;
  /** On phones: opens the selected device or cable in the field view ("Scheda ›"). */
  onOpenInField?: () => void;
}

export function SchematicCanvas({ projectId, focusSelectionSignal = null, onFocusSelectionDone, onOpenInField }: SchematicCanvasProps) {
  const project = useProject();
  const zones = useZones();
  const physicalTypes = usePhysicalCableTypes();
  const signalTypes = usePortTypes();
  const libraryVersion = useLibraryVersion();
  const { theme } = useTheme();
  const confirm = useConfirm();
  const notice = useNotice();
  const phone = useMediaQuery(PHONE_QUERY);

  const host = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const [view, setView] = useState<View>({ x: 0, y: 0, scale: 1 });
  const [moving, setMoving] = useState<Moving | null>(null);
  const [draft, setDraft] = useState<DraftCable | null>(null);
  const [marquee, setMarquee] = useState<{ start: Point; end: Point } | null>(null);
  const [armed, setArmed] = useState<(PortEnd & { side: string }) | null>(null);
  const [vertexEdit, setVertexEdit] = useState<{ connectionId: string; points: Point[] } | null>(null);
  const [noticeText, setNoticeText] = useState<{ text: string; at: number } | null>(null);
  const [minimapHidden, setMinimapHidden] = useState(readMinimapHidden);
  const [quality, setQuality] = useState<Quality>(readQuality);
  const [areaDraft, setAreaDraft] = useState<AreaDraft | null>(null);
  const [areaView, setAreaView] = useState<AreaView | null>(null);
  const [areasOpen, setAreasOpen] = useState(false);
  // What the view panel sets: dimmed categories, presentation filters and layers (screen only).
  const [dimmedCategories, setDimmedCategories] = useState<readonly string[]>([]);
  const [filters, setFilters] = useState<FacetSelection>(NO_FILTERS);
  const [layers, setLayers] = useState<Layers>(ALL_LAYERS);
  const [selectedAreaId, setSelectedAreaId] = useState<string | null>(null);
  const [areaEdit, setAreaEdit] = useState<{ id: string; rect: AreaRect } | null>(null);
  const racks = useRacks();
  const vlans = useVlans();
  const savedList = useSyncExternalStore(
    savedViews.subscribe,
    () => (projectId ? savedViews.list(projectId) : NO_VIEWS),
    () => NO_VIEWS,
  );
  const [lodTracker] = useState(() => new LevelTracker());
  const [shownRoutes] = useState(() => new ShownRoutes());

  // Sizes, the quality setting shared across windows.
  useLayoutEffect(() => {
    const element = host.current;
    if (!element) return undefined;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === QUALITY_KEY) setQuality(readQuality());
      if (event.key === MINIMAP_KEY) setMinimapHidden(readMinimapHidden());
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, []);
  useEffect(() => {
    if (!noticeText) return undefined;
    const timer = window.setTimeout(() => setNoticeText(null), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [noticeText]);
  const say = useCallback((text: string | null) => {
    if (text) setNoticeText({ text, at: Date.now() });
  }, []);

  // What is in view.
  const filter = project.zoneFilter;
  const printAreas: readonly PrintArea[] = project.captureWindows;
  const activeArea = areaView ? (printAreas.find((area) => area.id === areaView.id) ?? null) : null;
  const areaDevices = useMemo(() => (activeArea && Array.isArray(activeArea.deviceIds) ? new Set(activeArea.deviceIds as string[]) : null), [activeArea]);
  const inView = useMemo(() => devicesInView(project.devices, filter, zones, areaDevices), [project.devices, filter, zones, areaDevices]);
  const shown: PlacedDevice[] = useMemo(() => {
    if (!moving) return inView;
    return inView.map((entry) => {
      const at = moving.positions.get(entry.device.id);
      return at ? { ...entry, placed: { ...entry.placed, x: at.x, y: at.y } } : entry;
    });
  }, [inView, moving]);
  const routerDevices = useMemo(() => shown.map((entry) => entry.placed), [shown]);
  const cables = useMemo(() => cablesInView(inView, project.connections, filter, project.hiddenCableTypes), [inView, project.connections, filter, project.hiddenCableTypes]);
  // The library changing changes the resolved types: a new resolver then makes the layout start over.
  const resolver = useMemo(() => (libraryVersion >= 0 ? (device: Device) => deviceTypeOfDevice(device) : deviceTypeOfDevice), [libraryVersion]);
  const [layout, layoutSession] = useCableLayoutSession(moving ? null : routerDevices, cables, resolver);
  const routes = shownRoutes.routes(layout, moving?.base ?? null, routerDevices, cables, resolver, layoutSession.dragRoutes);

  const typeOf = useCallback((device: Device) => getEffectiveDeviceTypeCached(device), []);
  const byId = useMemo(() => new Map(shown.map((entry) => [entry.device.id, entry])), [shown]);

  const occupied = useMemo(() => {
    const ports = new Map<string, string[]>();
    for (const connection of project.connections) {
      for (const end of connectionEndpoints(connection)) {
        if (end.deviceId === null || end.portId === null) continue;
        const list = ports.get(end.deviceId);
        if (list) list.push(end.portId);
        else ports.set(end.deviceId, [end.portId]);
      }
    }
    return new Map([...ports].map(([id, list]) => [id, [...new Set(list)].join("\n")]));
  }, [project.connections]);

  const selectedId = project.selection?.kind === "device" ? project.selection.id : null;
  const selectedCableId = project.selection?.kind === "connection" ? project.selection.id : null;
  const multi = useMemo(() => new Set(project.selectedDeviceIds), [project.selectedDeviceIds]);
  const interacting = moving !== null || draft !== null || vertexEdit !== null || areaDraft?.step === "drawing";
  // Faded devices: never the selected ones or those the current action involves.
  const involvedKey = [selectedId ?? "", ...project.selectedDeviceIds, ...(moving ? moving.base.moved : []), ...(draft ? [draft.from.deviceId, draft.hover?.deviceId ?? ""] : [])].join("\n");
  const facetValues = useMemo(
    () =>
      facetValuesByDevice({
        devices: project.devices,
        issues: project.issues,
        networkInterfaces: project.networkInterfaces,
        subnets: project.subnets,
        manufacturerOf: (device) => getEffectiveDeviceTypeCached(device).manufacturer,
      }),
    [project.devices, project.issues, project.networkInterfaces, project.subnets],
  );
  const attenuation = useMemo<Attenuation>(
    () => ({
      dimmedCategories: new Set(dimmedCategories),
      highlighted: activeFacetCount(filters) > 0 ? (device: Device) => matchesFilters(facetValues.get(device.id), filters) : null,
    }),
    [dimmedCategories, filters, facetValues],
  );
  const attenuated = useMemo(
    () => attenuatedDevices(inView, (device) => getEffectiveDeviceTypeCached(device).category, attenuation, new Set(involvedKey.split("\n"))),
    [inView, attenuation, involvedKey],
  );
  const latest = useRef({ project, view, size, shown, byId, routes, armed, draft, filter, zones, attenuated, areaDraft, areaView, activeArea });
  useLayoutEffect(() => {
    latest.current = { project, view, size, shown, byId, routes, armed, draft, filter, zones, attenuated, areaDraft, areaView, activeArea };
  });
  const level = lodTracker.next(view.scale, quality, shown.length);
  const detail = detailFlags(level, interacting);
  const colors: ColorContext = useMemo(() => ({ medium: "screen", theme: theme === "dark" ? "dark" : "light" }), [theme]);
  const background = canvasBackground(colors);
  const labelScale = typeof project.titleBlock?.schematicLabelScale === "number" ? project.titleBlock.schematicLabelScale : 1;
  const cableTextScale = typeof project.titleBlock?.cableTextScale === "number" ? project.titleBlock.cableTextScale : 1;
  const physicalLabel = useCallback(
    (id: string | null) => physicalTypes.find((type) => type.id === id)?.label ?? (id ? translate("Tipo cavo sconosciuto ({0})", [id]) : translate("Non impostato")),
    [physicalTypes],
  );
  const deviceDetail = useMemo(() => ({ portDots: detail.portDots, portLabels: detail.portLabels, portGroupCaptions: detail.portGroupCaptions }), [detail.portDots, detail.portLabels, detail.portGroupCaptions]);

  // Culling of large drawings.
  const bounds = renderBounds(view, size.width, size.height);
  const sizeOfEntry = useCallback((entry: PlacedDevice) => typeBox(typeOf(entry.placed)), [typeOf]);
  const rectOf = useCallback((entry: PlacedDevice) => blockRect({ ...entry.placed, ...typeBox(typeOf(entry.placed)) }), [typeOf]);
  const keepDevices = new Set<string>([...(selectedId ? [selectedId] : []), ...(moving ? moving.base.moved : []), ...(draft ? [draft.from.deviceId, ...(draft.hover ? [draft.hover.deviceId] : [])] : [])]);
  const keepCables = new Set<string>([...(selectedCableId ? [selectedCableId] : []), ...(vertexEdit ? [vertexEdit.connectionId] : [])]);
  const boundaryDraft = project.boundaryDraft as { connectionId?: string; branchId?: string | null; fraction?: number } | null;
  if (boundaryDraft?.connectionId) keepCables.add(boundaryDraft.connectionId);
  const culled = cullScene({ devices: shown, routes, bounds: bounds.rect, deviceRect: rectOf, deviceId: (entry) => entry.device.id, keepDevices, keepCables });

  // Pointer position in content units.
  const toContent = useCallback((clientX: number, clientY: number): Point => {
    const box = host.current?.getBoundingClientRect();
    const { view: v } = latest.current;
    return { x: (clientX - (box?.left ?? 0) - v.x) / v.scale, y: (clientY - (box?.top ?? 0) - v.y) / v.scale };
  }, []);

  const applyView = useCallback((next: View) => {
    latest.current.view = next;
    setView(next);
  }, []);

  // Wheel zoom about the pointer.
  useEffect(() => {
    const element = host.current;
    if (!element) return undefined;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const factor = wheelZoomFactor(event.deltaY, event.deltaMode, event.ctrlKey);
      if (factor === 1) return;
      const box = element.getBoundingClientRect();
      const v = latest.current.view;
      applyView(zoomAt(v, event.clientX - box.left, event.clientY - box.top, v.scale * factor));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [applyView]);

  // Framing.
  const contentRect = useCallback((): ContentRect | null => {
    const { shown: entries, routes: drawn } = latest.current;
    let rect: ContentRect | null = null;
    const add = (r: ContentRect) => {
      rect = rect ? { x1: Math.min(rect.x1, r.x1), y1: Math.min(rect.y1, r.y1), x2: Math.max(rect.x2, r.x2), y2: Math.max(rect.y2, r.y2) } : r;
    };
    for (const entry of entries) add(blockRect({ ...entry.placed, ...typeBox(typeOf(entry.placed)) }));
    for (const route of drawn) for (const p of route.points) add({ x1: p.x, y1: p.y, x2: p.x, y2: p.y });
    return rect;
  }, [typeOf]);
  const fit = useCallback(() => {
    const { size: s } = latest.current;
    const rect = contentRect();
    applyView(rect ? fitView(rect, s.width, s.height) : { scale: 1, x: s.width / 2, y: s.height / 2 });
  }, [applyView, contentRect]);
  const fitSelection = useCallback(() => {
    const { project: p, size: s, byId: index, routes: drawn } = latest.current;
    const ids = p.selectedDeviceIds.length >= 2 ? p.selectedDeviceIds : p.selection?.kind === "device" ? [p.selection.id] : [];
    const rects: ContentRect[] = ids.flatMap((id) => {
      const entry = index.get(id);
      return entry ? [blockRect({ ...entry.placed, ...typeBox(typeOf(entry.placed)) })] : [];
    });
    if (p.selection?.kind === "connection") {
      const route = drawn.find((entry) => entry.connection.id === p.selection!.id);
      for (const point of route?.points ?? []) rects.push({ x1: point.x, y1: point.y, x2: point.x, y2: point.y });
    }
    if (rects.length === 0) return;
    const rect = rects.reduce((a, b) => ({ x1: Math.min(a.x1, b.x1), y1: Math.min(a.y1, b.y1), x2: Math.max(a.x2, b.x2), y2: Math.max(a.y2, b.y2) }));
    applyView(fitView(rect, s.width, s.height, { pad: 80 }));
  }, [applyView, typeOf]);
  const zoomBy = useCallback(
    (factor: number) => {
      const { view: v, size: s } = latest.current;
      applyView(zoomAt(v, s.width / 2, s.height / 2, v.scale * factor));
    },
    [applyView],
  );

  // Ports.
  const portEndOf = (element: Element): (PortEnd & { side: string; at: Point }) | null => {
    const deviceId = element.getAttribute("data-device-id");
    const portId = element.getAttribute("data-port-id");
    const entry = deviceId ? latest.current.byId.get(deviceId) : undefined;
    if (!deviceId || !portId || !entry) return null;
    const type = typeOf(entry.placed);
    const port = type.ports.find((candidate) => candidate.id === portId);
    if (!port) return null;
    const box = typeBox(type);
    return {
      deviceId,
      portId,
      type: port.type,
      side: rotateSide(effectivePortSide(box, port), entry.placed.rotation ?? 0),
      at: portWorldPosition(entry.placed, box, port),
    };
  };

  /** In click-to-connect mode: the nearest port within 14 screen pixels, the one under the pointer when it is as near. */
  const nearestPort = (clientX: number, clientY: number, under: Element | null): Element | null => {
    let best: Element | null = null;
    let bestDistance = Infinity;
    for (const element of host.current?.querySelectorAll('[data-role="port"]') ?? []) {
      const box = element.getBoundingClientRect();
      const d = Math.hypot(box.left + box.width / 2 - clientX, box.top + box.height / 2 - clientY);
      if (d < bestDistance) {
        best = element;
        bestDistance = d;
      }
    }
    if (!best || bestDistance > CLICK_CONNECT_REACH) return null;
    if (under && under.getAttribute("data-role") === "port") {
      const box = under.getBoundingClientRect();
      const d = Math.hypot(box.left + box.width / 2 - clientX, box.top + box.height / 2 - clientY);
      if (d - bestDistance <= 0.5) return under;
    }
    return best;
  };

  const finishCable = useCallback(
    async (source: PortEnd, target: PortEnd): Promise<boolean> => {
      const p = latest.current.project;
      const decision = cableDecision(p.connections, source, target);
      if (decision.kind === "none") return true;
      if (decision.kind === "split") {
        const question = translate('La porta di origine ha già il cavo "{0}". Aggiungere questa come seconda destinazione dello stesso cavo (split)?', [decision.connection.code]);
        if ((await confirm(question)) === true) p.addConnectionEndpoint(decision.connection.id, target.deviceId, target.portId);
        return true;
      }
      const message = decisionMessage(decision, signalTypes);
      if (message) {
        say(message);
        return false;
      }
      const answer = p.addConnection(source.deviceId, source.portId, target.deviceId, target.portId, source.type, target.type);
      if (!answer.ok) {
        say("message" in answer && typeof answer.message === "string" ? answer.message : translate("Impossibile creare il cavo."));
        return false;
      }
      return true;
    },
    [confirm, say, signalTypes],
  );

  // Pointer gestures.
  const gesture = useRef<Gesture | null>(null);
  const touches = useRef(new Map<number, Point>());
  const spaceHeld = useRef(false);

  const startDrag = (kind: "device" | "group", event: ReactPointerEvent, id: string, point: Point) => {
    const { project: p, byId: index, filter: f, routes: drawn } = latest.current;
    const oneZone = f !== null && f.length === 1 ? f[0]! : null;
    const finger = isTouch(event.pointerType);
    const client = { x: event.clientX, y: event.clientY };
    const ids = kind === "group" ? p.selectedDeviceIds.filter((candidate) => index.has(candidate)) : [id];
    const base: DragBase = { routes: drawn, moved: ids };
    if (kind === "device") {
      const entry = index.get(id)!;
      gesture.current = {
        kind: "device",
        pointerId: event.pointerId,
        id,
        grab: { x: point.x - entry.placed.x, y: point.y - entry.placed.y },
        start: { x: entry.placed.x, y: entry.placed.y },
        zone: entry.guest ? oneZone : null,
        finger,
        moved: false,
        client,
        base,
      };
    } else {
      const starts = new Map(ids.map((candidate) => {
        const entry = index.get(candidate)!;
        return [candidate, { x: entry.placed.x, y: entry.placed.y, zone: entry.guest ? oneZone : null }] as const;
      }));
      gesture.current = { kind: "group", pointerId: event.pointerId, anchor: id, ids, starts, from: point, client, finger, moved: false, base };
    }
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    // The chrome over the drawing (tools, banners, legend, navigator) takes its own clicks.
    if (!(event.target instanceof Element) || !event.target.closest(".schematic-svg")) return;
    const { project: p, armed: source, byId: index } = latest.current;
    if (isTouch(event.pointerType)) {
      touches.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
      const active = gesture.current;
      // A second finger pinches unless a block, a route point or a port is being dragged.
      const holding = active !== null && (active.kind === "device" || active.kind === "group" || active.kind === "vertex" || active.kind === "port" || active.kind === "resize");
      if (touches.current.size === 2 && !holding) {
        const [first, second] = [...touches.current];
        gesture.current = { kind: "pinch", start: latest.current.view, points: [first![1], second![1]], ids: [first![0], second![0]] };
        setMarquee(null);
        setDraft(null);
        if (active?.kind === "area") setAreaDraft({ step: "armed" });
        return;
      }
    }
    const target = roleOf(event.target);
    const role = target?.getAttribute("data-role") ?? "canvas-bg";
    const point = toContent(event.clientX, event.clientY);
    const start = { x: event.clientX, y: event.clientY };
    if (event.button === 1 || (event.button === 0 && spaceHeld.current)) {
      gesture.current = { kind: "pan", pointerId: event.pointerId, start, view: latest.current.view, clearOnTap: false, moved: false };
      event.preventDefault();
      return;
    }
    if (event.button !== 0) return;
    if ((role === "print-area" || role === "print-area-handle") && target) {
      // Pressing an area selects it and drags it; a handle moves its edges.
      const id = target.getAttribute("data-area-id") ?? "";
      const area = latest.current.project.captureWindows.find((entry) => entry.id === id);
      if (area) {
        setSelectedAreaId(id);
        const handle = role === "print-area-handle" ? (target.getAttribute("data-handle") as AreaHandle) : "move";
        gesture.current = { kind: "areaEdit", pointerId: event.pointerId, id, handle, start: point, rect: { x: area.x, y: area.y, width: area.width, height: area.height } };
        event.preventDefault();
        return;
      }
    }
    if (latest.current.areaDraft?.step === "armed") {
      gesture.current = { kind: "area", pointerId: event.pointerId, start: point };
      setAreaDraft({ step: "drawing", start: point, end: point });
      return;
    }
    if (p.boundaryPickMode) {
      pickOnCable(point, role, target);
      return;
    }
    if (role === "vertex-handle" && target) {
      const connectionId = target.getAttribute("data-connection-id")!;
      const index = Number(target.getAttribute("data-index"));
      const route = latest.current.routes.find((entry) => entry.connection.id === connectionId);
      if (route) {
        const zone = routeZone(route.connection, latest.current.filter);
        gesture.current = { kind: "vertex", pointerId: event.pointerId, connectionId, index, points: route.points.map((q) => ({ ...q })), zone };
        setVertexEdit({ connectionId, points: route.points });
      }
      return;
    }
    if (role === "resize-handle" && target) {
      const id = target.getAttribute("data-device-id")!;
      const axis = target.getAttribute("data-axis");
      gesture.current = { kind: "resize", pointerId: event.pointerId, id, axis: axis === "width" || axis === "height" ? axis : "both" };
      setMoving({ positions: new Map(), base: { routes: latest.current.routes, moved: [id] } });
      return;
    }
    if (p.clickConnectMode) {
      const port = nearestPort(event.clientX, event.clientY, target);
      if (port) {
        const end = portEndOf(port);
        if (!end) return;
        if (!source) {
          if (canStartCable(p.connections, end)) setArmed(end);
        } else if (source.deviceId === end.deviceId && source.portId === end.portId) {
          setArmed(null);
        } else {
          void finishCable(source, end).then((done) => {
            if (done) setArmed(null);
          });
        }
        return;
      }
    }
    const touch = isTouch(event.pointerType);
    if (touch && role === "device-body") {
      const id = target!.getAttribute("data-device-id")!;
      const selected = selectedIdOf(p) === id || p.selectedDeviceIds.includes(id);
      if (!selected && !p.clickConnectMode && !p.portEditMode && !p.multiSelectMode) {
        p.select({ kind: "device", id });
        gesture.current = { kind: "pan", pointerId: event.pointerId, start, view: latest.current.view, clearOnTap: false, moved: false };
        return;
      }
    }
    if (touch && (role === "cable" || role === "cable-branch")) {
      gesture.current = { kind: "pan", pointerId: event.pointerId, start, view: latest.current.view, clearOnTap: false, moved: false };
      return;
    }
    if (role === "port" && target && !p.clickConnectMode) {
      const end = portEndOf(target);
      if (!end) return;
      if (p.portEditMode) {
        gesture.current = { kind: "port", pointerId: event.pointerId, id: end.deviceId, portId: end.portId };
        setMoving({ positions: new Map(), base: { routes: latest.current.routes, moved: [end.deviceId] } });
        return;
      }
      if (!canStartCable(p.connections, end)) return;
      gesture.current = { kind: "cable", pointerId: event.pointerId };
      setDraft({ from: end, side: end.side, start: end.at, point, hover: null });
      return;
    }
    if (role === "cable" || role === "cable-branch") {
      const connectionId = target!.getAttribute("data-connection-id")!;
      p.select({ kind: "connection", id: connectionId });
      return;
    }
    if (role === "device-body" && target) {
      if (source) return;
      const id = target.getAttribute("data-device-id")!;
      if (!index.has(id)) return;
      const inGroup = p.selectedDeviceIds.length >= 2 && p.selectedDeviceIds.includes(id);
      if (event.ctrlKey || event.metaKey || event.shiftKey || (p.multiSelectMode && !inGroup)) {
        p.toggleDeviceSelection(id);
        return;
      }
      if (inGroup) {
        startDrag("group", event, id, point);
        return;
      }
      p.select({ kind: "device", id });
      startDrag("device", event, id, point);
      return;
    }
    // The background.
    const press = pressOnBackground(event.pointerType, p.panMode, p.multiSelectMode, source !== null);
    if (press.action === "pan") {
      gesture.current = { kind: "pan", pointerId: event.pointerId, start, view: latest.current.view, clearOnTap: press.clearOnTap, moved: false };
      return;
    }
    if (!source) {
      p.select(null);
      p.setDeviceSelection([]);
    }
    if (press.action === "marquee") {
      gesture.current = { kind: "marquee", pointerId: event.pointerId, start: point };
      setMarquee({ start: point, end: point });
    }
  };

  const selectedIdOf = (p: typeof project) => (p.selection?.kind === "device" ? p.selection.id : null);

  const pickOnCable = (point: Point, role: string, target: Element | null) => {
    const { project: p, routes: drawn } = latest.current;
    const selected = p.selection?.kind === "connection" ? p.selection.id : null;
    const route = drawn.find((entry) => entry.connection.id === selected);
    if (!route) return;
    const branchId = p.boundaryPickBranchId;
    if (!branchId && role === "cable-branch" && target?.getAttribute("data-connection-id") === route.connection.id) {
      say(translate("Il cambio tratto si applica solo al percorso principale, non alla diramazione."));
      return;
    }
    const branch = branchId ? route.extraPaths.find((entry) => entry.branchId === branchId) : null;
    const points = branch ? branch.points : route.points;
    const branchRecord = branchId ? route.connection.toEndpoints?.find((entry) => branchKey(entry) === branchId) : null;
    const pick = pickBoundary(points, point, segmentBounds(branch ? branchRecord?.segments : route.connection.segments), branchId !== null);
    if (!pick.ok) {
      say(pick.message);
      return;
    }
    p.setBoundaryDraft({ connectionId: route.connection.id, branchId: branchId ?? null, fraction: pick.fraction });
    p.setBoundaryPickMode(false);
  };

  const handlers = useRef({ move: (_event: PointerEvent) => {}, up: (_event: PointerEvent) => {} });
  useLayoutEffect(() => {
    handlers.current.move = (event: PointerEvent) => {
      const active = gesture.current;
      if (isTouch(event.pointerType) && touches.current.has(event.pointerId)) touches.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (!active) return;
      if (active.kind === "pinch") {
        const a = touches.current.get(active.ids[0]);
        const b = touches.current.get(active.ids[1]);
        const box = host.current?.getBoundingClientRect();
        if (a && b && box) applyView(pinchView(active.start, active.points, [a, b], { x: box.left, y: box.top }, MIN_SCALE, MAX_SCALE));
        return;
      }
      if ("pointerId" in active && active.pointerId !== event.pointerId) return;
      const point = toContent(event.clientX, event.clientY);
      switch (active.kind) {
        case "pan": {
          const dx = event.clientX - active.start.x;
          const dy = event.clientY - active.start.y;
          if (Math.hypot(dx, dy) > 3) active.moved = true;
          applyView({ scale: active.view.scale, x: active.view.x + dx, y: active.view.y + dy });
          return;
        }
        case "device": {
          const distance = Math.hypot(event.clientX - active.client.x, event.clientY - active.client.y);
          if (!active.moved && active.finger && distance < 10) return;
          active.moved = true;
          setMoving({ positions: new Map([[active.id, { x: point.x - active.grab.x, y: point.y - active.grab.y }]]), base: active.base });
          return;
        }
        case "group": {
          const distance = Math.hypot(event.clientX - active.client.x, event.clientY - active.client.y);
          if (!active.moved && distance < (active.finger ? 10 : 4)) return;
          active.moved = true;
          const dx = point.x - active.from.x;
          const dy = point.y - active.from.y;
          setMoving({ positions: new Map([...active.starts].map(([id, at]) => [id, { x: at.x + dx, y: at.y + dy }])), base: active.base });
          return;
        }
        case "marquee":
          setMarquee({ start: active.start, end: point });
          return;
        case "area":
          setAreaDraft({ step: "drawing", start: active.start, end: point });
          return;
        case "areaEdit": {
          const dx = point.x - active.start.x;
          const dy = point.y - active.start.y;
          setAreaEdit({ id: active.id, rect: active.handle === "move" ? moveArea(active.rect, dx, dy) : resizeArea(active.rect, active.handle, dx, dy) });
          return;
        }
        case "cable": {
          const under = roleOf(document.elementFromPoint(event.clientX, event.clientY));
          const { draft: current, project: p } = latest.current;
          if (!current) return;
          let hover: DraftCable["hover"] = null;
          if (under?.getAttribute("data-role") === "port") {
            const end = portEndOf(under);
            if (end) hover = { ...end, valid: hoverValidity(p.connections, current.from, end) };
          }
          setDraft({ ...current, point, hover });
          return;
        }
        case "vertex": {
          active.points[active.index] = point;
          setVertexEdit({ connectionId: active.connectionId, points: [...active.points] });
          return;
        }
        case "resize":
        case "port": {
          const entry = latest.current.byId.get(active.id);
          if (!entry) return;
          const type = typeOf(entry.placed);
          const p = latest.current.project;
          if (active.kind === "resize") {
            const size = resizeFromPoint(point, entry.placed, typeBox(type), active.axis === "both" ? null : active.axis);
            if (size.width !== type.width || size.height !== type.height) p.setDeviceSize(active.id, size.width, size.height);
          } else {
            const at = nearestSideOffset(point, entry.placed, typeBox(type));
            const offset = Math.round(at.offset * 1000) / 1000;
            const current = type.ports.find((port) => port.id === active.portId);
            if (current && (current.side !== at.side || current.offset !== offset)) {
              p.setDevicePorts(active.id, type.ports.map((port) => (port.id === active.portId ? { ...port, side: at.side, offset } : port)));
            }
          }
          return;
        }
      }
    };
    handlers.current.up = (event: PointerEvent) => {
      touches.current.delete(event.pointerId);
      const active = gesture.current;
      if (!active) return;
      if (active.kind === "pinch") {
        if (touches.current.size < 2) gesture.current = null;
        return;
      }
      if (active.pointerId !== event.pointerId) return;
      gesture.current = null;
      const { project: p, zones: z, byId: index } = latest.current;
      switch (active.kind) {
        case "pan":
          if (!active.moved && active.clearOnTap) {
            p.select(null);
            p.setDeviceSelection([]);
          }
          return;
        case "device": {
          setMoving(null);
          if (!active.moved) return;
          const dropTarget = document.elementsFromPoint(event.clientX, event.clientY).find((element) => element.hasAttribute("data-zone-drop-target"));
          if (dropTarget) {
            const zone = resolveZoneKey(dropTarget.getAttribute("data-zone-drop-target"), z);
            p.setDeviceZone(active.id, zone.name, zone.id);
            return;
          }
          const point = toContent(event.clientX, event.clientY);
          const x = point.x - active.grab.x;
          const y = point.y - active.grab.y;
          if (x !== active.start.x || y !== active.start.y) p.moveDevice(active.id, x, y, active.zone);
          return;
        }
        case "group": {
          setMoving(null);
          if (!active.moved) {
            if (p.multiSelectMode) p.toggleDeviceSelection(active.anchor);
            else p.select({ kind: "device", id: active.anchor });
            return;
          }
          const point = toContent(event.clientX, event.clientY);
          const dx = point.x - active.from.x;
          const dy = point.y - active.from.y;
          p.updateDevicePositionsBatch([...active.starts].map(([deviceId, at]) => ({ deviceId, x: at.x + dx, y: at.y + dy, zone: at.zone })));
          return;
        }
        case "areaEdit": {
          // One save on release, only when the rectangle changed.
          setAreaEdit(null);
          const end = toContent(event.clientX, event.clientY);
          const dx = end.x - active.start.x;
          const dy = end.y - active.start.y;
          const next = active.handle === "move" ? moveArea(active.rect, dx, dy) : resizeArea(active.rect, active.handle, dx, dy);
          if (!sameArea(next, active.rect)) p.updateCaptureWindow(active.id, { x: next.x, y: next.y, width: next.width, height: next.height });
          return;
        }
        case "area": {
          const end = toContent(event.clientX, event.clientY);
          const rect = { x: Math.min(active.start.x, end.x), y: Math.min(active.start.y, end.y), width: Math.abs(end.x - active.start.x), height: Math.abs(end.y - active.start.y) };
          // A click or a tiny rectangle keeps the tool armed for another try.
          setAreaDraft(rect.width > AREA_MIN && rect.height > AREA_MIN ? { step: "naming", rect, name: "" } : { step: "armed" });
          return;
        }
        case "marquee": {
          setMarquee(null);
          const end = toContent(event.clientX, event.clientY);
          const faded = latest.current.attenuated;
          const blocks = [...index.values()]
            .filter((entry) => !faded.has(entry.device.id))
            .map((entry) => ({ ...entry.placed, ...typeBox(typeOf(entry.placed)) }));
          const ids = marqueeSelection(blocks, active.start, end);
          if (ids) p.setDeviceSelection(ids);
          return;
        }
        case "cable": {
          const current = latest.current.draft;
          setDraft(null);
          if (!current || p.clickConnectMode) return;
          const under = roleOf(document.elementFromPoint(event.clientX, event.clientY));
          if (under?.getAttribute("data-role") !== "port") return;
          const end = portEndOf(under);
          if (end) void finishCable(current.from, end);
          return;
        }
        case "resize":
        case "port":
          setMoving(null);
          return;
        case "vertex": {
          setVertexEdit(null);
          p.setManualPoints(active.connectionId, active.points, active.zone ?? null);
          return;
        }
      }
    };
  });
  useEffect(() => {
    const move = (event: PointerEvent) => handlers.current.move(event);
    const up = (event: PointerEvent) => handlers.current.up(event);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", up);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", up);
    };
  }, []);

  // Switching click-to-connect off disarms a pending source.
  const clickConnect = project.clickConnectMode;
  const [armedFor, setArmedFor] = useState(clickConnect);
  if (armedFor !== clickConnect) {
    setArmedFor(clickConnect);
    if (!clickConnect) setArmed(null);
  }
  // Changing the zone filter clears the device selection and leaves a print-area view.
  const [filterSeen, setFilterSeen] = useState(filter);
  if (filterSeen !== filter) {
    setFilterSeen(filter);
    if (project.selectedDeviceIds.length > 0) project.setDeviceSelection([]);
    if (areaView && !sameKeys(areaView.filter, filter)) setAreaView(null);
  }
  // An area deleted meanwhile ends its view.
  if (areaView && !activeArea) setAreaView(null);

  // Keyboard.
  const removeSelection = useSelectionRemoval();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isTextField(document.activeElement)) return;
      if (document.querySelector('[role="alertdialog"], [role="dialog"]')) return;
      const p = latest.current.project;
      if (event.key === " ") {
        spaceHeld.current = true;
        return;
      }
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a") {
        event.preventDefault();
        p.setDeviceSelection(latest.current.shown.map((entry) => entry.device.id));
        return;
      }
      if (event.key === "Delete" || event.key === "Backspace") {
        if (removeSelection()) event.preventDefault();
        return;
      }
      if (event.key === "Escape") {
        gesture.current = null;
        setDraft(null);
        setMarquee(null);
        setMoving(null);
        setArmed(null);
        setAreaDraft(null);
        if (p.boundaryPickMode) p.setBoundaryPickMode(false);
        if (p.boundaryDraft) p.setBoundaryDraft(null);
        if (p.selectedDeviceIds.length > 0) p.setDeviceSelection([]);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === " ") spaceHeld.current = false;
    };
    const onBlur = () => (spaceHeld.current = false);
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", onBlur);
    };
  }, [removeSelection]);

  // Drops from the library panels.
  const onDragOver = (event: ReactDragEvent) => {
    const types = event.dataTransfer.types;
    if (types.includes(DEVICE_TYPE_MIME) || types.includes(PROJECT_DEVICE_MIME)) {
      event.preventDefault();
      event.dataTransfer.dropEffect = types.includes(DEVICE_TYPE_MIME) ? "copy" : "move";
    }
  };
  const onDrop = (event: ReactDragEvent) => {
    const typeId = event.dataTransfer.getData(DEVICE_TYPE_MIME);
    const deviceId = event.dataTransfer.getData(PROJECT_DEVICE_MIME);
    if (!typeId && !deviceId) return;
    event.preventDefault();
    const point = toContent(event.clientX, event.clientY);
    const p = latest.current.project;
    const before = new Set(p.devices.map((device) => device.id));
    if (typeId) {
      const corner = centredAt(point, getDeviceType(typeId));
      const zone = dropZone(latest.current.filter, latest.current.zones);
      const answer = p.addDevice(typeId, corner.x, corner.y, zone?.zone, zone?.zoneId ?? null);
      if (!answer.ok) {
        void notice(translate("Impossibile aggiungere il kit: la definizione dei componenti non è valida. Apri il tipo in libreria per vedere il dettaglio."), translate("OK"));
        return;
      }
    } else {
      const device = p.devices.find((entry) => entry.id === deviceId);
      if (!device) return;
      const corner = centredAt(point, device ? getEffectiveDeviceTypeCached(device) : null);
      p.setDeviceStyle(deviceId, { onSchematic: true, x: corner.x, y: corner.y });
    }
    const after = presentProjectState();
    const placed = after?.devices.filter((device) => !before.has(device.id) || device.id === deviceId) ?? [];
    // What is placed while a print-area view is active joins its device list.
    const area = latest.current.activeArea;
    if (area && Array.isArray(area.deviceIds) && placed.length > 0) {
      const listed = area.deviceIds as string[];
      const added = placed.map((device) => device.id).filter((id) => !listed.includes(id));
      if (added.length > 0) p.updateCaptureWindow(area.id, { deviceIds: [...listed, ...added] });
      return;
    }
    let next = after?.zoneFilter ?? null;
    for (const device of placed) next = filterShowingPlaced(next, device);
    if (after && next !== after.zoneFilter) p.setZoneFilter(next);
  };

  // Distributing overlapping blocks (a rail button until the command rail comes).
  const distribute = () => {
    const { shown: entries, filter: f, project: p } = latest.current;
    const oneZone = f !== null && f.length === 1 ? f[0]! : null;
    const moves = distributeOverlapping(entries.map((entry) => ({ ...entry.placed, ...typeBox(typeOf(entry.placed)) })));
    if (moves.length === 0) {
      say(translate("Nessuna sovrapposizione da distribuire"));
      return;
    }
    for (const move of moves) p.moveDevice(move.id, move.x, move.y, latest.current.byId.get(move.id)?.guest ? oneZone : null);
    say(translatePlural(moves.length, "{n} dispositivo distribuito", "{n} dispositivi distribuiti"));
  };

  const rows = useMemo(() => zoneRows(project.devices, zones), [project.devices, zones]);
  // Print areas: drawing a new one, and the view of one area's devices.
  const saveArea = () => {
    if (areaDraft?.step !== "naming" || areaDraft.name.trim() === "") return;
    const { rect, name } = areaDraft;
    project.addCaptureWindow(name.trim(), rect.x, rect.y, rect.width, rect.height);
    setAreaDraft(null);
  };
  const showArea = (area: PrintArea) => {
    const next = printAreaViewFilter(rows, zones);
    setAreaView({ id: area.id, filter: next, before: filter });
    project.setZoneFilter(next);
    const { size: s } = latest.current;
    applyView(fitView({ x1: area.x, y1: area.y, x2: area.x + area.width, y2: area.y + area.height }, s.width, s.height));
  };
  const leaveArea = () => {
    const before = areaView?.before ?? null;
    setAreaView(null);
    project.setZoneFilter(before === null ? null : [...before]);
  };

  // The rails and the view panel.
  const oneZone = filter !== null && filter.length === 1 ? filter[0]! : null;
  const routeZoneOf = useCallback((connection: { manualPointsByZone?: unknown }) => routeZone(connection, latest.current.filter), []);
  const categories = useMemo(() => {
    const seen = new Set<string>();
    for (const entry of inView) {
      const category = getEffectiveDeviceTypeCached(entry.placed).category;
      seen.add(typeof category === "string" && category !== "" ? category : "custom");
    }
    return [...seen];
  }, [inView]);
  const inViewDevices = useMemo(() => inView.map((entry) => entry.device), [inView]);
  const options = useMemo(() => facetOptions(inViewDevices, facetValues, { racks, vlans }), [inViewDevices, facetValues, racks, vlans]);
  const dimmedByFilters = useMemo(() => dimmedDeviceIds(inViewDevices, facetValues, filters)?.size ?? 0, [inViewDevices, facetValues, filters]);
  const visualActive = dimmedCategories.length > 0 || activeFacetCount(filters) > 0 || LAYER_KEYS.some((key) => !layers[key]) || project.hiddenCableTypes.length > 0;
  const setHiddenCableTypes = (next: readonly string[]) => {
    const p = latest.current.project;
    for (const type of new Set([...p.hiddenCableTypes, ...next])) if (p.hiddenCableTypes.includes(type) !== next.includes(type)) p.toggleCableTypeVisibility(type);
  };
  const showAll = () => {
    setDimmedCategories([]);
    setFilters(NO_FILTERS);
    setLayers(ALL_LAYERS);
    setHiddenCableTypes([]);
  };
  const chooseQuality = (next: Quality) => {
    try {
      pageLocalStorage()?.setItem(QUALITY_KEY, next);
    } catch {
      // Kept for this page only.
    }
    setQuality(next);
  };
  const showMinimapChoice = (shown: boolean) => {
    try {
      pageLocalStorage()?.setItem(MINIMAP_KEY, shown ? "0" : "1");
    } catch {
      // Kept for this page only.
    }
    setMinimapHidden(!shown);
  };
  const saveCurrentView = (name: string) => {
    if (!projectId) return;
    const answer = savedViews.save(projectId, {
      v: 2,
      id: newSavedViewId(),
      name,
      view: "schematic",
      viewport: { x: view.x, y: view.y, scale: view.scale },
      zoneFilter: filter ?? [],
      hiddenCableTypes: [...project.hiddenCableTypes],
      dimmedCategories: [...dimmedCategories],
      filters,
      layers,
      savedAt: Date.now(),
    });
    if (!answer.ok) say(answer.reason === "full" ? translate("Ci sono già {0} viste salvate: eliminane una per salvarne un'altra.", [50]) : translate("Impossibile salvare la vista: memoria del browser non disponibile."));
  };
  const openSavedView = (saved: SavedView) => {
    const zoneKeys = new Set([...rows.map((row) => row.key), ...zones.map((zone) => zone.id)]);
    const applied = applySavedView(saved, {
      zoneKeys,
      minScale: SAVED_MIN_SCALE,
      maxScale: SAVED_MAX_SCALE,
      rackIds: new Set(racks.map((rack) => rack.id)),
      vlanIds: new Set(vlans.map((vlan) => vlan.id)),
    });
    if (areaView) setAreaView(null);
    project.setZoneFilter(applied.zoneFilter);
    setHiddenCableTypes(applied.hiddenCableTypes);
    setDimmedCategories(applied.dimmedCategories);
    setFilters(applied.filters);
    setLayers(applied.layers);
    applyView(applied.viewport);
    if (applied.droppedZones > 0) say(translatePlural(applied.droppedZones, "Vista aperta: {n} zona non più presente ignorata", "Vista aperta: {n} zone non più presenti ignorate"));
  };
  const devicesInside = (area: PrintArea) =>
    devicesInArea(
      inView,
      (entry) => {
        const rect = blockRect({ ...entry.placed, ...typeBox(typeOf(entry.placed)) });
        return { id: entry.device.id, x: (rect.x1 + rect.x2) / 2, y: (rect.y1 + rect.y2) / 2 };
      },
      area,
    );

  // A focus request frames the selection once the canvas has its size.
  const focusSeen = useRef<number | null>(null);
  useEffect(() => {
    if (focusSelectionSignal === null || focusSelectionSignal === focusSeen.current || size.width === 0) return;
    focusSeen.current = focusSelectionSignal;
    fitSelection();
    onFocusSelectionDone?.();
  }, [focusSelectionSignal, size.width, fitSelection, onFocusSelectionDone]);

  // What is drawn.
  const emptyFilter = filter !== null && filter.length === 0;
  const legendTypes = useMemo(() => {
    const seen = new Set<string>();
    for (const device of project.devices) for (const port of getEffectiveDeviceTypeCached(device).ports) if (port.type) seen.add(port.type);
    return [...seen];
  }, [project.devices]);
  const selectedEntry = selectedId ? byId.get(selectedId) : undefined;
  const selectedCable = selectedCableId ? routes.find((route) => route.connection.id === selectedCableId) : undefined;
  const editable = project.editMode && selectedCable && !selectedCable.connection.locked ? selectedCable : undefined;
  const draftColor = draft ? signalTypes.get(draft.from.type).color : "#94a3b8";
  // The ports involved in the cable being drawn or armed, one record per device while they hold.
  const draftFrom = draft ? `${draft.from.deviceId}\n${draft.from.portId}` : null;
  const draftHover = draft?.hover ? `${draft.hover.deviceId}\n${draft.hover.portId}\n${draft.hover.valid}` : null;
  const armedAt = armed ? `${armed.deviceId}\n${armed.portId}` : null;
  const marks = useMemo(() => {
    const map = new Map<string, { portId: string; state: "valid" | "invalid" | "source" }>();
    for (const [key, state] of [[armedAt, "source"], [draftFrom, "source"]] as const) {
      if (!key) continue;
      const [deviceId, portId] = key.split("\n") as [string, string];
      map.set(deviceId, { portId, state });
    }
    if (draftHover) {
      const [deviceId, portId, valid] = draftHover.split("\n") as [string, string, "valid" | "invalid"];
      map.set(deviceId, { portId, state: valid });
    }
    return map;
  }, [armedAt, draftFrom, draftHover]);
  const minimapContent = useMemo(() => inView.map((entry) => blockRect({ ...entry.placed, ...typeBox(getEffectiveDeviceTypeCached(entry.placed)) })), [inView]);
  const minimapEmphasis = useMemo(
    () => (attenuated.size === 0 ? null : minimapContent.filter((_, i) => !attenuated.has(inView[i]!.device.id))),
    [minimapContent, inView, attenuated],
  );
  const showMinimap = size.width >= 480 && !minimapHidden && minimapContent.length > 0 && !phone;
  const minimapView = useMemo(() => viewBounds(view, size.width, size.height), [view, size]);
  const minimapHighlights = useMemo(
    () =>
      minimapContent.filter((_, i) => {
        const id = inView[i]!.device.id;
        return id === selectedId || multi.has(id);
      }),
    [minimapContent, inView, selectedId, multi],
  );
  const navigateTo = useCallback((point: Point) => {
    const { view: v, size: s } = latest.current;
    applyView(centreOn(v, point, s.width, s.height));
  }, [applyView]);
  const hideMinimap = useCallback(() => {
    try {
      pageLocalStorage()?.setItem(MINIMAP_KEY, "1");
    } catch {
      // Hidden for this page only.
    }
    setMinimapHidden(true);
  }, []);
  const pending = layout.pending;
  const draftPath = draft ? portLinkPath(draft.start, draft.side, draft.point, draft.hover?.side ?? "") : null;
  const boundaryMarker = (() => {
    if (!boundaryDraft?.connectionId || typeof boundaryDraft.fraction !== "number") return null;
    const route = routes.find((entry) => entry.connection.id === boundaryDraft.connectionId);
    const points = boundaryDraft.branchId ? route?.extraPaths.find((entry) => entry.branchId === boundaryDraft.branchId)?.points : route?.points;
    if (!points || points.length < 2) return null;
    const on = pointOnPath(points, points[0]!);
    const length = on.totalLength;
    let left = boundaryDraft.fraction * length;
    for (let i = 1; i < points.length; i++) {
      const a = points[i - 1]!;
      const b = points[i]!;
      const piece = Math.hypot(b.x - a.x, b.y - a.y);
      if (left <= piece || i === points.length - 1) {
        const t = piece > 0 ? Math.min(1, left / piece) : 0;
        return { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, text: translate("Nuovo cambio tratto: {0}%", [Math.round(boundaryDraft.fraction * 1000) / 10]) };
      }
      left -= piece;
    }
    return null;
  })();

  // During a drag the moved blocks and their cables are drawn apart from the rest.
  const dragBase = moving?.base ?? null;
  const dragCableIds = useMemo(() => {
    if (!dragBase) return null;
    const moved = new Set(dragBase.moved);
    return new Set(project.connections.filter((connection) => connectionEndpoints(connection).some((end) => end.deviceId !== null && moved.has(end.deviceId))).map((connection) => connection.id));
  }, [dragBase, project.connections]);
  const dragDeviceIds = useMemo(() => (dragBase ? new Set(dragBase.moved) : null), [dragBase]);
  const staticRoutes = dragCableIds ? culled.routes.filter((route) => !dragCableIds.has(route.connection.id)) : culled.routes;
  const dragRoutes = dragCableIds ? culled.routes.filter((route) => dragCableIds.has(route.connection.id)) : [];
  const staticDevices = dragDeviceIds ? culled.devices.filter((entry) => !dragDeviceIds.has(entry.device.id)) : culled.devices;
  // The moved blocks where the drag began; every one of them moves by the same amount.
  const startById = useMemo(() => new Map(inView.map((entry) => [entry.device.id, entry])), [inView]);
  const dragDevices = dragBase ? dragBase.moved.flatMap((id) => startById.get(id) ?? []) : [];
  const dragShift = (() => {
    const first = moving ? [...moving.positions][0] : undefined;
    const start = first ? startById.get(first[0])?.placed : undefined;
    return first && start ? { x: first[1].x - start.x, y: first[1].y - start.y } : { x: 0, y: 0 };
  })();
  const cableView = (route: CableRoute) => (
    <CableView
      key={route.connection.id}
      route={route}
      color={signalTypes.get(route.connection.type).color}
      selected={route.connection.id === selectedCableId}
      attenuated={cableAttenuated(route.connection, attenuated)}
      showCode={detail.cableCodes}
      cableTextScale={cableTextScale}
      background={background}
      physicalTypeLabel={physicalLabel}
    />
  );
  const deviceView = (entry: PlacedDevice) => (
    <DeviceView
      key={entry.device.id}
      device={entry.placed}
      type={typeOf(entry.placed)}
      guest={entry.guest}
      selection={entry.device.id === selectedId ? "selected" : multi.has(entry.device.id) ? "multi" : null}
      occupied={occupied.get(entry.device.id) ?? ""}
      marked={marks.get(entry.device.id) ?? null}
      portsDraggable={project.portEditMode}
      labelScale={labelScale}
      detail={deviceDetail}
      signalTypes={signalTypes}
      colors={colors}
      attenuated={attenuated.has(entry.device.id)}
    />
  );

  return (
    <div
      ref={host}
      className={`schematic-canvas theme-${colors.theme} ${layerClasses(layers)}`}
      data-role="schematic-canvas"
      data-schematic-canvas=""
      data-project-id={projectId ?? undefined}
      data-lod={detail.lod}
      data-scale={view.scale}
      onPointerDown={onPointerDown}
      onDragOver={onDragOver}
      onDrop={onDrop}
      onDoubleClick={(event) => {
        const target = roleOf(event.target);
        if (!editable || !target) return;
        const role = target.getAttribute("data-role");
        const points = editable.points;
        if (role === "vertex-handle") {
          const index = Number(target.getAttribute("data-index"));
          if (points.length > 2) project.setManualPoints(editable.connection.id, points.filter((_, i) => i !== index), routeZone(editable.connection, filter));
        } else if (role === "cable" && target.getAttribute("data-connection-id") === editable.connection.id) {
          const at = toContent(event.clientX, event.clientY);
          let best = 0;
          let bestDistance = Infinity;
          for (let i = 1; i < points.length; i++) {
            const d = pointOnPath([points[i - 1]!, points[i]!], at).distancePx;
            if (d < bestDistance) {
              bestDistance = d;
              best = i;
            }
          }
          project.setManualPoints(editable.connection.id, [...points.slice(0, best), at, ...points.slice(best)], routeZone(editable.connection, filter));
        }
      }}
    >
      <svg className="schematic-svg" width="100%" height="100%">
        <defs>
          <pattern id="schematic-grid" width={32 * view.scale} height={32 * view.scale} patternUnits="userSpaceOnUse" x={view.x} y={view.y}>
            <path d={`M ${32 * view.scale} 0 L 0 0 0 ${32 * view.scale}`} className="schematic-grid-line" fill="none" />
          </pattern>
        </defs>
        <rect data-role="canvas-bg" x={0} y={0} width="100%" height="100%" fill="url(#schematic-grid)" />
        <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>
          {activeArea && (
            <rect
              className="schematic-area-outline"
              data-role="print-area-outline"
              x={activeArea.x}
              y={activeArea.y}
              width={activeArea.width}
              height={activeArea.height}
              strokeWidth={1.5 / view.scale}
              strokeDasharray={`${8 / view.scale} ${5 / view.scale}`}
              pointerEvents="none"
            />
          )}
          <GuestZoneContainers shown={shown} filter={filter} zones={zones} sizeOf={sizeOfEntry} labelScale={labelScale} />
          <g data-layer="cables">{staticRoutes.map(cableView)}</g>
          <g data-layer="devices">{staticDevices.map(deviceView)}</g>
          {project.sizeEditMode && selectedEntry && <ResizeHandles entry={selectedEntry} size={typeBox(typeOf(selectedEntry.placed))} />}
          {editable && (
            <g data-layer="vertex-handles">
              {(vertexEdit?.connectionId === editable.connection.id ? vertexEdit.points : editable.points).slice(1, -1).map((point, i) => (
                <circle key={i} cx={point.x} cy={point.y} r={5} className="schematic-vertex" data-role="vertex-handle" data-connection-id={editable.connection.id} data-index={i + 1} />
              ))}
            </g>
          )}
          {vertexEdit && <polyline points={vertexEdit.points.map((p) => `${p.x},${p.y}`).join(" ")} fill="none" stroke="#facc15" strokeDasharray="4 3" pointerEvents="none" />}
          {draftPath && <path d={draftPath} fill="none" stroke={draftColor} strokeWidth={2} strokeDasharray="6 4" pointerEvents="none" data-role="cable-preview" />}
          {marquee && (
            <rect
              className="schematic-marquee"
              x={Math.min(marquee.start.x, marquee.end.x)}
              y={Math.min(marquee.start.y, marquee.end.y)}
              width={Math.abs(marquee.end.x - marquee.start.x)}
              height={Math.abs(marquee.end.y - marquee.start.y)}
              strokeDasharray={marquee.end.x < marquee.start.x ? "5 3" : undefined}
              pointerEvents="none"
            />
          )}
          {areaDraft?.step === "drawing" && (
            <rect
              className="schematic-area-draft"
              data-role="print-area-draft"
              x={Math.min(areaDraft.start.x, areaDraft.end.x)}
              y={Math.min(areaDraft.start.y, areaDraft.end.y)}
              width={Math.abs(areaDraft.end.x - areaDraft.start.x)}
              height={Math.abs(areaDraft.end.y - areaDraft.start.y)}
              strokeWidth={1.5 / view.scale}
              strokeDasharray={`${6 / view.scale} ${4 / view.scale}`}
              pointerEvents="none"
            />
          )}
          {areasOpen && !phone && <PrintAreaOverlay areas={printAreas} selectedId={selectedAreaId} editing={areaEdit} scale={view.scale} />}
          {boundaryMarker && (
            <g pointerEvents="none" data-role="boundary-draft">
              <circle cx={boundaryMarker.x} cy={boundaryMarker.y} r={5} fill="#facc15" stroke="#0f172a" />
              <text x={boundaryMarker.x + 8} y={boundaryMarker.y - 8} className="schematic-boundary-text">
                {boundaryMarker.text}
              </text>
            </g>
          )}
        </g>
      </svg>
      {moving && (
        // What a drag moves, in drawings of their own over the sheet: the blocks, drawn where they
        // started and shifted as a whole by the compositor, and their cables as the router answers.
        <>
          <svg className="schematic-svg schematic-drag-layer" width="100%" height="100%" data-role="drag-cables">
            <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>
              <DragCables session={layoutSession} ids={dragCableIds} drawn={dragRoutes} render={cableView} />
            </g>
          </svg>
          <div className="schematic-drag-shift" data-role="drag-layer" style={{ transform: `translate(${dragShift.x * view.scale}px, ${dragShift.y * view.scale}px)` }}>
            <svg className="schematic-svg schematic-drag-layer" width="100%" height="100%">
              <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>{dragDevices.map(deviceView)}</g>
            </svg>
          </div>
        </>
      )}
      {pending && (
        <div className="schematic-status" role="status" data-role="routing-status">
          {translate("Calcolo percorsi cavi…")} {pending.routed}/{pending.total}
        </div>
      )}
      {noticeText && (
        <div className="schematic-notice" role="status" data-role="canvas-notice" key={noticeText.at}>
          {noticeText.text}
        </div>
      )}
      {emptyFilter && (
        <div className="schematic-empty" data-role="empty-zone-filter">
          <p>{translate('Nessuna zona selezionata — lo schema non mostra nulla. Seleziona una o più zone dalla Sidebar (tab "Progetto · Zone"), oppure mostra tutto il progetto in un colpo solo.')}</p>
          <button type="button" onClick={() => project.setZoneFilter(allZoneKeys(rows))}>
            {translate("Seleziona tutte le zone")}
          </button>
        </div>
      )}
      {areaDraft && areaDraft.step !== "naming" && (
        <div className="schematic-banner" data-role="print-area-banner">
          <span>{translate("▭ Traccia un rettangolo per la finestra di cattura")}</span>
          <button type="button" onClick={() => setAreaDraft(null)}>
            {translate("Annulla (Esc)")}
          </button>
        </div>
      )}
      {areaDraft?.step === "naming" && (
        <form
          className="schematic-area-name"
          data-role="print-area-name"
          onSubmit={(event) => {
            event.preventDefault();
            saveArea();
          }}
        >
          <label>
            {translate("Nome della nuova area di stampa:")}
            <input
              autoFocus
              value={areaDraft.name}
              placeholder={translate("es. Rack sala regia")}
              onChange={(event) => setAreaDraft({ ...areaDraft, name: event.target.value })}
              onKeyDown={(event) => {
                if (event.key === "Escape") setAreaDraft(null);
              }}
            />
          </label>
          <button type="submit" disabled={areaDraft.name.trim() === ""}>
            {translate("Salva")}
          </button>
          <button type="button" onClick={() => setAreaDraft(null)}>
            {translate("Annulla")}
          </button>
        </form>
      )}
      {activeArea && (
        <div className="schematic-banner" data-role="print-area-view">
          <span>
            {translate("Vista {0}", [activeArea.name])} · {translatePlural(inView.length, "{n} dispositivo nella vista", "{n} dispositivi nella vista")}
          </span>
          <button type="button" onClick={leaveArea}>
            {translate("Esci dalla vista")}
          </button>
        </div>
      )}
      {phone ? (
        <div className="schematic-tools" data-role="view-tools">
          <button type="button" title={translate("Riduci zoom")} aria-label={translate("Riduci zoom")} onClick={() => zoomBy(1 / 1.2)}>
            −
          </button>
          <span className="schematic-zoom" data-role="zoom-readout">
            {Math.round(view.scale * 100)}%
          </span>
          <button type="button" title={translate("Aumenta zoom")} aria-label={translate("Aumenta zoom")} onClick={() => zoomBy(1.2)}>
            +
          </button>
          <button type="button" title={translate("Adatta — inquadra i dispositivi e i cavi del progetto")} onClick={fit} data-role="fit">
            {translate("Adatta")}
          </button>
          {onOpenInField && (selectedId || selectedCableId) && (
            <button type="button" onClick={onOpenInField}>
              {translate("Scheda ›")}
            </button>
          )}
        </div>
      ) : (
        <div className="schematic-rail" data-role="schematic-rail">
          <SchematicCommandRail
            inView={inView}
            oneZone={oneZone}
            sizeOf={sizeOfEntry}
            selectedRoute={selectedCable}
            routeZoneOf={routeZoneOf}
            removeSelection={removeSelection}
            onPopoverOpen={() => setAreasOpen(false)}
          />
          <SchematicViewRail
            scale={view.scale}
            onZoom={zoomBy}
            onFit={fit}
            onFitSelection={fitSelection}
            onDistribute={distribute}
            filtersActive={visualActive}
            areaCount={printAreas.length}
            areasOpen={areasOpen}
            onAreasOpen={setAreasOpen}
            viewPanel={
              <ViewToolsPanel
                quality={quality}
                onQuality={chooseQuality}
                categories={categories}
                dimmedCategories={dimmedCategories}
                onDimmedCategories={setDimmedCategories}
                options={options}
                filters={filters}
                onFilters={setFilters}
                total={inView.length}
                dimmedByFilters={dimmedByFilters}
                layers={layers}
                onLayers={setLayers}
                savedViews={projectId ? { list: savedList, onOpen: openSavedView, onDelete: (id) => savedViews.remove(projectId, id), onSave: saveCurrentView } : null}
                {...(size.width >= 480 ? { navigator: { shown: !minimapHidden, onChange: showMinimapChoice } } : {})}
              />
            }
          />
        </div>
      )}
      {visualActive && <FiltersActiveBadge onShowAll={showAll} />}
      {areasOpen && !phone && (
        <PrintAreaDevicesPanel
          areas={printAreas}
          selectedId={selectedAreaId}
          onSelect={setSelectedAreaId}
          viewId={areaView?.id ?? null}
          onShowOnly={showArea}
          onLeaveView={leaveArea}
          onSaveVisible={() => {
            const rect = viewBounds(view, size.width, size.height);
            setAreaDraft({ step: "naming", rect: { x: rect.x1, y: rect.y1, width: rect.x2 - rect.x1, height: rect.y2 - rect.y1 }, name: "" });
          }}
          onDraw={() => setAreaDraft(areaDraft ? null : { step: "armed" })}
          zones={zones}
          devicesInside={devicesInside}
        />
      )}
      <Legend types={legendTypes} hidden={project.hiddenCableTypes} signalTypes={signalTypes} phone={phone} onToggle={(type) => project.toggleCableTypeVisibility(type)} />
      {showMinimap && <Minimap content={minimapContent} view={minimapView} highlights={minimapHighlights} emphasis={minimapEmphasis} onNavigate={navigateTo} onClose={hideMinimap} />}
    </div>
  );
}

/** Handles on the selected block's right edge, bottom edge and corner, turned with the block. */
function ResizeHandles({ entry, size }: { entry: PlacedDevice; size: { width: number; height: number } }) {
  const { x, y, rotation = 0 } = entry.placed;
  const { width: w, height: h } = size;
  const handles: { axis: "width" | "height" | "both"; cx: number; cy: number; cursor: string }[] = [
    { axis: "width", cx: w, cy: h / 2, cursor: "ew-resize" },
    { axis: "height", cx: w / 2, cy: h, cursor: "ns-resize" },
    { axis: "both", cx: w, cy: h, cursor: "nwse-resize" },
  ];
  return (
    <g data-layer="resize-handles" transform={`translate(${x} ${y})${rotation ? ` rotate(${rotation} ${w / 2} ${h / 2})` : ""}`}>
      {handles.map((handle) => (
        <rect
          key={handle.axis}
          x={handle.cx - 5}
          y={handle.cy - 5}
          width={10}
          height={10}
          rx={2}
          className="schematic-resize-handle"
          style={{ cursor: handle.cursor }}
          data-role="resize-handle"
          data-device-id={entry.device.id}
          data-axis={handle.axis}
        />
      ))}
    </g>
  );
}

interface DragCablesProps {
  session: { subscribeDrag(listener: () => void): () => void; getDragSnapshot(): readonly CableRoute[] | null };
  ids: ReadonlySet<string> | null;
  /** The moved blocks' cables as the canvas last drew them, while the worker has not answered. */
  drawn: readonly CableRoute[];
  render(route: CableRoute): ReactNode;
}

/** The cables of the moved blocks: redrawn on their own each time the router's worker answers. */
function DragCables({ session, ids, drawn, render }: DragCablesProps) {
  const answered = useSyncExternalStore(session.subscribeDrag, session.getDragSnapshot);
  const routes = answered && ids ? answered.filter((route) => ids.has(route.connection.id)) : drawn;
  return <>{routes.map(render)}</>;
}
