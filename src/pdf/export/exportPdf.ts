// The PDF pipeline: page descriptors drawn one after the other into one jsPDF document, vector
// pages straight, HTML pages mounted off-screen and captured, with progress and cancellation;
// then the file written to the save target chosen beforehand.
import type { jsPDF } from "jspdf";
import type { ReactNode } from "react";
import { translate } from "../../i18n";
import type { SaveTarget } from "../../platform/fileBridge";
import { normalizeOrientation, normalizePaper, type Orientation, type Paper } from "../../sheets/papers";
import type { PageDescriptor, PageInfo } from "../descriptors";

export interface ExportProgress {
  phase: "layout" | "render" | "finalize";
  current: number;
  total: number;
}

export interface ExportCallbacks {
  onProgress?: (progress: ExportProgress) => void;
  shouldCancel?: () => boolean;
}

export interface ExportPdfOptions extends ExportCallbacks {
  descriptors?: readonly PageDescriptor[];
  /** Produces the descriptors, with the same callbacks. */
  prepare?: (callbacks: Required<ExportCallbacks>) => Promise<readonly PageDescriptor[]>;
  target: SaveTarget;
  /**
   * With it a page that fails is left out (unmounted, removed from the document, reported) and the
   * export goes on; without it the first failing page fails the export.
   */
  onPageError?: (descriptor: PageDescriptor, error: unknown) => void;
  /** Wraps each mounted page (a provider of the job's snapshot, for instance). */
  wrapPage?: (page: ReactNode) => ReactNode;
}

export interface ExportResult {
  cancelled: boolean;
  /** Pages written; 0 means no file was written. */
  pages: number;
}

/** The sequential mount slot: one page at a time, rendered off-screen by the PDF render host. */
export interface MountSlot {
  /** The mounted page element (class `print-a3-sheet`), or null when the page made none. */
  mount(descriptor: PageDescriptor, wrap?: (page: ReactNode) => ReactNode): Promise<HTMLElement | null>;
  /** Resolves once the page is gone. */
  unmount(): Promise<void>;
}

export interface PipelineDeps {
  slot(): MountSlot;
  createDocument(first: { paper: Paper; orientation: Orientation }): jsPDF;
  waitForFonts(): Promise<void>;
  embedFonts(doc: jsPDF): Promise<void>;
  waitForReady(element: HTMLElement): Promise<void>;
  capture(doc: jsPDF, element: HTMLElement, session: object): Promise<void>;
  /** The next painted frame. */
  nextFrame(): Promise<void>;
  /** Milliseconds of a monotonic clock; by default `performance.now`. */
  now?(): number;
  write(target: SaveTarget, blob: Blob): Promise<void>;
  /** Labelled timestamps, when the page keeps a timing list. */
  mark?(label: string): void;
}

/**
 * Pages drawn as vectors take little time each: waiting for a frame after each would make the wait
 * a large part of the export. They (mounted for their drawing or not, as nothing of them is painted)
 * give the browser its frame once this much time has passed; captured pages wait for theirs every time.
 */
export const VECTOR_FRAME_BUDGET_MS = 50;

const mountFailure = (descriptor: PageDescriptor) =>
  new Error(translate("Sequential export: nessun .print-a3-sheet trovato per la pagina \"{0}\"", [descriptor.id]));

export function createPdfExporter(deps: PipelineDeps): (options: ExportPdfOptions) => Promise<ExportResult> {
  return async function exportPdf(options) {
    const shouldCancel = () => options.shouldCancel?.() === true;
    const onProgress = (progress: ExportProgress) => options.onProgress?.(progress);
    const mark = (label: string) => deps.mark?.(label);
    mark("start");

    let descriptors = options.descriptors ?? [];
    if (options.prepare) {
      try {
        descriptors = await options.prepare({ onProgress, shouldCancel });
      } catch (error) {
        if (shouldCancel()) return { cancelled: true, pages: 0 };
        throw error;
      }
      if (shouldCancel()) return { cancelled: true, pages: 0 };
      mark("prepared");
    }
    if (descriptors.length === 0) return { cancelled: false, pages: 0 };

    await deps.waitForFonts();
    const first = descriptors[0]!;
    const doc = deps.createDocument({ paper: normalizePaper(first.paper), orientation: normalizeOrientation(first.orientation) });
    await deps.embedFonts(doc);
    mark("fonts");

    const total = descriptors.length;
    const session = {};
    let mounted = false;
    let slot: MountSlot | null = null;
    const unmount = async () => {
      if (!mounted || !slot) return;
      mounted = false;
      await slot.unmount();
    };
    const mount = async (descriptor: PageDescriptor) => {
      slot ??= deps.slot();
      mounted = true;
      const element = await slot.mount(descriptor, options.wrapPage);
      if (!element) throw mountFailure(descriptor);
      return element;
    };

    const now = deps.now ?? (() => performance.now());
    let lastFrame = now();
    let written = 0;
    // The document starts with the first page; it is used by the first page drawn.
    let freshPage = true;
    try {
      for (const [index, descriptor] of descriptors.entries()) {
        if (shouldCancel()) return { cancelled: true, pages: 0 };
        const current = index + 1;
        onProgress({ phase: "render", current, total });
        if (!freshPage || doc.getNumberOfPages() === 0) doc.addPage(normalizePaper(descriptor.paper).toLowerCase(), normalizeOrientation(descriptor.orientation));
        freshPage = false;
        const page: PageInfo = { current, total };
        try {
          if (descriptor.drawVector && descriptor.needsMountForVector) {
            const element = await mount(descriptor);
            await Promise.resolve();
            await deps.waitForReady(element);
            await descriptor.drawVector(doc, page, element);
            await unmount();
          } else if (descriptor.drawVector) {
            await descriptor.drawVector(doc, page);
          } else {
            const element = await mount(descriptor);
            await deps.nextFrame();
            await deps.waitForReady(element);
            await deps.capture(doc, element, session);
            await descriptor.drawOverlay?.(doc, page, element);
            await unmount();
          }
          written += 1;
        } catch (error) {
          if (!options.onPageError) throw error;
          await unmount();
          doc.deletePage(doc.getNumberOfPages());
          options.onPageError(descriptor, error);
        }
        mark(`page ${descriptor.id}`);
        if (!descriptor.drawVector || now() - lastFrame >= VECTOR_FRAME_BUDGET_MS) {
          await deps.nextFrame();
          lastFrame = now();
        }
      }

      if (shouldCancel()) return { cancelled: true, pages: 0 };
      onProgress({ phase: "finalize", current: total, total });
      if (written === 0) return { cancelled: false, pages: 0 };
      const blob = doc.output("blob");
      await deps.write(options.target, blob);
      mark("written");
      return { cancelled: false, pages: written };
    } finally {
      await unmount();
    }
  };
}
