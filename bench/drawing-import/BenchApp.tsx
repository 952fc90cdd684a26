// The page of the drawing import benchmark (drawingImport.measure.ts builds the real page with
// this as its App). Everything large stays here; the driver calls one measured step at a time and
// gets numbers back. A heartbeat on the page's timers takes the longest stall of each step.
import { liveRackUnits } from "../../src/library/deviceLibrary";
import { buildEntityGrid, pickEntityAt, pickEntityInGrid, selectEntitiesInRect, selectEntityIndicesInGrid, type EntityGrid } from "../../src/drawing/entityGrid";
import { entityBounds } from "../../src/drawing/entityGeometry";
import { importDrawingFile } from "../../src/drawing/drawingImporters";
import { decodeGeometryFile, encodeGeometryFile } from "../../src/drawing/geometryFile";
import { seededLineChunks } from "../../src/drawing/testing/dxfText";
import type { Bounds, Drawing, VectorEntity } from "../../src/drawing/types";
import { splitProjectBundle, type ProjectBundle } from "../../src/model/bundle";
import { normalizeProjectBundle } from "../../src/model/normalize";
import { createProjectStore } from "../../src/project/store";
import { getPersistenceState, retryLocalSaveNow, subscribeLocalSave } from "../../src/provider/mutationBus";
import { bindOpenProjectSaving } from "../../src/provider/openProjectSaving";
import { setLocalDataOwner } from "../../src/storage/localDataOwner";
import { createProject } from "../../src/storage/projectStore";
import { hydrateCatalogStores } from "../../src/stores/catalogDocument";
import { beginProjectHydration, claimProvider } from "../../src/stores/projectHydration";
import { generateProject } from "../model/generate";

export interface Timed {
  ms: number;
  /** The longest gap between two beats of the heartbeat while the step ran. */
  stallMs: number;
}

export interface Spread {
  p50: number;
  p99: number;
}

export interface DrawingBench {
  /** The heartbeat's longest gap on an idle page: what the machine itself adds to every stall. */
  idleStall(ms: number): Promise<number>;
  /** Writes the DXF of `lines` seeded LINEs; answers its size in bytes. */
  prepare(lines: number): Promise<number>;
  importBaseline(): Promise<Timed & { entities: number }>;
  importDrawing(): Promise<Timed & { entities: number; width: number; height: number }>;
  grid(outlier: boolean): Promise<{ buildMs: number; boundsMs: number }>;
  points(outlier: boolean, count: number): Promise<{ grid: Spread; brute: Spread }>;
  areas(outlier: boolean, count: number): Promise<Record<"window" | "crossing", { grid: Spread; brute: Spread }>>;
  geometryOpen(): Promise<Timed & { offMainThread: boolean; encodedBytes: number }>;
  saves(withDrawing: boolean, count: number): Promise<{ stall: Spread; total: Spread }>;
}

declare global {
  interface Window {
    __drawingBench?: DrawingBench;
  }
}

function heartbeat(): { stop(): number } {
  let last = performance.now();
  let longest = 0;
  let running = true;
  const beat = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(beat, 0);
  };
  setTimeout(beat, 0);
  return {
    stop() {
      running = false;
      return Math.max(longest, performance.now() - last);
    },
  };
}

async function timed<T>(run: () => Promise<T>): Promise<{ value: T } & Timed> {
  const beat = heartbeat();
  const start = performance.now();
  const value = await run();
  const ms = performance.now() - start;
  return { value, ms, stallMs: beat.stop() };
}

function spread(values: number[]): Spread {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { p50: at(0.5), p99: at(0.99) };
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x1_0000_0000;
  };
}

let file: File | null = null;
let drawing: Drawing | null = null;
let grids: Partial<Record<"plain" | "outlier", { grid: EntityGrid; entities: VectorEntity[]; width: number; height: number }>> = {};
let geometry: Blob | null = null;
let encodedBytes = 0;

function plan(outlier: boolean) {
  const key = outlier ? "outlier" : "plain";
  const made = grids[key];
  if (made) return made;
  const base = drawing!;
  // One line far away: the drawing's extent grows, every other entity falls into one cell.
  const entities = outlier ? [...base.vectorEntities, { kind: "line", layer: "L0", x1: 1e9, y1: 1e9, x2: 1e9 + 10, y2: 1e9 } as VectorEntity] : base.vectorEntities;
  const width = outlier ? 1e9 + 20 : base.width;
  const height = outlier ? 1e9 + 20 : base.height;
  const next = { grid: buildEntityGrid(entities, width, height), entities, width, height };
  grids = { ...grids, [key]: next };
  return next;
}

/** Repeats a quick call and answers the time of one, so timer coarseness does not hide it. */
function each(run: () => unknown, repeats: number): number {
  const start = performance.now();
  for (let i = 0; i < repeats; i += 1) run();
  return (performance.now() - start) / repeats;
}

function settled(): Promise<void> {
  return new Promise((resolve, reject) => {
    const check = () => {
      const state = getPersistenceState();
      if (state.saving || state.unsaved) return;
      unsubscribe();
      if (state.failed) reject(new Error("the save failed"));
      else resolve();
    };
    const unsubscribe = subscribeLocalSave(check);
    check();
  });
}

const bench: DrawingBench = {
  async idleStall(ms) {
    return (await timed(() => new Promise((resolve) => setTimeout(resolve, ms)))).stallMs;
  },

  async prepare(lines) {
    const parts: string[] = [];
    for (const chunk of seededLineChunks(lines, 7)) parts.push(chunk);
    file = new File(parts, "plan.dxf");
    return file.size;
  },

  async importBaseline() {
    const worker = new Worker(new URL("./parserWorker.ts", import.meta.url), { type: "module" });
    const run = await timed(
      () =>
        new Promise<number>((resolve, reject) => {
          worker.onmessage = (event: MessageEvent<{ entities: number }>) => resolve(event.data.entities);
          worker.onerror = (event) => reject(new Error(event.message));
          worker.postMessage(file);
        }),
    );
    worker.terminate();
    return { ms: run.ms, stallMs: run.stallMs, entities: run.value };
  },

  async importDrawing() {
    drawing = null;
    grids = {};
    const run = await timed(() => importDrawingFile(file!));
    drawing = run.value;
    return { ms: run.ms, stallMs: run.stallMs, entities: drawing.vectorEntities.length, width: drawing.width, height: drawing.height };
  },

  async grid(outlier) {
    const { entities, width, height } = plan(outlier);
    let sink = 0;
    const boundsStart = performance.now();
    for (const entity of entities) sink += entityBounds(entity)?.minX ?? 0;
    const boundsMs = performance.now() - boundsStart;
    const buildStart = performance.now();
    const grid = buildEntityGrid(entities, width, height);
    const buildMs = performance.now() - buildStart;
    if (grid.cells.size === 0 || Number.isNaN(sink)) throw new Error("empty grid");
    return { buildMs, boundsMs };
  },

  async points(outlier, count) {
    const { grid, entities } = plan(outlier);
    const base = drawing!;
    const random = seeded(11);
    // The canvas's tolerance, 7 screen pixels, with the plan fitted to 1,200 of them.
    const tolerance = (7 * base.width) / 1200;
    const gridTimes: number[] = [];
    const bruteTimes: number[] = [];
    for (let i = 0; i < count; i += 1) {
      const x = random() * base.width;
      const y = random() * base.height;
      const fromGrid = pickEntityInGrid(grid, x, y, tolerance);
      const brute = pickEntityAt(entities, x, y, tolerance);
      if ((fromGrid?.index ?? null) !== (brute?.index ?? null)) throw new Error("the grid and the scan disagree");
      gridTimes.push(each(() => pickEntityInGrid(grid, x, y, tolerance), outlier ? 3 : 50));
      bruteTimes.push(each(() => pickEntityAt(entities, x, y, tolerance), 1));
    }
    return { grid: spread(gridTimes), brute: spread(bruteTimes) };
  },

  async areas(outlier, count) {
    const { grid, entities } = plan(outlier);
    const base = drawing!;
    const random = seeded(13);
    const out = {} as Record<"window" | "crossing", { grid: Spread; brute: Spread }>;
    for (const mode of ["window", "crossing"] as const) {
      const gridTimes: number[] = [];
      const bruteTimes: number[] = [];
      for (let i = 0; i < count; i += 1) {
        // A tenth of the width by a tenth of the height: 1 % of the plan.
        const x = random() * base.width * 0.9;
        const y = random() * base.height * 0.9;
        const rect: Bounds = { minX: x, minY: y, maxX: x + base.width / 10, maxY: y + base.height / 10 };
        let start = performance.now();
        const fromGrid = selectEntityIndicesInGrid(grid, rect, mode);
        gridTimes.push(performance.now() - start);
        start = performance.now();
        const brute = selectEntitiesInRect(entities, rect, mode);
        bruteTimes.push(performance.now() - start);
        if (fromGrid.length !== brute.length) throw new Error("the grid and the scan disagree");
      }
      out[mode] = { grid: spread(gridTimes), brute: spread(bruteTimes) };
    }
    return out;
  },

  async geometryOpen() {
    if (!geometry) {
      const encoded = await encodeGeometryFile(drawing!.vectorEntities);
      geometry = encoded.blob;
      encodedBytes = encoded.encodedBytes;
    }
    const run = await timed(() => decodeGeometryFile(geometry!));
    if (run.value.envelope.entities.length !== drawing!.vectorEntities.length) throw new Error("the geometry file lost entities");
    return { ms: run.ms, stallMs: run.stallMs, offMainThread: run.value.offMainThread, encodedBytes };
  },

  async saves(withDrawing, count) {
    setLocalDataOwner("user-bench");
    const generated = normalizeProjectBundle(generateProject({ devices: 5_000, connections: 20_000 }), { liveRackUnits });
    const bundle: ProjectBundle = withDrawing ? { ...generated, drawings: [drawing!] } : generated;
    const id = await createProject(withDrawing ? "Con disegno" : "Senza disegno", bundle);
    beginProjectHydration(id);
    hydrateCatalogStores(splitProjectBundle(bundle).catalogs);
    const store = createProjectStore({ initialProject: bundle });
    claimProvider(`prov-bench-${id}`);
    const unbind = bindOpenProjectSaving(id, store, { page: null });
    const deviceIds = bundle.devices.map((device) => device.id);
    const stalls: number[] = [];
    const totals: number[] = [];
    try {
      for (let edit = 0; edit <= count; edit += 1) {
        const run = await timed(async () => {
          store.dispatch({ type: "MOVE_DEVICE", id: deviceIds[(edit * 7919) % deviceIds.length]!, x: edit, y: edit });
          // Where the scheduler's 400 ms timer would fire.
          retryLocalSaveNow();
          await settled();
        });
        // The first one warms the path.
        if (edit === 0) continue;
        stalls.push(run.stallMs);
        totals.push(run.ms);
      }
    } finally {
      unbind();
    }
    return { stall: spread(stalls), total: spread(totals) };
  },
};

window.__drawingBench = bench;

export function App() {
  return <p data-testid="drawing-bench">drawing import benchmark</p>;
}
