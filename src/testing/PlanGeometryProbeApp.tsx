// Stands in for App in the floor-plan canvas's geometry browser test (e2e/planGeometry.e2e.ts) until
// the Device Layout page exists; the product never imports it. It signs in against the backend of
// its build, links a new local project to a cloud project made by the real client, takes dropped
// drawings through the direct import (a DXF's entities go to a geometry file) and shows the chosen
// drawing on the canvas in the select tool, reporting the CAD entities clicked or dragged over and
// drawing the clicked ones selected. Its geometry memory is emptied after each import, so the
// canvas loads the geometry file from the file service.
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent, type FormEvent } from "react";
import { signIn } from "../accounts/authService";
import { createCloudProject } from "../cloud/cloudProjects";
import { DrawingCanvas, type DrawingCanvasHandle, type PlanCanvasActions } from "../components/DeviceLayout/DrawingCanvas";
import type { PlanSelection } from "../components/DeviceLayout/PlanOverlays";
import { useCadClipboard, useCadController } from "../components/DeviceLayout/useCadController";
import { usePlanCanvasActions } from "../components/DeviceLayout/usePlanCanvasActions";
import { usePortTypes } from "../components/useLibrary";
import { createDrawingRecord } from "../drawing/drawingRecord";
import { clearGeometryCache, getCachedGeometry } from "../drawing/geometryCache";
import type { VectorEntity } from "../drawing/types";
import { importDrawingDirectly } from "../drawingCloud/directImport";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { ProjectProvider, useOpenProjectSaving, useProject } from "../provider/ProjectProvider";
import { installSyncStateSource } from "../provider/syncState";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { addDrawing } from "../stores/drawingsStore";
import { useDrawings } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";
import { resolveViewTypography } from "../utils/viewTypography";

interface Opened {
  id: string;
  bundle: ProjectBundle | null;
}

declare global {
  interface Window {
    /** The entities of the shown drawing's geometry file once the canvas loaded it. */
    __planGeometry?: () => VectorEntity[] | null;
  }
}

async function openProject(userId: string): Promise<Opened> {
  setLocalDataOwner(userId);
  const id = await createProject("Pianta geometria e2e");
  const bundle = await loadProjectBundle(id);
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

const NO_SELECTION: PlanSelection = { deviceId: null, cableId: null, routeId: null, zoneId: null, floorId: null, junctionId: null, rackId: null, editingZoneId: null, editingFloorId: null };

function Plan({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Pianta geometria e2e");
  const project = useProject();
  const drawings = useDrawings();
  const signalTypes = usePortTypes();
  const [shownId, setShownId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [linked, setLinked] = useState(false);
  const [picked, setPicked] = useState<ReadonlySet<number>>(new Set());
  const [report, setReport] = useState("");
  const [readiness, setReadiness] = useState("");
  const canvas = useRef<DrawingCanvasHandle>(null);
  const drawing = drawings.find((entry) => entry.id === shownId) ?? null;
  const [clipboard, setClipboard] = useCadClipboard();
  const controller = useCadController({ drawing, viewScale: 1, clipboard, setClipboard });
  const selectRecord = useCallback<PlanCanvasActions["selectRecord"]>(() => undefined, []);
  const base = usePlanCanvasActions(drawing, controller, selectRecord);
  const actions = useMemo<PlanCanvasActions>(
    () => ({
      ...base,
      entityClick: (index, shift) => {
        setReport(`click: ${index === null ? "nessuna" : index}${shift ? " +shift" : ""}`);
        setPicked(new Set(index === null ? [] : [index]));
      },
      entityArea: (indices, shift) => {
        setReport(`area: ${indices.length}${shift ? " +shift" : ""}`);
        setPicked(new Set(indices));
      },
    }),
    [base],
  );
  const devices = useMemo(() => new Map(project.devices.map((entry) => [entry.id, entry])), [project.devices]);
  const typography = useMemo(() => resolveViewTypography(project.titleBlock, "deviceLayout"), [project.titleBlock]);
  const geometryFileId = drawing?.geometryFileId ?? null;
  useEffect(() => {
    window.__planGeometry = () => (geometryFileId ? getCachedGeometry(geometryFileId) : null);
  }, [geometryFileId]);

  async function link() {
    const created = await createCloudProject("Pianta geometria e2e", emptyProjectBundle());
    installSyncStateSource({ sessionLocalId: () => projectId, syncState: () => ({ status: "synced", cloudProjectId: created.id, cloudRevision: 1 }) });
    setLinked(true);
  }

  async function take(file: File) {
    setError(null);
    try {
      const imported = await importDrawingDirectly(file);
      clearGeometryCache();
      setPicked(new Set());
      setShownId(imported.id);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  }

  function dropped(event: DragEvent<HTMLDivElement>) {
    event.preventDefault();
    for (const file of Array.from(event.dataTransfer.files)) void take(file);
  }

  function addOffline() {
    const record = { ...createDrawingRecord({ sourceType: "dxf", width: 1000, height: 600, name: "Senza geometria" }), geometryFileId: "00000000-0000-4000-8000-000000000000" };
    addDrawing(record);
    setShownId(record.id);
  }

  return (
    <main style={{ display: "flex", flexDirection: "column", gap: 6, padding: 6, height: "100vh", boxSizing: "border-box", fontFamily: "sans-serif" }}>
      <div style={{ display: "flex", gap: 8, alignItems: "center", flexWrap: "wrap" }}>
        <span data-testid="cloud">{linked ? "collegato" : "locale"}</span>
        {!linked && (
          <button type="button" data-testid="link-cloud" onClick={() => void link()}>
            Collega al cloud
          </button>
        )}
        <div data-testid="drop-zone" onDragOver={(event) => event.preventDefault()} onDrop={dropped} style={{ padding: "2px 12px", border: "2px dashed #94a3b8" }}>
          Trascina un disegno
        </div>
        <button type="button" data-testid="add-offline" onClick={addOffline}>
          senza geometria
        </button>
        {drawings.map((entry) => (
          <button key={entry.id} type="button" data-testid="show-drawing" data-name={entry.name} aria-pressed={entry.id === shownId} onClick={() => setShownId(entry.id)}>
            {entry.name}
          </button>
        ))}
        <button
          type="button"
          data-testid="print-ready"
          onClick={() => {
            setReadiness("…");
            canvas.current!.waitForPrintReady().then(
              () => setReadiness("ready"),
              (failure: unknown) => setReadiness(`error: ${failure instanceof Error ? failure.message : String(failure)}`),
            );
          }}
        >
          pronto?
        </button>
        <span data-testid="readiness">{readiness}</span>
        <span data-testid="pick-report">{report}</span>
        {error && <span data-testid="import-error">{error}</span>}
      </div>
      <div style={{ flex: 1, minHeight: 0, position: "relative" }}>
        <DrawingCanvas
          ref={canvas}
          drawing={drawing}
          tool="select"
          controller={controller}
          actions={actions}
          canEdit={project.canEdit}
          selection={NO_SELECTION}
          cables={[]}
          cableEnds={devices}
          sameFloor={() => true}
          shownRoutes={new Set()}
          typography={typography}
          signalTypes={signalTypes}
          colors={{ medium: "screen", theme: "light" }}
          selectedEntities={picked}
          showNavigator
        />
      </div>
    </main>
  );
}

export function App() {
  const [opened, setOpened] = useState<Opened | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");

  async function submit(event: FormEvent) {
    event.preventDefault();
    const answer = await signIn(email, password);
    if (answer.error !== null) {
      setFailure(answer.error);
      return;
    }
    try {
      setOpened(await openProject(answer.data.user.id));
    } catch (error) {
      setFailure(String(error));
    }
  }

  if (opened) {
    return (
      <ProjectProvider key={opened.id} initialProject={opened.bundle ?? {}}>
        <Plan projectId={opened.id} />
      </ProjectProvider>
    );
  }
  return (
    <form onSubmit={(event) => void submit(event)} style={{ fontFamily: "sans-serif", padding: 16, display: "grid", gap: 8, maxWidth: 320 }}>
      <input data-testid="email" type="email" value={email} onChange={(event) => setEmail(event.target.value)} placeholder="email" />
      <input data-testid="password" type="password" value={password} onChange={(event) => setPassword(event.target.value)} placeholder="password" />
      <button type="submit" data-testid="sign-in">
        Accedi
      </button>
      {failure && <p data-testid="failure">{failure}</p>}
    </form>
  );
}
