// The open project's save status for the navigation's status slot: one key from the local save,
// the cloud synchronisation and the governance upload, the first rule that applies winning.
import { markForTranslation, translate } from "../i18n";
import type { GovernanceUploadState } from "../governance/uploadState";
import type { SyncStatus } from "../provider/syncState";

export type SaveStatusKey = "local-failed" | "paused" | "conflict" | "read-only" | "saved-local" | "syncing" | "offline" | "failed" | "pending" | "synced";
export type SaveStatusTone = "bad" | "neutral" | "progress" | "warn" | "ok";

export interface SaveStatus {
  key: SaveStatusKey;
  text: string;
  tone: SaveStatusTone;
  detail: string;
  retryable: boolean;
  outboxPending: number;
}

export interface SaveStatusOutbox {
  status: GovernanceUploadState["status"];
  pendingRevisions: number;
  pendingAudit: number;
  lastErrorKind: string | null;
  lastError: string | null;
}

export interface SaveStatusInput {
  syncStatus?: SyncStatus;
  lastSyncError?: string | null;
  errorKind?: string | null;
  outbox?: SaveStatusOutbox | null;
  /** The hydration guard holds saving back: the catalog stores are not loaded. */
  savingBlocked?: boolean;
  merging?: boolean;
  localSaveError?: { message: string } | string | null;
  remoteNewer?: boolean;
}

const LABELS: Record<SaveStatusKey, [text: string, tone: SaveStatusTone]> = {
  "local-failed": [markForTranslation("Salvataggio locale non riuscito"), "bad"],
  paused: [markForTranslation("Salvataggio sospeso — riapri il progetto"), "bad"],
  conflict: [markForTranslation("Conflitto — serve una scelta"), "bad"],
  "read-only": [markForTranslation("Cloud — sola lettura"), "neutral"],
  "saved-local": [markForTranslation("Salvato in locale"), "neutral"],
  syncing: [markForTranslation("Sincronizzazione…"), "progress"],
  offline: [markForTranslation("Offline — salvato localmente"), "warn"],
  failed: [markForTranslation("Sincronizzazione non riuscita"), "bad"],
  pending: [markForTranslation("Modifiche in attesa di invio"), "warn"],
  synced: [markForTranslation("Sincronizzato"), "ok"],
};

const RETRYABLE: ReadonlySet<SaveStatusKey> = new Set(["local-failed", "failed", "offline", "pending"]);

const ACCESS_LOST = markForTranslation("Accesso al progetto cloud revocato, ridotto o progetto eliminato. Nulla viene ricreato: il lavoro resta su questo dispositivo e puoi esportare un backup .zunta.");
const FAILED_DETAILS: Record<string, string> = {
  forbidden: ACCESS_LOST,
  rls: ACCESS_LOST,
  not_found: markForTranslation("Il progetto cloud non esiste più o non è più accessibile. Nulla viene ricreato: il lavoro resta su questo dispositivo."),
  auth: markForTranslation("Sessione scaduta: accedi di nuovo. Il lavoro resta su questo dispositivo."),
};

function keyOf(input: SaveStatusInput, sync: SyncStatus, outbox: SaveStatusOutbox | null, pending: number): SaveStatusKey {
  if (input.localSaveError) return "local-failed";
  if (input.savingBlocked) return "paused";
  if (sync === "conflict" || (input.remoteNewer && sync === "dirty" && !input.merging)) return "conflict";
  if (sync === "read-only") return "read-only";
  if (sync === "local-only") return "saved-local";
  if (sync === "syncing" || input.merging || outbox?.status === "sending") return "syncing";
  if (sync === "offline" || (outbox?.status === "waiting" && outbox.lastErrorKind === "network")) return "offline";
  if (sync === "error" || outbox?.status === "blocked" || outbox?.status === "waiting") return "failed";
  if (sync === "dirty" || pending > 0) return "pending";
  return "synced";
}

function detailOf(key: SaveStatusKey, input: SaveStatusInput, outbox: SaveStatusOutbox | null): string {
  if (key === "local-failed") {
    const error = input.localSaveError;
    return typeof error === "string" ? error : (error?.message ?? "");
  }
  if (key === "offline") return translate("Le modifiche restano su questo dispositivo e vengono inviate appena la connessione torna.");
  if (key !== "failed") return "";
  const kind = input.errorKind ?? outbox?.lastErrorKind ?? null;
  const known = kind ? FAILED_DETAILS[kind] : undefined;
  // i18n-marked: the texts of FAILED_DETAILS
  if (known) return translate(known);
  return input.lastSyncError || outbox?.lastError || "";
}

export function deriveSaveStatus(input: SaveStatusInput): SaveStatus {
  const sync = input.syncStatus ?? "local-only";
  const outbox = input.outbox ?? null;
  const outboxPending = outbox ? outbox.pendingRevisions + outbox.pendingAudit : 0;
  const key = keyOf(input, sync, outbox, outboxPending);
  const [text, tone] = LABELS[key];
  // i18n-marked: the texts of LABELS
  return { key, text: translate(text), tone, detail: detailOf(key, input, outbox), retryable: RETRYABLE.has(key), outboxPending };
}
