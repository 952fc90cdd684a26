// The page's backend client pointed at a fetch that tests answer, with a session of their choice
// in memory: the real supabase-js request building and answer parsing, no server.
import { vi } from "vitest";
import { createAuthSessionStorage, memoryStorage } from "../authSessionStorage";
import { connectBackend, type BackendConnection } from "../backendClient";

export interface SeenRequest {
  method: string;
  url: URL;
  headers: Headers;
  body: unknown;
}

export type Answer = (request: SeenRequest) => unknown;

export const FAKE_BACKEND = { backendUrl: "http://backend.test", publishableKey: "sb_publishable_test", fileServiceUrl: "http://files.test/" };
const SESSION_KEY = "sb-backend-auth-token";

export function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

function sessionFor(userId: string) {
  return {
    access_token: `token-of-${userId}`,
    refresh_token: "refresh",
    token_type: "bearer",
    expires_in: 3600,
    expires_at: Math.floor(Date.now() / 1000) + 3600,
    user: { id: userId, email: `${userId}@example.com`, aud: "authenticated", app_metadata: {}, user_metadata: {} },
  };
}

/**
 * Connects the page to the fake backend. `answer` gives a Response, or a JSON value for a 200
 * answer; every request is recorded. Call `vi.unstubAllGlobals()` afterwards.
 */
export function connectFakeBackend(answer: Answer, options: { userId?: string | null } = {}) {
  const requests: SeenRequest[] = [];
  const fetch = vi.fn(async (input: string | URL | Request, init: RequestInit = {}) => {
    const request = input instanceof Request ? input : null;
    const text = typeof init.body === "string" ? init.body : null;
    const seen: SeenRequest = {
      method: (init.method ?? request?.method ?? "GET").toUpperCase(),
      url: new URL(input instanceof Request ? input.url : input),
      headers: new Headers(init.headers ?? request?.headers),
      body: text === null ? (init.body ?? null) : JSON.parse(text),
    };
    requests.push(seen);
    const answered = answer(seen);
    return answered instanceof Response ? answered : jsonResponse(answered);
  });
  vi.stubGlobal("fetch", fetch);
  // Node 20 has no WebSocket and the client insists on one; realtime is never used here.
  vi.stubGlobal(
    "WebSocket",
    class {
      constructor() {
        throw new Error("no realtime in unit tests");
      }
    },
  );
  const storage = createAuthSessionStorage({ local: memoryStorage, session: memoryStorage });
  const userId = options.userId === undefined ? "user-1" : options.userId;
  if (userId !== null) storage.setItem(SESSION_KEY, JSON.stringify(sessionFor(userId)));
  const connection: BackendConnection = connectBackend(FAKE_BACKEND, storage);
  return { connection, requests, fetch };
}
