// The multi-sheet dialog's preview arithmetic: pages of a plan with its cover and index (or the
// rack document's two leading pages), and whether the plan can be exported.
import { coverIndexPlan } from "../../pdf/furniture/coverIndex";

export interface PreviewInput {
  view: "schematic" | "deviceLayout" | "rack";
  sheets: number;
  /** Racks in the document (rack plans). */
  racks?: number;
  coverIndex: boolean;
  indexVariant: string;
  first?: { paper?: unknown; orientation?: unknown };
}

/** The sheets, plus 2 for a document of several racks, else with cover and index 1 + the index pages. */
export function previewPageCount(input: PreviewInput): number {
  if (input.view === "rack") return input.sheets + ((input.racks ?? 0) > 1 ? 2 : 0);
  if (!input.coverIndex || input.sheets <= 1) return input.sheets;
  return coverIndexPlan(input.sheets, input.indexVariant, input.first).total;
}

/** Export needs sheets; the print-areas mode needs at least one area besides. */
export function canExportPlan(mode: string, sheets: number, printAreas: number): boolean {
  return sheets > 0 && !(mode === "printAreas" && printAreas === 0);
}
