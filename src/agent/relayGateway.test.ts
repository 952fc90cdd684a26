import { describe, expect, it } from "vitest";
import { createAgentAuthority } from "./authority";
import { createConsentStore, type ConsentStore } from "./consents";
import { agentLimits } from "./limits";
import type { McpProtocol, RelayIngress } from "./mcpServer";
import { RelayError, type RelayClient, type RelayReplyArgs } from "./nativeRelay";
import { createRelayGateway, readLimitedBody, type GatewayStatus } from "./relayGateway";

const limits = agentLimits();
const MiB2 = 2 * 1024 * 1024;
const ACCOUNT = "acct-1";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}
function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** A relay client that records what the page sends; each behaviour can be replaced by a test. */
function fakeRelay() {
  const pushes: string[][] = [];
  const replies: RelayReplyArgs[] = [];
  let onEvent: (message: unknown) => void = () => undefined;
  const relay: RelayClient & {
    pushes: string[][];
    replies: RelayReplyArgs[];
    send(message: unknown): void;
    startAnswer: () => Promise<number>;
    tokensAnswer: (digests: readonly string[]) => Promise<void>;
    stops: number;
  } = {
    pushes,
    replies,
    stops: 0,
    send: (message) => onEvent(message),
    startAnswer: () => Promise.resolve(47821),
    tokensAnswer: (digests) => (digests.length > 256 ? Promise.reject(new RelayError("bad_args")) : Promise.resolve()),
    start(options) {
      onEvent = options.onEvent;
      return relay.startAnswer();
    },
    setTokens(digests) {
      pushes.push([...digests]);
      return relay.tokensAnswer(digests);
    },
    respond(reply) {
      replies.push(reply);
      return Promise.resolve();
    },
    stats: () => Promise.resolve({}),
    stop() {
      relay.stops += 1;
      return Promise.resolve();
    },
  };
  return relay;
}

type Handler = (request: Request, ingress: RelayIngress) => Promise<Response>;

function harness(options: { handler?: Handler; owner?: string | null; now?: () => number } = {}) {
  let owner: string | null = options.owner === undefined ? ACCOUNT : options.owner;
  const ownerListeners = new Set<(owner: string | null) => void>();
  const subscribeOwner = (listener: (owner: string | null) => void) => {
    ownerListeners.add(listener);
    return () => ownerListeners.delete(listener);
  };
  const now = options.now ?? Date.now;
  const consents: ConsentStore = createConsentStore({ now });
  const authority = createAgentAuthority({ consents, getOwner: () => owner, subscribeOwner, now });
  const relay = fakeRelay();
  const handler: Handler = options.handler ?? (() => Promise.resolve(Response.json({ ok: true })));
  const protocol: McpProtocol = { handle: (request, ingress) => handler(request, ingress), close: () => Promise.resolve() };
  const timers: { callback: () => void; ms: number; cleared: boolean }[] = [];
  const gateway = createRelayGateway({
    authority,
    consents,
    getOwner: () => owner,
    subscribeOwner,
    protocol,
    relay,
    limits,
    now,
    setTimer: (callback, ms) => {
      const timer = { callback, ms, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => void ((timer as { cleared: boolean }).cleared = true),
  });
  const statuses: GatewayStatus[] = [];
  gateway.subscribe((status) => statuses.push(status));
  const setOwner = (next: string | null) => {
    owner = next;
    for (const listener of ownerListeners) listener(next);
  };
  const grant = (ttlMs = 3_600_000) => consents.create({ accountId: ACCOUNT, clientLabel: "Agent", scope: "all", ttlMs });
  // A request message as the relay sends it, and the reply the page gives for it.
  let nextId = 1;
  const ask = async (token: string, body = '{"jsonrpc":"2.0","id":1,"method":"ping"}', headers: unknown = [["content-type", "application/json"]]) => {
    const id = nextId++;
    relay.send({ type: "request", id, token, headers, body });
    await expect.poll(() => relay.replies.find((reply) => reply.id === id)).toBeTruthy();
    return relay.replies.find((reply) => reply.id === id) as RelayReplyArgs;
  };
  return { gateway, relay, consents, authority, statuses, timers, setOwner, grant, ask };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

describe("starting the gateway", () => {
  it.each([
    ["port_in_use", "port_in_use"],
    ["bind_failed", "start_failed"],
    ["bad_args", "start_failed"],
    ["internal", "start_failed"],
  ])("a start refused with %s ends in error %s without failing", async (relayCode, code) => {
    const { gateway, relay, statuses } = harness();
    relay.startAnswer = () => Promise.reject(new RelayError(relayCode));
    expect(await gateway.start()).toEqual({ state: "error", port: null, code });
    expect(statuses).toEqual([{ state: "error", port: null, code }]);
    expect(relay.pushes).toEqual([]);
  });

  it("runs on the relay's port and pushes the signed-in account's live digests; nobody signed in pushes an empty list", async () => {
    const signedIn = harness();
    const { consent } = await signedIn.grant();
    expect(await signedIn.gateway.start({ port: 50000 })).toEqual({ state: "on", port: 47821, code: null });
    expect(signedIn.relay.pushes).toHaveLength(1);
    expect(signedIn.relay.pushes[0]).toHaveLength(1);
    expect(consent.consentId).toBeTruthy();

    const nobody = harness({ owner: null });
    await nobody.gateway.start();
    expect(nobody.relay.pushes).toEqual([[]]);
  });

  it("ends in relay_failed, stopped, when a push is refused (a 257th live consent)", async () => {
    const { gateway, relay, consents, statuses } = harness();
    await gateway.start();
    for (let i = 0; i < 257; i += 1) await consents.create({ accountId: ACCOUNT, clientLabel: `Agent ${i}`, scope: "all", ttlMs: 3_600_000 });
    await gateway.sync();
    expect(gateway.status()).toEqual({ state: "error", port: null, code: "relay_failed" });
    expect(relay.stops).toBe(1);
    expect(statuses.slice(-2)).toEqual([
      { state: "off", port: null, code: null },
      { state: "error", port: null, code: "relay_failed" },
    ]);
  });
});

describe("the digest push chain", () => {
  it("folds three consent events during a slow push into exactly one more push", async () => {
    const { gateway, relay, grant } = harness();
    await gateway.start();
    const slow = deferred();
    relay.tokensAnswer = () => slow.promise;
    const pushed = gateway.sync();
    await expect.poll(() => relay.pushes.length).toBe(2);
    relay.tokensAnswer = () => Promise.resolve();
    await grant();
    await grant();
    await grant();
    slow.resolve();
    await pushed;
    await settle();
    expect(relay.pushes).toHaveLength(3);
    expect(relay.pushes[2]).toHaveLength(3);
  });

  it("pushes again 50 ms after the earliest expiry, and never sooner than a second", async () => {
    let clock = 1_000_000;
    const { gateway, relay, consents, timers } = harness({ now: () => clock });
    await consents.create({ accountId: ACCOUNT, clientLabel: "Short", scope: "all", ttlMs: 120_000 });
    await consents.create({ accountId: ACCOUNT, clientLabel: "Long", scope: "all", ttlMs: 3_600_000 });
    await gateway.start();
    expect(timers.at(-1)?.ms).toBe(120_050);
    expect(relay.pushes.at(-1)).toHaveLength(2);
    clock += 120_050;
    timers.at(-1)?.callback();
    await gateway.sync();
    expect(relay.pushes.at(-1)).toHaveLength(1);
    // The long one is next; a deadline already close is still a second away.
    expect(timers.at(-1)?.ms).toBe(3_600_000 - 120_050 + 50);
    clock += 3_600_000 - 120_050 - 10;
    timers.at(-1)?.callback();
    await gateway.sync();
    expect(timers.at(-1)?.ms).toBe(1_000);
  });
});

describe("answering relayed requests", () => {
  it("answers 401 for an unknown token, 501 for subscriptions/listen, and nothing for malformed messages", async () => {
    const h = harness();
    const { token } = await h.grant();
    await h.gateway.start();
    expect(await h.ask("zat_" + "0".repeat(64))).toMatchObject({
      status: 401,
      headers: [
        ["content-type", "application/json"],
        ["www-authenticate", 'Bearer realm="zunta-mcp"'],
      ],
      body: '{"error":"unauthorized"}',
    });
    expect(await h.ask(token, '[{"jsonrpc":"2.0","method":"notifications/x"},{"jsonrpc":"2.0","id":2,"method":"subscriptions/listen"}]')).toMatchObject({
      status: 501,
      body: '{"error":"not supported"}',
    });
    const before = h.relay.replies.length;
    h.relay.send({ type: "request", id: 2 ** 53, token, headers: [], body: "{}" });
    h.relay.send({ type: "request", id: 77, token, headers: "content-type: x", body: "{}" });
    h.relay.send({ type: "request", id: 78, token: 5, headers: [], body: "{}" });
    await settle();
    expect(h.relay.replies.length).toBe(before);
  });

  it("passes the handler's status and headers in order, without the dropped ones, and the request's own headers in", async () => {
    let seen: Request | null = null;
    const h = harness({
      handler: (request) => {
        seen = request;
        return Promise.resolve(
          new Response("done", {
            status: 202,
            headers: [
              ["set-cookie", "a=1"],
              ["x-one", "1"],
              ["access-control-allow-origin", "*"],
              ["content-type", "text/plain"],
              ["content-length", "4"],
              ["mcp-session-id", "s"],
            ],
          }),
        );
      },
    });
    const { token } = await h.grant();
    await h.gateway.start();
    const answer = await h.ask(token, "{}", [
      ["accept", "application/json"],
      ["x-dup", "1"],
      ["x-dup", "2"],
      ["bad name", "v"],
      ["not-a-pair"],
    ]);
    expect(answer).toMatchObject({
      status: 202,
      headers: [
        ["content-type", "text/plain"],
        ["mcp-session-id", "s"],
        ["x-one", "1"],
      ],
      body: "done",
    });
    const request = seen as unknown as Request;
    expect(request.url).toBe("http://127.0.0.1:47821/mcp");
    expect(request.headers.get("x-dup")).toBe("2");
    expect(request.headers.get("accept")).toBe("application/json");
  });

  it.each([
    [MiB2, 200],
    [MiB2 + 1, 502],
  ])("an answer of %i bytes is answered %i", async (size, status) => {
    const h = harness({ handler: () => Promise.resolve(new Response("é".repeat(size / 2) + (size % 2 ? "x" : ""))) });
    const { token } = await h.grant();
    await h.gateway.start();
    const answer = await h.ask(token);
    expect(answer.status).toBe(status);
    if (status === 502) expect(answer.body).toBe('{"error":"response too large"}');
    else expect(answer.body.length).toBe(size / 2);
  });

  it("answers 401 when the consent is revoked during the call, whatever the handler computed", async () => {
    const release = deferred();
    const h = harness({
      handler: async () => {
        await release.promise;
        return Response.json({ result: "secret project data" });
      },
    });
    const { token, consent } = await h.grant();
    await h.gateway.start();
    const answer = h.ask(token);
    await settle();
    await h.consents.revoke(ACCOUNT, consent.consentId);
    release.resolve();
    expect(await answer).toMatchObject({ status: 401, body: '{"error":"unauthorized"}' });
  });

  it("answers as the ingress says: 401 when the handler found the agent refused, 500 when it failed", async () => {
    const outcome: Partial<RelayIngress> = {};
    const h = harness({
      handler: (_request, ingress) => {
        Object.assign(ingress, outcome);
        return Promise.resolve(Response.json({}));
      },
    });
    const { token } = await h.grant();
    await h.gateway.start();
    outcome.unauthorized = true;
    expect((await h.ask(token)).status).toBe(401);
    outcome.unauthorized = false;
    outcome.failed = true;
    expect(await h.ask(token)).toMatchObject({ status: 500, body: '{"error":"internal"}' });
  });

  it("sends nothing for a request the relay cancelled, even when the handler then fails", async () => {
    const entered = deferred();
    const fail = deferred<Response>();
    const h = harness({
      handler: () => {
        entered.resolve();
        return fail.promise;
      },
    });
    const { token } = await h.grant();
    await h.gateway.start();
    h.relay.send({ type: "request", id: 9, token, headers: [], body: "{}" });
    await entered.promise;
    h.relay.send({ type: "cancel", id: 9 });
    fail.reject(new Error("broken"));
    await settle();
    expect(h.relay.replies).toEqual([]);
  });

  it("after stop ignores every message and has stopped the relay once", async () => {
    const h = harness();
    const { token } = await h.grant();
    await h.gateway.start();
    await h.gateway.stop();
    await h.gateway.stop();
    h.relay.send({ type: "request", id: 1, token, headers: [], body: "{}" });
    await settle();
    expect(h.relay.replies).toEqual([]);
    expect(h.relay.stops).toBe(1);
    expect(h.gateway.status()).toEqual({ state: "off", port: null, code: null });
  });
});

describe("readLimitedBody", () => {
  it("gives the empty text without a body, the text up to the limit, null past it", async () => {
    expect(await readLimitedBody(new Response(null), 4)).toBe("");
    expect(await readLimitedBody(new Response("abcd"), 4)).toBe("abcd");
    expect(await readLimitedBody(new Response("abcde"), 4)).toBeNull();
    // A character split between chunks is decoded whole.
    const bytes = new TextEncoder().encode("aé");
    const split = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(bytes.slice(0, 2));
        controller.enqueue(bytes.slice(2));
        controller.close();
      },
    });
    expect(await readLimitedBody(new Response(split), 10)).toBe("aé");
  });
});
