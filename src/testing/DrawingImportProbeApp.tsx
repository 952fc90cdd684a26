// Stands in for App in the drawing import's browser test (e2e/drawingImport.e2e.ts) until the
// device layout page offers the import; the product never imports it. It signs in against the
// backend of its build, opens a local project with local saving, and takes dropped files the way
// the page will: the road of the file, the dispatcher (DXF in its worker), the cloud attach and
// the drawings store. "Collega al cloud" makes a cloud project with the real client and names it
// through the sync-state seam; each drawing then shows its files and, for a DWG, its conversion.
import { useState, type DragEvent, type FormEvent } from "react";
import { signIn } from "../accounts/authService";
import { createCloudProject } from "../cloud/cloudProjects";
import { downloadProjectFile } from "../cloud/projectFiles";
import { normalizeImportResult } from "../drawing/drawingRecord";
import { drawingImportRoad } from "../drawing/drawingFiles";
import { parseDxfFile } from "../drawing/dxfImport";
import { decodeGeometryFile } from "../drawing/geometryFile";
import type { Drawing, VectorEntity } from "../drawing/types";
import { importDrawingDirectly } from "../drawingCloud/directImport";
import { dwgConversionNotice, useDwgConversion } from "../drawingCloud/dwgConversion";
import { emptyProjectBundle, type ProjectBundle } from "../model/bundle";
import { ProjectProvider, useOpenProjectSaving } from "../provider/ProjectProvider";
import { installSyncStateSource } from "../provider/syncState";
import { setLocalDataOwner } from "../storage/localDataOwner";
import { createProject, loadProjectBundle } from "../storage/projectStore";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { useDrawings } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";

interface Opened {
  id: string;
  bundle: ProjectBundle | null;
}

async function openProject(userId: string): Promise<Opened> {
  setLocalDataOwner(userId);
  const id = await createProject("Prova import disegni");
  const bundle = await loadProjectBundle(id);
  beginProjectHydration(id);
  hydrateCatalogStores(bundle);
  return { id, bundle };
}

const PREVIEW = 160;

/** A small picture of the first entities, enough to see that a drawing arrived. */
function Preview({ drawing }: { drawing: Drawing }) {
  const scale = PREVIEW / Math.max(drawing.width, drawing.height, 1);
  const shown = drawing.vectorEntities.slice(0, 2000);
  const shape = (entity: VectorEntity, i: number) => {
    switch (entity.kind) {
      case "line":
        return <line key={i} x1={entity.x1 * scale} y1={entity.y1 * scale} x2={entity.x2 * scale} y2={entity.y2 * scale} />;
      case "polyline":
        return <polyline key={i} fill="none" points={entity.points.map((p) => `${p.x * scale},${p.y * scale}`).join(" ")} />;
      case "circle":
        return <circle key={i} fill="none" cx={entity.cx * scale} cy={entity.cy * scale} r={entity.r * scale} />;
      default:
        return null;
    }
  };
  return (
    <svg width={PREVIEW} height={PREVIEW} style={{ border: "1px solid #cbd5e1", background: "#f8fafc" }} stroke="#0f172a" strokeWidth={1}>
      {shown.map(shape)}
    </svg>
  );
}

function DrawingRow({ drawing, geometryCheck }: { drawing: Drawing; geometryCheck: string | undefined }) {
  const notice = dwgConversionNotice(useDwgConversion(drawing));
  return (
    <li
      data-testid="drawing"
      data-name={drawing.name}
      data-source-type={drawing.sourceType}
      style={{ display: "flex", gap: 16, alignItems: "center", padding: 8, borderBottom: "1px solid #e2e8f0" }}
    >
      <Preview drawing={drawing} />
      <dl style={{ margin: 0, display: "grid", gridTemplateColumns: "auto auto", columnGap: 12 }}>
        <dt>file</dt>
        <dd data-testid="drawing-name">{drawing.name}</dd>
        <dt>tipo</dt>
        <dd data-testid="drawing-type">{drawing.sourceType}</dd>
        <dt>livelli</dt>
        <dd data-testid="drawing-layers">{drawing.layers.map((layer) => `${layer.name}${layer.visible ? "" : " (nascosto)"}`).join(", ")}</dd>
        <dt>entità</dt>
        <dd data-testid="drawing-count">{drawing.vectorEntities.length}</dd>
        <dt>dimensioni</dt>
        <dd data-testid="drawing-size">{`${drawing.width} × ${drawing.height}`}</dd>
        <dt>file geometria</dt>
        <dd data-testid="drawing-geometry">{drawing.geometryFileId ?? "—"}</dd>
        <dt>verifica geometria</dt>
        <dd data-testid="drawing-geometry-check">{geometryCheck ?? "—"}</dd>
        <dt>file sorgente</dt>
        <dd data-testid="drawing-source">{drawing.sourceFileId ?? "—"}</dd>
      </dl>
      {notice && (
        <p data-testid="drawing-notice" style={{ color: notice.color, fontWeight: 600, maxWidth: 320 }}>
          {notice.text}
        </p>
      )}
    </li>
  );
}

/** The entities of a drawing's geometry file against the same file read on the page. */
async function checkGeometry(drawing: Drawing, file: File): Promise<string> {
  if (!drawing.geometryFileId) return "nessun file";
  const downloaded = await downloadProjectFile(drawing.geometryFileId);
  if (!downloaded) return "non scaricabile";
  const decoded = await decodeGeometryFile(downloaded.blob);
  const expected = normalizeImportResult(await parseDxfFile(file)).vectorEntities;
  const same = JSON.stringify(decoded.envelope.entities) === JSON.stringify(expected);
  return `${same ? "uguale" : "diversa"}: ${decoded.envelope.entities.length} entità${decoded.offMainThread ? " (worker)" : ""}`;
}

function Importer({ projectId }: { projectId: string }) {
  useOpenProjectSaving(projectId, "Prova import disegni");
  const drawings = useDrawings();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(0);
  const [cloudId, setCloudId] = useState<string | null>(null);
  const [checks, setChecks] = useState<Record<string, string>>({});

  async function take(file: File) {
    setError(null);
    setBusy((n) => n + 1);
    try {
      const road = drawingImportRoad(file, false);
      if (road !== "direct") throw new Error(`road ${road}`);
      const drawing = await importDrawingDirectly(file);
      if (drawing.geometryFileId) {
        const check = await checkGeometry(drawing, file);
        setChecks((all) => ({ ...all, [drawing.id]: check }));
      }
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy((n) => n - 1);
    }
  }

  function dropped(event: DragEvent<HTMLDivElement>) {
    event.preventDefault();
    event.stopPropagation();
    for (const file of Array.from(event.dataTransfer.files)) void take(file);
  }

  async function linkToCloud() {
    const created = await createCloudProject("Prova import disegni", emptyProjectBundle());
    installSyncStateSource({ sessionLocalId: () => projectId, syncState: () => ({ status: "synced", cloudProjectId: created.id, cloudRevision: 1 }) });
    setCloudId(created.id);
  }

  return (
    <main style={{ fontFamily: "sans-serif", padding: 16 }}>
      <h1 style={{ fontSize: 18 }}>Importa disegno</h1>
      <p data-testid="cloud">{cloudId ? `collegato al cloud: ${cloudId}` : "progetto locale"}</p>
      {!cloudId && (
        <button type="button" data-testid="link-cloud" onClick={() => void linkToCloud()}>
          Collega al cloud
        </button>
      )}
      <div
        data-testid="drop-zone"
        onDragOver={(event) => event.preventDefault()}
        onDrop={dropped}
        style={{ margin: "12px 0", padding: 24, border: "2px dashed #94a3b8", borderRadius: 8, color: "#475569" }}
      >
        Trascina qui un disegno (DXF, DWG)
      </div>
      <p data-testid="busy">{busy > 0 ? "importazione in corso" : "pronto"}</p>
      {error && (
        <p data-testid="import-error" style={{ color: "#dc2626" }}>
          {error}
        </p>
      )}
      <ul data-testid="drawings" style={{ listStyle: "none", padding: 0 }}>
        {drawings.map((drawing) => (
          <DrawingRow key={drawing.id} drawing={drawing} geometryCheck={checks[drawing.id]} />
        ))}
      </ul>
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
    setFailure(null);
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
        <Importer projectId={opened.id} />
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
