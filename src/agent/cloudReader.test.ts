import { afterEach, describe, expect, it, vi } from "vitest";
import { CloudAccessError, createCloudProjectReader, createSupabaseCloud, type FetchLike } from "./cloudReader";
import { HostError } from "./hostError";
import { agentLimits } from "./limits";

const limits = agentLimits({ cloudCheckBytes: 64 });
const REST = "http://backend.test/rest/v1";

/** A response whose body arrives in the given chunks. */
function streamed(chunks: (string | Uint8Array)[], init: ResponseInit = {}): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(typeof chunk === "string" ? encoder.encode(chunk) : chunk);
      controller.close();
    },
  });
  return new Response(body, { status: 200, ...init });
}

function reader(answer: (url: string, init: RequestInit) => Response | Promise<Response>, overrides: Partial<Parameters<typeof createCloudProjectReader>[0]> = {}) {
  const fetchImpl = vi.fn<FetchLike>(async (url, init) => answer(url, init));
  const cloud = createCloudProjectReader({
    fetchImpl,
    restUrl: REST,
    getHeaders: async () => ({ apikey: "key", Authorization: "Bearer token-1" }),
    getUserId: async () => "user-1",
    supportedSchemaVersion: 2,
    limits,
    ...overrides,
  });
  return { cloud, fetchImpl };
}

async function kindOf(promise: Promise<unknown>): Promise<string> {
  return promise.then(
    () => "ok",
    (error: unknown) => (error instanceof CloudAccessError ? error.kind : error instanceof HostError ? `host:${error.code}` : String(error)),
  );
}

afterEach(() => {
  vi.useRealTimers();
});

describe("cloud requests", () => {
  it("ask the REST address with the session headers, no cookies and no redirects", async () => {
    const { cloud, fetchImpl } = reader(() => streamed(["[]"]));
    await cloud.checkMany(["a-1", "b_2"]);
    const [url, init] = fetchImpl.mock.calls[0] ?? [];
    expect(url).toBe(`${REST}/projects?select=id,name,cloud_revision,schema_version&id=in.(a-1,b_2)`);
    expect(init).toMatchObject({ method: "GET", credentials: "omit", redirect: "error" });
    expect(init?.headers).toEqual({ apikey: "key", Authorization: "Bearer token-1", Accept: "application/json" });
  });

  it.each([
    ["401", () => streamed(["{}"], { status: 401 }), "auth"],
    ["403", () => streamed(["{}"], { status: 403 }), "auth"],
    ["a server error", () => streamed(["{}"], { status: 503 }), "server"],
    ["a redirect", () => new Response(null, { status: 302, headers: { Location: "http://elsewhere.test/" } }), "server"],
    ["a fetch that failed", () => Promise.reject(new TypeError("Failed to fetch")), "network"],
    ["no body", () => new Response(null, { status: 200 }), "bad_response"],
    ["one byte over the bound", () => streamed(["[", " ".repeat(62), "]", " "]), "too_large"],
    ["invalid UTF-8", () => streamed([new Uint8Array([0x5b, 0x22, 0xc3, 0x28, 0x22, 0x5d])]), "bad_response"],
    ["text that is not JSON", () => streamed(["[1,"]), "bad_response"],
    ["JSON that is not a list", () => streamed(['{"id":"a"}']), "bad_response"],
    ["a stream that breaks", () => new Response(new ReadableStream({ pull: (c) => c.error(new Error("reset")) })), "network"],
  ])("map %s", async (_name, answer, kind) => {
    const { cloud } = reader(answer);
    expect(await kindOf(cloud.checkMany(["a"]))).toBe(kind);
  });

  it("accept an answer exactly at the bound, split across chunks", async () => {
    const body = `[{"id":"a","name":"${"x".repeat(31)}"}]`;
    const padding = " ".repeat(limits.cloudCheckBytes - body.length);
    const { cloud } = reader(() => streamed([body.slice(0, 10), body.slice(10), padding]));
    expect((await cloud.checkMany(["a"])).get("a")?.name).toBe("x".repeat(31));
  });

  it("tell each chunk to onBytes before the bound, and let its refusal through", async () => {
    const seen: number[] = [];
    const { cloud } = reader(() => streamed(["[", "]"]));
    await cloud.checkMany(["a"], { onBytes: (bytes) => seen.push(bytes) });
    expect(seen).toEqual([1, 1]);
    const refusing = reader(() => streamed(["[", "]"])).cloud;
    expect(
      await kindOf(
        refusing.checkMany(["a"], {
          onBytes: () => {
            throw new HostError("limit_exceeded");
          },
        }),
      ),
    ).toBe("host:limit_exceeded");
  });

  it("are aborted by the caller's signal and by their time limit", async () => {
    const hanging = (_url: string, init: RequestInit) =>
      new Promise<Response>((_resolve, reject) => init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))));
    const caller = new AbortController();
    caller.abort();
    expect(await kindOf(reader(hanging).cloud.checkMany(["a"], { signal: caller.signal }))).toBe("aborted");

    vi.useFakeTimers();
    const pending = kindOf(reader(hanging).cloud.listIds());
    await vi.advanceTimersByTimeAsync(limits.cloudCheckTimeoutMs);
    expect(await pending).toBe("aborted");
  });

  it("let a failure of the session headers through unchanged", async () => {
    const { cloud, fetchImpl } = reader(() => streamed(["[]"]), {
      getHeaders: async () => {
        throw new CloudAccessError("auth");
      },
    });
    expect(await kindOf(cloud.listIds())).toBe("auth");
    expect(fetchImpl).not.toHaveBeenCalled();
  });
});

describe("the three reads", () => {
  it.each([
    ["an id with a comma", (cloud: ReturnType<typeof reader>["cloud"]) => cloud.checkMany(["a,b"])],
    ["an id with a parenthesis", (cloud: ReturnType<typeof reader>["cloud"]) => cloud.checkMany(["a)"])],
    ["no ids at all", (cloud: ReturnType<typeof reader>["cloud"]) => cloud.checkMany([])],
    ["a bundle id with a query", (cloud: ReturnType<typeof reader>["cloud"]) => cloud.readBundle("a&select=*")],
    ["a 65-character id", (cloud: ReturnType<typeof reader>["cloud"]) => cloud.readBundle("x".repeat(65))],
  ])("never send %s", async (_name, read) => {
    const { cloud, fetchImpl } = reader(() => streamed(["[]"]));
    expect(await kindOf(read(cloud))).toBe("bad_response");
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it("check only the asked ids, once each, with their schema and revision", async () => {
    const rows = [
      { id: "a", name: "Villa", cloud_revision: 3, schema_version: 2 },
      { id: "a", name: "Repeated", cloud_revision: 9, schema_version: 2 },
      { id: "b", name: 7, cloud_revision: -1, schema_version: 3 },
      { id: "c", name: "Not asked", cloud_revision: 1, schema_version: 1 },
      "not a row",
    ];
    const { cloud } = reader(() => streamed([JSON.stringify(rows)]), { limits: agentLimits() });
    expect([...(await cloud.checkMany(["a", "b"]))]).toEqual([
      ["a", { name: "Villa", cloudRevision: 3, schemaSupported: true }],
      ["b", { name: null, cloudRevision: null, schemaSupported: false }],
    ]);
  });

  it.each([
    ["500 rows", 500, { complete: true, count: 500 }],
    ["501 rows: the discovery is abandoned, not cut", 501, { complete: false, count: 0 }],
  ])("list %s", async (_name, count, expected) => {
    const rows = Array.from({ length: count }, (_, i) => ({ id: `p${String(i).padStart(3, "0")}` }));
    const { cloud, fetchImpl } = reader(() => streamed([JSON.stringify(rows)]), { limits: agentLimits() });
    const found = await cloud.listIds();
    expect(fetchImpl.mock.calls[0]?.[0]).toBe(`${REST}/projects?select=id&order=id.asc&limit=501`);
    expect({ complete: found.complete, count: found.ids.length }).toEqual(expected);
  });

  it.each([
    ["a row", [{ project_bundle: { devices: [] }, schema_version: 2, cloud_revision: 4 }], "ok"],
    ["no row", [], "not_found"],
    ["a row that is not an object", ["x"], "bad_response"],
    ["a bundle that is not an object", [{ project_bundle: "x", schema_version: 2 }], "bad_response"],
    ["schema version 3", [{ project_bundle: {}, schema_version: 3, cloud_revision: 4 }], "unsupported_schema"],
  ])("read a bundle: %s", async (_name, rows, kind) => {
    const { cloud, fetchImpl } = reader(() => streamed([JSON.stringify(rows)]), { limits: agentLimits() });
    expect(await kindOf(cloud.readBundle("11111111-2222-3333-4444-555555555555"))).toBe(kind);
    expect(fetchImpl.mock.calls[0]?.[0]).toBe(
      `${REST}/projects?select=project_bundle,schema_version,cloud_revision&id=eq.11111111-2222-3333-4444-555555555555&limit=1`,
    );
  });
});

describe("the reader over the backend client", () => {
  function supabase(session: unknown, user: unknown) {
    return {
      auth: {
        getSession: vi.fn(async () => session),
        getUser: vi.fn(async () => {
          if (user instanceof Error) throw user;
          return user;
        }),
      },
    } as never;
  }
  const signedIn = { data: { session: { access_token: "jwt-1" } }, error: null };

  it("refuses to build without an address or a key", () => {
    for (const [url, key] of [["", "k"], ["http://b.test", ""]]) {
      expect(() => createSupabaseCloud({ supabase: supabase(signedIn, null), apiKey: key!, supabaseUrl: url!, supportedSchemaVersion: 2, limits })).toThrow(CloudAccessError);
    }
  });

  it("sends the publishable key and the session's token to the backend's own REST address", async () => {
    const fetchImpl = vi.fn<FetchLike>(async () => streamed(["[]"]));
    const cloud = createSupabaseCloud({ supabase: supabase(signedIn, null), apiKey: "sb_key", supabaseUrl: "http://b.test//", supportedSchemaVersion: 2, limits, fetchImpl });
    await cloud.listIds();
    expect(fetchImpl.mock.calls[0]?.[0]).toMatch(/^http:\/\/b\.test\/rest\/v1\/projects\?/);
    expect(fetchImpl.mock.calls[0]?.[1].headers).toMatchObject({ apikey: "sb_key", Authorization: "Bearer jwt-1" });
    const signedOut = createSupabaseCloud({ supabase: supabase({ data: { session: null }, error: null }, null), apiKey: "k", supabaseUrl: "http://b.test", supportedSchemaVersion: 2, limits, fetchImpl });
    expect(await kindOf(signedOut.listIds())).toBe("auth");
  });

  it.each([
    ["the verified user", { data: { user: { id: "user-9" } }, error: null }, "user-9"],
    ["a thrown exception", new Error("offline"), "network"],
    ["a retryable fetch error", { data: { user: null }, error: { name: "AuthRetryableFetchError", status: 0 } }, "network"],
    ["an unknown auth error", { data: { user: null }, error: { name: "AuthUnknownError", status: 400 } }, "network"],
    ["a server error", { data: { user: null }, error: { name: "AuthApiError", status: 502 } }, "network"],
    ["a refused session", { data: { user: null }, error: { name: "AuthApiError", status: 403 } }, "auth"],
    ["a user without id", { data: { user: { id: "" } }, error: null }, "auth"],
  ])("identifies %s", async (_name, user, expected) => {
    const cloud = createSupabaseCloud({ supabase: supabase(signedIn, user), apiKey: "k", supabaseUrl: "http://b.test", supportedSchemaVersion: 2, limits });
    expect(await cloud.identity().catch((error: CloudAccessError) => error.kind)).toBe(expected);
  });
});
