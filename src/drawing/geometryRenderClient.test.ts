import { afterEach, describe, expect, it } from "vitest";
import { setTextMeasuringContext } from "./entityGrid";
import type { GeometryRenderAnswer, GeometryRenderRequest } from "./geometryRenderMessages";
import { GeometryRenderClient, type BitmapCanvas, type BitmapContext, type GeometryClientInput, type RenderWorkerPort } from "./geometryRenderClient";
import type { Bounds, VectorEntity } from "./types";

/** A 2D context that writes down what is done to it. */
function recordingCanvas() {
  const calls: string[] = [];
  const context: BitmapContext = {
    strokeStyle: "",
    lineWidth: 1,
    setTransform: () => undefined,
    clearRect: () => calls.push("clear"),
    beginPath: () => undefined,
    moveTo: (x, y) => calls.push(`move ${x},${y}`),
    lineTo: () => undefined,
    arc: () => undefined,
    closePath: () => undefined,
    stroke: () => calls.push(`stroke ${String(context.strokeStyle)}`),
    drawImage: (image) => calls.push(`image ${(image as unknown as { id: number }).id}`),
  };
  const canvas: BitmapCanvas = { width: 0, height: 0, getContext: () => context };
  return { canvas, calls };
}

function fakeWorker() {
  const posted: GeometryRenderRequest[] = [];
  const listeners: { message?: (event: { data: GeometryRenderAnswer }) => void; error?: (event: { message?: string }) => void } = {};
  let terminated = false;
  const port = {
    postMessage: (message: GeometryRenderRequest) => posted.push(message),
    addEventListener: (type: "message" | "error", listener: never) => (listeners[type] = listener),
    removeEventListener: (type: "message" | "error") => delete listeners[type],
    terminate: () => (terminated = true),
  } as unknown as RenderWorkerPort;
  return {
    port,
    posted,
    answer: (data: GeometryRenderAnswer) => listeners.message?.({ data }),
    fail: (message?: string) => listeners.error?.({ message }),
    get terminated() {
      return terminated;
    },
  };
}

/** A client over a fake worker (or none), timers run by hand, and the callbacks written down. */
function setup(options: { worker?: boolean; ratio?: number } = {}) {
  const worker = options.worker === false ? null : fakeWorker();
  const timers = new Map<number, { at: number; run: () => void }>();
  let clock = 0;
  let nextTimer = 0;
  const events: string[] = [];
  const { canvas, calls } = recordingCanvas();
  const client = new GeometryRenderClient(
    {
      createWorker: () => worker?.port ?? null,
      devicePixelRatio: () => options.ratio ?? 1,
      setTimeout: (run, ms) => {
        nextTimer += 1;
        timers.set(nextTimer, { at: clock + ms, run });
        return nextTimer;
      },
      clearTimeout: (timer) => timers.delete(timer as number),
    },
    {
      onEntityClick: (index, { shiftKey }) => events.push(`click ${index}${shiftKey ? " shift" : ""}`),
      onAreaSelect: (indices, { shiftKey }) => events.push(`area ${indices.join(",")}${shiftKey ? " shift" : ""}`),
      onChange: () => undefined,
    },
  );
  client.setCanvas(canvas);
  const advance = (ms: number) => {
    clock += ms;
    for (const [id, timer] of [...timers].sort((a, b) => a[1].at - b[1].at)) {
      if (timer.at > clock) continue;
      timers.delete(id);
      timer.run();
    }
  };
  return { client, worker, canvas, calls, events, advance };
}

const line = (x1: number, y1: number, x2: number, y2: number, layer = "MURI"): VectorEntity => ({ kind: "line", x1, y1, x2, y2, layer });
const ENTITIES: VectorEntity[] = [
  line(0, 100, 1000, 100),
  line(0, 300, 1000, 300, "ARREDI"),
  { kind: "text", x: 10, y: 100, value: "Sala", height: 20, rotation: 0, layer: "MURI" },
  line(0, 500, 1000, 500),
];

function input(extra: Partial<GeometryClientInput> = {}): GeometryClientInput {
  return {
    drawingId: "d1",
    drawingName: "Piano terra",
    entities: ENTITIES,
    nativeWidth: 1000,
    nativeHeight: 1000,
    layers: [
      { name: "MURI", visible: true, color: "#f00" },
      { name: "ARREDI", visible: true, color: "#0f0" },
    ],
    colorByLayer: true,
    defaultStrokeColor: "#0f172a",
    deleted: new Set(),
    selected: new Set(),
    geometryLoading: false,
    geometryUnavailable: false,
    ...extra,
  };
}

const VIEW: Bounds = { minX: 0, minY: 0, maxX: 800, maxY: 600 };
const types = (posted: GeometryRenderRequest[]) => posted.map((message) => message.type);
const renders = (posted: GeometryRenderRequest[]) => posted.filter((message): message is Extract<GeometryRenderRequest, { type: "render" }> => message.type === "render");
const bitmap = (id: number) => {
  const closed = { id, closed: false, close: () => (closed.closed = true) };
  return closed;
};
const rendered = (request: Extract<GeometryRenderRequest, { type: "render" }>, image: ReturnType<typeof bitmap>): GeometryRenderAnswer => ({
  type: "rendered",
  requestId: request.requestId,
  generation: request.generation,
  imageBitmap: image as unknown as ImageBitmap,
  entityCount: 3,
  region: { minX: request.minX, minY: request.minY, maxX: request.maxX, maxY: request.maxY },
  scale: request.scale,
  canvasWidthPx: request.canvasWidthPx,
  canvasHeightPx: request.canvasHeightPx,
  timings: { queryMs: 0, groupingMs: 0, drawCallsMs: 0, clearMs: 0, totalMs: 0 },
  pendingLatestAgeMs: 0,
});

afterEach(() => setTextMeasuringContext(null));

describe("the render client with a worker", () => {
  it("sends the deleted mask and the selection again after every ready, before the render", () => {
    const { client, worker } = setup();
    client.update(input({ deleted: new Set([3]) }));
    client.setView(VIEW, 1);
    expect(types(worker!.posted)).toEqual(["init"]);
    worker!.answer({ type: "ready" });
    expect(types(worker!.posted)).toEqual(["init", "setDeletedMask", "setSelection", "render"]);

    // New entities: the worker forgets its deleted set, so it hears it again once ready.
    const next = [...ENTITIES];
    worker!.posted.length = 0;
    client.update(input({ entities: next, deleted: new Set([3]), selected: new Set([1]) }));
    expect(types(worker!.posted)).toEqual(["init"]);
    worker!.answer({ type: "ready" });
    expect(worker!.posted.slice(1)).toMatchObject([
      { type: "setDeletedMask", deletedIndices: [3] },
      { type: "setSelection", selectedIndices: [1] },
      { type: "render" },
    ]);

    // Once ready, a change posts only itself, then a render.
    worker!.posted.length = 0;
    client.update(input({ entities: next, deleted: new Set(), selected: new Set([1]) }));
    expect(worker!.posted).toMatchObject([{ type: "setDeletedMask", deletedIndices: [] }, { type: "render" }]);
  });

  it("keeps the region for small zooms, renews it after the 150 ms wait, and sizes the bitmap", () => {
    const { client, worker, advance } = setup({ ratio: 2 });
    client.update(input());
    worker!.answer({ type: "ready" });
    client.setView({ minX: 0, minY: 0, maxX: 8000, maxY: 4000 }, 1);
    // The first region is immediate: 10,000 × 5,000 units at ratio 2, held to 8,192 pixels.
    expect(renders(worker!.posted)).toMatchObject([{ minX: -2000, maxX: 10000, canvasWidthPx: 8192, canvasHeightPx: 4096 }]);

    client.setView({ minX: 666, minY: 333, maxX: 7333, maxY: 3666 }, 1.2);
    advance(500);
    expect(renders(worker!.posted)).toHaveLength(1);

    client.setView({ minX: 923, minY: 461, maxX: 7076, maxY: 3538 }, 1.3);
    advance(100);
    client.setView({ minX: 923, minY: 461, maxX: 7076, maxY: 3538 }, 1.3);
    advance(100);
    expect(renders(worker!.posted)).toHaveLength(1);
    advance(50);
    expect(renders(worker!.posted)).toMatchObject([{ scale: 1 }, { scale: 1.3 }]);
  });

  it("draws only the latest request's bitmap and closes the others", () => {
    const { client, worker, canvas, calls } = setup();
    client.update(input());
    worker!.answer({ type: "ready" });
    client.setView(VIEW, 1);
    client.update(input({ selected: new Set([0]) }));
    const [first, second] = renders(worker!.posted);
    const late = bitmap(1);
    const current = bitmap(2);
    worker!.answer(rendered(second!, current));
    worker!.answer(rendered(first!, late));
    expect(calls.filter((call) => call.startsWith("image"))).toEqual(["image 2"]);
    expect([late.closed, current.closed]).toEqual([true, true]);
    expect([canvas.width, canvas.height]).toEqual([second!.canvasWidthPx, second!.canvasHeightPx]);
    expect(client.displayed).toEqual({ region: { minX: -200, minY: -150, maxX: 1000, maxY: 750 }, scale: 1 });
  });

  it("picks texts first, asks the worker otherwise, and uses only the latest answers", () => {
    // Text boxes 10 units per character wide, whatever the font.
    setTextMeasuringContext({ font: "", measureText: (text) => ({ width: text.length * 50, fontBoundingBoxAscent: 80, fontBoundingBoxDescent: 20 }) });
    const { client, worker, events } = setup();
    client.update(input());
    client.pick({ x: 500, y: 102 }, 1, false);
    client.selectArea({ minX: 0, minY: 0, maxX: 100, maxY: 120 }, "window", false);
    expect(events).toEqual(["click null", "area 2"]);
    expect(types(worker!.posted)).toEqual(["init"]);

    worker!.answer({ type: "ready" });
    client.pick({ x: 15, y: 95 }, 1, true);
    expect(events.at(-1)).toBe("click 2 shift");
    client.pick({ x: 500, y: 104 }, 2, false);
    client.pick({ x: 500, y: 296 }, 2, true);
    const hits = worker!.posted.filter((message) => message.type === "hitTest");
    expect(hits).toMatchObject([{ tolerance: 3.5, visibleLayers: ["MURI", "ARREDI"] }, {}]);
    worker!.answer({ type: "hitTestResult", requestId: hits[0]!.requestId, hit: true, layer: "MURI", entityKind: "line", distance: 4, entityIndex: 0 });
    worker!.answer({ type: "hitTestResult", requestId: hits[1]!.requestId, hit: true, layer: "ARREDI", entityKind: "line", distance: 4, entityIndex: 1 });
    expect(events.slice(3)).toEqual(["click 1 shift"]);

    client.selectArea({ minX: 0, minY: 0, maxX: 1000, maxY: 320 }, "crossing", true);
    const area = worker!.posted.at(-1) as Extract<GeometryRenderRequest, { type: "areaSelect" }>;
    expect(area).toMatchObject({ mode: "crossing", boundsNative: { maxY: 320 } });
    worker!.answer({ type: "areaSelectResult", requestId: area.requestId - 1, entityIndices: [3], mode: "crossing" });
    worker!.answer({ type: "areaSelectResult", requestId: area.requestId, entityIndices: [0, 1], mode: "crossing" });
    expect(events.slice(4)).toEqual(["area 0,1,2 shift"]);
  });

  it("asks the worker nothing once the drawing shows no entities", () => {
    const { client, worker, events } = setup();
    client.update(input());
    worker!.answer({ type: "ready" });
    client.setView(VIEW, 1);
    worker!.posted.length = 0;
    client.update(input({ entities: [] }));
    client.pick({ x: 500, y: 100 }, 1, false);
    client.selectArea({ minX: 0, minY: 0, maxX: 1000, maxY: 1000 }, "crossing", false);
    expect(worker!.posted).toEqual([]);
    expect(events).toEqual(["click null", "area "]);
  });

  it("ends the worker when disposed", () => {
    const { client, worker } = setup();
    client.update(input());
    client.dispose();
    worker!.answer({ type: "ready" });
    client.setView(VIEW, 1);
    expect(worker!.terminated).toBe(true);
    expect(types(worker!.posted)).toEqual(["init"]);
  });
});

describe("the render client on the page", () => {
  it("draws one stroke per colour, leaving out deleted entities, which are not hit either", () => {
    const { client, worker, calls, events, canvas } = setup({ worker: false });
    expect(worker).toBeNull();
    client.update(input({ deleted: new Set([3]) }));
    client.setView(VIEW, 1);
    expect(calls.filter((call) => call.startsWith("stroke"))).toEqual(["stroke #f00", "stroke #0f0"]);
    expect(calls).not.toContain("move 0,500");
    expect([canvas.width, canvas.height]).toEqual([1200, 900]);
    client.pick({ x: 500, y: 505 }, 1, false);
    client.pick({ x: 500, y: 305 }, 1, false);
    client.pick({ x: 500, y: 308 }, 1, false);
    client.selectArea({ minX: -10, minY: 250, maxX: 1010, maxY: 600 }, "window", false);
    expect(events).toEqual(["click null", "click 1", "click null", "area 1"]);
  });
});

describe("waiting for the geometry before printing", () => {
  it.each([
    ["no entities", input({ entities: [] })],
    ["a geometry file that cannot be had", input({ entities: [], geometryLoading: true, geometryUnavailable: true })],
  ])("resolves at once with %s", async (_name, state) => {
    const { client } = setup();
    client.update(state);
    await expect(client.waitForPrintReady()).resolves.toBeUndefined();
  });

  it("resolves an open wait when the geometry file turns out to be empty or unavailable", async () => {
    for (const end of [{ geometryLoading: false }, { geometryLoading: false, geometryUnavailable: true }]) {
      const { client } = setup();
      client.update(input({ entities: [], geometryLoading: true }));
      const wait = client.waitForPrintReady();
      client.update(input({ entities: [], ...end }));
      await expect(wait).resolves.toBeUndefined();
    }
  });

  it("resolves once the latest render is drawn, and times out naming the drawing and the generation", async () => {
    const { client, worker, advance } = setup();
    client.update(input());
    const early = client.waitForPrintReady();
    worker!.answer({ type: "ready" });
    client.setView(VIEW, 1);
    worker!.answer(rendered(renders(worker!.posted)[0]!, bitmap(1)));
    await expect(early).resolves.toBeUndefined();

    // New entities: the old bitmap does not count, the one drawn after `ready` does.
    const next = [...ENTITIES];
    client.update(input({ entities: next }));
    let settled = false;
    const fresh = client.waitForPrintReady().then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    worker!.answer({ type: "ready" });
    worker!.answer(rendered(renders(worker!.posted).at(-1)!, bitmap(2)));
    await fresh;

    client.update(input({ entities: next, selected: new Set([1]) }));
    const late = client.waitForPrintReady();
    advance(30_000);
    await expect(late).rejects.toThrow(new Error('waitForPrintReady() timed out after 30000ms waiting for drawing "Piano terra" (generation 4)'));
  });

  it("rejects open and later waits with the worker's failure", async () => {
    const { client, worker } = setup();
    client.update(input({ drawingName: "" }));
    const open = client.waitForPrintReady();
    worker!.fail("Failed to fetch dynamically imported module");
    const text = 'Elaborazione geometrica non riuscita per il disegno "d1": Failed to fetch dynamically imported module';
    await expect(open).rejects.toThrow(text);
    await expect(client.waitForPrintReady()).rejects.toThrow(text);
    worker!.fail();
    expect(client.failure!.message).toBe('Elaborazione geometrica non riuscita per il disegno "d1": errore sconosciuto');
  });
});
