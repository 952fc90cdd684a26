// The page's PDF job queue: the save target first, then the scope's page builder, then the PDF
// pipeline (loaded with the first export), every mounted page under the job's snapshot.
import type { ReactNode } from "react";
import { buildPages } from "../exports/pageBuilders";
import { createPrintJobQueue } from "../exports/printJobs";
import { chooseSaveTarget } from "../platform/fileBridge";
import { ProjectSnapshotProvider } from "../stores/hooks";

export const pdfJobs = createPrintJobQueue({
  chooseSaveTarget: (filename) => chooseSaveTarget(filename, { extensions: ["pdf"] }),
  buildPages,
  exportPdf: async (options) => (await import("../pdf/export/pipeline")).exportPdf(options),
  waitForFloorPlans: async (snapshot) => (await import("../print/floorPlanBuilder")).waitForFloorPlanBounds(snapshot),
  wrapPage: (job) => (page: ReactNode) => <ProjectSnapshotProvider snapshot={job.snapshot}>{page}</ProjectSnapshotProvider>,
});
