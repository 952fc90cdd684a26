// The schematic's print-only pages the frame mounts for the browser's print: the zone print block
// of an all-zones print request, the page of a print area's request, and, while the browser prints
// the schematic view, the current view's page. They lay out at once, before the print starts.
import { pageTextMeasure } from "../components/Canvas/textMeasure";
import { useBrowserPrinting } from "../print/useBrowserPrinting";
import type { ViewId } from "../goTo/views";
import { presentProjectState } from "../provider/ProjectProvider";
import { schematicPrintSetup } from "../print/schematicPlanBuilder";
import { SchematicSinglePage, ZonePrintBlock } from "../print/schematicZonePages";
import { readTitleBlock } from "../model/titleBlock";
import type { ProjectBundle } from "../model/bundle";
import { zoneFilterLabel, type ZoneFilter } from "../utils/zones";
import type { PrintRequests } from "./printRequests";
import { presentDocument } from "./Workspace";

const FULL_TITLE = "System Schematic";

export { useBrowserPrinting };

const scopeOf = (request: PrintRequests[keyof PrintRequests]) => (request?.format === "print" && request.scope && typeof request.scope === "object" ? (request.scope as Record<string, unknown>) : null);

export function SchematicPrintPages({ requests, view }: { requests: PrintRequests; view: ViewId }) {
  const printing = useBrowserPrinting();
  const zones = scopeOf(requests.schematicZones);
  const area = scopeOf(requests.printArea);
  const current = printing && view === "schematic" && !zones && !area && !requests.fullProject;
  const wanted = zones !== null || area !== null || current;
  // Made while the pages show only; the frame renders this again when a request comes or goes.
  const snapshot = wanted ? presentDocument() : null;
  if (!snapshot) return null;
  return <SchematicPrintOnlyPages snapshot={snapshot} zoneFilter={presentProjectState()?.zoneFilter ?? null} zones={zones} area={area} />;
}

/** The print-only pages of a snapshot: the zone print block of `zones`, the page of `area`'s print area, else the current view's page. */
export function SchematicPrintOnlyPages({ snapshot, zoneFilter, zones, area }: { snapshot: ProjectBundle; zoneFilter: ZoneFilter; zones: Record<string, unknown> | null; area: Record<string, unknown> | null }) {
  const setup = schematicPrintSetup(snapshot, zoneFilter, pageTextMeasure);
  const titleBlock = readTitleBlock(snapshot.titleBlock);
  const projectTitle = setup.inputs.projectName.trim() || FULL_TITLE;
  if (zones) return <ZonePrintBlock setup={setup} titleBlock={snapshot.titleBlock} zoneKeys={Array.isArray(zones.zoneKeys) ? (zones.zoneKeys as string[]) : null} />;
  if (area) {
    const printArea = snapshot.captureWindows.find((candidate) => candidate.id === area.window);
    if (!printArea) return null;
    return (
      <div className="print-only" data-role="print-area-page">
        <SchematicSinglePage setup={setup} titleBlock={titleBlock} request={{ area: printArea }} title={printArea.name} zoneLabel={null} pageInfo={null} routing="sync" printPaper />
      </div>
    );
  }
  return (
    <div className="print-only" data-role="current-view-page">
      <SchematicSinglePage
        setup={setup}
        titleBlock={titleBlock}
        request={{ zoneFilter }}
        title={projectTitle}
        zoneLabel={zoneFilterLabel(zoneFilter, setup.inputs.zones)}
        pageInfo={null}
        offPage
        routing="sync"
        printPaper
      />
    </div>
  );
}
