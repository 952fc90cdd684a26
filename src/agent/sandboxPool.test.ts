import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HostError } from "./hostError";
import { AGENT_LIMITS } from "./limits";
import { createSandboxPool, type HostHandler, type SandboxRunContext, type SandboxWorkerHandle } from "./sandboxPool";
import { SandboxError, type PoolToWorker } from "./sandboxProtocol";

class FakeWorker implements SandboxWorkerHandle {
  posted: PoolToWorker[] = [];
  terminated = false;
  private messageListeners: ((data: unknown) => void)[] = [];
  private errorListeners: ((error: unknown) => void)[] = [];

  post(message: PoolToWorker) {
    this.posted.push(message);
  }
  onMessage(listener: (data: unknown) => void) {
    this.messageListeners.push(listener);
  }
  onError(listener: (error: unknown) => void) {
    this.errorListeners.push(listener);
  }
  onExit() {}
  terminate() {
    this.terminated = true;
  }
  send(data: unknown) {
    for (const listener of this.messageListeners) listener(data);
  }
  fail(error: unknown) {
    for (const listener of this.errorListeners) listener(error);
  }
  ready() {
    this.send({ t: "ready", initMs: 12, wasmBytes: 16_777_216 });
  }
  execs() {
    return this.posted.filter((message) => message.t === "exec");
  }
  lastExecId(): number {
    const exec = this.execs().at(-1);
    if (exec === undefined) throw new Error("no exec posted");
    return exec.execId;
  }
  succeed(execId = this.lastExecId(), extra: Record<string, unknown> = {}) {
    this.send({ t: "done", execId, ok: true, recycle: false, logs: [], logTruncated: false, stats: STATS, resultJson: "42", ...extra });
  }
}

const STATS = { maxCopyChars: 0, hostCalls: 0, logCalls: 0, ms: 3, wasmBytes: 16_777_216, wasmStderr: [] };

function setup(hostHandler: HostHandler<SandboxRunContext> = () => Promise.resolve("{}")) {
  const workers: FakeWorker[] = [];
  const pool = createSandboxPool<SandboxRunContext>({
    spawn: () => {
      const worker = new FakeWorker();
      workers.push(worker);
      return worker;
    },
    hostHandler,
  });
  const worker = (index: number) => {
    const found = workers[index];
    if (!found) throw new Error(`no worker ${index}`);
    return found;
  };
  return { pool, workers, worker };
}

// Lets promise callbacks run without moving the clock.
const flush = () => vi.advanceTimersByTimeAsync(0);

async function settled<T>(promise: Promise<T>): Promise<{ value?: T; error?: SandboxError }> {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: error as SandboxError };
  }
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the sandbox pool", () => {
  it("starts a worker with the limits, runs a script on it once ready and reuses it", async () => {
    const { pool, workers, worker } = setup();
    const first = pool.execute("return 42", { extraMethods: ["proposals.propose"] });
    await flush();
    expect(worker(0).posted).toEqual([{ t: "init", limits: AGENT_LIMITS }]);
    // Loading the engine is not charged to the script: a slow start is no time-out.
    await vi.advanceTimersByTimeAsync(9_000);
    worker(0).ready();
    await flush();
    expect(worker(0).execs()).toEqual([{ t: "exec", execId: 1, code: "return 42", limits: AGENT_LIMITS, extraMethods: ["proposals.propose"] }]);
    worker(0).succeed();
    await expect(first).resolves.toMatchObject({ t: "done", ok: true, resultJson: "42" });

    const second = pool.execute("return 1");
    await flush();
    expect(worker(0).execs().at(-1)).toMatchObject({ execId: 2, extraMethods: [] });
    worker(0).succeed();
    await second;
    expect(workers).toHaveLength(1);
    expect(pool.stats()).toMatchObject({ spawned: 1, executed: 2, killed: 0 });
  });

  it("queues four behind the running script, refuses a sixth and runs the queue in order", async () => {
    const { pool, worker } = setup();
    const jobs = [1, 2, 3, 4, 5].map((n) => pool.execute(`return ${n}`));
    const sixth = await settled(pool.execute("return 6"));
    expect(sixth.error).toMatchObject({ name: "SandboxError", kind: "busy", message: "sandbox busy: 4 already queued" });
    worker(0).ready();
    for (let n = 1; n <= 5; n += 1) {
      await flush();
      expect(worker(0).execs().at(-1)).toMatchObject({ code: `return ${n}` });
      worker(0).succeed();
      await jobs[n - 1];
    }
    expect(pool.stats().rejectedBusy).toBe(1);
  });

  it("ends a job that waited 8 s in the queue without sending it to the worker", async () => {
    const { pool, worker } = setup();
    // The first script waits for a slow engine, which is not charged to it; the second one waits behind it.
    void pool.execute("return 1");
    const waiting = settled(pool.execute("return 2"));
    await vi.advanceTimersByTimeAsync(AGENT_LIMITS.queueWaitMs - 1);
    await flush();
    expect(pool.stats().executed).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect((await waiting).error).toMatchObject({ kind: "queue-timeout", message: "waited too long in queue" });
    worker(0).ready();
    await flush();
    worker(0).succeed();
    await flush();
    expect(worker(0).execs().map((exec) => exec.code)).toEqual(["return 1"]);
  });

  it("keeps the worker when the worker's own deadline ends a run, and replaces it when no answer comes in 5,250 ms", async () => {
    const { pool, workers, worker } = setup();
    const inner = settled(pool.execute("while (true) {}"));
    worker(0).ready();
    await flush();
    const logs = ["before the loop"];
    worker(0).send({
      t: "done",
      execId: worker(0).lastExecId(),
      ok: false,
      kind: "timeout",
      error: "execution exceeded 5000 ms",
      recycle: false,
      logs,
      logTruncated: false,
      stats: STATS,
    });
    const innerError = (await inner).error;
    expect(innerError).toMatchObject({ kind: "timeout", message: "execution exceeded 5000 ms", logs, stats: STATS });
    expect(innerError?.killed).toBeUndefined();
    expect(worker(0).terminated).toBe(false);

    const outer = settled(pool.execute("while (true) {}"));
    await flush();
    await vi.advanceTimersByTimeAsync(5_249);
    expect(worker(0).terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await outer).error).toMatchObject({ kind: "timeout", message: "execution exceeded 5000 ms (killed from outside)", killed: true });
    expect(worker(0).terminated).toBe(true);
    // The replacement starts at once; the late answer of the old worker is dropped.
    expect(workers).toHaveLength(2);
    worker(0).succeed(2);
    expect(pool.stats().lateDiscarded).toBe(1);
  });

  it("takes a cancelled job out of the queue, and replaces the worker of a cancelled running job", async () => {
    const { pool, workers, worker } = setup();
    const controllers = [new AbortController(), new AbortController(), new AbortController()];
    const jobs = controllers.map((controller, n) => settled(pool.execute(`return ${n}`, { signal: controller.signal })));
    worker(0).ready();
    await flush();

    controllers[1]?.abort();
    expect((await jobs[1])?.error).toMatchObject({ kind: "cancelled", message: "request cancelled by the client or the app" });
    expect(worker(0).terminated).toBe(false);

    controllers[0]?.abort();
    expect((await jobs[0])?.error).toMatchObject({ kind: "cancelled", message: "request cancelled by the client or the app" });
    expect(worker(0).terminated).toBe(true);
    expect(workers).toHaveLength(2);
    worker(1).ready();
    await flush();
    expect(worker(1).execs()).toEqual([expect.objectContaining({ code: "return 2" })]);
    worker(1).succeed();
    expect((await jobs[2])?.value).toMatchObject({ ok: true });
  });

  it("refuses a submission whose signal is already aborted without touching the queue", async () => {
    const { pool, worker } = setup();
    void pool.execute("return 1");
    for (let n = 0; n < 4; n += 1) void pool.execute("return 2");
    const aborted = AbortSignal.abort();
    expect((await settled(pool.execute("return 3", { signal: aborted }))).error).toMatchObject({ kind: "cancelled", message: "request cancelled" });
    // The queue is still full.
    expect((await settled(pool.execute("return 4"))).error).toMatchObject({ kind: "busy" });
    worker(0).ready();
  });

  it.each([
    ["65,536 bytes", "é".repeat(32_768), undefined],
    ["65,537 bytes", `${"é".repeat(32_768)}a`, { kind: "invalid", message: "code larger than 65536 bytes" }],
    ["a number", 42, { kind: "invalid", message: "code must be a string" }],
  ])("checks the code's size and type before queuing: %s", async (_name, code, expected) => {
    const { pool, workers, worker } = setup();
    const job = settled(pool.execute(code));
    if (expected) {
      expect((await job).error).toMatchObject(expected);
      expect(workers).toHaveLength(0);
    } else {
      worker(0).ready();
      await flush();
      worker(0).succeed();
      expect((await job).value).toBeDefined();
    }
  });

  it.each([
    ["an answer of 8 MiB", () => Promise.resolve("x".repeat(8_388_608)), { ok: true }],
    ["an answer over 8 MiB", () => Promise.resolve(`"${"é".repeat(4_194_304)}"`), { ok: false, error: new HostError("too_large").message }],
    ["a host error", () => Promise.reject(new HostError("not_available")), { ok: false, error: "[not_available] The requested data is not available." }],
    ["any other failure", () => Promise.reject(new Error("secret path /home/x")), { ok: false, error: "[internal] Internal error." }],
    ["an answer that is not text", () => Promise.resolve(7 as unknown as string), { ok: false, error: "[internal] Internal error." }],
  ])("relays a host call and answers %s", async (_name, handler, expected) => {
    const calls: unknown[] = [];
    const { pool, worker } = setup((call) => {
      calls.push({ method: call.method, argsJson: call.argsJson, alive: call.alive() });
      return handler();
    });
    const ctx = { extraMethods: [] };
    void pool.execute("return 1", ctx);
    worker(0).ready();
    await flush();
    worker(0).send({ t: "hostCall", execId: 1, callId: 3, method: "devices.list", argsJson: '{"limit":1}' });
    await flush();
    expect(calls).toEqual([{ method: "devices.list", argsJson: '{"limit":1}', alive: true }]);
    expect(worker(0).posted.at(-1)).toMatchObject({ t: "hostResult", execId: 1, callId: 3, ...expected });
  });

  it("drops host calls of another run and of a run context that is no longer current", async () => {
    let current = true;
    const handler = vi.fn(() => Promise.resolve("1"));
    const { pool, worker } = setup(handler);
    void pool.execute("return 1", { isCurrent: () => current });
    worker(0).ready();
    await flush();
    worker(0).send({ t: "hostCall", execId: 9, callId: 1, method: "projects.list", argsJson: "" });
    current = false;
    worker(0).send({ t: "hostCall", execId: 1, callId: 2, method: "projects.list", argsJson: "" });
    await flush();
    expect(handler).not.toHaveBeenCalled();
    expect(worker(0).posted.filter((message) => message.t === "hostResult")).toEqual([]);
    expect(pool.stats()).toMatchObject({ lateDiscarded: 1, staleGenDiscarded: 1 });
  });

  it("delivers the result of a run whose worker asks to be replaced, and replaces it", async () => {
    const { pool, workers, worker } = setup();
    const job = pool.execute("return 1");
    worker(0).ready();
    await flush();
    worker(0).succeed(1, { recycle: true });
    await expect(job).resolves.toMatchObject({ ok: true });
    expect(worker(0).terminated).toBe(true);
    expect(workers).toHaveLength(2);
    expect(pool.stats().recycled).toBe(1);
  });

  it.each([
    ["an error event", (worker: FakeWorker) => worker.fail({ message: "boom" }), "boom"],
    ["a fatal message", (worker: FakeWorker) => worker.send({ t: "fatal", error: "no wasm" }), "no wasm"],
  ])("fails the running job with worker-crash on %s", async (_name, crash, message) => {
    const { pool, worker } = setup();
    const job = settled(pool.execute("return 1"));
    worker(0).ready();
    await flush();
    crash(worker(0));
    expect((await job).error).toMatchObject({ kind: "worker-crash", message });
    expect(worker(0).terminated).toBe(true);
  });

  it("fails a job whose worker sends no ready within 10 s, and starts another worker after a pause", async () => {
    const { pool, workers } = setup();
    const job = settled(pool.execute("return 1"));
    await vi.advanceTimersByTimeAsync(AGENT_LIMITS.workerReadyMs);
    expect((await job).error).toMatchObject({ kind: "worker-crash", message: "worker did not become ready" });
    expect(workers[0]?.terminated).toBe(true);
    expect(workers).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(250);
    expect(workers).toHaveLength(2);
  });

  it("waits longer after each worker that fails to load, up to 30 s, and starts at once again after one became ready", async () => {
    const { pool, workers, worker } = setup();
    const spawnedAt: number[] = [];
    let clock = 0;
    const failNewest = async (before: number) => {
      // Let the clock run until the next worker is spawned, then make it fail to load.
      while (workers.length === before) {
        await vi.advanceTimersByTimeAsync(50);
        clock += 50;
      }
      spawnedAt.push(clock);
      worker(workers.length - 1).send({ t: "fatal", error: "cannot load" });
    };
    const first = settled(pool.execute("return 1"));
    spawnedAt.push(0);
    worker(0).send({ t: "fatal", error: "cannot load" });
    expect((await first).error).toMatchObject({ kind: "worker-crash", message: "cannot load" });
    // A script that comes while the pool waits fails at once.
    expect((await settled(pool.execute("return 2"))).error).toMatchObject({ kind: "worker-crash", message: "worker did not become ready" });
    expect((await settled(pool.warm())).error).toMatchObject({ kind: "worker-crash", message: "worker did not become ready" });
    for (let n = 1; n < 10; n += 1) await failNewest(n);
    const gaps = spawnedAt.slice(1).map((at, i) => at - (spawnedAt[i] as number));
    expect(gaps).toEqual([250, 500, 1_000, 2_000, 4_000, 8_000, 16_000, 30_000, 30_000]);

    // A worker that loads resets the wait: the next failure waits 250 ms again.
    while (workers.length === 10) await vi.advanceTimersByTimeAsync(1_000);
    worker(10).ready();
    const job = pool.execute("return 3");
    await flush();
    worker(10).succeed();
    await job;
    worker(10).fail({ message: "crashed after loading" });
    // A worker that had loaded is replaced at once.
    expect(workers).toHaveLength(12);
    worker(11).send({ t: "fatal", error: "cannot load" });
    await vi.advanceTimersByTimeAsync(249);
    expect(workers).toHaveLength(12);
    await vi.advanceTimersByTimeAsync(1);
    expect(workers).toHaveLength(13);
  });

  it("fails a job whose worker cannot even be created, and tries again after a pause", async () => {
    let attempts = 0;
    const pool = createSandboxPool<SandboxRunContext>({
      spawn: () => {
        attempts += 1;
        throw new Error("worker-src refused");
      },
      hostHandler: () => Promise.resolve("{}"),
    });
    expect((await settled(pool.execute("return 1"))).error).toMatchObject({ kind: "internal", message: "worker-src refused" });
    expect((await settled(pool.execute("return 2"))).error).toMatchObject({ kind: "worker-crash", message: "worker did not become ready" });
    await vi.advanceTimersByTimeAsync(250);
    expect(attempts).toBe(2);
    pool.close();
  });

  it("ends everything queued and running at close and refuses later submissions", async () => {
    const { pool, workers, worker } = setup();
    const running = settled(pool.execute("return 1"));
    const queued = settled(pool.execute("return 2"));
    worker(0).ready();
    await flush();
    pool.close();
    expect((await running).error).toMatchObject({ kind: "closed", message: "sandbox closed" });
    expect((await queued).error).toMatchObject({ kind: "closed", message: "sandbox closed" });
    expect((await settled(pool.execute("return 3"))).error).toMatchObject({ kind: "closed", message: "sandbox closed" });
    expect(worker(0).terminated).toBe(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(workers).toHaveLength(1);
  });

  it("ends everything with revoked on revoke and starts a fresh worker", async () => {
    const { pool, workers, worker } = setup();
    const running = settled(pool.execute("return 1"));
    const queued = settled(pool.execute("return 2"));
    worker(0).ready();
    await flush();
    pool.revoke("consent withdrawn");
    expect((await running).error).toMatchObject({ kind: "revoked", message: "request cancelled: consent withdrawn" });
    expect((await queued).error).toMatchObject({ kind: "revoked" });
    expect(workers).toHaveLength(2);
    const warm = pool.warm();
    worker(1).ready();
    await expect(warm).resolves.toEqual(expect.any(Number));
  });

  it("answers the cold-start time from warm", async () => {
    const { pool, worker } = setup();
    const warm = pool.warm();
    await vi.advanceTimersByTimeAsync(40);
    worker(0).ready();
    await expect(warm).resolves.toBeGreaterThanOrEqual(40);
    expect(pool.stats().coldStartMs).toHaveLength(1);
  });
});
