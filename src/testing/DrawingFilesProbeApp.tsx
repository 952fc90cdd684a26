// Stands in for App in the browser test of PDF, SVG and raster import (e2e/drawingFiles.e2e.ts)
// until the device layout page offers them; the product never imports it. No account and no
// backend: an empty local project in the drawings store takes dropped files the way the page will
// (PDFs through the page dialog, in import or replace mode, DWGs of the desktop build through the
// DWG dialog, the rest through the dispatcher), and each raster drawing's stored image is decoded
// here to show its real size. "Collegato al cloud" only makes the sync state say so (nothing is
// uploaded: the cloud choice is recorded, not taken).
import { useEffect, useState, type DragEvent } from "react";
import { DwgImportDialog } from "../components/DeviceLayout/DwgImportDialog";
import { PdfPageImportDialog } from "../components/DeviceLayout/PdfPageImportDialog";
import { drawingImportRoad } from "../drawing/drawingFiles";
import type { Drawing } from "../drawing/types";
import { importDrawingDirectly } from "../drawingCloud/directImport";
import { isLocalDwgAvailable } from "../drawingCloud/localDwgImport";
import { installSyncStateSource } from "../provider/syncState";
import { hydrateCatalogStores } from "../stores/catalogDocument";
import { addDrawing, replaceDrawingFile } from "../stores/drawingsStore";
import { useDrawings } from "../stores/hooks";
import { beginProjectHydration } from "../stores/projectHydration";

beginProjectHydration("probe-drawing-files");
hydrateCatalogStores({});

function useDecodedSize(dataUrl: string | null): string {
  const [size, setSize] = useState("—");
  useEffect(() => {
    if (!dataUrl) return;
    let live = true;
    const image = new Image();
    image.src = dataUrl;
    image.decode().then(
      () => live && setSize(`${image.naturalWidth} × ${image.naturalHeight}`),
      () => live && setSize("illeggibile"),
    );
    return () => {
      live = false;
    };
  }, [dataUrl]);
  return size;
}

function DrawingRow({ drawing }: { drawing: Drawing }) {
  const raster = drawing.rasterBackground;
  const decoded = useDecodedSize(raster?.dataUrl ?? null);
  return (
    <li data-testid="drawing" data-name={drawing.name} style={{ display: "flex", gap: 16, padding: 8, borderBottom: "1px solid #e2e8f0" }}>
      {raster && <img src={raster.dataUrl} alt="" style={{ width: 120, height: 120, objectFit: "contain", background: "#f8fafc" }} />}
      <dl style={{ margin: 0, display: "grid", gridTemplateColumns: "auto auto", columnGap: 12 }}>
        <dt>nome</dt>
        <dd data-testid="drawing-name">{drawing.name}</dd>
        <dt>tipo</dt>
        <dd data-testid="drawing-type">{drawing.sourceType}</dd>
        <dt>dimensioni</dt>
        <dd data-testid="drawing-size">{`${Math.round(drawing.width)} × ${Math.round(drawing.height)}`}</dd>
        <dt>immagine</dt>
        <dd data-testid="drawing-raster">{raster ? `${raster.mimeType} ${decoded}` : "—"}</dd>
        <dt>livelli</dt>
        <dd data-testid="drawing-layers">{drawing.layers.map((layer) => layer.name).join(", ")}</dd>
        <dt>entità</dt>
        <dd data-testid="drawing-count">{drawing.vectorEntities.length}</dd>
      </dl>
    </li>
  );
}

export function App() {
  const drawings = useDrawings();
  const [pdf, setPdf] = useState<{ file: File; mode: "import" | "replace" } | null>(null);
  const [replace, setReplace] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(0);
  const [dwg, setDwg] = useState<File | null>(null);
  const [chosen, setChosen] = useState("—");
  const [linked, setLinked] = useState(false);

  function link(on: boolean) {
    setLinked(on);
    installSyncStateSource({ sessionLocalId: () => "probe", syncState: () => ({ status: on ? "synced" : "local-only", cloudProjectId: on ? "cloud-probe" : null, cloudRevision: null }) });
  }

  async function take(file: File) {
    setError(null);
    const road = drawingImportRoad(file, isLocalDwgAvailable());
    if (road === "pdf-dialog") {
      setPdf({ file, mode: replace && drawings.length > 0 ? "replace" : "import" });
      return;
    }
    if (road === "dwg-dialog") {
      setDwg(file);
      return;
    }
    setBusy((n) => n + 1);
    try {
      await importDrawingDirectly(file);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy((n) => n - 1);
    }
  }

  function dropped(event: DragEvent<HTMLDivElement>) {
    event.preventDefault();
    for (const file of Array.from(event.dataTransfer.files)) void take(file);
  }

  return (
    <main style={{ fontFamily: "sans-serif", padding: 16 }}>
      <h1 style={{ fontSize: 18 }}>Importa PDF, SVG e immagini</h1>
      <label>
        <input type="checkbox" data-testid="replace-mode" checked={replace} onChange={(event) => setReplace(event.target.checked)} /> sostituisci il
        primo disegno
      </label>
      <label>
        <input type="checkbox" data-testid="link-cloud" checked={linked} onChange={(event) => link(event.target.checked)} /> collegato al cloud
      </label>
      <p data-testid="dwg-chosen">{chosen}</p>
      <div
        data-testid="drop-zone"
        onDragOver={(event) => event.preventDefault()}
        onDrop={dropped}
        style={{ margin: "12px 0", padding: 24, border: "2px dashed #94a3b8", borderRadius: 8, color: "#475569" }}
      >
        Trascina qui un disegno (PDF, SVG, PNG, JPG)
      </div>
      <p data-testid="busy">{busy > 0 ? "importazione in corso" : "pronto"}</p>
      {error && (
        <p data-testid="import-error" style={{ color: "#dc2626" }}>
          {error}
        </p>
      )}
      <ul style={{ listStyle: "none", padding: 0 }}>
        {drawings.map((drawing) => (
          <DrawingRow key={drawing.id} drawing={drawing} />
        ))}
      </ul>
      {dwg && (
        <DwgImportDialog
          key={`${dwg.name}:${dwg.lastModified}`}
          file={dwg}
          onClose={() => setDwg(null)}
          onCloud={() => {
            setChosen("cloud");
            setDwg(null);
          }}
          onLocalImported={(drawing) => {
            addDrawing(drawing);
            setChosen("locale");
            setDwg(null);
          }}
        />
      )}
      {pdf && (
        <PdfPageImportDialog
          key={`${pdf.mode}:${pdf.file.name}:${pdf.file.lastModified}`}
          file={pdf.file}
          mode={pdf.mode}
          onClose={() => setPdf(null)}
          onImported={() => setPdf(null)}
          onReplace={(drawing) => {
            const first = drawings[0];
            if (first) replaceDrawingFile(first.id, drawing);
            setPdf(null);
          }}
        />
      )}
    </main>
  );
}
