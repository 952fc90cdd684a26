// The rack and equipment schedule pages the frame mounts for the browser's print: the rack sheets
// of a rack print request (its scope and plan), of a print of the whole project (every rack), and,
// while the browser prints the rack view, every rack; the schedule's pages while it prints the
// equipment schedule view.
import type { ViewId } from "../goTo/views";
import { EquipmentSchedulePrintSheets } from "../components/EquipmentSchedule/EquipmentSchedulePrintSheets";
import { rackPrintOptions, RackPrintSheets } from "../components/Rack/PrintRackSheets";
import type { PrintRequests } from "./printRequests";
import { useBrowserPrinting } from "./SchematicPrintPages";
import { presentDocument } from "./Workspace";

const printing = (request: PrintRequests[keyof PrintRequests]) => request?.format === "print";

export function RackPrintPages({ requests, view }: { requests: PrintRequests; view: ViewId }) {
  const browserPrinting = useBrowserPrinting();
  const rackRequest = printing(requests.rack) ? requests.rack : null;
  const racks = rackRequest !== null || printing(requests.fullProject) || (browserPrinting && view === "rack");
  const schedule = browserPrinting && view === "equipmentSchedule" && !requests.fullProject;
  // Made while the pages show only; the frame renders this again when a request comes or goes.
  const snapshot = racks || schedule ? presentDocument() : null;
  if (!snapshot) return null;
  if (racks) {
    const options = rackRequest ? rackPrintOptions(rackRequest.scope) : { scope: null, plan: null };
    return <RackPrintSheets snapshot={snapshot} scope={options.scope} plan={options.plan} />;
  }
  return <EquipmentSchedulePrintSheets snapshot={snapshot} />;
}
