// The dispatch pipeline of one open project: a plain store object that the project provider holds.
// Every action passes here in this order: refusal by rights, the audit context, the load and
// change notes for the cloud, the history reducer, the change categories and the edit intent.
// Dispatching is synchronous and answers the new state, so a caller can check its effect at once.
import { currentActor, normalizeActor } from "../audit/actor";
import { hasPermission, LOCAL_PROJECT_ROLE, type Permission } from "../audit/roles";
import { actionSeed } from "../model/ids";
import { storeSeams } from "../stores/seams";
import { isInterfaceAction, type ProjectAction } from "./actions";
import { actionCategories, editIntentTarget, GOVERNANCE_PERMISSIONS, type ChangeCategory, type EditIntentTarget } from "./categories";
import { createHistory, historyReducer, storeHistoryEnvironment, type History, type HistoryEnvironment } from "./history";
import { loadProjectState, type ProjectState } from "./state";

/** What the cloud sync engine and presence learn from the pipeline; each is optional. */
export interface PipelineHooks {
  /** The next state change comes from a load: it is not a change to send to the cloud. */
  loadStarting?(): void;
  /** A change was dispatched (counted whether or not the reducer then changed anything). */
  changeDispatched?(): void;
  categoriesRecorded?(categories: readonly ChangeCategory[]): void;
  /** The user edits this object; collaborators are told. Defaults to the stores' edit-intent seam. */
  editIntent?(target: EditIntentTarget): void;
}

export interface ProjectStoreOptions {
  /** The opened document, normalised on entry; an empty project when absent. */
  initialProject?: unknown;
  /** Whether this user may edit the project at all (the provider's edit right). */
  canEdit?: boolean;
  accessRole?: string;
  /** The current actor of the page, asked at every recorded dispatch. */
  actor?: () => unknown;
  environment?: HistoryEnvironment;
  hooks?: PipelineHooks;
}

export interface ProjectSnapshot {
  history: History;
  canEdit: boolean;
  accessRole: string;
}

export interface ProjectStore {
  /** Replaced whenever the history, the edit right or the role changes (for `useSyncExternalStore`). */
  getSnapshot(): ProjectSnapshot;
  getState(): ProjectState;
  subscribe(listener: () => void): () => void;
  dispatch(action: ProjectAction): ProjectState;
  setCanEdit(value: boolean): void;
  setAccessRole(role: string): void;
  /** For `edit`, the edit right and the role's permission; for the others the role alone. */
  can(permission: Permission): boolean;
  canUndo(): boolean;
  canRedo(): boolean;
}

export function createProjectStore(options: ProjectStoreOptions = {}): ProjectStore {
  const env = options.environment ?? storeHistoryEnvironment;
  const hooks = options.hooks ?? {};
  const actor = options.actor ?? currentActor;
  const initial = loadProjectState(options.initialProject ?? {}, env.normalizeOptions());
  let snapshot: ProjectSnapshot = {
    history: createHistory(initial),
    canEdit: options.canEdit ?? true,
    accessRole: options.accessRole ?? LOCAL_PROJECT_ROLE,
  };
  const listeners = new Set<() => void>();

  function publish(next: Partial<ProjectSnapshot>): void {
    snapshot = { ...snapshot, ...next };
    for (const listener of [...listeners]) listener();
  }

  const can = (permission: Permission) => hasPermission(snapshot.accessRole, permission) && (permission !== "edit" || snapshot.canEdit);

  /** Refused silently: document changes (undo and redo included) without the edit right, governance without its permission. */
  function refused(action: ProjectAction): boolean {
    if (isInterfaceAction(action) || action.type === "LOAD_PROJECT") return false;
    if (!can("edit")) return true;
    const permission = Object.hasOwn(GOVERNANCE_PERMISSIONS, action.type) ? GOVERNANCE_PERMISSIONS[action.type] : undefined;
    return permission !== undefined && !hasPermission(snapshot.accessRole, permission);
  }

  function stamped(action: ProjectAction): ProjectAction {
    if (isInterfaceAction(action) || action.type === "LOAD_PROJECT") return action;
    const now = env.now();
    const seed = typeof action.auditSeed === "string" && action.auditSeed !== "" ? action.auditSeed : actionSeed(now);
    return { ...action, auditContext: { at: new Date(now).toISOString(), actor: normalizeActor(actor()), seed } };
  }

  function dispatch(input: ProjectAction): ProjectState {
    if (refused(input)) return snapshot.history.present;
    const action = stamped(input);
    const isLoad = action.type === "LOAD_PROJECT";
    if (isLoad) hooks.loadStarting?.();
    if (!isLoad && !isInterfaceAction(action)) hooks.changeDispatched?.();
    const history = historyReducer(snapshot.history, action, env);
    if (!isLoad) {
      const categories = actionCategories(action);
      if (categories.length > 0) hooks.categoriesRecorded?.(categories);
    }
    const target = editIntentTarget(action);
    if (target) (hooks.editIntent ?? storeSeams().startEditIntent)(target);
    if (history !== snapshot.history) publish({ history });
    return history.present;
  }

  return {
    getSnapshot: () => snapshot,
    getState: () => snapshot.history.present,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    dispatch,
    setCanEdit(value) {
      if (value !== snapshot.canEdit) publish({ canEdit: value });
    },
    setAccessRole(role) {
      if (role !== snapshot.accessRole) publish({ accessRole: role });
    },
    can,
    canUndo: () => can("edit") && snapshot.history.past.length > 0,
    canRedo: () => can("edit") && snapshot.history.future.length > 0,
  };
}
