// The governance upload queue of the open project, mounted by the workspace: fed with the
// project's context on every change, told when the page comes back online, and read by the
// update flow's work-at-risk check through the outbox seam.
import { useEffect, useRef, useSyncExternalStore } from "react";
import { GovernanceUploadQueue } from "../governance/uploadQueue";
import { getUploadState, subscribeUploadState, type GovernanceUploadState } from "../governance/uploadState";
import { installOutboxStateReader, type OutboxState } from "../provider/syncState";

let pageQueue: GovernanceUploadQueue | null = null;

/** The user's retry: from the first delay again, a blocked queue unblocked, a flush now. */
export function retryGovernanceUpload(): void {
  pageQueue?.retry();
}

const OUTBOX_STATUS: Record<GovernanceUploadState["status"], OutboxState["status"]> = { idle: "idle", sending: "sending", waiting: "waiting", blocked: "error" };

function outboxState(): OutboxState {
  const state = getUploadState();
  return { status: OUTBOX_STATUS[state.status], pendingRevisions: state.pendingRevisions + state.audit.pending, waits: state.status === "waiting" ? 1 : 0 };
}

export function useGovernanceUpload(
  localProjectId: string,
  cloudProjectId: string | null,
  userId: string | null,
  canWrite: boolean,
  revisions: readonly unknown[],
  auditEvents: readonly unknown[],
  adoptRevisionNumbers: (numbers: Record<string, number>) => void,
): GovernanceUploadState & { pendingAudit: number } {
  const queueRef = useRef<GovernanceUploadQueue | null>(null);
  useEffect(() => {
    const queue = new GovernanceUploadQueue();
    queueRef.current = queue;
    pageQueue = queue;
    const removeReader = installOutboxStateReader(outboxState);
    const online = () => queue.online();
    window.addEventListener("online", online);
    return () => {
      window.removeEventListener("online", online);
      removeReader();
      queue.dispose();
      if (pageQueue === queue) pageQueue = null;
      queueRef.current = null;
    };
  }, []);
  useEffect(() => {
    queueRef.current?.update({ localProjectId, cloudProjectId, userId, canWrite, revisions, auditEvents, adoptRevisionNumbers });
  }, [localProjectId, cloudProjectId, userId, canWrite, revisions, auditEvents, adoptRevisionNumbers]);
  const state = useSyncExternalStore(subscribeUploadState, getUploadState, getUploadState);
  return { ...state, pendingAudit: state.audit.pending };
}
