import { describe, expect, it, vi } from "vitest";
import { FILE_CACHE_DATABASE, getCachedFileEntry, putCachedFile } from "../storage/fileCache";
import { readRecords, withFakeDatabases } from "../storage/testing/databases";
import { sha256Hex } from "../platform/digest";
import { createProjectFiles, FileStoreError, type ProjectFileDeps } from "./projectFiles";

withFakeDatabases();

const SERVICE = "http://files.test";
const SIGNED_PUT = "http://storage.test/object/upload/f-1?sig=abc";
const SIGNED_GET = "http://storage.test/object/f-1?sig=def";

interface Seen {
  method: string;
  url: string;
  headers: Headers;
  body: unknown;
}

function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

interface ServiceOptions {
  token?: string | null;
  /** What the signed download address answers. */
  download?: () => Response;
  downloadMime?: string;
  put?: () => Response;
  service?: (path: string, body: unknown) => Response | undefined;
  digest?: ProjectFileDeps["digest"];
}

function fakeService(options: ServiceOptions = {}) {
  const seen: Seen[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit = {}) => {
    const body = typeof init.body === "string" ? JSON.parse(init.body) : init.body instanceof Blob ? await init.body.text() : null;
    seen.push({ method: init.method ?? "GET", url, headers: new Headers(init.headers), body });
    if (url.startsWith(SERVICE)) {
      const path = url.slice(SERVICE.length);
      const custom = options.service?.(path, body);
      if (custom) return custom;
      if (path === "/upload") return json({ fileId: "f-1", objectKey: "projects/p-1/f-1", uploadUrl: SIGNED_PUT });
      if (path === "/finalize") return json({});
      if (path === "/download") return json({ downloadUrl: SIGNED_GET, mimeType: options.downloadMime ?? "image/vnd.dwg" });
    }
    if (url === SIGNED_PUT) return options.put?.() ?? new Response(null, { status: 200 });
    if (url === SIGNED_GET) return options.download?.() ?? new Response(new Blob(["DWG bytes"], { type: "image/vnd.dwg" }));
    throw new TypeError("fetch failed");
  });
  const deps: ProjectFileDeps = {
    endpoint: () => `${SERVICE}/`,
    accessToken: async () => (options.token === undefined ? "user-token" : options.token),
    fetch,
    digest: options.digest ?? sha256Hex,
    getCached: (fileId) => getCachedFileEntry(fileId).then((entry) => entry?.blob ?? null),
    putCached: putCachedFile,
  };
  return { files: createProjectFiles(deps), seen, fetch };
}

const cachedIds = async () => (await readRecords(FILE_CACHE_DATABASE, "files")).map((r) => (r as { fileId: string }).fileId);

describe("downloading through the cache", () => {
  it("serves a cached file without any network traffic, signed in or not", async () => {
    await putCachedFile("f-1", new Blob(["cached"], { type: "image/png" }), "ab".repeat(32));
    for (const token of ["user-token", null]) {
      const { files, fetch } = fakeService({ token });
      const result = await files.downloadProjectFile("f-1");
      expect(result?.fromCache).toBe(true);
      expect(await result?.blob.text()).toBe("cached");
      expect(fetch).not.toHaveBeenCalled();
    }
  });

  it("downloads a missing file once, sending the token to the service only, and keeps it without a digest", async () => {
    const { files, seen } = fakeService();
    const first = await files.downloadProjectFile("f-1");
    expect(first?.fromCache).toBe(false);
    expect(await first?.blob.text()).toBe("DWG bytes");
    expect(seen.map((s) => `${s.method} ${s.url}`)).toEqual([`POST ${SERVICE}/download`, `GET ${SIGNED_GET}`]);
    expect(seen[0]!.headers.get("authorization")).toBe("Bearer user-token");
    expect(seen[0]!.headers.get("content-type")).toBe("application/json");
    expect(seen[0]!.body).toEqual({ fileId: "f-1" });
    expect(seen[1]!.headers.has("authorization")).toBe(false);
    expect(await getCachedFileEntry("f-1")).toMatchObject({ fileId: "f-1", contentHash: null, cachedAt: expect.any(Number) });

    const second = await files.downloadProjectFile("f-1");
    expect(second?.fromCache).toBe(true);
    expect(seen).toHaveLength(2);
  });

  it("answers null while signed out, before any network traffic", async () => {
    const { files, fetch } = fakeService({ token: null });
    expect(await files.downloadProjectFile("f-1")).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ["the signed address answers an error", { download: () => new Response("expired", { status: 403 }) }],
    ["the signed address cannot be reached", { download: () => { throw new TypeError("fetch failed"); } }],
    ["the service refuses the file", { service: (path: string) => (path === "/download" ? json({ error: "file non trovato" }, 404) : undefined) }],
  ])("answers null and caches nothing when %s", async (_name, options: ServiceOptions) => {
    const { files } = fakeService(options);
    expect(await files.downloadProjectFile("f-1")).toBeNull();
    expect(await cachedIds()).toEqual([]);
  });

  it("re-wraps a file the storage sent without a type in the type the service names", async () => {
    const { files } = fakeService({ downloadMime: "image/png", download: () => new Response(new Uint8Array([137, 80, 78, 71])) });
    const fresh = await files.downloadProjectFile("f-1");
    expect(fresh?.blob.type).toBe("image/png");
    expect((await files.downloadProjectFile("f-1"))?.blob.type).toBe("image/png");
    expect(await files.downloadProjectFileAsDataUrl("f-1")).toBe("data:image/png;base64,iVBORw==");
  });
});

describe("uploading", () => {
  const drawing = new File(["AC1032 drawing"], "pianta.dwg", { type: "image/vnd.dwg" });
  // sha256("AC1032 drawing"), computed apart from the code under test.
  const digest = "8ebf709206a64768ab8a8a0fad99038431ddee9340671fb9690a40a17fc6f5fd";

  it("announces, puts the bytes to the signed address, finalizes with size and digest, and caches the file", async () => {
    const { files, seen } = fakeService();
    expect(await files.uploadProjectFile("p-1", "drawing_source", drawing)).toEqual({ fileId: "f-1", objectKey: "projects/p-1/f-1" });
    expect(seen.map((s) => `${s.method} ${s.url}`)).toEqual([`POST ${SERVICE}/upload`, `PUT ${SIGNED_PUT}`, `POST ${SERVICE}/finalize`]);
    expect(seen[0]!.body).toEqual({ projectId: "p-1", fileKind: "drawing_source", mimeType: "image/vnd.dwg", originalName: "pianta.dwg", sizeBytes: 14 });
    expect(seen[1]!.headers.get("content-type")).toBe("image/vnd.dwg");
    expect(seen[1]!.headers.has("authorization")).toBe(false);
    expect(seen[1]!.body).toBe("AC1032 drawing");
    expect(seen[2]!.body).toEqual({ fileId: "f-1", sizeBytes: 14, contentHash: digest });
    expect(await getCachedFileEntry("f-1")).toMatchObject({ contentHash: digest });

    // The uploading device never downloads its own file.
    expect((await files.downloadProjectFile("f-1"))?.fromCache).toBe(true);
  });

  it("sends a file without a type as application/octet-stream, with no content type on the PUT, and without a name", async () => {
    const { files, seen } = fakeService();
    await files.uploadProjectFile("p-1", "drawing_geometry", new Blob(["{}"]));
    expect(seen[0]!.body).toMatchObject({ mimeType: "application/octet-stream", originalName: null });
    expect(seen[1]!.headers.has("content-type")).toBe(false);
  });

  it("finalizes with a null digest when the digest cannot be computed", async () => {
    const { files, seen } = fakeService({ digest: () => Promise.reject(new Error("no crypto")) });
    await files.uploadProjectFile("p-1", "drawing_raster", drawing);
    expect(seen[2]!.body).toEqual({ fileId: "f-1", sizeBytes: 14, contentHash: null });
    expect((await getCachedFileEntry("f-1"))?.contentHash).toBeNull();
  });

  it.each([
    ["nobody is signed in", { token: null }, "Accedi per gestire i file del progetto.", 401, 0],
    ["the service cannot be reached", { service: () => { throw new TypeError("fetch failed"); } }, "Impossibile contattare il server dei file — controlla la connessione.", 0, 1],
    ["the service refuses with its reason", { service: (p: string) => (p === "/upload" ? json({ error: "il tuo ruolo non permette di caricare file" }, 403) : undefined) }, "il tuo ruolo non permette di caricare file", 403, 1],
    ["the service refuses without a readable body", { service: (p: string) => (p === "/upload" ? new Response("<html>", { status: 502 }) : undefined) }, "Errore imprevisto.", 502, 1],
    ["the signed PUT fails", { put: () => new Response("no", { status: 403 }) }, "Caricamento su R2 fallito — riprova.", 403, 2],
    ["the signed PUT cannot be sent", { put: () => { throw new TypeError("fetch failed"); } }, "Caricamento su R2 fallito — riprova.", 0, 2],
    ["finalize refuses the digest", { service: (p: string) => (p === "/finalize" ? json({ error: "il contenuto non corrisponde" }, 400) : undefined) }, "il contenuto non corrisponde", 400, 3],
  ])("fails when %s, and caches nothing", async (_name, options: ServiceOptions, message, status, requests) => {
    const { files, seen } = fakeService(options);
    const error = await files.uploadProjectFile("p-1", "project_logo", drawing).then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(FileStoreError);
    expect(error).toMatchObject({ name: "FileStoreError", message, status });
    expect(seen).toHaveLength(requests);
    expect(await cachedIds()).toEqual([]);
  });
});
