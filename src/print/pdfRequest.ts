// A PDF print request that carries its own pages: the save target is chosen first (a cancelled
// dialog writes nothing), then the pipeline writes the pages. The job queue replaces this once it
// exists; requests without pages are the queue's.
import type { PageDescriptor } from "../pdf/descriptors";
import type { ExportPdfOptions } from "../pdf/export/exportPdf";
import { chooseSaveTarget } from "../platform/fileBridge";

export interface PagesRequest {
  filename: string;
  descriptors?: readonly PageDescriptor[];
  prepare?: ExportPdfOptions["prepare"];
}

export function carriesPages(request: object): request is PagesRequest {
  const { descriptors, prepare } = request as PagesRequest;
  return Array.isArray(descriptors) || typeof prepare === "function";
}

export async function runPagesRequest(request: PagesRequest): Promise<void> {
  const target = await chooseSaveTarget(request.filename, { extensions: ["pdf"] });
  if (!target) return;
  // The PDF libraries load with the first export, not with the page.
  const { exportPdf } = await import("../pdf/export/pipeline");
  await exportPdf({ descriptors: request.descriptors, prepare: request.prepare, target });
}
