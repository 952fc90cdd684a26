import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { afterEach, describe, expect, it } from "vitest";
import { renderApiDocs, searchApiDocs } from "./apiDocs";
import type { AgentTicket } from "./authority";
import { agentLimits } from "./limits";
import {
  createAgentTools,
  createExecuteGate,
  createMcpProtocol,
  EXECUTE_TOOL_DESCRIPTION,
  SEARCH_TOOL_DESCRIPTION,
  type ExecuteGate,
  type RelayIngress,
} from "./mcpServer";
import type { RunContext } from "./readModel";
import { SandboxError, type SuccessfulDone } from "./sandboxProtocol";

const limits = agentLimits();

function done(resultJson: string, extra: Partial<SuccessfulDone> = {}): SuccessfulDone {
  return {
    t: "done",
    execId: 1,
    ok: true,
    recycle: false,
    resultJson,
    logs: [],
    logTruncated: false,
    stats: { maxCopyChars: 0, hostCalls: 0, logCalls: 0, ms: 2.5, wasmBytes: 0, wasmStderr: [] },
    ...extra,
  };
}

/** A pool whose scripts say what happens: "hold" waits until released, anything else is answered at once. */
function scriptedPool() {
  const held: (() => void)[] = [];
  return {
    held,
    execute(code: unknown): Promise<SuccessfulDone> {
      if (code === "hold") return new Promise((resolve) => held.push(() => resolve(done('"released"'))));
      if (code === "throw") return Promise.reject(new SandboxError("error", "Error: boom", { logs: ["before"] }));
      if (code === "syntax") return Promise.reject(new SandboxError("syntax", "unexpected token"));
      if (code === "big") return Promise.reject(new SandboxError("invalid", "code larger than 65536 bytes"));
      if (code === "crash") return Promise.reject(new SandboxError("worker-crash", "the worker died"));
      if (code === "strange") return Promise.reject(new Error("not a sandbox error"));
      if (code === "nothing") return Promise.resolve(done("null"));
      return Promise.resolve(done('{"b":[1,2],"a":"x"}', { logs: ["one", "two"], logTruncated: true, stats: { ...done("").stats, ms: 3.5, hostCalls: 4 } }));
    },
  };
}

function ticket(consentId: string, current: () => boolean = () => true): AgentTicket {
  return {
    consent: { consentId } as AgentTicket["consent"],
    isCurrent: current,
    close: () => undefined,
  } as unknown as AgentTicket;
}

const runOf = () => ({ ctx: {} as RunContext, finalize: () => Promise.resolve(), dispose: () => undefined });

interface Harness {
  client: Client;
  ingresses: RelayIngress[];
}

const clients: Client[] = [];
afterEach(async () => {
  await Promise.all(clients.splice(0).map((client) => client.close()));
});

// The SDK's own client, over a fetch that hands each POST to the handler as the gateway does.
async function connect(host: ExecuteGate, pool = scriptedPool()): Promise<Harness> {
  const protocol = createMcpProtocol({ tools: createAgentTools({ pool, limits }), host, limits, version: "1.2.4" });
  const ingresses: RelayIngress[] = [];
  const shim = async (url: string | URL, init?: RequestInit): Promise<Response> => {
    const request = new Request(url, init);
    // The relay answers anything but POST itself.
    if (request.method !== "POST") return new Response(null, { status: 405 });
    const token = (request.headers.get("authorization") ?? "").replace(/^Bearer /, "");
    const ingress: RelayIngress = { token, signal: new AbortController().signal, unauthorized: false, failed: false };
    ingresses.push(ingress);
    return protocol.handle(request, ingress);
  };
  const transport = new StreamableHTTPClientTransport(new URL("http://127.0.0.1:47821/mcp"), {
    fetch: shim,
    requestInit: { headers: { Authorization: "Bearer zat_token" } },
  });
  const client = new Client({ name: "test-agent", version: "1.0.0" });
  await client.connect(transport);
  clients.push(client);
  return { client, ingresses };
}

const answering = (answer: Awaited<ReturnType<ExecuteGate["execute"]>> | Error): ExecuteGate => ({
  execute: () => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)),
});

const textOf = (result: unknown) => (result as { content: { text: string }[] }).content[0]?.text;

describe("the protocol server", () => {
  it("introduces itself and lists its two tools with their descriptions, inputs and annotations", async () => {
    const { client } = await connect(answering({ status: "unauthorized" }));
    expect(client.getServerVersion()).toMatchObject({ name: "zunta", version: "1.2.4" });
    const { tools } = await client.listTools();
    expect(tools.map((tool) => tool.name)).toEqual(["search", "execute"]);
    const [search, execute] = tools;
    expect(search).toMatchObject({
      description: SEARCH_TOOL_DESCRIPTION,
      annotations: { readOnlyHint: true, openWorldHint: false },
      inputSchema: { type: "object", required: ["query"], properties: { query: { type: "string", maxLength: 500 } } },
    });
    expect(execute).toMatchObject({
      description: EXECUTE_TOOL_DESCRIPTION,
      annotations: { readOnlyHint: false, destructiveHint: false, openWorldHint: false },
      inputSchema: { type: "object", required: ["code"], properties: { code: { type: "string", maxLength: 65_536 } } },
    });
  });

  it("searches the documentation, with the empty query giving the first entries", async () => {
    const { client } = await connect(answering({ status: "unauthorized" }));
    const hit = await client.callTool({ name: "search", arguments: { query: "devices", ignored: 1 } });
    expect(hit.isError).toBeUndefined();
    expect(textOf(hit)).toBe(renderApiDocs(searchApiDocs("devices")));
    expect(textOf(await client.callTool({ name: "search", arguments: { query: "" } }))).toBe(renderApiDocs(searchApiDocs("")));
    expect(textOf(await client.callTool({ name: "search", arguments: { query: "zzzqqq" } }))).toMatch(/^No match\./);
    // Refused by the input schema: the answer is the library's own, never a documentation text.
    const tooLong = await client.callTool({ name: "search", arguments: { query: "x".repeat(501) } }).catch((error: Error) => error);
    expect(tooLong instanceof Error || (tooLong as { isError?: boolean }).isError).toBeTruthy();
  });

  it("runs execute through the gate with the request's own token and tells the gateway how a call ended", async () => {
    const seen: string[] = [];
    const gate: ExecuteGate = {
      execute: (token, code) => {
        seen.push(token);
        return Promise.resolve({ status: "ok", isError: false, text: `ran ${String(code)}` });
      },
    };
    const ok = await connect(gate);
    expect(textOf(await ok.client.callTool({ name: "execute", arguments: { code: "return 1" } }))).toBe("ran return 1");
    expect(seen).toEqual(["zat_token"]);

    const denied = await connect(answering({ status: "unauthorized" }));
    const refused = await denied.client.callTool({ name: "execute", arguments: { code: "return 1" } });
    expect(refused.isError).toBe(true);
    expect(JSON.parse(textOf(refused) ?? "")).toEqual({ error: { code: "internal", message: "Internal error." }, logs: [] });
    expect(denied.ingresses.at(-1)).toMatchObject({ unauthorized: true, failed: false });

    const broken = await connect(answering(new Error("the gate broke with project data")));
    const failed = await broken.client.callTool({ name: "execute", arguments: { code: "return 1" } });
    expect(textOf(failed)).not.toContain("project data");
    expect(broken.ingresses.at(-1)).toMatchObject({ unauthorized: false, failed: true });
  });

  it("lets two executes of one consent run and refuses the third at once", async () => {
    const pool = scriptedPool();
    const gate = createExecuteGate({ authority: { begin: () => Promise.resolve(ticket("c1")) }, tools: createAgentTools({ pool, limits }), createRun: runOf, limits });
    const { client } = await connect(gate, pool);
    const call = () => client.callTool({ name: "execute", arguments: { code: "hold" } });
    const first = call();
    const second = call();
    await expect.poll(() => pool.held.length).toBe(2);
    const third = await call();
    expect(third.isError).toBe(true);
    expect(JSON.parse(textOf(third) ?? "")).toEqual({ error: { code: "limit_exceeded", message: "A usage limit was exceeded." }, logs: [] });
    for (const release of pool.held) release();
    expect(textOf(await first)).toBe('{"result":"released","logs":[],"stats":{"ms":3,"hostCalls":0}}');
    await second;
    // Both have ended: the consent may run again.
    const fourth = call();
    await expect.poll(() => pool.held.length).toBe(3);
    pool.held[2]?.();
    expect((await fourth).isError).toBeUndefined();
  });
});

describe("the execute tool's texts", () => {
  const tools = createAgentTools({ pool: scriptedPool(), limits });
  const ctx = {} as RunContext;
  it.each([
    ["a result with logs", "return", false, '{"result":{"b":[1,2],"a":"x"},"logs":["one","two"],"logsTruncated":true,"stats":{"ms":4,"hostCalls":4}}'],
    ["nothing returned", "nothing", false, '{"result":null,"logs":[],"stats":{"ms":3,"hostCalls":0}}'],
    [
      "a script that throws",
      "throw",
      true,
      '{"error":{"code":"bad_request","message":"The request is not valid.","kind":"guest_error","detail":"Error: boom"},"logs":["before"]}',
    ],
    [
      "a syntax error",
      "syntax",
      true,
      '{"error":{"code":"bad_request","message":"The request is not valid.","kind":"guest_error","detail":"unexpected token"},"logs":[]}',
    ],
    ["a script refused by the pool", "big", true, '{"error":{"code":"bad_request","message":"The request is not valid."},"logs":[]}'],
    ["a crashed worker", "crash", true, '{"error":{"code":"internal","message":"Internal error."},"logs":[]}'],
    ["a failure that is no sandbox error", "strange", true, '{"error":{"code":"internal","message":"Internal error."},"logs":[]}'],
  ])("%s", async (_name, code, isError, text) => {
    expect(await tools.execute(code, ctx)).toEqual({ isError, text });
  });
});

describe("the execute gate", () => {
  const tools = createAgentTools({ pool: scriptedPool(), limits });
  it.each([
    ["no ticket", () => null, () => Promise.resolve(), { status: "unauthorized" }],
    ["a final check that fails", () => ticket("c1"), () => Promise.reject(new Error("gone")), { status: "unauthorized" }],
    ["a grant that lapsed during the run", () => ticket("c1", () => false), () => Promise.resolve(), { status: "unauthorized" }],
    ["a grant that holds", () => ticket("c1"), () => Promise.resolve(), { status: "ok", isError: false }],
  ])("answers %s", async (_name, begin, finalize, expected) => {
    let disposed = 0;
    const gate = createExecuteGate({
      authority: { begin: () => Promise.resolve(begin()) },
      tools,
      createRun: () => ({ ctx: {} as RunContext, finalize, dispose: () => void (disposed += 1) }),
      limits,
    });
    expect(await gate.execute("zat_x", "nothing", {})).toMatchObject(expected);
    expect(disposed).toBe(begin() === null ? 0 : 1);
  });
});
