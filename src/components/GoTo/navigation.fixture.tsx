// A workspace navigation for rendering views in tests: it records what views ask of it.
import type { ReactNode } from "react";
import { HOME_STACK } from "../../goTo/fieldRoutes";
import type { ViewId } from "../../goTo/views";
import { WorkspaceNavigationContext, type WorkspaceNavigation } from "./navigationContext";

export function stubNavigation(view: ViewId, calls: unknown[][] = []): WorkspaceNavigation {
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push([name, ...args]);
  return {
    view,
    openView: record("openView"),
    openSchematicProperties: record("openSchematicProperties"),
    stack: HOME_STACK,
    navigate: record("navigate"),
    goTo: record("goTo"),
    showInSchematic: record("showInSchematic"),
    showInCableSchedule: record("showInCableSchedule"),
    reveal: record("reveal"),
    revealIntent: null,
    clearRevealIntent: record("clearRevealIntent"),
    schematicFocusSignal: null,
    fieldZone: null,
    setFieldZone: record("setFieldZone"),
  };
}

export function WithNavigation({ navigation, children }: { navigation: WorkspaceNavigation; children: ReactNode }) {
  return <WorkspaceNavigationContext.Provider value={navigation}>{children}</WorkspaceNavigationContext.Provider>;
}
