import { describe, expect, it } from "vitest";
import { createAgentHost } from "./agentHost";
import { createConsentStore } from "./consents";
import type { RelayClient, RelayReplyArgs } from "./nativeRelay";

function hostWith() {
  let owner: string | null = "acct-1";
  const ownerListeners = new Set<(owner: string | null) => void>();
  const consents = createConsentStore();
  const replies: RelayReplyArgs[] = [];
  let onEvent: (message: unknown) => void = () => undefined;
  const relay: RelayClient = {
    start: (options) => {
      onEvent = options.onEvent;
      return Promise.resolve(47821);
    },
    setTokens: () => Promise.resolve(),
    respond: (reply) => {
      replies.push(reply);
      return Promise.resolve();
    },
    stats: () => Promise.resolve({}),
    stop: () => Promise.resolve(),
  };
  const host = createAgentHost({
    consents,
    getOwner: () => owner,
    subscribeOwner: (listener) => {
      ownerListeners.add(listener);
      return () => ownerListeners.delete(listener);
    },
    local: { listAll: () => Promise.resolve([]), getMeta: () => Promise.resolve(null), loadBundle: () => Promise.resolve(null) },
    cloud: null,
    openFor: () => ({ openProjectId: () => null, readOpen: () => ({ status: "not-open" }) as never }),
    spawn: () => {
      throw new Error("no sandbox in this test");
    },
    relay,
    liveLookup: () => null,
    version: "1.2.4",
  });
  const setOwner = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener(next);
  };
  return { host, consents, replies, setOwner, send: (message: unknown) => onEvent(message) };
}

describe("the agent host", () => {
  it("answers an agent's initialize through the gateway and the protocol server", async () => {
    const { host, consents, replies, send } = hostWith();
    const { token } = await consents.create({ accountId: "acct-1", clientLabel: "Claude", scope: "all", ttlMs: 3_600_000 });
    await host.start();
    const initialize = { jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "t", version: "1" } } };
    send({
      type: "request",
      id: 1,
      token,
      headers: [
        ["content-type", "application/json"],
        ["accept", "application/json, text/event-stream"],
      ],
      body: JSON.stringify(initialize),
    });
    await expect.poll(() => replies.length).toBe(1);
    const reply = replies[0] as RelayReplyArgs;
    expect(reply.status).toBe(200);
    expect(reply.headers).toContainEqual(["content-type", "application/json"]);
    expect(JSON.parse(reply.body)).toMatchObject({ id: 1, result: { serverInfo: { name: "zunta", version: "1.2.4" }, capabilities: { tools: {} } } });
    await host.stop();
  });

  it("takes the previous account's consents away when the signed-in account changes", async () => {
    const { host, consents, setOwner } = hostWith();
    await consents.create({ accountId: "acct-1", clientLabel: "Claude", scope: "all", ttlMs: 3_600_000 });
    await host.start();
    setOwner("acct-2");
    await expect.poll(() => consents.list("acct-1")).toEqual([]);
    await host.stop();
  });

  it("stops once and refuses to start again", async () => {
    const { host } = hostWith();
    await host.start();
    const first = host.stop();
    expect(host.stop()).toBe(first);
    await first;
    await expect(host.start()).rejects.toThrow("stopped");
    expect(host.gateway.status().state).toBe("off");
  });
});
