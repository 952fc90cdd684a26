// The page of the printed schematic's benchmark (schematicPrint.bench.ts builds the real page with
// this as its App): a generated project of compact zones, the sheet plan's real page builder run
// through the PDF exporter, and beside it the export router on the same drawings plus svg2pdf of
// the same sheet SVGs into a bare jsPDF document.
import { jsPDF } from "jspdf";
import { svg2pdf } from "svg2pdf.js";
import { svgToString } from "../../src/deviceRenderer/svgTree";
import { BUILTIN_DEVICE_TYPES } from "../../src/library/builtinDeviceTypes";
import { emptyProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import type { Connection, Device } from "../../src/model/records";
import { createPdfExporter } from "../../src/pdf/export/exportPdf";
import { embedFonts } from "../../src/pdf/export/fonts";
import { pagePipelineDeps } from "../../src/pdf/export/pipeline";
import { PdfRenderHost } from "../../src/print/PdfRenderHost";
import { schematicPlanPageBuilder, schematicPrintSetup } from "../../src/print/schematicPlanBuilder";
import { pageTextMeasure } from "../../src/components/Canvas/textMeasure";
import { drawingContent, schematicDrawings } from "../../src/schematic/printRegions";
import { prepareSchematic, type SchematicPrintOptions } from "../../src/schematic/printSheets";
import { sheetSvg } from "../../src/schematic/printSheetSvg";
import { readTitleBlock } from "../../src/model/titleBlock";

const ZONE_SIDE = 10;
// Room for the widest block kept (300) and its cables between neighbours.
const GAP_X = 400;
const GAP_Y = 240;

/** `zones` zones of a 10 × 10 grid of blocks each, 2 cables per device between near neighbours. */
export function compactProject(zoneCount: number): ProjectBundle {
  let state = 7;
  const random = () => ((state = (Math.imul(state, 1664525) + 1013904223) >>> 0) / 0x1_0000_0000);
  const types = BUILTIN_DEVICE_TYPES.filter((type) => type.ports.length >= 4 && (type.width ?? 80) <= 300);
  const zones = Array.from({ length: zoneCount }, (_, z) => ({ id: `zone-${z}`, name: `Zona ${z + 1}` }));
  const devices: Device[] = [];
  const connections: Connection[] = [];
  for (let z = 0; z < zoneCount; z++) {
    const first = devices.length;
    for (let i = 0; i < ZONE_SIDE * ZONE_SIDE; i++) {
      const type = types[(z * 7 + i) % types.length]!;
      devices.push({ id: `d${z}-${i}`, typeId: type.id, label: `${type.name} ${i + 1}`, uniqueCode: `Z${z}D${i}`, x: (i % ZONE_SIDE) * GAP_X, y: Math.floor(i / ZONE_SIDE) * GAP_Y, rotation: 0, zone: "", zoneId: `zone-${z}`, onSchematic: true });
    }
    for (let c = 0; c < 2 * ZONE_SIDE * ZONE_SIDE; c++) {
      const i = Math.floor(random() * ZONE_SIDE * ZONE_SIDE);
      const near = Math.min(ZONE_SIDE * ZONE_SIDE - 1, Math.max(0, i + [1, -1, ZONE_SIDE, -ZONE_SIDE, ZONE_SIDE + 1][c % 5]!));
      const from = devices[first + i]!;
      const to = devices[first + (near === i ? (i + 1) % (ZONE_SIDE * ZONE_SIDE) : near)]!;
      const portOf = (device: Device) => {
        const ports = BUILTIN_DEVICE_TYPES.find((type) => type.id === device.typeId)!.ports;
        return ports[Math.floor(random() * ports.length)]!;
      };
      const port = portOf(from);
      connections.push({ id: `c${z}-${c}`, fromDeviceId: from.id, fromPortId: port.id, toDeviceId: to.id, toPortId: portOf(to).id, type: port.type, code: `Z${z}-${String(c + 1).padStart(3, "0")}` });
    }
  }
  return { ...emptyProjectBundle(), devices, connections, zones };
}

const OPTIONS: SchematicPrintOptions = { mode: "automatic", paper: "A3", orientation: "auto", readable: true, minTextMm: 2, useCurrentFilter: false };
// Where the export's time goes: each piece of the pipeline timed as it runs.
const spent = new Map<string, number>();
const timed =
  <A extends unknown[], R>(label: string, run: (...args: A) => Promise<R>) =>
  async (...args: A): Promise<R> => {
    const start = performance.now();
    try {
      return await run(...args);
    } finally {
      spent.set(label, (spent.get(label) ?? 0) + performance.now() - start);
    }
  };
const exporter = createPdfExporter({
  ...pagePipelineDeps,
  slot: () => {
    const slot = pagePipelineDeps.slot();
    return { mount: timed("mount", (descriptor, wrap) => slot.mount(descriptor, wrap)), unmount: timed("unmount", () => slot.unmount()) };
  },
  waitForReady: timed("ready", pagePipelineDeps.waitForReady),
  nextFrame: timed("frames", pagePipelineDeps.nextFrame),
  embedFonts: timed("fonts", pagePipelineDeps.embedFonts),
  write: async (_target, blob) => void blob.size,
});
const target = { kind: "web" as const, filename: "bench.pdf" };

export interface StageTimes {
  /** Routing, planning and descriptors. */
  prepareMs: number;
  totalMs: number;
  pages: number;
  sheets: number;
  /** Milliseconds per piece of the run. */
  parts: Record<string, number>;
}

export interface SchematicPrintBench {
  /** The real builder through the exporter. */
  pipeline(zones: number): Promise<StageTimes>;
  /** The export router on the same drawings, then svg2pdf of the same sheet SVGs into a bare document. */
  baseline(zones: number): Promise<StageTimes>;
}

declare global {
  interface Window {
    __schematicPrintBench?: SchematicPrintBench;
  }
}

const builder = schematicPlanPageBuilder(pageTextMeasure);

window.__schematicPrintBench = {
  pipeline: async (zones) => {
    const snapshot = compactProject(zones);
    spent.clear();
    const start = performance.now();
    let routed = 0;
    let prepared = 0;
    let finalized = 0;
    let sheets = 0;
    const result = await exporter({
      target,
      prepare: async (callbacks) => {
        const pages = await builder({ kind: "schematicPlan", options: OPTIONS }, { snapshot, callbacks: { ...callbacks, onProgress: (progress) => ((routed = performance.now()), callbacks.onProgress(progress)) } });
        prepared = performance.now();
        sheets = pages.filter((page) => page.kind === "planSheet").length;
        return pages;
      },
      onProgress: (progress) => void (progress.phase === "finalize" && (finalized = performance.now())),
    });
    const end = performance.now();
    const pieces = Object.fromEntries(spent);
    const drawing = finalized - prepared - [...spent.values()].reduce((sum, ms) => sum + ms, 0);
    return {
      prepareMs: prepared - start,
      totalMs: end - start,
      pages: result.pages,
      sheets,
      parts: { routing: routed - start, planning: prepared - routed, ...pieces, "svg2pdf+furniture": drawing, output: end - finalized },
    };
  },
  baseline: async (zones) => {
    const snapshot = compactProject(zones);
    const { inputs, svg, layout } = schematicPrintSetup(snapshot, null, pageTextMeasure);
    // The sheets to draw are made outside the measured time; the baseline routes and draws them.
    const { sheets } = await prepareSchematic(inputs, OPTIONS, layout);
    const settings = { ...svg, titleBlock: readTitleBlock(snapshot.titleBlock) };
    const drawings = schematicDrawings({ mode: "automatic", useZoneFilter: false, zoneFilter: null, devices: inputs.devices, connections: inputs.connections, zones: inputs.zones, printAreas: [], projectName: "" });
    const contents = drawings.map((drawing) => drawingContent(drawing, inputs.devices, inputs.connections, inputs.zones));

    const start = performance.now();
    for (const content of contents) await layout(content.devices.map((entry) => entry.placed), content.cables, {});
    const routed = performance.now();
    let drawn = 0;
    const doc = new jsPDF({ unit: "mm", format: "a3", orientation: "landscape", compress: true });
    await embedFonts(doc);
    const host = document.createElement("div");
    host.style.cssText = "position:absolute;left:-10000px;top:0;width:400mm;height:260mm";
    document.body.appendChild(host);
    // Each sheet's SVG is made as it is drawn, its time left out: all of them at once would hold
    // hundreds of megabytes of text beside the document on a large project.
    let making = 0;
    for (let i = 0; i < sheets.length; i++) {
      const sheet = sheets[i]!.sheet;
      if (i > 0) doc.addPage("a3", sheet.orientation);
      const made = performance.now();
      const markup = svgToString(sheetSvg(sheets[i]!, settings));
      making += performance.now() - made;
      host.innerHTML = markup;
      const element = host.firstElementChild!;
      const r = sheet.drawingRect;
      await svg2pdf(element, doc, { x: r.x, y: r.y, width: r.w, height: r.h });
    }
    host.remove();
    drawn = performance.now() - making;
    doc.output("blob");
    const end = performance.now() - making;
    return { prepareMs: routed - start, totalMs: end - start, pages: sheets.length, sheets: sheets.length, parts: { routing: routed - start, svg2pdf: drawn - routed, output: end - drawn } };
  },
};

export function App() {
  return (
    <>
      <p data-testid="schematic-print-bench">Schematic print bench</p>
      <PdfRenderHost />
    </>
  );
}
