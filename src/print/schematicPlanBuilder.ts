// The page builder of the printed schematic's sheet plan: the project snapshot's devices, cables,
// zones and print areas, routed by the export router at the printed blocks' sizes, planned and
// turned into descriptors.
import type { ProjectBundle } from "../model/bundle";
import type { Connection, Device } from "../model/records";
import type { PageBuilder, PdfScope } from "../exports/pageBuilders";
import { exactCableLayout } from "../router/cableLayout";
import { layoutCables } from "../router/cableLayoutCore";
import { indexDevices, portEnd } from "../router/geometry";
import type { CableRoute } from "../router/types";
import type { Side } from "../schematic/singlePage";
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

/** What planning and drawing read of a snapshot. */
export interface SchematicPrintSetup {
  inputs: SchematicPrintInputs;
  svg: Omit<SheetSvgSettings, "titleBlock">;
  /** The export router at the printed blocks' sizes. */
  layout: ExactLayout;
  /** The whole layout at once, on this thread (print-only pages). */
  sync: (devices: readonly Device[], cables: readonly Connection[]) => CableRoute[];
  portEnd: (device: Device, portId: string | null | undefined) => { point: { x: number; y: number }; side: Side };
  /** Colour and label of a signal type of the table; null for one it does not have. */
  signalType: (id: string) => { color: string; label: string } | null;
}

export function schematicPrintSetup(snapshot: ProjectBundle, zoneFilter: ZoneFilter, measure: TextMeasurer): SchematicPrintSetup {
  const { inputs, svg, resolveType } = schematicPrintBasis(snapshot, zoneFilter, measure);
  const signalTypes = svg.signalTypes;
  return {
    inputs,
    svg,
    layout: (devices, cables, options) => exactCableLayout(devices, cables, { ...options, resolveType }),
    sync: (devices, cables) => layoutCables(devices, cables, resolveType),
    portEnd: (device, portId) => {
      const end = portEnd(indexDevices([device], resolveType).get(device.id)!, portId);
      return { point: end.point, side: end.side as Side };
    },
    signalType: (id) => {
      if (!signalTypes.has(id)) return null;
      const type = signalTypes.get(id);
      return { color: type.color, label: type.label };
    },
  };
}

export function schematicPlanPageBuilder(measure: TextMeasurer): PageBuilder {
  return async (scope, { snapshot, callbacks }) => {
    if (!isPlanScope(scope)) return [];
    const { inputs, svg, layout } = schematicPrintSetup(snapshot, scope.zoneFilter ?? null, measure);
    const prepared = await prepareSchematic(inputs, scope.options, layout, callbacks);
    return schematicSheetDescriptors({ sheets: prepared.sheets, ...(scope.options.coverIndex !== undefined ? { coverIndex: scope.options.coverIndex } : {}), titleBlock: snapshot.titleBlock, svg });
  };
}
