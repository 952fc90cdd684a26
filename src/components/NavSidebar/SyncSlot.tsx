// The open project's save and sync status in the toolbar: the badge, the retry or "sync now"
// button, the newer-version button, the presence list, and the conflict and newer-version dialogs.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { getUploadState, subscribeUploadState } from "../../governance/uploadState";
import { translate } from "../../i18n";
import { retryLocalSaveNow } from "../../provider/mutationBus";
import { useLocalSaveError } from "../../provider/useLocalSave";
import { lastPersistBlock, subscribeHydration } from "../../stores/projectHydration";
import { downloadCloudCopy, manualSyncNow, overwriteCloudCopy } from "../../sync/engine";
import { useMergeState } from "../../sync/merge";
import { retryGovernanceUpload } from "../../sync/useGovernanceUpload";
import { useSyncStatus } from "../../sync/useSyncStatus";
import { CloudComparison } from "../History/CloudComparison";
import { PresenceList } from "../Presence/PresenceList";
import { conflictText, dialogConditions, dialogStillApplies, dialogToOpen, newerVersionText, syncSlotView } from "./syncSlot";

type DialogKind = "conflict" | "newer";

export function SyncSlot({ projectId }: { projectId: string }) {
  const sync = useSyncStatus();
  const upload = useSyncExternalStore(subscribeUploadState, getUploadState, getUploadState);
  const block = useSyncExternalStore(subscribeHydration, lastPersistBlock, lastPersistBlock);
  const merge = useMergeState();
  const localSaveError = useLocalSaveError();
  const view = syncSlotView({
    sync,
    outbox: { ...upload, pendingAudit: upload.audit.pending },
    savingBlocked: block !== null && block.projectId === projectId,
    merge: merge.state,
    localSaveError,
  });
  const [dialog, setDialog] = useState<DialogKind | null>(null);
  const [updating, setUpdating] = useState(false);
  const [updateError, setUpdateError] = useState<string | null>(null);

  // Each dialog opens by itself only on the way into its condition; a dismissed one waits for the next.
  const { conflict: conflictNow, newer: newerNow } = dialogConditions(sync, merge.state);
  const previous = useRef({ conflict: false, newer: false });
  useEffect(() => {
    const now = { conflict: conflictNow, newer: newerNow };
    const open = dialogToOpen(previous.current, now);
    previous.current = now;
    if (open) setDialog(open);
  }, [conflictNow, newerNow]);
  // A question settled another way (a download elsewhere, a restore, a merge) is not shown.
  const shown = dialog !== null && dialogStillApplies(dialog, sync) ? dialog : null;

  const retry = () => {
    if (localSaveError) retryLocalSaveNow();
    void manualSyncNow();
    retryGovernanceUpload();
  };
  const update = async () => {
    setUpdating(true);
    setUpdateError(null);
    const answer = await downloadCloudCopy({ preserveLocal: sync.status !== "synced" });
    setUpdating(false);
    if (!answer.ok) setUpdateError(answer.message);
  };

  return (
    <div className="sync-slot" data-role="sync-slot">
      <button
        type="button"
        className={`sync-badge tone-${view.tone}`}
        data-role="sync-badge"
        data-key={view.status.key}
        title={view.title}
        disabled={view.badgeOpens === null}
        onClick={() => view.badgeOpens && setDialog(view.badgeOpens)}
      >
        <span className={`sync-dot${view.pulsing ? " pulsing" : ""}`} aria-hidden="true" />
        <span className="sync-badge-text">{view.text}</span>
      </button>
      {view.retry && (
        <button type="button" data-role="sync-retry" onClick={retry}>
          {view.retry === "retry" ? translate("Riprova") : translate("Sincronizza ora")}
        </button>
      )}
      {view.newerVersion && (
        <button type="button" data-role="sync-update" disabled={updating} onClick={() => void update()} title={updateError ?? undefined}>
          {updating ? translate("Aggiornamento…") : translate("Versione più recente disponibile — Aggiorna")}
        </button>
      )}
      <PresenceList />
      {shown && <ResolveDialog kind={shown} cloudName={sync.conflict?.currentName ?? null} mergeMessage={merge.lastConflict?.message ?? null} onClose={() => setDialog(null)} />}
    </div>
  );
}

interface ResolveDialogProps {
  kind: DialogKind;
  cloudName: string | null;
  mergeMessage: string | null;
  onClose(): void;
}

/** Download the cloud copy (the local one kept) or overwrite the cloud copy (the cloud one kept). */
function ResolveDialog({ kind, cloudName, mergeMessage, onClose }: ResolveDialogProps) {
  const [busy, setBusy] = useState<"download" | "overwrite" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const run = async (which: "download" | "overwrite") => {
    setBusy(which);
    setError(null);
    const answer = which === "download" ? await downloadCloudCopy({ preserveLocal: true }) : await overwriteCloudCopy();
    setBusy(null);
    if (answer.ok) onClose();
    else setError(answer.message);
  };
  const title = kind === "conflict" ? translate("Conflitto — versione cloud più recente") : translate("Il progetto è stato modificato da un altro client");
  const text = kind === "conflict" ? conflictText(cloudName, mergeMessage, error) : newerVersionText(error);
  return (
    <div className="dialog-backdrop">
      <div className="dialog sync-dialog" role="alertdialog" aria-modal="true" aria-label={title} data-role={kind === "conflict" ? "conflict-dialog" : "newer-version-dialog"}>
        <h2>{title}</h2>
        <p>{text}</p>
        <div className="dialog-actions">
          <button type="button" onClick={onClose} disabled={busy !== null}>
            {translate("Annulla")}
          </button>
          <button type="button" data-role="download-cloud" onClick={() => void run("download")} disabled={busy !== null}>
            {busy === "download" ? translate("Scaricamento…") : translate("Scarica cloud")}
          </button>
          <button type="button" className="danger" data-role="overwrite-cloud" onClick={() => void run("overwrite")} disabled={busy !== null}>
            {busy === "overwrite" ? translate("Salvataggio…") : translate("Sovrascrivi cloud")}
          </button>
        </div>
        <CloudComparison />
      </div>
    </div>
  );
}
