// One open project as the provider holds it, without React: the dispatch pipeline with the hooks
// the cloud engine listens on, cloud marking of every change, the project API, and the value
// `useProject` hands out. The provider makes one per instance and wires it to React.
import { canProposeChanges, LOCAL_PROJECT_ROLE, type Permission } from "../audit/roles";
import type { ProjectBundle } from "../model/bundle";
import { createProjectApi, type ProjectApi, type ProjectApiOptions } from "../project/api";
import type { HistoryEnvironment } from "../project/history";
import type { ProjectState } from "../project/state";
import { createProjectStore, type PipelineHooks, type ProjectSnapshot, type ProjectStore } from "../project/store";
import { storeSeams } from "../stores/seams";
import { isPortUsed } from "../utils/endpoints";
import { createCloudMarker } from "./cloudMarking";
import { syncSeams } from "./syncSeams";

/** What `useProject` answers inside a provider: the state, the action creators and the editor's rights. */
export type ProjectValue = ProjectState &
  ProjectApi & {
    canUndo: boolean;
    canRedo: boolean;
    changeVersion: number;
    canEdit: boolean;
    setCanEdit(value: boolean): void;
    accessRole: string;
    setAccessRole(role: string): void;
    /** The role proposes changes instead of making them. */
    canPropose: boolean;
    can(permission: Permission): boolean;
  };

/** What `useProject` answers inside a print snapshot: the frozen document and the port test on it. */
export type SnapshotProjectValue = ProjectBundle & Pick<ProjectApi, "isPortOccupied">;

export interface ProjectSessionOptions {
  initialProject?: unknown;
  initialCanEdit?: boolean;
  initialAccessRole?: string;
  providerId?: string;
  environment?: HistoryEnvironment;
  /** The current actor of the page (the audit actor by default). */
  actor?: () => unknown;
  apiOptions?: Omit<ProjectApiOptions, "environment">;
}

export interface ProjectSession {
  readonly providerId: string;
  readonly store: ProjectStore;
  readonly api: ProjectApi;
  valueOf(snapshot: ProjectSnapshot): ProjectValue;
}

export const newProviderId = (): string => `prov-${Math.random().toString(36).slice(2)}`;

export function createProjectSession(options: ProjectSessionOptions = {}): ProjectSession {
  let loadStarting = () => {};
  const hooks: PipelineHooks = {
    loadStarting: () => loadStarting(),
    changeDispatched: () => syncSeams().noteDispatched(),
    categoriesRecorded(categories) {
      for (const category of categories) syncSeams().addChangeCategory(category);
    },
  };
  const store = createProjectStore({
    initialProject: options.initialProject,
    canEdit: options.initialCanEdit ?? true,
    accessRole: options.initialAccessRole ?? LOCAL_PROJECT_ROLE,
    hooks,
    ...(options.environment ? { environment: options.environment } : {}),
    ...(options.actor ? { actor: options.actor } : {}),
  });
  const marker = createCloudMarker(store.getState(), () => ({
    markEntityDirty: (ref) => storeSeams().markEntityDirty(ref),
    markEntityDeleted: (ref) => storeSeams().markEntityDeleted(ref),
    markProjectMetaDirty: () => syncSeams().markProjectMetaDirty(),
  }));
  loadStarting = marker.loadStarting;
  // The store notifies synchronously inside dispatch, so marks are made before the caller goes on.
  store.subscribe(() => marker.observe(store.getState()));
  const api = createProjectApi(store, { ...options.apiOptions, ...(options.environment ? { environment: options.environment } : {}) });
  const can = (permission: Permission) => store.can(permission);

  return {
    providerId: options.providerId ?? newProviderId(),
    store,
    api,
    valueOf(snapshot) {
      return {
        ...snapshot.history.present,
        ...api,
        canUndo: store.canUndo(),
        canRedo: store.canRedo(),
        changeVersion: snapshot.history.changeVersion,
        canEdit: snapshot.canEdit,
        setCanEdit: store.setCanEdit,
        accessRole: snapshot.accessRole,
        setAccessRole: store.setAccessRole,
        canPropose: canProposeChanges(snapshot.accessRole),
        can,
      };
    },
  };
}

/** The port tests over a frozen document, for views rendered from a print snapshot. */
export function snapshotProjectValue(snapshot: ProjectBundle): SnapshotProjectValue {
  const connections = snapshot.connections ?? [];
  return {
    ...snapshot,
    isPortOccupied: (deviceId: string, portId: string) => isPortUsed(connections, deviceId, portId),
  };
}
