// The help inside an open project: the first-use guide of the view shown and the assistant's panel,
// with the project's live situation (cloud link, organisation, access role) read at each check.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { PERMISSIONS, type Permission } from "../audit/roles";
import { AssistantPanel } from "../components/AssistantPanel/AssistantPanel";
import { HelpGuide } from "../components/Help/HelpGuide";
import { useCloudProjectId } from "../components/Proposals/useCloudProjectId";
import { isViewId, type ViewId } from "../goTo/views";
import { assistantState } from "../help/assistantState";
import type { LiveSituation, NavigationAction } from "../help/destination";
import { isDesktop, isStoreBuild } from "../platform/runtimeInfo";
import { useProject } from "../provider/ProjectProvider";
import { useOptionalAuth } from "../providers/AuthProvider";
import { getProjectMeta } from "../storage/projectStore";

const isPermission = (value: string): value is Permission => (PERMISSIONS as readonly string[]).includes(value);

/** The organisation the local copy's cloud project belongs to, read once per project. */
function useProjectOrganization(projectId: string): string | null {
  const [organization, setOrganization] = useState<{ projectId: string; id: string | null } | null>(null);
  useEffect(() => {
    let live = true;
    getProjectMeta(projectId).then(
      (meta) => live && setOrganization({ projectId, id: meta?.cloudOrganizationId ?? null }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [projectId]);
  return organization?.projectId === projectId ? organization.id : null;
}

export interface WorkspaceHelpProps {
  projectId: string;
  view: ViewId;
  onViewChange(view: ViewId): void;
}

export function WorkspaceHelp({ projectId, view, onViewChange }: WorkspaceHelpProps) {
  const project = useProject();
  const userId = useOptionalAuth()?.user?.id ?? "";
  const cloudProjectId = useCloudProjectId(projectId);
  const organizationId = useProjectOrganization(projectId);
  const latest = useRef({ project, userId, cloudProjectId, organizationId, onViewChange });
  useLayoutEffect(() => {
    latest.current = { project, userId, cloudProjectId, organizationId, onViewChange };
  });
  useEffect(() => assistantState.noteUser(userId), [userId]);

  const can = useCallback((permission: string) => isPermission(permission) && latest.current.project.can(permission), []);
  const getLive = useCallback((): LiveSituation => {
    const now = latest.current;
    const role = now.project.accessRole;
    return {
      isDesktop: isDesktop(),
      isStoreBuild: isStoreBuild(),
      signedIn: now.userId !== "",
      inProject: true,
      cloudProject: now.cloudProjectId !== null,
      organization: now.organizationId !== null,
      ownerOrAdmin: role === "owner" || role === "org-admin",
      projectOwner: role === "owner",
      can,
    };
  }, [can]);
  // Only for the user the panel was opened for, and only to a view of the project.
  const onNavigate = useCallback((action: NavigationAction, forUser: string) => {
    const now = latest.current;
    if (action.type !== "project" || forUser !== now.userId || !isViewId(action.view)) return false;
    now.onViewChange(action.view);
    return true;
  }, []);

  return (
    <>
      <HelpGuide scope="project" screen={view} can={can} />
      <AssistantPanel userId={userId} getLive={getLive} onNavigate={onNavigate} />
    </>
  );
}
