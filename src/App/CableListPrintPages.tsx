// The cable schedule's print-only sheets the frame mounts for the view's print request; they go
// with the request once the print dialog closed.
import { CableSchedulePrintSheets } from "../components/CableList/CableSchedulePrintSheets";
import type { PdfScope } from "../exports/pageBuilders";
import type { PrintRequests } from "./printRequests";
import { presentDocument } from "./Workspace";

export function CableListPrintPages({ requests }: { requests: PrintRequests }) {
  const request = requests.cableList;
  const scope = request?.format === "print" ? (request.scope as PdfScope | undefined) : undefined;
  const snapshot = scope ? presentDocument() : null;
  if (!scope || !snapshot) return null;
  return (
    <div className="print-only" data-role="cable-list-print-pages">
      <CableSchedulePrintSheets snapshot={snapshot} scope={scope} />
    </div>
  );
}
