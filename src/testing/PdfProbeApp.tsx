// Stands in for App in the PDF export's browser and desktop tests (e2e/pdf.e2e.ts and the
// desktop window test); the product never imports it. It opens a fixture project in a provider,
// mounts the real PDF render host beside it and offers `window.__pdfProbe.run`, which exports a
// cover, an index, a captured A3 sheet with a vector island, a vector A2 portrait strip sheet with
// an SVG logo and a captured sheet with a floor-plan canvas layer through the real pipeline to the
// save target the file bridge chooses.
import { useCallback, type ReactNode } from "react";
import type { TitleBlock } from "../model/titleBlock";
import type { PageDescriptor } from "../pdf/descriptors";
import { preparePdfImage } from "../pdf/export/images";
import { exportPdf } from "../pdf/export/pipeline";
import { drawSheetFrame, drawText, titleBlockData } from "../pdf/furniture";
import { chooseSaveTarget } from "../platform/fileBridge";
import { ProjectProvider } from "../provider/ProjectProvider";
import { coverAndIndexDescriptors } from "../print/coverIndexPages";
import { LogoLoaderContext, type LogoLoader } from "../print/logos";
import { PdfRenderHost } from "../print/PdfRenderHost";
import { SheetPage } from "../print/SheetPage";
import { sheetGeometry } from "../sheets/geometry";

const SVG_LOGO =
  "data:image/svg+xml;base64," +
  btoa(
    "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='80' viewBox='0 0 240 80'><rect width='240' height='80' rx='12' fill='#1d4ed8'/><circle cx='40' cy='40' r='22' fill='#fbbf24'/><script>alert(1)</script><path d='M80 55 L110 25 L140 55 Z' fill='#fff'/></svg>",
  );

// A 64 × 32 PNG drawn once on a canvas.
function pngFixture(color: string): string {
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 32;
  const context = canvas.getContext("2d")!;
  context.fillStyle = color;
  context.fillRect(0, 0, 64, 32);
  context.fillStyle = "#fff";
  context.fillRect(8, 8, 20, 16);
  return canvas.toDataURL("image/png");
}

const FILES: Record<string, () => string> = { "file-client-logo": () => pngFixture("#16a34a") };
const loader: LogoLoader = async (fileId) => FILES[fileId]?.() ?? null;

const TITLE_BLOCK: TitleBlock = {
  projectName: "Hotel Miramare",
  client: "Comune di Rimini",
  organizationName: "Studio Bianchi",
  drawnBy: "Ing. Rossi",
  date: "2024-02-29",
  revision: "",
  revisionNote: "Prima emissione",
  orderNumber: "C-17",
  drawingNumber: "AV-001",
  cadFile: "miramare.dwg",
  logoDataUrl: SVG_LOGO,
  customerLogoDataUrl: null,
  customerLogoFileId: "file-client-logo",
  cartiglioVariant: "compact",
};

const FIXTURE_PROJECT = { titleBlock: TITLE_BLOCK };

function Island() {
  return (
    <svg data-pdf-vector="" width="600" height="220" viewBox="0 0 600 220" style={{ border: "1px solid #cbd5e1" }}>
      <rect x="20" y="20" width="200" height="80" fill="#dbeafe" stroke="#1d4ed8" strokeWidth="2" />
      <text x="120" y="60" textAnchor="middle" dominantBaseline="central" fontSize="18" fill="#0f172a" stroke="#fff" strokeWidth="3" paintOrder="stroke">
        Switch PoE 24
      </text>
      <line x1="220" y1="60" x2="380" y2="60" stroke="#dc2626" strokeWidth="3" />
      <text x="300" y="50" textAnchor="middle" fontSize="14">
        Isola vettoriale C-042
      </text>
      <rect x="380" y="20" width="200" height="80" fill="#fee2e2" stroke="#dc2626" strokeWidth="2" />
      <text x="480" y="60" textAnchor="middle" dominantBaseline="middle" fontSize="18">
        Amplificatore
      </text>
    </svg>
  );
}

function CadCanvas() {
  const paint = useCallback((canvas: HTMLCanvasElement | null) => {
    if (!canvas) return;
    const context = canvas.getContext("2d")!;
    context.fillStyle = "#f8fafc";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.strokeStyle = "#334155";
    context.lineWidth = 6;
    context.strokeRect(40, 40, canvas.width - 80, canvas.height - 80);
    context.beginPath();
    context.moveTo(40, canvas.height / 2);
    context.lineTo(canvas.width - 40, canvas.height / 2);
    context.stroke();
  }, []);
  return (
    <div data-pdf-canvas-surface="" style={{ background: "#e2e8f0", padding: "4mm" }}>
      <canvas
        ref={paint}
        width={1200}
        height={800}
        data-pdf-cad-canvas="pianta"
        data-pdf-cad-rotation="0"
        data-pdf-cad-clip={JSON.stringify({ x: 0, y: 0, w: 1200, h: 800, regionW: 1200, regionH: 800 })}
        style={{ width: "240mm", height: "160mm", display: "block" }}
      />
    </div>
  );
}

export interface ProbeRun {
  filename?: string;
  /** Cancel once this many pages have started. */
  cancelAfter?: number;
  missingCustomerLogo?: boolean;
}

function descriptors(run: ProbeRun): PageDescriptor[] {
  const titleBlock = run.missingCustomerLogo ? { ...TITLE_BLOCK, customerLogoFileId: "file-missing" } : TITLE_BLOCK;
  const sheets: PageDescriptor[] = [
    {
      id: "S-001",
      kind: "sheet",
      paper: "A3",
      orientation: "landscape",
      render: () => (
        <SheetPage title="Schema — Riquadro A1" zoneLabel="Piano terra" pageInfo={{ current: 3, total: 5 }} signalTypes={[{ id: "lan", label: "LAN", color: "#2563eb" }]}>
          <Island />
          <img src={pngFixture("#7c3aed")} alt="" style={{ width: "40mm", marginTop: "6mm" }} />
        </SheetPage>
      ),
    },
    {
      id: "S-002",
      kind: "sheet",
      paper: "A2",
      orientation: "portrait",
      drawVector: async (doc, page) => {
        const geometry = sheetGeometry({ paper: "A2", orientation: "portrait", variant: "strip" });
        const logo = await preparePdfImage(SVG_LOGO);
        drawSheetFrame(doc, { title: "Schema — Vista d'insieme", titleBlock: titleBlockData(TITLE_BLOCK, "Piano primo"), pageInfo: page, geometry, logo });
        drawText(doc, "S-002", geometry.drawingArea.x + 4, geometry.drawingArea.y + 6, { size: 4, bold: true });
      },
    },
    {
      id: "S-003",
      kind: "sheet",
      paper: "A3",
      orientation: "landscape",
      render: () => (
        <SheetPage title="Pianta — Piano terra" pageInfo={{ current: 5, total: 5 }} cornerContent={<></>}>
          <CadCanvas />
        </SheetPage>
      ),
    },
  ];
  const { pages } = coverAndIndexDescriptors({
    prefix: "S",
    sectionTitle: "Schema",
    titleBlock,
    sheets: sheets.map((sheet) => ({ label: `${sheet.id}  Schema`, paper: "A3", orientation: "landscape" })),
    loader,
  });
  return [...pages, ...sheets];
}

declare global {
  interface Window {
    __pdfProbe?: { run(run?: ProbeRun): Promise<{ cancelled: boolean; pages: number } | { error: string } | null> };
  }
}

window.__pdfProbe = {
  async run(run = {}) {
    const target = await chooseSaveTarget(run.filename ?? "miramare.pdf", { extensions: ["pdf"] });
    if (!target) return null;
    let started = 0;
    try {
      return await exportPdf({
        descriptors: descriptors(run),
        target,
        onProgress: (progress) => {
          if (progress.phase === "render") started = progress.current;
        },
        shouldCancel: () => run.cancelAfter !== undefined && started >= run.cancelAfter,
      });
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
  },
};

function Pages({ children }: { children?: ReactNode }) {
  return <LogoLoaderContext.Provider value={loader}>{children}</LogoLoaderContext.Provider>;
}

export function App() {
  return (
    <ProjectProvider initialProject={FIXTURE_PROJECT}>
      <p data-testid="pdf-probe">PDF probe</p>
      <PdfRenderHost wrapper={Pages} />
    </ProjectProvider>
  );
}
