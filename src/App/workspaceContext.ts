// What the workspace offers the views inside it: the current view and the way to another (the
// go-to context), and the frame's print requests.
import { createContext, useContext } from "react";
import type { PrintRequest, PrintSlot } from "./printRequests";
import type { ViewId } from "./workspaceViews";

export interface WorkspaceControls {
  view: ViewId;
  openView(view: ViewId): void;
  /** Opens the schematic with its properties panel shown (how the cable schedule goes there). */
  openSchematicProperties(): void;
  /** Replaces the pending request of that kind; null withdraws it. */
  requestPrint(slot: PrintSlot, request: PrintRequest | null): void;
}

export const WorkspaceContext = createContext<WorkspaceControls | null>(null);

export function useWorkspace(): WorkspaceControls {
  const controls = useContext(WorkspaceContext);
  if (!controls) throw new Error("useWorkspace must be used within the workspace");
  return controls;
}
