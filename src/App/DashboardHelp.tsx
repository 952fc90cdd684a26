// The help on the dashboard: the first-use guide of the section shown and the assistant's panel,
// with the account's live situation read at each check. Its navigation goes through the
// dashboard's own section change, so an unsaved editor still asks first.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { listMyOrganizations } from "../cloud/organizations";
import { AssistantPanel } from "../components/AssistantPanel/AssistantPanel";
import { HelpGuide } from "../components/Help/HelpGuide";
import { assistantState } from "../help/assistantState";
import type { LiveSituation, NavigationAction } from "../help/destination";
import { isDesktop, isStoreBuild } from "../platform/runtimeInfo";
import { useOptionalAuth } from "../providers/AuthProvider";
import type { AssistantQuestion } from "../support/handoff";

export interface DashboardHelpProps {
  /** The section shown. */
  section: string;
  /** Whether this build has the section. */
  sectionAvailable(section: string): boolean;
  /** The dashboard's usual section change; resolves whether the section changed. */
  openSection(section: string): Promise<boolean>;
  /** Keeps the question as the support page's pending request (taken when the page shows). */
  setSupportRequest(request: AssistantQuestion): void;
}

interface OrganizationFacts {
  userId: string;
  organization: boolean;
  ownerOrAdmin: boolean;
}

const newRequestId = (): string => (typeof crypto !== "undefined" && "randomUUID" in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`);

export function DashboardHelp({ section, sectionAvailable, openSection, setSupportRequest }: DashboardHelpProps) {
  const userId = useOptionalAuth()?.user?.id ?? "";
  const [facts, setFacts] = useState<OrganizationFacts | null>(null);
  const latest = useRef({ userId, facts, sectionAvailable, openSection, setSupportRequest });
  useLayoutEffect(() => {
    latest.current = { userId, facts, sectionAvailable, openSection, setSupportRequest };
  });
  useEffect(() => assistantState.noteUser(userId), [userId]);

  // The organisations are read for the user, and again at each opening of the assistant.
  useEffect(() => {
    if (!userId) return;
    let live = true;
    const read = () =>
      listMyOrganizations().then(
        (organizations) =>
          live &&
          setFacts({
            userId,
            organization: organizations.length > 0,
            ownerOrAdmin: organizations.some((organization) => organization.myRole === "owner" || organization.myRole === "admin"),
          }),
        () => undefined,
      );
    void read();
    let wasOpen = assistantState.get().open;
    const stop = assistantState.subscribe(() => {
      const open = assistantState.get().open;
      if (open && !wasOpen) void read();
      wasOpen = open;
    });
    return () => {
      live = false;
      stop();
    };
  }, [userId]);

  const getLive = useCallback((): LiveSituation => {
    const now = latest.current;
    const known = now.facts?.userId === now.userId ? now.facts : null;
    return {
      isDesktop: isDesktop(),
      isStoreBuild: isStoreBuild(),
      signedIn: now.userId !== "",
      inProject: false,
      organization: known?.organization ?? false,
      ownerOrAdmin: known?.ownerOrAdmin ?? false,
      sectionAvailable: (wanted) => latest.current.sectionAvailable(wanted),
    };
  }, []);

  const onNavigate = useCallback(async (action: NavigationAction, forUser: string) => {
    if (action.type !== "dashboard" || forUser !== latest.current.userId) return false;
    const changed = await latest.current.openSection(action.section);
    // The user may have changed while an unsaved editor asked.
    return changed && forUser === latest.current.userId;
  }, []);

  const onAskHelp = useCallback(async (question: string, forUser: string) => {
    if (forUser !== latest.current.userId || question.trim() === "") return false;
    latest.current.setSupportRequest({ id: newRequestId(), userId: forUser, question });
    const changed = await latest.current.openSection("support");
    return changed && forUser === latest.current.userId;
  }, []);

  return (
    <>
      <HelpGuide scope="dashboard" screen={section} />
      <AssistantPanel userId={userId} getLive={getLive} onNavigate={onNavigate} onAskHelp={onAskHelp} />
    </>
  );
}
