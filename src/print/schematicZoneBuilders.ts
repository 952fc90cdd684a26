// The page builders of the schematic's single pages and zone documents over a job's snapshot, and
// the readability analysis of zones that the export menu asks before an all-zones request.
import type { FlaggedZone } from "../exports/zoneReadability";
import type { PageBuilder, PdfScope } from "../exports/pageBuilders";
import type { ProjectBundle } from "../model/bundle";
import { analyseZones, flaggedZoneOf, hasTiles, type ZoneChoice, type ZoneChoices } from "../schematic/zonePrint";
import type { TextMeasurer } from "../symbols/textFit";
import type { ZoneFilter } from "../utils/zones";
import { schematicPrintSetup } from "./schematicPlanBuilder";
import { currentPageDescriptors, prepareZonePageDescriptors, printAreaPageDescriptors, zonePageDescriptors } from "./schematicZonePages";

const zoneKeysOf = (scope: PdfScope): string[] | null => (Array.isArray(scope.zoneKeys) ? scope.zoneKeys.filter((key): key is string => typeof key === "string") : null);

function choicesOf(scope: PdfScope): ZoneChoices | null {
  const given = scope.choices;
  if (!given || typeof given !== "object") return null;
  const choices: Record<string, ZoneChoice> = {};
  for (const [key, value] of Object.entries(given as Record<string, unknown>)) {
    const choice = value as { mode?: unknown; groups?: unknown; areaIds?: unknown } | null;
    if (choice?.mode === "areas" && Array.isArray(choice.areaIds)) choices[key] = { mode: "areas", areaIds: choice.areaIds as string[] };
    else if (choice?.mode === "boxes") choices[key] = { mode: "boxes", groups: Array.isArray(choice.groups) ? (choice.groups as string[]) : null };
    else choices[key] = { mode: "page" };
  }
  return choices;
}

const filterOf = (scope: PdfScope): ZoneFilter => (Array.isArray(scope.zoneFilter) ? (scope.zoneFilter as string[]) : null);

export interface SchematicZoneBuilders {
  schematicAllZones: PageBuilder;
  schematicCaptureWindow: PageBuilder;
  schematicCurrent: PageBuilder;
}

export function schematicZonePageBuilders(measure: TextMeasurer): SchematicZoneBuilders {
  return {
    // One page per zone; with tiles or print areas chosen, the planned document.
    schematicAllZones: async (scope, { snapshot, callbacks }) => {
      const context = { setup: schematicPrintSetup(snapshot, null, measure), titleBlock: snapshot.titleBlock };
      const choices = choicesOf(scope);
      const minTextMm = typeof scope.minTextMm === "number" ? { minTextMm: scope.minTextMm } : {};
      if (hasTiles(choices)) return prepareZonePageDescriptors(context, { zoneKeys: zoneKeysOf(scope), choices, ...minTextMm }, callbacks);
      return zonePageDescriptors(context, zoneKeysOf(scope));
    },
    schematicCaptureWindow: (scope, { snapshot }) => {
      const area = snapshot.captureWindows.find((candidate) => candidate.id === scope.window);
      return Promise.resolve(printAreaPageDescriptors({ setup: schematicPrintSetup(snapshot, null, measure), titleBlock: snapshot.titleBlock }, area));
    },
    schematicCurrent: (scope, { snapshot }) => {
      const filter = filterOf(scope);
      return Promise.resolve(currentPageDescriptors({ setup: schematicPrintSetup(snapshot, filter, measure), titleBlock: snapshot.titleBlock }, filter));
    },
  };
}

/** The zones of an all-zones or whole-project request too small on one page, laid out by the export router. */
export async function flaggedZones(snapshot: ProjectBundle, scope: PdfScope, measure: TextMeasurer): Promise<FlaggedZone[]> {
  const setup = schematicPrintSetup(snapshot, null, measure);
  const rows = await analyseZones(setup.inputs, {
    zoneKeys: scope.kind === "schematicAllZones" ? zoneKeysOf(scope) : null,
    layout: (content) => setup.layout(content.devices.map((entry) => entry.placed), content.cables, {}),
  });
  return (rows ?? []).map(flaggedZoneOf);
}
