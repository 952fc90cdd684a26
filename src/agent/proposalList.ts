// What the proposal panels observe: one list controller per page, which keeps the signed-in
// account's proposals with their open previews and last outcomes and runs previews, approvals,
// bulk approvals and rejections one at a time; and the approve-all run, which opens each project
// with pending proposals, approves them, waits for the save and closes it again.
import type { ApprovalController, ApprovalOutcome, ProposalPreview } from "./proposalApproval";
import { hasAgentProposalMarker, rejectProposal } from "./proposalApproval";
import type { EffectCounts, Proposal, ProposalInbox, ProposalState } from "./proposalInbox";

export type PersistenceLevel = "local" | "memory" | "synced" | "unknown";

export interface ProposalItem {
  id: string;
  kind: "new" | "existing";
  state: ProposalState;
  reason: string | null;
  clientLabel: string;
  name: string | null;
  localId: string | null;
  note: string | null;
  effects: EffectCounts | null;
  createdAt: number;
  updatedAt: number;
  persistence: PersistenceLevel | null;
}

export type ListNotice = ApprovalOutcome | { status: "changed" };

export interface ProposalListState {
  owner: string | null;
  loaded: boolean;
  items: readonly ProposalItem[];
  busyId: string | null;
  bulk: { done: number; total: number } | null;
  previews: Readonly<Record<string, ProposalPreview>>;
  notices: Readonly<Record<string, ListNotice>>;
  error: "load_failed" | null;
}

export interface ProposalsController {
  getState(): ProposalListState;
  subscribe(listener: (state: ProposalListState) => void): () => void;
  refresh(): Promise<void>;
  dispose(): void;
  preview(id: string): Promise<void>;
  approve(id: string): Promise<void>;
  reject(id: string): Promise<void>;
  dismissNotice(id: string): void;
  approveAll(ids: readonly string[], expectedOwner?: string): Promise<{ applied: number; total: number } | null>;
}

export interface ProposalsControllerOptions {
  inbox: ProposalInbox;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  getActiveApproval: () => ApprovalController | null;
  persistence: (record: Proposal) => Promise<PersistenceLevel | null> | PersistenceLevel | null;
  onProjectCreated: () => void;
  setTimer?: (callback: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/** While something applied is still only in the editor, the list looks again this often. */
export const MEMORY_REFRESH_MS = 2_000;

const emptyState = (owner: string | null, loaded: boolean): ProposalListState => ({
  owner,
  loaded,
  items: [],
  busyId: null,
  bulk: null,
  previews: {},
  notices: {},
  error: null,
});

function itemOf(record: Proposal, persistence: PersistenceLevel | null): ProposalItem {
  const target = record.target as { name?: unknown; localId?: unknown };
  return {
    id: record.id,
    kind: record.kind,
    state: record.state,
    reason: typeof record.reason === "string" ? record.reason : null,
    clientLabel: record.clientLabel,
    name: typeof target.name === "string" ? target.name : null,
    localId: typeof target.localId === "string" ? target.localId : null,
    note: typeof record.note === "string" ? record.note : null,
    effects: record.effects ?? null,
    createdAt: record.createdAt,
    updatedAt: record.updatedAt,
    persistence: record.state === "applied" ? persistence : null,
  };
}

function without<T>(map: Readonly<Record<string, T>>, id: string): Record<string, T> {
  const next = { ...map };
  delete next[id];
  return next;
}

const FAILED: ApprovalOutcome = { status: "unavailable", reason: "failed" };

export function createProposalsController(options: ProposalsControllerOptions): ProposalsController {
  const { inbox, getOwner } = options;
  const setTimer = options.setTimer ?? ((callback: () => void, ms: number) => setTimeout(callback, ms));
  const clearTimer = options.clearTimer ?? ((timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let state = emptyState(null, false);
  let epoch = 0;
  let refreshes = 0;
  let timer: unknown = null;
  const listeners = new Set<(state: ProposalListState) => void>();

  function set(next: ProposalListState) {
    state = next;
    for (const listener of [...listeners]) {
      try {
        listener(state);
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  const patch = (changes: Partial<ProposalListState>) => set({ ...state, ...changes });

  async function refresh(): Promise<void> {
    refreshes += 1;
    const mine = refreshes;
    if (timer !== null) clearTimer(timer);
    timer = null;
    const owner = getOwner();
    if (owner !== state.owner) {
      epoch += 1;
      set(emptyState(owner, false));
    }
    if (owner === null) {
      set(emptyState(null, true));
      return;
    }
    const current = () => mine === refreshes && getOwner() === owner;
    try {
      const records = await inbox.list(owner);
      const items: ProposalItem[] = [];
      for (const record of records) {
        let level: PersistenceLevel | null = null;
        if (record.state === "applied") {
          try {
            level = await options.persistence(record);
          } catch {
            level = "unknown";
          }
        }
        items.push(itemOf(record, level));
      }
      if (!current()) return;
      const ids = new Set(items.map((item) => item.id));
      const keep = <T>(map: Readonly<Record<string, T>>) => Object.fromEntries(Object.entries(map).filter(([id]) => ids.has(id)));
      patch({ items, loaded: true, error: null, previews: keep(state.previews), notices: keep(state.notices) });
      if (items.some((item) => item.persistence === "memory")) {
        timer = setTimer(() => {
          timer = null;
          void refresh();
        }, MEMORY_REFRESH_MS);
      }
    } catch {
      if (current()) patch({ loaded: true, error: "load_failed" });
    }
  }

  /** One piece of work on one proposal; its outcome is dropped when the account changed meanwhile. */
  async function work(id: string, run: (owner: string, approval: ApprovalController | null) => Promise<(s: ProposalListState) => Partial<ProposalListState>>) {
    const owner = getOwner();
    if (owner === null || state.busyId !== null) return;
    const mine = epoch;
    patch({ busyId: id });
    let update: (s: ProposalListState) => Partial<ProposalListState>;
    try {
      update = await run(owner, options.getActiveApproval());
    } catch {
      update = (s) => ({ notices: { ...s.notices, [id]: FAILED } });
    }
    if (mine !== epoch || getOwner() !== owner) return;
    patch({ ...update(state), busyId: null });
    await refresh();
  }

  const notice = (id: string, outcome: ListNotice) => (s: ProposalListState) => ({ notices: { ...s.notices, [id]: outcome } });

  const unsubscribeInbox = inbox.subscribe(() => void refresh());
  const unsubscribeOwner = options.subscribeOwner(() => void refresh());

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refresh,
    dispose() {
      unsubscribeInbox();
      unsubscribeOwner();
      if (timer !== null) clearTimer(timer);
      timer = null;
    },

    preview: (id) =>
      work(id, async (owner, approval) => {
        if (approval === null) return notice(id, { status: "unavailable", reason: "host_off" });
        const outcome = await approval.preview(owner, id);
        if (outcome.status === "ready") return (s) => ({ previews: { ...s.previews, [id]: outcome.preview }, notices: without(s.notices, id) });
        return notice(id, outcome);
      }),

    approve: (id) =>
      work(id, async (owner, approval) => {
        if (approval === null) return notice(id, { status: "unavailable", reason: "host_off" });
        const shown = state.previews[id];
        if (shown === undefined) return notice(id, { status: "unavailable", reason: "no_preview" });
        const outcome = await approval.approve(owner, id, shown.hash);
        if (outcome.status === "changed") return (s) => ({ previews: { ...s.previews, [id]: outcome.preview }, notices: { ...s.notices, [id]: { status: "changed" } } });
        if (outcome.status === "applied" && outcome.record.kind === "new") options.onProjectCreated();
        return (s) => ({ previews: without(s.previews, id), notices: { ...s.notices, [id]: outcome } });
      }),

    reject: (id) =>
      work(id, async (owner) => {
        const outcome = await rejectProposal({ inbox, getOwner }, owner, id);
        return (s) => ({ previews: without(s.previews, id), notices: { ...s.notices, [id]: outcome } });
      }),

    dismissNotice(id) {
      if (state.notices[id] !== undefined) patch({ notices: without(state.notices, id) });
    },

    async approveAll(ids, expectedOwner) {
      const unique = [...new Set(ids)];
      const owner = getOwner();
      if (owner === null || (expectedOwner !== undefined && expectedOwner !== owner) || state.busyId !== null || unique.length === 0) return null;
      const approval = options.getActiveApproval();
      if (approval === null) {
        const notices = { ...state.notices };
        for (const id of unique) notices[id] = { status: "unavailable", reason: "host_off" };
        patch({ notices });
        return null;
      }
      const mine = epoch;
      const alive = () => mine === epoch && getOwner() === owner;
      patch({ busyId: "bulk", bulk: { done: 0, total: unique.length } });
      let applied = 0;
      let created = false;
      for (const [index, id] of unique.entries()) {
        let outcome: ApprovalOutcome;
        try {
          outcome = await approval.preview(owner, id);
          for (let attempt = 0; attempt < 2 && (outcome.status === "ready" || outcome.status === "changed"); attempt += 1) {
            outcome = await approval.approve(owner, id, outcome.preview.hash);
          }
        } catch {
          outcome = FAILED;
        }
        if (!alive()) return null;
        const previews = outcome.status === "changed" ? { ...state.previews, [id]: outcome.preview } : without(state.previews, id);
        if (outcome.status === "applied") {
          applied += 1;
          if (outcome.record.kind === "new") created = true;
        }
        patch({ previews, bulk: { done: index + 1, total: unique.length }, notices: { ...state.notices, [id]: outcome.status === "changed" ? { status: "changed" } : outcome } });
      }
      patch({ busyId: null, bulk: null });
      await refresh();
      if (created) options.onProjectCreated();
      return { applied, total: unique.length };
    },
  };
}

// ---- persistence ------------------------------------------------------------------------------

export interface PersistenceDeps {
  hydration: () => { projectId: string | null; providerId: string | null };
  editor: () => { providerId: string; readState(): unknown } | null;
  persistenceState: () => { localId: string | null; unsaved: boolean; saving: boolean; failed: boolean };
  sessionLocalId: () => string | null;
  syncStatus: () => string;
  loadBundle: (localId: string) => Promise<unknown>;
  getMeta: (localId: string) => Promise<{ cloudProjectId?: unknown } | undefined>;
}

const notSaved = (deps: PersistenceDeps, localId: string) => {
  const saving = deps.persistenceState();
  return saving.localId !== localId || saving.unsaved || saving.saving || saving.failed;
};

/** Where an applied proposal's change is kept: only in the editor, on this computer, or synced too. */
export async function proposalPersistence(record: Proposal, deps: PersistenceDeps): Promise<PersistenceLevel | null> {
  if (record.state !== "applied") return null;
  if (record.kind === "new") return "local";
  const localId = (record.target as { localId?: unknown }).localId;
  if (typeof localId !== "string") return "unknown";
  const hydration = deps.hydration();
  const editor = deps.editor();
  if (editor !== null && hydration.projectId === localId && hydration.providerId === editor.providerId && hasAgentProposalMarker(editor.readState(), record.id)) {
    if (notSaved(deps, localId)) return "memory";
    return deps.sessionLocalId() === localId && deps.syncStatus() === "synced" ? "synced" : "local";
  }
  const bundle = await deps.loadBundle(localId).catch(() => null);
  return bundle !== null && hasAgentProposalMarker(bundle, record.id) ? "local" : "unknown";
}

/** The project is saved here and, when it is linked to the cloud, synced. */
export async function isProjectSaved(localId: string, deps: PersistenceDeps): Promise<boolean> {
  if (notSaved(deps, localId)) return false;
  let meta: { cloudProjectId?: unknown } | undefined;
  try {
    meta = await deps.getMeta(localId);
  } catch {
    return false;
  }
  if (meta === undefined) return false;
  if (typeof meta.cloudProjectId !== "string" || meta.cloudProjectId === "") return true;
  return deps.sessionLocalId() === localId && deps.syncStatus() === "synced";
}

// ---- the approve-all run ----------------------------------------------------------------------

export const APPROVAL_RUN_TIMINGS = Object.freeze({ poll: 250, open: 15_000, ready: 20_000, save: 60_000, close: 20_000 });

export type RunReason = "unavailable" | "account_changed" | "stopped" | "not_opened" | "not_saved" | "not_closed" | "failed" | "not_on_dashboard";

export interface ApprovalRunState {
  status: "idle" | "running" | "done";
  index: number;
  projects: number;
  applied: number;
  total: number;
  reason: RunReason | null;
}

export interface ApprovalRunPlan {
  fresh: string[];
  groups: { localId: string; ids: string[] }[];
  total: number;
}

/** New projects first, then the pending changes of each project, in first-seen order. */
export function planApprovalRun(items: readonly ProposalItem[]): ApprovalRunPlan {
  const fresh: string[] = [];
  const groups = new Map<string, string[]>();
  for (const item of items) {
    if (item.state !== "pending") continue;
    if (item.kind === "new") fresh.push(item.id);
    else if (item.localId !== null) {
      const ids = groups.get(item.localId) ?? [];
      ids.push(item.id);
      groups.set(item.localId, ids);
    }
  }
  const list = [...groups].map(([localId, ids]) => ({ localId, ids }));
  return { fresh, groups: list, total: fresh.length + list.reduce((sum, group) => sum + group.ids.length, 0) };
}

export interface ApprovalRun {
  getState(): ApprovalRunState;
  subscribe(listener: (state: ApprovalRunState) => void): () => void;
  start(): Promise<ApprovalRunState>;
  stop(): void;
  dismiss(): void;
}

export interface ApprovalRunOptions {
  controller: ProposalsController;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  nav: { available(): boolean; activeId(): string | null; open(localId: string): Promise<boolean>; leave(): boolean };
  saved: (localId: string) => Promise<boolean>;
  timings?: Partial<typeof APPROVAL_RUN_TIMINGS>;
  sleep?: (ms: number) => Promise<void>;
  now?: () => number;
}

const RETRY_REASONS: ReadonlySet<string> = new Set(["not_open", "not_hydrated", "not_ready", "busy", "moved", "not_applied"]);

class RunEnd extends Error {
  constructor(readonly reason: RunReason) {
    super(reason);
  }
}

export function createApprovalRun(options: ApprovalRunOptions): ApprovalRun {
  const { controller, nav } = options;
  const timings = { ...APPROVAL_RUN_TIMINGS, ...options.timings };
  const sleep = options.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  const now = options.now ?? Date.now;
  let state: ApprovalRunState = { status: "idle", index: 0, projects: 0, applied: 0, total: 0, reason: null };
  const listeners = new Set<(state: ApprovalRunState) => void>();
  let stopRequested = false;

  function set(changes: Partial<ApprovalRunState>) {
    state = { ...state, ...changes };
    for (const listener of [...listeners]) {
      try {
        listener(state);
      } catch {
        // A listener's failure is its own.
      }
    }
  }

  async function run(): Promise<void> {
    set({ status: "running", index: 0, projects: 0, applied: 0, total: 0, reason: null });
    const owner = options.getOwner();
    if (owner === null) throw new RunEnd("unavailable");
    let changed = false;
    const unsubscribe = options.subscribeOwner(() => (changed = true));
    const alive = () => !changed && options.getOwner() === owner && controller.getState().owner === owner;
    const check = () => {
      if (!alive()) throw new RunEnd("account_changed");
    };
    // Polls until the condition holds or the time is up, then checks once more.
    const waitFor = async (condition: () => boolean | Promise<boolean>, limit: number): Promise<boolean> => {
      const end = now() + limit;
      while (now() < end) {
        if (!alive()) return false;
        if (await condition()) return true;
        await sleep(timings.poll);
      }
      return alive() && (await condition());
    };
    try {
      await controller.refresh();
      check();
      const plan = planApprovalRun(controller.getState().items);
      set({ projects: plan.groups.length, total: plan.total });
      if (plan.fresh.length > 0) {
        const done = await controller.approveAll(plan.fresh, owner);
        check();
        if (done === null) throw new RunEnd("unavailable");
        set({ applied: state.applied + done.applied });
      }
      for (const [index, group] of plan.groups.entries()) {
        if (stopRequested) throw new RunEnd("stopped");
        set({ index: index + 1 });
        const opened = (await nav.open(group.localId)) && (await waitFor(() => nav.activeId() === group.localId, timings.open));
        if (!opened) throw new RunEnd(alive() ? "not_opened" : "account_changed");
        check();
        let ids = group.ids;
        let appliedHere = 0;
        const readyBy = now() + timings.ready;
        for (;;) {
          const done = await controller.approveAll(ids, owner);
          if (done === null) throw new RunEnd(alive() ? "unavailable" : "account_changed");
          appliedHere += done.applied;
          set({ applied: state.applied + done.applied });
          const notices = controller.getState().notices;
          ids = ids.filter((id) => {
            const notice = notices[id];
            return notice?.status === "pending" && RETRY_REASONS.has(notice.reason);
          });
          if (ids.length === 0 || now() >= readyBy) break;
          await sleep(2 * timings.poll);
          check();
        }
        check();
        if (appliedHere > 0 && !(await waitFor(() => options.saved(group.localId), timings.save))) throw new RunEnd(alive() ? "not_saved" : "account_changed");
        check();
        if (!nav.leave() || !(await waitFor(() => nav.activeId() === null, timings.close))) throw new RunEnd(alive() ? "not_closed" : "account_changed");
        check();
      }
      set({ status: "done", reason: null });
    } catch (error) {
      set({ status: "done", reason: error instanceof RunEnd ? error.reason : alive() ? "failed" : "account_changed" });
    } finally {
      unsubscribe();
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async start() {
      if (state.status === "running") return state;
      if (!nav.available() || nav.activeId() !== null) {
        set({ status: "done", index: 0, projects: 0, applied: 0, total: 0, reason: "not_on_dashboard" });
        return state;
      }
      stopRequested = false;
      try {
        await run();
      } catch (error) {
        set({ status: "done", reason: error instanceof RunEnd ? error.reason : "failed" });
      }
      return state;
    },
    stop() {
      if (state.status === "running") stopRequested = true;
    },
    dismiss() {
      if (state.status === "done") set({ status: "idle", index: 0, projects: 0, applied: 0, total: 0, reason: null });
    },
  };
}
