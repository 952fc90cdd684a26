// The page builder of the printed schematic's sheet plan: the project snapshot's devices, cables,
// zones and print areas, routed by the export router at the printed blocks' sizes, planned and
// turned into descriptors.
import type { ProjectBundle } from "../model/bundle";
import type { PageBuilder, PdfScope } from "../exports/pageBuilders";
import { exactCableLayout } from "../router/cableLayout";
import type { ExactLayout } from "../schematic/printRegions";
import { prepareSchematic, type SchematicPrintInputs, type SchematicPrintOptions } from "../schematic/printSheets";
import type { SheetSvgSettings } from "../schematic/printSheetSvg";
import type { TextMeasurer } from "../symbols/textFit";
import type { ZoneFilter } from "../utils/zones";
import { schematicPrintBasis } from "./schematicPrintSetup";
import { schematicSheetDescriptors } from "./schematicSheetPages";

/** A sheet-plan request: the dialog's options and the zone filter of the view it came from. */
export interface SchematicPlanScope extends PdfScope {
  kind: "schematicPlan";
  options: SchematicPrintOptions;
  zoneFilter?: ZoneFilter;
}

const isPlanScope = (scope: PdfScope): scope is SchematicPlanScope => scope.kind === "schematicPlan" && typeof scope.options === "object" && scope.options !== null;

/** What planning and drawing read of a snapshot, with the export router at the printed sizes. */
export function schematicPrintSetup(snapshot: ProjectBundle, zoneFilter: ZoneFilter, measure: TextMeasurer): { inputs: SchematicPrintInputs; svg: Omit<SheetSvgSettings, "titleBlock">; layout: ExactLayout } {
  const { inputs, svg, resolveType } = schematicPrintBasis(snapshot, zoneFilter, measure);
  return { inputs, svg, layout: (devices, cables, options) => exactCableLayout(devices, cables, { ...options, resolveType }) };
}

export function schematicPlanPageBuilder(measure: TextMeasurer): PageBuilder {
  return async (scope, { snapshot, callbacks }) => {
    if (!isPlanScope(scope)) return [];
    const { inputs, svg, layout } = schematicPrintSetup(snapshot, scope.zoneFilter ?? null, measure);
    const prepared = await prepareSchematic(inputs, scope.options, layout, callbacks);
    return schematicSheetDescriptors({ sheets: prepared.sheets, ...(scope.options.coverIndex !== undefined ? { coverIndex: scope.options.coverIndex } : {}), titleBlock: snapshot.titleBlock, svg });
  };
}
