// The canvas's layout state: small schematics are laid out at once, larger ones in the worker kept
// for the view's life (or, without one, on this thread in slices), showing quick routes of what is
// routed so far until the exact layout arrives. A drag over the worker's finished layout is
// quick-routed there too, one update in flight and the newest positions next, so the page's thread
// only moves the blocks.
import type { Connection } from "../model/records";
import { createCableLayoutJob, layoutCables, quickRoute } from "./cableLayoutCore";
import { defaultWorkerFactory, runInSlices, type LayoutWorker, type LayoutWorkerFactory } from "./cableLayout";
import { dragRequest, fromWire, layoutRequest, progressEntries, type DragRequest, type WorkerAnswer } from "./protocol";
import { dragUpdate, keepRouteIdentity } from "./updates";
import type { CableRoute, DeviceTypeResolver, LayoutDevice, LayoutProgress } from "./types";

/** Up to this many cables the canvas lays out at once, on this thread. */
export const SYNC_LAYOUT_LIMIT = 80;

export interface CanvasLayout<C extends Connection = Connection> {
  exact: CableRoute<C>[] | null;
  partial: CableRoute<C>[];
  pending: LayoutProgress | null;
}

const IDLE: CanvasLayout<never> = Object.freeze({ exact: null, partial: [], pending: null });

function requestId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 7).padEnd(5, "0")}`;
}

export interface CanvasLayoutOptions {
  /** The worker to keep; by default the page's, none where it has none. */
  workers?: LayoutWorkerFactory | null;
  log?: (...args: unknown[]) => void;
}

interface DragState<C extends Connection> {
  base: readonly CableRoute<C>[];
  movedKey: string;
  /** What the last request asked for; a new position sends (or queues) another. */
  sentKey: string | null;
  inFlight: string | null;
  queued: DragRequest | null;
  shown: readonly CableRoute<C>[];
}

interface Request<D extends LayoutDevice, C extends Connection> {
  id: string;
  devices: readonly D[];
  connections: readonly C[];
  resolver: DeviceTypeResolver<D>;
}

export class CanvasLayoutSession<D extends LayoutDevice, C extends Connection> {
  private readonly workers: LayoutWorkerFactory | null;
  private readonly log: (...args: unknown[]) => void;
  private worker: LayoutWorker | null = null;
  private mainThread: boolean;
  private current: Request<D, C> | null = null;
  private state: CanvasLayout<C> = IDLE;
  private shownExact: CableRoute<C>[] | null = null;
  private small: { devices: readonly D[]; connections: readonly C[]; layout: CanvasLayout<C> } | null = null;
  /** The layout the worker finished last and holds, while it is the one shown. */
  private settled: { id: string; devices: readonly D[]; connections: readonly C[] } | null = null;
  private drag: DragState<C> | null = null;
  private readonly dragListeners = new Set<() => void>();
  private readonly listeners = new Set<() => void>();

  constructor(options: CanvasLayoutOptions = {}) {
    this.workers = options.workers === undefined ? defaultWorkerFactory() : options.workers;
    this.log = options.log ?? ((...args) => console.error(...args));
    this.mainThread = this.workers === null;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): CanvasLayout<C> => this.state;

  /** A worker's drag answer is told here only: the drag layer redraws, not the whole view. */
  readonly subscribeDrag = (listener: () => void): (() => void) => {
    this.dragListeners.add(listener);
    return () => this.dragListeners.delete(listener);
  };

  /** The routes of the drag under way as the worker last answered (its base before), else null. */
  readonly getDragSnapshot = (): readonly CableRoute<C>[] | null => this.drag?.shown ?? null;

  get usesWorker(): boolean {
    return !this.mainThread;
  }

  private publish(state: CanvasLayout<C>): void {
    this.state = state;
    for (const listener of [...this.listeners]) listener();
  }

  /** What to show for these inputs now. Small schematics are laid out here, once per input pair. */
  view(devices: readonly D[] | null, connections: readonly C[], resolver: DeviceTypeResolver<D>): CanvasLayout<C> {
    if (devices === null) return IDLE;
    if (connections.length <= SYNC_LAYOUT_LIMIT) {
      if (this.small?.devices !== devices || this.small.connections !== connections) {
        const exact = keepRouteIdentity(this.shownExact, layoutCables(devices, connections, resolver));
        this.shownExact = exact;
        this.small = { devices, connections, layout: { exact, partial: [], pending: null } };
      }
      return this.small.layout;
    }
    const current = this.current;
    if (current && current.devices === devices && current.connections === connections) return this.state;
    return { exact: null, partial: [], pending: { routed: 0, total: connections.length } };
  }

  /** Starts laying out these inputs when they need the worker (or slices) and differ from the last. */
  request(devices: readonly D[] | null, connections: readonly C[], resolver: DeviceTypeResolver<D>): void {
    if (devices !== null && this.drag) this.drag = null;
    if (devices === null || connections.length <= SYNC_LAYOUT_LIMIT) {
      this.current = null;
      return;
    }
    if (this.current && this.current.devices === devices && this.current.connections === connections) return;
    const request = { id: requestId(), devices, connections, resolver };
    this.current = request;
    this.publish({ exact: null, partial: [], pending: { routed: 0, total: connections.length } });
    this.run(request);
  }

  /** Ends the worker and any layout under way; a later request starts afresh. */
  stop(): void {
    this.current = null;
    this.settled = null;
    this.drag = null;
    this.worker?.terminate();
    this.worker = null;
  }

  private run(request: Request<D, C>): void {
    if (!this.mainThread) {
      const worker = this.ensureWorker();
      if (worker) {
        worker.postMessage(layoutRequest(request.id, request.devices, request.connections, request.resolver));
        return;
      }
    }
    void this.runHere(request);
  }

  private ensureWorker(): LayoutWorker | null {
    if (this.worker) return this.worker;
    try {
      const worker = this.workers!();
      worker.addEventListener("message", (event) => this.answer(worker, event.data));
      worker.addEventListener("error", (event) => this.fail(worker, event.message || "cableLayoutWorker failed"));
      worker.addEventListener("messageerror", () => this.fail(worker, "cableLayoutWorker failed"));
      this.worker = worker;
      return worker;
    } catch (error) {
      this.log("[cableLayoutWorker] unavailable, laying out on the main thread", error);
      this.mainThread = true;
      return null;
    }
  }

  /**
   * The routes during a drag from these base routes. Over the worker's finished layout (the same
   * cables, every device but the moved ones the same) the worker quick-routes the moved devices'
   * cables and this answers the base with its latest answer; otherwise the drag update runs here.
   */
  readonly dragRoutes = (devices: readonly D[], connections: readonly C[], base: readonly CableRoute<C>[], moved: readonly string[], resolver: DeviceTypeResolver<D>): readonly CableRoute<C>[] => {
    const worker = this.worker;
    const settled = this.settled;
    const movedIds = new Set(moved);
    if (!worker || this.mainThread || !settled || base !== this.shownExact || connections !== settled.connections || !sameButMoved(settled.devices, devices, movedIds)) {
      this.drag = null;
      return dragUpdate(devices, base, connections, moved, resolver);
    }
    const movedKey = [...movedIds].sort().join("\u0000");
    let drag = this.drag;
    if (!drag || drag.base !== base || drag.movedKey !== movedKey) {
      drag = { base, movedKey, sentKey: null, inFlight: null, queued: null, shown: base };
      this.drag = drag;
    }
    const movedDevices = devices.filter((device) => movedIds.has(device.id));
    const request = dragRequest(requestId(), settled.id, movedDevices, resolver);
    const key = JSON.stringify([request.moved, request.types]);
    if (key !== drag.sentKey) {
      drag.sentKey = key;
      if (drag.inFlight) drag.queued = request;
      else {
        drag.inFlight = request.id;
        worker.postMessage(request);
      }
    }
    return drag.shown;
  };

  private dragAnswer(worker: LayoutWorker, message: Extract<WorkerAnswer, { type: "drag" | "dragMiss" }>): void {
    const drag = this.drag;
    if (!drag || worker !== this.worker || message.id !== drag.inFlight) return;
    drag.inFlight = null;
    if (message.type === "dragMiss") {
      // The worker holds another layout: this drag goes on here.
      this.settled = null;
      this.drag = null;
    } else {
      const rerouted = new Map(fromWire(message.routes, this.settled?.connections ?? []).map((route) => [route.connection.id, route]));
      const shown: CableRoute<C>[] = [];
      const baseById = new Map(drag.base.map((route) => [route.connection.id, route]));
      for (const connection of this.settled?.connections ?? []) {
        const route = rerouted.get(connection.id) ?? baseById.get(connection.id);
        if (route) shown.push(route);
      }
      drag.shown = shown;
      const next = drag.queued;
      drag.queued = null;
      if (next) {
        drag.inFlight = next.id;
        worker.postMessage(next);
      }
    }
    for (const listener of [...this.dragListeners]) listener();
  }

  private answer(worker: LayoutWorker, message: WorkerAnswer): void {
    if (message && (message.type === "drag" || message.type === "dragMiss")) {
      this.dragAnswer(worker, message);
      return;
    }
    const request = this.current;
    if (worker !== this.worker || !request || !message || message.id !== request.id) return;
    if (message.type === "progress") {
      const fresh = progressEntries(message.routed, request.connections).map(quickRoute);
      const partial = [...this.state.partial, ...fresh];
      this.publish({ exact: null, partial, pending: { routed: partial.length, total: request.connections.length } });
    } else if (message.type === "done") {
      this.settle(fromWire(message.result, request.connections));
      this.settled = { id: request.id, devices: request.devices, connections: request.connections };
    } else if (message.type === "error") {
      this.fail(worker, message.message);
    }
  }

  // A worker that fails, also one that never loaded (its error event), hands over to this thread.
  private fail(worker: LayoutWorker, message: string): void {
    if (worker !== this.worker) return;
    this.log("[cableLayoutWorker]", message);
    worker.terminate();
    this.worker = null;
    this.mainThread = true;
    this.settled = null;
    this.drag = null;
    if (this.current) void this.runHere(this.current);
  }

  private settle(routes: CableRoute<C>[]): void {
    const exact = keepRouteIdentity(this.shownExact, routes);
    this.shownExact = exact;
    this.publish({ exact, partial: [], pending: null });
  }

  private async runHere(request: Request<D, C>): Promise<void> {
    this.settled = null;
    const stillWanted = () => this.current === request;
    try {
      const job = createCableLayoutJob(request.devices, request.connections, request.resolver);
      let shown = 0;
      const routes = await runInSlices(job, {
        stillWanted,
        onProgress: ({ total }) => {
          if (job.done || !stillWanted()) return;
          const fresh = job.partialRenders(shown);
          shown += fresh.length;
          if (fresh.length > 0) this.publish({ exact: null, partial: [...this.state.partial, ...fresh], pending: { routed: shown, total } });
        },
      });
      if (routes && stillWanted()) this.settle(routes);
    } catch (error) {
      if (stillWanted()) this.log("[cableLayoutWorker]", error);
    }
  }
}

/** Every device the same object as in the layout, except the moved ones (same ids in the same order). */
function sameButMoved<D extends LayoutDevice>(layout: readonly D[], now: readonly D[], moved: ReadonlySet<string>): boolean {
  if (layout.length !== now.length) return false;
  for (let i = 0; i < layout.length; i++) {
    const a = layout[i]!;
    const b = now[i]!;
    if (a === b) continue;
    if (a.id !== b.id || !moved.has(a.id)) return false;
  }
  return true;
}
