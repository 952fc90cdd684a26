// What the workspace offers the views inside it: the frame's print requests, and the state behind
// the workspace navigation (src/components/GoTo) that views reach through its context.
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState } from "react";
import { fieldRouteOf, HOME_STACK, navigateStack, type FieldRoute, type FieldStack, type NavigateKind } from "../goTo/fieldRoutes";
import { nextSeq, planReveal, type RevealIntent } from "../goTo/reveal";
import type { GoToTarget } from "../goTo/targets";
import type { ViewId } from "../goTo/views";
import type { WorkspaceNavigation } from "../components/GoTo/navigationContext";
import { useProject } from "../provider/ProjectProvider";
import type { PrintRequest, PrintSlot } from "./printRequests";

export interface WorkspaceControls {
  /** Replaces the pending request of that kind; null withdraws it. */
  requestPrint(slot: PrintSlot, request: PrintRequest | null): void;
}

export const WorkspaceContext = createContext<WorkspaceControls | null>(null);

export function useWorkspace(): WorkspaceControls {
  const controls = useContext(WorkspaceContext);
  if (!controls) throw new Error("useWorkspace must be used within the workspace");
  return controls;
}

export interface WorkspaceNavigationState {
  navigation: WorkspaceNavigation;
  /** Changes whenever the schematic's properties panel should open. */
  propertiesSignal: number | null;
}

/**
 * The navigation of one open project's workspace, mounted with it: the stack starts at home and the
 * working zone at none each time a project opens, and both live in memory only.
 */
export function useWorkspaceNavigationState(view: ViewId, openView: (view: ViewId) => void): WorkspaceNavigationState {
  const project = useProject();
  const [stack, setStack] = useState<FieldStack>(HOME_STACK);
  const [fieldZone, setFieldZone] = useState<string | null>(null);
  const [revealIntent, setRevealIntent] = useState<RevealIntent | null>(null);
  const [schematicFocusSignal, setSchematicFocusSignal] = useState<number | null>(null);
  const [propertiesSignal, setPropertiesSignal] = useState<number | null>(null);

  // A reveal reads the project as it is when it runs, without making every consumer render again
  // whenever the project changes.
  const latest = useRef({ project, openView });
  useLayoutEffect(() => {
    latest.current = { project, openView };
  });

  const showProperties = useCallback(() => setPropertiesSignal((was) => (was ?? 0) + 1), []);

  const navigate = useCallback((kind: NavigateKind, route?: FieldRoute) => {
    setStack((was) => navigateStack(was, kind, route));
    if (kind === "open" && fieldRouteOf(route) !== null) latest.current.openView("field");
  }, []);

  const goTo = useCallback((route: FieldRoute) => navigate("open", route), [navigate]);

  const reveal = useCallback(
    (target: GoToTarget, to: ViewId) => {
      const { project: current, openView: open } = latest.current;
      const plan = planReveal(target, to, current);
      switch (plan.kind) {
        case "schematic":
          if (plan.zoneFilter !== undefined) current.setZoneFilter(plan.zoneFilter);
          if (plan.selection) current.select(plan.selection);
          if (plan.focus) {
            setSchematicFocusSignal((was) => nextSeq(was, Date.now()));
            showProperties();
          }
          open("schematic");
          return;
        case "cableList":
          current.select(plan.selection);
          open("cableList");
          return;
        case "field":
          navigate("open", plan.route);
          return;
        case "view":
          open(plan.view);
          return;
        case "intent":
          setRevealIntent((was) => ({ view: plan.view, target: { type: target.type, id: target.id }, seq: nextSeq(was?.seq ?? null, Date.now()) }));
          open(plan.view);
          return;
        case "none":
          return;
      }
    },
    [navigate, showProperties],
  );

  const clearRevealIntent = useCallback((seq?: number) => {
    setRevealIntent((was) => (was === null || (seq !== undefined && was.seq !== seq) ? was : null));
  }, []);

  const navigation = useMemo<WorkspaceNavigation>(
    () => ({
      view,
      openView,
      openSchematicProperties() {
        openView("schematic");
        showProperties();
      },
      stack,
      navigate,
      goTo,
      showInSchematic: (target) => reveal(target, "schematic"),
      showInCableSchedule: (connectionId) => reveal({ type: "connection", id: connectionId }, "cableList"),
      reveal,
      revealIntent,
      clearRevealIntent,
      schematicFocusSignal,
      fieldZone,
      setFieldZone,
    }),
    [view, openView, showProperties, stack, navigate, goTo, reveal, revealIntent, clearRevealIntent, schematicFocusSignal, fieldZone],
  );

  return { navigation, propertiesSignal };
}
