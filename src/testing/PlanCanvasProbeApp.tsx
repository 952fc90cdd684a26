// Stands in for App in the browser test of the floor-plan canvas (e2e/planCanvas.e2e.ts) until the
// Device Layout page exists; the product never imports it. It signs in a local owner and opens (or
// first creates) a project whose drawings are written straight into the drawings store: a
// calibrated image drawing with a PNG drawn here, two coded devices and a cable, a floor, a zone, a
// rack holding a device and a dimension; a second drawing whose raster file cannot be loaded.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Device } from "../model/records";
import { DrawingCanvas, PLAN_DEVICE_DRAG_TYPE, type DrawingCanvasHandle, type PlanCanvasActions } from "../components/DeviceLayout/DrawingCanvas";
import type { PlanSelection } from "../components/DeviceLayout/PlanOverlays";
import type { PlanTool } from "../components/DeviceLayout/planView";
import { useCadClipboard, useCadController } from "../components/DeviceLayout/useCadController";
import { usePlanCanvasActions } from "../components/DeviceLayout/usePlanCanvasActions";
import { usePortTypes } from "../components/useLibrary";
import { ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { ThemeProvider, useTheme } from "../providers/ThemeProvider";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { useCableRoutes, useDrawings, useLayoutFloors, useRacks } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";
import { BOTH_TOGGLES_ON, createLengthIndex, estimateText, sameFloor, shownCables } from "../utils/deviceLayoutCable";
import { resolveViewTypography } from "../utils/viewTypography";

setLocalDataOwner(new URLSearchParams(location.search).get("owner") ?? "user-plan-canvas");

const PLAN = "plan-img";

/** A floor plan drawn at test time: outer walls, two rooms and a door. */
function drawPlanPng(width: number, height: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext("2d")!;
  g.fillStyle = "#f8fafc";
  g.fillRect(0, 0, width, height);
  g.strokeStyle = "#334155";
  g.lineWidth = 8;
  g.strokeRect(40, 40, width - 80, height - 80);
  g.beginPath();
  g.moveTo(500, 40);
  g.lineTo(500, 260);
  g.moveTo(500, 340);
  g.lineTo(500, height - 40);
  g.stroke();
  return canvas.toDataURL("image/png");
}

function device(id: string, code: string, fields: Partial<Device>): Device {
  return { id, typeId: "ptz-camera", label: id, uniqueCode: code, x: 0, y: 0, zone: "Sala", zoneId: null, extraZones: [], extraRotations: {}, extraPositions: {}, customPhysicalWidthMm: 400, customPhysicalHeightMm: 300, ...fields };
}

function fixture(): ProjectBundle {
  const width = 1000;
  const height = 600;
  const image: Drawing = {
    ...createDrawingRecord({ sourceType: "image", width, height, name: "Piano terra", rasterBackground: { dataUrl: drawPlanPng(width, height), mimeType: "image/png", fileName: "piano.png" } }),
    id: PLAN,
    units: "mm",
    scale: 10,
    calibration: { pointA: { x: 0, y: 0 }, pointB: { x: 100, y: 0 }, realDistance: 1000, unit: "mm" },
  };
  const missing: Drawing = { ...createDrawingRecord({ sourceType: "image", width, height, name: "Piano primo" }), id: "plan-missing", rasterFileId: "raster-missing" };
  return {
    ...emptyProjectBundle(),
    devices: [
      device("cam-a", "TV-01", { layoutDrawingId: PLAN, layoutX: 200, layoutY: 200 }),
      device("cam-b", "TV-02", { layoutDrawingId: PLAN, layoutX: 700, layoutY: 250 }),
      device("cam-c", "TV-03", {}),
      device("sw-1", "SW-01", { typeId: "switch-24p", rackId: "rack-1", layoutDrawingId: PLAN, layoutX: 800, layoutY: 450 }),
    ],
    connections: [{ id: "cbl-1", fromDeviceId: "cam-a", fromPortId: "lan", toDeviceId: "cam-b", toPortId: "lan", type: "lan", code: "C-1", layoutRoute: null }],
    racks: [{ id: "rack-1", name: "Rack A", totalU: 42, layoutDrawingId: PLAN, layoutX: 800, layoutY: 450 }],
    drawings: [image, missing],
    deviceLayoutFloors: [{ id: "fl-1", drawingId: PLAN, name: "Piano terra", color: "#facc15", points: [{ x: 60, y: 60 }, { x: 940, y: 60 }, { x: 940, y: 540 }, { x: 60, y: 540 }], floorRefId: null, elevationM: 0 }],
    deviceLayoutZones: [{ id: "lz-1", drawingId: PLAN, name: "Sala", color: "#38bdf8", points: [{ x: 80, y: 80 }, { x: 480, y: 80 }, { x: 480, y: 380 }, { x: 80, y: 380 }], zone: "Sala", floorId: "fl-1" }],
    deviceLayoutDimensions: [{ id: "dim-1", drawingId: PLAN, kind: "horizontal", a: { x: 100, y: 520 }, b: { x: 500, y: 520 }, offset: 10, unit: "mm", precision: 0, text: null }],
  };
}

let opening: Promise<{ id: string; bundle: ProjectBundle }> | null = null;
const openFirstProject = () => (opening ??= openProject());

async function openProject(): Promise<{ id: string; bundle: ProjectBundle }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Pianta e2e", fixture()));
  const bundle = (await loadProjectBundle(id)) ?? fixture();
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

const NO_SELECTION: PlanSelection = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };
const missingRaster = () => Promise.resolve(null);

function Editor({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Pianta e2e");
  const project = useProject();
  const drawings = useDrawings();
  const racks = useRacks();
  const routes = useCableRoutes();
  const floors = useLayoutFloors();
  const { theme } = useTheme();
  const signalTypes = usePortTypes();
  const [drawingId, setDrawingId] = useState(PLAN);
  const [tool, setTool] = useState<PlanTool>("pan");
  const [records, setRecords] = useState<Record<string, string | null>>({});
  const [readiness, setReadiness] = useState("");
  const canvas = useRef<DrawingCanvasHandle>(null);
  const drawing = drawings.find((entry) => entry.id === drawingId) ?? null;
  const [clipboard, setClipboard] = useCadClipboard();
  const controller = useCadController({ drawing, viewScale: 1, clipboard, setClipboard });
  const selectRecord = useCallback<PlanCanvasActions["selectRecord"]>((what, id) => setRecords((current) => ({ ...current, [what]: id })), []);
  const actions = usePlanCanvasActions(drawing, controller, selectRecord);
  const devicesById = useMemo(() => new Map(project.devices.map((entry) => [entry.id, entry])), [project.devices]);
  const cables = useMemo(() => (drawing ? shownCables(project.connections, project.devices, racks, drawing.id, BOTH_TOGGLES_ON) : []), [project.connections, project.devices, racks, drawing]);
  const index = useMemo(() => createLengthIndex({ devices: project.devices, drawings, routes, floors, junctions: [] }), [project.devices, drawings, routes, floors]);
  const shownRoutes = useMemo(() => new Set(routes.map((route) => route.id)), [routes]);
  const onSameFloor = useCallback((a: Device, b: Device) => sameFloor(a, b, floors), [floors]);
  const typography = useMemo(() => resolveViewTypography(project.titleBlock, "deviceLayout"), [project.titleBlock]);
  const colors = useMemo(() => ({ medium: "screen" as const, theme: theme === "dark" ? ("dark" as const) : ("light" as const) }), [theme]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "z") {
        event.preventDefault();
        project.undo();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [project]);
  const selection: PlanSelection = {
    ...NO_SELECTION,
    deviceId: project.selection?.kind === "device" ? project.selection.id : null,
    cableId: project.selection?.kind === "connection" ? project.selection.id : null,
    rackId: records.rack ?? null,
    zoneId: records.zone ?? null,
    floorId: records.floor ?? null,
  };
  const cable = project.connections.find((entry) => entry.id === "cbl-1");
  const rack = racks.find((entry) => entry.id === "rack-1");
  const state = {
    devices: project.devices.map((entry) => ({ id: entry.id, x: entry.layoutX ?? null, y: entry.layoutY ?? null, drawing: entry.layoutDrawingId ?? null })),
    rack: rack ? { x: rack.layoutX, y: rack.layoutY } : null,
    route: cable?.layoutRoute ?? null,
  };
  return (
    <main style={{ display: "flex", flexDirection: "column", gap: 6, padding: 6, height: "100vh", boxSizing: "border-box" }}>
      <div style={{ display: "flex", gap: 6, alignItems: "center", flexWrap: "wrap" }}>
        {(["pan", "route", "select"] as const).map((entry) => (
          <button key={entry} type="button" data-testid={`tool-${entry}`} aria-pressed={tool === entry} onClick={() => setTool(entry)}>
            {entry}
          </button>
        ))}
        <button type="button" data-testid="drawing-missing" onClick={() => setDrawingId(drawingId === PLAN ? "plan-missing" : PLAN)}>
          {drawingId}
        </button>
        <button
          type="button"
          data-testid="print-ready"
          onClick={() => {
            setReadiness("…");
            canvas.current!.waitForPrintReady().then(
              () => setReadiness("ready"),
              (error: unknown) => setReadiness(`error: ${error instanceof Error ? error.message : String(error)}`),
            );
          }}
        >
          ready?
        </button>
        <span data-testid="readiness">{readiness}</span>
        <span
          draggable
          data-testid="drag-cam-c"
          style={{ border: "1px solid #64748b", padding: "0 6px", cursor: "grab" }}
          onDragStart={(event) => event.dataTransfer.setData(PLAN_DEVICE_DRAG_TYPE, "cam-c")}
        >
          TV-03
        </span>
        <span data-testid="cable-estimate">{cable ? estimateText(index.estimate(cable)) : ""}</span>
      </div>
      <div style={{ flex: 1, minHeight: 0, position: "relative" }} data-testid="plan-host">
        <DrawingCanvas
          ref={canvas}
          drawing={drawing}
          tool={tool}
          controller={controller}
          actions={actions}
          canEdit={project.canEdit}
          selection={selection}
          cables={cables}
          cableEnds={devicesById}
          sameFloor={onSameFloor}
          shownRoutes={shownRoutes}
          typography={typography}
          signalTypes={signalTypes}
          colors={colors}
          showNavigator
          loadRaster={missingRaster}
        />
      </div>
      <pre data-testid="plan-state" style={{ fontSize: 10, margin: 0, maxHeight: 60, overflow: "auto" }}>
        {JSON.stringify(state)}
      </pre>
    </main>
  );
}

export function App() {
  const [open, setOpen] = useState<{ id: string; bundle: ProjectBundle } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    openFirstProject().then(setOpen, (error: unknown) => setFailure(String(error)));
  }, []);
  if (failure) return <p data-testid="failure">{failure}</p>;
  if (!open) return <p data-testid="opening">…</p>;
  return (
    <ThemeProvider>
      <ProjectProvider key={open.id} initialProject={open.bundle}>
        <Editor projectId={open.id} />
      </ProjectProvider>
    </ThemeProvider>
  );
}
