// The floor-plan pages the frame mounts for the browser's print: for a pending floor-plan or
// whole-project print request, and while the browser prints the device layout view. Each plan page
// holds a canvas with a render worker of its own, so they are mounted only then.
import { useMemo } from "react";
import type { ViewId } from "../goTo/views";
import { printPrimaryBounds } from "../print/floorPlanBuilder";
import { floorPlanInput, FloorPlanPrintBlock } from "../print/floorPlanPages";
import type { PrintRequests } from "./printRequests";
import { useBrowserPrinting } from "./SchematicPrintPages";
import { presentDocument } from "./Workspace";

const printing = (request: PrintRequests[keyof PrintRequests]) => request?.format === "print";

export function FloorPlanPrintPages({ requests, view }: { requests: PrintRequests; view: ViewId }) {
  const browserPrinting = useBrowserPrinting();
  const shown = printing(requests.deviceLayout) || printing(requests.fullProject) || (browserPrinting && view === "deviceLayout");
  // The project as it is when the pages show; the frame renders this again when a request comes or goes.
  const request = requests.deviceLayout ?? requests.fullProject ?? null;
  const input = useMemo(() => {
    const snapshot = shown && (request !== null || browserPrinting) ? presentDocument() : null;
    return snapshot ? floorPlanInput(snapshot) : null;
  }, [shown, request, browserPrinting]);
  return input ? <FloorPlanPrintBlock input={input} bounds={printPrimaryBounds} /> : null;
}
