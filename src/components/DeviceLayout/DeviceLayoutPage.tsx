// The Device Layout view: the project's drawings and devices on the left, the floor-plan canvas in
// the middle, the tool rail and "Strumenti" on the right, the import dialogs on top. It holds the
// view state (none of it is saved), imports and replaces drawing files, and takes the page's keys.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { EMPTY_CALIBRATION_DRAFT, type CalibrationDraft } from "../../drawing/calibrationDraft";
import { deletedEntityIndices } from "../../drawing/drawingRecord";
import { importDrawingFile } from "../../drawing/drawingImporters";
import type { Bounds, Drawing } from "../../drawing/types";
import { attachDrawingToCloud } from "../../drawingCloud/attachDrawing";
import { importDrawingDirectly } from "../../drawingCloud/directImport";
import { useGeometryFile } from "../../drawingCloud/geometryFileLoad";
import { translate, translatePlural } from "../../i18n";
import type { Device, Point } from "../../model/records";
import { deleteCadEntities, resetCadDeleteHistory, stepCadDeleteHistory } from "../../planModel/cadDeleteHistory";
import { layerStatistics, pendingLayerStatistics, selectedEntityLayer } from "../../planModel/layerStats";
import { addJunctionAt, addJunctionPointAt, deleteDrawing, placeDevice, placeRack, removeDeviceFromDrawing, removeRackFromDrawing, resizeDevice, rotateDevice90, saveSharedRoute, saveTracedFloor, saveTracedZone } from "../../planModel/placement";
import { rescaleDrawingLayout } from "../../planModel/rescale";
import { autoRouteCable, autoRouteDraft, rerouteSharedRoute } from "../../planModel/routing";
import { tracedZoneFloor } from "../../planModel/floors";
import { isDesktop } from "../../platform/runtimeInfo";
import { errorMessage } from "../../platform/errorMessage";
import { useProject } from "../../provider/ProjectProvider";
import { useTheme } from "../../providers/ThemeProvider";
import { addDrawing, replaceDrawingFile, setDrawingCrop, setDrawingName } from "../../stores/drawingsStore";
import { useCableRoutes, useDrawings, useFloors, useJunctions, useLayoutFloors, useLayoutZones, useRacks, useZones } from "../../stores/hooks";
import { removeCableRoute, removeJunction, removeJunctionPoint, removeLayoutFloor, removeLayoutZone } from "../../stores/layoutStores";
import { BOTH_TOGGLES_ON, createLengthIndex, deviceRealSize, estimateText, hasLayoutRoute, isOnDrawing, sameFloor, shownCables, shownRoutes as routesShown, withCableToggles, type CableToggles } from "../../utils/deviceLayoutCable";
import { resolveViewTypography } from "../../utils/viewTypography";
import { groupRowsByFloor, zoneRows } from "../../utils/zones";
import { useConfirm } from "../ConfirmProvider";
import { useRevealIntent } from "../GoTo/useRevealIntent";
import { SidePanel } from "../SidePanel/SidePanel";
import { usePortTypes } from "../useLibrary";
import { ViewTextSettings } from "../ViewTextSettings/ViewTextSettings";
import { CadInspector } from "./CadInspector";
import { CadToolbar } from "./CadToolbar";
import { DrawingAlignmentWizard } from "./DrawingAlignmentWizard";
import { DrawingCanvas, PLAN_DEVICE_DRAG_TYPE, type PlanCanvasActions } from "./DrawingCanvas";
import { DrawingToolsPanel, pickDrawingFile, type PendingJunction, type RackRow, type SharedRouteDraft, type ToolsPanelActions, type ToolsPanelDrafts } from "./DrawingToolsPanel";
import { DwgImportDialog } from "./DwgImportDialog";
import {
  createReplacementGuard,
  deviceLabel,
  deviceList,
  entityAreaSelection,
  entityClickSelection,
  importRoad,
  isFieldTarget,
  nextArmed,
  pageKeyAction,
  projectSelectionPatch,
  recordSelection,
  replacementNotice,
  rescaleNotice,
  revealBox,
  unsupportedImportText,
  type DeviceGroup,
} from "./deviceLayoutPage";
import { withTool } from "./drawingTools";
import { PdfPageImportDialog } from "./PdfPageImportDialog";
import type { PlanSelection } from "./PlanOverlays";
import type { PlanTool } from "./planView";
import { LayoutWizard } from "./LayoutWizard";
import { ToolRail } from "./ToolRail";
import { useCadDeleteHistory } from "./useCadDeleteHistory";
import { useCadClipboard, useCadController } from "./useCadController";
import { usePlanCanvasActions } from "./usePlanCanvasActions";
import { useLayoutTooltips } from "./useLayoutTooltips";

interface ViewState {
  activeId: string | null;
  tool: PlanTool;
  cropDraft: { x1: number; y1: number; x2: number; y2: number } | null;
  calibrationDraft: CalibrationDraft | null;
  measureDraft: { pointA?: Point | null; pointB?: Point | null } | null;
  sharedRouteDraft: SharedRouteDraft | null;
  zoneDraft: Point[] | null;
  floorDraft: Point[] | null;
  selectedRouteId: string | null;
  zoneId: string | null;
  floorId: string | null;
  junctionId: string | null;
  rackId: string | null;
  editingZoneId: string | null;
  editingFloorId: string | null;
  pendingJunction: PendingJunction | null;
  pendingRack: string | null;
  armedDeviceId: string | null;
  notice: string | null;
}

const START: ViewState = {
  activeId: null,
  tool: "pan",
  cropDraft: null,
  calibrationDraft: null,
  measureDraft: null,
  sharedRouteDraft: null,
  zoneDraft: null,
  floorDraft: null,
  selectedRouteId: null,
  zoneId: null,
  floorId: null,
  junctionId: null,
  rackId: null,
  editingZoneId: null,
  editingFloorId: null,
  pendingJunction: null,
  pendingRack: null,
  armedDeviceId: null,
  notice: null,
};

/** Activating a drawing: tool `pan`, and the drafts, notice and shared route of the last one go. */
const activated = (state: ViewState, id: string): ViewState => ({
  ...withTool(state, "pan"),
  activeId: id,
  notice: null,
  selectedRouteId: null,
  sharedRouteDraft: null,
});

type PendingFile = { kind: "pdf"; file: File; replace: string | null } | { kind: "dwg"; file: File } | null;

const boundsRect = (bounds: Bounds) => ({ x1: bounds.minX, y1: bounds.minY, x2: bounds.maxX, y2: bounds.maxY });
const pointsRect = (points: readonly Point[]) => ({
  x1: Math.min(...points.map((p) => p.x)),
  y1: Math.min(...points.map((p) => p.y)),
  x2: Math.max(...points.map((p) => p.x)),
  y2: Math.max(...points.map((p) => p.y)),
});
const NO_ENTITIES: never[] = [];

export interface DeviceLayoutPageProps {
  /** The canvas's "☁ Salva nel cloud" over a DWG kept without its file: saves locally and leaves for the projects page. */
  onRequestCloudSave?: () => void;
}

export function DeviceLayoutPage({ onRequestCloudSave }: DeviceLayoutPageProps = {}) {
  const project = useProject();
  const drawings = useDrawings();
  const racks = useRacks();
  const zones = useZones();
  const floors = useFloors();
  const layoutZones = useLayoutZones();
  const layoutFloors = useLayoutFloors();
  const routes = useCableRoutes();
  const junctions = useJunctions();
  const signalTypes = usePortTypes();
  const { theme } = useTheme();
  const confirm = useConfirm();
  const cadHistory = useCadDeleteHistory();
  const [state, setState] = useState<ViewState>(START);
  const [toggles, setTogglesState] = useState<CableToggles>(BOTH_TOGGLES_ON);
  const [importing, setImporting] = useState(false);
  const [importError, setImportError] = useState<string | null>(null);
  const [pending, setPending] = useState<PendingFile>(null);
  const [aligning, setAligning] = useState(false);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [goToOpen, setGoToOpen] = useState<string | null>(null);
  const [listCollapsed, setListCollapsed] = useState(false);
  const [zoneFilter, setZoneFilter] = useState("");
  const [entities, setEntities] = useState<{ scope: string; selected: Set<number> }>({ scope: "", selected: new Set() });
  const [jumpTarget, setJumpTarget] = useState<{ bounds: { x1: number; y1: number; x2: number; y2: number }; key: string } | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const dragDepth = useRef(0);
  const [replacements] = useState(createReplacementGuard);
  const page = useRef<HTMLDivElement>(null);
  useLayoutTooltips(page);

  const canEdit = project.canEdit;
  const drawing = drawings.find((entry) => entry.id === state.activeId) ?? null;
  const update = useCallback((patch: Partial<ViewState> | ((state: ViewState) => ViewState)) => setState((was) => (typeof patch === "function" ? patch(was) : { ...was, ...patch })), []);

  // The active drawing's entities: the geometry file's when it has one, else its own.
  const geometry = useGeometryFile(drawing?.geometryFileId ?? null);
  const allEntities = drawing?.geometryFileId ? (geometry.entities ?? NO_ENTITIES) : (drawing?.vectorEntities ?? NO_ENTITIES);
  const deleted = useMemo(() => (drawing ? deletedEntityIndices(drawing, allEntities.length) : new Set<number>()), [drawing, allEntities.length]);
  const resolved = useMemo(() => (deleted.size === 0 ? allEntities : allEntities.filter((_, i) => !deleted.has(i))), [allEntities, deleted]);
  // Until a geometry file's entities arrive nothing can be counted (every layer would look empty).
  const entitiesKnown = !drawing?.geometryFileId || geometry.status === "ready";
  const stats = useMemo(() => (entitiesKnown ? layerStatistics(drawing?.layers ?? [], allEntities, deleted) : pendingLayerStatistics(drawing?.layers ?? [])), [entitiesKnown, drawing?.layers, allEntities, deleted]);

  // The entity selection and the deleted-entity history belong to one drawing and geometry file.
  const scope = drawing ? `${drawing.id}:${drawing.geometryFileId ?? ""}` : "";
  const selectedEntities = useMemo(() => (entities.scope === scope ? entities.selected : new Set<number>()), [entities, scope]);
  useEffect(() => {
    resetCadDeleteHistory(drawing?.geometryFileId ?? null);
  }, [drawing?.id, drawing?.geometryFileId]);
  const setSelectedEntities = useCallback((selected: Set<number>) => setEntities({ scope, selected }), [scope]);
  const selectedLayer = useMemo(() => (selectedEntities.size > 0 ? selectedEntityLayer(allEntities, selectedEntities) : null), [allEntities, selectedEntities]);

  const [clipboard, setClipboard] = useCadClipboard();
  const controller = useCadController({ drawing, viewScale: 1, clipboard, setClipboard });

  const selectedDeviceId = project.selection?.kind === "device" ? project.selection.id : null;
  const selectedCableId = project.selection?.kind === "connection" ? project.selection.id : null;

  const selectRecord = useCallback<PlanCanvasActions["selectRecord"]>(
    (what, id) => {
      const { clearsProjectSelection, patch } = recordSelection(what, id);
      if (clearsProjectSelection) project.select(null);
      update(patch);
    },
    [project, update],
  );

  const canvasExtra = useMemo<Partial<PlanCanvasActions>>(
    () => ({
      selectDevice: (id) => {
        project.select(id ? { kind: "device", id } : null);
        const patch = projectSelectionPatch(id);
        if (patch) update(patch);
      },
      selectCable: (id) => {
        project.select(id ? { kind: "connection", id } : null);
        const patch = projectSelectionPatch(id);
        if (patch) update(patch);
      },
      placeDevice: (id, p) => {
        if (!drawing) return;
        placeDevice(project, id, drawing.id, p);
        update({ armedDeviceId: null });
      },
      addRoutePoint: (p) => {
        if (!drawing) return;
        update((was) => {
          const draft = was.sharedRouteDraft;
          if (!draft) return was;
          if (!draft.auto) return { ...was, sharedRouteDraft: { ...draft, points: [...draft.points, p] } };
          if (draft.points.length === 0) return { ...was, sharedRouteDraft: { ...draft, points: [p] } };
          return { ...was, sharedRouteDraft: { auto: false, points: autoRouteDraft(draft.points[0]!, p, drawing, project.devices, resolved) } };
        });
      },
      addTracePoint: (shape, p) => update((was) => (shape === "zone" ? { ...was, zoneDraft: [...(was.zoneDraft ?? []), p] } : { ...was, floorDraft: [...(was.floorDraft ?? []), p] })),
      placeJunction: (p) => {
        if (!drawing || !state.pendingJunction) return;
        const chosen = state.pendingJunction.mode === "new" ? addJunctionAt(state.pendingJunction.name, drawing.id, p) : addJunctionPointAt(state.pendingJunction.junctionId, drawing.id, p);
        if (chosen) update({ junctionId: chosen.id, pendingJunction: null });
      },
      placeRack: (p) => {
        if (!drawing || !state.pendingRack) return;
        const chosen = placeRack(project, state.pendingRack, drawing, p);
        update({ pendingRack: null, rackId: chosen?.id ?? null });
      },
      setCropDraft: (rect) => update({ cropDraft: { x1: Math.min(rect.x1, rect.x2), y1: Math.min(rect.y1, rect.y2), x2: Math.max(rect.x1, rect.x2), y2: Math.max(rect.y1, rect.y2) } }),
      setTwoPointDraft: (tool, draft) => update(tool === "calibrate" ? { calibrationDraft: { pointA: draft.pointA, pointB: draft.pointB ?? null, previewPoint: null } } : { measureDraft: draft }),
      entityClick: (index, shift) => setSelectedEntities(entityClickSelection(selectedEntities, index, shift)),
      entityArea: (indices, shift) => setSelectedEntities(entityAreaSelection(selectedEntities, indices, shift)),
    }),
    [project, drawing, update, resolved, state.pendingJunction, state.pendingRack, selectedEntities, setSelectedEntities],
  );
  const actions = usePlanCanvasActions(drawing, controller, selectRecord, canvasExtra);
  // The wizard's canvas has no controller of the page: its vertex edits write the stores.
  const wizardActions = usePlanCanvasActions(drawing, null, selectRecord, canvasExtra);

  const activate = useCallback((id: string) => update((was) => activated(was, id)), [update]);

  // Import: the button and a drop anywhere on the page.
  const runImport = useCallback(
    (file: File) => {
      setImportError(null);
      const road = importRoad(file, isDesktop());
      if (road === "unsupported") return setImportError(unsupportedImportText(file.name));
      if (road === "pdf-dialog") return setPending({ kind: "pdf", file, replace: null });
      if (road === "dwg-dialog") return setPending({ kind: "dwg", file });
      setImporting(true);
      importDrawingDirectly(file)
        .then((added) => activate(added.id))
        .catch((error: unknown) => setImportError(errorMessage(error)))
        .finally(() => setImporting(false));
    },
    [activate],
  );
  const dropDisabled = importing || pending !== null || aligning || wizardOpen || !canEdit;

  const replaceFile = useCallback(
    async (target: Drawing, next: Drawing, file: File | null) => {
      if (!replacements.begin(target.id)) return;
      try {
        if ((await confirm(translate('Sostituire il file di "{0}"? Dispositivi posizionati, percorsi cavo, zone, piani, ritaglio e calibrazione vengono riproporzionati automaticamente se le dimensioni del file cambiano.', [target.name]))) !== true) return;
        const attached = await attachDrawingToCloud(next, { originalFile: file });
        replaceDrawingFile(target.id, attached);
        const notice = replacementNotice(target, attached);
        if (notice) rescaleDrawingLayout(project, target.id, attached.width / target.width, attached.height / target.height);
        update({ notice });
      } catch (error) {
        setImportError(errorMessage(error));
      } finally {
        replacements.end(target.id);
      }
    },
    [confirm, project, replacements, update],
  );
  const startReplacement = useCallback(
    (file: File) => {
      if (!drawing) return;
      setImportError(null);
      const road = importRoad(file, false);
      if (road === "unsupported") return setImportError(unsupportedImportText(file.name));
      if (road === "pdf-dialog") return setPending({ kind: "pdf", file, replace: drawing.id });
      const target = drawing;
      importDrawingFile(file).then(
        (next) => replaceFile(target, next, file),
        (error: unknown) => setImportError(errorMessage(error)),
      );
    },
    [drawing, replaceFile],
  );

  // The keys, in the capture phase, before the rest of the application.
  const keyState = useRef({ controller, selectedEntities, drawing, allEntities, cadHistory, clipboard, wizardOpen });
  useLayoutEffect(() => {
    keyState.current = { controller, selectedEntities, drawing, allEntities, cadHistory, clipboard, wizardOpen };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // The page's CAD selection is not what the wizard shows: its keys wait until it closes.
      if (keyState.current.wizardOpen || isFieldTarget(event.target as HTMLElement | null)) return;
      const { controller: cad, selectedEntities: chosen, drawing: active, allEntities: all, cadHistory: history, clipboard: copied } = keyState.current;
      const action = pageKeyAction(event, {
        controller: cad !== null,
        cadSelection: cad?.selection.length ?? 0,
        clipboard: copied?.items.length ?? 0,
        planItems: cad?.items.length ?? 0,
        selectedEntities: chosen.size,
        hasGeometryFile: !!active?.geometryFileId,
        canUndoEntities: history.canUndo,
        canRedoEntities: history.canRedo,
      });
      if (action === null) return;
      event.preventDefault();
      event.stopPropagation();
      if (typeof action === "object") return void cad?.run("nudge", action.nudge);
      if (action === "copy" || action === "paste" || action === "duplicate" || action === "delete") return void cad?.run(action);
      if (action === "select-all") return cad?.selectAll();
      if (action === "clear") return cad?.clear();
      if (action === "clear-entities") return setEntities({ scope: "", selected: new Set() });
      if (!active) return;
      if (action === "delete-entities") {
        if (active.geometryFileId) deleteCadEntities(active, chosen, all.length);
        return setEntities({ scope: "", selected: new Set() });
      }
      stepCadDeleteHistory(active, action === "undo-entities" ? "undo" : "redo", all.length);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  useRevealIntent("deviceLayout", (target) => {
    if (target.type !== "device") return;
    const device = project.devices.find((entry) => entry.id === target.id);
    const onDrawing = device && drawings.find((entry) => entry.id === device.layoutDrawingId);
    if (!device || !onDrawing) return;
    const box = revealBox(device, onDrawing);
    if (!box) return;
    if (onDrawing.id !== state.activeId) activate(onDrawing.id);
    project.select({ kind: "device", id: device.id });
    setJumpTarget({ bounds: box, key: `reveal:${device.id}:${Date.now()}` });
  });

  const jumpTo = useCallback((bounds: { x1: number; y1: number; x2: number; y2: number }, key: string) => setJumpTarget({ bounds, key: `${key}:${Date.now()}` }), []);

  // What the canvas and the panel show.
  const racksById = useMemo(() => new Map(racks.map((rack) => [rack.id, rack])), [racks]);
  const devicesById = useMemo(() => new Map(project.devices.map((device) => [device.id, device])), [project.devices]);
  const cables = useMemo(() => (drawing ? shownCables(project.connections, project.devices, racks, drawing.id, toggles) : []), [project.connections, project.devices, racks, drawing, toggles]);
  const shown = useMemo(() => (drawing ? routesShown(routes, drawing.id, toggles) : []), [routes, drawing, toggles]);
  const shownRouteIds = useMemo(() => new Set(shown.map((route) => route.id)), [shown]);
  const lengths = useMemo(() => createLengthIndex({ devices: project.devices, drawings, routes, floors: layoutFloors, junctions }), [project.devices, drawings, routes, layoutFloors, junctions]);
  const onSameFloor = useCallback((a: Device, b: Device) => sameFloor(a, b, layoutFloors), [layoutFloors]);
  const typography = useMemo(() => resolveViewTypography(project.titleBlock, "deviceLayout"), [project.titleBlock]);
  const colors = useMemo(() => ({ medium: "screen" as const, theme: theme === "dark" ? ("dark" as const) : ("light" as const) }), [theme]);
  const drawingZones = useMemo(() => (drawing ? layoutZones.filter((zone) => zone.drawingId === drawing.id) : []), [layoutZones, drawing]);
  const drawingFloors = useMemo(() => (drawing ? layoutFloors.filter((floor) => floor.drawingId === drawing.id) : []), [layoutFloors, drawing]);
  const zoneGroups = useMemo(() => groupRowsByFloor(zoneRows([], zones), floors), [zones, floors]);

  const selectedDevice = selectedDeviceId ? devicesById.get(selectedDeviceId) : undefined;
  const deviceInfo =
    drawing && selectedDevice && selectedDevice.layoutDrawingId === drawing.id && !(typeof selectedDevice.rackId === "string" && isOnDrawing({ ...selectedDevice, layoutDrawingId: null }, drawing.id, racksById))
      ? { id: selectedDevice.id, label: deviceLabel(selectedDevice), rotation: typeof selectedDevice.layoutRotation === "number" ? selectedDevice.layoutRotation : 0, ...mm(deviceRealSize(selectedDevice)) }
      : null;
  const selectedCable = selectedCableId ? cables.find((cable) => cable.id === selectedCableId) : undefined;
  const cableInfo = selectedCable ? { id: selectedCable.id, code: typeof selectedCable.code === "string" ? selectedCable.code : "", estimate: estimateText(lengths.estimate(selectedCable)), hasRoute: hasLayoutRoute(selectedCable) } : null;
  const rackRows: RackRow[] = racks.map((rack) => ({ rack, where: rack.layoutDrawingId === drawing?.id && typeof rack.layoutX === "number" ? "here" : typeof rack.layoutDrawingId === "string" && rack.layoutDrawingId !== "" ? "other" : "none" }));

  const selection: PlanSelection = {
    deviceId: selectedDeviceId,
    cableId: selectedCableId,
    routeId: state.selectedRouteId,
    zoneId: state.zoneId,
    floorId: state.floorId,
    junctionId: state.junctionId,
    rackId: state.rackId,
    editingZoneId: state.editingZoneId,
    editingFloorId: state.editingFloorId,
  };
  const drafts: ToolsPanelDrafts = {
    crop: state.cropDraft,
    calibration: state.calibrationDraft ? { ...EMPTY_CALIBRATION_DRAFT, ...state.calibrationDraft } : EMPTY_CALIBRATION_DRAFT,
    measure: state.measureDraft,
    zone: state.zoneDraft,
    floor: state.floorDraft,
    sharedRoute: state.sharedRouteDraft,
  };

  const panelActions: ToolsPanelActions = {
    setTool: (tool) => update((was) => withTool(was, tool)),
    replaceFile: startReplacement,
    pickFailed: (error) => setImportError(errorMessage(error)),
    openAlignment: () => setAligning(true),
    rescaleFrom: (width, height) => {
      if (!drawing) return;
      rescaleDrawingLayout(project, drawing.id, drawing.width / width, drawing.height / height);
      update({ notice: rescaleNotice({ width, height }, drawing) });
    },
    jumpTo: (bounds) => jumpTo(boundsRect(bounds), "layer"),
    select: selectRecord,
    setEditing: (kind, id) => update(kind === "zone" ? { editingZoneId: id } : { editingFloorId: id }),
    setDrafts: (patch) =>
      update({
        ...("crop" in patch ? { cropDraft: patch.crop ?? null } : {}),
        ...("calibration" in patch ? { calibrationDraft: patch.calibration ?? null } : {}),
        ...("measure" in patch ? { measureDraft: patch.measure ?? null } : {}),
        ...("zone" in patch ? { zoneDraft: patch.zone ?? null } : {}),
        ...("floor" in patch ? { floorDraft: patch.floor ?? null } : {}),
        ...("sharedRoute" in patch ? { sharedRouteDraft: patch.sharedRoute ?? null } : {}),
      }),
    confirmCrop: () => {
      if (!drawing || !state.cropDraft) return;
      const crop = state.cropDraft;
      setDrawingCrop(drawing.id, { minX: crop.x1, minY: crop.y1, maxX: crop.x2, maxY: crop.y2 });
      update({ cropDraft: null });
    },
    removeCrop: () => drawing && setDrawingCrop(drawing.id, null),
    saveZone: (name, zone, floorId) => {
      if (!drawing || !state.zoneDraft) return;
      const chosen = saveTracedZone({ drawingId: drawing.id, name, points: state.zoneDraft, zone, floorId });
      update({ zoneDraft: null, zoneId: chosen?.id ?? null });
    },
    saveFloor: (name, floorRefId) => {
      if (!drawing || !state.floorDraft) return;
      const chosen = saveTracedFloor(project, { drawingId: drawing.id, name, points: state.floorDraft, floorRefId });
      update({ floorDraft: null, floorId: chosen?.id ?? null });
    },
    saveRoute: (name, fromZone, toZone, types) => {
      if (!drawing || !state.sharedRouteDraft) return;
      const chosen = saveSharedRoute({ drawingId: drawing.id, name, points: state.sharedRouteDraft.points, fromZone, toZone, signalTypes: types });
      update({ sharedRouteDraft: null, selectedRouteId: chosen?.id ?? null });
    },
    deleteZone: (id) => {
      removeLayoutZone(id);
      update({ zoneId: null, editingZoneId: null });
    },
    deleteFloor: (id) => {
      removeLayoutFloor(id);
      update({ floorId: null, editingFloorId: null });
    },
    deleteRoute: (id) => {
      removeCableRoute(id);
      update({ selectedRouteId: null });
    },
    rerouteRoute: (id) => drawing && rerouteSharedRoute(id, drawing, project.devices, resolved),
    setPendingJunction: (pendingJunction) => update({ pendingJunction }),
    removeJunctionPoint: (id, floorId) => removeJunctionPoint(id, floorId),
    deleteJunction: (id) => {
      removeJunction(id);
      update({ junctionId: null });
    },
    setPendingRack: (pendingRack) => update({ pendingRack }),
    removeRack: (id) => {
      removeRackFromDrawing(project, id);
      update({ rackId: null });
    },
    rotateDevice: (id) => rotateDevice90(project, id),
    resizeDevice: (id, width, height) => drawing && resizeDevice(project, id, drawing, width, height),
    openTopView: (id) => project.setDrawingEditorTarget({ kind: "device", id, view: "top" }),
    removeDevice: (id) => removeDeviceFromDrawing(project, id),
    autoRouteCable: (id) => {
      const cable = project.connections.find((entry) => entry.id === id);
      if (cable && drawing) autoRouteCable(project, cable, drawing, resolved);
    },
    removeCableRoute: (id) => project.setConnectionLayoutRoute(id, null),
    setToggles: (next) => {
      setTogglesState(next);
      update((was) => {
        const after = withCableToggles({ tool: was.tool, selectedRouteId: was.selectedRouteId, sharedRouteDraft: was.sharedRouteDraft }, next);
        return { ...was, tool: after.tool, selectedRouteId: after.selectedRouteId, sharedRouteDraft: after.sharedRouteDraft };
      });
    },
    undoCad: () => drawing && stepCadDeleteHistory(drawing, "undo", allEntities.length),
    redoCad: () => drawing && stepCadDeleteHistory(drawing, "redo", allEntities.length),
    deleteEntities: () => {
      if (drawing?.geometryFileId) deleteCadEntities(drawing, selectedEntities, allEntities.length);
      setSelectedEntities(new Set());
    },
  };

  const list = useMemo(() => deviceList(project.devices, zones, racks, zoneFilter), [project.devices, zones, racks, zoneFilter]);

  const onPageDragEnter = (event: DragEvent) => {
    if (dropDisabled || !event.dataTransfer.types.includes("Files")) return;
    event.preventDefault();
    dragDepth.current += 1;
    setDragOver(true);
  };
  const onPageDragLeave = (event: DragEvent) => {
    if (!event.dataTransfer.types.includes("Files")) return;
    dragDepth.current = Math.max(0, dragDepth.current - 1);
    if (dragDepth.current === 0) setDragOver(false);
  };
  const onPageDrop = (event: DragEvent) => {
    if (!event.dataTransfer.types.includes("Files")) return;
    event.preventDefault();
    dragDepth.current = 0;
    setDragOver(false);
    const file = event.dataTransfer.files[0];
    if (file && !dropDisabled) runImport(file);
  };

  return (
    <div
      ref={page}
      className="device-layout-page"
      data-testid="device-layout-page"
      data-role="device-layout-page"
      data-active-drawing={drawing?.id ?? ""}
      data-tool={state.tool}
      onDragEnter={onPageDragEnter}
      onDragOver={(event) => {
        if (!dropDisabled && event.dataTransfer.types.includes("Files")) event.preventDefault();
      }}
      onDragLeave={onPageDragLeave}
      onDrop={onPageDrop}
    >
      <SidePanel label={translate("Planimetrie")} side="left" desktopCollapsible className="device-layout-left">
        <div className="device-layout-side">
          <h2>Device Layout</h2>
          {canEdit && (
            <>
              <button type="button" disabled={importing} onClick={() => void pickDrawingFile().then((file) => file && runImport(file), (error: unknown) => setImportError(errorMessage(error)))} data-testid="import-drawing">
                {importing ? translate("Importazione...") : translate("+ Importa disegno")}
              </button>
              <p className="tools-muted">{translate("Formati importabili: immagini PNG/JPG, PDF (con selezione pagina), SVG, DXF, DWG (convertito automaticamente in background — l'anteprima appare quando pronta).")}</p>
            </>
          )}
          {importError && (
            <p className="device-layout-error" role="alert" data-testid="import-error">
              {importError}
            </p>
          )}
          <button type="button" disabled={!drawing} title={drawing ? undefined : translate("Seleziona prima un disegno")} onClick={() => setWizardOpen(true)} data-testid="open-wizard">
            {translate("🧭 Percorso guidato")}
          </button>
          <div className="device-layout-heading">
            <h3 data-testid="drawing-count">{translate("Disegni ({0})", [String(drawings.length)])}</h3>
            <button type="button" onClick={() => setListCollapsed(!listCollapsed)} aria-expanded={!listCollapsed} data-testid="drawing-list-toggle">
              {listCollapsed ? "▾" : "▴"}
            </button>
          </div>
          {!listCollapsed && (
            <div className="device-layout-drawings" data-testid="drawing-list">
              {drawings.length === 0 && <p className="tools-muted">{translate("Nessun disegno importato ancora.")}</p>}
              {drawings.map((entry) => (
                <DrawingRow
                  key={entry.id}
                  drawing={entry}
                  active={entry.id === drawing?.id}
                  canEdit={canEdit}
                  renaming={renaming === entry.id}
                  goToOpen={goToOpen === entry.id}
                  zones={layoutZones.filter((zone) => zone.drawingId === entry.id)}
                  floors={layoutFloors.filter((floor) => floor.drawingId === entry.id)}
                  onActivate={() => entry.id !== state.activeId && activate(entry.id)}
                  onRename={(on) => setRenaming(on ? entry.id : null)}
                  onGoTo={(on) => setGoToOpen(on ? entry.id : null)}
                  onJump={(kind, id, points) => {
                    if (entry.id !== state.activeId) activate(entry.id);
                    selectRecord(kind, id);
                    if (points.length > 0) jumpTo(pointsRect(points), `${kind}:${id}`);
                    setGoToOpen(null);
                  }}
                  onDelete={() => {
                    void confirm(translate('Eliminare il disegno "{0}"?', [entry.name]), { confirmLabel: translate("Elimina") }).then((answer) => {
                      if (answer !== true) return;
                      deleteDrawing(project, entry.id);
                      update((was) => (was.activeId === entry.id ? { ...was, activeId: null } : was));
                    });
                  }}
                />
              ))}
            </div>
          )}
          <h3>{translate("Dispositivi")}</h3>
          {zones.length > 0 && (
            <select value={zoneFilter} onChange={(event) => setZoneFilter(event.target.value)} data-testid="zone-filter">
              <option value="">{translate("Tutte le zone")}</option>
              {zoneGroups.map((group) => {
                const options = group.rows.map((row) => (
                  <option key={row.key} value={row.key}>
                    {row.label}
                  </option>
                ));
                return group.label === null ? options : <optgroup key={group.label} label={group.label}>{options}</optgroup>;
              })}
            </select>
          )}
          {state.armedDeviceId && (
            <p className="device-layout-armed" data-testid="armed-notice">
              {translate("📍 tocca il disegno per posizionare")}{" "}
              <button type="button" onClick={() => update({ armedDeviceId: null })}>
                {translate("Annulla")}
              </button>
            </p>
          )}
          <DeviceListView list={list} armed={state.armedDeviceId} canEdit={canEdit} onArm={(id) => update((was) => ({ ...was, armedDeviceId: nextArmed(was.armedDeviceId, id) }))} onSelect={(id) => project.select({ kind: "device", id })} selectedId={selectedDeviceId} />
        </div>
      </SidePanel>
      <div className="device-layout-canvas">
        <DrawingCanvas
          drawing={drawing}
          tool={state.tool}
          controller={controller}
          actions={actions}
          canEdit={canEdit}
          selection={selection}
          cables={cables}
          cableEnds={devicesById}
          sameFloor={onSameFloor}
          shownRoutes={shownRouteIds}
          typography={typography}
          signalTypes={signalTypes}
          colors={colors}
          drafts={{
            crop: state.cropDraft,
            calibration: state.calibrationDraft,
            measure: state.measureDraft,
            sharedRoute: state.sharedRouteDraft?.points ?? null,
            zone: state.zoneDraft,
            floor: state.floorDraft,
          }}
          armedDeviceId={state.armedDeviceId}
          sharedRouteAuto={state.sharedRouteDraft?.auto ?? false}
          pendingJunction={state.pendingJunction !== null}
          pendingRack={state.pendingRack !== null}
          jumpTarget={jumpTarget}
          showNavigator
          cornerTools={controller && canEdit ? <CadToolbar controller={controller} /> : undefined}
          selectedEntities={selectedEntities}
          onRequestCloudSave={canEdit ? onRequestCloudSave : undefined}
        />
        {controller && canEdit && controller.selection.length > 0 && (
          <div className="device-layout-inspector">
            <CadInspector controller={controller} />
          </div>
        )}
      </div>
      <ToolRail tool={state.tool} toggles={toggles} onTool={(tool) => panelActions.setTool(tool)} textSettings={<ViewTextSettings viewKey="deviceLayout" variant="rail" />} />
      <SidePanel label={translate("Strumenti")} side="right" desktopCollapsible className="device-layout-right">
        <DrawingToolsPanel
          drawing={drawing}
          drawingCount={drawings.length}
          canEdit={canEdit}
          tool={state.tool}
          toggles={toggles}
          stats={stats}
          selectedLayer={selectedLayer}
          notice={state.notice}
          drafts={drafts}
          selection={selection}
          selectedEntityCount={selectedEntities.size}
          cadHistory={cadHistory}
          pendingJunction={state.pendingJunction}
          pendingRack={state.pendingRack}
          device={deviceInfo}
          cable={cableInfo}
          routes={shown}
          zones={drawingZones}
          floors={drawingFloors}
          zoneFloor={(zone) => tracedZoneFloor(zone, drawingFloors)}
          junctions={junctions}
          racks={rackRows}
          zoneGroups={zoneGroups}
          projectFloors={floors}
          signalTypes={[...signalTypes]}
          actions={panelActions}
        />
      </SidePanel>
      {dragOver && (
        <div className="device-layout-drop" data-testid="drop-overlay">
          {translate("Rilascia il disegno per importarlo (PNG, JPG, PDF, SVG, DXF, DWG)")}
        </div>
      )}
      {pending?.kind === "pdf" && (
        <PdfPageImportDialog
          file={pending.file}
          mode={pending.replace ? "replace" : "import"}
          onClose={() => setPending(null)}
          onImported={(id) => {
            setPending(null);
            activate(id);
          }}
          onReplace={(next) => {
            const target = drawings.find((entry) => entry.id === pending.replace);
            const file = pending.file;
            setPending(null);
            if (target) void replaceFile(target, next, file);
          }}
        />
      )}
      {pending?.kind === "dwg" && (
        <DwgImportDialog
          key={pending.file.name + pending.file.lastModified}
          file={pending.file}
          onClose={() => setPending(null)}
          onCloud={() => {
            const file = pending.file;
            setPending(null);
            setImporting(true);
            importDrawingDirectly(file)
              .then((added) => activate(added.id))
              .catch((error: unknown) => setImportError(errorMessage(error)))
              .finally(() => setImporting(false));
          }}
          onLocalImported={(converted) => {
            setPending(null);
            attachDrawingToCloud(converted)
              .then((attached) => {
                activate(addDrawing(attached));
              })
              .catch((error: unknown) => setImportError(errorMessage(error)));
          }}
        />
      )}
      {wizardOpen && drawing && (
        <LayoutWizard
          drawing={drawing}
          canEdit={canEdit}
          page={{ tool: state.tool, zoneDraft: state.zoneDraft, floorDraft: state.floorDraft, pendingJunction: state.pendingJunction, selection }}
          floors={drawingFloors}
          zones={drawingZones}
          junctions={junctions}
          projectFloors={floors}
          projectZones={zones}
          device={deviceInfo}
          actions={wizardActions}
          panel={panelActions}
          setTool={(tool, wizardDrafts) =>
            update((was) => ({
              ...withTool(was, tool),
              pendingJunction: tool === "junction" ? was.pendingJunction : null,
              ...(wizardDrafts && "zone" in wizardDrafts ? { zoneDraft: wizardDrafts.zone ?? null } : {}),
              ...(wizardDrafts && "floor" in wizardDrafts ? { floorDraft: wizardDrafts.floor ?? null } : {}),
            }))
          }
          cableEnds={devicesById}
          sameFloor={onSameFloor}
          typography={typography}
          signalTypes={signalTypes}
          colors={colors}
          onClose={() => setWizardOpen(false)}
        />
      )}
      {aligning && drawing && (
        <DrawingAlignmentWizard
          sourceDrawing={drawing}
          drawings={drawings}
          devices={project.devices}
          connections={project.connections}
          zones={layoutZones}
          floors={layoutFloors}
          junctions={junctions}
          routes={routes}
          onClose={() => setAligning(false)}
          onApplied={(id) => {
            setAligning(false);
            activate(id);
          }}
        />
      )}
    </div>
  );
}

const mm = (size: { widthMm: number | null; heightMm: number | null }) => ({ widthMm: size.widthMm, heightMm: size.heightMm });

interface DrawingRowProps {
  drawing: Drawing;
  active: boolean;
  canEdit: boolean;
  renaming: boolean;
  goToOpen: boolean;
  zones: readonly { id: string; name: string; color: string; points: Point[]; floorId?: string | null; drawingId: string }[];
  floors: readonly { id: string; name: string; color: string; points: Point[] }[];
  onActivate(): void;
  onRename(on: boolean): void;
  onGoTo(on: boolean): void;
  onJump(kind: "zone" | "floor", id: string, points: readonly Point[]): void;
  onDelete(): void;
}

function DrawingRow({ drawing, active, canEdit, renaming, goToOpen, zones, floors, onActivate, onRename, onGoTo, onJump, onDelete }: DrawingRowProps) {
  const hasShapes = zones.length > 0 || floors.length > 0;
  const zoneOf = (zone: DrawingRowProps["zones"][number]) => tracedZoneFloor(zone, floors as never);
  return (
    <div className={`device-layout-drawing${active ? " active" : ""}`} data-testid="drawing-row" data-drawing-id={drawing.id} data-active={active || undefined}>
      <div className="tools-row" onClick={onActivate}>
        {renaming ? (
          <input
            type="text"
            autoFocus
            value={drawing.name}
            onChange={(event) => setDrawingName(drawing.id, event.target.value)}
            onKeyDown={(event) => (event.key === "Enter" || event.key === "Escape") && onRename(false)}
            onBlur={() => onRename(false)}
            data-testid="drawing-rename-field"
          />
        ) : (
          <span className="device-layout-drawing-name">{drawing.name}</span>
        )}
        {canEdit && (
          <button
            type="button"
            title={translate("Rinomina")}
            onClick={(event) => {
              event.stopPropagation();
              onRename(true);
            }}
            data-testid="drawing-rename"
          >
            ✎
          </button>
        )}
        {hasShapes && (
          <button
            type="button"
            title={translate("Vai a un piano o una zona")}
            onClick={(event) => {
              event.stopPropagation();
              onGoTo(!goToOpen);
            }}
            data-testid="drawing-goto"
          >
            🗺 {goToOpen ? "▴" : "▾"}
          </button>
        )}
        {canEdit && (
          <button
            type="button"
            title={translate("Elimina disegno")}
            onClick={(event) => {
              event.stopPropagation();
              onDelete();
            }}
            data-testid="drawing-delete"
          >
            ✕
          </button>
        )}
      </div>
      {goToOpen && (
        <div className="device-layout-goto" data-testid="goto-list">
          {floors.map((floor) => (
            <div key={floor.id}>
              <button type="button" className="tools-list-row" onClick={() => onJump("floor", floor.id, floor.points)}>
                <span className="tools-dot" style={{ background: floor.color }} /> {floor.name}
              </button>
              {zones
                .filter((zone) => zoneOf(zone) === floor.id)
                .map((zone) => (
                  <button key={zone.id} type="button" className="tools-list-row indent" onClick={() => onJump("zone", zone.id, zone.points)}>
                    {zone.name}
                  </button>
                ))}
            </div>
          ))}
          {floors.length > 0 && zones.some((zone) => zoneOf(zone) === null) && <div className="tools-muted">{translate("Senza piano")}</div>}
          {zones
            .filter((zone) => zoneOf(zone) === null)
            .map((zone) => (
              <button key={zone.id} type="button" className="tools-list-row" onClick={() => onJump("zone", zone.id, zone.points)}>
                {zone.name}
              </button>
            ))}
        </div>
      )}
    </div>
  );
}

interface DeviceListViewProps {
  list: ReturnType<typeof deviceList>;
  armed: string | null;
  canEdit: boolean;
  selectedId: string | null;
  onArm(id: string): void;
  onSelect(id: string): void;
}

function DeviceEntry({ device, placed, armed, canEdit, selected, onArm, onSelect }: { device: Device; placed: boolean | null; armed: boolean; canEdit: boolean; selected: boolean; onArm(): void; onSelect(): void }) {
  return (
    <div
      className={`device-layout-device${armed ? " armed" : ""}${selected ? " selected" : ""}`}
      draggable={canEdit}
      onDragStart={(event) => {
        event.dataTransfer.setData(PLAN_DEVICE_DRAG_TYPE, device.id);
        event.dataTransfer.effectAllowed = "move";
      }}
      onClick={onSelect}
      data-testid="device-entry"
      data-device-id={device.id}
    >
      <span className="device-layout-device-label">{deviceLabel(device)}</span>
      {typeof device.zone === "string" && device.zone !== "" && <span className="tools-muted">{device.zone}</span>}
      {placed !== null && <span className="tools-badge">{placed ? translate("Posizionato") : translate("Non posizionato")}</span>}
      {canEdit && (
        <button
          type="button"
          title={armed ? translate("Annulla") : translate("Tocca, poi tocca il disegno per posizionarlo (alternativa al trascinamento)")}
          onClick={(event) => {
            event.stopPropagation();
            onArm();
          }}
          data-testid="device-arm"
        >
          {armed ? "✕" : "📍"}
        </button>
      )}
    </div>
  );
}

function Groups({ groups, ...rest }: Omit<DeviceListViewProps, "list"> & { groups: DeviceGroup[] }) {
  return (
    <>
      {groups.map((group) => (
        <div key={group.row.key} className="device-layout-group">
          <div className="tools-muted">{group.row.label}</div>
          {group.devices.map((device) => (
            <DeviceEntry key={device.id} device={device} placed={null} armed={rest.armed === device.id} canEdit={rest.canEdit} selected={rest.selectedId === device.id} onArm={() => rest.onArm(device.id)} onSelect={() => rest.onSelect(device.id)} />
          ))}
        </div>
      ))}
    </>
  );
}

function DeviceListView({ list, ...rest }: DeviceListViewProps) {
  if (list.kind === "all") {
    return (
      <div className="device-layout-devices" data-testid="device-list">
        <div className="tools-name">{translate("Non posizionati ({0})", [String(list.unplaced)])}</div>
        {list.groups.length === 0 ? <p className="tools-muted">{translate("Nessun dispositivo da posizionare.")}</p> : <Groups groups={list.groups} {...rest} />}
      </div>
    );
  }
  return (
    <div className="device-layout-devices" data-testid="device-list">
      <div className="tools-name" data-testid="zone-count">
        {list.zone.name} — {translatePlural(list.placed, "{n}/{0} posizionato", "{n}/{0} posizionati", [String(list.total)])}
      </div>
      {list.devices.length === 0 ? (
        <p className="tools-muted">{translate("Nessun dispositivo in questa zona.")}</p>
      ) : (
        list.devices.map(({ device, placed }) => (
          <DeviceEntry key={device.id} device={device} placed={placed} armed={rest.armed === device.id} canEdit={rest.canEdit} selected={rest.selectedId === device.id} onArm={() => rest.onArm(device.id)} onSelect={() => rest.onSelect(device.id)} />
        ))
      )}
      <div className="tools-name">{translate("Non posizionati in altre zone ({0})", [String(list.others)])}</div>
      <Groups groups={list.otherGroups} {...rest} />
    </div>
  );
}

