// The canvas's layout state: small schematics are laid out at once, larger ones in the worker kept
// for the view's life (or, without one, on this thread in slices), showing quick routes of what is
// routed so far until the exact layout arrives.
import type { Connection } from "../model/records";
import { createCableLayoutJob, layoutCables, quickRoute } from "./cableLayoutCore";
import { defaultWorkerFactory, runInSlices, type LayoutWorker, type LayoutWorkerFactory } from "./cableLayout";
import { fromWire, layoutRequest, progressEntries, type WorkerAnswer } from "./protocol";
import { keepRouteIdentity } from "./updates";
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

  private answer(worker: LayoutWorker, message: WorkerAnswer): void {
    const request = this.current;
    if (worker !== this.worker || !request || !message || message.id !== request.id) return;
    if (message.type === "progress") {
      const fresh = progressEntries(message.routed, request.connections).map(quickRoute);
      const partial = [...this.state.partial, ...fresh];
      this.publish({ exact: null, partial, pending: { routed: partial.length, total: request.connections.length } });
    } else if (message.type === "done") {
      this.settle(fromWire(message.result, request.connections));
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
    if (this.current) void this.runHere(this.current);
  }

  private settle(routes: CableRoute<C>[]): void {
    const exact = keepRouteIdentity(this.shownExact, routes);
    this.shownExact = exact;
    this.publish({ exact, partial: [], pending: null });
  }

  private async runHere(request: Request<D, C>): Promise<void> {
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
