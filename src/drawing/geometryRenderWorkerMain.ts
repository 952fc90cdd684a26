// The geometry render worker's main module: it holds one drawing's entities and their grid, draws
// padded regions of it into bitmaps (one request at a time, at most one waiting, the newest) and
// answers hit tests and area selections between slices. A render checks at each stage whether a
// newer one arrived and stops there; it yields through a message channel once 6 ms have passed
// (between grid cells while querying, between slices while grouping, every 200 entities while
// drawing), so newer messages get in however large the drawing.
import { addToColourGroups, beginColourGrouping, finishColourGroups, strokeSelection, traceEntity, DARK_STROKE_COLOR, type GroupRules, type StrokeContext } from "./drawEntities";
import { entityLayerName } from "./drawingRecord";
import { buildEntityGrid, forEachEntryInRect, pickEntityInGrid, selectEntityIndicesInGrid, type EntityGrid } from "./entityGrid";
import { isPackedEntities, unpackEntities } from "./entityPacking";
import type { CancelStage, GeometryRenderAnswer, GeometryRenderRequest } from "./geometryRenderMessages";
import type { VectorEntity } from "./types";

export const YIELD_EVERY = 200;
export const YIELD_AFTER_MS = 6;
/** Entities grouped between two looks at the clock. */
const GROUP_SLICE = 4096;

export interface RenderSurface {
  context: StrokeContext;
  /** The drawing as a bitmap, handed over without copying. */
  toBitmap(): ImageBitmap;
}

export interface RenderWorkerHost {
  post(answer: GeometryRenderAnswer, transfer?: Transferable[]): void;
  createSurface(width: number, height: number): RenderSurface;
  now(): number;
  /** One round trip through the worker's event loop, so that messages sent meanwhile are received. */
  yieldToEvents(): Promise<void>;
}

type RenderRequest = Extract<GeometryRenderRequest, { type: "render" }>;

const round2 = (ms: number) => Math.round(ms * 100) / 100;
const round4 = (value: number) => Math.round(value * 10000) / 10000;

export function createRenderWorkerState(host: RenderWorkerHost) {
  let entities: VectorEntity[] = [];
  let grid: EntityGrid | null = null;
  let deleted: Uint8Array = new Uint8Array(0);
  let selected: Uint8Array = new Uint8Array(0);
  let latestId = -1;
  let latestAt = 0;
  let pending: RenderRequest | null = null;
  let busy = false;
  /** A render's working buffers, made with the grid (renders run one at a time). */
  let renderBuffers = { queried: new Int32Array(0), slots: new Int32Array(0), order: new Int32Array(0) };
  // What stroking costs per entity, learnt from the strokes made (kept between renders), so a
  // slice ends before its stroke would carry it past the yield time.
  let strokeMsPerEntity = 0;
  const learnStrokeCost = (ms: number, entities: number) => {
    if (entities < YIELD_EVERY) return;
    const sample = ms / entities;
    strokeMsPerEntity = strokeMsPerEntity === 0 ? sample : strokeMsPerEntity * 0.7 + sample * 0.3;
  };

  const flags = (indices: unknown): Uint8Array => {
    const set = new Uint8Array(entities.length);
    if (Array.isArray(indices)) {
      for (const index of indices) if (Number.isInteger(index) && index >= 0 && index < set.length) set[index as number] = 1;
    }
    return set;
  };

  async function render(request: RenderRequest, pendingLatestAgeMs: number): Promise<void> {
    const started = host.now();
    const stale = () => request.requestId !== latestId;
    const cancel = (stage: CancelStage, drawn: number | null = null, total: number | null = null) =>
      host.post({
        type: "cancelled",
        requestId: request.requestId,
        stage,
        drawn,
        total,
        wastedMs: round2(host.now() - started),
        cancellationLatencyMs: round2(host.now() - latestAt),
      });
    // What this render reads, as it was when it began: an `init` or a new mask during a yield
    // replaces these (never changes them), and the newer render that follows supersedes this one.
    const list = entities;
    const listGrid = grid;
    const deletedNow = deleted;
    const selectedNow = selected;
    const buffers = renderBuffers;
    let sliceStart = host.now();
    const sliceOver = () => host.now() - sliceStart >= YIELD_AFTER_MS;
    /** Gives way to newer messages; true when this render is then stale. */
    const giveWay = async () => {
      await host.yieldToEvents();
      sliceStart = host.now();
      return stale();
    };

    const region = { minX: request.minX, minY: request.minY, maxX: request.maxX, maxY: request.maxY };
    // The grid's entry count bounds what a query finds: the buffers made on `init` hold it.
    const queried = buffers.queried;
    let found = 0;
    const push = (index: number) => {
      queried[found++] = index;
    };
    if (listGrid) {
      let next = forEachEntryInRect(listGrid, region, push, 0, sliceOver);
      while (next >= 0) {
        if (await giveWay()) return cancel("after-query");
        next = forEachEntryInRect(listGrid, region, push, next, sliceOver);
      }
    }
    const queryDone = host.now();
    if (stale()) return cancel("after-query");

    const width = Math.max(1, request.canvasWidthPx);
    const height = Math.max(1, request.canvasHeightPx);
    const surface = host.createSurface(width, height);
    const context = surface.context;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    const cleared = host.now();

    // Each layer's look, found once per layer value rather than once per entity.
    const layers = new Map(request.layers.map((layer) => [layer.name, layer]));
    const fallback = request.defaultStrokeColor || DARK_STROKE_COLOR;
    const looks = new Map<string | undefined, { visible: boolean; colour: string }>();
    const lookOf = (layerName: string | undefined) => {
      let look = looks.get(layerName);
      if (!look) {
        const layer = layers.get(entityLayerName(layerName));
        look = { visible: layer?.visible !== false, colour: request.colorByLayer ? layer?.color || fallback : fallback };
        looks.set(layerName, look);
      }
      return look;
    };
    const rules: GroupRules = {
      isVisible: (entity, index) => deletedNow[index] !== 1 && lookOf(entity.layer).visible,
      colorOf: (entity) => lookOf(entity.layer).colour,
      isSelected: (_entity, index) => selectedNow[index] === 1,
    };
    const grouping = beginColourGrouping(found, buffers);
    sliceStart = host.now();
    for (let from = 0; from < found; from += GROUP_SLICE) {
      addToColourGroups(grouping, list, queried, from, Math.min(found, from + GROUP_SLICE), rules);
      if (from + GROUP_SLICE < found && sliceOver() && (await giveWay())) return cancel("after-group");
    }
    const { colours, starts, order, selected: chosen } = finishColourGroups(grouping, queried, found);
    const grouped = host.now();
    if (stale()) return cancel("after-group");

    const sx = width / Math.max(1, region.maxX - region.minX);
    const sy = height / Math.max(1, region.maxY - region.minY);
    context.setTransform(sx, 0, 0, sy, -region.minX * sx, -region.minY * sy);
    const lineWidth = 1 / Math.max(sx, sy);
    const total = starts[colours.length]!;
    let drawn = 0;
    let inPath = 0;
    const stroke = () => {
      const before = host.now();
      context.stroke();
      learnStrokeCost(host.now() - before, inPath);
      inPath = 0;
    };
    sliceStart = host.now();
    for (let slot = 0; slot < colours.length; slot += 1) {
      const colour = colours[slot]!;
      context.strokeStyle = colour;
      context.lineWidth = lineWidth;
      context.beginPath();
      for (let at = starts[slot]!; at < starts[slot + 1]!; at += 1) {
        traceEntity(context, list[order[at]!]!);
        drawn += 1;
        inPath += 1;
        // The stroke that ends a slice counts in it: what is traced is cheap, what is stroked is not.
        if (drawn % YIELD_EVERY === 0 && host.now() - sliceStart + inPath * strokeMsPerEntity >= YIELD_AFTER_MS) {
          stroke();
          if (await giveWay()) return cancel("mid-draw", drawn, total);
          context.strokeStyle = colour;
          context.lineWidth = lineWidth;
          context.beginPath();
        }
      }
      stroke();
    }
    strokeSelection(context, list, chosen, lineWidth);
    const drawnAt = host.now();
    if (stale()) return cancel("after-draw");

    const imageBitmap = surface.toBitmap();
    host.post(
      {
        type: "rendered",
        requestId: request.requestId,
        generation: request.generation,
        imageBitmap,
        entityCount: found,
        region,
        scale: request.scale,
        canvasWidthPx: width,
        canvasHeightPx: height,
        timings: {
          queryMs: round2(queryDone - started),
          groupingMs: round2(grouped - cleared),
          drawCallsMs: round2(drawnAt - grouped),
          clearMs: round2(cleared - queryDone),
          totalMs: round2(drawnAt - started),
        },
        pendingLatestAgeMs,
      },
      [imageBitmap],
    );
  }

  async function loop(): Promise<void> {
    while (pending) {
      const request = pending;
      pending = null;
      busy = true;
      try {
        await render(request, round2(host.now() - latestAt));
      } finally {
        busy = false;
      }
    }
  }

  function onMessage(message: unknown): Promise<void> | void {
    const request = message as GeometryRenderRequest | null;
    switch (request?.type) {
      case "init": {
        // The old list and grid go first: building beside them would hold two drawings at once.
        entities = [];
        grid = null;
        renderBuffers = { queried: new Int32Array(0), slots: new Int32Array(0), order: new Int32Array(0) };
        entities = isPackedEntities(request.entities) ? unpackEntities(request.entities) : Array.isArray(request.entities) ? request.entities : [];
        grid = entities.length > 0 ? buildEntityGrid(entities, request.nativeWidth, request.nativeHeight) : null;
        const entries = grid ? grid.indices.length : 0;
        renderBuffers = { queried: new Int32Array(entries), slots: new Int32Array(entries), order: new Int32Array(entries) };
        deleted = new Uint8Array(entities.length);
        // The selection's indices are kept, within the new list.
        const kept = selected;
        selected = new Uint8Array(entities.length);
        selected.set(kept.subarray(0, Math.min(kept.length, entities.length)));
        host.post({ type: "ready" });
        return;
      }
      case "setDeletedMask":
        deleted = flags(request.deletedIndices);
        return;
      case "setSelection":
        selected = flags(request.selectedIndices);
        return;
      case "render":
        latestId = request.requestId;
        latestAt = host.now();
        pending = request;
        if (!busy) return loop();
        return;
      case "hitTest": {
        if (!grid) return host.post({ type: "hitTestResult", requestId: request.requestId, hit: false });
        const pick = pickEntityInGrid(grid, request.x, request.y, request.tolerance, new Set(request.visibleLayers), (index) => deleted[index] !== 1);
        if (!pick) return host.post({ type: "hitTestResult", requestId: request.requestId, hit: false });
        return host.post({ type: "hitTestResult", requestId: request.requestId, hit: true, layer: pick.layer, entityKind: pick.entityKind, distance: round4(pick.distance), entityIndex: pick.index });
      }
      case "areaSelect": {
        const found = grid ? Array.from(selectEntityIndicesInGrid(grid, request.boundsNative, request.mode, new Set(request.visibleLayers))).filter((index) => deleted[index] !== 1) : [];
        return host.post({ type: "areaSelectResult", requestId: request.requestId, entityIndices: found, mode: request.mode });
      }
      default:
        return;
    }
  }

  return { onMessage };
}

function messageChannelYield(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const scope = globalThis as unknown as { postMessage(message: unknown, transfer?: Transferable[]): void };

const worker = createRenderWorkerState({
  post: (answer, transfer) => scope.postMessage(answer, transfer ?? []),
  createSurface(width, height) {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no 2d offscreen canvas");
    return { context, toBitmap: () => canvas.transferToImageBitmap() };
  },
  now: () => performance.now(),
  yieldToEvents: messageChannelYield,
});

/** Called by the worker's entry for every message, in the order they came. */
export function handleMessage(event: MessageEvent): void {
  void worker.onMessage(event.data);
}
