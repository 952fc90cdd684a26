import { afterEach, describe, expect, it, vi } from "vitest";
import { exactCableLayout, LayoutCancelledError, runInSlices, withBlockSizes, type LayoutWorker } from "./cableLayout";
import { createCableLayoutJob, layoutCables } from "./cableLayoutCore";
import { toWire } from "./protocol";
import { block, blockType, cable, generatedSchematic } from "./schematic.fixture";
import { InProcessWorker, ScriptedWorker, type Script } from "./testWorkers.fixture";

const { devices, connections } = generatedSchematic(24, 40, 5);
const expected = layoutCables(devices, connections, blockType);

afterEach(() => vi.restoreAllMocks());

describe("exactCableLayout", () => {
  it("lays out in a worker of its own, ends it, and gives the page's own records back", async () => {
    const started: InProcessWorker[] = [];
    const progress: { routed: number; total: number }[] = [];
    const routes = await exactCableLayout(devices, connections, {
      resolveType: blockType,
      workers: () => started[started.push(new InProcessWorker()) - 1]!,
      onProgress: (p) => progress.push(p),
    });
    expect(routes).toEqual(expected);
    expect(routes.every((route, i) => route.connection === expected[i]!.connection)).toBe(true);
    expect(started).toHaveLength(1);
    expect(started[0]!.terminated).toBe(true);
    expect(started[0]!.requests[0]!.id).toMatch(/^export-\d+$/);
    expect(progress.at(-1)).toEqual({ routed: connections.length, total: connections.length });
  });

  it("adds up the progress the worker reports", async () => {
    const script: Script = (request, worker) => {
      const routed = (from: number, to: number) =>
        request.connections.slice(from, to).map((c) => ({ id: c.id, points: [], fromMissingPortId: null, toMissingPortId: null }));
      worker.answer({ type: "progress", id: request.id, routed: routed(0, 2) });
      worker.answer({ type: "progress", id: request.id, routed: routed(2, 5) });
      worker.answer({ type: "progress", id: "someone-else", routed: routed(5, 9) });
      worker.answer({ type: "done", id: request.id, result: expected.map(toWire) });
    };
    const progress: unknown[] = [];
    await exactCableLayout(devices, connections, { resolveType: blockType, workers: () => new ScriptedWorker(script), onProgress: (p) => progress.push(p) });
    const total = connections.length;
    expect(progress).toEqual([
      { routed: 2, total },
      { routed: 5, total },
      { routed: total, total },
    ]);
  });

  it.each<[string, () => LayoutWorker]>([
    ["answers an error", () => new ScriptedWorker((request, w) => w.answer({ type: "error", id: request.id, message: "boom" }))],
    ["fails to load (an error event)", () => new ScriptedWorker((_request, w) => w.emit("error", { message: "" }))],
    ["sends what cannot be read", () => new ScriptedWorker((_request, w) => w.emit("messageerror", {}))],
    [
      "cannot be created",
      () => {
        throw new Error("no workers here");
      },
    ],
  ])("lays out on this thread when the worker %s", async (_case, workers) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const progress: { routed: number; total: number }[] = [];
    const routes = await exactCableLayout(devices, connections, { resolveType: blockType, workers, onProgress: (p) => progress.push(p) });
    expect(routes).toEqual(expected);
    expect(warn).toHaveBeenCalledWith("[exactCableLayout] worker unavailable, laying out on the main thread", expect.any(Error));
    expect(progress.at(-1)).toEqual({ routed: connections.length, total: connections.length });
  });

  it("is cancelled in the worker: the worker is ended and the call rejects", async () => {
    const silent = new ScriptedWorker(() => {});
    const layout = exactCableLayout(devices, connections, { resolveType: blockType, workers: () => silent, shouldCancel: () => true });
    await expect(layout).rejects.toBeInstanceOf(LayoutCancelledError);
    await expect(layout).rejects.toThrow("Esportazione annullata");
    expect(silent.terminated).toBe(true);
  });

  it("is cancelled on this thread before the next slice", async () => {
    let asked = 0;
    const job = createCableLayoutJob(devices, connections, blockType);
    const run = runInSlices(job, { sliceMs: 0, shouldCancel: () => ++asked > 3 });
    await expect(run).rejects.toBeInstanceOf(LayoutCancelledError);
    expect(job.routedCount).toBe(3);
    expect(job.done).toBe(false);
  });

  it("lays out on this thread in slices where the page has no workers", async () => {
    const progress: number[] = [];
    const routes = await exactCableLayout(devices, connections, { resolveType: blockType, workers: null, onProgress: (p) => progress.push(p.routed) });
    expect(routes).toEqual(expected);
    expect(progress.at(-1)).toBe(connections.length);
    await expect(exactCableLayout(devices, [], { resolveType: blockType })).resolves.toEqual([]);
  });
});

describe("withBlockSizes", () => {
  it("routes blocks at the sizes given, their ports keeping their offsets", () => {
    const devices = [block("a", 0, 0, 100, 100, { p: ["right", 0.5] }), block("b", 300, 0, 100, 100, { p: ["left", 0.5] })];
    const grown = withBlockSizes<(typeof devices)[number]>((device, type) => (device.id === "a" ? { width: 130, height: 120 } : type), blockType);
    const [route] = layoutCables(devices, [cable("a.p", "b.p")], grown);
    expect(route!.points[0]).toEqual({ x: 130, y: 60 });
  });
});
