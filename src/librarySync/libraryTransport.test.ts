import { afterEach, describe, expect, it, vi } from "vitest";
import { backendClient } from "../cloud/backendClient";
import { CloudError } from "../cloud/cloudError";
import { connectFakeBackend, jsonResponse, type SeenRequest } from "../cloud/testing/fakeBackend";
import { createLibraryTransport, TRANSPORT_TIMEOUT_MS } from "./libraryTransport";

const SCOPE = "acct:00000000-0000-4000-8000-0000000000a1";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const rows = (n: number, from = 0) =>
  Array.from({ length: n }, (_, i) => ({ entry_kind: "custom_device", entry_id: `d${from + i}`, data: { n: from + i }, updated_at: "2026-01-01T00:00:00.000001+00:00" }));

function page(body: unknown[], from: number, total: number | null) {
  const range = body.length ? `${from}-${from + body.length - 1}` : "*";
  return new Response(JSON.stringify(body), { status: 200, headers: { "Content-Type": "application/json", "Content-Range": `${range}/${total ?? "*"}` } });
}

const offsetOf = (request: SeenRequest) => Number(request.url.searchParams.get("offset") ?? 0);

describe("reading a scope", () => {
  it.each([
    ["stops when the count is reached", [1000, 1000, 500], 2500, 3],
    ["stops at the count without an extra empty page", [1000, 1000], 2000, 2],
    ["stops at a short page when no count came back", [1000, 999], null, 2],
    ["stops at an empty page", [1000, 0], null, 2],
    ["stops at an empty page even when the count promised more", [1000, 0], 1500, 2],
  ])("%s", async (_, sizes, total, expectedRequests) => {
    const { requests } = connectFakeBackend((request) => {
      if (request.url.pathname.endsWith("device_library_tombstones")) return page([], 0, 0);
      const from = offsetOf(request);
      return page(rows(sizes[from / 1000] ?? 0, from), from, total);
    });
    const { rows: read } = await createLibraryTransport(backendClient()).fetchScope(SCOPE);
    const entryRequests = requests.filter((r) => r.url.pathname.endsWith("device_library_entries"));
    expect(entryRequests).toHaveLength(expectedRequests);
    expect(read).toHaveLength(sizes.reduce((a, b) => a + b, 0));
    const query = entryRequests[0]!.url.searchParams;
    expect([query.get("scope_key"), query.get("order"), query.get("limit")]).toEqual([`eq.${SCOPE}`, "entry_kind.asc,entry_id.asc", "1000"]);
    expect(entryRequests[0]!.headers.get("prefer")).toContain("count=exact");
  });

  it("asks for the pages the count announces a few at a time, and still stops at an empty one", async () => {
    const sizes = [1000, 1000, 0, 1000, 1000, 1000, 1000];
    let open = 0;
    let most = 0;
    const asked: number[] = [];
    connectFakeBackend(() => []);
    vi.stubGlobal("fetch", async (input: string) => {
      const url = new URL(input);
      if (url.pathname.endsWith("device_library_tombstones")) return page([], 0, 0);
      const from = Number(url.searchParams.get("offset") ?? 0);
      asked.push(from / 1000);
      open += 1;
      most = Math.max(most, open);
      await new Promise((r) => setTimeout(r, 5));
      open -= 1;
      return page(rows(sizes[from / 1000]!, from), from, 7000);
    });
    const { rows: read } = await createLibraryTransport(backendClient()).fetchScope(SCOPE);
    expect(read.map((r) => r.id)).toEqual(rows(2000).map((r) => r.entry_id));
    // The first page alone, then up to four at once; nothing past the page after the empty one's window.
    expect(most).toBe(4);
    expect(asked.slice(0, 5)).toEqual([0, 1, 2, 3, 4]);
    expect(Math.max(...asked)).toBeLessThanOrEqual(5);
  });

  it.each([
    ["PGRST205", 404],
    ["42P01", 404],
    ["PGRST999", 404],
  ])("takes a missing tombstone table (%s, %d) for no tombstones", async (code, status) => {
    connectFakeBackend((request) =>
      request.url.pathname.endsWith("device_library_tombstones") ? jsonResponse({ code, message: "relation does not exist" }, status) : page(rows(1), 0, 1),
    );
    expect(await createLibraryTransport(backendClient()).fetchScope(SCOPE)).toMatchObject({ rows: [{ kind: "custom_device", id: "d0" }], tombstones: [] });
  });

  it("throws other failures as a CloudError with the server's code", async () => {
    connectFakeBackend(() => jsonResponse({ code: "42501", message: "permission denied" }, 403));
    const error = await createLibraryTransport(backendClient()).fetchScope(SCOPE).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CloudError);
    expect(error).toMatchObject({ kind: "rls", pgCode: "42501" });
  });

  it("fails with the network kind when the cloud does not answer within 30 s", async () => {
    vi.useFakeTimers();
    connectFakeBackend(() => []);
    vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
    const failure = createLibraryTransport(backendClient()).fetchEntry(SCOPE, "custom_device", "x").catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(TRANSPORT_TIMEOUT_MS - 1);
    let settled = false;
    void failure.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await failure).toMatchObject({ message: "The cloud did not answer in time.", kind: "network" });
  });
});

describe("writing", () => {
  const refusal = (code: string, message = "refused", status = 400) => jsonResponse({ code, message, details: null, hint: null }, status);

  it.each([
    ["a key that exists", refusal("23505", "duplicate key", 409), { failure: "exists" }],
    ["a deleted key", refusal("P0001", "device_library_resurrection_refused: custom_device/x"), { failure: "refused" }],
    ["an image of another scope", refusal("P0001", "library_image_ref_invalid: …"), { failure: "image_ref_invalid" }],
    ["a stored row", jsonResponse({ updated_at: "2026-01-01T00:00:00.123456+00:00" }, 201), { token: "2026-01-01T00:00:00.123456+00:00" }],
  ])("answers an insert of %s", async (_, answer, outcome) => {
    const { requests } = connectFakeBackend(() => answer);
    expect(await createLibraryTransport(backendClient(), { now: () => new Date(0) }).insertEntry(SCOPE, "custom_device", "x", { a: 1 }, "u1", { lift: false })).toEqual(outcome);
    expect(requests[0]!.body).toEqual({ scope_key: SCOPE, entry_kind: "custom_device", entry_id: "x", data: { a: 1 }, created_by: "u1", updated_at: "1970-01-01T00:00:00.000Z" });
  });

  it("lifts with the procedure, and falls back to the plain insert on a backend without it", async () => {
    const seen: string[] = [];
    connectFakeBackend((request) => {
      seen.push(request.url.pathname);
      if (request.url.pathname.endsWith("/rpc/recreate_device_library_entry")) return refusal("PGRST202", "Could not find the function", 404);
      return jsonResponse({ updated_at: "t2" }, 201);
    });
    expect(await createLibraryTransport(backendClient()).insertEntry(SCOPE, "custom_device", "x", {}, "u1", { lift: true })).toEqual({ token: "t2" });
    expect(seen).toEqual(["/rest/v1/rpc/recreate_device_library_entry", "/rest/v1/device_library_entries"]);

    connectFakeBackend(() => refusal("23505", "duplicate", 409));
    expect(await createLibraryTransport(backendClient()).insertEntry(SCOPE, "custom_device", "x", {}, "u1", { lift: true })).toEqual({ failure: "exists" });
    connectFakeBackend(() => jsonResponse("2026-01-01T00:00:00.000002+00:00"));
    expect(await createLibraryTransport(backendClient()).insertEntry(SCOPE, "custom_device", "x", {}, "u1", { lift: true })).toEqual({ token: "2026-01-01T00:00:00.000002+00:00" });
  });

  it("makes updates and deletions conditional on the token; no row is stale", async () => {
    const { requests } = connectFakeBackend(() => jsonResponse([]));
    const transport = createLibraryTransport(backendClient());
    expect(await transport.updateEntry(SCOPE, "custom_device", "x", { a: 2 }, "t1")).toEqual({ failure: "stale" });
    expect(await transport.removeEntry(SCOPE, "custom_device", "x", "t1")).toEqual({ failure: "stale" });
    for (const request of requests) {
      expect(Object.fromEntries(["scope_key", "entry_kind", "entry_id", "updated_at"].map((k) => [k, request.url.searchParams.get(k)]))).toEqual({
        scope_key: `eq.${SCOPE}`,
        entry_kind: "eq.custom_device",
        entry_id: "eq.x",
        updated_at: "eq.t1",
      });
    }
    expect(requests.map((r) => r.method)).toEqual(["PATCH", "DELETE"]);
  });
});
