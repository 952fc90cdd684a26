import { afterEach, describe, expect, it, vi } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { CanvasLayoutSession, SYNC_LAYOUT_LIMIT, type CanvasLayoutOptions } from "./canvasLayout";
import { toWire } from "./protocol";
import { dragUpdate } from "./updates";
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

  it("quick-routes a drag over the finished layout in the worker, the newest position next, and here otherwise", async () => {
    const { devices, connections } = large;
    const worker = new InProcessWorker();
    const s = session({ workers: () => worker });
    s.request(devices, connections, blockType);
    const base = (await settled(s, devices, connections)).exact!;
    // The device with the most cables moves: the page's thread answers the base routes at once.
    const counts = devices.map((device) => connections.filter((c) => c.fromDeviceId === device.id || c.toDeviceId === device.id).length);
    const moving = devices[counts.indexOf(Math.max(...counts))]!;
    const at = (dx: number) => devices.map((device) => (device === moving ? { ...device, x: device.x + dx } : device));
    s.request(null, connections, blockType);
    const told = vi.fn();
    s.subscribeDrag(told);
    const whole = vi.fn();
    s.subscribe(whole);
    const first = at(30);
    expect(s.dragRoutes(first, connections, base, [moving.id], blockType)).toBe(base);
    // Two more positions before the answer: only the newest is sent next.
    s.dragRoutes(at(60), connections, base, [moving.id], blockType);
    const last = at(90);
    s.dragRoutes(last, connections, base, [moving.id], blockType);
    await vi.waitFor(() => expect(worker.requests.filter((r) => r.type === "drag")).toHaveLength(2));
    await vi.waitFor(() => expect(s.dragRoutes(last, connections, base, [moving.id], blockType)).toEqual(dragUpdate(last, base, connections, [moving.id], blockType)));
    const shown = s.dragRoutes(last, connections, base, [moving.id], blockType);
    // The answers are told to the drag layer alone.
    expect(s.getDragSnapshot()).toBe(shown);
    expect(told).toHaveBeenCalled();
    expect(whole).not.toHaveBeenCalled();
    // Cables away from the device keep their route objects.
    const away = shown.filter((route) => route.connection.fromDeviceId !== moving.id && route.connection.toDeviceId !== moving.id);
    expect(away.every((route) => base.includes(route))).toBe(true);
    expect(worker.requests.filter((r) => r.type === "drag").map((r) => (r.type === "drag" ? r.moved[0]!.x : 0))).toEqual([moving.x + 30, moving.x + 90]);

    // Another device changed meanwhile: the update runs here, at once.
    const other = at(90).map((device, i) => (i === (devices.indexOf(moving) + 1) % devices.length ? { ...device, y: device.y + 5 } : device));
    expect(s.dragRoutes(other, connections, base, [moving.id], blockType)).toEqual(dragUpdate(other, base, connections, [moving.id], blockType));
    expect(worker.requests.filter((r) => r.type === "drag")).toHaveLength(2);
  });

  it("drags here when the worker holds another layout", async () => {
    const { devices, connections } = large;
    const expected = layoutCables(devices, connections, blockType);
    const worker = new ScriptedWorker((request, w) => w.answer({ type: "done", id: request.id, result: expected.map(toWire) }));
    const s = session({ workers: () => worker });
    s.request(devices, connections, blockType);
    const base = (await settled(s, devices, connections)).exact!;
    const moved = devices.map((device, i) => (i === 0 ? { ...device, x: device.x + 40 } : device));
    s.request(null, connections, blockType);
    expect(s.dragRoutes(moved, connections, base, [devices[0]!.id], blockType)).toBe(base);
    // The scripted worker answers that it lacks the base: from then on the drag runs here.
    await vi.waitFor(() => expect(s.dragRoutes(moved, connections, base, [devices[0]!.id], blockType)).toEqual(dragUpdate(moved, base, connections, [devices[0]!.id], blockType)));
  });
});
