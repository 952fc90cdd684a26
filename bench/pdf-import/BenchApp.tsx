// The page of the PDF import benchmark (pdfImport.measure.ts builds the real page with this as its
// App). It holds the PDF the driver generated and times, on this page, the importer's
// `rasterizePdfPage` for every page and `listPdfPages`, and beside them pdf.js alone: the document
// read from the same file and loaded once, each page rendered at the same scale onto a canvas and
// encoded the same way.
import { useEffect } from "react";
import * as pdfjs from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { RASTER_JPEG_QUALITY, RASTER_MAX_SIDE } from "../../src/drawing/imageImporters";
import { listPdfPages, PDF_THUMBNAIL_SCALE, rasterizePdfPage } from "../../src/drawing/pdfImport";

export interface Run {
  ms: number;
  /** Width × height of each page's raster, and the encoded length of its data URL. */
  pages: string[];
  bytes: number;
}

export interface PdfBench {
  /** Takes the PDF (base64); answers its page count as pdf.js reads it. */
  load(base64: string): Promise<number>;
  pages(side: "ours" | "bare"): Promise<Run>;
  thumbnails(side: "ours" | "bare"): Promise<Run>;
}

declare global {
  interface Window {
    __pdfBench?: PdfBench;
  }
}

let bytes: Uint8Array | null = null;
let file: File | null = null;
/** Known from the dialog's listing before any page is imported. */
let pageCount = 0;

// pdf.js as any page would use it: its worker from the build, its data from our folder, eval off.
pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
const assets = new URL(`${import.meta.env.BASE_URL}pdfjs/`, location.href).href;
const open = (data: Uint8Array) =>
  pdfjs.getDocument({
    data,
    isEvalSupported: false,
    useSystemFonts: false,
    cMapUrl: `${assets}cmaps/`,
    cMapPacked: true,
    standardFontDataUrl: `${assets}standard_fonts/`,
    wasmUrl: `${assets}wasm/`,
    iccUrl: `${assets}iccs/`,
  }).promise;

/** pdf.js alone: one load, every page at `scaleOf` its size, encoded as `type`. */
async function bare(scaleOf: (width: number, height: number) => number, type: "image/jpeg" | "image/png", quality?: number): Promise<Run> {
  const started = performance.now();
  // From the file the user chose, as the importer starts.
  const doc = await open(new Uint8Array(await file!.arrayBuffer()));
  const pages: string[] = [];
  let total = 0;
  for (let n = 1; n <= doc.numPages; n += 1) {
    const page = await doc.getPage(n);
    const natural = page.getViewport({ scale: 1 });
    const viewport = page.getViewport({ scale: scaleOf(natural.width, natural.height) });
    const canvas = document.createElement("canvas");
    canvas.width = Math.floor(viewport.width + 1e-6);
    canvas.height = Math.floor(viewport.height + 1e-6);
    await page.render({ canvas, viewport }).promise;
    const url = canvas.toDataURL(type, quality);
    pages.push(`${canvas.width}×${canvas.height}`);
    total += url.length;
    canvas.width = 0;
    canvas.height = 0;
    page.cleanup();
  }
  await doc.destroy();
  return { ms: performance.now() - started, pages, bytes: total };
}

const bench: PdfBench = {
  async load(base64) {
    bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
    file = new File([bytes.slice()], "bench.pdf", { type: "application/pdf" });
    const doc = await open(bytes.slice());
    pageCount = doc.numPages;
    await doc.destroy();
    return pageCount;
  },
  async pages(side) {
    if (side === "bare") return bare((width, height) => RASTER_MAX_SIDE / Math.max(width, height), "image/jpeg", RASTER_JPEG_QUALITY);
    const started = performance.now();
    const pages: string[] = [];
    let total = 0;
    // As the page dialog does: one page after the other, each its own call.
    for (let n = 1; n <= pageCount; n += 1) {
      const result = await rasterizePdfPage(file!, n);
      if (!("dataUrl" in result)) throw new Error("a page without a raster");
      pages.push(`${result.width}×${result.height}`);
      total += result.dataUrl?.length ?? 0;
    }
    return { ms: performance.now() - started, pages, bytes: total };
  },
  async thumbnails(side) {
    if (side === "bare") return bare(() => PDF_THUMBNAIL_SCALE, "image/png");
    const started = performance.now();
    const thumbnails = await listPdfPages(file!);
    const ms = performance.now() - started;
    const sizes = await Promise.all(thumbnails.map((thumbnail) => imageSize(thumbnail.thumbnailDataUrl)));
    return { ms, pages: sizes, bytes: thumbnails.reduce((sum, thumbnail) => sum + thumbnail.thumbnailDataUrl.length, 0) };
  },
};

function imageSize(url: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(`${image.naturalWidth}×${image.naturalHeight}`);
    image.onerror = () => reject(new Error("thumbnail does not decode"));
    image.src = url;
  });
}

export function App() {
  useEffect(() => {
    window.__pdfBench = bench;
  }, []);
  return <p data-testid="pdf-bench">pdf import bench</p>;
}
