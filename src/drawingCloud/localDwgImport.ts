// A DWG converted on this computer by the desktop build's `dwg_import_local`: the bytes go as the
// raw body with a job id, the reply frame (length, JSON header, payload) is checked, and a
// converted DXF is parsed within the local budget and kept, with the DWG, in the file cache. The
// shell answers `unavailable` for now; the road is whole so that a converter can take it.
import { translate } from "../i18n";
import { DxfImportCancelled, DxfLimitError, DxfSizeLimitError, LOCAL_DXF_MAX_UNITS } from "../drawing/dxfImport";
import { importDxf } from "../drawing/dxfImportRunner";
import type { Drawing } from "../drawing/types";
import { sha256Hex } from "../platform/digest";
import { isDesktop, loadBridge } from "../platform/runtimeInfo";
import { putCachedFile } from "../storage/fileCache";

export { isDwgFile } from "../drawing/drawingFiles";

export const LOCAL_DWG_ERROR_CODES = [
  "crash",
  "cancelled",
  "decode",
  "input",
  "limit_input",
  "limit_output",
  "limit_entities",
  "limit_expansion",
  "timeout",
  "memory",
  "invalid_output",
  "unavailable",
  "storage",
] as const;

export class LocalDwgError extends Error {
  /** One of `LOCAL_DWG_ERROR_CODES`, or a header code this version does not know, kept as it came. */
  readonly code: string;
  constructor(code: string, message: string) {
    super(message);
    this.name = "LocalDwgError";
    this.code = code;
  }
}

const cancelled = () => new LocalDwgError("cancelled", "cancelled");

export function isLocalDwgAvailable(): boolean {
  return isDesktop();
}

export function newDwgJobId(): string {
  return `dwg-${crypto.randomUUID()}`;
}

export interface DwgConversionReport {
  helperVersion?: unknown;
  acadrustVersion?: unknown;
  dwgVersion?: unknown;
  inputBytes?: unknown;
  inputSha256?: unknown;
  outputBytes?: unknown;
  outputSha256?: unknown;
  entities?: unknown;
  notes?: unknown;
  [key: string]: unknown;
}

export interface DwgReplyHeader {
  status?: unknown;
  code?: unknown;
  message?: unknown;
  report?: DwgConversionReport | null;
  [key: string]: unknown;
}

/** The reply frame's header and a view of its payload (no copy). */
export function parseDwgReply(reply: ArrayBuffer | Uint8Array): { header: DwgReplyHeader; dxf: Uint8Array } {
  const bytes = reply instanceof Uint8Array ? reply : new Uint8Array(reply);
  if (bytes.length < 4) throw new LocalDwgError("crash", "short frame");
  const length = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(0, false);
  if (length === 0 || 4 + length > bytes.length) throw new LocalDwgError("crash", "bad frame");
  let header: unknown;
  try {
    header = JSON.parse(new TextDecoder("utf-8").decode(bytes.subarray(4, 4 + length)));
  } catch {
    throw new LocalDwgError("crash", "bad frame header");
  }
  // A header must be an object to carry a status; anything else is as unreadable as bad JSON.
  if (typeof header !== "object" || header === null || Array.isArray(header)) throw new LocalDwgError("crash", "bad frame header");
  return { header: header as DwgReplyHeader, dxf: bytes.subarray(4 + length) };
}

export function dwgErrorMessage(code: string | null | undefined): string {
  const suffix = () => `${translate("Il file non è stato inviato al cloud.")}`;
  switch (code) {
    case "decode":
      return `${translate("Il file DWG non è leggibile o è danneggiato.")} ${suffix()}`;
    case "input":
      return `${translate("Il file non è un DWG valido.")} ${suffix()}`;
    case "limit_input":
    case "limit_output":
    case "limit_entities":
    case "limit_expansion":
      return `${translate("Il disegno supera i limiti dell’importazione locale (dimensione o numero di oggetti).")} ${suffix()}`;
    case "timeout":
      return `${translate("La conversione locale ha richiesto troppo tempo ed è stata interrotta.")} ${suffix()}`;
    case "memory":
      return `${translate("La conversione locale ha esaurito la memoria ed è stata interrotta.")} ${suffix()}`;
    case "invalid_output":
      return `${translate("Il risultato della conversione non ha superato i controlli ed è stato scartato.")} ${suffix()}`;
    case "storage":
      return translate("Non è stato possibile salvare i file importati su questo computer.");
    case "unavailable":
      return `${translate("Il convertitore locale non è disponibile in questa installazione.")} ${suffix()}`;
    default:
      return `${translate("Il convertitore locale si è interrotto in modo imprevisto.")} ${suffix()}`;
  }
}

export interface LocalImportRecord {
  kind: "dwg-local";
  originalName: string;
  importedAt: string;
  helperVersion: unknown;
  acadrustVersion: unknown;
  dwgVersion: unknown;
  inputBytes: unknown;
  inputSha256: unknown;
  outputBytes: unknown;
  outputSha256: unknown;
  entities: unknown;
  notes: unknown;
  dwgFileKey: string;
  dxfFileKey: string;
  [key: string]: unknown;
}

export function buildLocalImportRecord({
  report,
  fileName,
  importedAt = new Date(),
}: {
  report: DwgConversionReport;
  fileName: string;
  importedAt?: Date;
}): LocalImportRecord {
  return {
    kind: "dwg-local",
    originalName: fileName,
    importedAt: importedAt.toISOString(),
    helperVersion: report.helperVersion,
    acadrustVersion: report.acadrustVersion,
    dwgVersion: report.dwgVersion,
    inputBytes: report.inputBytes,
    inputSha256: report.inputSha256,
    outputBytes: report.outputBytes,
    outputSha256: report.outputSha256,
    entities: report.entities,
    notes: report.notes ?? [],
    dwgFileKey: `local-dwg-${String(report.inputSha256)}`,
    dxfFileKey: `local-dxf-${String(report.outputSha256)}`,
  };
}

export type DwgInvoke = (cmd: string, args?: Record<string, unknown> | Uint8Array | ArrayBuffer, options?: { headers?: Record<string, string> }) => Promise<unknown>;

async function pageInvoke(): Promise<DwgInvoke> {
  return (await loadBridge()).invoke;
}

/** Asks the shell to stop the job; the answer is not awaited by the run. */
export async function cancelLocalDwgImport(jobId: string, options: { invoke?: DwgInvoke } = {}): Promise<void> {
  const invoke = options.invoke ?? (await pageInvoke());
  await invoke("dwg_import_cancel", { job: jobId });
}

export interface RunLocalDwgOptions {
  /** With the job id before the native call, with null after it. */
  onJob?(jobId: string | null): void;
  core?: { invoke: DwgInvoke };
  store?(key: string, blob: Blob, contentHash: string | null): Promise<void>;
  signal?: AbortSignal;
  runImport?(file: File, options: { maxUnits: number; signal?: AbortSignal }): Promise<Drawing>;
}

function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

function dxfName(dwgName: string): string {
  return `${dwgName.replace(/\.dwg$/i, "")}.dxf`;
}

export async function runLocalDwgImport(file: File, options: RunLocalDwgOptions = {}): Promise<Drawing> {
  const { signal, onJob } = options;
  const store = options.store ?? putCachedFile;
  const runImport = options.runImport ?? importDxf;
  const checkAbort = () => {
    if (signal?.aborted) throw cancelled();
  };

  checkAbort();
  const invoke = options.core?.invoke ?? (await pageInvoke());
  checkAbort();
  const bytes = new Uint8Array(await file.arrayBuffer());
  checkAbort();
  const inputSha256 = await sha256Hex(bytes);
  checkAbort();

  const jobId = newDwgJobId();
  onJob?.(jobId);
  let cancelSent = false;
  const onAbort = () => {
    if (cancelSent) return;
    cancelSent = true;
    cancelLocalDwgImport(jobId, { invoke }).catch(() => undefined);
  };
  signal?.addEventListener("abort", onAbort, { once: true });
  let reply: unknown;
  try {
    reply = await invoke("dwg_import_local", bytes, { headers: { "x-zunta-job": jobId } });
  } catch (error) {
    if (signal?.aborted) throw cancelled();
    throw new LocalDwgError("crash", failureText(error));
  } finally {
    signal?.removeEventListener("abort", onAbort);
    onJob?.(null);
  }
  // A reply that arrives after the user cancelled is dropped.
  checkAbort();

  if (!(reply instanceof ArrayBuffer) && !(reply instanceof Uint8Array)) throw new LocalDwgError("crash", "bad frame");
  const { header, dxf } = parseDwgReply(reply);
  if (header.status !== "ok") {
    const code = typeof header.code === "string" && header.code !== "" ? header.code : "crash";
    throw new LocalDwgError(code, dwgErrorMessage(code));
  }
  const report = header.report;
  if (!report || typeof report !== "object" || report.inputSha256 !== inputSha256) {
    throw new LocalDwgError("invalid_output", dwgErrorMessage("invalid_output"));
  }

  const dxfFile = new File([dxf as Uint8Array<ArrayBuffer>], dxfName(file.name), { type: "application/octet-stream" });
  let drawing: Drawing;
  try {
    drawing = await runImport(dxfFile, { maxUnits: LOCAL_DXF_MAX_UNITS, ...(signal ? { signal } : {}) });
  } catch (error) {
    if (error instanceof DxfLimitError) throw new LocalDwgError("limit_expansion", dwgErrorMessage("limit_expansion"));
    if (error instanceof DxfImportCancelled || signal?.aborted) throw cancelled();
    if (error instanceof DxfSizeLimitError) throw new LocalDwgError("limit_output", dwgErrorMessage("limit_output"));
    throw error;
  }
  checkAbort();

  const record = buildLocalImportRecord({ report, fileName: file.name });
  try {
    await store(record.dwgFileKey, file, inputSha256);
    checkAbort();
    await store(record.dxfFileKey, dxfFile, typeof report.outputSha256 === "string" ? report.outputSha256 : null);
  } catch (error) {
    if (error instanceof LocalDwgError && error.code === "cancelled") throw error;
    throw new LocalDwgError("storage", dwgErrorMessage("storage"));
  }
  checkAbort();
  return { ...drawing, name: file.name, localImport: record };
}

export type DwgDialogMode = "choose" | "converting" | "failed";

export interface DwgDialogState {
  mode: DwgDialogMode;
  errorText: string | null;
}

export interface DwgDialogSession {
  getState(): DwgDialogState;
  subscribe(listener: () => void): () => void;
  /** "Converti in locale": a new attempt, aborting any before it; `onImported` gets its drawing unless it was aborted. */
  convertLocally(onImported: (drawing: Drawing) => void): void;
  /** "Annulla": aborts the conversion; true when one was running (the dialog then closes). */
  cancel(): boolean;
  /** The dialog is gone: abort. */
  dispose(): void;
}

/** The DWG dialog's run, apart from its view. */
export function createDwgDialogSession(options: { file: File; run?(file: File, options: { signal: AbortSignal }): Promise<Drawing> }): DwgDialogSession {
  const run = options.run ?? ((file: File, runOptions: { signal: AbortSignal }) => runLocalDwgImport(file, runOptions));
  let state: DwgDialogState = { mode: "choose", errorText: null };
  let controller: AbortController | null = null;
  const listeners = new Set<() => void>();
  const set = (next: DwgDialogState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };
  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    convertLocally(onImported) {
      controller?.abort();
      const own = new AbortController();
      controller = own;
      set({ mode: "converting", errorText: null });
      run(options.file, { signal: own.signal }).then(
        (drawing) => {
          if (!own.signal.aborted) onImported(drawing);
        },
        (error: unknown) => {
          if (own.signal.aborted || (error instanceof LocalDwgError && error.code === "cancelled")) return;
          set({ mode: "failed", errorText: failureText(error) });
        },
      );
    },
    cancel() {
      if (state.mode !== "converting") return false;
      controller?.abort();
      return true;
    },
    dispose() {
      controller?.abort();
    },
  };
}
