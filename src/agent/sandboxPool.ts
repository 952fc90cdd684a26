// Owns the sandbox worker on the page: one script at a time, a short queue, an outer deadline,
// host calls relayed to the host handler, and a fresh worker whenever one crashes, overruns, is
// cancelled or asks to be replaced. Every message is checked against the current worker, the
// active job and its number before it has any effect.
import { HostError } from "./hostError";
import { agentLimits, type AgentLimits } from "./limits";
import {
  SandboxError,
  utf8Length,
  type DoneMessage,
  type PoolToWorker,
  type SandboxErrorKind,
  type SuccessfulDone,
} from "./sandboxProtocol";

export interface SandboxWorkerHandle {
  post(message: PoolToWorker): void;
  onMessage(listener: (data: unknown) => void): void;
  onError(listener: (error: unknown) => void): void;
  onExit(listener: (code: number) => void): void;
  terminate(): void;
}

export type SandboxSpawn = () => SandboxWorkerHandle;

/** What the pool reads of a run context; the whole context goes on to the host handler. */
export interface SandboxRunContext {
  signal?: AbortSignal;
  extraMethods?: readonly string[];
  isCurrent?: () => boolean;
}

export interface HostCall<C> {
  method: string;
  argsJson: string;
  ctx: C;
  /** True while the call still belongs to the running execute. */
  alive: () => boolean;
}

export type HostHandler<C> = (call: HostCall<C>) => Promise<string>;

export interface SandboxPoolOptions<C extends SandboxRunContext> {
  spawn: SandboxSpawn;
  hostHandler: HostHandler<C>;
  limits?: Partial<AgentLimits>;
  now?: () => number;
}

export interface SandboxPoolStats {
  spawned: number;
  killed: number;
  lateDiscarded: number;
  wasmAborts: number;
  staleGenDiscarded: number;
  rejectedBusy: number;
  executed: number;
  recycled: number;
  coldStartMs: number[];
}

export interface SandboxPool<C extends SandboxRunContext> {
  execute(code: unknown, ctx?: C): Promise<SuccessfulDone>;
  revoke(reason?: string): void;
  close(): void;
  warm(): Promise<number>;
  stats(): SandboxPoolStats;
}

/** Restarts after a worker that never became ready wait this long, doubling up to the maximum. */
export const RESTART_BACKOFF_MS = Object.freeze({ first: 250, max: 30_000 });

type Timer = ReturnType<typeof setTimeout>;

interface WorkerRecord {
  seq: number;
  handle: SandboxWorkerHandle;
  dead: boolean;
  ready: boolean;
  spawnedAt: number;
  readiness: Promise<number>;
  resolveReady: (coldMs: number) => void;
  rejectReady: (error: SandboxError) => void;
  readyTimer: Timer | null;
  coldMs: number | null;
  initMs: number | null;
}

interface Job<C> {
  execId: number;
  code: string;
  ctx: C;
  resolve: (done: SuccessfulDone) => void;
  reject: (error: unknown) => void;
  settled: boolean;
  worker: WorkerRecord | null;
  timer: Timer | null;
  detach: (() => void) | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

function errorText(error: unknown): string {
  const message = isRecord(error) ? error.message : undefined;
  return typeof message === "string" && message !== "" ? message : String(error);
}

const notReady = () => new SandboxError("worker-crash", "worker did not become ready");

export function createSandboxPool<C extends SandboxRunContext>(options: SandboxPoolOptions<C>): SandboxPool<C> {
  const { spawn, hostHandler } = options;
  const limits = agentLimits(options.limits);
  const now = options.now ?? (() => performance.now());

  let current: WorkerRecord | null = null;
  let active: Job<C> | null = null;
  const queue: Job<C>[] = [];
  let nextExecId = 1;
  let workerSeq = 0;
  let closed = false;
  let restartTimer: Timer | null = null;
  let backoffMs: number = RESTART_BACKOFF_MS.first;
  const counters: SandboxPoolStats = {
    spawned: 0,
    killed: 0,
    lateDiscarded: 0,
    wasmAborts: 0,
    staleGenDiscarded: 0,
    rejectedBusy: 0,
    executed: 0,
    recycled: 0,
    coldStartMs: [],
  };

  // ---- workers --------------------------------------------------------------------------------

  function spawnWorker(): WorkerRecord {
    workerSeq += 1;
    let handle: SandboxWorkerHandle;
    try {
      handle = spawn();
    } catch (error) {
      // A worker that cannot even be created is an engine that cannot load.
      replaceWorker(true);
      throw error;
    }
    let resolveReady!: (coldMs: number) => void;
    let rejectReady!: (error: SandboxError) => void;
    const readiness = new Promise<number>((resolve, reject) => {
      resolveReady = resolve;
      rejectReady = reject;
    });
    readiness.catch(() => undefined);
    const record: WorkerRecord = {
      seq: workerSeq,
      handle,
      dead: false,
      ready: false,
      spawnedAt: now(),
      readiness,
      resolveReady,
      rejectReady,
      readyTimer: null,
      coldMs: null,
      initMs: null,
    };
    current = record;
    counters.spawned += 1;
    handle.onMessage((data) => onMessage(record, data));
    handle.onError((error) => workerGone(record, "worker-crash", errorText(error)));
    handle.onExit((code) => workerGone(record, "worker-crash", `worker exited (${code})`));
    handle.post({ t: "init", limits });
    record.readyTimer = setTimeout(() => workerGone(record, "worker-crash", "worker did not become ready"), limits.workerReadyMs);
    return record;
  }

  function killWorker(record: WorkerRecord, reason: string): void {
    if (record.dead) return;
    record.dead = true;
    if (record.readyTimer !== null) clearTimeout(record.readyTimer);
    record.readyTimer = null;
    try {
      record.handle.terminate();
    } catch {
      // already gone
    }
    counters.killed += 1;
    if (current === record) current = null;
    record.rejectReady(new SandboxError("worker-crash", reason));
  }

  // After a worker that never became ready, wait before the next one, so that an engine that
  // cannot load does not spin; a worker that becomes ready resets the wait.
  function replaceWorker(afterFailure: boolean): void {
    if (closed || current !== null || restartTimer !== null) return;
    if (!afterFailure) {
      try {
        spawnWorker();
      } catch {
        // spawnWorker has scheduled the next try
      }
      return;
    }
    const delay = backoffMs;
    backoffMs = Math.min(backoffMs * 2, RESTART_BACKOFF_MS.max);
    restartTimer = setTimeout(() => {
      restartTimer = null;
      if (closed || current !== null) return;
      try {
        spawnWorker();
      } catch {
        // spawnWorker has scheduled the next try
      }
    }, delay);
  }

  function workerGone(record: WorkerRecord, kind: SandboxErrorKind, message: string): void {
    if (record.dead) return;
    const wasReady = record.ready;
    killWorker(record, message);
    replaceWorker(!wasReady);
    if (active !== null && active.worker === record) settleJob(active, new SandboxError(kind, message));
  }

  // ---- messages -------------------------------------------------------------------------------

  function onMessage(record: WorkerRecord, data: unknown): void {
    if (record.dead || current !== record || !isRecord(data)) {
      counters.lateDiscarded += 1;
      return;
    }
    switch (data.t) {
      case "ready": {
        record.ready = true;
        if (record.readyTimer !== null) clearTimeout(record.readyTimer);
        record.readyTimer = null;
        record.coldMs = now() - record.spawnedAt;
        record.initMs = typeof data.initMs === "number" ? data.initMs : null;
        counters.coldStartMs.push(record.coldMs);
        backoffMs = RESTART_BACKOFF_MS.first;
        record.resolveReady(record.coldMs);
        return;
      }
      case "fatal":
        workerGone(record, "worker-crash", String(data.error));
        return;
      case "hostCall":
        relayHostCall(record, data);
        return;
      case "done":
        onDone(record, data as unknown as DoneMessage);
        return;
      default:
        counters.lateDiscarded += 1;
    }
  }

  function onDone(record: WorkerRecord, done: DoneMessage): void {
    const job = active;
    if (job === null || job.worker !== record || job.execId !== done.execId) {
      counters.lateDiscarded += 1;
      return;
    }
    const stderr = "stats" in done && isRecord(done.stats) ? done.stats.wasmStderr : undefined;
    if (Array.isArray(stderr)) counters.wasmAborts += stderr.length;
    if (done.recycle === true) {
      counters.recycled += 1;
      killWorker(record, "recycle");
      replaceWorker(false);
    }
    if (done.ok === true) {
      settleJob(job, done);
      return;
    }
    // A worker-reported failure without a kind or a text still ends as an error.
    const kind: unknown = done.kind;
    const text: unknown = done.error;
    const message = typeof text === "string" && text !== "" ? text : "error";
    const extras = "logs" in done ? { logs: done.logs, stats: done.stats } : {};
    settleJob(job, new SandboxError(typeof kind === "string" && kind !== "" ? kind : "error", message, extras));
  }

  function relayHostCall(record: WorkerRecord, call: Record<string, unknown>): void {
    const job = active;
    const { execId, callId } = call;
    if (job === null || job.worker !== record || job.execId !== execId) {
      counters.lateDiscarded += 1;
      return;
    }
    const { ctx } = job;
    const isCurrent = () => typeof ctx.isCurrent !== "function" || ctx.isCurrent();
    if (!isCurrent()) {
      counters.staleGenDiscarded += 1;
      return;
    }
    const belongs = () => !record.dead && current === record && active === job && !job.settled && job.execId === execId;
    const alive = () => belongs() && isCurrent();
    const method = typeof call.method === "string" ? call.method : "";
    const argsJson = typeof call.argsJson === "string" ? call.argsJson : "";

    Promise.resolve()
      .then(() => hostHandler({ method, argsJson, ctx, alive }))
      .then(
        (answer): PoolToWorker => {
          if (typeof answer !== "string") throw new HostError("internal");
          if (utf8Length(answer) > limits.maxHostPayloadBytes) throw new HostError("too_large");
          return { t: "hostResult", execId: job.execId, callId: callId as number, ok: true, json: answer };
        },
      )
      .catch(
        (error: unknown): PoolToWorker => ({
          t: "hostResult",
          execId: job.execId,
          callId: callId as number,
          ok: false,
          error: (error instanceof HostError ? error : new HostError("internal")).message,
        }),
      )
      .then((reply) => {
        if (!belongs()) counters.lateDiscarded += 1;
        else if (!isCurrent()) counters.staleGenDiscarded += 1;
        else record.handle.post(reply);
      })
      .catch(() => {
        // posting to a worker that is going away
      });
  }

  // ---- jobs -----------------------------------------------------------------------------------

  function clearJobTimer(job: Job<C>): void {
    if (job.timer !== null) clearTimeout(job.timer);
    job.timer = null;
  }

  function finish(job: Job<C>): void {
    job.settled = true;
    clearJobTimer(job);
    job.detach?.();
    job.detach = null;
  }

  function settleJob(job: Job<C>, outcome: SuccessfulDone | Error): void {
    if (job.settled) return;
    finish(job);
    if (active === job) active = null;
    counters.executed += 1;
    if (outcome instanceof Error) job.reject(outcome);
    else job.resolve(outcome);
    if (closed || active !== null) return;
    const next = queue.shift();
    if (next !== undefined) {
      clearJobTimer(next);
      startJob(next);
    }
  }

  function rejectQueued(job: Job<C>, error: SandboxError): void {
    if (job.settled) return;
    finish(job);
    const index = queue.indexOf(job);
    if (index >= 0) queue.splice(index, 1);
    job.reject(error);
  }

  function startJob(job: Job<C>): void {
    active = job;
    let record: WorkerRecord;
    try {
      if (current === null) {
        if (restartTimer !== null) {
          settleJob(job, notReady());
          return;
        }
        spawnWorker();
      }
      record = current as unknown as WorkerRecord;
    } catch (error) {
      settleJob(job, new SandboxError("internal", errorText(error)));
      return;
    }
    job.worker = record;
    // A cold worker's loading time is not charged to the job.
    record.readiness.then(
      () => {
        if (job.settled || active !== job || current !== record) return;
        try {
          job.timer = setTimeout(() => onDeadline(job, record), limits.deadlineMs + limits.killGraceMs);
          record.handle.post({
            t: "exec",
            execId: job.execId,
            code: job.code,
            limits,
            extraMethods: [...(job.ctx.extraMethods ?? [])],
          });
        } catch (error) {
          settleJob(job, error instanceof SandboxError ? error : new SandboxError("internal", errorText(error)));
        }
      },
      (error: unknown) => settleJob(job, error instanceof SandboxError ? error : new SandboxError("internal", errorText(error))),
    );
  }

  function onDeadline(job: Job<C>, record: WorkerRecord): void {
    if (active !== job) return;
    killWorker(record, "deadline");
    replaceWorker(false);
    settleJob(job, new SandboxError("timeout", `execution exceeded ${limits.deadlineMs} ms (killed from outside)`, { killed: true }));
  }

  function cancel(job: Job<C>): void {
    if (job.settled) return;
    const error = new SandboxError("cancelled", "request cancelled by the client or the app", { killed: active === job ? true : undefined });
    if (active !== job) {
      rejectQueued(job, error);
      return;
    }
    if (job.worker !== null) killWorker(job.worker, "cancelled");
    replaceWorker(false);
    settleJob(job, error);
  }

  return {
    execute(code: unknown, ctx?: C): Promise<SuccessfulDone> {
      if (closed) return Promise.reject(new SandboxError("closed", "sandbox closed"));
      if (typeof code !== "string") return Promise.reject(new SandboxError("invalid", "code must be a string"));
      if (utf8Length(code) > limits.maxCodeBytes) {
        return Promise.reject(new SandboxError("invalid", `code larger than ${limits.maxCodeBytes} bytes`));
      }
      const context = (ctx ?? {}) as C;
      return new Promise<SuccessfulDone>((resolve, reject) => {
        const job: Job<C> = {
          execId: nextExecId,
          code,
          ctx: context,
          resolve,
          reject,
          settled: false,
          worker: null,
          timer: null,
          detach: null,
        };
        nextExecId += 1;
        const { signal } = context;
        if (signal) {
          if (signal.aborted) {
            job.settled = true;
            reject(new SandboxError("cancelled", "request cancelled"));
            return;
          }
          const onAbort = () => cancel(job);
          signal.addEventListener("abort", onAbort, { once: true });
          job.detach = () => signal.removeEventListener("abort", onAbort);
        }
        if (active !== null) {
          if (queue.length >= limits.queueMax) {
            counters.rejectedBusy += 1;
            finish(job);
            reject(new SandboxError("busy", `sandbox busy: ${queue.length} already queued`));
            return;
          }
          job.timer = setTimeout(() => {
            if (queue.includes(job)) rejectQueued(job, new SandboxError("queue-timeout", "waited too long in queue"));
          }, limits.queueWaitMs);
          queue.push(job);
          return;
        }
        startJob(job);
      });
    },

    revoke(reason = "revoked") {
      const error = () => new SandboxError("revoked", `request cancelled: ${reason}`);
      for (const job of [...queue]) rejectQueued(job, error());
      if (current !== null) killWorker(current, reason);
      if (active !== null) settleJob(active, error());
      for (const job of [...queue]) rejectQueued(job, error());
      replaceWorker(false);
    },

    close() {
      if (closed) return;
      closed = true;
      if (restartTimer !== null) clearTimeout(restartTimer);
      restartTimer = null;
      for (const job of [...queue]) rejectQueued(job, new SandboxError("closed", "sandbox closed"));
      if (active !== null) settleJob(active, new SandboxError("closed", "sandbox closed"));
      if (current !== null) killWorker(current, "close");
    },

    warm() {
      if (closed) return Promise.reject(new SandboxError("closed", "sandbox closed"));
      try {
        if (current === null) {
          if (restartTimer !== null) return Promise.reject(notReady());
          spawnWorker();
        }
      } catch (error) {
        return Promise.reject(new SandboxError("internal", errorText(error)));
      }
      return (current as unknown as WorkerRecord).readiness;
    },

    stats: () => ({ ...counters, coldStartMs: [...counters.coldStartMs] }),
  };
}
