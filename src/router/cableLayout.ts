// The router on the page: the project's device type lookup as the resolver, the layout worker,
// and the exact layout that prints and exports use (in a worker of its own, else on this thread
// in slices).
import { languageWorkerName, translate } from "../i18n";
import type { Connection } from "../model/records";
import { createCableLayoutJob, installDeviceTypeResolver } from "./cableLayoutCore";
import { deviceTypeOfDevice } from "./blockSizes";
import { fromWire, layoutRequest, type PageRequest, type WorkerAnswer } from "./protocol";
import type { CableLayoutJob, CableRoute, DeviceTypeResolver, LayoutDevice, LayoutProgress } from "./types";

export { deviceTypeOfDevice, withBlockSizes, type BlockSizeProvider } from "./blockSizes";

export const SLICE_MS = 30;
const CANCEL_POLL_MS = 200;

installDeviceTypeResolver(deviceTypeOfDevice);

export class LayoutCancelledError extends Error {
  constructor() {
    super(translate("Esportazione annullata"));
    this.name = "LayoutCancelledError";
  }
}

/** What the router needs of a worker; a real `Worker` is one. */
export interface LayoutWorker {
  postMessage(message: PageRequest): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent<WorkerAnswer>) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
  addEventListener(type: "messageerror", listener: (event: MessageEvent) => void): void;
}

export type LayoutWorkerFactory = () => LayoutWorker;

/** A layout worker named for the interface language, as every worker of the page. */
export function startLayoutWorker(): LayoutWorker {
  return new Worker(new URL("./cableLayoutWorker.ts", import.meta.url), { type: "module", name: languageWorkerName() });
}

/** The page's layout workers, or none where the page has no workers. */
export function defaultWorkerFactory(): LayoutWorkerFactory | null {
  return typeof Worker === "function" ? startLayoutWorker : null;
}

/** Hands the thread back to the page for a moment: one message-channel round trip. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export interface SliceOptions {
  /** Asked before each slice; true ends the run with `LayoutCancelledError`. */
  shouldCancel?: () => boolean;
  onProgress?: (progress: LayoutProgress) => void;
  /** Asked before each slice as well: false ends the run quietly, answering null. */
  stillWanted?: () => boolean;
  sliceMs?: number;
}

/** Runs a job on this thread in slices, yielding to the page between them. */
export async function runInSlices<C extends Connection>(job: CableLayoutJob<C>, options: SliceOptions = {}): Promise<CableRoute<C>[] | null> {
  for (;;) {
    if (options.stillWanted && !options.stillWanted()) return null;
    if (options.shouldCancel?.()) throw new LayoutCancelledError();
    const done = job.step(options.sliceMs ?? SLICE_MS);
    options.onProgress?.({ routed: job.routedCount, total: job.total });
    if (done) return job.result!;
    await nextTurn();
  }
}

export interface ExactLayoutOptions<D extends LayoutDevice> {
  resolveType?: DeviceTypeResolver<D>;
  onProgress?: (progress: LayoutProgress) => void;
  shouldCancel?: () => boolean;
  /** The workers to use; by default the page's, none where it has none. */
  workers?: LayoutWorkerFactory | null;
}

/** The layout in a worker of its own; rejects on any failure of the worker, without falling back. */
export function layoutInWorker<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  connections: readonly C[],
  options: ExactLayoutOptions<D> & { workers: LayoutWorkerFactory },
): Promise<CableRoute<C>[]> {
  const resolver = options.resolveType ?? (deviceTypeOfDevice);
  return new Promise((resolve, reject) => {
    const worker = options.workers();
    const id = `export-${Date.now()}`;
    let routed = 0;
    let settled = false;
    const poll = setInterval(() => {
      if (options.shouldCancel?.()) end(new LayoutCancelledError());
    }, CANCEL_POLL_MS);
    function end(error: Error | null, routes?: CableRoute<C>[]) {
      if (settled) return;
      settled = true;
      clearInterval(poll);
      worker.terminate();
      if (error) reject(error);
      else resolve(routes!);
    }
    worker.addEventListener("message", (event) => {
      const message = event.data;
      if (!message || message.id !== id) return;
      if (message.type === "progress") {
        routed += message.routed.length;
        options.onProgress?.({ routed, total: connections.length });
      } else if (message.type === "done") {
        options.onProgress?.({ routed: connections.length, total: connections.length });
        end(null, fromWire(message.result, connections));
      } else if (message.type === "error") {
        end(new Error(message.message));
      }
    });
    worker.addEventListener("error", (event) => end(new Error(event.message || "cableLayoutWorker failed")));
    // A message that cannot be read would leave the export waiting for good.
    worker.addEventListener("messageerror", () => end(new Error("cableLayoutWorker failed")));
    try {
      worker.postMessage(layoutRequest(id, devices, connections, resolver));
    } catch (error) {
      end(error instanceof Error ? error : new Error(String(error)));
    }
  });
}

/**
 * The exact layout for prints and exports: in a worker of its own when the page has workers,
 * else (or when the worker fails) on this thread in slices. Cancelling rejects with
 * `LayoutCancelledError`.
 */
export async function exactCableLayout<D extends LayoutDevice, C extends Connection>(
  devices: readonly D[],
  connections: readonly C[],
  options: ExactLayoutOptions<D> = {},
): Promise<CableRoute<C>[]> {
  const workers = options.workers === undefined ? defaultWorkerFactory() : options.workers;
  if (workers && connections.length > 0) {
    try {
      return await layoutInWorker(devices, connections, { ...options, workers });
    } catch (error) {
      if (error instanceof LayoutCancelledError) throw error;
      console.warn("[exactCableLayout] worker unavailable, laying out on the main thread", error);
    }
  }
  const job = createCableLayoutJob(devices, connections, options.resolveType ?? (deviceTypeOfDevice as DeviceTypeResolver<D>));
  return (await runInSlices(job, { shouldCancel: options.shouldCancel, onProgress: options.onProgress }))!;
}
