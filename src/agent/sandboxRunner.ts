// The inside of the sandbox worker: loads the QuickJS engine once, then runs each script in a fresh
// runtime and context with a memory limit, a stack limit and an interrupt handler that enforces the
// deadline, the memory ceiling and the call limits. Strings leave the engine only after being cut
// inside it, results are measured before they are copied, and every run ends with one `done`.
import type { QuickJSContext, QuickJSDeferredPromise, QuickJSHandle, QuickJSRuntime, QuickJSWASMModule } from "quickjs-emscripten-core";
import type { AgentLimits } from "./limits";
import { buildSandboxPrelude, honouredExtraMethods, wrapAgentCode } from "./sandboxPrelude";
import { clipText, jsonDepth, utf8Length, type DoneMessage, type SandboxErrorKind, type WorkerToPool } from "./sandboxProtocol";

/** A loaded engine and the WebAssembly memory it runs in. */
export interface SandboxEngine {
  module: QuickJSWASMModule;
  memory: () => WebAssembly.Memory;
}

export type EngineLoader = (limits: AgentLimits, onStderr: (line: string) => void) => Promise<SandboxEngine>;

export interface SandboxRunnerOptions {
  post: (message: WorkerToPool) => void;
  loadEngine: EngineLoader;
  now?: () => number;
}

type AbortReason = "timeout" | "memory" | "host-call-limit" | "log-call-limit" | "cancelled";

interface Ending {
  kind?: SandboxErrorKind;
  error?: string;
  resultJson?: string;
}

const OOM = /out of memory/i;
const STDERR_LINES = 20;
const STDERR_CHARS = 300;

const messageOf = (error: unknown): string => {
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
};

const stackOf = (error: unknown): string => {
  const stack = typeof error === "object" && error !== null ? (error as { stack?: unknown }).stack : undefined;
  return typeof stack === "string" && stack !== "" ? stack : String(error);
};

export interface SandboxRunner {
  handleMessage(data: unknown): void;
}

export function createSandboxRunner(options: SandboxRunnerOptions): SandboxRunner {
  const { post, loadEngine } = options;
  const now = options.now ?? (() => performance.now());
  let engine: SandboxEngine | null = null;
  let busy = false;
  let onHostResult: ((message: Record<string, unknown>) => void) | null = null;
  let onCancel: ((execId: unknown) => void) | null = null;
  let stderr: string[] = [];
  let runningExecId: number | null = null;

  const keepStderr = (line: string) => {
    if (stderr.length < STDERR_LINES) stderr.push(String(line).slice(0, STDERR_CHARS));
  };

  async function init(limits: AgentLimits): Promise<void> {
    const start = now();
    try {
      engine = await loadEngine(limits, keepStderr);
      post({ t: "ready", initMs: now() - start, wasmBytes: engine.memory().buffer.byteLength });
    } catch (error) {
      post({ t: "fatal", error: stackOf(error) });
    }
  }

  async function run(execId: number, code: string, limits: AgentLimits, extraMethods: string[], loaded: SandboxEngine): Promise<DoneMessage> {
    const start = now();
    const deadline = start + limits.deadlineMs;
    const innerDeadline = limits.disableInnerDeadline !== true;
    const memoryBytes = () => loaded.memory().buffer.byteLength;

    let aborted: AbortReason | null = null;
    let hostCalls = 0;
    let logCalls = 0;
    let logBytes = 0;
    const logs: string[] = [];
    let logTruncated = false;
    const pending = new Map<number, QuickJSDeferredPromise>();
    let nextCallId = 1;
    let wake: (() => void) | null = null;
    let oomSeen = false;
    let maxCopyChars = 0;
    let recycle = false;

    let runtime: QuickJSRuntime | null = null;
    let vm: QuickJSContext | null = null;
    let mainFn: QuickJSHandle | null = null;
    let resultPromise: QuickJSHandle | null = null;
    let clip: QuickJSHandle | null = null;

    const abort = (reason: AbortReason) => {
      if (aborted === null) aborted = reason;
    };
    const pastDeadline = () => innerDeadline && now() > deadline;

    // At most `max` characters ever leave the engine: a longer string is cut inside it first.
    function copyGuestString(context: QuickJSContext, handle: QuickJSHandle, max: number): { text: string; length: number } {
      if (context.typeof(handle) !== "string") throw new Error("not a string");
      const lengthHandle = context.getProp(handle, "length");
      const length = context.getNumber(lengthHandle);
      lengthHandle.dispose();
      let text: string;
      if (length > max) {
        if (clip === null) throw new Error("no string cutter");
        const limit = context.newNumber(max);
        const cut = context.unwrapResult(context.callFunction(clip, context.undefined, handle, limit));
        limit.dispose();
        text = context.getString(cut);
        cut.dispose();
      } else {
        text = context.getString(handle);
      }
      if (text.length > maxCopyChars) maxCopyChars = text.length;
      return { text, length };
    }

    function readGuestError(context: QuickJSContext, handle: QuickJSHandle): { nullish: boolean; name: string; message: string } {
      const max = limits.maxErrorChars;
      const readText = (value: QuickJSHandle) => {
        const copied = copyGuestString(context, value, max + 1);
        return clipText(copied.text, max);
      };
      try {
        const type = context.typeof(handle);
        if (type === "string") return { nullish: false, name: "", message: readText(handle) };
        if (type === "undefined") return { nullish: true, name: "", message: "undefined" };
        if (type === "number" || type === "boolean") return { nullish: false, name: "", message: clipText(String(context.dump(handle)), max) };
        if (type === "bigint") return { nullish: false, name: "", message: "[bigint]" };
        if (type === "object" && context.sameValue(handle, context.null)) return { nullish: true, name: "", message: "null" };
        const member = (key: string) => {
          const value = context.getProp(handle, key);
          try {
            return context.typeof(value) === "string" ? readText(value) : "";
          } finally {
            value.dispose();
          }
        };
        return { nullish: false, name: member("name"), message: member("message") };
      } catch {
        return { nullish: false, name: "", message: "[error could not be read]" };
      }
    }

    function onLog(context: QuickJSContext, line: QuickJSHandle): void {
      logCalls += 1;
      if (logCalls > limits.maxLogCalls) {
        abort("log-call-limit");
        return;
      }
      const { text, length } = copyGuestString(context, line, limits.maxLogLineChars);
      const kept = length > limits.maxLogLineChars ? `${text}…` : text;
      const bytes = utf8Length(kept);
      if (logBytes + bytes > limits.maxLogBytes) {
        logTruncated = true;
        return;
      }
      logBytes += bytes;
      logs.push(kept);
    }

    function onHost(context: QuickJSContext, name: QuickJSHandle, arg: QuickJSHandle | undefined): QuickJSHandle | { error: QuickJSHandle } {
      const method = copyGuestString(context, name, 64).text;
      const bound = method === "proposals.propose" ? limits.maxProposalArgsBytes : limits.maxHostArgsBytes;
      const copied = arg === undefined || context.typeof(arg) === "undefined" ? { text: "", length: 0 } : copyGuestString(context, arg, bound + 1);
      hostCalls += 1;
      if (hostCalls > limits.maxHostCalls) {
        abort("host-call-limit");
        return { error: context.newError("host call limit exceeded") };
      }
      if (copied.length > bound || utf8Length(copied.text) > bound) return { error: context.newError("host call arguments too large") };
      const deferred = context.newPromise();
      const callId = nextCallId;
      nextCallId += 1;
      pending.set(callId, deferred);
      post({ t: "hostCall", execId, callId, method, argsJson: copied.text });
      return deferred.handle.dup();
    }

    function checkResult(context: QuickJSContext, value: QuickJSHandle): Ending {
      if (context.typeof(value) !== "string") return { kind: "error", error: "result is not a string" };
      const tooLarge: Ending = { kind: "result-too-large", error: `result larger than ${limits.maxResultBytes} bytes` };
      const lengthHandle = context.getProp(value, "length");
      const length = context.getNumber(lengthHandle);
      lengthHandle.dispose();
      if (length > limits.maxResultBytes) return tooLarge;
      const text = copyGuestString(context, value, limits.maxResultBytes).text;
      if (utf8Length(text) > limits.maxResultBytes) return tooLarge;
      if (jsonDepth(text) > limits.maxJsonDepth) return { kind: "result-too-deep", error: `result nesting deeper than ${limits.maxJsonDepth}` };
      return { resultJson: text };
    }

    function byAbortReason(reason: AbortReason): Ending {
      switch (reason) {
        case "timeout":
          return { kind: "timeout", error: `execution exceeded ${limits.deadlineMs} ms` };
        case "host-call-limit":
          return { kind: "limit", error: `more than ${limits.maxHostCalls} host calls` };
        case "memory":
          oomSeen = true;
          return { kind: "oom", error: `sandbox memory exceeded ${Math.floor(limits.softWasmBytes / 1_048_576)} MiB` };
        case "log-call-limit":
          return { kind: "limit", error: `more than ${limits.maxLogCalls} log calls` };
        case "cancelled":
          return { kind: "cancelled", error: "cancelled" };
      }
    }

    async function execute(): Promise<Ending> {
      runtime = loaded.module.newRuntime();
      runtime.setMemoryLimit(limits.vmMemoryBytes);
      runtime.setMaxStackSize(limits.stackBytes);
      runtime.setInterruptHandler(() => {
        if (aborted !== null) return true;
        if (limits.softWasmBytes > 0 && memoryBytes() > limits.softWasmBytes) {
          abort("memory");
          return true;
        }
        if (pastDeadline()) {
          abort("timeout");
          return true;
        }
        return false;
      });
      const context = runtime.newContext();
      vm = context;
      const rt = runtime;

      const logFn = context.newFunction("__log", (line) => {
        onLog(context, line);
      });
      context.setProp(context.global, "__log", logFn);
      logFn.dispose();
      const hostFn = context.newFunction("__host", (name, arg) => onHost(context, name, arg));
      context.setProp(context.global, "__host", hostFn);
      hostFn.dispose();

      context.unwrapResult(context.evalCode(buildSandboxPrelude(extraMethods), "prelude.js")).dispose();
      clip = context.getProp(context.global, "__clip");
      context.unwrapResult(context.evalCode("delete globalThis.__clip", "prelude2.js")).dispose();

      const wrapped = context.evalCode(wrapAgentCode(code), "agent.js");
      if (wrapped.error) {
        const { message } = readGuestError(context, wrapped.error);
        wrapped.error.dispose();
        return { kind: "syntax", error: message === "" ? "syntax error" : message };
      }
      wrapped.value.dispose();

      mainFn = context.getProp(context.global, "__main");
      const called = context.callFunction(mainFn, context.undefined);
      if (called.error) {
        const { message } = readGuestError(context, called.error);
        called.error.dispose();
        if (aborted !== null) return byAbortReason(aborted);
        return { kind: "error", error: message === "" ? "error" : message };
      }
      resultPromise = called.value;
      const promise = called.value;

      onHostResult = (message) => {
        const callId = message.callId as number;
        const deferred = pending.get(callId);
        if (deferred === undefined) return;
        pending.delete(callId);
        if (message.ok === true) {
          const json = context.newString(String(message.json));
          deferred.resolve(json);
          json.dispose();
        } else {
          const error = context.newError(clipText(message.error, 500));
          deferred.reject(error);
          error.dispose();
        }
        deferred.dispose();
        wake?.();
      };
      onCancel = () => {
        abort("cancelled");
        wake?.();
      };

      for (;;) {
        while (aborted === null) {
          const jobs = rt.executePendingJobs(limits.jobsPerBatch);
          if (jobs.error) {
            const { message } = readGuestError(context, jobs.error);
            jobs.error.dispose();
            if (aborted !== null) break;
            if (OOM.test(message)) oomSeen = true;
            return { kind: "error", error: `job failed: ${message}` };
          }
          if (!rt.hasPendingJob()) break;
          if (pastDeadline()) {
            abort("timeout");
            break;
          }
        }
        if (aborted !== null) break;

        const state = context.getPromiseState(promise);
        if (state.type === "fulfilled") {
          try {
            return checkResult(context, state.value);
          } finally {
            state.value.dispose();
          }
        }
        if (state.type === "rejected") {
          const guest = readGuestError(context, state.error);
          state.error.dispose();
          const text = guest.name === "" ? guest.message : `${guest.name}: ${guest.message}`;
          const nearMax = limits.wasmMaxBytes > 0 && memoryBytes() >= 0.9 * limits.wasmMaxBytes;
          if (OOM.test(text) || (guest.nullish && nearMax)) {
            oomSeen = true;
            return { kind: "oom", error: guest.nullish ? "out of memory (error object could not be allocated)" : text };
          }
          return { kind: "error", error: text };
        }
        if (pending.size === 0 && !rt.hasPendingJob()) {
          return { kind: "never-settles", error: "promise can never settle: no pending host calls and no timers exist in the sandbox" };
        }
        if (pastDeadline()) {
          abort("timeout");
          break;
        }
        const waitMs = innerDeadline ? Math.min(1_000, Math.max(1, deadline - now())) : 1_000;
        await new Promise<void>((resolve) => {
          const timer = setTimeout(() => {
            wake = null;
            resolve();
          }, waitMs);
          wake = () => {
            clearTimeout(timer);
            wake = null;
            resolve();
          };
        });
      }
      return byAbortReason(aborted ?? "cancelled");
    }

    let ending: Ending;
    try {
      ending = await execute();
    } catch (error) {
      const text = messageOf(error);
      if (/out of memory|memory access out of bounds|Cannot enlarge memory|RangeError/i.test(text)) oomSeen = true;
      if (/Maximum call stack/i.test(text)) {
        recycle = true;
        ending = { kind: "error", error: "native stack exhausted while handling a deeply nested guest value" };
      } else {
        ending = { kind: oomSeen ? "oom" : "internal", error: text };
      }
    } finally {
      onHostResult = null;
      onCancel = null;
    }

    // Engine objects go in a fixed order; one that cannot be freed leaves the worker unfit for reuse.
    const disposeAll = (handles: (QuickJSHandle | QuickJSDeferredPromise | QuickJSContext | QuickJSRuntime | null)[]) => {
      for (const handle of handles) {
        try {
          if (handle !== null && handle.alive) handle.dispose();
        } catch {
          recycle = true;
        }
      }
    };
    disposeAll([...pending.values()]);
    pending.clear();
    disposeAll([resultPromise, mainFn, clip, vm, runtime]);
    if (oomSeen || memoryBytes() > limits.recycleWasmBytes) recycle = true;

    const stats = { maxCopyChars, hostCalls, logCalls, ms: now() - start, wasmBytes: memoryBytes(), wasmStderr: stderr };
    stderr = [];
    const base = { t: "done" as const, execId, recycle, logs, logTruncated, stats };
    return ending.resultJson !== undefined
      ? { ...base, ok: true, resultJson: ending.resultJson }
      : { ...base, ok: false, kind: ending.kind ?? "internal", error: clipText(ending.error ?? "", limits.maxErrorChars) };
  }

  function exec(message: Record<string, unknown>): void {
    const execId = message.execId as number;
    if (busy || engine === null) {
      post({ t: "done", execId, ok: false, kind: "internal", error: busy ? "worker busy" : "engine not loaded", recycle: true });
      return;
    }
    busy = true;
    runningExecId = execId;
    const limits = message.limits as AgentLimits;
    const finished = (done: DoneMessage) => {
      // Free before answering, so that the pool's next `exec` finds the worker idle.
      busy = false;
      runningExecId = null;
      post(done);
    };
    run(execId, String(message.code), limits, honouredExtraMethods(message.extraMethods), engine).then(finished, (error: unknown) =>
      finished({ t: "done", execId, ok: false, kind: "internal", error: clipText(stackOf(error), 2_000), recycle: true }),
    );
  }

  return {
    // Messages for another run than the current one are ignored.
    handleMessage(data: unknown) {
      if (typeof data !== "object" || data === null) return;
      const message = data as Record<string, unknown>;
      switch (message.t) {
        case "init":
          if (engine === null) void init(message.limits as AgentLimits);
          return;
        case "exec":
          exec(message);
          return;
        case "hostResult":
          if (onHostResult !== null && message.execId === runningExecId) onHostResult(message);
          return;
        case "cancel":
          if (onCancel !== null && message.execId === runningExecId) onCancel(message.execId);
          return;
      }
    },
  };
}
