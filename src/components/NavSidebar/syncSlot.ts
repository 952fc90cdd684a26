// What the toolbar's status slot shows for the open project: the save and sync badge, the retry or
// "sync now" button, the newer-version button, and when the conflict and newer-version dialogs open
// by themselves (only on the way into their condition).
import { translate } from "../../i18n";
import type { GovernanceUploadState } from "../../governance/uploadState";
import type { SyncStatus } from "../../provider/syncState";
import type { MergeState } from "../../sync/mergeEngine";
import { deriveSaveStatus, type SaveStatus, type SaveStatusTone } from "../../sync/saveStatus";

export interface SyncSlotInput {
  sync: { status: SyncStatus; lastError: string | null; errorKind: string | null; remoteNewer: boolean };
  outbox: Pick<GovernanceUploadState, "status" | "pendingRevisions" | "lastError" | "lastErrorKind"> & { pendingAudit: number };
  /** The last persist block names this project. */
  savingBlocked: boolean;
  merge: MergeState;
  localSaveError: { message: string } | null;
}

export interface SyncSlotView {
  status: SaveStatus;
  text: string;
  tone: SaveStatusTone;
  pulsing: boolean;
  title: string;
  /** Which dialog a click on the badge opens; null when the badge is not clickable. */
  badgeOpens: "conflict" | "newer" | null;
  retry: "retry" | "sync-now" | null;
  newerVersion: boolean;
}

export const isMergeRunning = (merge: MergeState): boolean => merge === "checking-merge" || merge === "rebasing";

export function syncSlotView(input: SyncSlotInput): SyncSlotView {
  const { sync, outbox } = input;
  const status = deriveSaveStatus({
    syncStatus: sync.status,
    lastSyncError: sync.lastError,
    errorKind: sync.errorKind,
    outbox,
    savingBlocked: input.savingBlocked,
    merging: isMergeRunning(input.merge),
    localSaveError: input.localSaveError,
    remoteNewer: sync.remoteNewer,
  });
  const withDetail = (status.key === "failed" || status.key === "local-failed") && status.detail !== "";
  const text = withDetail ? `${status.text}: ${status.detail}` : status.text;
  const conflict = status.key === "conflict";
  const outboxStuck = outbox.status === "waiting" || outbox.status === "blocked";
  const wantsRetry = input.localSaveError !== null || sync.status === "dirty" || sync.status === "error" || sync.status === "offline" || outboxStuck;
  return {
    status,
    text,
    tone: status.tone,
    pulsing: status.key === "syncing",
    title: conflict ? translate("Apri la finestra di conflitto") : [status.text, status.detail].filter((part) => part !== "").join(" — "),
    badgeOpens: conflict ? (sync.status === "conflict" ? "conflict" : "newer") : null,
    retry: sync.remoteNewer || !wantsRetry ? null : input.localSaveError !== null || outboxStuck ? "retry" : "sync-now",
    newerVersion: sync.remoteNewer && sync.status !== "dirty",
  };
}

export interface DialogConditions {
  conflict: boolean;
  newer: boolean;
}

export function dialogConditions(sync: SyncSlotInput["sync"], merge: MergeState): DialogConditions {
  return { conflict: sync.status === "conflict" && !isMergeRunning(merge), newer: sync.remoteNewer && sync.status === "dirty" };
}

/** The dialog to open now: one whose condition has just become true (the conflict first). */
export function dialogToOpen(previous: DialogConditions, now: DialogConditions): "conflict" | "newer" | null {
  if (now.conflict && !previous.conflict) return "conflict";
  if (now.newer && !previous.newer) return "newer";
  return null;
}

/**
 * Whether an open dialog still has its question: a conflict or newer version settled another way
 * (a download elsewhere, a restore, a merge) closes it, or it would offer to overwrite a copy that
 * is no longer in question.
 */
export function dialogStillApplies(kind: "conflict" | "newer", sync: Pick<SyncSlotInput["sync"], "status" | "remoteNewer">): boolean {
  return kind === "conflict" ? sync.status === "conflict" : sync.remoteNewer && sync.status === "dirty";
}

/** The conflict dialog's text, each part after a space. */
export function conflictText(cloudName: string | null, mergeMessage: string | null, lastError: string | null): string {
  const parts = [
    cloudName
      ? translate("Il progetto cloud è stato modificato da un altro dispositivo dopo il tuo ultimo salvataggio (nome cloud attuale: \"{0}\").", [cloudName])
      : translate("Il progetto cloud è stato modificato da un altro dispositivo dopo il tuo ultimo salvataggio."),
  ];
  if (mergeMessage) parts.push(translate("Unione automatica non possibile: {0}.", [mergeMessage]));
  parts.push(translate("Scegli come procedere: la versione sostituita viene conservata come copia di recupero (Progetti → Copie di recupero)."));
  if (lastError) parts.push(lastError);
  return parts.join(" ");
}

export function newerVersionText(lastError: string | null): string {
  const text = translate(
    "Un altro dispositivo/utente ha salvato questo progetto mentre avevi modifiche locali non sincronizzate. Scegli come procedere: la versione sostituita viene conservata come copia di recupero (Progetti → Copie di recupero).",
  );
  return lastError ? `${text} ${lastError}` : text;
}
