// The workspace navigation the views share: the current view and the way to another, the stack of
// field screens, go-to and reveal requests, and the field view's working zone. The workspace (the
// frame) owns the state; views reach it here.
import { createContext, useContext } from "react";
import type { FieldRoute, FieldStack, NavigateKind } from "../../goTo/fieldRoutes";
import type { RevealIntent } from "../../goTo/reveal";
import type { GoToTarget } from "../../goTo/targets";
import type { ViewId } from "../../goTo/views";

export interface WorkspaceNavigation {
  view: ViewId;
  openView(view: ViewId): void;
  /** Opens the schematic with its properties panel shown (how the cable schedule goes there). */
  openSchematicProperties(): void;
  /** The field screens, home at the bottom; never empty. */
  stack: FieldStack;
  /** Invalid routes are ignored; "open" also switches to the field view. */
  navigate(kind: NavigateKind, route?: FieldRoute): void;
  /** Home and the route, in the field view. */
  goTo(route: FieldRoute): void;
  showInSchematic(target: GoToTarget): void;
  showInCableSchedule(connectionId: string): void;
  reveal(target: GoToTarget, view: ViewId): void;
  /** The pending request for a view that reveals by itself; that view clears it once taken. */
  revealIntent: RevealIntent | null;
  /** Clears the request with this number (any request without one). */
  clearRevealIntent(seq?: number): void;
  /** Asks the schematic canvas to bring its selection into view (it frames it with its own fit). */
  schematicFocusSignal: number | null;
  /** The field view's working zone: a zone row key, or null for every zone. Never saved. */
  fieldZone: string | null;
  setFieldZone(zone: string | null): void;
}

export const WorkspaceNavigationContext = createContext<WorkspaceNavigation | null>(null);

export function useWorkspaceNavigation(): WorkspaceNavigation {
  const navigation = useContext(WorkspaceNavigationContext);
  if (!navigation) throw new Error("useWorkspaceNavigation must be used within the workspace");
  return navigation;
}
