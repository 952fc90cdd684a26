import { describe, expect, it } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { createLayoutWorker } from "./cableLayoutWorkerMain";
import { dragRequest, fromWire, layoutRequest, type WorkerAnswer } from "./protocol";
import { dragUpdate } from "./updates";
import { blockType, generatedSchematic } from "./schematic.fixture";

// A worker main on a hand-turned clock: each slice routes one cable and takes 50 ms.
function manualWorker() {
  const posted: WorkerAnswer[] = [];
  const queue: (() => void)[] = [];
  let clock = 0;
  const worker = createLayoutWorker({
    post: (message) => posted.push(message),
    now: () => clock,
    later: (run) => queue.push(() => ((clock += 50), run())),
    sliceMs: 0,
  });
  const runAll = () => {
    while (queue.length > 0) queue.shift()!();
  };
  return { worker, posted, queue, runAll };
}

const { devices, connections } = generatedSchematic(20, 30, 11);
const request = (id: string) => ({ data: layoutRequest(id, devices, connections, blockType) });

describe("the layout worker", () => {
  it("answers with the layout the page would make, progress in between covering every routed cable once", () => {
    const { worker, posted, runAll } = manualWorker();
    worker.handleMessage(request("r1"));
    runAll();
    const done = posted.at(-1)!;
    expect(done.type).toBe("done");
    expect(fromWire((done as Extract<WorkerAnswer, { type: "done" }>).result, connections)).toEqual(
      layoutCables(devices, connections, blockType),
    );
    const progress = posted.slice(0, -1);
    expect(progress.length).toBeGreaterThan(1);
    const ids = progress.flatMap((message) => (message.type === "progress" ? message.routed.map((entry) => entry.id) : []));
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toEqual(connections.map((c) => c.id).slice(0, ids.length));
  });

  it("ends an older job silently when a newer request comes", () => {
    const { worker, posted, queue, runAll } = manualWorker();
    worker.handleMessage(request("old"));
    for (let i = 0; i < 4; i++) queue.shift()!();
    worker.handleMessage(request("new"));
    runAll();
    const afterNew = posted.slice(posted.findIndex((m) => m.id === "new"));
    expect(afterNew.every((message) => message.id === "new")).toBe(true);
    expect(posted.filter((m) => m.type === "done").map((m) => m.id)).toEqual(["new"]);
  });

  it("answers an error for a request it cannot lay out, and ignores messages of other kinds", () => {
    const { worker, posted, runAll } = manualWorker();
    worker.handleMessage({ data: { type: "hello" } });
    worker.handleMessage({ data: null });
    worker.handleMessage({ data: { type: "layout", id: "bad", devices: null, connections: [], types: [] } });
    runAll();
    expect(posted).toEqual([{ type: "error", id: "bad", message: expect.any(String) }]);
  });

  it("answers a drag over its finished layout with the cables it routed again, and misses another base", () => {
    const { worker, posted, queue, runAll } = manualWorker();
    worker.handleMessage(request("r1"));
    runAll();
    const base = fromWire((posted.at(-1) as Extract<WorkerAnswer, { type: "done" }>).result, connections);
    const device = devices[0]!;
    const moved = { ...device, x: device.x + 25 };
    const shown = devices.map((d) => (d === device ? moved : d));
    worker.handleMessage({ data: dragRequest("d1", "r1", [moved], blockType) });
    const answer = posted.at(-1) as Extract<WorkerAnswer, { type: "drag" }>;
    expect(answer.type).toBe("drag");
    const expected = dragUpdate(shown, base, connections, [device.id], blockType).filter((route) => !base.includes(route));
    expect(expected.length).toBeGreaterThan(0);
    expect(fromWire(answer.routes, connections)).toEqual(expected);

    worker.handleMessage({ data: dragRequest("d2", "other", [moved], blockType) });
    expect(posted.at(-1)).toEqual({ type: "dragMiss", id: "d2" });
    // A drag ends a layout under way, and a new layout forgets the old base.
    worker.handleMessage(request("r2"));
    queue.shift()!();
    worker.handleMessage({ data: dragRequest("d3", "r1", [moved], blockType) });
    runAll();
    expect(posted.at(-1)).toEqual({ type: "dragMiss", id: "d3" });
    expect(posted.some((message) => message.type === "done" && message.id === "r2")).toBe(false);
  });
});
