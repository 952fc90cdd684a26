// The update state machine: one state per page, changed only by events; an event that does not
// fit the current state leaves it as it is, which makes concurrent actions harmless.
export type UpdateStatus =
  | "unsupported"
  | "idle"
  | "checking"
  | "up-to-date"
  | "available"
  | "downloading"
  | "installing"
  | "ready-to-restart"
  | "failed";

export type UpdateFailureKind = "offline" | "signature" | "metadata" | "permission" | "unknown";

export interface OfferedUpdate {
  version: string;
  /** "" when the release has no notes. */
  notes: string;
  date: string | null;
}

export interface UpdateProgress {
  downloaded: number;
  /** null when the server did not say. */
  total: number | null;
}

export interface UpdateFailure {
  kind: UpdateFailureKind;
  message: string;
  /** The state the failure happened in. */
  during: UpdateStatus;
}

export interface UpdateState {
  state: UpdateStatus;
  currentVersion: string | null;
  available: OfferedUpdate | null;
  progress: UpdateProgress | null;
  error: UpdateFailure | null;
  checkedAt: string | null;
  auto: boolean;
}

export type UpdateEvent =
  | { type: "check"; auto: boolean }
  | { type: "checked"; available: boolean; currentVersion: string | null; version?: string; notes?: string | null; date?: string | null; at: string }
  | { type: "download" }
  | { type: "progress"; downloaded: number; total: number | null }
  | { type: "installing" }
  | { type: "installed" }
  | { type: "failed"; kind: UpdateFailureKind; message: string };

export function initialUpdateState(supported: boolean): UpdateState {
  return {
    state: supported ? "idle" : "unsupported",
    currentVersion: null,
    available: null,
    progress: null,
    error: null,
    checkedAt: null,
    auto: false,
  };
}

const CHECK_BLOCKED: ReadonlySet<UpdateStatus> = new Set(["unsupported", "downloading", "installing", "ready-to-restart"]);

/**
 * The download can start: an update is offered, also after a failed download or install. A failed
 * check offers nothing: the check replaced the offer it had found before.
 */
export function canDownload(state: UpdateState): boolean {
  if (state.state === "available") return true;
  return state.state === "failed" && state.available !== null && state.error?.during !== "checking";
}

export function applyUpdateEvent(state: UpdateState, event: UpdateEvent): UpdateState {
  switch (event.type) {
    case "check":
      if (CHECK_BLOCKED.has(state.state)) return state;
      return { ...state, state: "checking", error: null, auto: event.auto };
    case "checked": {
      if (state.state !== "checking") return state;
      const common = { ...state, currentVersion: event.currentVersion, checkedAt: event.at };
      if (event.available && event.version) {
        return {
          ...common,
          state: "available",
          available: { version: event.version, notes: event.notes ?? "", date: event.date ?? null },
        };
      }
      return { ...common, state: "up-to-date", available: null };
    }
    case "download":
      if (!canDownload(state)) return state;
      return { ...state, state: "downloading", progress: { downloaded: 0, total: null }, error: null };
    case "progress":
      if (state.state !== "downloading") return state;
      return { ...state, progress: { downloaded: event.downloaded, total: event.total !== null && event.total > 0 ? event.total : null } };
    case "installing":
      if (state.state !== "downloading") return state;
      return { ...state, state: "installing" };
    case "installed":
      if (state.state !== "installing" && state.state !== "downloading") return state;
      return { ...state, state: "ready-to-restart" };
    case "failed":
      return { ...state, state: "failed", error: { kind: event.kind, message: event.message, during: state.state } };
  }
}
