// Stands in for App in the browser test of the revision alignment wizard (e2e/drawingAlignment.e2e.ts)
// until the Device Layout page offers it; the product never imports it. It signs in a local owner
// and opens (or first creates) a project with two image drawings of one floor plan: the old one, and
// a new revision drawn at half the size and shifted by (50, 25); on the old one two devices with a
// routed cable, a traced floor, a zone, a shared route and a junction. "Allinea" opens the wizard;
// Ctrl+Z is the project's undo and Ctrl+Shift+Z its redo; the records' state is shown as JSON.
import { useEffect, useState } from "react";
import { DrawingAlignmentWizard } from "../components/DeviceLayout/DrawingAlignmentWizard";
import { ConfirmProvider } from "../components/ConfirmProvider";
import { createDrawingRecord } from "../drawing/drawingRecord";
import type { Drawing } from "../drawing/types";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import type { Device } from "../model/records";
import { ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { ThemeProvider } from "../providers/ThemeProvider";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, listProjects, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { useCableRoutes, useDrawings, useJunctions, useLayoutFloors, useLayoutZones } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";

setLocalDataOwner(new URLSearchParams(location.search).get("owner") ?? "user-alignment");

/** The plan: outer walls, a partition with a door gap and a column, at `scale` and shifted by `shift`. */
function drawPlanPng(width: number, height: number, scale: number, shift: number[]): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext("2d")!;
  g.fillStyle = "#f8fafc";
  g.fillRect(0, 0, width, height);
  g.setTransform(scale, 0, 0, scale, shift[0]!, shift[1]!);
  g.strokeStyle = "#334155";
  g.lineWidth = 8;
  g.strokeRect(40, 40, 920, 520);
  g.beginPath();
  g.moveTo(500, 40);
  g.lineTo(500, 260);
  g.moveTo(500, 340);
  g.lineTo(500, 560);
  g.stroke();
  g.fillStyle = "#334155";
  g.fillRect(720, 280, 40, 40);
  return canvas.toDataURL("image/png");
}

function device(id: string, code: string, fields: Partial<Device>): Device {
  return { id, typeId: "ptz-camera", label: id, uniqueCode: code, x: 0, y: 0, zone: "Sala", zoneId: null, extraZones: [], extraRotations: {}, extraPositions: {}, ...fields };
}

function fixture(): ProjectBundle {
  const old: Drawing = {
    ...createDrawingRecord({ sourceType: "image", width: 1000, height: 600, name: "Piano terra rev A", rasterBackground: { dataUrl: drawPlanPng(1000, 600, 1, [0, 0]), mimeType: "image/png", fileName: "rev-a.png" } }),
    id: "rev-a",
  };
  const revision: Drawing = {
    ...createDrawingRecord({ sourceType: "image", width: 600, height: 350, name: "Piano terra rev B", rasterBackground: { dataUrl: drawPlanPng(600, 350, 0.5, [50, 25]), mimeType: "image/png", fileName: "rev-b.png" } }),
    id: "rev-b",
  };
  return {
    ...emptyProjectBundle(),
    devices: [
      device("cam-a", "TV-01", { layoutDrawingId: "rev-a", layoutX: 200, layoutY: 200, layoutFloorId: "fl-1", layoutRotation: 90 }),
      device("cam-b", "TV-02", { layoutDrawingId: "rev-a", layoutX: 700, layoutY: 400, layoutFloorId: "fl-1" }),
    ],
    connections: [{ id: "cbl-1", fromDeviceId: "cam-a", fromPortId: "lan", toDeviceId: "cam-b", toPortId: "lan", type: "lan", code: "C-1", layoutRoute: [{ x: 200, y: 200 }, { x: 200, y: 400 }, { x: 700, y: 400 }] }],
    drawings: [old, revision],
    deviceLayoutFloors: [{ id: "fl-1", drawingId: "rev-a", name: "Piano terra", color: "#facc15", points: [{ x: 40, y: 40 }, { x: 960, y: 40 }, { x: 960, y: 560 }, { x: 40, y: 560 }], floorRefId: null, elevationM: 0 }],
    deviceLayoutZones: [{ id: "lz-1", drawingId: "rev-a", name: "Sala", color: "#38bdf8", points: [{ x: 60, y: 60 }, { x: 480, y: 60 }, { x: 480, y: 540 }, { x: 60, y: 540 }], zone: "Sala", floorId: "fl-1" }],
    deviceLayoutRoutes: [{ id: "route-1", drawingId: "rev-a", name: "Dorsale", points: [{ x: 100, y: 500 }, { x: 900, y: 500 }], fromZone: "Sala", toZone: "Ufficio", signalTypes: [] }],
    deviceLayoutJunctions: [{ id: "j-1", name: "Cavedio", color: "#f97316", points: [{ floorId: "fl-1", x: 740, y: 300 }] }],
  };
}

let opening: Promise<{ id: string; bundle: ProjectBundle }> | null = null;
const openFirstProject = () => (opening ??= openProject());

async function openProject(): Promise<{ id: string; bundle: ProjectBundle }> {
  const [first] = await listProjects();
  const id = first?.id ?? (await createProject("Allineamento e2e", fixture()));
  const bundle = (await loadProjectBundle(id)) ?? fixture();
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

function Editor({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Allineamento e2e");
  const project = useProject();
  const drawings = useDrawings();
  const zones = useLayoutZones();
  const floors = useLayoutFloors();
  const routes = useCableRoutes();
  const junctions = useJunctions();
  const [open, setOpen] = useState(false);
  const [applied, setApplied] = useState<string | null>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "z") {
        event.preventDefault();
        if (event.shiftKey) project.redo();
        else project.undo();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [project]);
  const source = drawings.find((drawing) => drawing.id === "rev-a");
  const round = (value: unknown) => (typeof value === "number" ? Math.round(value * 10) / 10 : value);
  const state = {
    applied,
    devices: project.devices.map((entry) => ({ id: entry.id, drawing: entry.layoutDrawingId ?? null, x: round(entry.layoutX), y: round(entry.layoutY), rotation: round(entry.layoutRotation), floor: entry.layoutFloorId ?? null })),
    route: project.connections.find((entry) => entry.id === "cbl-1")?.layoutRoute ?? null,
    zone: zones.map((entry) => ({ drawing: entry.drawingId, first: entry.points[0] })),
    floor: floors.map((entry) => ({ drawing: entry.drawingId, first: entry.points[0] })),
    shared: routes.map((entry) => ({ drawing: entry.drawingId, first: entry.points[0] })),
    junction: junctions.map((entry) => entry.points[0]),
  };
  return (
    <main style={{ padding: 8 }}>
      <button type="button" data-testid="open-wizard" disabled={!source} onClick={() => setOpen(true)}>
        Allinea
      </button>
      <pre data-testid="alignment-state" style={{ fontSize: 11 }}>
        {JSON.stringify(state)}
      </pre>
      {open && source && (
        <DrawingAlignmentWizard
          sourceDrawing={source}
          drawings={drawings}
          devices={project.devices}
          connections={project.connections}
          zones={zones}
          floors={floors}
          junctions={junctions}
          routes={routes}
          onClose={() => setOpen(false)}
          onApplied={(id) => {
            setOpen(false);
            setApplied(id);
          }}
        />
      )}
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
      <ConfirmProvider>
        <ProjectProvider key={open.id} initialProject={open.bundle}>
          <Editor projectId={open.id} />
        </ProjectProvider>
      </ConfirmProvider>
    </ThemeProvider>
  );
}
