// The floor plans in the print jobs and the multi-sheet dialog: the `deviceLayout` page builder
// (with its optional plan), the runner's wait for the drawings' bounds, and the dialog's planner.
import { getCachedGeometry } from "../drawing/geometryCache";
import { loadGeometryFile } from "../drawingCloud/geometryFileLoad";
import type { PageBuilder } from "../exports/pageBuilders";
import type { PlanPreviewer, PlanPreviewSource, PreviewSheet } from "../exports/planPreviews";
import type { ProjectBundle } from "../model/bundle";
import { createPrimaryBounds } from "../planModel/printBounds";
import { floorPlanPages, type FloorPlanPlanRequest } from "../planModel/printPages";
import { floorPlanDescriptors, floorPlanInput } from "./floorPlanPages";

/** Drawings' primary bounds, each geometry file loaded once for every print and preview. */
export const printPrimaryBounds = createPrimaryBounds({
  cached: (fileId) => getCachedGeometry(fileId),
  load: async (fileId) => {
    const state = await loadGeometryFile(fileId);
    return state.status === "ready" ? state.entities : null;
  },
});

const RECHECK_MS = 250;

/** The job runner's wait: until no drawing of the project still loads its geometry (checked every 250 ms). */
export async function waitForFloorPlanBounds(snapshot: ProjectBundle): Promise<void> {
  const input = floorPlanInput(snapshot);
  printPrimaryBounds.request(input.drawings, input.layoutFloors);
  while (printPrimaryBounds.pending(input.drawings, input.layoutFloors)) await new Promise((resolve) => setTimeout(resolve, RECHECK_MS));
}

/** A request's plan as the builder reads it; anything but an object is none. */
export function planRequestOf(value: unknown): FloorPlanPlanRequest | null {
  return typeof value === "object" && value !== null ? (value) : null;
}

export const floorPlanPageBuilder: PageBuilder = (scope, { snapshot }) => {
  const input = floorPlanInput(snapshot);
  return Promise.resolve(floorPlanDescriptors(floorPlanPages(input, { primaryBounds: printPrimaryBounds, plan: planRequestOf(scope.plan) }), input));
};

type PreviewProject = PlanPreviewSource["project"];

/** The multi-sheet dialog's Device Layout variant: the sheets this planner will print. */
export const floorPlanPlanPreviewer: PlanPreviewer = (source) => {
  const input = floorPlanInput(source.project as PreviewProject & Pick<ProjectBundle, "drawings" | "deviceLayoutZones" | "deviceLayoutFloors" | "floors">);
  return (settings) => {
    if (settings.variant !== "deviceLayout") return { sheets: [], warnings: [], estimated: false };
    const { variant: _variant, ...plan } = settings;
    const result = floorPlanPages(input, { primaryBounds: printPrimaryBounds, plan });
    const sheets = result.pages.flatMap((page): PreviewSheet[] =>
      page.kind === "planSheet"
        ? [
            {
              id: page.sheet.id,
              title: page.sheet.title,
              kind: page.sheet.kind,
              paper: page.sheet.paper,
              orientation: page.sheet.orientation,
              scaleLabel: page.sheet.scaleLabel,
              geometry: page.sheet.geometry,
              viewport: page.sheet.viewport,
              keyPlan: page.sheet.keyPlan,
            },
          ]
        : [],
    );
    return { sheets, warnings: result.warnings.map((warning) => warning.message), estimated: false };
  };
};
