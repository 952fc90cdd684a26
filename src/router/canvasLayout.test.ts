import { afterEach, describe, expect, it, vi } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { CanvasLayoutSession, SYNC_LAYOUT_LIMIT, type CanvasLayoutOptions } from "./canvasLayout";
import { toWire } from "./protocol";
import { blockType, generatedSchematic, type Block } from "./schematic.fixture";
import { InProcessWorker, ScriptedWorker, type Script } from "./testWorkers.fixture";
import type { Connection } from "../model/records";

const large = generatedSchematic(40, SYNC_LAYOUT_LIMIT + 20, 9);
const small = generatedSchematic(10, SYNC_LAYOUT_LIMIT, 9);

function session(options: CanvasLayoutOptions) {
  return new CanvasLayoutSession<Block, Connection>({ log: () => {}, ...options });
}

async function settled(s: CanvasLayoutSession<Block, Connection>, devices: Block[], connections: Connection[]) {
  await vi.waitFor(() => expect(s.view(devices, connections, blockType).exact).not.toBeNull(), { timeout: 10_000 });
  return s.view(devices, connections, blockType);
}

afterEach(() => vi.restoreAllMocks());

describe("the canvas layout", () => {
  it("lays out up to 80 cables at once without a worker, and nothing during a drag", () => {
    const workers = vi.fn(() => new InProcessWorker());
    const s = session({ workers });
    s.request(small.devices, small.connections, blockType);
    const shown = s.view(small.devices, small.connections, blockType);
    expect(shown).toEqual({ exact: layoutCables(small.devices, small.connections, blockType), partial: [], pending: null });
    expect(s.view(small.devices, small.connections, blockType)).toBe(shown);
    expect(s.view(null, small.connections, blockType)).toEqual({ exact: null, partial: [], pending: null });
    expect(workers).not.toHaveBeenCalled();
  });

  it("lays out more in the one worker it keeps, showing what is routed so far meanwhile", async () => {
    const { devices, connections } = large;
    const expected = layoutCables(devices, connections, blockType);
    let answerDone: () => void = () => {};
    const script: Script = (request, worker) => {
      const entry = (i: number) => ({ id: request.connections[i]!.id, points: expected[i]!.points, fromMissingPortId: null, toMissingPortId: null });
      worker.answer({ type: "progress", id: request.id, routed: [entry(0), entry(1)] });
      answerDone = () => worker.answer({ type: "done", id: request.id, result: expected.map(toWire) });
    };
    const workers = vi.fn(() => new ScriptedWorker(script));
    const s = session({ workers });
    s.request(devices, connections, blockType);
    expect(s.view(devices, connections, blockType).pending).toEqual({ routed: 0, total: connections.length });
    await vi.waitFor(() => expect(s.getSnapshot().partial).toHaveLength(2));
    const during = s.view(devices, connections, blockType);
    expect(during.exact).toBeNull();
    expect(during.pending).toEqual({ routed: 2, total: connections.length });
    expect(during.partial[0]!.connection).toBe(connections[0]);
    expect(during.partial[0]!.hopPoints).toEqual([]);
    answerDone();
    const done = await settled(s, devices, connections);
    expect(done).toEqual({ exact: expected, partial: [], pending: null });
    s.request(devices, [...connections], blockType);
    expect(workers).toHaveBeenCalledTimes(1);
  });

  it("shows only the newest request's answer and keeps the route objects that did not change", async () => {
    const { devices, connections } = large;
    const workers = vi.fn(() => new InProcessWorker());
    const s = session({ workers });
    s.request(devices, connections, blockType);
    const first = (await settled(s, devices, connections)).exact!;
    expect(first).toEqual(layoutCables(devices, connections, blockType));

    // One cable gets a new code: only its route is a new object.
    const changed = connections.map((c, i) => (i === 3 ? { ...c, code: "NEW-CODE-LONGER" } : c));
    const overtaken = connections.slice(0, -1);
    s.request(devices, overtaken, blockType);
    s.request(devices, changed, blockType);
    const second = (await settled(s, devices, changed)).exact!;
    expect(second).toEqual(layoutCables(devices, changed, blockType));
    const same = second.filter((route, i) => route === first[i]);
    expect(same.length).toBeGreaterThan(connections.length / 2);
    expect(second[3]).not.toBe(first[3]);
    expect(s.view(devices, overtaken, blockType).exact).toBeNull();
  });

  it.each<[string, Script]>([
    ["answers an error", (request, worker) => worker.answer({ type: "error", id: request.id, message: "boom" })],
    ["fails to load (an error event)", (_request, worker) => worker.emit("error", { message: "" })],
    ["sends what cannot be read", (_request, worker) => worker.emit("messageerror", {})],
  ])("goes on on this thread, in slices, when the worker %s", async (_case, script) => {
    const { devices, connections } = large;
    const log = vi.fn();
    const workers = vi.fn(() => new ScriptedWorker(script));
    const s = session({ workers, log });
    s.request(devices, connections, blockType);
    expect((await settled(s, devices, connections)).exact).toEqual(layoutCables(devices, connections, blockType));
    expect(log.mock.calls[0]![0]).toBe("[cableLayoutWorker]");
    expect(s.usesWorker).toBe(false);
    s.request(devices, [...connections], blockType);
    expect(workers).toHaveBeenCalledTimes(1);
  });

  it("starts on this thread when no worker can be created, and never blocks in one piece", async () => {
    const { devices, connections } = large;
    const log = vi.fn();
    const s = session({
      workers: () => {
        throw new Error("blocked");
      },
      log,
    });
    s.request(devices, connections, blockType);
    expect(s.view(devices, connections, blockType).exact).toBeNull();
    expect((await settled(s, devices, connections)).exact).toEqual(layoutCables(devices, connections, blockType));
    expect(log).toHaveBeenCalledWith("[cableLayoutWorker] unavailable, laying out on the main thread", expect.any(Error));
  });
});
