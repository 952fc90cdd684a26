import { describe, expect, it } from "vitest";
import { layoutCables } from "./cableLayoutCore";
import { createLayoutWorker } from "./cableLayoutWorkerMain";
import { fromWire, layoutRequest, type WorkerAnswer } from "./protocol";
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
});
