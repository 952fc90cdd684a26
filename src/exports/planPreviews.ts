// The multi-sheet dialog's plans: its settings per variant and, per variant, the planner that
// previews the sheets of the open project. The schematic's, the racks' and the floor plans' register
// with their print sheets; without one the menu says it is not available.
import type { ProjectBundle } from "../model/bundle";
import type { SheetGeometry } from "../sheets/geometry";
import type { Orientation, Paper } from "../sheets/papers";
import type { KeyPlan } from "../sheets/planner";
import type { Rect } from "../sheets/types";
import type { ZoneFilter } from "../utils/zones";

export type PlanVariant = "schematic" | "deviceLayout" | "rack";
export type PlanOrientation = "auto" | Orientation;
export type OverviewChoice = "auto" | "always" | "never";

export type SchematicPlanMode = "automatic" | "zones" | "printAreas" | "grid" | "onePage";
export type DeviceLayoutPlanMode = "automatic" | "floors" | "zones" | "grid" | "onePage";

export interface SchematicPlanSettings {
  variant: "schematic";
  mode: SchematicPlanMode;
  paper: Paper;
  orientation: PlanOrientation;
  readable: boolean;
  minTextMm: number;
  overview: OverviewChoice;
  coverIndex: boolean;
  useCurrentFilter: boolean;
  /** Which print areas, in canvas order; null = all. */
  printAreaIds: readonly string[] | null;
}

export interface DeviceLayoutPlanSettings {
  variant: "deviceLayout";
  mode: DeviceLayoutPlanMode;
  paper: Paper;
  orientation: PlanOrientation;
  maxDenominator: number;
  overview: OverviewChoice;
  coverIndex: boolean;
}

export interface RackPlanSettings {
  variant: "rack";
  paper: Paper;
  orientation: PlanOrientation;
}

export type PlanSettings = SchematicPlanSettings | DeviceLayoutPlanSettings | RackPlanSettings;

/** What the dialog shows of a planned sheet. */
export interface PreviewSheet {
  id: string;
  title: string;
  kind: "single" | "overview" | "detail";
  paper: Paper;
  orientation: Orientation;
  /** "1:50", "CAD 1:20"… as the planner words it. */
  scaleLabel: string;
  geometry: Pick<SheetGeometry, "pageWidth" | "pageHeight" | "frame" | "titleBlock" | "drawingArea">;
  viewport: Rect;
  keyPlan: KeyPlan | null;
}

export interface PlanPreview {
  sheets: readonly PreviewSheet[];
  /** The planner's warnings, as texts. */
  warnings: readonly string[];
  /** Some drawing was planned without its exact routes. */
  estimated: boolean;
  /** Racks in the document (rack plans). */
  racks?: number;
}

/** What a planner reads: the open project as the dialog opened, and the view's zone filter. */
export interface PlanPreviewSource {
  project: Pick<ProjectBundle, "devices" | "connections" | "zones" | "captureWindows" | "titleBlock" | "racks" | "rackAccessories"> &
    Partial<Pick<ProjectBundle, "drawings" | "deviceLayoutZones" | "deviceLayoutFloors" | "floors">>;
  zoneFilter: ZoneFilter;
}

/** Called once per dialog, so a planner may keep what settings do not change (routes) between previews. */
export type PlanPreviewer = (source: PlanPreviewSource) => (settings: PlanSettings) => PlanPreview;

const previewers = new Map<PlanVariant, PlanPreviewer>();
const listeners = new Set<() => void>();
let version = 0;

const changed = () => {
  version += 1;
  for (const listener of listeners) listener();
};

/** Registers the planner of a variant; answers the function that removes it again. */
export function registerPlanPreviewer(variant: PlanVariant, previewer: PlanPreviewer): () => void {
  previewers.set(variant, previewer);
  changed();
  return () => {
    if (previewers.get(variant) !== previewer) return;
    previewers.delete(variant);
    changed();
  };
}

export function planPreviewerFor(variant: PlanVariant): PlanPreviewer | null {
  return previewers.get(variant) ?? null;
}

export function subscribePlanPreviewers(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Changes whenever a planner comes or goes. */
export function planPreviewersVersion(): number {
  return version;
}
