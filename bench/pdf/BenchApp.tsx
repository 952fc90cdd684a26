// The page of the PDF benchmark (pdf.bench.ts builds the real page with this as its App): the real
// PDF render host, and measured runs of the pipeline beside the libraries called directly on the
// same pages.
import html2canvas from "html2canvas-pro";
import { jsPDF } from "jspdf";
import { svg2pdf } from "svg2pdf.js";
import type { PageDescriptor } from "../../src/pdf/descriptors";
import { createPdfExporter, type ExportResult } from "../../src/pdf/export/exportPdf";
import { embedFonts } from "../../src/pdf/export/fonts";
import { currentMountSlot } from "../../src/pdf/export/mountSlot";
import { nextPaintedFrame, pagePipelineDeps } from "../../src/pdf/export/pipeline";
import { drawLegendStrip, drawSheetFrame, drawTablePageHeader, titleBlockData } from "../../src/pdf/furniture";
import { PdfRenderHost } from "../../src/print/PdfRenderHost";
import { SheetPage } from "../../src/print/SheetPage";
import { sheetGeometry } from "../../src/sheets/geometry";

const TITLE_BLOCK = { projectName: "Centro congressi", client: "Comune di Rimini", drawnBy: "Ing. Rossi", date: "2024-02-29", revision: "B" };
const LEGEND = ["LAN", "Audio analogico", "Diffusori", "HDMI", "Fibra", "Controllo"].map((label, i) => ({ id: `t${i}`, label, color: ["#2563eb", "#dc2626", "#16a34a", "#9333ea", "#f59e0b", "#0891b2"][i]! }));

function Body({ n }: { n: number }) {
  return (
    <div style={{ width: "100%" }}>
      <table style={{ borderCollapse: "collapse", fontSize: "10px", width: "100%" }}>
        <tbody>
          {Array.from({ length: 30 }, (_, row) => (
            <tr key={row} style={{ background: row % 2 ? "#f8fafc" : "#fff" }}>
              {Array.from({ length: 6 }, (_, col) => (
                <td key={col} style={{ border: "1px solid #e2e8f0", padding: "2px 4px" }}>
                  {col === 0 ? `C-${String(n * 30 + row).padStart(4, "0")}` : `Cella ${row}.${col}`}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <svg data-pdf-vector="" width="700" height="160" viewBox="0 0 700 160">
        {Array.from({ length: 6 }, (_, i) => (
          <g key={i}>
            <rect x={10 + i * 115} y="40" width="100" height="60" fill="#dbeafe" stroke="#1d4ed8" />
            <text x={60 + i * 115} y="70" textAnchor="middle" dominantBaseline="central" fontSize="12">
              {`Dispositivo ${n}.${i}`}
            </text>
          </g>
        ))}
      </svg>
    </div>
  );
}

const captured = (n: number): PageDescriptor => ({
  id: `C-${n}`,
  kind: "sheet",
  render: () => (
    <SheetPage title={`Tabella ${n}`} titleBlock={TITLE_BLOCK} pageInfo={{ current: n + 1, total: 100 }} bodyAlign="top">
      <Body n={n} />
    </SheetPage>
  ),
});

function drawFurniture(doc: jsPDF, n: number, total: number): void {
  const geometry = sheetGeometry({ legend: LEGEND });
  drawTablePageHeader(doc, { title: `Foglio ${n}`, subtitle: "Distinta", pageInfo: { current: n, total } });
  drawSheetFrame(doc, { title: `Schema ${n}`, titleBlock: titleBlockData(TITLE_BLOCK, "Piano terra"), pageInfo: { current: n, total }, geometry });
  drawLegendStrip(doc, geometry.legend!.rect, geometry.legend!.layout, true);
}

const vector = (n: number, total: number): PageDescriptor => ({ id: `V-${n}`, kind: "sheet", drawVector: (doc) => drawFurniture(doc, n, total) });

const newDocument = () => new jsPDF({ unit: "mm", format: "a3", orientation: "landscape", compress: true });
const exporter = createPdfExporter({ ...pagePipelineDeps, write: async (_target, blob) => void blob.size });
const target = { kind: "web" as const, filename: "bench.pdf" };

// The primitive calls the furniture makes, recorded once and replayed as plain jsPDF drawing.
const DRAWING = new Set(["text", "line", "rect", "circle", "triangle", "setFont", "setFontSize", "setTextColor", "setDrawColor", "setFillColor", "setLineWidth", "setLineDashPattern", "setCharSpace"]);
async function recordFurniture(): Promise<[string, unknown[]][]> {
  const doc = newDocument();
  await embedFonts(doc);
  const calls: [string, unknown[]][] = [];
  const recorder = new Proxy(doc, {
    get(object, key, receiver) {
      const value: unknown = Reflect.get(object, key, receiver);
      if (typeof key !== "string" || typeof value !== "function") return value;
      return (...args: unknown[]) => {
        if (DRAWING.has(key)) calls.push([key, args]);
        const result = (value as (...a: unknown[]) => unknown).apply(object, args);
        return result === object ? recorder : result;
      };
    },
  });
  drawFurniture(recorder, 1, 300);
  return calls;
}

async function timed(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

export interface PdfBench {
  capturedPipeline(pages: number): Promise<number>;
  capturedBaseline(pages: number): Promise<number>;
  vectorPipeline(pages: number): Promise<number>;
  vectorBaseline(pages: number): Promise<number>;
  /** Cancels as page `at` of `pages` starts; ms from the request to the export's end. */
  cancelToEnd(pages: number, at: number): Promise<{ ms: number; result: ExportResult }>;
}

declare global {
  interface Window {
    __pdfBench?: PdfBench;
  }
}

window.__pdfBench = {
  capturedPipeline: (pages) => timed(() => exporter({ descriptors: Array.from({ length: pages }, (_, i) => captured(i)), target })),
  capturedBaseline: (pages) =>
    timed(async () => {
      const doc = newDocument();
      await embedFonts(doc);
      const slot = currentMountSlot()!;
      for (let i = 0; i < pages; i += 1) {
        if (i > 0) doc.addPage("a3", "landscape");
        const element = (await slot.mount(captured(i)))!;
        await nextPaintedFrame();
        const canvas = await html2canvas(element, { scale: 2, backgroundColor: "#ffffff", useCORS: true, logging: false });
        doc.addImage(canvas.toDataURL("image/jpeg", 0.92), "JPEG", 0, 0, 420, 297);
        const island = element.querySelector("svg[data-pdf-vector]")!;
        const page = element.getBoundingClientRect();
        const r = island.getBoundingClientRect();
        const k = 25.4 / 96;
        await svg2pdf(island, doc, { x: (r.left - page.left) * k, y: (r.top - page.top) * k, width: r.width * k, height: r.height * k });
        await slot.unmount();
      }
      doc.output("blob");
    }),
  vectorPipeline: (pages) => timed(() => exporter({ descriptors: Array.from({ length: pages }, (_, i) => vector(i + 1, pages)), target })),
  vectorBaseline: async (pages) => {
    const calls = await recordFurniture();
    return timed(async () => {
      const doc = newDocument();
      await embedFonts(doc);
      for (let i = 0; i < pages; i += 1) {
        if (i > 0) doc.addPage("a3", "landscape");
        for (const [name, args] of calls) (doc as unknown as Record<string, (...a: unknown[]) => unknown>)[name]!(...args);
      }
      doc.output("blob");
    });
  },
  cancelToEnd: async (pages, at) => {
    let requested = 0;
    let cancel = false;
    const result = await exporter({
      descriptors: Array.from({ length: pages }, (_, i) => captured(i)),
      target,
      onProgress: (progress) => {
        if (progress.phase === "render" && progress.current === at) {
          requested = performance.now();
          cancel = true;
        }
      },
      shouldCancel: () => cancel,
    });
    return { ms: performance.now() - requested, result };
  },
};

export function App() {
  return (
    <>
      <p data-testid="pdf-bench">PDF bench</p>
      <PdfRenderHost />
    </>
  );
}
