import { describe, expect, it } from "vitest";
import { normalizeImportResult } from "./drawingRecord";
import { DxfImportCancelled, DxfLimitError, parseDxfFile } from "./dxfImport";
import { importDxf, type DxfWorker } from "./dxfImportRunner";
import { onMessage } from "./dxfImportWorkerMain";
import type { DxfImportAnswer, DxfImportRequest } from "./dxfWorkerMessages";
import { packEntities, packedFormOf, unpackEntities, unpackEntitiesInSlices, type PackedEntities } from "./entityPacking";
import { dxfFile, insertedBlockDxf } from "./testing/dxfText";

/** A worker the test answers by hand; it records what the page posts and how often it is ended. */
class FakeWorker implements DxfWorker {
  posted: DxfImportRequest[] = [];
  terminations = 0;
  private messageListeners: ((event: MessageEvent<DxfImportAnswer>) => void)[] = [];
  private errorListeners: ((event: ErrorEvent) => void)[] = [];

  postMessage(message: DxfImportRequest): void {
    this.posted.push(message);
  }
  terminate(): void {
    this.terminations += 1;
  }
  addEventListener(type: "message" | "error", listener: never): void {
    if (type === "message") this.messageListeners.push(listener);
    else this.errorListeners.push(listener);
  }
  answer(data: DxfImportAnswer): void {
    for (const listener of this.messageListeners) listener({ data } as MessageEvent<DxfImportAnswer>);
  }
  fail(message: string): void {
    for (const listener of this.errorListeners) listener({ message, preventDefault() {} } as ErrorEvent);
  }
}

const file = () => dxfFile({ entities: [{ type: "LINE", layer: "WALLS", from: [0, 0], to: [10, 5] }] });

function failure(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error,
  );
}

/** What the real worker main posts for a file. */
async function workerAnswer(input: File, maxUnits = Infinity): Promise<DxfImportAnswer> {
  let posted: DxfImportAnswer | undefined;
  await onMessage({ type: "import", id: 1, file: input, maxUnits }, (message) => (posted = message));
  return posted!;
}

describe("the DXF import worker, seen from the page", () => {
  it("posts the file and the budget, and answers the drawing made from the packed entities", async () => {
    const worker = new FakeWorker();
    const running = importDxf(file(), { maxUnits: 5, workerFactory: () => worker });
    expect(worker.posted).toEqual([{ type: "import", id: 1, file: expect.any(File), maxUnits: 5 }]);
    worker.answer(await workerAnswer(worker.posted[0]!.file));
    const drawing = await running;
    const onThePage = normalizeImportResult(await parseDxfFile(file()));
    expect({ ...drawing, id: "" }).toEqual({ ...onThePage, id: "" });
    expect(worker.terminations).toBe(1);
  });

  it("fails with DxfImportCancelled when aborted while the worker parses, ends it once and ignores a later answer", async () => {
    const worker = new FakeWorker();
    const controller = new AbortController();
    const running = importDxf(file(), { maxUnits: 5, signal: controller.signal, workerFactory: () => worker });
    controller.abort();
    worker.answer(await workerAnswer(file()));
    expect(await failure(running)).toBeInstanceOf(DxfImportCancelled);
    expect(worker.terminations).toBe(1);
  });

  it.each<[string, (worker: FakeWorker) => void, (error: unknown) => void]>([
    [
      "the budget",
      (worker) => worker.answer({ type: "error", id: 1, code: "limit_expansion", message: "" }),
      (error) => {
        expect(error).toBeInstanceOf(DxfLimitError);
        expect((error as Error).message).toBe('Il disegno "plan.dxf" contiene troppi oggetti per essere importato (oltre 5).');
      },
    ],
    ["a start-up failure", (worker) => worker.answer({ type: "error", id: 1, code: "startup", message: "chunk missing" }), (error) => expect((error as Error).message).toBe("chunk missing")],
    ["an error event without a message", (worker) => worker.fail(""), (error) => expect((error as Error).message).toBe("dxfImportWorker failed")],
    ["an error event", (worker) => worker.fail("boom"), (error) => expect((error as Error).message).toBe("boom")],
  ])("reports %s", async (_name, act, check) => {
    const worker = new FakeWorker();
    const running = importDxf(file(), { maxUnits: 5, workerFactory: () => worker });
    act(worker);
    worker.answer(await workerAnswer(file()));
    check(await failure(running));
    expect(worker.terminations).toBe(1);
  });

  it("fails with the factory's own error, and refuses an aborted signal before starting any worker", async () => {
    expect(await failure(importDxf(file(), { workerFactory: () => { throw new Error("no workers here"); } }))).toEqual(new Error("no workers here"));
    let started = 0;
    const aborted = AbortSignal.abort();
    expect(await failure(importDxf(file(), { signal: aborted, workerFactory: () => (started++, new FakeWorker()) }))).toBeInstanceOf(DxfImportCancelled);
    expect(started).toBe(0);
  });

  it("on the page, yields every 2,000 entities so an abort is noticed, and keeps a budget error as it is", async () => {
    const many = dxfFile({ entities: Array.from({ length: 5000 }, (_, i) => ({ type: "LINE" as const, from: [i, 0] as const, to: [i, 1] as const })) });
    const controller = new AbortController();
    const running = importDxf(many, { signal: controller.signal, workerFactory: null });
    // Aborted once the parse is under way: it stops at its next yield.
    setTimeout(() => controller.abort(), 0);
    expect(await failure(running)).toBeInstanceOf(DxfImportCancelled);
    const overBudget = importDxf(many, { maxUnits: 4999, signal: new AbortController().signal, workerFactory: null });
    expect(await failure(overBudget)).toBeInstanceOf(DxfLimitError);
    expect((await importDxf(many, { maxUnits: 5000, workerFactory: null })).vectorEntities).toHaveLength(5000);
  });

  it("has the worker main answer the budget's code with its text", async () => {
    const answer = await workerAnswer(new File([insertedBlockDxf(10, 3)], "b.dxf"), 29);
    expect(answer).toEqual({ type: "error", id: 1, code: "limit_expansion", message: 'Il disegno "b.dxf" contiene troppi oggetti per essere importato (oltre 29).' });
  });
});

describe("packed entities", () => {
  const entities: unknown[] = [
    { kind: "line", layer: "A", x1: 1, y1: 2, x2: 3, y2: 4 },
    { kind: "polyline", layer: "B", points: [{ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 2, y: 0 }], closed: true },
    { kind: "polyline", points: [{ x: 5, y: 5 }, { x: 6, y: 6 }], closed: false },
    { kind: "circle", layer: "A", cx: 1, cy: 1, r: 0.5 },
    { kind: "arc", layer: "", cx: 0, cy: 0, r: 2, startAngle: -Math.PI, endAngle: 0.25 },
    { kind: "text", layer: "T", x: 1, y: 1, value: "Sala riunioni", height: 2.5, rotation: -30 },
    { kind: "text", layer: "T", x: 2, y: 2, value: "", height: 1, rotation: 0 },
    // Kept as records: a kind this version does not know, a field more, a value of another type.
    { kind: "ellipse", layer: "A", cx: 0, cy: 0 },
    { kind: "line", layer: "A", x1: 0, y1: 0, x2: 1, y2: 1, note: "da rilievo" },
    { kind: "circle", layer: 7, cx: 0, cy: 0, r: 1 },
    { kind: "polyline", points: [{ x: 0, y: 0, bulge: 1 }, { x: 1, y: 1 }], closed: false },
  ];

  it("unpack equal to the entities packed, at once and in slices", async () => {
    const packed = packEntities(entities);
    expect(packed.others.map((other) => other.index)).toEqual([7, 8, 9, 10]);
    expect(unpackEntities(packed)).toEqual(entities);
    // Field for field in the same order, so the records read back write the same JSON.
    expect(JSON.stringify(unpackEntities(packed))).toBe(JSON.stringify(entities));
    let turns = 0;
    const many = Array.from({ length: 10_000 }, (_, i) => entities[i % entities.length]);
    let clock = 0;
    const sliced = await unpackEntitiesInSlices(packEntities(many), { now: () => (clock += 1), sliceMs: 2, yieldTurn: async () => void turns++ });
    expect(sliced).toEqual(many);
    expect(turns).toBeGreaterThan(1);
    expect(packedFormOf(sliced)).toBeDefined();
  });

  it("survive a structured clone with their buffers transferred", () => {
    const packed = packEntities(entities, { dx: 10, dy: -1 });
    const cloned = structuredClone<PackedEntities>(packed, { transfer: [packed.numbers.buffer] });
    const moved = unpackEntities(cloned);
    expect(moved[0]).toEqual({ kind: "line", layer: "A", x1: 11, y1: 1, x2: 13, y2: 3 });
    expect(moved[8]).toEqual({ kind: "line", layer: "A", x1: 10, y1: -1, x2: 11, y2: 0, note: "da rilievo" });
    expect((moved).filter((entity) => entity.kind === "text").map((text) => text.kind === "text" && [text.x, text.value])).toEqual([
      [11, "Sala riunioni"],
      [12, ""],
    ]);
  });
});
