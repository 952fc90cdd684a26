// The page side of the native relay: starts and stops it, keeps its token digests equal to the
// live consents of the signed-in account, and answers each forwarded request through the protocol
// handler. A result leaves only when the same token still resolves under the same authority
// generation afterwards, so a consent revoked during a call never lets that call's answer out.
import { isRecord } from "../model/records";
import type { AgentAuthority } from "./authority";
import type { ConsentStore } from "./consents";
import { AGENT_LIMITS, type AgentLimits } from "./limits";
import type { McpProtocol, RelayIngress } from "./mcpServer";
import { RelayError, type RelayClient, type RelayReplyHeaders } from "./nativeRelay";

export type GatewayState = "off" | "on" | "error";
export type GatewayCode = "port_in_use" | "start_failed" | "relay_failed";

export interface GatewayStatus {
  readonly state: GatewayState;
  readonly port: number | null;
  readonly code: GatewayCode | null;
}

export const GATEWAY_OFF: GatewayStatus = Object.freeze({ state: "off", port: null, code: null });

interface PageReply {
  status: number;
  headers: RelayReplyHeaders;
  body: string;
}

const JSON_TYPE = ["content-type", "application/json"] as const;

export const RELAY_PAGE_REPLIES = Object.freeze({
  unauthorized: Object.freeze({
    status: 401,
    headers: Object.freeze([JSON_TYPE, ["www-authenticate", 'Bearer realm="zunta-mcp"'] as const]),
    body: '{"error":"unauthorized"}',
  }),
  internal: Object.freeze({ status: 500, headers: Object.freeze([JSON_TYPE]), body: '{"error":"internal"}' }),
  notSupported: Object.freeze({ status: 501, headers: Object.freeze([JSON_TYPE]), body: '{"error":"not supported"}' }),
  tooLarge: Object.freeze({ status: 502, headers: Object.freeze([JSON_TYPE]), body: '{"error":"response too large"}' }),
}) satisfies Record<string, PageReply>;

export const DROPPED_REPLY_HEADERS: ReadonlySet<string> = new Set(["content-length", "transfer-encoding", "connection", "keep-alive", "set-cookie"]);

const droppedHeader = (name: string) => DROPPED_REPLY_HEADERS.has(name) || name.startsWith("access-control-");

/**
 * The body as text, or null once it passes `limit` bytes (exactly the limit passes). Aborting the
 * signal stops the reading; what was read until then is the result.
 */
export async function readLimitedBody(response: Response, limit: number, signal?: AbortSignal): Promise<string | null> {
  if (response.body === null) return "";
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const stop = () => void reader.cancel().catch(() => undefined);
  signal?.addEventListener("abort", stop, { once: true });
  let bytes = 0;
  let text = "";
  try {
    while (!signal?.aborted) {
      const chunk = await reader.read();
      if (chunk.done) break;
      bytes += chunk.value.byteLength;
      if (bytes > limit) {
        stop();
        return null;
      }
      text += decoder.decode(chunk.value, { stream: true });
    }
    return text + decoder.decode();
  } finally {
    signal?.removeEventListener("abort", stop);
  }
}

/** True when the body is a "subscriptions/listen" message or a list holding one. */
function asksToListen(body: string): boolean {
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return false;
  }
  const listens = (message: unknown) => isRecord(message) && message.method === "subscriptions/listen";
  return Array.isArray(value) ? value.some(listens) : listens(value);
}

function requestHeaders(pairs: readonly unknown[]): Headers {
  const headers = new Headers();
  for (const pair of pairs) {
    if (!Array.isArray(pair) || typeof pair[0] !== "string" || typeof pair[1] !== "string") continue;
    try {
      headers.set(pair[0], pair[1]);
    } catch {
      // A name or value the header list refuses is skipped.
    }
  }
  return headers;
}

export interface RelayGateway {
  start(options?: { port?: number }): Promise<GatewayStatus>;
  stop(): Promise<void>;
  status(): GatewayStatus;
  subscribe(listener: (status: GatewayStatus) => void): () => void;
  /** Settles when the digest pushes asked for so far are done. */
  sync(): Promise<void>;
}

type Timer = unknown;

export interface RelayGatewayOptions {
  authority: Pick<AgentAuthority, "begin" | "generation">;
  consents: Pick<ConsentStore, "subscribe" | "tokenDigests">;
  getOwner: () => string | null;
  subscribeOwner: (listener: (owner: string | null) => void) => () => void;
  protocol: McpProtocol;
  relay: RelayClient;
  limits?: AgentLimits;
  now?: () => number;
  setTimer?: (callback: () => void, ms: number) => Timer;
  clearTimer?: (timer: Timer) => void;
}

const MAX_TIMER_MS = 2_147_483_647;

export function createRelayGateway(options: RelayGatewayOptions): RelayGateway {
  const { authority, consents, getOwner, protocol, relay } = options;
  const limits = options.limits ?? AGENT_LIMITS;
  const now = options.now ?? Date.now;
  const setTimer = options.setTimer ?? ((callback: () => void, ms: number) => setTimeout(callback, ms));
  const clearTimer = options.clearTimer ?? ((timer: Timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));

  let current: GatewayStatus = GATEWAY_OFF;
  let running = false;
  // Raised at every start and stop, so work of an earlier run never touches a later one.
  let run = 0;
  let port: number | null = null;
  const inflight = new Map<number, AbortController>();
  const listeners = new Set<(status: GatewayStatus) => void>();
  let unsubscribes: (() => void)[] = [];
  // Boxed: a timer handle may be any value, null included.
  let expiryTimer: { handle: Timer } | null = null;
  let chain: Promise<void> = Promise.resolve();
  // The run whose push loop is queued or running; null while none is.
  let loopRun: number | null = null;
  let pushAgain = false;

  function publish(next: GatewayStatus): void {
    current = Object.freeze({ ...next });
    for (const listener of [...listeners]) {
      try {
        listener(current);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  function cancelExpiry(): void {
    if (expiryTimer !== null) clearTimer(expiryTimer.handle);
    expiryTimer = null;
  }

  async function pushOnce(mine: number): Promise<void> {
    const owner = getOwner();
    const digests = owner === null ? { hashes: [], nextExpiryAt: null } : await consents.tokenDigests(owner);
    if (!running || run !== mine) return;
    // An empty list is sent too: the relay then refuses every token.
    await relay.setTokens(digests.hashes);
    if (!running || run !== mine) return;
    cancelExpiry();
    if (digests.nextExpiryAt !== null) {
      const wait = Math.max(1_000, Math.min(digests.nextExpiryAt - now() + 50, MAX_TIMER_MS));
      const armed: { handle: Timer } = { handle: null };
      expiryTimer = armed;
      armed.handle = setTimer(() => {
        if (expiryTimer === armed) expiryTimer = null;
        void requestPush();
      }, wait);
    }
  }

  async function pushLoop(mine: number): Promise<void> {
    try {
      while (pushAgain && running && run === mine) {
        pushAgain = false;
        try {
          await pushOnce(mine);
        } catch {
          if (!running || run !== mine) return;
          await stopRelay();
          publish({ state: "error", port: null, code: "relay_failed" });
          return;
        }
      }
    } finally {
      if (loopRun === mine) loopRun = null;
    }
  }

  // Pushes never overlap; asks that come during one are folded into one more after it.
  function requestPush(): Promise<void> {
    if (!running) return chain;
    pushAgain = true;
    if (loopRun !== run) {
      const mine = run;
      loopRun = mine;
      chain = chain.then(() => pushLoop(mine));
    }
    return chain;
  }

  async function reply(signal: AbortSignal, id: number, answer: PageReply): Promise<void> {
    // A cancelled request was given up by the relay (or the relay stopped): nothing goes back, so
    // an answer can never reach a later request that carries the same id.
    if (signal.aborted) return;
    try {
      await relay.respond({ id, status: answer.status, headers: answer.headers, body: answer.body });
    } catch {
      // The relay has answered the agent itself.
    }
  }

  async function handle(id: number, token: string, headers: readonly unknown[], body: string): Promise<void> {
    const controller = new AbortController();
    const { signal } = controller;
    inflight.get(id)?.abort();
    inflight.set(id, controller);
    try {
      const ticket = await authority.begin(token, { signal });
      if (ticket === null) return await reply(signal, id, RELAY_PAGE_REPLIES.unauthorized);
      const generation = ticket.generation;
      ticket.close();
      if (signal.aborted) return;
      if (asksToListen(body)) return await reply(signal, id, RELAY_PAGE_REPLIES.notSupported);

      const request = new Request(`http://127.0.0.1:${port ?? limits.relayPort}/mcp`, {
        method: "POST",
        body,
        headers: requestHeaders(headers),
        signal,
      });
      const ingress: RelayIngress = { token, signal, unauthorized: false, failed: false };
      const response = await protocol.handle(request, ingress);
      if (signal.aborted) return;
      if (ingress.unauthorized) return await reply(signal, id, RELAY_PAGE_REPLIES.unauthorized);
      if (ingress.failed) return await reply(signal, id, RELAY_PAGE_REPLIES.internal);

      const text = await readLimitedBody(response, limits.relayMaxResponseBytes, signal);
      const again = await authority.begin(token, { signal });
      if (again === null || authority.generation !== generation || signal.aborted) {
        again?.close();
        return await reply(signal, id, RELAY_PAGE_REPLIES.unauthorized);
      }
      again.close();
      if (text === null) return await reply(signal, id, RELAY_PAGE_REPLIES.tooLarge);
      const kept: [string, string][] = [];
      response.headers.forEach((value, name) => {
        if (!droppedHeader(name)) kept.push([name, value]);
      });
      await reply(signal, id, { status: response.status, headers: kept, body: text });
    } catch {
      await reply(signal, id, RELAY_PAGE_REPLIES.internal);
    } finally {
      if (inflight.get(id) === controller) inflight.delete(id);
    }
  }

  function onEvent(message: unknown): void {
    if (!running || !isRecord(message)) return;
    const { type, id } = message;
    if (type === "cancel") {
      if (typeof id === "number") inflight.get(id)?.abort();
      return;
    }
    if (type !== "request" || typeof id !== "number" || !Number.isSafeInteger(id)) return;
    const { token, headers, body } = message;
    if (typeof token !== "string" || typeof body !== "string" || !Array.isArray(headers)) return;
    void handle(id, token, headers, body);
  }

  async function stopRelay(): Promise<void> {
    if (!running) return;
    running = false;
    run += 1;
    for (const unsubscribe of unsubscribes) unsubscribe();
    unsubscribes = [];
    cancelExpiry();
    const aborted = [...inflight.values()];
    inflight.clear();
    for (const controller of aborted) controller.abort();
    try {
      await relay.stop();
    } catch {
      // Nothing else to do: the next start replaces whatever still runs.
    }
    try {
      await protocol.close();
    } catch {
      // The handler is gone either way.
    }
    port = null;
    publish(GATEWAY_OFF);
  }

  return {
    async start(startOptions = {}) {
      if (running) return current;
      running = true;
      run += 1;
      const mine = run;
      const wanted = startOptions.port ?? limits.relayPort;
      port = wanted;
      let bound: number;
      try {
        bound = await relay.start({ port: wanted, limits, onEvent });
      } catch (error) {
        if (run !== mine) return current;
        running = false;
        port = null;
        const code = error instanceof RelayError && error.code === "port_in_use" ? "port_in_use" : "start_failed";
        publish({ state: "error", port: null, code });
        return current;
      }
      // Stopped while starting: the stop has already asked the relay to go.
      if (run !== mine) return current;
      port = bound;
      unsubscribes = [
        consents.subscribe(() => void requestPush()),
        options.subscribeOwner(() => void requestPush()),
      ];
      publish({ state: "on", port: bound, code: null });
      await requestPush();
      return current;
    },

    stop: stopRelay,

    status: () => current,

    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    sync: () => requestPush(),
  };
}
