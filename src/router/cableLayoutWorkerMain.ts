// The layout worker's main module: one current request; its job runs in 30 ms slices with a
// zero-delay timer between them, so a newer request ends an older one at its next slice. It keeps
// its last finished layout, over which it answers drag updates, so that a drag's quick routing
// leaves the page's thread free.
import type { Connection } from "../model/records";
import { createCableLayoutJob } from "./cableLayoutCore";
import { tableResolver, thrownMessage, toWire, type DragRequest, type LayoutRequest, type WorkerAnswer } from "./protocol";
import type { CableLayoutJob, CableRoute, DeviceTypeResolver, LayoutDevice } from "./types";
import { dragUpdate } from "./updates";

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
  let last: { id: string; devices: LayoutDevice[]; connections: Connection[]; types: LayoutRequest["types"]; routes: CableRoute[] } | null = null;

  function start(request: LayoutRequest): void {
    const { id } = request;
    current = id;
    last = null;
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
        last = { id, devices: request.devices, connections: request.connections, types: request.types, routes: job.result! };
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

  // The cables a drag routes again, over the last finished layout; the kept ones stay with the page.
  function drag(request: DragRequest): void {
    // A drag ends any layout under way: the page asks for a new one when the drag ends.
    current = null;
    const base = last;
    if (!base || base.id !== request.baseId) {
      env.post({ type: "dragMiss", id: request.id });
      return;
    }
    try {
      const moved = new Map(request.moved.map((device) => [device.id, device]));
      const devices = base.devices.map((device) => moved.get(device.id) ?? device);
      const resolver: DeviceTypeResolver = tableResolver([...request.types, ...base.types]);
      const kept = new Set<CableRoute>(base.routes);
      const routes = dragUpdate(devices, base.routes, base.connections, moved.keys(), resolver).filter((route) => !kept.has(route));
      env.post({ type: "drag", id: request.id, routes: routes.map(toWire) });
    } catch {
      env.post({ type: "dragMiss", id: request.id });
    }
  }

  return {
    handleMessage(event) {
      const data = event.data as Partial<LayoutRequest | DragRequest> | null;
      if (data === null || typeof data !== "object") return;
      if (data.type === "layout") start(data as LayoutRequest);
      else if (data.type === "drag") drag(data as DragRequest);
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
