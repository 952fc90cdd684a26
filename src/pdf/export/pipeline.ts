// The page's PDF pipeline: the exporter with the browser's pieces, the mount slot of the PDF render
// host, and the timing list a page may keep (`__EXPORT_TIMING__`).
import { jsPDF } from "jspdf";
import { translate } from "../../i18n";
import { writeSaveTarget } from "../../platform/fileBridge";
import { capturePage } from "./capture";
import { createPdfExporter, type ExportPdfOptions, type ExportResult, type MountSlot, type PipelineDeps } from "./exportPdf";
import { embedFonts } from "./fonts";
import { currentMountSlot } from "./mountSlot";
import { waitForPageReady } from "./readiness";

function mountSlot(): MountSlot {
  const slot = currentMountSlot();
  if (!slot) throw new Error(translate("Nessuna area di stampa PDF disponibile: apri un progetto e riprova."));
  return slot;
}

/** The next painted frame; a hidden page paints none, so a message round trip stands in. */
export function nextPaintedFrame(): Promise<void> {
  if (typeof document !== "undefined" && document.visibilityState === "hidden") {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(null);
    });
  }
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

declare global {
  interface Window {
    __EXPORT_TIMING__?: { label: string; at: number }[];
  }
}

/** The browser's pieces of the pipeline (a benchmark swaps the writing out). */
export const pagePipelineDeps: PipelineDeps = {
  slot: mountSlot,
  createDocument: ({ paper, orientation }) => new jsPDF({ unit: "mm", format: paper.toLowerCase(), orientation, compress: true }),
  waitForFonts: async () => {
    await document.fonts?.ready;
  },
  embedFonts: (doc) => embedFonts(doc),
  waitForReady: (element) => waitForPageReady(element),
  capture: (doc, element, session) => capturePage(doc, element, session),
  nextFrame: nextPaintedFrame,
  write: writeSaveTarget,
  mark: (label) => window.__EXPORT_TIMING__?.push({ label, at: performance.now() }),
};

const exporter = createPdfExporter(pagePipelineDeps);

/** Writes the pages to the save target; nothing is written when it is cancelled or has no page. */
export function exportPdf(options: ExportPdfOptions): Promise<ExportResult> {
  return exporter(options);
}
