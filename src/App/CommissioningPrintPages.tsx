// The commissioning report's print-only sheets the frame mounts for the browser's print: for the
// view's print request, and while the browser prints the commissioning view. They go with the
// request once the print dialog closed.
import { CommissioningReportSheets } from "../components/Commissioning/CommissioningReportSheets";
import type { ViewId } from "../goTo/views";
import type { PrintRequests } from "./printRequests";
import { useBrowserPrinting } from "./SchematicPrintPages";
import { presentDocument } from "./Workspace";

export function CommissioningPrintPages({ requests, view }: { requests: PrintRequests; view: ViewId }) {
  const printing = useBrowserPrinting();
  const wanted = requests.commissioning?.format === "print" || (printing && view === "commissioning");
  // Made while the sheets show only; the frame renders this again when a request comes or goes.
  const snapshot = wanted ? presentDocument() : null;
  if (!snapshot) return null;
  return (
    <div className="print-only" data-role="commissioning-print-pages">
      <CommissioningReportSheets snapshot={snapshot} />
    </div>
  );
}
