import { describe, expect, it, vi } from "vitest";
import { getCachedFile, putCachedFile } from "../storage/fileCache";
import { withFakeDatabases } from "../storage/testing/databases";
import { BrandAssetStoreError, createBrandLogos, type BrandLogoDeps } from "./brandLogos";

withFakeDatabases();

const SERVICE = "http://files.test";
const SIGNED_PUT = "http://files.test/object/brand-upload/a-1?sig=abc";
const SIGNED_GET = "http://files.test/object/brand-download/a-1?sig=def";

interface Seen {
  method: string;
  url: string;
  headers: Headers;
  body: unknown;
}

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

interface Options {
  token?: string | null;
  service?: (path: string) => Response | undefined;
  download?: () => Response;
  downloadMime?: string;
  getCached?: BrandLogoDeps["getCached"];
  putCached?: BrandLogoDeps["putCached"];
}

function fakeService(options: Options = {}) {
  const seen: Seen[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit = {}) => {
    const body = typeof init.body === "string" ? JSON.parse(init.body) : init.body instanceof Blob ? await init.body.text() : null;
    seen.push({ method: init.method ?? "GET", url, headers: new Headers(init.headers), body });
    if (url === SIGNED_PUT) return new Response(null, { status: 200 });
    if (url === SIGNED_GET) return options.download?.() ?? new Response(new Blob(["PNG bytes"], { type: "application/octet-stream" }));
    const path = url.slice(SERVICE.length);
    const custom = options.service?.(path);
    if (custom) return custom;
    if (path === "/brand-upload") return json({ assetId: "a-1", uploadUrl: SIGNED_PUT });
    if (path === "/brand-finalize") return json({ assetId: "a-1" });
    if (path === "/brand-download") return json({ downloadUrl: SIGNED_GET, mimeType: options.downloadMime ?? "image/png" });
    throw new TypeError("fetch failed");
  });
  const logos = createBrandLogos({
    endpoint: () => `${SERVICE}/`,
    accessToken: async () => (options.token === undefined ? "user-token" : options.token),
    fetch,
    getCached: options.getCached ?? getCachedFile,
    putCached: options.putCached ?? putCachedFile,
  });
  return { logos, seen, fetch };
}

const logo = () => new Blob(["PNG bytes"], { type: "image/png" });

async function refusal(promise: Promise<unknown>): Promise<BrandAssetStoreError> {
  const error = await promise.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(BrandAssetStoreError);
  return error as BrandAssetStoreError;
}

describe("the logo client", () => {
  it("uploads into the scope, PUTs without the token, finalizes and keeps the file for offline use", async () => {
    const { logos, seen } = fakeService();
    expect(await logos.uploadBrandLogo("org:o-1", logo())).toEqual({ assetId: "a-1" });
    expect(seen.map((s) => [s.method, s.url])).toEqual([
      ["POST", `${SERVICE}/brand-upload`],
      ["PUT", SIGNED_PUT],
      ["POST", `${SERVICE}/brand-finalize`],
    ]);
    expect(seen[0]!.body).toEqual({ scopeKey: "org:o-1", mimeType: "image/png" });
    expect(seen[0]!.headers.get("authorization")).toBe("Bearer user-token");
    expect(seen[1]!.headers.get("authorization")).toBeNull();
    expect(seen[1]!.headers.get("content-type")).toBe("image/png");
    expect(seen[2]!.body).toEqual({ assetId: "a-1" });
    expect(await (await getCachedFile("a-1"))?.text()).toBe("PNG bytes");
  });

  it.each([
    ["nobody signed in", { token: null }, 401, "Accedi per gestire i loghi."],
    ["a service out of reach", { service: () => { throw new TypeError("fetch failed"); } }, 0, "Impossibile contattare il server dei file — controlla la connessione."],
    ["a refusal with its text", { service: (path: string) => (path === "/brand-upload" ? json({ error: "Solo i proprietari." }, 403) : undefined) }, 403, "Solo i proprietari."],
    ["a refusal without one", { service: (path: string) => (path === "/brand-finalize" ? new Response("<html>", { status: 415 }) : undefined) }, 415, "Errore imprevisto."],
  ])("fails an upload with %s", async (_name, options, status, message) => {
    const { logos } = fakeService(options);
    expect(await refusal(logos.uploadBrandLogo("org:o-1", logo()))).toMatchObject({ status, message });
    expect(await getCachedFile("a-1")).toBeNull();
  });

  it("loads from the cache first, else downloads without the token to the signed address and re-types it", async () => {
    const { logos, seen } = fakeService();
    const first = await logos.loadBrandLogo("a-1");
    expect(first?.fromCache).toBe(false);
    expect(first?.blob.type).toBe("image/png");
    expect(await first?.blob.text()).toBe("PNG bytes");
    expect(seen.find((s) => s.url === SIGNED_GET)?.headers.get("authorization")).toBeNull();
    const calls = seen.length;
    expect((await logos.loadBrandLogo("a-1"))?.fromCache).toBe(true);
    expect(seen.length).toBe(calls);
  });

  it.each([
    ["a refused download", { service: (path: string) => (path === "/brand-download" ? json({ error: "non trovato" }, 404) : undefined) }],
    ["a signed address that fails", { download: () => new Response(null, { status: 403 }) }],
    ["no service", { service: () => { throw new TypeError("fetch failed"); } }],
    ["nobody signed in", { token: null }],
  ])("answers null for %s", async (_name, options) => {
    const { logos } = fakeService(options);
    expect(await logos.loadBrandLogo("a-1")).toBeNull();
  });

  it("still answers a downloaded logo when the cache can be neither read nor written", async () => {
    const broken = () => Promise.reject(new Error("quota"));
    const { logos } = fakeService({ getCached: broken, putCached: broken });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect((await logos.loadBrandLogo("a-1"))?.fromCache).toBe(false);
    expect(warn).toHaveBeenCalledTimes(2);
    warn.mockRestore();
  });
});
