// The I/O mapping pages the frame mounts for the browser's print: the switches of a front-panel
// print request (its scope, in the sub-view and label mode it carries) and every switch when the
// whole project prints. While neither is asked for, the view prints its own page.
import { frontPanelPrintOptions, FrontPanelPrintSheets } from "../components/FrontPanel/PrintFrontPanels";
import type { PrintRequests } from "./printRequests";
import { presentDocument } from "./Workspace";

const printing = (request: PrintRequests[keyof PrintRequests]) => (request?.format === "print" ? request : null);

export function FrontPanelPrintPages({ requests }: { requests: PrintRequests }) {
  const request = printing(requests.frontPanel) ?? printing(requests.fullProject);
  // Made while the pages show only; the frame renders this again when a request comes or goes.
  const snapshot = request ? presentDocument() : null;
  if (!request || !snapshot) return null;
  const { scope, choices } = frontPanelPrintOptions(request.scope);
  return <FrontPanelPrintSheets snapshot={snapshot} scope={scope} choices={choices} />;
}

/** Whether the frame renders print-only pages of a request of its own: a view's own print page stays out. */
export function framePrinting(requests: PrintRequests): boolean {
  return Object.values(requests).some((request) => request?.format === "print");
}
