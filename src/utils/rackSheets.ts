// The rack sheets: which racks a scope prints, each sheet's id and labels, the size of its content,
// and the scale it is drawn at (the best of the layouts tried, raised to a standard scale when a
// print plan gives the paper).
import type { Rack, Zone } from "../model/catalogRecords";
import { sheetGeometry } from "../sheets/geometry";
import type { Orientation, Paper } from "../sheets/papers";
import { standardDenominatorAtLeast } from "../sheets/scales";
import { RACK_DRAWING_SCALE, RACK_MM } from "./rackLayout";

export type RackScope = null | { kind: "rack"; id: string } | { kind: "zone"; zone: string };

/** Pixels per millimetre at 96 dpi. */
const PX_PER_MM = 96 / 25.4;
/** Gap between the elevation and the drawing, in pixels. */
const CONTENT_GAP = 16;
/** The margin kept around the content inside the drawing area, in mm, each way. */
const CONTENT_MARGIN = 16;
/** The figures box: 240 px wide plus its 2 mm padding each side; rows 3.4 mm, 6 px apart. */
export const FIGURES_BOX = { widthMm: 240 / PX_PER_MM + 4, rowMm: 3.4, gapMm: 6 / PX_PER_MM, highlightMm: (2 * 4) / PX_PER_MM, paddingMm: 2 } as const;

export function racksInScope(racks: readonly Rack[], scope: RackScope): Rack[] {
  if (!scope) return [...racks];
  if (scope.kind === "rack") return racks.filter((rack) => rack.id === scope.id);
  return racks.filter((rack) => (typeof rack.zone === "string" ? rack.zone : "") === scope.zone);
}

/** "R-001" for the first rack of the list. */
export function rackSheetId(position: number): string {
  return `R-${String(position + 1).padStart(3, "0")}`;
}

/** The sheet's zone label: the zone, " — " and the name, or just the name (electrical panels too). */
export function rackZoneLabel(rack: Pick<Rack, "name" | "zone">): string {
  const zone = typeof rack.zone === "string" ? rack.zone.trim() : "";
  return zone !== "" ? `${zone} — ${rack.name}` : rack.name;
}

/** An index entry: the name, and " — " with the zone preceded by its floor when it has one. */
export function rackIndexEntry(rack: Pick<Rack, "name" | "zone">, zones: readonly Zone[]): string {
  const zone = typeof rack.zone === "string" ? rack.zone.trim() : "";
  if (zone === "") return rack.name;
  const catalogZone = zones.find((entry) => typeof entry.name === "string" && entry.name.trim() === zone);
  const floorName = typeof catalogZone?.floor === "string" ? catalogZone.floor.trim() : "";
  return `${rack.name} — ${floorName !== "" ? `${floorName} - ` : ""}${zone}`;
}

/** The content's natural size in pixels: the elevation (at print size) and the drawing side by side. */
export function rackContentSize(schematicWidth: number, totalU: number, capStyle: string): { width: number; height: number } {
  const capPx = RACK_MM.capHeight * RACK_DRAWING_SCALE;
  const wheels = capStyle === "ruote" ? 0.4 * 2 * capPx + 4 : 0;
  return {
    width: schematicWidth * 1.15 + CONTENT_GAP + RACK_MM.panelWidth * RACK_DRAWING_SCALE,
    height: (totalU * RACK_MM.unit + 2 * RACK_MM.capHeight) * RACK_DRAWING_SCALE + wheels,
  };
}

/** The figures box height in mm for its rows (highlighted rows are taller). */
export function figuresBoxHeight(rows: readonly { highlighted?: boolean }[]): number {
  const body = rows.reduce((sum, row) => sum + FIGURES_BOX.rowMm + (row.highlighted ? FIGURES_BOX.highlightMm : 0), 0);
  return 2 * FIGURES_BOX.paddingMm + body + Math.max(0, rows.length - 1) * FIGURES_BOX.gapMm;
}

export interface PrintPlan {
  paper: Paper;
  orientation: Orientation | "auto";
}

export interface RackSheetScale {
  paper: Paper;
  orientation: Orientation;
  /** Content pixels to paper pixels. */
  scale: number;
  /** The figures box's place; none without a plan. */
  reserve: "right" | "top" | null;
  /** The scale's denominator: exact (rounded) without a plan, standard with one. */
  denominator: number;
  /** "≈ 1:…" without a plan, "1:…" with one. */
  label: string;
}

/** The denominator of a content scale: content pixels are 0.45 per real millimetre. */
const denominatorOf = (scale: number) => 1 / ((scale * RACK_DRAWING_SCALE) / PX_PER_MM);

function fit(content: { width: number; height: number }, paper: Paper, orientation: Orientation, variant: unknown, reserve: { w: number; h: number }): number {
  const area = sheetGeometry({ paper, orientation, variant }).drawingArea;
  const width = area.w - CONTENT_MARGIN - reserve.w;
  const height = area.h - CONTENT_MARGIN - reserve.h;
  return Math.min(1, width / (content.width / PX_PER_MM), height / (content.height / PX_PER_MM));
}

/**
 * Without a plan: A3 landscape, nothing reserved, the exact scale. With one: both reserves on each
 * orientation tried, the larger scale winning (the right reserve on a tie; portrait under "auto"
 * only when more than 1.03 times the landscape scale), then the next standard scale.
 */
export function rackSheetScale(content: { width: number; height: number }, figuresBox: { widthMm: number; heightMm: number }, titleBlockVariant: unknown, plan: PrintPlan | null): RackSheetScale {
  if (!plan) {
    const scale = fit(content, "A3", "landscape", titleBlockVariant, { w: 0, h: 0 });
    const denominator = Math.round(denominatorOf(scale));
    return { paper: "A3", orientation: "landscape", scale, reserve: null, denominator, label: `≈ 1:${denominator}` };
  }
  const best = (orientation: Orientation) => {
    const right = fit(content, plan.paper, orientation, titleBlockVariant, { w: figuresBox.widthMm + 4, h: 0 });
    const top = fit(content, plan.paper, orientation, titleBlockVariant, { w: 0, h: figuresBox.heightMm + 4 });
    return top > right ? { orientation, scale: top, reserve: "top" as const } : { orientation, scale: right, reserve: "right" as const };
  };
  let chosen;
  if (plan.orientation === "auto") {
    const landscape = best("landscape");
    const portrait = best("portrait");
    chosen = portrait.scale > 1.03 * landscape.scale ? portrait : landscape;
  } else {
    chosen = best(plan.orientation);
  }
  const denominator = standardDenominatorAtLeast(denominatorOf(chosen.scale));
  const scale = PX_PER_MM / (RACK_DRAWING_SCALE * denominator);
  return { paper: plan.paper, orientation: chosen.orientation, scale, reserve: chosen.reserve, denominator, label: `1:${denominator}` };
}

/** The sheet's footer text. */
export function rackSheetFooter(sheetId: string, page: number, total: number, scaleLabel: string, paper: Paper, words: { sheet: string; of: string; scale: string }): string {
  return `${sheetId} · ${words.sheet} ${page} ${words.of} ${total} · CAD ${words.scale.replace("{0}", scaleLabel)} · ${paper}`;
}
