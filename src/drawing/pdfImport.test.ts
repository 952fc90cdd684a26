import { PDFDocument } from "pdf-lib";
import { afterEach, describe, expect, it, vi } from "vitest";
import { listPdfPages, openPdfWith, PDF_KEEP_OPEN_MS, pdfDocumentOptions, rasterizePdfPage, type PdfBackend } from "./pdfImport";
import {
  canRunPdfAction,
  clickPdfPage,
  importPdfPages,
  initialPdfSelection,
  pdfActionLabel,
  type PdfPagesImportSteps,
} from "./pdfPageImport";
import type { Drawing, DrawingImportResult } from "./types";

async function pdfFile(name: string, sizes: [number, number][]): Promise<File> {
  const doc = await PDFDocument.create();
  for (const size of sizes) doc.addPage(size).drawLine({ start: { x: 10, y: 10 }, end: { x: 100, y: 100 } });
  return new File([(await doc.save()) as Uint8Array<ArrayBuffer>], name, { type: "application/pdf" });
}

/** pdf.js's legacy build (the one Node loads) with a canvas double that records what it was asked to paint. */
function nodeBackend() {
  const painted: { width: number; height: number; type: string; quality?: number }[] = [];
  const backend: PdfBackend = {
    async open(bytes) {
      return openPdfWith(await import("pdfjs-dist/legacy/build/pdf.mjs"), bytes, null);
    },
    paint(_page, _viewport, width, height, type, quality) {
      painted.push({ width, height, type, ...(quality === undefined ? {} : { quality }) });
      return Promise.resolve(`data:${type};base64,AAAA`);
    },
  };
  return { backend, painted };
}

const A4: [number, number] = [595, 842];

describe("PDF pages", () => {
  it("renders an A4 page to 6,000 pixels on its longer side as JPEG", async () => {
    const { backend, painted } = nodeBackend();
    const result = await rasterizePdfPage(await pdfFile("plan.pdf", [A4]), 1, {}, backend);
    expect(result).toEqual({ sourceType: "pdf", width: 4239, height: 6000, dataUrl: "data:image/jpeg;base64,AAAA", mimeType: "image/jpeg", fileName: "plan.pdf" });
    expect(painted).toEqual([{ width: 4239, height: 6000, type: "image/jpeg", quality: 0.85 }]);
    // A smaller scale asked for wins; a larger one is held to the fit.
    await rasterizePdfPage(await pdfFile("plan.pdf", [A4]), 1, { scale: 1 }, backend);
    await rasterizePdfPage(await pdfFile("plan.pdf", [[842, 595]]), 1, { scale: 100 }, backend);
    expect(painted.slice(1).map(({ width, height }) => [width, height])).toEqual([[595, 842], [6000, 4239]]);
  });

  it("names a page of a longer document after the file and its number", async () => {
    const { backend } = nodeBackend();
    const result = await rasterizePdfPage(await pdfFile("plan.pdf", [A4, A4, [400, 300]]), 3, {}, backend);
    expect(result).toMatchObject({ fileName: "plan.pdf — pagina 3", width: 6000, height: 4500 });
  });

  it("lists every page in order as a PNG thumbnail at 0.3", async () => {
    const { backend, painted } = nodeBackend();
    const pages = await listPdfPages(await pdfFile("plan.pdf", [A4, [842, 595]]), {}, backend);
    expect(pages).toEqual([
      { pageNumber: 1, thumbnailDataUrl: "data:image/png;base64,AAAA" },
      { pageNumber: 2, thumbnailDataUrl: "data:image/png;base64,AAAA" },
    ]);
    expect(painted).toEqual([{ width: 178, height: 252, type: "image/png" }, { width: 252, height: 178, type: "image/png" }]);
  });

  it("fails on a file that is no PDF", async () => {
    const { backend } = nodeBackend();
    await expect(listPdfPages(new File(["not a pdf"], "x.pdf"), {}, backend)).rejects.toThrow();
  });

  describe("the document between calls", () => {
    afterEach(() => vi.useRealTimers());

    /** A document double of A4 pages that counts opens and closes. */
    function countingBackend() {
      const counts = { opened: 0, closed: 0 };
      const backend: PdfBackend = {
        open() {
          counts.opened += 1;
          const page = { getViewport: ({ scale }: { scale: number }) => ({ width: 595 * scale, height: 842 * scale }), cleanup: () => undefined };
          const doc = { numPages: 3, getPage: () => Promise.resolve(page), destroy: () => Promise.resolve(void (counts.closed += 1)) };
          return Promise.resolve(doc as unknown as Awaited<ReturnType<PdfBackend["open"]>>);
        },
        paint: (_page, _viewport, _width, _height, type) => Promise.resolve(`data:${type};base64,AAAA`),
      };
      return { backend, counts };
    }

    it("reads a file once for its pages in turn, closes it after the wait, and at once for another file", async () => {
      vi.useFakeTimers();
      const { backend, counts } = countingBackend();
      const plan = new File(["%PDF"], "plan.pdf");
      for (const page of [1, 3, 2]) await rasterizePdfPage(plan, page, {}, backend);
      expect(counts).toEqual({ opened: 1, closed: 0 });
      await vi.advanceTimersByTimeAsync(PDF_KEEP_OPEN_MS);
      expect(counts).toEqual({ opened: 1, closed: 1 });

      await rasterizePdfPage(plan, 1, {}, backend);
      await listPdfPages(new File(["%PDF"], "other.pdf"), {}, backend);
      await vi.advanceTimersByTimeAsync(0);
      expect(counts).toEqual({ opened: 3, closed: 2 });
      await vi.advanceTimersByTimeAsync(PDF_KEEP_OPEN_MS);
      expect(counts).toEqual({ opened: 3, closed: 3 });
    });

    it("does not keep a document that failed to open", async () => {
      const { backend, counts } = countingBackend();
      const failing: PdfBackend = { ...backend, open: () => Promise.reject(new Error("broken")) };
      const file = new File(["x"], "x.pdf");
      await expect(rasterizePdfPage(file, 1, {}, failing)).rejects.toThrow("broken");
      await rasterizePdfPage(file, 1, {}, backend);
      expect(counts.opened).toBe(1);
    });
  });

  it("loads with eval off and its data from the application's own folder", () => {
    expect(pdfDocumentOptions(new Uint8Array(1), "https://app/pdfjs/")).toMatchObject({
      isEvalSupported: false,
      cMapUrl: "https://app/pdfjs/cmaps/",
      standardFontDataUrl: "https://app/pdfjs/standard_fonts/",
      wasmUrl: "https://app/pdfjs/wasm/",
    });
  });
});

describe("the page dialog's rules", () => {
  it.each([
    ["import", [1, 2, 3], [1, 2, 3], 2, [1, 3]],
    ["import", [1, 3], [1, 3], 2, [1, 2, 3]],
    ["replace", [1, 2, 3], [1], 3, [3]],
  ] as const)("in %s mode starts with %j selected as %j, and a click on %s gives %j", (mode, pages, initial, click, after) => {
    expect(initialPdfSelection(pages, mode)).toEqual(initial);
    expect(clickPdfPage(initial, click, mode)).toEqual(after);
  });

  it("labels and enables the action button", () => {
    expect([pdfActionLabel("import", 1), pdfActionLabel("import", 3), pdfActionLabel("replace", 1)]).toEqual([
      "Importa 1 pagina",
      "Importa 3 pagine",
      "Sostituisci con questa pagina",
    ]);
    expect(canRunPdfAction({ listed: true, selectedCount: 1, running: false })).toBe(true);
    for (const state of [
      { listed: false, selectedCount: 1, running: false },
      { listed: true, selectedCount: 0, running: false },
      { listed: true, selectedCount: 1, running: true },
    ]) {
      expect(canRunPdfAction(state)).toBe(false);
    }
  });

  function steps(failAt: number | null) {
    const log: string[] = [];
    const added: string[] = [];
    const deps: PdfPagesImportSteps = {
      async rasterize(page) {
        log.push(`render ${page}`);
        await Promise.resolve();
        if (page === failAt) throw new Error("pagina danneggiata");
        return { sourceType: "pdf", width: 1, height: 1, dataUrl: "", mimeType: "image/jpeg", fileName: `p${page}` } satisfies DrawingImportResult;
      },
      normalize: (result) => ({ name: result.fileName }) as Drawing,
      async attach(drawing) {
        log.push(`attach ${drawing.name}`);
        await Promise.resolve();
        return drawing;
      },
      add(drawing) {
        added.push(drawing.name);
        return `id-${drawing.name}`;
      },
      onProgress: (position, total) => log.push(`${position}/${total}`),
    };
    return { deps, log, added };
  }

  it("imports the chosen pages one after the other and names the last", async () => {
    const { deps, log } = steps(null);
    expect(await importPdfPages([5, 2], deps)).toEqual({ ok: true, lastId: "id-p5", added: 2 });
    expect(log).toEqual(["1/2", "render 2", "attach p2", "2/2", "render 5", "attach p5"]);
  });

  it.each([
    [[2, 5, 7], 7, "Importazione interrotta alla pagina 7 (pagina danneggiata). Le prime 2 pagine selezionate sono comunque state importate."],
    [[2, 7], 7, "Importazione interrotta alla pagina 7 (pagina danneggiata). La prima pagina selezionata è comunque stata importata."],
    [[2, 7], 2, "Importazione interrotta alla pagina 2 (pagina danneggiata)."],
  ])("stops at the failing page of %j (failing at %s), keeping the pages added", async (pages, failAt, message) => {
    const { deps, added } = steps(failAt);
    const outcome = await importPdfPages(pages, deps);
    expect(outcome).toMatchObject({ ok: false, message });
    expect(added).toEqual(pages.filter((page) => page < failAt).map((page) => `p${page}`));
  });
});
