// Watching a DWG drawing's cloud conversion: its `project_files` row is polled every 5 s (a poll
// waits for the one before it), and once the converted DXF is ready it is imported into the
// drawing, which becomes a DXF drawing and so ends the watch. A watch that stops (the view goes,
// or the drawing's id, type, source file or name changes) drops whatever arrives afterwards.
import { useEffect, useState } from "react";
import { backendClient } from "../cloud/backendClient";
import { downloadProjectFile } from "../cloud/projectFiles";
import { LOCAL_DXF_MAX_UNITS } from "../drawing/dxfImport";
import { importDxf } from "../drawing/dxfImportRunner";
import type { Drawing } from "../drawing/types";
import { translate } from "../i18n";
import { replaceDrawingFile } from "../stores/drawingsStore";
import { attachGeometry } from "./attachDrawing";
import { currentCloudProjectId } from "./cloudLink";

export const POLL_INTERVAL_MS = 5_000;
export const POLL_FAILURES_BEFORE_ERROR = 3;
export const STALLED_AFTER_MS = 300_000;
export const OOM_PREFIX = "OOM_RESOURCE_LIMIT:";

export type DwgConversionCategory = "stalled" | "oom" | null;

export interface DwgConversionState {
  /** null: nothing watched; a row's status while converting (`pending` for none), or one of ours. */
  status: string | null;
  error: string | null;
  category: DwgConversionCategory;
}

export const NO_CONVERSION: DwgConversionState = Object.freeze({ status: null, error: null, category: null });

/** What a watch is keyed on: it starts afresh when any of these changes. */
export type WatchedDrawing = Pick<Drawing, "id" | "name" | "sourceType" | "sourceFileId">;

export interface ConversionRowAnswer {
  data: { conversion_status?: unknown; converted_file_id?: unknown; metadata?: unknown } | null;
  error: { message: string } | null;
}

export interface DwgConversionDeps {
  readRow(fileId: string): Promise<ConversionRowAnswer>;
  loadFile(fileId: string): Promise<{ blob: Blob } | null>;
  importDxf(file: File): Promise<Drawing>;
  /** The geometry step of the attach, for the current cloud project. */
  attachGeometry(drawing: Drawing): Promise<Drawing>;
  replaceDrawingFile(id: string, content: Drawing): void;
  now(): number;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export const pageConversionDeps: DwgConversionDeps = {
  async readRow(fileId) {
    const { data, error } = await backendClient()
      .from("project_files")
      .select("conversion_status, converted_file_id, metadata")
      .eq("id", fileId)
      .maybeSingle();
    return { data: (data) ?? null, error: error ? { message: error.message } : null };
  },
  loadFile: downloadProjectFile,
  importDxf: (file) => importDxf(file, { maxUnits: LOCAL_DXF_MAX_UNITS }),
  async attachGeometry(drawing) {
    const projectId = currentCloudProjectId();
    return projectId === null ? drawing : attachGeometry(drawing, projectId);
  },
  replaceDrawingFile,
  now: () => Date.now(),
  setTimer: (run, ms) => setTimeout(run, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function isWatchedConversion(drawing: WatchedDrawing | null | undefined): drawing is WatchedDrawing & { sourceFileId: string } {
  return !!drawing && drawing.sourceType === "dwg" && typeof drawing.sourceFileId === "string" && drawing.sourceFileId !== "";
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") return (error as { message: string }).message;
  return String(error);
}

/** Starts a watch; answers the function that stops it. A drawing that is not a linked DWG is reported idle at once. */
export function watchDwgConversion(
  drawing: WatchedDrawing,
  onState: (state: DwgConversionState) => void,
  deps: DwgConversionDeps = pageConversionDeps,
): () => void {
  if (!isWatchedConversion(drawing)) {
    onState(NO_CONVERSION);
    return () => undefined;
  }
  const sourceFileId = drawing.sourceFileId;
  const started = deps.now();
  let failures = 0;
  let stopped = false;
  let timer: unknown = null;
  const set = (state: DwgConversionState) => {
    if (!stopped) onState(state);
  };
  const schedule = () => {
    if (stopped) return;
    timer = deps.setTimer(() => {
      timer = null;
      void poll();
    }, POLL_INTERVAL_MS);
  };

  async function finalize(convertedFileId: string): Promise<void> {
    set({ status: "finalizing", error: null, category: null });
    try {
      const loaded = await deps.loadFile(convertedFileId);
      if (stopped) return;
      if (!loaded) throw new Error(translate("Download del DXF convertito non riuscito."));
      const file = new File([loaded.blob], drawing.name || "converted.dxf", { type: "application/dxf" });
      const parsed = await deps.importDxf(file);
      if (stopped) return;
      const content = await deps.attachGeometry(parsed);
      if (stopped) return;
      deps.replaceDrawingFile(drawing.id, { ...content, sourceFileId });
      set({ status: "done", error: null, category: null });
    } catch (error) {
      set({ status: "finalize_failed", error: messageOf(error), category: null });
    }
  }

  async function poll(): Promise<void> {
    let answer: ConversionRowAnswer;
    try {
      answer = await deps.readRow(sourceFileId);
    } catch (error) {
      answer = { data: null, error: { message: messageOf(error) } };
    }
    if (stopped) return;
    if (answer.error) {
      failures += 1;
      console.warn("[useDwgConversion] poll failed", answer.error);
      if (failures >= POLL_FAILURES_BEFORE_ERROR) set({ status: "poll_error", error: answer.error.message, category: null });
      schedule();
      return;
    }
    failures = 0;
    const row = answer.data;
    const status = row?.conversion_status;
    if (status === "ready" && typeof row?.converted_file_id === "string" && row.converted_file_id !== "") {
      await finalize(row.converted_file_id);
      return;
    }
    if (status === "failed" || status === "unsupported") {
      const metadata = row?.metadata as { conversionError?: unknown } | null | undefined;
      const oom = status === "failed" && typeof metadata?.conversionError === "string" && metadata.conversionError.startsWith(OOM_PREFIX);
      set({ status, error: null, category: oom ? "oom" : null });
      return;
    }
    set({
      status: typeof status === "string" && status !== "" ? status : "pending",
      error: null,
      category: deps.now() - started > STALLED_AFTER_MS ? "stalled" : null,
    });
    schedule();
  }

  void poll();
  return () => {
    stopped = true;
    if (timer !== null) deps.clearTimer(timer);
  };
}

/** The drawing view's hook: the state of the shown drawing's conversion, idle for anything else. */
export function useDwgConversion(drawing: Drawing | null, deps: DwgConversionDeps = pageConversionDeps): DwgConversionState {
  const [watched, setWatched] = useState<{ key: string; state: DwgConversionState } | null>(null);
  const id = drawing?.id ?? null;
  const name = drawing?.name ?? "";
  const sourceType = drawing?.sourceType ?? null;
  const sourceFileId = drawing?.sourceFileId ?? null;
  const key = isWatchedConversion(drawing) ? JSON.stringify([id, sourceType, sourceFileId, name]) : null;
  useEffect(() => {
    if (key === null || id === null || sourceType === null) return undefined;
    return watchDwgConversion({ id, name, sourceType, sourceFileId }, (state) => setWatched({ key, state }), deps);
  }, [key, id, name, sourceType, sourceFileId, deps]);
  // A state left from another drawing, or from before a change, is not shown.
  return key !== null && watched?.key === key ? watched.state : NO_CONVERSION;
}

export const DWG_NOTICE_AMBER = "#f59e0b";
export const DWG_NOTICE_SLATE = "#64748b";

/** What the drawing view shows over a watched DWG: the first line of the table that applies. */
export function dwgConversionNotice(state: DwgConversionState): { text: string; color: string } | null {
  if (state.status === null) return null;
  const amber = state.status === "failed" || state.status === "unsupported" || state.status === "poll_error" || state.category === "stalled";
  const color = amber ? DWG_NOTICE_AMBER : DWG_NOTICE_SLATE;
  let text: string;
  if (state.status === "unsupported") text = translate("Conversione DWG non supportata per questo file");
  else if (state.status === "failed" && state.category === "oom")
    text = translate(
      "Il disegno richiede più risorse del previsto per essere convertito. Riprova tra poco oppure contatta il supporto se il problema persiste.",
    );
  else if (state.status === "failed" || state.status === "finalize_failed") text = translate("Conversione DWG non riuscita");
  else if (state.status === "poll_error")
    text = translate("Impossibile verificare lo stato della conversione — controlla la connessione. Il tentativo continua automaticamente.");
  else if (state.status === "finalizing") text = translate("Conversione completata — sto importando il disegno…");
  else if (state.category === "stalled") text = translate("La conversione sta impiegando più del previsto. Il tentativo continua automaticamente.");
  else text = translate("File DWG in conversione — anteprima a breve");
  return { text, color };
}

/** Over a DWG imported while the project was not linked: the text, and the label of the button that saves it to the cloud. */
export function dwgUnlinkedNotice(): { text: string; saveLabel: string } {
  return { text: translate("Per convertire un file DWG, salva prima il progetto nel cloud."), saveLabel: translate("☁ Salva nel cloud") };
}
