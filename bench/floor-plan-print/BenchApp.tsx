// The page of the printed floor plans' benchmark (floorPlanPrint.measure.ts builds the real page with
// this as its App). It builds bench/model's project with one generated calibrated DXF per floor
// through the drawing import, each floor and its 20 zones traced over it and linked, every device
// placed; then runs the real `deviceLayout` page builder through the PDF exporter, and beside it the
// same descriptors with each plan page swapped for a bare sheet: the same furniture holding a bitmap
// of the page's region from one bare render worker per drawing (initialised once) as the captured
// CAD layer, and a static copy of the overlay SVG the real page drew.
import { useLayoutEffect, useMemo, useRef } from "react";
import { importDrawingFile } from "../../src/drawing/drawingImporters";
import { packEntities } from "../../src/drawing/entityPacking";
import { seededLineChunks } from "../../src/drawing/testing/dxfText";
import type { Drawing } from "../../src/drawing/types";
import type { LayoutFloor, LayoutZone } from "../../src/model/catalogRecords";
import type { ProjectBundle } from "../../src/model/bundle";
import type { Device } from "../../src/model/records";
import type { CapturedPage, PageDescriptor } from "../../src/pdf/descriptors";
import { createPdfExporter, type ExportPdfOptions } from "../../src/pdf/export/exportPdf";
import { pagePipelineDeps } from "../../src/pdf/export/pipeline";
import { registerPageWait } from "../../src/pdf/export/readiness";
import { PdfRenderHost } from "../../src/print/PdfRenderHost";
import { SheetPage } from "../../src/print/SheetPage";
import { floorPlanPageBuilder } from "../../src/print/floorPlanBuilder";
import { floorPlanDescriptors, floorPlanInput, planCanvasInputs, PLAN_STROKE } from "../../src/print/floorPlanPages";
import { drawingScaling, floorPlanPages, type FloorPlanPageSpec, type FloorPlanPlanRequest, type PlanPageSpec, type PlanSheetSpec } from "../../src/planModel/printPages";
import { pointsBox } from "../../src/planModel/printBounds";
import { mmPerUnit } from "../../src/drawing/drawingRecord";
import { planSheets, type Region } from "../../src/sheets/planner";
import { generateProject } from "../model/generate";

const FLOORS = 10;
const ZONE_COLUMNS = 5;
const ZONE_ROWS = 4;
/** Lines per floor's DXF (its extent 100,000 units of 1 mm: a 100 m square). */
export const ENTITIES_PER_FLOOR = 30_000;
const EXTENT = 100_000;
export const ZONES_PLAN: FloorPlanPlanRequest = { mode: "zones", paper: "A3", maxDenominator: 50 };

export interface DocumentTimes {
  /** Descriptors (list, plan and their descriptors). */
  prepareMs: number;
  totalMs: number;
  pages: number;
  /** Pages holding a plan (captured). */
  planPages: number;
  parts: Record<string, number>;
}

export interface FloorPlanPrintBench {
  /** Imports one DXF per floor and builds the project; answers what it made. */
  prepare(): Promise<{ floors: number; entities: number; devices: number; placed: number; zones: number; importMs: number }>;
  /** The project as built, or cut to its first `floors` floors (their drawings, tracing and devices). */
  pipeline(floors: number, planned: boolean, limit?: number): Promise<DocumentTimes>;
  /** The same pages, plan pages as bare sheets (run after `pipeline` on the same cut: it reuses its overlays). */
  baseline(floors: number, planned: boolean, limit?: number): Promise<DocumentTimes>;
  /** Both descriptor lists with their descriptors, against the sheet planner on the same regions. */
  preparation(floors: number): Promise<{ oursMs: number; plannerMs: number }>;
}

declare global {
  interface Window {
    __floorPlanPrintBench?: FloorPlanPrintBench;
  }
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

let project: ProjectBundle | null = null;
const cuts = new Map<number, ProjectBundle>();

function zoneRect(index: number, width: number, height: number) {
  const w = width / ZONE_COLUMNS;
  const h = height / ZONE_ROWS;
  const x = (index % ZONE_COLUMNS) * w;
  const y = Math.floor(index / ZONE_COLUMNS) * h;
  return { x, y, w, h };
}

const rectPoints = (r: { x: number; y: number; w: number; h: number }, inset: number) => [
  { x: r.x + inset, y: r.y + inset },
  { x: r.x + r.w - inset, y: r.y + inset },
  { x: r.x + r.w - inset, y: r.y + r.h - inset },
  { x: r.x + inset, y: r.y + r.h - inset },
];

async function build(): Promise<{ bundle: ProjectBundle; importMs: number }> {
  const base = generateProject({ devices: 5_000, connections: 20_000 });
  const random = seeded(46);
  const drawings: Drawing[] = [];
  const layoutFloors: LayoutFloor[] = [];
  const layoutZones: LayoutZone[] = [];
  let importMs = 0;
  for (let f = 0; f < FLOORS; f += 1) {
    const parts: string[] = [];
    for (const chunk of seededLineChunks(ENTITIES_PER_FLOOR, 100 + f, 20_000, EXTENT)) parts.push(chunk);
    const start = performance.now();
    const imported = await importDrawingFile(new File(parts, `piano-${f}.dxf`));
    importMs += performance.now() - start;
    // Calibrated: one unit a millimetre.
    const drawing: Drawing = { ...imported, id: `drawing-f${f}`, name: `Pianta piano ${f}`, units: "mm", scale: 1 };
    drawings.push(drawing);
    const floor = base.floors?.[f];
    layoutFloors.push({ id: `lf-${f}`, drawingId: drawing.id, name: floor?.name ?? `Piano ${f}`, points: rectPoints({ x: 0, y: 0, w: drawing.width, h: drawing.height }, 200), color: "#2563eb", floorRefId: floor?.id ?? null });
    for (let z = 0; z < ZONE_COLUMNS * ZONE_ROWS; z += 1) {
      const zone = base.zones?.find((entry) => entry.id === `zone-f${f}z${z}`);
      layoutZones.push({ id: `lz-${f}-${z}`, drawingId: drawing.id, name: zone?.name ?? `Zona ${z + 1}`, points: rectPoints(zoneRect(z, drawing.width, drawing.height), 300), color: "#16a34a", zone: zone?.name ?? "", floorId: `lf-${f}` });
    }
  }
  // Each device in its traced zone; one with only a legacy name or none on a floor of its own.
  const devices: Device[] = base.devices.map((device, i) => {
    const match = /^zone-f(\d+)z(\d+)$/.exec(device.zoneId ?? "");
    const f = match ? Number(match[1]) : i % FLOORS;
    const drawing = drawings[f]!;
    const r = match ? zoneRect(Number(match[2]), drawing.width, drawing.height) : { x: 0, y: 0, w: drawing.width, h: drawing.height };
    return { ...device, layoutDrawingId: drawing.id, layoutX: r.x + 500 + random() * (r.w - 1000), layoutY: r.y + 500 + random() * (r.h - 1000), layoutRotation: 0 };
  });
  const titleBlock = { ...(base.titleBlock ?? {}), projectName: "Bench floor plans", deviceLayoutPrintShowEquipmentTable: true };
  return { bundle: { ...base, devices, drawings, deviceLayoutFloors: layoutFloors, deviceLayoutZones: layoutZones, titleBlock }, importMs };
}

/** The project's first `floors` floors: their drawings, tracing and the devices placed on them. */
function cut(floors: number): ProjectBundle {
  const full = project!;
  if (floors >= FLOORS) return full;
  const made = cuts.get(floors);
  if (made) return made;
  const kept = new Set(full.drawings.slice(0, floors).map((drawing) => (drawing as Drawing).id));
  const bundle = {
    ...full,
    drawings: full.drawings.filter((drawing) => kept.has((drawing as Drawing).id)),
    deviceLayoutFloors: full.deviceLayoutFloors.filter((floor) => kept.has(floor.drawingId)),
    deviceLayoutZones: full.deviceLayoutZones.filter((zone) => kept.has(zone.drawingId)),
    devices: full.devices.filter((device) => kept.has(String(device.layoutDrawingId))),
  } as ProjectBundle;
  cuts.set(floors, bundle);
  return bundle;
}

// ---- The real pages through the exporter ------------------------------------------------------

const spent = new Map<string, number>();
const timedStep =
  <A extends unknown[], R>(label: string, run: (...args: A) => Promise<R>) =>
  async (...args: A): Promise<R> => {
    const start = performance.now();
    try {
      return await run(...args);
    } finally {
      spent.set(label, (spent.get(label) ?? 0) + performance.now() - start);
    }
  };

/** The overlay markup each plan page drew, by page id, for the baseline's static copies. */
const overlays = new Map<string, string>();
let mountedId = "";
let keepOverlays = false;
let captured = 0;

function exporterWith(recordOverlays: boolean) {
  return createPdfExporter({
    ...pagePipelineDeps,
    slot: () => {
      const slot = pagePipelineDeps.slot();
      return {
        mount: timedStep("mount", (descriptor: PageDescriptor, wrap) => ((mountedId = descriptor.id), slot.mount(descriptor, wrap))),
        unmount: timedStep("unmount", () => slot.unmount()),
      };
    },
    waitForReady: timedStep("ready", async (element: HTMLElement) => {
      await pagePipelineDeps.waitForReady(element);
      if (!recordOverlays || !keepOverlays) return;
      const surface = element.querySelector("[data-role='floor-plan-print-canvas']");
      if (surface) overlays.set(mountedId, Array.from(surface.querySelectorAll("svg")).map((svg) => svg.outerHTML).join(""));
    }),
    capture: timedStep("capture", async (doc, element, session) => {
      await pagePipelineDeps.capture(doc, element, session);
      captured += 1;
      // The driver prints these: a long document shows it moves.
      if (captured % 50 === 0 || captured <= 3) console.log(`[bench:floor-plan-print] ${captured} pages captured (${mountedId}); ${[...spent].map(([part, ms]) => `${part} ${ms.toFixed(0)}`).join(", ")}`);
    }),
    embedFonts: timedStep("fonts", pagePipelineDeps.embedFonts),
    write: async (_target, blob) => void blob.size,
  });
}
const ours = exporterWith(true);
const bare = exporterWith(false);
const target = { kind: "web" as const, filename: "bench.pdf" };

async function run(exporter: ReturnType<typeof createPdfExporter>, describe: (callbacks: Parameters<NonNullable<ExportPdfOptions["prepare"]>>[0]) => Promise<readonly PageDescriptor[]>): Promise<DocumentTimes> {
  spent.clear();
  captured = 0;
  const start = performance.now();
  let prepared = start;
  let planPages = 0;
  const result = await exporter({
    target,
    prepare: async (callbacks) => {
      const pages = await describe(callbacks);
      prepared = performance.now();
      console.log(`[bench:floor-plan-print] ${pages.length} pages prepared in ${(prepared - start).toFixed(0)} ms`);
      planPages = pages.filter((page) => page.kind === "drawing" || page.kind === "zone" || page.kind === "planSheet").length;
      return pages;
    },
  });
  const end = performance.now();
  return { prepareMs: prepared - start, totalMs: end - start, pages: result.pages, planPages, parts: Object.fromEntries(spent) };
}

// ---- The baseline: bare workers and bare sheets -----------------------------------------------

interface BareAnswer {
  type: string;
  requestId?: number;
  imageBitmap?: ImageBitmap;
}

const bareWorkers = new Map<string, Worker>();
let nextRequest = 0;

function answer(worker: Worker, want: (data: BareAnswer) => boolean): Promise<BareAnswer> {
  return new Promise((resolve) => {
    const listen = (event: MessageEvent<BareAnswer>) => {
      if (!want(event.data)) return;
      worker.removeEventListener("message", listen);
      resolve(event.data);
    };
    worker.addEventListener("message", listen);
  });
}

/** One worker per drawing, given its entities once. */
async function bareWorker(drawing: Drawing): Promise<Worker> {
  const kept = bareWorkers.get(drawing.id);
  if (kept) return kept;
  const worker = new Worker(new URL("../drawing-render/bareWorker.ts", import.meta.url), { type: "module" });
  bareWorkers.set(drawing.id, worker);
  const ready = answer(worker, (data) => data.type === "ready");
  worker.postMessage({ type: "init", entities: packEntities(drawing.vectorEntities), nativeWidth: drawing.width, nativeHeight: drawing.height });
  await ready;
  return worker;
}

/** The page's region at its pixel size: the framed box (or whole drawing) grown to the canvas's proportions. */
async function bareBitmap(drawing: Drawing, bounds: { x1: number; y1: number; x2: number; y2: number } | null, widthPx: number, heightPx: number): Promise<ImageBitmap> {
  const box = bounds ?? { x1: 0, y1: 0, x2: drawing.width, y2: drawing.height };
  const scale = Math.min(widthPx / Math.max(1e-9, box.x2 - box.x1), heightPx / Math.max(1e-9, box.y2 - box.y1));
  const cx = (box.x1 + box.x2) / 2;
  const cy = (box.y1 + box.y2) / 2;
  const w = widthPx / scale;
  const h = heightPx / scale;
  const worker = await bareWorker(drawing);
  nextRequest += 1;
  const id = nextRequest;
  const done = answer(worker, (data) => data.requestId === id);
  worker.postMessage({
    type: "render",
    requestId: id,
    minX: cx - w / 2,
    minY: cy - h / 2,
    maxX: cx + w / 2,
    maxY: cy + h / 2,
    canvasWidthPx: Math.max(1, Math.round(widthPx)),
    canvasHeightPx: Math.max(1, Math.round(heightPx)),
    layers: drawing.layers.map((layer) => ({ name: layer.name, color: PLAN_STROKE })),
  });
  return (await done).imageBitmap!;
}

function BareCanvas({ spec, input, overlay }: { spec: PlanPageSpec | PlanSheetSpec; input: ReturnType<typeof floorPlanInput>; overlay: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const inputs = useMemo(() => planCanvasInputs(spec, input)!, [spec, input]);
  const width = Math.max(1, Math.round(inputs.widthPx));
  const height = Math.max(1, Math.round(inputs.heightPx));
  useLayoutEffect(() => {
    const element = canvas.current!.closest<HTMLElement>(".print-a3-sheet");
    const drawn = bareBitmap(inputs.drawing, inputs.fitBounds, width, height).then((bitmap) => {
      canvas.current?.getContext("2d")?.drawImage(bitmap, 0, 0);
      bitmap.close();
    });
    return element ? registerPageWait(element, () => drawn) : undefined;
  }, [inputs, width, height]);
  return (
    <div data-pdf-canvas-surface="" style={{ width: `${inputs.widthPx}px`, height: `${inputs.heightPx}px`, position: "relative" }}>
      <canvas ref={canvas} data-pdf-cad-canvas="true" width={width} height={height} style={{ position: "absolute", inset: 0, width: "100%", height: "100%" }} />
      <div style={{ position: "absolute", inset: 0 }} dangerouslySetInnerHTML={{ __html: overlay }} />
    </div>
  );
}

function BareSheet({ spec, input }: { spec: PlanPageSpec | PlanSheetSpec; input: ReturnType<typeof floorPlanInput> }) {
  const overlay = overlays.get(spec.id) ?? "";
  if (spec.kind === "planSheet") {
    const frame = spec.sheet.geometry.frame;
    return (
      <SheetPage titleBlock={input.titleBlock} geometry={spec.sheet.geometry} showTitleBlock={false} bottomReserveMm={25} cornerContent={<></>}>
        <div style={{ position: "absolute", left: `${spec.box.x - frame.x}mm`, top: `${spec.box.y - frame.y}mm` }}>
          <BareCanvas spec={spec} input={input} overlay={overlay} />
        </div>
      </SheetPage>
    );
  }
  return (
    <SheetPage titleBlock={input.titleBlock} showTitleBlock={false} cornerContent={<></>}>
      <BareCanvas spec={spec} input={input} overlay={overlay} />
    </SheetPage>
  );
}

/** The real descriptors with each plan page's body swapped for a bare sheet (same overlay drawing). */
function bareDescriptors(specs: readonly FloorPlanPageSpec[], real: readonly PageDescriptor[], input: ReturnType<typeof floorPlanInput>): PageDescriptor[] {
  const byId = new Map(specs.map((spec) => [spec.id, spec]));
  return real.map((descriptor) => {
    const spec = byId.get(descriptor.id);
    if (!spec || (spec.kind !== "drawing" && spec.kind !== "zone" && spec.kind !== "planSheet")) return descriptor;
    return { ...(descriptor as CapturedPage), render: () => <BareSheet spec={spec} input={input} /> };
  });
}

// ---- Preparation's baseline: the planner on the same regions ----------------------------------

const NO_PORT_TYPES = { get: () => ({ color: "#000000", label: "" }) };

function plannerRegions(bundle: ProjectBundle): { zones: Region[]; pages: Region[] } {
  const input = floorPlanInput(bundle);
  const zones: Region[] = [];
  const pages: Region[] = [];
  for (const drawing of input.drawings) {
    const readable = drawingScaling(mmPerUnit(drawing), "readable", 50);
    const onePage = drawingScaling(mmPerUnit(drawing), "one-page", 100);
    pages.push({ key: `drawing:${drawing.id}`, title: drawing.name, kind: "drawing", bounds: { x: 0, y: 0, w: drawing.width, h: drawing.height }, scaling: onePage });
    for (const zone of input.layoutZones.filter((entry) => entry.drawingId === drawing.id)) {
      zones.push({ key: `zone:${zone.id}`, title: zone.name, kind: "zone", bounds: pointsBox(zone.points), scaling: readable });
      pages.push({ key: `zone:${zone.id}`, title: zone.name, kind: "zone", bounds: pointsBox(zone.points), scaling: onePage });
    }
  }
  return { zones, pages };
}

const bench: FloorPlanPrintBench = {
  async prepare() {
    const { bundle, importMs } = await build();
    project = bundle;
    const drawings = bundle.drawings as Drawing[];
    return {
      floors: drawings.length,
      entities: drawings.reduce((sum, drawing) => sum + drawing.vectorEntities.length, 0),
      devices: bundle.devices.length,
      placed: bundle.devices.filter((device) => device.layoutDrawingId).length,
      zones: bundle.deviceLayoutZones?.length ?? 0,
      importMs,
    };
  },
  pipeline(floors, planned, limit) {
    const snapshot = cut(floors);
    overlays.clear();
    keepOverlays = true;
    const scope = planned ? { kind: "deviceLayout" as const, plan: ZONES_PLAN } : { kind: "deviceLayout" as const };
    return run(ours, async (callbacks) => (await floorPlanPageBuilder(scope, { snapshot, callbacks })).slice(0, limit ?? Infinity)).finally(() => (keepOverlays = false));
  },
  async baseline(floors, planned, limit) {
    const snapshot = cut(floors);
    const input = floorPlanInput(snapshot);
    const list = floorPlanPages(input, { plan: planned ? ZONES_PLAN : null });
    const real = floorPlanDescriptors(list, input);
    const times = await run(bare, () => Promise.resolve(bareDescriptors(list.pages, real, input).slice(0, limit ?? Infinity)));
    for (const worker of bareWorkers.values()) worker.terminate();
    bareWorkers.clear();
    return times;
  },
  async preparation(floors) {
    const snapshot = cut(floors);
    const regions = plannerRegions(snapshot);
    const common = { paper: "A3", orientation: "auto", overview: "auto", portTypes: NO_PORT_TYPES } as const;
    const planner = performance.now();
    planSheets(regions.zones, { ...common, fit: "readable" });
    planSheets(regions.pages, { ...common, fit: "one-page" });
    const plannerMs = performance.now() - planner;
    const start = performance.now();
    for (const plan of [null, ZONES_PLAN]) {
      const input = floorPlanInput(snapshot);
      floorPlanDescriptors(floorPlanPages(input, { plan }), input);
    }
    return { oursMs: performance.now() - start, plannerMs };
  },
};

export function App() {
  useLayoutEffect(() => {
    window.__floorPlanPrintBench = bench;
  }, []);
  return (
    <>
      <p data-testid="floor-plan-print-bench">Floor-plan print bench</p>
      <PdfRenderHost />
    </>
  );
}
