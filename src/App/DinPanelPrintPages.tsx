// The electrical panel pages the frame mounts for the browser's print: the panels of a panel print
// request (its scope), every panel when the whole project prints, and every panel while the
// browser prints the electrical panel view.
import { DinPanelPrintSheets, dinPanelScopeOf } from "../components/DinPanel/PrintDinPanels";
import type { ViewId } from "../goTo/views";
import type { PrintRequests } from "./printRequests";
import { useBrowserPrinting } from "./SchematicPrintPages";
import { presentDocument } from "./Workspace";

const printing = (request: PrintRequests[keyof PrintRequests]) => request?.format === "print";

export function DinPanelPrintPages({ requests, view }: { requests: PrintRequests; view: ViewId }) {
  const browserPrinting = useBrowserPrinting();
  const request = printing(requests.dinPanel) ? requests.dinPanel : null;
  const shown = request !== null || printing(requests.fullProject) || (browserPrinting && view === "dinPanels");
  // Made while the pages show only; the frame renders this again when a request comes or goes.
  const snapshot = shown ? presentDocument() : null;
  if (!snapshot) return null;
  const scope = request && typeof request.scope === "object" && request.scope !== null ? dinPanelScopeOf((request.scope as { scope?: unknown }).scope) : null;
  return <DinPanelPrintSheets snapshot={snapshot} scope={scope} />;
}
