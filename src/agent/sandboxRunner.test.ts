import { beforeAll, describe, expect, it } from "vitest";
import { HostError } from "./hostError";
import { agentLimits, type AgentLimits } from "./limits";
import { loadQuickJsEngine } from "./sandboxEngine";
import type { DoneMessage, HostCallMessage, WorkerToPool } from "./sandboxProtocol";
import { createSandboxRunner, type SandboxRunner } from "./sandboxRunner";

// The real engine in Node: one worker's runner, fed messages as the pool feeds them.
type HostAnswer = { ok: true; json: string } | { ok: false; error: string };

const PROJECTS = JSON.stringify({ items: [{ ref: "p_0123", name: "Sala", source: "local", available: true }], truncated: false, omitted: 0, total: 1, nextOffset: null });

function defaultHost(call: HostCallMessage): HostAnswer {
  if (call.method === "projects.list") return { ok: true, json: PROJECTS };
  if (call.method === "devices.get") return { ok: false, error: new HostError("not_available").message };
  return { ok: true, json: JSON.stringify({ method: call.method, args: call.argsJson }) };
}

let runner: SandboxRunner;
let onDone: ((done: DoneMessage) => void) | null = null;
let host: (call: HostCallMessage) => HostAnswer = defaultHost;
const hostCalls: HostCallMessage[] = [];
let ready: Extract<WorkerToPool, { t: "ready" }> | null = null;
let firstReady: Extract<WorkerToPool, { t: "ready" }> | null = null;
let recycle = false;
let nextExecId = 1;

// A worker that asks to be replaced is replaced, as the pool does.
async function startRunner() {
  ready = null;
  recycle = false;
  runner = createSandboxRunner({ post, loadEngine: loadQuickJsEngine });
  runner.handleMessage({ t: "init", limits: agentLimits() });
  while (ready === null) await new Promise((resolve) => setTimeout(resolve, 5));
}

function post(message: WorkerToPool) {
  if (message.t === "ready") ready = message;
  if (message.t === "hostCall") {
    hostCalls.push(message);
    const answer = host(message);
    // An undefined answer is one that never comes.
    if (answer !== undefined) setTimeout(() => runner.handleMessage({ t: "hostResult", execId: message.execId, callId: message.callId, ...answer }));
  }
  if (message.t === "done") {
    if (message.recycle) recycle = true;
    onDone?.(message);
  }
}

async function run(code: string, overrides: Partial<AgentLimits> = {}, extraMethods: string[] = []): Promise<DoneMessage> {
  if (recycle) await startRunner();
  const execId = nextExecId;
  nextExecId += 1;
  hostCalls.length = 0;
  return new Promise((resolve) => {
    onDone = (done) => {
      if (done.execId === execId) resolve(done);
    };
    runner.handleMessage({ t: "exec", execId, code, limits: agentLimits(overrides), extraMethods });
  });
}

const outcome = (done: DoneMessage) => (done.ok ? { result: JSON.parse(done.resultJson) as unknown } : { kind: done.kind, error: done.error });

beforeAll(async () => {
  await startRunner();
  firstReady = ready;
});

describe("the sandbox runner with the real engine", () => {
  it("loads the engine into a memory of 16 MiB", () => {
    expect(firstReady).toMatchObject({ t: "ready", wasmBytes: 16_777_216 });
  });

  it.each([
    ["a value", "return { a: [1, 'b'] };", { result: { a: [1, "b"] } }],
    ["nothing", "const x = 1;", { result: null }],
    ["undefined", "return undefined;", { result: null }],
    ["an awaited host call", "const p = await projects.list(); return p.items[0].ref;", { result: "p_0123" }],
    ["a refused host call", "try { await devices.get({ id: 'x' }); } catch (e) { return e.message; }", { result: "[not_available] The requested data is not available." }],
    ["a function", "return () => 1;", { kind: "error", error: "TypeError: result is not JSON-serialisable" }],
    ["a thrown error", "throw new RangeError('boom');", { kind: "error", error: "RangeError: boom" }],
    ["a thrown string", "throw 'plain';", { kind: "error", error: "plain" }],
    ["a syntax error", "return (;", { kind: "syntax", error: expect.not.stringContaining("SyntaxError") }],
    ["a promise that never settles", "await new Promise(() => {});", { kind: "never-settles", error: "promise can never settle: no pending host calls and no timers exist in the sandbox" }],
    ["a result of 262,144 bytes", "return 'é'.repeat(131_071);", { result: "é".repeat(131_071) }],
    ["a result of 262,145 bytes", "return 'x'.repeat(262_143);", { kind: "result-too-large", error: "result larger than 262144 bytes" }],
    ["a result nested 64 deep", "let v = 0; for (let i = 0; i < 64; i++) v = [v]; return v;", { result: expect.any(Array) }],
    ["a result nested 65 deep", "let v = 0; for (let i = 0; i < 65; i++) v = [v]; return v;", { kind: "result-too-deep", error: "result nesting deeper than 64" }],
    ["deep recursion", "const f = (n) => f(n + 1) + 1; return f(0);", { kind: "error", error: expect.stringMatching(/stack|recursion/i) }],

    [
      "more than 500 host calls, the refusal caught",
      "for (let i = 0; i < 600; i++) { try { projects.list(); } catch (e) {} } return 1;",
      { kind: "limit", error: "more than 500 host calls" },
    ],
    ["more than 5,000 log calls", "for (let i = 0; i < 6000; i++) console.log(i); return 1;", { kind: "limit", error: "more than 5000 log calls" }],
    [
      "a script that replaces JSON.parse and String.prototype.slice",
      "JSON.parse = () => 'forged'; String.prototype.slice = () => 'forged'; const p = await projects.list(); return p.total;",
      { result: 1 },
    ],
    [
      "a script that deletes the host bridges",
      "const gone = [delete globalThis.projects, delete globalThis.search, delete globalThis.console]; return [gone, typeof __host, typeof __log, typeof __clip, typeof projects.list, typeof search];",
      { result: [[false, false, false], "undefined", "undefined", "undefined", "function", "function"] },
    ],
  ])("ends %s as expected", async (_name, code, expected) => {
    expect(outcome(await run(code))).toEqual(expected);
  });

  // Filling the memory takes a few seconds on a busy machine: these get a deadline of a minute.
  it.each([
    ["many small objects, stopped at the soft ceiling", "const keep = []; for (;;) keep.push({ n: keep.length });", "sandbox memory exceeded 192 MiB"],
    ["large arrays, refused by the engine", "const keep = []; for (;;) keep.push(new Array(100_000).fill(keep.length));", expect.stringMatching(/out of memory|sandbox memory exceeded/i)],
  ])("ends endless allocation of %s with oom, and the replaced worker runs the next script", async (_name, code, error) => {
    const done = await run(code, { deadlineMs: 60_000 });
    expect(outcome(done)).toEqual({ kind: "oom", error });
    expect(done.recycle).toBe(true);
    expect(outcome(await run("return 1;"))).toEqual({ result: 1 });
  }, 120_000);

  it("stops a loop that never yields at the deadline, and runs the next script normally", async () => {
    const done = await run("globalThis.leaked = 1; Object.prototype.polluted = 1; while (true) {}", { deadlineMs: 300 });
    expect(outcome(done)).toEqual({ kind: "timeout", error: "execution exceeded 300 ms" });
    const next = await run("return [typeof leaked, typeof ({}).polluted, typeof console.log];");
    expect(outcome(next)).toEqual({ result: ["undefined", "undefined", "function"] });
  });

  it("waits for host answers in slices and ends at the deadline when one never comes", async () => {
    const answers: HostCallMessage[] = [];
    // The answer to projects.summary is held back: the script stays pending with a host call open.
    host = (call) => {
      answers.push(call);
      return call.method === "projects.summary" ? (undefined as unknown as HostAnswer) : defaultHost(call);
    };
    const started = performance.now();
    const done = await run("await projects.list(); await projects.summary(); return 1;", { deadlineMs: 400 });
    host = defaultHost;
    expect(outcome(done)).toEqual({ kind: "timeout", error: "execution exceeded 400 ms" });
    expect(answers.map((call) => call.method)).toEqual(["projects.list", "projects.summary"]);
    expect(performance.now() - started).toBeGreaterThanOrEqual(390);
  });

  it("refuses an over-long host argument inside the call and sends a proposal's larger argument", async () => {
    const done = await run(
      [
        "const refused = [];",
        "try { projects.list({ x: 'a'.repeat(4_090) }); } catch (e) { refused.push(e.message); }",
        "try { projects.list({ x: 'é'.repeat(2_045) }); } catch (e) { refused.push(e.message); }",
        "await projects.list({ x: 'a'.repeat(4_080) });",
        "const big = await proposals.propose({ note: 'n'.repeat(90_000) });",
        "return [refused, big.method, typeof library.getType];",
      ].join("\n"),
      {},
      ["library.getType", "proposals.propose", "not.a.method"],
    );
    expect(outcome(done)).toEqual({
      result: [["host call arguments too large", "host call arguments too large"], "proposals.propose", "function"],
    });
    expect(hostCalls.map((call) => call.method)).toEqual(["projects.list", "proposals.propose"]);
    expect(done.ok && done.stats.hostCalls).toBe(4);
  });

  it("keeps console lines within their caps", async () => {
    const done = await run(
      [
        "console.log('a', 1, { b: 2 }, undefined, null, [3]);",
        "console.warn('x'.repeat(5_000));",
        "for (let i = 0; i < 20; i++) console.info('y'.repeat(4_000));",
        "console.error('short');",
        "return 1;",
      ].join("\n"),
    );
    if (!done.ok) throw new Error(done.error);
    expect(done.logs[0]).toBe('a 1 {"b":2} undefined null [3]');
    expect(done.logs[1]).toBe(`${"x".repeat(4_096)}…`);
    expect(done.logTruncated).toBe(true);
    expect(done.logs.at(-1)).toBe("short");
    expect(done.logs.reduce((bytes, line) => bytes + new TextEncoder().encode(line).length, 0)).toBeLessThanOrEqual(65_536);
  });

  it("ends a run that is cancelled while it waits", async () => {
    host = (call) => (call.method === "projects.summary" ? (undefined as unknown as HostAnswer) : defaultHost(call));
    const pending = run("await projects.summary(); return 1;");
    await new Promise((resolve) => setTimeout(resolve, 20));
    runner.handleMessage({ t: "cancel", execId: nextExecId - 1 });
    expect(outcome(await pending)).toEqual({ kind: "cancelled", error: "cancelled" });
    host = defaultHost;
  });

  it("answers an exec that arrives while a run is in progress with worker busy", async () => {
    const first = run("await projects.list(); return 1;");
    const busyId = nextExecId;
    nextExecId += 1;
    let busy: DoneMessage | null = null;
    const previous = onDone;
    onDone = (done) => {
      if (done.execId === busyId) busy = done;
      else previous?.(done);
    };
    runner.handleMessage({ t: "exec", execId: busyId, code: "return 2", limits: agentLimits(), extraMethods: [] });
    expect(busy).toEqual({ t: "done", execId: busyId, ok: false, kind: "internal", error: "worker busy", recycle: true });
    expect(outcome(await first)).toEqual({ result: 1 });
  });
});
