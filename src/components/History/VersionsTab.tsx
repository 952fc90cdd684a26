// Restore points of the cloud project kept on the server: making one, restoring one (the current
// state is kept by the server first, unsent local work by this device), deleting a manual one.
import { useMemo, useState } from "react";
import { formatAuditTime } from "../../audit/events";
import { createProjectCheckpoint, deleteProjectVersion, listProjectVersions, restoreProjectVersion, type VersionRow } from "../../cloud/projectHistory";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { getClientId, getClientType, sessionInstanceId } from "../../sync/clientIdentity";
import { manualSyncNow, restoreCloudVersion } from "../../sync/engine";
import { useRealtimeState } from "../../sync/realtimeSession";
import { useSyncStatus } from "../../sync/useSyncStatus";
import { useConfirm } from "../ConfirmProvider";
import { deleteQuestion, otherSessionCount, restoreQuestion, versionRights, versionSize, versionTitle } from "./historyTexts";
import { usePagedList } from "./usePagedList";

interface Props {
  cloudProjectId: string;
  userId: string | null;
}

const SYNC_OFFERED = new Set(["dirty", "error", "offline"]);
const read = (id: string, cursor: Parameters<typeof listProjectVersions>[1]) => listProjectVersions(id, cursor);

export function VersionsTab({ cloudProjectId, userId }: Props) {
  const confirm = useConfirm();
  const sync = useSyncStatus();
  const realtime = useRealtimeState();
  const list = usePagedList<VersionRow>(cloudProjectId, read);
  const rights = versionRights(sync.accessRole);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [creating, setCreating] = useState(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const listed = useMemo(() => new Set(list.rows.map((row) => row.id)), [list.rows]);
  const event = realtime.lastRemoteEvent;
  const metadata = event && typeof event.metadata === "object" && event.metadata !== null ? (event.metadata as Record<string, unknown>) : {};
  const announced = event?.event_type === "checkpoint_created" ? metadata.versionId : event?.event_type === "project_restored" ? metadata.safetyVersionId : null;
  const unlisted = !list.loading && !list.error && typeof announced === "string" && !listed.has(announced);

  const titleOf = (version: VersionRow) => (version.name ? version.name : formatAuditTime(version.createdAt));

  const create = async () => {
    setCreating(true);
    setFailure(null);
    try {
      await createProjectCheckpoint({
        projectId: cloudProjectId,
        expectedRevision: sync.cloudRevision,
        name: name.trim(),
        description: description.trim(),
        clientId: getClientId(),
        clientType: getClientType(),
      });
      setName("");
      setDescription("");
      list.reload();
    } catch (cause) {
      setFailure(errorMessage(cause, translate("Creazione versione non riuscita.")));
    } finally {
      setCreating(false);
    }
  };

  const remove = async (version: VersionRow) => {
    if ((await confirm(deleteQuestion(titleOf(version)))) !== true) return;
    setBusyId(version.id);
    setFailure(null);
    try {
      await deleteProjectVersion(version.id);
      list.reload();
    } catch (cause) {
      setFailure(errorMessage(cause, translate("Eliminazione non riuscita.")));
    } finally {
      setBusyId(null);
    }
  };

  const restore = async (version: VersionRow) => {
    const others = otherSessionCount(realtime.presenceSessions, sessionInstanceId);
    if ((await confirm(restoreQuestion(titleOf(version), others))) !== true) return;
    setBusyId(version.id);
    setFailure(null);
    setNotice(null);
    const result = await restoreCloudVersion((call) => restoreProjectVersion({ ...call, projectId: cloudProjectId, versionId: version.id }));
    setBusyId(null);
    if (result.ok) {
      setNotice(translate("Versione ripristinata."));
      list.reload();
    } else {
      setFailure(result.message || translate("Ripristino non riuscito."));
    }
  };

  const synced = sync.status === "synced";
  return (
    <div className="history-versions" data-role="versions-tab">
      <p className="history-muted" data-role="cloud-revision">
        {translate("Revisione cloud corrente: {0}", [sync.cloudRevision === null ? "—" : String(sync.cloudRevision)])}
      </p>
      {rights.create && (
        <div className="history-create" data-role="version-create">
          <h3>{translate("+ Crea versione")}</h3>
          {!synced && (
            <p className="history-muted">
              {translate("Sincronizza il progetto prima di creare una versione.")}{" "}
              {SYNC_OFFERED.has(sync.status) && (
                <button type="button" className="link" onClick={() => void manualSyncNow()}>
                  {translate("Sincronizza ora")}
                </button>
              )}
            </p>
          )}
          <input aria-label={translate("Nome")} placeholder={translate("Nome (es. Prima modifica rack)")} value={name} disabled={!synced || creating} onChange={(e) => setName(e.target.value)} />
          <input aria-label={translate("Note")} placeholder={translate("Note (opzionale)")} value={description} disabled={!synced || creating} onChange={(e) => setDescription(e.target.value)} />
          <button type="button" className="primary" disabled={!synced || creating} onClick={() => void create()}>
            {creating ? translate("Creazione…") : translate("Crea versione")}
          </button>
        </div>
      )}
      {failure && (
        <p className="form-error" role="alert">
          {failure}
        </p>
      )}
      {notice && <p className="history-notice">{notice}</p>}
      {unlisted && (
        <button type="button" className="history-fresh link" data-role="versions-fresh" onClick={list.reload}>
          {translate("Nuove versioni disponibili — Aggiorna")}
        </button>
      )}
      {list.loading ? (
        <p className="history-muted">{translate("Caricamento…")}</p>
      ) : list.error ? (
        <p className="form-error">{errorMessage(list.error, translate("Impossibile caricare le versioni."))}</p>
      ) : list.rows.length === 0 ? (
        <p className="history-muted">{translate("Nessuna versione ancora.")}</p>
      ) : (
        <ul className="history-rows" data-role="version-list">
          {list.rows.map((version) => (
            <li key={version.id} className="history-row" data-version-id={version.id} data-version-type={version.versionType}>
              <div className="history-row-main">
                <strong>{versionTitle(version)}</strong>
                <span className="history-muted">
                  {[`Rev ${version.sourceRevision ?? "—"}`, version.createdBy === null ? translate("Utente eliminato") : version.createdBy === userId ? translate("Tu") : translate("Collaboratore"), formatAuditTime(version.createdAt)].join(" · ")}
                  {" · "}
                  {versionSize(version.sizeBytes)}
                </span>
                {version.description && <span>{version.description}</span>}
              </div>
              <div className="history-row-actions">
                {rights.restore && (
                  <button type="button" disabled={busyId !== null} onClick={() => void restore(version)}>
                    {translate("Ripristina")}
                  </button>
                )}
                {rights.deleteVersion(version) && (
                  <button type="button" className="danger" disabled={busyId !== null} onClick={() => void remove(version)}>
                    {translate("Elimina")}
                  </button>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
      {list.moreError !== null && <p className="form-error">{errorMessage(list.moreError, translate("Impossibile caricare altre versioni."))}</p>}
      {list.hasMore && (
        <button type="button" disabled={list.loadingMore} onClick={list.loadMore}>
          {list.loadingMore ? translate("Caricamento…") : translate("Carica altre")}
        </button>
      )}
    </div>
  );
}
