import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeShell, refuse } from "../platform/testing/fakeShell";
import { agentLimits } from "./limits";
import { loadNativeRelay, RelayError, toRelayError } from "./nativeRelay";

afterEach(() => {
  vi.unstubAllGlobals();
});

const channelId = (reference: unknown) => Number(String(reference).replace("__CHANNEL__:", ""));

describe("the relay client over the shell", () => {
  it("starts with the page's limits and a channel whose messages reach the handler, and sends the other commands' arguments", async () => {
    const calls = fakeShell((cmd) => (cmd === "mcp_relay_start" ? 47821 : null));
    const relay = await loadNativeRelay();
    const events: unknown[] = [];
    expect(await relay.start({ port: 47821, limits: agentLimits(), onEvent: (message) => events.push(message) })).toBe(47821);
    const start = calls[0]?.args as { port: number; limits: unknown; onRequest: string };
    expect(calls[0]?.cmd).toBe("mcp_relay_start");
    expect(start.port).toBe(47821);
    expect(start.limits).toEqual({ maxBodyBytes: 524_288, maxResponseBytes: 2_097_152, requestTimeoutMs: 100_000, maxInflight: 8 });
    expect(globalThis.__zuntaIpcDeliver(channelId(start.onRequest), 0, '{"type":"cancel","id":7}')).toBe(true);
    expect(events).toEqual([{ type: "cancel", id: 7 }]);

    await relay.setTokens(["a".repeat(64)]);
    await relay.respond({ id: 3, status: 200, headers: [["content-type", "application/json"]], body: "{}" });
    await relay.stop();
    expect(calls.slice(1).map(({ cmd, args }) => [cmd, args])).toEqual([
      ["mcp_relay_set_tokens", { digests: ["a".repeat(64)] }],
      ["mcp_relay_respond", { id: 3, status: 200, headers: [["content-type", "application/json"]], body: "{}" }],
      ["mcp_relay_stop", {}],
    ]);
    // The stopped relay's channel is forgotten.
    expect(globalThis.__zuntaIpcDeliver(channelId(start.onRequest), 1, '{"type":"cancel","id":8}')).toBe(false);
  });

  it.each([
    ["port_in_use", "port_in_use"],
    ["not_running", "not_running"],
    ["a".repeat(32), "a".repeat(32)],
    ["a".repeat(33), "internal"],
    ["Port_in_use", "internal"],
    ["port in use", "internal"],
    ["code_2", "internal"],
    ["invalid args `port` for command `mcp_relay_start`: invalid type", "internal"],
  ])("turns the rejection %j into the code %s", async (text, code) => {
    fakeShell(() => refuse(text));
    const relay = await loadNativeRelay();
    const failure = await relay.setTokens([]).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(RelayError);
    expect(failure).toMatchObject({ name: "RelayError", code, message: code });
  });

  it("turns a failure that is no text, and a start that answers no port, into internal", async () => {
    expect(toRelayError(new Error("port_in_use")).code).toBe("internal");
    expect(toRelayError(undefined).code).toBe("internal");
    fakeShell(() => new Response("oops", { status: 500 }));
    const broken = await loadNativeRelay();
    await expect(broken.stop()).rejects.toMatchObject({ code: "internal" });
    fakeShell(() => "47821");
    const odd = await loadNativeRelay();
    await expect(odd.start({ port: 47821, limits: agentLimits(), onEvent: () => undefined })).rejects.toMatchObject({ code: "internal" });
  });
});
