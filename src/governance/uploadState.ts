// The governance upload's state, page-wide, with listeners: the save status and the sync state's
// work-at-risk read it.
export interface GovernanceUploadState {
  status: "idle" | "sending" | "waiting" | "blocked";
  pendingRevisions: number;
  lastError: string | null;
  lastErrorKind: string | null;
  nextRetryAt: string | null;
  lastSuccessAt: string | null;
  audit: { pending: number; lastError: string | null; lastFlushAt: string | null };
}

const INITIAL: GovernanceUploadState = {
  status: "idle",
  pendingRevisions: 0,
  lastError: null,
  lastErrorKind: null,
  nextRetryAt: null,
  lastSuccessAt: null,
  audit: { pending: 0, lastError: null, lastFlushAt: null },
};

let state: GovernanceUploadState = INITIAL;
const listeners = new Set<() => void>();

export function getUploadState(): GovernanceUploadState {
  return state;
}

export function setUploadState(patch: Partial<Omit<GovernanceUploadState, "audit">> & { audit?: Partial<GovernanceUploadState["audit"]> }): void {
  const { audit, ...rest } = patch;
  state = { ...state, ...rest, audit: audit ? { ...state.audit, ...audit } : state.audit };
  for (const listener of [...listeners]) listener();
}

export function subscribeUploadState(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Work only on this device while the queue cannot send it. */
export function governanceWorkAtRisk(current: GovernanceUploadState = state): boolean {
  return current.pendingRevisions > 0 || current.audit.pending > 0 ? current.status !== "sending" && current.status !== "idle" : false;
}
