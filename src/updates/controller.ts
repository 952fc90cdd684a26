// The update flow of this page: the state store and the actions the views call (check, download
// and install, restart), over the updater's actions, which tests replace. One controller per page.
import { isDesktop, isStoreBuild } from "../platform/runtimeInfo";
import type { CheckResult, InstallProgress, UpdateHandle } from "../platform/updater";
import { classifyUpdateFailure } from "./failure";
import { getUpdatePrefs, type UpdatePrefs } from "./prefs";
import { applyUpdateEvent, initialUpdateState, type UpdateEvent, type UpdateState } from "./state";
import { storePendingNotes } from "./whatsNew";
import type { UpdateRiskReport } from "./workAtRisk";

/** What the controller does outside the page: the updater client and the risk check. */
export interface UpdaterActions {
  check(): Promise<CheckResult>;
  install(update: UpdateHandle, onProgress: (progress: InstallProgress) => void): Promise<void>;
  relaunch(): Promise<void>;
  risk(): Promise<UpdateRiskReport>;
}

export interface UpdateControllerOptions {
  supported: boolean;
  actions: UpdaterActions;
  offline?: () => boolean;
  now?: () => Date;
  prefs?: () => UpdatePrefs;
  storePendingNotes?: (version: string, notes: string) => void;
}

export type RestartOutcome = { restarted: true } | { restarted: false; reason: "local-save" | "not-ready" };

export interface UpdateController {
  getState(): UpdateState;
  subscribe(listener: () => void): () => void;
  checkNow(options?: { auto?: boolean }): Promise<UpdateState>;
  downloadAndInstall(): Promise<UpdateState>;
  restartToUpdate(): Promise<RestartOutcome>;
  /** The automatic check: at most once per page, and only when the preference allows it. */
  startAutoCheck(): void;
  /** What a restart would put at risk now. */
  workAtRisk(): Promise<UpdateRiskReport>;
}

const browserOffline = () => typeof navigator !== "undefined" && navigator.onLine === false;

export function createUpdateController(options: UpdateControllerOptions): UpdateController {
  const { actions } = options;
  const offline = options.offline ?? browserOffline;
  const now = options.now ?? (() => new Date());
  const prefs = options.prefs ?? getUpdatePrefs;
  const keepNotes = options.storePendingNotes ?? ((version: string, notes: string) => storePendingNotes(version, notes));

  let state = initialUpdateState(options.supported);
  // The handle of the latest check's offer; the shell installs no other.
  let kept: UpdateHandle | null = null;
  let checks = 0;
  let autoStarted = false;
  const listeners = new Set<() => void>();

  const apply = (event: UpdateEvent): boolean => {
    const next = applyUpdateEvent(state, event);
    if (next === state) return false;
    state = next;
    for (const listener of [...listeners]) listener();
    return true;
  };

  const fail = (error: unknown) => {
    const { kind, message } = classifyUpdateFailure(error, offline());
    apply({ type: "failed", kind, message });
  };

  async function checkNow({ auto = false }: { auto?: boolean } = {}): Promise<UpdateState> {
    if (state.state === "unsupported") return state;
    apply({ type: "check", auto });
    if (state.state !== "checking") return state;
    const check = ++checks;
    if (offline()) {
      fail("offline");
      return state;
    }
    let result: CheckResult;
    try {
      result = await actions.check();
    } catch (error) {
      if (check === checks) fail(error);
      return state;
    }
    const offered = result.supported && result.available ? result.update : null;
    // A later check started meanwhile: its answer counts, this one is dropped.
    if (check !== checks) {
      if (offered) void offered.close();
      return state;
    }
    if (kept && kept !== offered) void kept.close();
    kept = offered;
    apply({
      type: "checked",
      available: offered !== null,
      currentVersion: result.supported ? result.currentVersion : null,
      version: result.supported && result.available ? result.availableVersion : undefined,
      notes: result.supported && result.available ? result.notes : null,
      date: offered?.date ?? null,
      at: now().toISOString(),
    });
    return state;
  }

  async function downloadAndInstall(): Promise<UpdateState> {
    const update = kept;
    if (!update) return state;
    // Only a download that this call starts installs: during a running one the event is refused,
    // and a second install must not start beside it.
    if (!apply({ type: "download" }) || state.state !== "downloading") return state;
    const offer = state.available;
    try {
      await actions.install(update, (progress) => {
        if (progress.phase === "finished") apply({ type: "installing" });
        else apply({ type: "progress", downloaded: progress.downloaded, total: progress.total });
      });
    } catch (error) {
      fail(error);
      return state;
    }
    if (kept === update) kept = null;
    if (offer) keepNotes(offer.version, offer.notes);
    apply({ type: "installed" });
    return state;
  }

  async function restartToUpdate(): Promise<RestartOutcome> {
    if (state.state !== "ready-to-restart") return { restarted: false, reason: "not-ready" };
    const risk = await actions.risk();
    if (risk.blocking) return { restarted: false, reason: "local-save" };
    await actions.relaunch();
    return { restarted: true };
  }

  function startAutoCheck(): void {
    if (autoStarted || state.state === "unsupported") return;
    autoStarted = true;
    if (prefs().autoCheck) void checkNow({ auto: true });
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    checkNow,
    downloadAndInstall,
    restartToUpdate,
    startAutoCheck,
    workAtRisk: () => actions.risk(),
  };
}

const pageActions: UpdaterActions = {
  check: async () => (await import("../platform/updater")).checkForUpdate(),
  install: async (update, onProgress) => (await import("../platform/updater")).installUpdate(update, onProgress),
  relaunch: async () => (await import("../platform/updater")).relaunchApp(),
  // Loaded on demand: it reads the open project's saving, which the dashboard otherwise never needs.
  risk: async () => (await import("./workAtRisk")).workAtRisk(),
};

let pageController: UpdateController | null = null;

/** The page's one controller, made on first use. */
export function updateController(): UpdateController {
  pageController ??= createUpdateController({ supported: isDesktop() && !isStoreBuild(), actions: pageActions });
  return pageController;
}
