// The layout worker's main module: one current request; its job runs in 30 ms slices with a
// zero-delay timer between them, so a newer request ends an older one at its next slice.
import { createCableLayoutJob } from "./cableLayoutCore";
import { tableResolver, thrownMessage, toWire, type LayoutRequest, type WorkerAnswer } from "./protocol";
import type { CableLayoutJob } from "./types";

export const SLICE_MS = 30;
export const PROGRESS_EVERY_MS = 120;

export interface LayoutWorkerEnvironment {
  post(message: WorkerAnswer): void;
  now(): number;
  later(run: () => void): void;
  sliceMs?: number;
}

export function createLayoutWorker(env: LayoutWorkerEnvironment): { handleMessage(event: { data: unknown }): void } {
  let current: string | null = null;

  function start(request: LayoutRequest): void {
    const { id } = request;
    current = id;
    let job: CableLayoutJob;
    try {
      job = createCableLayoutJob(request.devices, request.connections, tableResolver(request.types));
    } catch (error) {
      env.post({ type: "error", id, message: thrownMessage(error) });
      return;
    }
    let lastProgress = env.now();
    let reported = 0;
    const slice = () => {
      if (current !== id) return;
      let finished: boolean;
      try {
        finished = job.step(env.sliceMs ?? SLICE_MS);
      } catch (error) {
        env.post({ type: "error", id, message: thrownMessage(error) });
        return;
      }
      if (finished) {
        env.post({ type: "done", id, result: job.result!.map(toWire) });
        return;
      }
      const time = env.now();
      if (time - lastProgress >= PROGRESS_EVERY_MS) {
        const fresh = job.routedSince(reported);
        reported += fresh.length;
        lastProgress = time;
        if (fresh.length > 0) {
          env.post({
            type: "progress",
            id,
            routed: fresh.map(({ connection, points, fromMissingPortId, toMissingPortId }) => ({
              id: connection.id,
              points,
              fromMissingPortId,
              toMissingPortId,
            })),
          });
        }
      }
      env.later(slice);
    };
    env.later(slice);
  }

  return {
    handleMessage(event) {
      const data = event.data as Partial<LayoutRequest> | null;
      if (data === null || typeof data !== "object" || data.type !== "layout") return;
      start(data as LayoutRequest);
    },
  };
}

const scope = globalThis as unknown as { postMessage(message: unknown): void };

const worker = createLayoutWorker({
  post: (message) => scope.postMessage(message),
  now: () => performance.now(),
  later: (run) => setTimeout(run, 0),
});

/** Called by the worker entry for every message, in the order they came. */
export function handleMessage(event: MessageEvent): void {
  worker.handleMessage(event);
}
