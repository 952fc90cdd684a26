// PDF pages become raster drawings through pdf.js: thumbnails for the page dialog, and one page at
// a time rendered to 6,000 pixels on its longer side and stored as JPEG. pdf.js runs with eval off;
// its worker and the data it fetches (fonts, character maps, decoders) are the application's own
// files, since the page may load nothing else.
import type { PDFDocumentProxy, PDFPageProxy, PageViewport } from "pdfjs-dist";
import type { DocumentInitParameters } from "pdfjs-dist/types/src/display/api";
import { RASTER_JPEG_QUALITY, RASTER_MAX_SIDE } from "./imageImporters";
import type { DrawingImportResult } from "./types";

export { isPdfDrawingFile } from "./drawingFiles";

export const PDF_THUMBNAIL_SCALE = 0.3;
/** Where the build puts pdf.js's data folders (see the build's pdf.js plugin). */
export const PDFJS_ASSET_DIR = "pdfjs";

export interface PdfPageThumbnail {
  /** From 1. */
  pageNumber: number;
  thumbnailDataUrl: string;
}

type PdfJs = Pick<typeof import("pdfjs-dist"), "getDocument">;

/** pdf.js and the canvas it paints on; the page's loads both in the browser, tests give Node's. */
export interface PdfBackend {
  open(bytes: Uint8Array): Promise<PDFDocumentProxy>;
  /** The page drawn at the viewport onto a canvas of the size given, encoded as a data URL. */
  paint(page: PDFPageProxy, viewport: PageViewport, width: number, height: number, type: "image/png" | "image/jpeg", quality?: number): Promise<string>;
}

/** The document options every load uses: no eval, data from `assetBase` (a folder URL ending in "/"). */
export function pdfDocumentOptions(bytes: Uint8Array, assetBase: string | null): DocumentInitParameters {
  const options: DocumentInitParameters = { data: bytes, isEvalSupported: false, useSystemFonts: false };
  if (assetBase !== null) {
    options.cMapUrl = `${assetBase}cmaps/`;
    options.cMapPacked = true;
    options.standardFontDataUrl = `${assetBase}standard_fonts/`;
    options.wasmUrl = `${assetBase}wasm/`;
    options.iccUrl = `${assetBase}iccs/`;
  }
  return options;
}

export function openPdfWith(pdfjs: PdfJs, bytes: Uint8Array, assetBase: string | null): Promise<PDFDocumentProxy> {
  return pdfjs.getDocument(pdfDocumentOptions(bytes, assetBase)).promise;
}

let pagePdfJs: Promise<PdfJs> | null = null;

function loadPagePdfJs(): Promise<PdfJs> {
  pagePdfJs ??= Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]).then(([pdfjs, worker]) => {
    pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
    return pdfjs;
  });
  return pagePdfJs;
}

export const pagePdfBackend: PdfBackend = {
  async open(bytes) {
    const base = new URL(`${import.meta.env.BASE_URL}${PDFJS_ASSET_DIR}/`, globalThis.location.href).href;
    return openPdfWith(await loadPagePdfJs(), bytes, base);
  },
  async paint(page, viewport, width, height, type, quality) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    try {
      await page.render({ canvas, viewport }).promise;
      return canvas.toDataURL(type, quality);
    } finally {
      // Frees the pixels now rather than at collection: a page at full size is about 100 MB.
      canvas.width = 0;
      canvas.height = 0;
    }
  },
};

/** A canvas for the viewport, fractions dropped (a hair of float error does not cost a pixel). */
export function pageCanvasSize(viewport: { width: number; height: number }): { width: number; height: number } {
  return { width: Math.max(1, Math.floor(viewport.width + 1e-6)), height: Math.max(1, Math.floor(viewport.height + 1e-6)) };
}

/** How long the last document stays open after a call: the page dialog imports its pages one call each. */
export const PDF_KEEP_OPEN_MS = 1000;

interface OpenDocument {
  file: Blob;
  backend: PdfBackend;
  doc: Promise<PDFDocumentProxy>;
  users: number;
  timer: ReturnType<typeof setTimeout> | null;
}

/** The last file's document, kept open briefly so that its next page does not read and parse it again. */
let lastOpen: OpenDocument | null = null;

function closeDocument(entry: OpenDocument): void {
  if (lastOpen === entry) lastOpen = null;
  if (entry.timer !== null) clearTimeout(entry.timer);
  entry.timer = null;
  void entry.doc.then(
    (doc) => doc.destroy(),
    () => undefined,
  );
}

async function withDocument<T>(file: Blob, backend: PdfBackend, work: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  let entry = lastOpen && lastOpen.file === file && lastOpen.backend === backend ? lastOpen : null;
  if (!entry) {
    if (lastOpen && lastOpen.users === 0) closeDocument(lastOpen);
    const opened: OpenDocument = { file, backend, doc: file.arrayBuffer().then((bytes) => backend.open(new Uint8Array(bytes))), users: 0, timer: null };
    // A document that did not open is not kept.
    opened.doc.catch(() => {
      if (lastOpen === opened) lastOpen = null;
    });
    lastOpen = entry = opened;
  }
  const used = entry;
  if (used.timer !== null) clearTimeout(used.timer);
  used.timer = null;
  used.users += 1;
  try {
    return await work(await used.doc);
  } finally {
    used.users -= 1;
    if (used.users === 0) {
      if (lastOpen !== used) closeDocument(used);
      else used.timer = setTimeout(() => closeDocument(used), PDF_KEEP_OPEN_MS);
    }
  }
}

export function listPdfPages(
  file: Blob,
  options: { thumbnailScale?: number } = {},
  backend: PdfBackend = pagePdfBackend,
): Promise<PdfPageThumbnail[]> {
  const scale = options.thumbnailScale ?? PDF_THUMBNAIL_SCALE;
  return withDocument(file, backend, async (doc) => {
    const pages: PdfPageThumbnail[] = [];
    for (let pageNumber = 1; pageNumber <= doc.numPages; pageNumber += 1) {
      const page = await doc.getPage(pageNumber);
      const viewport = page.getViewport({ scale });
      const size = pageCanvasSize(viewport);
      pages.push({ pageNumber, thumbnailDataUrl: await backend.paint(page, viewport, size.width, size.height, "image/png") });
      page.cleanup();
    }
    return pages;
  });
}

export function rasterizePdfPage(
  file: File,
  pageNumber: number,
  options: { scale?: number } = {},
  backend: PdfBackend = pagePdfBackend,
): Promise<DrawingImportResult> {
  return withDocument(file, backend, async (doc) => {
    const page = await doc.getPage(pageNumber);
    const natural = page.getViewport({ scale: 1 });
    const fit = RASTER_MAX_SIDE / Math.max(natural.width, natural.height);
    const viewport = page.getViewport({ scale: Math.min(options.scale ?? fit, fit) });
    const { width, height } = pageCanvasSize(viewport);
    const dataUrl = await backend.paint(page, viewport, width, height, "image/jpeg", RASTER_JPEG_QUALITY);
    page.cleanup();
    const fileName = doc.numPages === 1 ? file.name : `${file.name} — pagina ${pageNumber}`;
    return { sourceType: "pdf", width, height, dataUrl, mimeType: "image/jpeg", fileName };
  });
}
