// The server's record of the cloud project's saves, newest first, in pages of 50; a realtime event
// that the list lacks offers to reload it.
import { useCallback, useMemo } from "react";
import { listChangeEvents, type ChangeEventRow } from "../../cloud/projectHistory";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { useRealtimeState } from "../../sync/realtimeSession";
import { activityActor, activityLine, activityTime } from "./historyTexts";
import { usePagedList } from "./usePagedList";

interface Props {
  cloudProjectId: string;
  userId: string | null;
}

export function ActivityTab({ cloudProjectId, userId }: Props) {
  const read = useCallback((id: string, cursor: Parameters<typeof listChangeEvents>[1]) => listChangeEvents(id, cursor), []);
  const list = usePagedList<ChangeEventRow>(cloudProjectId, read);
  const { lastRemoteEvent } = useRealtimeState();
  const listed = useMemo(() => new Set(list.rows.map((row) => row.id)), [list.rows]);
  const unlisted = !list.loading && !list.error && lastRemoteEvent !== null && typeof lastRemoteEvent.id === "string" && !listed.has(lastRemoteEvent.id);

  if (list.loading) return <p className="history-muted">{translate("Caricamento…")}</p>;
  if (list.error) return <p className="form-error">{errorMessage(list.error, translate("Impossibile caricare l’attività."))}</p>;
  return (
    <div className="history-activity" data-role="activity-tab">
      {unlisted && (
        <button type="button" className="history-fresh link" data-role="activity-fresh" onClick={list.reload}>
          {translate("Nuove attività disponibili — Aggiorna")}
        </button>
      )}
      {list.rows.length === 0 ? (
        <p className="history-muted">{translate("Nessuna attività ancora.")}</p>
      ) : (
        <ul className="history-rows">
          {list.rows.map((row) => (
            <li key={row.id} className="history-row" data-event-id={row.id}>
              <div className="history-row-main">
                <strong>{activityActor(row, userId)}</strong>
                <span className="history-muted">{activityLine(row)}</span>
              </div>
              <time className="history-time" dateTime={row.createdAt}>
                {activityTime(row.createdAt)}
              </time>
            </li>
          ))}
        </ul>
      )}
      {list.moreError !== null && <p className="form-error">{errorMessage(list.moreError, translate("Impossibile caricare altra attività."))}</p>}
      {list.hasMore && (
        <button type="button" disabled={list.loadingMore} onClick={list.loadMore}>
          {list.loadingMore ? translate("Caricamento…") : translate("Carica altri")}
        </button>
      )}
    </div>
  );
}
