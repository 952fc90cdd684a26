// The project-file service as the page calls it: upload, PUT to the signed address, finalize,
// download; and the refusals around single use, signatures, expiry and content checks.
import { execFileSync } from "node:child_process";
import { createHash, randomUUID } from "node:crypto";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, raw, server, startServer, type OwnServer, type Server, type User } from "./harness";

let owner: User;
let member: User;
let stranger: User;
let projectId: string;

const bytes = Buffer.from("0123456789".repeat(1000) + "fine");
const sha = createHash("sha256").update(bytes).digest("hex");

function call(path: string, body: unknown, token?: string, target: Server = server) {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  return raw(`${target.fileUrl}${path}`, { method: "POST", headers, body: JSON.stringify(body) });
}

function uploadRequest(overrides: Record<string, unknown> = {}) {
  return { projectId, fileKind: "drawing_source", mimeType: "image/vnd.dwg", originalName: "pianta.dwg", sizeBytes: bytes.length, ...overrides };
}

async function uploaded(target: Server = server, token = owner.accessToken) {
  const answer = await call("/upload", uploadRequest(), token, target);
  expect(answer.status).toBe(200);
  return answer.json as { fileId: string; objectKey: string; uploadUrl: string };
}

function put(url: string, body: Buffer = bytes) {
  return raw(url, { method: "PUT", headers: { "content-type": "application/octet-stream" }, body: new Uint8Array(body) });
}

async function fileRow(fileId: string) {
  const { data } = await owner.client.from("project_files").select("status, size_bytes, content_hash").eq("id", fileId).single();
  return data;
}

beforeAll(async () => {
  owner = await newUser("files-owner");
  member = await newUser("files-member");
  stranger = await newUser("files-stranger");
  const org = await owner.client.rpc("create_organization", { p_name: "Studio Files" });
  const orgId = (org.data as { id: string }[])[0]!.id;
  await owner.client.from("organization_members").insert({ organization_id: orgId, user_id: member.id, role: "member" });
  projectId = (await createProject(owner, { organization_id: orgId })).id;
});

describe("a full round trip", () => {
  it("uploads once, finalizes with the checked digest and downloads the same bytes and type", async () => {
    const { fileId, objectKey, uploadUrl } = await uploaded();
    expect(objectKey).toBe(`projects/${projectId}/${fileId}`);
    expect((await put(uploadUrl)).status).toBe(200);
    const finalized = await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    expect(finalized.status).toBe(200);
    expect(await fileRow(fileId)).toEqual({ status: "ready", size_bytes: bytes.length, content_hash: sha });

    // A member of the organisation reads; the signed address needs no token.
    const link = await call("/download", { fileId }, member.accessToken);
    expect(link.status).toBe(200);
    expect(link.json.mimeType).toBe("image/vnd.dwg");
    const res = await fetch(link.json.downloadUrl);
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toBe("image/vnd.dwg");
    expect(res.headers.get("access-control-allow-origin")).toBe("*");
    expect(Buffer.from(await res.arrayBuffer()).equals(bytes)).toBe(true);
  });

  it("records the digest itself when the page could not compute one", async () => {
    const { fileId, uploadUrl } = await uploaded();
    await put(uploadUrl);
    const finalized = await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: null }, owner.accessToken);
    expect(finalized.status).toBe(200);
    expect((await fileRow(fileId))!.content_hash).toBe(sha);
  });
});

describe("refusals", () => {
  it("refuses a used address, and any PUT after finalize", async () => {
    const { fileId, uploadUrl } = await uploaded();
    expect((await put(uploadUrl)).status).toBe(200);
    const reused = await put(uploadUrl, Buffer.from("replaced"));
    expect(reused.status).toBe(403);
    expect(typeof reused.json.error).toBe("string");
    await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    expect((await put(uploadUrl, Buffer.from("replaced"))).status).toBe(403);
    const link = await call("/download", { fileId }, owner.accessToken);
    expect(Buffer.from(await (await fetch(link.json.downloadUrl)).arrayBuffer()).equals(bytes)).toBe(true);
  });

  it.each([
    ["a changed signature", (u: URL) => u.searchParams.set("sig", "0".repeat(64))],
    ["a stretched expiry", (u: URL) => u.searchParams.set("expires", String(Number(u.searchParams.get("expires")) + 3600))],
    ["a raised size cap", (u: URL) => u.searchParams.set("max", "999999999")],
    ["another file's id", (u: URL) => (u.pathname = `/object/upload/${randomUUID()}`)],
    ["no signature", (u: URL) => u.searchParams.delete("sig")],
  ])("refuses an address with %s", async (_name, forge) => {
    const { fileId, uploadUrl } = await uploaded();
    const url = new URL(uploadUrl);
    forge(url);
    expect((await put(url.toString())).status).toBe(403);
    expect((await fileRow(fileId))!.status).toBe("pending");
    expect((await put(uploadUrl)).status).toBe(200);
  });

  it("refuses a body larger than the size announced", async () => {
    const { fileId, uploadUrl } = await uploaded();
    const answer = await put(uploadUrl, Buffer.concat([bytes, Buffer.from("more")]));
    expect(answer.status).toBe(413);
    expect((await fileRow(fileId))!.status).toBe("pending");
  });

  it.each([
    ["a digest that does not match", { contentHash: "a".repeat(64) }, 400],
    ["a size that does not match", { sizeBytes: bytes.length - 1 }, 400],
    ["a digest that is not hexadecimal", { contentHash: "z".repeat(64) }, 400],
  ])("refuses to finalize with %s and changes nothing", async (_name, change, status) => {
    const { fileId, uploadUrl } = await uploaded();
    await put(uploadUrl);
    const answer = await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha, ...change }, owner.accessToken);
    expect(answer.status).toBe(status);
    expect(typeof answer.json.error).toBe("string");
    expect(await fileRow(fileId)).toEqual({ status: "uploaded", size_bytes: null, content_hash: null });
    expect((await call("/download", { fileId }, owner.accessToken)).status).toBe(404);
    const right = await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    expect(right.status).toBe(200);
  });

  it("refuses to finalize before the bytes arrive, and twice", async () => {
    const { fileId, uploadUrl } = await uploaded();
    const early = await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    expect(early.status).toBe(409);
    await put(uploadUrl);
    expect((await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken)).status).toBe(200);
    expect((await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken)).status).toBe(409);
  });

  it("refuses a finalize by someone who may not make it before reading the stored bytes", async () => {
    const { fileId, uploadUrl } = await uploaded();
    await put(uploadUrl);
    // The stored bytes become a pipe that nobody writes: a read of them would never end.
    const stored = join(server.settings.filesDir, "objects", fileId.slice(0, 2), fileId);
    rmSync(stored);
    execFileSync("mkfifo", [stored]);
    try {
      for (const [who, status] of [
        [stranger, 404],
        [member, 403],
      ] as const) {
        const answer = await raw(`${server.fileUrl}/finalize`, {
          method: "POST",
          headers: { "content-type": "application/json", authorization: `Bearer ${who.accessToken}` },
          body: JSON.stringify({ fileId, sizeBytes: bytes.length, contentHash: sha }),
          signal: AbortSignal.timeout(5_000),
        });
        expect(answer.status).toBe(status);
      }
    } finally {
      rmSync(stored);
    }
  });

  it.each([
    ["without a session", undefined, 401],
    ["for a reader of the project", "member", 403],
    ["for someone without access", "stranger", 404],
  ])("refuses an upload %s", async (_name, who, status) => {
    const token = who === "member" ? member.accessToken : who === "stranger" ? stranger.accessToken : undefined;
    const answer = await call("/upload", uploadRequest(), token);
    expect(answer.status).toBe(status);
    expect(typeof answer.json.error).toBe("string");
  });

  it("refuses downloads to someone without access and to a forged address", async () => {
    const { fileId, uploadUrl } = await uploaded();
    await put(uploadUrl);
    await call("/finalize", { fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    expect((await call("/download", { fileId }, stranger.accessToken)).status).toBe(404);
    const link = new URL((await call("/download", { fileId }, owner.accessToken)).json.downloadUrl);
    link.searchParams.set("expires", String(Number(link.searchParams.get("expires")) + 60));
    expect((await raw(link.toString())).status).toBe(403);
  });

  it.each([
    ["an unknown kind", { fileKind: "script" }],
    ["a MIME type with a line break", { mimeType: "text/plain\r\nx-evil: 1" }],
    ["a negative size", { sizeBytes: -1 }],
    ["a project id that is not a UUID", { projectId: "1; drop table projects" }],
  ])("refuses an upload request with %s", async (_name, change) => {
    const answer = await call("/upload", uploadRequest(change), owner.accessToken);
    expect(answer.status).toBe(400);
  });

  it("refuses a file larger than the service takes", async () => {
    const answer = await call("/upload", uploadRequest({ sizeBytes: 1e12 }), owner.accessToken);
    expect(answer.status).toBe(413);
  });

  it("answers CORS preflights on its calls and on signed addresses", async () => {
    const { uploadUrl } = await uploaded();
    for (const url of [`${server.fileUrl}/upload`, uploadUrl]) {
      const answer = await raw(url, {
        method: "OPTIONS",
        headers: { origin: "http://localhost:5173", "access-control-request-method": "PUT", "access-control-request-headers": "content-type" },
      });
      expect(answer.status).toBe(204);
      expect(answer.headers.get("access-control-allow-origin")).toBe("*");
      expect(answer.headers.get("access-control-allow-methods")).toContain("PUT");
    }
  });
});

describe("expiry", () => {
  let quick: OwnServer;
  beforeAll(async () => {
    quick = await startServer({ uploadAddressSeconds: 1, downloadAddressSeconds: 1 });
  });
  afterAll(() => quick.stop());

  it("refuses upload and download addresses once they expire", async () => {
    const first = await uploaded(quick);
    // The stored file comes through the long-lived server, so a busy machine cannot let its
    // one-second upload address run out before the test uses it.
    const second = await uploaded();
    expect((await put(second.uploadUrl)).status).toBe(200);
    await call("/finalize", { fileId: second.fileId, sizeBytes: bytes.length, contentHash: sha }, owner.accessToken);
    const link = (await call("/download", { fileId: second.fileId }, owner.accessToken, quick)).json.downloadUrl as string;
    await new Promise((r) => setTimeout(r, 2100));
    expect((await put(first.uploadUrl)).status).toBe(403);
    expect((await raw(link)).status).toBe(403);
  });
});
