// The floor-plan canvas's side of the geometry render worker, without React: it feeds the worker
// the drawing's entities, deleted mask and selection, asks for a bitmap of the padded region around
// the view, keeps only the answer to its latest request, and answers point picks and area
// selections (texts on the page first). Without a worker it draws the same way on the page.
import { languageWorkerName, translate } from "../i18n";
import { canRenderInWorker, drawEntities, DARK_STROKE_COLOR, type StrokeContext } from "./drawEntities";
import { entityLayerName } from "./drawingRecord";
import { buildEntityGrid, forEachEntryInRect, pickEntityInGrid, pickText, selectEntityIndicesInGrid, selectTextsInRect, textDistance, type EntityGrid, type SelectionMode } from "./entityGrid";
import { packEntities, packedFormOf, packedTransfer } from "./entityPacking";
import type { GeometryRenderAnswer, GeometryRenderRequest, RenderLayer } from "./geometryRenderMessages";
import { bitmapSize, regionAround, REGION_UPDATE_DELAY_MS, type RenderRegion } from "./renderRegion";
import type { Bounds, DrawingLayer, VectorEntity } from "./types";

export const HIT_TOLERANCE_PX = 7;
export const PRINT_WAIT_MS = 30_000;

/** What of a worker the client uses (a page's module worker fits). */
export interface RenderWorkerPort {
  postMessage(message: GeometryRenderRequest, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: { data: GeometryRenderAnswer }) => void): void;
  addEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  removeEventListener(type: "message", listener: (event: { data: GeometryRenderAnswer }) => void): void;
  removeEventListener(type: "error", listener: (event: { message?: string }) => void): void;
  terminate(): void;
}

export interface BitmapContext extends StrokeContext {
  drawImage(image: ImageBitmap, x: number, y: number): void;
}

/** The element the bitmap is drawn into. */
export interface BitmapCanvas {
  width: number;
  height: number;
  getContext(kind: "2d"): BitmapContext | null;
}

export interface GeometryClientHost {
  /** The worker, or null to draw on the page; asked once, when the client is made. */
  createWorker(): RenderWorkerPort | null;
  devicePixelRatio(): number | undefined;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

/** What the canvas shows now. */
export interface GeometryClientInput {
  drawingId: string;
  drawingName: string;
  entities: readonly VectorEntity[];
  nativeWidth: number;
  nativeHeight: number;
  layers: readonly DrawingLayer[];
  colorByLayer: boolean;
  defaultStrokeColor: string;
  deleted: ReadonlySet<number>;
  selected: ReadonlySet<number>;
  /** The geometry file is still being fetched or decoded. */
  geometryLoading: boolean;
  /** The geometry file could not be had: nothing will be drawn, nothing to wait for. */
  geometryUnavailable: boolean;
}

export interface GeometryClientCallbacks {
  onEntityClick(index: number | null, modifiers: { shiftKey: boolean }): void;
  onAreaSelect(indices: number[], modifiers: { shiftKey: boolean }): void;
  /** The displayed region or the failure changed (the element is placed over the displayed region). */
  onChange(): void;
}

export interface DisplayedRegion {
  region: Bounds;
  scale: number;
}

interface Waiter {
  target: number;
  resolve(): void;
  reject(error: Error): void;
}

const sameSet = (a: ReadonlySet<number>, b: ReadonlySet<number>) => {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (const value of a) if (!b.has(value)) return false;
  return true;
};

const renderLayers = (layers: readonly DrawingLayer[]): RenderLayer[] =>
  layers.map((layer) => ({ name: layer.name, visible: layer.visible !== false, color: layer.colorOverride ?? layer.color }));

const sameLayers = (a: readonly RenderLayer[], b: readonly RenderLayer[]) =>
  a.length === b.length && a.every((layer, i) => layer.name === b[i]!.name && layer.visible === b[i]!.visible && layer.color === b[i]!.color);

export class GeometryRenderClient {
  readonly inWorker: boolean;
  readonly #host: GeometryClientHost;
  readonly #callbacks: GeometryClientCallbacks;
  #worker: RenderWorkerPort | null;
  #ready = false;
  /** The worker holds the entities shown (an empty or sizeless list is never sent). */
  #fed = false;
  #initsAnswered = 0;
  #initsSent = 0;
  #canvas: BitmapCanvas | null = null;

  #input: GeometryClientInput | null = null;
  #layers: RenderLayer[] = [];
  #grid: EntityGrid | null = null;
  #gridFor: readonly VectorEntity[] | null = null;

  #renderCounter = 0;
  #latestRender = 0;
  #hitCounter = 0;
  #latestHit = 0;
  #hitShift = false;
  #areaCounter = 0;
  #latestArea = 0;
  #areaTexts: number[] = [];
  #areaShift = false;

  #generation = 0;
  #latestGeneration = 0;
  #renderedGeneration = 0;
  #viewGestures = 0;

  #region: RenderRegion | null = null;
  #displayed: DisplayedRegion | null = null;
  #pendingView: { visible: Bounds | null; scale: number } | null = null;
  #regionTimer: unknown = null;

  #waiters = new Set<Waiter>();
  #failure: Error | null = null;
  #disposed = false;

  constructor(host: GeometryClientHost, callbacks: GeometryClientCallbacks) {
    this.#host = host;
    this.#callbacks = callbacks;
    this.#worker = host.createWorker();
    this.inWorker = this.#worker !== null;
    this.#worker?.addEventListener("message", this.#onMessage);
    this.#worker?.addEventListener("error", this.#onError);
  }

  get displayed(): DisplayedRegion | null {
    return this.#displayed;
  }

  get failure(): Error | null {
    return this.#failure;
  }

  setCanvas(canvas: BitmapCanvas | null): void {
    this.#canvas = canvas;
    // A page-drawn bitmap needs its element: draw once it is there.
    if (canvas && !this.inWorker && this.#renderedGeneration < this.#generation) this.#requestRender();
  }

  /** The canvas's state; posts or draws what changed. */
  update(input: GeometryClientInput): void {
    if (this.#disposed) return;
    const before = this.#input;
    this.#input = input;
    if (before && before.drawingId !== input.drawingId) {
      this.#region = null;
      this.#displayed = null;
      this.#pendingView = null;
      if (this.#regionTimer !== null) this.#host.clearTimeout(this.#regionTimer);
      this.#regionTimer = null;
      this.#callbacks.onChange();
    }
    const layers = renderLayers(input.layers);
    const entitiesChanged = !before || before.entities !== input.entities || before.nativeWidth !== input.nativeWidth || before.nativeHeight !== input.nativeHeight;
    const deletedChanged = !before || !sameSet(before.deleted, input.deleted);
    const selectedChanged = !before || !sameSet(before.selected, input.selected);
    const lookChanged = !before || !sameLayers(this.#layers, layers) || before.colorByLayer !== input.colorByLayer || before.defaultStrokeColor !== input.defaultStrokeColor;
    this.#layers = layers;
    if (entitiesChanged && input.entities.length === 0 && this.#displayed) {
      this.#displayed = null;
      this.#callbacks.onChange();
    }

    if (entitiesChanged) this.#sendInit();
    if (this.#ready && !entitiesChanged) {
      if (deletedChanged) this.#sendMask();
      if (selectedChanged) this.#sendSelection();
    }
    if (entitiesChanged || deletedChanged || selectedChanged || lookChanged) this.#requestRender();
    // Nothing left to draw (a file that cannot be had, or one that held nothing): no wait can end otherwise.
    if (input.geometryUnavailable || (!input.geometryLoading && input.entities.length === 0)) this.#resolveAll();
    else this.#settleWaiters();
  }

  /** A view gesture (wheel step, pan or pinch move): counted for the worker's `generation`. */
  noteViewGesture(): void {
    this.#viewGestures += 1;
  }

  /** The visible rectangle in drawing units (null while the canvas is too small) and the zoom. */
  setView(visible: Bounds | null, scale: number): void {
    if (this.#disposed) return;
    if (!this.#region) {
      this.#applyView(visible, scale);
      return;
    }
    this.#pendingView = { visible, scale };
    if (this.#regionTimer !== null) this.#host.clearTimeout(this.#regionTimer);
    this.#regionTimer = this.#host.setTimeout(() => {
      this.#regionTimer = null;
      const view = this.#pendingView;
      this.#pendingView = null;
      if (view) this.#applyView(view.visible, view.scale);
    }, REGION_UPDATE_DELAY_MS);
  }

  #applyView(visible: Bounds | null, scale: number): void {
    const next = regionAround(this.#region, visible, scale);
    if (next === this.#region) return;
    this.#region = next;
    this.#requestRender();
  }

  // ---- Rendering ------------------------------------------------------------------------------

  #sendInit(): void {
    const input = this.#input!;
    this.#fed = false;
    if (!this.#worker || input.entities.length === 0 || !(input.nativeWidth > 0) || !(input.nativeHeight > 0)) return;
    this.#fed = true;
    // A remembered packed form is the store's: copied, not transferred (a transfer would empty it).
    const remembered = packedFormOf(input.entities);
    const packed = remembered ?? packEntities(input.entities);
    this.#initsSent += 1;
    this.#ready = false;
    this.#worker.postMessage({ type: "init", entities: packed, nativeWidth: input.nativeWidth, nativeHeight: input.nativeHeight }, remembered ? [] : packedTransfer(packed));
  }

  #sendMask(): void {
    this.#worker?.postMessage({ type: "setDeletedMask", deletedIndices: [...this.#input!.deleted] });
  }

  #sendSelection(): void {
    this.#worker?.postMessage({ type: "setSelection", selectedIndices: [...this.#input!.selected] });
  }

  #requestRender(): void {
    const input = this.#input;
    const region = this.#region;
    if (this.#disposed || !input || !region || input.entities.length === 0) return;
    this.#generation += 1;
    const size = bitmapSize(region, this.#host.devicePixelRatio());
    if (this.#worker) {
      if (!this.#ready || !this.#fed) return;
      this.#renderCounter += 1;
      this.#latestRender = this.#renderCounter;
      this.#latestGeneration = this.#generation;
      this.#worker.postMessage({
        type: "render",
        requestId: this.#renderCounter,
        generation: this.#viewGestures,
        minX: region.minX,
        minY: region.minY,
        maxX: region.maxX,
        maxY: region.maxY,
        scale: region.scale,
        canvasWidthPx: size.width,
        canvasHeightPx: size.height,
        layers: this.#layers,
        colorByLayer: input.colorByLayer,
        defaultStrokeColor: input.defaultStrokeColor,
      });
      return;
    }
    this.#latestGeneration = this.#generation;
    const canvas = this.#canvas;
    const context = canvas?.getContext("2d");
    if (!canvas || !context) return;
    canvas.width = size.width;
    canvas.height = size.height;
    const grid = this.#pageGrid();
    const found: number[] = [];
    if (grid) forEachEntryInRect(grid, region, (index) => found.push(index));
    const layers = new Map(this.#layers.map((layer) => [layer.name, layer]));
    const fallback = input.defaultStrokeColor || DARK_STROKE_COLOR;
    drawEntities(context, input.entities, {
      indices: found,
      isVisible: (entity, index) => layers.get(entityLayerName(entity.layer))?.visible !== false && !input.deleted.has(index),
      colorOf: (entity) => (input.colorByLayer ? layers.get(entityLayerName(entity.layer))?.color || fallback : fallback),
      isSelected: (_entity, index) => input.selected.has(index),
      canvasWidthPx: size.width,
      canvasHeightPx: size.height,
      nativeWidth: region.maxX - region.minX,
      nativeHeight: region.maxY - region.minY,
      originX: region.minX,
      originY: region.minY,
    });
    this.#showRegion({ region: { minX: region.minX, minY: region.minY, maxX: region.maxX, maxY: region.maxY }, scale: region.scale }, this.#generation);
  }

  #pageGrid(): EntityGrid | null {
    const input = this.#input!;
    if (this.#gridFor !== input.entities) {
      this.#gridFor = input.entities;
      this.#grid = input.entities.length > 0 ? buildEntityGrid(input.entities, input.nativeWidth, input.nativeHeight) : null;
    }
    return this.#grid;
  }

  #showRegion(displayed: DisplayedRegion, generation: number): void {
    this.#displayed = displayed;
    this.#renderedGeneration = Math.max(this.#renderedGeneration, generation);
    this.#callbacks.onChange();
    this.#settleWaiters();
  }

  #onMessage = (event: { data: GeometryRenderAnswer }): void => {
    const answer = event.data;
    switch (answer?.type) {
      case "ready":
        this.#initsAnswered += 1;
        if (this.#initsAnswered < this.#initsSent) return;
        this.#ready = true;
        // `init` empties the worker's deleted set and a new list voids its selected one: both again.
        this.#sendMask();
        this.#sendSelection();
        this.#requestRender();
        return;
      case "rendered": {
        if (answer.requestId !== this.#latestRender) {
          answer.imageBitmap.close();
          return;
        }
        const canvas = this.#canvas;
        const context = canvas?.getContext("2d");
        if (canvas && context) {
          canvas.width = answer.canvasWidthPx;
          canvas.height = answer.canvasHeightPx;
          context.drawImage(answer.imageBitmap, 0, 0);
        }
        answer.imageBitmap.close();
        if (!canvas) return;
        this.#showRegion({ region: answer.region, scale: answer.scale }, this.#latestGeneration);
        return;
      }
      case "hitTestResult":
        if (answer.requestId !== this.#latestHit) return;
        this.#callbacks.onEntityClick(answer.hit ? answer.entityIndex : null, { shiftKey: this.#hitShift });
        return;
      case "areaSelectResult":
        if (answer.requestId !== this.#latestArea) return;
        this.#callbacks.onAreaSelect([...answer.entityIndices, ...this.#areaTexts], { shiftKey: this.#areaShift });
        return;
      default:
        return;
    }
  };

  #onError = (event: { message?: string }): void => {
    const input = this.#input;
    const name = input?.drawingName || input?.drawingId || translate("sconosciuto");
    this.#failure = new Error(translate('Elaborazione geometrica non riuscita per il disegno "{0}": {1}', [name, event.message || translate("errore sconosciuto")]));
    for (const waiter of [...this.#waiters]) waiter.reject(this.#failure);
    this.#callbacks.onChange();
  };

  // ---- Picks ----------------------------------------------------------------------------------

  #visibleLayerNames(): string[] {
    return this.#layers.filter((layer) => layer.visible).map((layer) => layer.name);
  }

  #shown(): (entity: VectorEntity, index: number) => boolean {
    const input = this.#input!;
    const hidden = new Set(this.#layers.filter((layer) => !layer.visible).map((layer) => layer.name));
    return (entity, index) => !input.deleted.has(index) && !hidden.has(entityLayerName(entity.layer));
  }

  /** A click at a drawing point at the zoom `scale`: texts first, then the nearest entity within 7 pixels. */
  pick(point: { x: number; y: number }, scale: number, shiftKey: boolean): void {
    const input = this.#input;
    if (!input || this.#disposed) return;
    const text = pickText(input.entities, point, this.#shown(), textDistance);
    if (text !== null) return this.#callbacks.onEntityClick(text, { shiftKey });
    const tolerance = HIT_TOLERANCE_PX / scale;
    const visibleLayers = this.#visibleLayerNames();
    if (this.#worker) {
      if (!this.#ready || !this.#fed) return this.#callbacks.onEntityClick(null, { shiftKey });
      this.#hitCounter += 1;
      this.#latestHit = this.#hitCounter;
      this.#hitShift = shiftKey;
      this.#worker.postMessage({ type: "hitTest", requestId: this.#hitCounter, x: point.x, y: point.y, tolerance, visibleLayers });
      return;
    }
    const grid = this.#pageGrid();
    const hit = grid ? pickEntityInGrid(grid, point.x, point.y, tolerance, new Set(visibleLayers), (index) => !input.deleted.has(index)) : null;
    this.#callbacks.onEntityClick(hit ? hit.index : null, { shiftKey });
  }

  /** An area drag's rectangle in drawing units: `window` dragged rightwards, `crossing` leftwards. */
  selectArea(rect: Bounds, mode: SelectionMode, shiftKey: boolean): void {
    const input = this.#input;
    if (!input || this.#disposed) return;
    const shown = this.#shown();
    const texts = new Set<VectorEntity>(selectTextsInRect(input.entities, rect, mode));
    const textIndices: number[] = [];
    input.entities.forEach((entity, index) => {
      if (entity.kind === "text" && texts.has(entity) && shown(entity, index)) textIndices.push(index);
    });
    const visibleLayers = this.#visibleLayerNames();
    if (this.#worker) {
      if (!this.#ready || !this.#fed) return this.#callbacks.onAreaSelect(textIndices, { shiftKey });
      this.#areaCounter += 1;
      this.#latestArea = this.#areaCounter;
      this.#areaTexts = textIndices;
      this.#areaShift = shiftKey;
      this.#worker.postMessage({ type: "areaSelect", requestId: this.#areaCounter, boundsNative: rect, mode, visibleLayers });
      return;
    }
    const grid = this.#pageGrid();
    const found = grid ? Array.from(selectEntityIndicesInGrid(grid, rect, mode, new Set(visibleLayers))).filter((index) => !input.deleted.has(index)) : [];
    this.#callbacks.onAreaSelect([...found, ...textIndices], { shiftKey });
  }

  // ---- Print readiness ------------------------------------------------------------------------

  /** Settles once the bitmap for the current state is drawn (the geometry half of the canvas's wait). */
  waitForPrintReady(timeoutMs: number = PRINT_WAIT_MS): Promise<void> {
    const input = this.#input;
    if (!input || input.geometryUnavailable || (!input.geometryLoading && input.entities.length === 0)) return Promise.resolve();
    if (this.#failure) return Promise.reject(this.#failure);
    // The state's own generation, not the last one posted: while new entities wait for `ready`
    // nothing is posted, and the bitmap shown is the old list's.
    const target = Math.max(1, this.#generation);
    const name = input.drawingName || input.drawingId || "sconosciuto";
    return new Promise<void>((resolve, reject) => {
      const timer = this.#host.setTimeout(() => {
        this.#waiters.delete(waiter);
        // Not translated: an internal time-out, for the logs.
        reject(new Error(`waitForPrintReady() timed out after ${timeoutMs}ms waiting for drawing "${name}" (generation ${target})`));
      }, timeoutMs);
      const done = () => {
        this.#waiters.delete(waiter);
        this.#host.clearTimeout(timer);
      };
      const waiter: Waiter = {
        target,
        resolve: () => {
          done();
          resolve();
        },
        reject: (error) => {
          done();
          reject(error);
        },
      };
      this.#waiters.add(waiter);
      this.#settleWaiters();
    });
  }

  #settleWaiters(): void {
    for (const waiter of [...this.#waiters]) if (this.#renderedGeneration >= waiter.target) waiter.resolve();
  }

  #resolveAll(): void {
    for (const waiter of [...this.#waiters]) waiter.resolve();
  }

  /** Removes the listeners and ends the worker; waits still open keep their time-out. */
  dispose(): void {
    this.#disposed = true;
    if (this.#regionTimer !== null) this.#host.clearTimeout(this.#regionTimer);
    this.#regionTimer = null;
    if (!this.#worker) return;
    this.#worker.removeEventListener("message", this.#onMessage);
    this.#worker.removeEventListener("error", this.#onError);
    this.#worker.terminate();
    this.#worker = null;
    this.#ready = false;
  }
}

/** The page's host: a module worker when the platform can draw off the page (decided once per client), else none. */
export function pageRenderHost(): GeometryClientHost {
  return {
    createWorker: () =>
      canRenderInWorker()
        ? new Worker(new URL("./geometryRenderWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() })
        : null,
    devicePixelRatio: () => (typeof window === "undefined" ? 1 : window.devicePixelRatio),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  };
}
