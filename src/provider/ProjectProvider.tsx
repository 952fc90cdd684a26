// The owner of the open project in the page: holds its session (history, dispatch pipeline, cloud
// marking), hands every view the project API through `useProject`, and publishes the editor to
// agent access. Mounted keyed by the project id, so another project is another provider.
import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { usePublishOpenEditor } from "../agent/editorRegistry";
import { LOCAL_PROJECT_ROLE } from "../audit/roles";
import { setProjectDeviceTypeFallbackRegistry } from "../library/deviceLibrary";
import type { ProjectState } from "../project/state";
import { useHistoryShortcuts, useProjectSnapshot } from "../project/useProjectStore";
import { useExportSnapshot } from "../stores/hooks";
import { claimProvider } from "../stores/projectHydration";
import { publishCommittedState } from "./committedPublication";
import { bindCloudSession } from "../sync/cloudSession";
import { bindOpenProjectSaving } from "./openProjectSaving";
import { createProjectSession, snapshotProjectValue, type ProjectSession, type ProjectValue, type SnapshotProjectValue } from "./projectSession";
import { syncSeams } from "./syncSeams";

export interface ProjectProviderProps {
  children?: ReactNode;
  /** The opened document; an empty project when absent. */
  initialProject?: unknown;
  initialCanEdit?: boolean;
  initialAccessRole?: string;
}

const ProjectContext = createContext<ProjectValue | null>(null);
// The session itself, for the frame's wiring of the open project (never for views).
const SessionContext = createContext<ProjectSession | null>(null);

// The present state of the mounted provider, for readers outside React.
let present: { providerId: string; state: ProjectState } | null = null;

/** The open project's state as last rendered, or null when no provider is mounted. */
export function presentProjectState(): ProjectState | null {
  return present?.state ?? null;
}

export function ProjectProvider({ children, initialProject, initialCanEdit = true, initialAccessRole = LOCAL_PROJECT_ROLE }: ProjectProviderProps) {
  const [session] = useState(() => createProjectSession({ initialProject, initialCanEdit, initialAccessRole }));
  const { providerId, store } = session;
  const snapshot = useProjectSnapshot(store);
  const state = snapshot.history.present;

  // Before the children render: they resolve the project's types through its own snapshots.
  setProjectDeviceTypeFallbackRegistry(state.deviceTypeFallbacks);
  // eslint-disable-next-line react-hooks/globals -- readers outside React see the state the children render, a server render included
  present = { providerId, state };

  useEffect(() => {
    claimProvider(providerId);
    // Set again when effects run a second time without a render (development's strict mode):
    // the clean-up below cleared it, and the final saves read it.
    present = { providerId, state: store.getState() };
    return () => {
      if (present?.providerId === providerId) present = null;
    };
  }, [providerId, store]);
  useLayoutEffect(() => {
    const seams = syncSeams();
    seams.noteRendered(seams.dispatchedCount());
  });
  useEffect(() => publishCommittedState(providerId, state), [providerId, state]);
  usePublishOpenEditor(providerId, { readState: store.getState, canEdit: () => store.can("edit"), dispatch: store.dispatch });

  const value = useMemo(() => session.valueOf(snapshot), [session, snapshot]);
  return (
    <SessionContext.Provider value={session}>
      <ProjectContext.Provider value={value}>{children}</ProjectContext.Provider>
    </SessionContext.Provider>
  );
}

const snapshotValues = new WeakMap<object, SnapshotProjectValue>();

/**
 * The project API, or null outside a provider. Inside a print snapshot it is the frozen document
 * with `isPortOccupied` only: views rendered there never change the project.
 */
export function useOptionalProject(): ProjectValue | null {
  const snapshot = useExportSnapshot();
  const live = useContext(ProjectContext);
  if (snapshot) {
    let value = snapshotValues.get(snapshot);
    if (!value) snapshotValues.set(snapshot, (value = snapshotProjectValue(snapshot)));
    return value as unknown as ProjectValue;
  }
  return live;
}

export function useProject(): ProjectValue {
  const value = useOptionalProject();
  if (!value) throw new Error("useProject must be used within a ProjectProvider");
  return value;
}

/** The open project's state as it is at the call, not as of the last render (between dispatches in one handler). */
export function useProjectStateReader(): () => ProjectState {
  const session = useContext(SessionContext);
  if (!session) throw new Error("useProjectStateReader must be used within a ProjectProvider");
  return session.store.getState;
}

/**
 * Local saving of the open project for as long as the calling component is mounted inside its
 * provider: the frame's part of the scheduler's contract (see `bindOpenProjectSaving`), and the
 * cloud sync session of a linked project (`bindCloudSession`).
 */
export function useOpenProjectSaving(projectId: string | null, name?: string | null): void {
  const session = useContext(SessionContext);
  const latestName = useRef(name);
  useLayoutEffect(() => {
    latestName.current = name;
  });
  useEffect(() => {
    if (!session || !projectId) return undefined;
    const unbindSaving = bindOpenProjectSaving(projectId, session.store, { name: latestName.current });
    // The cloud session of a linked project (until the project navigation wires it): its final
    // save takes the document before the local saving lets go of it.
    const unbindCloud = bindCloudSession(projectId, session);
    return () => {
      unbindCloud();
      unbindSaving();
    };
  }, [session, projectId]);
}

/** The undo and redo keys, for as long as the calling component is mounted inside the provider. */
export function useProjectHistoryShortcuts(): void {
  const session = useContext(SessionContext);
  if (!session) throw new Error("useProjectHistoryShortcuts must be used within a ProjectProvider");
  useHistoryShortcuts(session.store);
}
