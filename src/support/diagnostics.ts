// The technical diagnostics a user may attach to a request: collected at once, normalised, and
// shown in full before anything is sent. Only fields with a value of the right type are kept.
import { markForTranslation } from "../i18n";
import { recentErrors, type ErrorEntry } from "../platform/errorRing";
import { redactMessage } from "../platform/redact";
import { getRuntimeInfo, type RuntimeInfo } from "../platform/runtimeInfo";
import { getLocalSaveError } from "../provider/mutationBus";
import { getOutboxState, getSyncState } from "../provider/syncState";
import { updateController } from "../updates/controller";

export type DiagnosticType = "text" | "number" | "boolean" | "errors";

export const DIAGNOSTIC_FIELDS = [
  { key: "appVersion", label: markForTranslation("Versione di Zunta"), type: "text" },
  { key: "runtime", label: markForTranslation("Tipo di app (desktop / web)"), type: "text" },
  { key: "platform", label: markForTranslation("Sistema operativo (categoria)"), type: "text" },
  { key: "buildMode", label: markForTranslation("Tipo di build"), type: "text" },
  { key: "language", label: markForTranslation("Lingua del sistema"), type: "text" },
  { key: "screen", label: markForTranslation("Dimensione finestra (px)"), type: "text" },
  { key: "online", label: markForTranslation("Connessione al momento dell’invio"), type: "boolean" },
  { key: "cloudSchemaVersion", label: markForTranslation("Versione formato progetto cloud"), type: "number" },
  { key: "backupFormatVersion", label: markForTranslation("Versione formato backup .zunta"), type: "number" },
  { key: "savedViewsVersion", label: markForTranslation("Versione formato viste salvate"), type: "number" },
  { key: "syncStatus", label: markForTranslation("Stato sincronizzazione del progetto aperto"), type: "text" },
  { key: "outboxStatus", label: markForTranslation("Stato invii cloud in attesa"), type: "text" },
  { key: "pendingUploads", label: markForTranslation("Invii cloud in attesa (numero)"), type: "number" },
  { key: "localSaveFailing", label: markForTranslation("Salvataggio locale in errore"), type: "boolean" },
  { key: "updateState", label: markForTranslation("Stato aggiornamenti"), type: "text" },
  { key: "recentErrors", label: markForTranslation("Errori recenti dell’app (tipo e messaggio ripulito)"), type: "errors" },
] as const satisfies readonly { key: string; label: string; type: DiagnosticType }[];

export type DiagnosticKey = (typeof DIAGNOSTIC_FIELDS)[number]["key"];
export type DiagnosticValue = string | number | boolean | ErrorEntry[];
export type Diagnostics = Partial<Record<DiagnosticKey, DiagnosticValue>>;

export const DIAGNOSTIC_TEXT_LIMIT = 80;
export const DIAGNOSTIC_ERRORS_LIMIT = 10;

// The stored formats this build writes; support needs them to read a user's files.
const CLOUD_SCHEMA_VERSION = 2;
const BACKUP_FORMAT_VERSION = 1;
const SAVED_VIEWS_VERSION = 2;

function normalizeErrors(value: unknown): ErrorEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.slice(-DIAGNOSTIC_ERRORS_LIMIT).flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { at, name, message } = entry as Record<string, unknown>;
    return [
      {
        at: typeof at === "string" ? at.slice(0, 20) : "",
        name: typeof name === "string" && name !== "" ? name.slice(0, 40) : "Error",
        message: redactMessage(typeof message === "string" ? message : ""),
      },
    ];
  });
}

/** Keeps the known fields whose value has the field's type, in the preview's order. */
export function normalizeDiagnostics(raw: Record<string, unknown>): Diagnostics {
  const out: Diagnostics = {};
  for (const { key, type } of DIAGNOSTIC_FIELDS) {
    const value = raw[key];
    if (type === "text" && typeof value === "string") out[key] = value.slice(0, DIAGNOSTIC_TEXT_LIMIT);
    else if (type === "number" && typeof value === "number" && Number.isFinite(value)) out[key] = value;
    else if (type === "boolean" && typeof value === "boolean") out[key] = value;
    else if (type === "errors") {
      const errors = normalizeErrors(value);
      if (errors) out[key] = errors;
    }
  }
  return out;
}

export interface DiagnosticSources {
  runtime(): Promise<RuntimeInfo>;
  language(): string | undefined;
  screen(): { width: number; height: number } | undefined;
  online(): boolean | undefined;
  syncStatus(): string;
  outboxStatus(): string;
  pendingUploads(): number;
  localSaveFailing(): boolean;
  updateState(): string;
  recentErrors(): ErrorEntry[];
}

const pageSources: DiagnosticSources = {
  runtime: getRuntimeInfo,
  language: () => (typeof navigator === "undefined" ? undefined : navigator.language),
  screen: () => (typeof window === "undefined" ? undefined : { width: window.innerWidth, height: window.innerHeight }),
  online: () => (typeof navigator === "undefined" ? undefined : navigator.onLine !== false),
  syncStatus: () => getSyncState().status,
  outboxStatus: () => getOutboxState().status,
  pendingUploads: () => getOutboxState().pendingRevisions,
  localSaveFailing: () => getLocalSaveError() !== null,
  updateState: () => updateController().getState().state,
  recentErrors,
};

export async function collectDiagnostics(sources: DiagnosticSources = pageSources): Promise<Diagnostics> {
  let runtime: RuntimeInfo | null = null;
  try {
    runtime = await sources.runtime();
  } catch {
    runtime = null;
  }
  const screen = sources.screen();
  return normalizeDiagnostics({
    appVersion: runtime?.version ?? "sconosciuta",
    runtime: runtime?.runtime,
    platform: runtime?.platform,
    buildMode: runtime?.mode,
    language: sources.language(),
    screen: screen ? `${screen.width}×${screen.height}` : undefined,
    online: sources.online(),
    cloudSchemaVersion: CLOUD_SCHEMA_VERSION,
    backupFormatVersion: BACKUP_FORMAT_VERSION,
    savedViewsVersion: SAVED_VIEWS_VERSION,
    syncStatus: sources.syncStatus(),
    outboxStatus: sources.outboxStatus(),
    pendingUploads: sources.pendingUploads(),
    localSaveFailing: sources.localSaveFailing(),
    updateState: sources.updateState(),
    recentErrors: sources.recentErrors(),
  });
}

export interface DiagnosticRow {
  key: DiagnosticKey;
  /** Italian; translated where shown. */
  label: string;
  value: string;
}

/** The preview: exactly what will be sent, one row per field. Yes, no and none stay as they are. */
export function diagnosticRows(diagnostics: Diagnostics): DiagnosticRow[] {
  return DIAGNOSTIC_FIELDS.flatMap(({ key, label }) => {
    const value = diagnostics[key];
    if (value === undefined) return [];
    let shown: string;
    if (Array.isArray(value)) {
      shown = value.length === 0 ? "nessuno" : value.map((e) => `${e.at} ${e.name}: ${e.message}`).join("\n");
    } else if (typeof value === "boolean") {
      shown = value ? "sì" : "no";
    } else {
      shown = String(value);
    }
    return [{ key, label, value: shown }];
  });
}
