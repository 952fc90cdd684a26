// The multi-sheet dialog's planner for the schematic: the preview plan over the open project, its
// drawings of at most 80 cables routed on this thread at the printed blocks' sizes. Routes depend
// only on which devices and cables a drawing holds, so one dialog routes each drawing once.
import type { PlanPreviewer, PlanSettings } from "../exports/planPreviews";
import type { Connection, Device } from "../model/records";
import { layoutCables } from "../router/cableLayoutCore";
import type { CableRoute } from "../router/types";
import type { SyncLayout } from "../schematic/printRegions";
import { previewSchematicPlan, type SchematicPrintOptions } from "../schematic/printSheets";
import type { TextMeasurer } from "../symbols/textFit";
import { schematicPrintBasis } from "./schematicPrintSetup";

/** The print options of the schematic's dialog settings. */
export function schematicPrintOptions(settings: PlanSettings): SchematicPrintOptions | null {
  if (settings.variant !== "schematic") return null;
  return {
    mode: settings.mode,
    paper: settings.paper,
    orientation: settings.orientation,
    readable: settings.readable,
    minTextMm: settings.minTextMm,
    overview: settings.overview,
    coverIndex: settings.coverIndex,
    useCurrentFilter: settings.useCurrentFilter,
    printAreaIds: settings.printAreaIds,
  };
}

export function schematicPlanPreviewer(measure: TextMeasurer): PlanPreviewer {
  return (source) => {
    const { inputs, resolveType } = schematicPrintBasis(source.project, source.zoneFilter, measure);
    const routed = new Map<string, CableRoute[]>();
    const layout: SyncLayout = (devices: readonly Device[], cables: readonly Connection[]) => {
      const key = `${devices.map((device) => `${device.id}@${device.x},${device.y}`).join(" ")}|${cables.map((cable) => cable.id).join(" ")}`;
      let routes = routed.get(key);
      if (!routes) {
        routes = layoutCables(devices, cables, resolveType);
        routed.set(key, routes);
      }
      return routes;
    };
    return (settings) => {
      const options = schematicPrintOptions(settings);
      if (!options) return { sheets: [], warnings: [], estimated: false };
      const plan = previewSchematicPlan(inputs, options, layout);
      return { sheets: plan.sheets, warnings: plan.warnings.map((warning) => warning.message), estimated: plan.estimated };
    };
  };
}
