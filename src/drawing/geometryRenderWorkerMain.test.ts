import { describe, expect, it } from "vitest";
import type { StrokeContext } from "./drawEntities";
import { packEntities } from "./entityPacking";
import type { GeometryRenderAnswer, GeometryRenderRequest } from "./geometryRenderMessages";
import { createRenderWorkerState } from "./geometryRenderWorkerMain";
import type { VectorEntity } from "./types";

/**
 * A worker with a clock that moves 10 ms per reading (so a render yields at every chance: each grid
 * cell, each grouping slice, every 200 entities drawn) and surfaces that write down their strokes.
 * `onYield` is told the count of yields so far.
 */
function worker(onYield?: (count: number) => void) {
  let yields = 0;
  const posted: GeometryRenderAnswer[] = [];
  const surfaces: { strokes: string[]; moves: string[] }[] = [];
  let clock = 0;
  const state = createRenderWorkerState({
    post: (answer) => posted.push(answer),
    createSurface() {
      const record = { strokes: [] as string[], moves: [] as string[] };
      surfaces.push(record);
      const context: StrokeContext = {
        strokeStyle: "",
        lineWidth: 1,
        setTransform: () => undefined,
        clearRect: () => undefined,
        beginPath: () => undefined,
        moveTo: (x, y) => record.moves.push(`${x},${y}`),
        lineTo: () => undefined,
        arc: () => undefined,
        closePath: () => undefined,
        stroke: () => record.strokes.push(`${String(context.strokeStyle)} ${context.lineWidth}`),
      };
      return { context, toBitmap: () => ({ close: () => undefined }) as unknown as ImageBitmap };
    },
    now: () => (clock += 10),
    yieldToEvents: () => {
      onYield?.((yields += 1));
      return Promise.resolve();
    },
  });
  /** Hands a message over; `run` waits for a render it starts. */
  const send = (message: GeometryRenderRequest) => void state.onMessage(message);
  const run = (message: GeometryRenderRequest) => Promise.resolve(state.onMessage(message));
  return { send, run, posted, surfaces };
}

const hline = (y: number, layer = "MURI"): VectorEntity => ({ kind: "line", x1: 0, y1: y, x2: 100, y2: y, layer });
const render = (requestId: number, extra: Partial<Extract<GeometryRenderRequest, { type: "render" }>> = {}): GeometryRenderRequest => ({
  type: "render",
  requestId,
  generation: requestId,
  minX: 0,
  minY: 0,
  maxX: 100,
  maxY: 100,
  scale: 1,
  canvasWidthPx: 100,
  canvasHeightPx: 100,
  layers: [
    { name: "MURI", visible: true, color: "#f00" },
    { name: "ARREDI", visible: true, color: "#0f0" },
    { name: "NASCOSTO", visible: false, color: "#00f" },
  ],
  colorByLayer: true,
  defaultStrokeColor: "#e2e8f0",
  ...extra,
});
const kinds = (posted: GeometryRenderAnswer[]) => posted.map((answer) => ("requestId" in answer ? `${answer.type} ${answer.requestId}` : answer.type));

describe("the geometry render worker", () => {
  // 5,000 lines across the whole drawing: the query yields after each of its 4,096 cells but the
  // last, grouping once after its first 4,096 entries, drawing every 200 entities.
  it.each([
    ["while querying", 1, { stage: "after-query", drawn: null, total: null }],
    ["while grouping", 4096, { stage: "after-group", drawn: null, total: null }],
    ["while drawing", 4097, { stage: "mid-draw", drawn: 200, total: 5000 }],
  ])("cancels a render at its next checkpoint when a newer one arrives %s, and answers the newer", async (_when, atYield, cancelled) => {
    let send: (message: GeometryRenderRequest) => void = () => undefined;
    const w = worker((count) => count === atYield && send(render(2)));
    send = w.send;
    send({ type: "init", entities: packEntities(Array.from({ length: 5000 }, (_, i) => hline(i / 50))), nativeWidth: 100, nativeHeight: 100 });
    await w.run(render(1));
    expect(kinds(w.posted)).toEqual(["ready", "cancelled 1", "rendered 2"]);
    expect(w.posted[1]).toMatchObject(cancelled);
    expect(w.posted[2]).toMatchObject({ generation: 2, entityCount: 5000, region: { minX: 0, minY: 0, maxX: 100, maxY: 100 } });
  });

  it("answers a hit test sent while a render queries, and draws the entities it began with after a new init", async () => {
    let send: (message: GeometryRenderRequest) => void = () => undefined;
    const w = worker((count) => {
      if (count !== 1) return;
      send({ type: "hitTest", requestId: 7, x: 50, y: 10.5, tolerance: 1, visibleLayers: ["MURI"] });
      send({ type: "init", entities: [hline(90, "ARREDI")], nativeWidth: 100, nativeHeight: 100 });
    });
    send = w.send;
    send({ type: "init", entities: [hline(10), hline(20)], nativeWidth: 100, nativeHeight: 100 });
    await w.run(render(1));
    expect(kinds(w.posted)).toEqual(["ready", "hitTestResult 7", "ready", "rendered 1"]);
    expect(w.surfaces[0]!.moves).toEqual(["0,10", "0,20"]);
  });

  it("strokes once per colour, leaves out hidden layers, and neither draws nor hits deleted entities", async () => {
    const { send, run, posted, surfaces } = worker();
    send({ type: "init", entities: [hline(10), hline(20), hline(30, "ARREDI"), hline(40, "NASCOSTO"), { kind: "text", x: 1, y: 1, value: "t", height: 1, rotation: 0 }], nativeWidth: 100, nativeHeight: 100 });
    send({ type: "setDeletedMask", deletedIndices: [1, 99] });
    send({ type: "setSelection", selectedIndices: [2] });
    await run(render(1));
    expect(surfaces[0]!.strokes).toEqual(["#f00 1", "#0f0 1", "#fbbf24 2"]);
    expect(surfaces[0]!.moves).toEqual(["0,10", "0,30", "0,30"]);

    send({ type: "hitTest", requestId: 5, x: 50, y: 20.5, tolerance: 1, visibleLayers: ["MURI", "ARREDI"] });
    send({ type: "hitTest", requestId: 6, x: 50, y: 10.5, tolerance: 1, visibleLayers: ["MURI", "ARREDI"] });
    send({ type: "areaSelect", requestId: 7, boundsNative: { minX: -1, minY: 5, maxX: 101, maxY: 35 }, mode: "window", visibleLayers: ["MURI", "ARREDI"] });
    send({ type: "areaSelect", requestId: 8, boundsNative: { minX: 50, minY: 5, maxX: 60, maxY: 45 }, mode: "crossing", visibleLayers: ["MURI", "ARREDI", "NASCOSTO"] });
    expect(posted.slice(-4)).toEqual([
      { type: "hitTestResult", requestId: 5, hit: false },
      { type: "hitTestResult", requestId: 6, hit: true, layer: "MURI", entityKind: "line", distance: 0.5, entityIndex: 0 },
      { type: "areaSelectResult", requestId: 7, entityIndices: [0, 2], mode: "window" },
      { type: "areaSelectResult", requestId: 8, entityIndices: [0, 2, 3], mode: "crossing" },
    ]);

    // New entities clear the deleted set: the page sends it again after `ready`.
    send({ type: "init", entities: [hline(10), hline(20)], nativeWidth: 100, nativeHeight: 100 });
    send({ type: "hitTest", requestId: 9, x: 50, y: 20.5, tolerance: 1, visibleLayers: ["MURI"] });
    expect(posted.at(-1)).toMatchObject({ requestId: 9, hit: true, entityIndex: 1 });
  });

  it("answers with nothing before it has entities and ignores unknown messages", async () => {
    const { send, run, posted } = worker();
    send({ type: "hitTest", requestId: 1, x: 0, y: 0, tolerance: 1, visibleLayers: [] });
    send({ type: "areaSelect", requestId: 2, boundsNative: { minX: 0, minY: 0, maxX: 1, maxY: 1 }, mode: "window", visibleLayers: [] });
    send({ type: "mystery" } as unknown as GeometryRenderRequest);
    await run(render(3));
    expect(kinds(posted)).toEqual(["hitTestResult 1", "areaSelectResult 2", "rendered 3"]);
    expect(posted[2]).toMatchObject({ entityCount: 0 });
  });
});
