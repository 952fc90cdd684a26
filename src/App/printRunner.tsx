// Carries out the views' print requests: a PDF request becomes a job of the page's queue on the
// project as it is now; a print calls the browser's print function and ends on its afterprint.
import { useEffect, useLayoutEffect, useRef } from "react";
import type { PdfScope } from "../exports/pageBuilders";
import { translate } from "../i18n";
import { presentProjectState } from "../provider/ProjectProvider";
import { pdfJobs } from "./pdfJobs";
import { waitForFloorPlanPages } from "../print/floorPlanPages";
import { carryOutPrintRequest, type PrintHost, type PrintRequest, type PrintSlot } from "./printRequests";
import { presentDocument } from "./Workspace";

// A PDF request becomes a job on the project as it is now (with its zone filter); a print ends when
// the browser's print dialog closes.
export const PRINT_HOST: PrintHost = {
  queuePdfJob: async (_slot, request) => {
    const scope = request.scope as PdfScope | undefined;
    const snapshot = presentDocument();
    if (!scope || !snapshot) throw new Error(translate("Niente da esportare: nessun progetto aperto."));
    await pdfJobs.queuePdfJob({ zoneFilter: presentProjectState()?.zoneFilter ?? null, ...scope }, request.filename, snapshot);
  },
  printPage: () => window.print(),
  onAfterPrint: (listener) => {
    window.addEventListener("afterprint", listener);
    return () => window.removeEventListener("afterprint", listener);
  },
  alert: (message) => window.alert(message),
  setTimeout: (run, ms) => window.setTimeout(run, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};


const FLOOR_PLAN_SLOTS: ReadonlySet<PrintSlot> = new Set(["deviceLayout", "fullProject"]);

/** Carries out one pending print request; a replaced or withdrawn request is abandoned. */
export function PrintRequestRunner({ slot, request, onDone }: { slot: PrintSlot; request: PrintRequest; onDone(): void }) {
  const done = useRef(onDone);
  useLayoutEffect(() => {
    done.current = onDone;
  });
  // The printed floor plans draw in render workers and load rasters: their print waits for them.
  useEffect(() => carryOutPrintRequest(slot, request, PRINT_HOST, () => done.current(), FLOOR_PLAN_SLOTS.has(slot) ? waitForFloorPlanPages : undefined), [slot, request]);
  return null;
}
