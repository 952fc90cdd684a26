// The readability analysis of schematic zones asked before an all-zones or whole-project request:
// the zones that would print too small on one page, and the choices that travel with the request.
// The schematic's print sheets register the analysis; without one the request goes on unchanged.
import type { PdfScope } from "./pageBuilders";

export interface CableGroup {
  id: string;
  label: string;
  count: number;
}

export interface FlaggedZone {
  rowKey: string;
  label: string;
  cables: number;
  /** Text height on one page in mm, null when unknown. */
  textMm: number | null;
  tiles: number;
  /** Devices a cut cannot avoid. */
  cutDevices: number;
  groups: readonly CableGroup[];
  /** At least 40 cables in more than one group. */
  dense: boolean;
  /** Print areas on the zone, and whether they hold all its devices and cables. */
  areas: { ids: readonly string[]; covers: boolean } | null;
}

export type ZoneChoice = { mode: "areas"; areaIds: readonly string[] } | { mode: "boxes"; groups: readonly string[] | null } | { mode: "page" } | { mode: "manual" };

/** A zone its print areas cover prints through them; any other on tiles, one export per cable type when dense. */
export function defaultZoneChoice(zone: Pick<FlaggedZone, "dense" | "groups" | "areas">): Extract<ZoneChoice, { mode: "areas" | "boxes" }> {
  if (zone.areas?.covers) return { mode: "areas", areaIds: zone.areas.ids };
  return { mode: "boxes", groups: zone.dense ? zone.groups.map((group) => group.id) : null };
}

export type ReadabilityAnalysis = (scope: PdfScope) => Promise<readonly FlaggedZone[]>;

let installed: ReadabilityAnalysis | null = null;

/** Registers the analysis; answers the function that removes it again. */
export function registerReadabilityAnalysis(analysis: ReadabilityAnalysis): () => void {
  installed = analysis;
  return () => {
    if (installed === analysis) installed = null;
  };
}

/** The analysis for a request that asks for one (all zones, the whole project), else null. */
export function readabilityAnalysisFor(scope: PdfScope): (() => Promise<readonly FlaggedZone[]>) | null {
  if (scope.kind !== "schematicAllZones" && scope.kind !== "fullProject") return null;
  const analysis = installed;
  return analysis ? () => analysis(scope) : null;
}
