// The page's binding of the shell's five relay commands. A command fails with a short code; any
// other rejection (an argument error of the framework, a bridge failure) becomes `internal`.
import type { Bridge } from "../platform/runtimeInfo";
import { loadBridge } from "../platform/runtimeInfo";
import type { AgentLimits } from "./limits";

export class RelayError extends Error {
  readonly code: string;
  constructor(code: string) {
    super(code);
    this.name = "RelayError";
    this.code = code;
  }
}

const RELAY_CODE = /^[a-z_]{1,32}$/;

/** The code of a command's rejection: its text when that is a short snake_case code. */
export function toRelayError(reason: unknown): RelayError {
  if (reason instanceof RelayError) return reason;
  return new RelayError(typeof reason === "string" && RELAY_CODE.test(reason) ? reason : "internal");
}

export type RelayReplyHeaders = readonly (readonly [string, string])[];

export interface RelayReplyArgs {
  id: number;
  status: number;
  headers: RelayReplyHeaders;
  body: string;
}

export type RelayLimits = Pick<AgentLimits, "relayMaxBodyBytes" | "relayMaxResponseBytes" | "relayRequestTimeoutMs" | "relayMaxInflight">;

export interface RelayClient {
  /** Answers the port the relay listens on. */
  start(options: { port: number; limits: RelayLimits; onEvent: (message: unknown) => void }): Promise<number>;
  setTokens(digests: readonly string[]): Promise<void>;
  respond(reply: RelayReplyArgs): Promise<void>;
  stats(): Promise<unknown>;
  stop(): Promise<void>;
}

export interface ChannelLike {
  close?(): void;
}

export interface RelayBridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  Channel: new (onmessage?: (message: unknown) => void) => ChannelLike;
}

export function createNativeRelay(bridge: RelayBridge): RelayClient {
  // The channel of the relay started last; forgotten once that relay has stopped.
  let channel: ChannelLike | null = null;
  const forget = (which: ChannelLike | null) => {
    which?.close?.();
    if (channel === which) channel = null;
  };

  async function call<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
    try {
      return await bridge.invoke<T>(cmd, args);
    } catch (reason) {
      throw toRelayError(reason);
    }
  }

  return {
    async start({ port, limits, onEvent }) {
      // Made before the command is sent, so no message of the new relay is lost.
      const mine = new bridge.Channel(onEvent);
      const previous = channel;
      channel = mine;
      const startLimits = {
        maxBodyBytes: limits.relayMaxBodyBytes,
        maxResponseBytes: limits.relayMaxResponseBytes,
        requestTimeoutMs: limits.relayRequestTimeoutMs,
        maxInflight: limits.relayMaxInflight,
      };
      let answer: unknown;
      try {
        answer = await call<unknown>("mcp_relay_start", { port, limits: startLimits, onRequest: mine });
      } catch (error) {
        forget(mine);
        if (channel === null) channel = previous;
        throw error;
      }
      // A start replaces a running relay, which has sent its last message by now.
      previous?.close?.();
      if (typeof answer !== "number" || !Number.isInteger(answer) || answer < 1 || answer > 65_535) {
        throw new RelayError("internal");
      }
      return answer;
    },
    async setTokens(digests) {
      await call<unknown>("mcp_relay_set_tokens", { digests: [...digests] });
    },
    async respond({ id, status, headers, body }) {
      await call<unknown>("mcp_relay_respond", { id, status, headers: headers.map(([name, value]) => [name, value]), body });
    },
    stats() {
      return call<unknown>("mcp_relay_stats", {});
    },
    async stop() {
      const mine = channel;
      await call<unknown>("mcp_relay_stop", {});
      // The stop answers after the relay's last cancel message was posted.
      forget(mine);
    },
  };
}

/** The relay client over the shell bridge, which is loaded here on first use. */
export async function loadNativeRelay(): Promise<RelayClient> {
  const bridge: Bridge = await loadBridge();
  return createNativeRelay({
    invoke: <T>(cmd: string, args?: Record<string, unknown>) => bridge.invoke<T>(cmd, args),
    Channel: bridge.Channel,
  });
}
