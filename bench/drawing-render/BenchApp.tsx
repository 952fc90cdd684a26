// The page of the render worker benchmark (drawingRender.measure.ts builds the real page with this
// as its App). It makes the seeded drawing once, packs it, and drives the real geometry render
// worker and a bare one (bareWorker.ts) with the same messages; the driver calls one step at a time
// and gets numbers back.
import { useEffect } from "react";
import { languageWorkerName } from "../../src/i18n";
import { packEntities, type PackedEntities } from "../../src/drawing/entityPacking";
import type { GeometryRenderAnswer, RenderLayer } from "../../src/drawing/geometryRenderMessages";
import { bitmapSize, regionAround, type RenderRegion } from "../../src/drawing/renderRegion";
import type { VectorEntity } from "../../src/drawing/types";

export const WIDTH = 100_000;
export const HEIGHT = 60_000;
const LAYERS: RenderLayer[] = Array.from({ length: 40 }, (_, i) => ({ name: `L${String(i).padStart(2, "0")}`, visible: true, color: `hsl(${i * 9}, 80%, 60%)` }));

export type Side = "ours" | "bare";
export type RegionName = "fitted" | "x20";

export interface RenderBench {
  prepare(count: number): Promise<number>;
  init(side: Side): Promise<number>;
  render(side: Side, region: RegionName): Promise<{ ms: number; entityCount: number | null }>;
  /** A fitted render superseded after `afterMs`: the worker's cancellation latency and the stage. */
  superseded(afterMs: number): Promise<{ latencyMs: number; stage: string; pageMs: number }>;
  /** A hit test sent `afterMs` into a fitted render: ms to its answer on the page. */
  hitMidRender(afterMs: number): Promise<number>;
  /** A hit test sent to the idle worker: the round trip the machine itself takes. */
  hitIdle(): Promise<number>;
}

declare global {
  interface Window {
    __renderBench?: RenderBench;
  }
}

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generate(count: number): VectorEntity[] {
  const random = seeded(20261217);
  const list = new Array<VectorEntity>(count);
  for (let i = 0; i < count; i += 1) {
    const layer = LAYERS[Math.floor(random() * LAYERS.length)]!.name;
    const x = random() * WIDTH;
    const y = random() * HEIGHT;
    const pick = random();
    if (pick < 0.6) {
      list[i] = { kind: "line", x1: x, y1: y, x2: x + (random() - 0.5) * 400, y2: y + (random() - 0.5) * 400, layer };
    } else if (pick < 0.8) {
      const start = random() * Math.PI * 2;
      list[i] = { kind: "arc", cx: x, cy: y, r: 20 + random() * 150, startAngle: start, endAngle: start + random() * Math.PI, layer };
    } else {
      const points = Array.from({ length: 4 }, () => ({ x: x + random() * 300, y: y + random() * 300 }));
      list[i] = { kind: "polyline", points, closed: random() < 0.5, layer };
    }
  }
  return list;
}

let packed: PackedEntities | null = null;
const workers: Partial<Record<Side, Worker>> = {};
let nextId = 0;

function worker(side: Side): Worker {
  workers[side] ??=
    side === "ours"
      ? new Worker(new URL("../../src/drawing/geometryRenderWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() })
      : new Worker(new URL("./bareWorker.ts", import.meta.url), { type: "module" });
  return workers[side];
}

/** The next answers of a worker that pass `want`, bitmaps closed. */
function next(side: Side, want: (answer: GeometryRenderAnswer) => boolean): Promise<GeometryRenderAnswer> {
  return new Promise((resolve) => {
    const target = worker(side);
    const listen = (event: MessageEvent<GeometryRenderAnswer>) => {
      if (!want(event.data)) return;
      target.removeEventListener("message", listen);
      resolve(event.data);
    };
    target.addEventListener("message", listen);
  });
}

// A 1600 × 1000 view of the whole drawing, and one zoomed 20 times about its centre.
const VIEW_W = 1600;
const VIEW_H = 1000;
function region(name: RegionName): RenderRegion {
  const fit = Math.min(VIEW_W / WIDTH, VIEW_H / HEIGHT);
  const scale = name === "fitted" ? fit : fit * 20;
  const w = VIEW_W / scale;
  const h = VIEW_H / scale;
  return regionAround(null, { minX: WIDTH / 2 - w / 2, minY: HEIGHT / 2 - h / 2, maxX: WIDTH / 2 + w / 2, maxY: HEIGHT / 2 + h / 2 }, scale)!;
}

function post(side: Side, name: RegionName): number {
  const r = region(name);
  const size = bitmapSize(r, 1);
  nextId += 1;
  worker(side).postMessage({
    type: "render",
    requestId: nextId,
    generation: nextId,
    minX: r.minX,
    minY: r.minY,
    maxX: r.maxX,
    maxY: r.maxY,
    scale: r.scale,
    canvasWidthPx: size.width,
    canvasHeightPx: size.height,
    layers: LAYERS,
    colorByLayer: true,
    defaultStrokeColor: "#e2e8f0",
  });
  return nextId;
}

const closeBitmap = (answer: GeometryRenderAnswer) => {
  if (answer.type === "rendered") answer.imageBitmap.close();
};
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const bench: RenderBench = {
  async prepare(count) {
    packed = packEntities(generate(count));
    return packed.count;
  },
  async init(side) {
    const ready = next(side, (answer) => answer.type === "ready");
    const started = performance.now();
    // Copied, not transferred: every run sends the same arrays.
    worker(side).postMessage({ type: "init", entities: packed, nativeWidth: WIDTH, nativeHeight: HEIGHT });
    await ready;
    return performance.now() - started;
  },
  async render(side, name) {
    const started = performance.now();
    const id = post(side, name);
    const answer = await next(side, (a) => "requestId" in a && a.requestId === id);
    const ms = performance.now() - started;
    closeBitmap(answer);
    return { ms, entityCount: answer.type === "rendered" && "entityCount" in answer ? answer.entityCount : null };
  },
  async superseded(afterMs) {
    const first = post("ours", "fitted");
    const cancelled = next("ours", (a) => "requestId" in a && a.requestId === first);
    await sleep(afterMs);
    const started = performance.now();
    const second = post("ours", "fitted");
    const done = next("ours", (a) => "requestId" in a && a.requestId === second);
    const answer = await cancelled;
    const pageMs = performance.now() - started;
    closeBitmap(answer);
    closeBitmap(await done);
    if (answer.type !== "cancelled") return { latencyMs: Number.NaN, stage: answer.type, pageMs };
    return { latencyMs: answer.cancellationLatencyMs, stage: answer.stage, pageMs };
  },
  async hitMidRender(afterMs) {
    const id = post("ours", "fitted");
    const done = next("ours", (a) => "requestId" in a && a.requestId === id);
    await sleep(afterMs);
    const hit = next("ours", (a) => a.type === "hitTestResult");
    const started = performance.now();
    worker("ours").postMessage({ type: "hitTest", requestId: id, x: WIDTH * Math.random(), y: HEIGHT * Math.random(), tolerance: 50, visibleLayers: LAYERS.map((layer) => layer.name) });
    await hit;
    const ms = performance.now() - started;
    closeBitmap(await done);
    return ms;
  },
  async hitIdle() {
    const hit = next("ours", (a) => a.type === "hitTestResult");
    const started = performance.now();
    worker("ours").postMessage({ type: "hitTest", requestId: -1, x: WIDTH * Math.random(), y: HEIGHT * Math.random(), tolerance: 50, visibleLayers: LAYERS.map((layer) => layer.name) });
    await hit;
    return performance.now() - started;
  },
};

export function App() {
  useEffect(() => {
    window.__renderBench = bench;
  }, []);
  return <p data-testid="render-bench">render bench</p>;
}
