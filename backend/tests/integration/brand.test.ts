// Brand logos on the file service: upload into an organisation's or a client's scope, PUT to the
// signed address, finalize against the bytes, download; and the refusals with their statuses.
import { createHash } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, raw, server, startServer, type OwnServer, type Server, type User } from "./harness";

let owner: User;
let admin: User;
let member: User;
let stranger: User;
let orgId: string;
let clientId: string;

// The first bytes are what the service checks; the rest only has to arrive intact.
const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.from(Array.from({ length: 3000 }, (_, i) => i & 0xff))]);
const jpeg = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(500, 7)]);
const gif = Buffer.concat([Buffer.from("GIF89a"), Buffer.alloc(200, 1)]);

function call(path: string, body: unknown, token?: string, target: Server = server) {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  return raw(`${target.fileUrl}${path}`, { method: "POST", headers, body: JSON.stringify(body) });
}

const put = (url: string, body: Buffer, type = "image/png") =>
  raw(url, { method: "PUT", headers: { "content-type": type }, body: new Uint8Array(body) });

async function started(scopeKey: string, mimeType = "image/png", who: User = owner, target: Server = server) {
  const answer = await call("/brand-upload", { scopeKey, mimeType }, who.accessToken, target);
  expect(answer.status).toBe(200);
  return answer.json as { assetId: string; uploadUrl: string };
}

async function uploaded(scopeKey: string, bytes: Buffer, mimeType = "image/png", who: User = owner) {
  const { assetId, uploadUrl } = await started(scopeKey, mimeType, who);
  expect((await put(uploadUrl, bytes, mimeType)).status).toBe(200);
  return assetId;
}

beforeAll(async () => {
  [owner, admin, member, stranger] = await Promise.all([newUser("brand-owner"), newUser("brand-admin"), newUser("brand-member"), newUser("brand-stranger")]);
  const org = await owner.client.rpc("create_organization", { p_name: "Studio Loghi" });
  orgId = (org.data as { id: string }[])[0]!.id;
  expect((await owner.client.from("organization_members").insert([
    { organization_id: orgId, user_id: admin.id, role: "admin" },
    { organization_id: orgId, user_id: member.id, role: "member" },
  ])).error).toBeNull();
  const client = await owner.client.from("clients").insert({ organization_id: orgId, display_name: "Cliente Loghi" }).select("id").single();
  clientId = (client.data as { id: string }).id;
});

describe("a logo's round trip", () => {
  it.each([
    ["the organisation's PNG", () => `org:${orgId}`, png, "image/png"],
    ["a client's JPEG", () => `client:${clientId}`, jpeg, "image/jpeg"],
  ])("keeps %s byte for byte and serves it typed, with nosniff, to members", async (_name, scope, bytes, mimeType) => {
    const assetId = await uploaded(scope(), bytes, mimeType, admin);
    const finalized = await call("/brand-finalize", { assetId }, admin.accessToken);
    expect(finalized.status).toBe(200);
    expect(finalized.json).toMatchObject({ assetId, sizeBytes: bytes.length, mimeType });

    const link = await call("/brand-download", { assetId }, member.accessToken);
    expect(link.status).toBe(200);
    expect(link.json.mimeType).toBe(mimeType);
    const res = await fetch(link.json.downloadUrl);
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toBe(mimeType);
    expect(res.headers.get("x-content-type-options")).toBe("nosniff");
    const body = Buffer.from(await res.arrayBuffer());
    expect(createHash("sha256").update(body).digest("hex")).toBe(createHash("sha256").update(bytes).digest("hex"));
  });
});

describe("refusals", () => {
  it.each([
    ["without a session", () => ({ scopeKey: `org:${orgId}`, mimeType: "image/png" }), () => undefined, 401],
    ["for a member who does not manage", () => ({ scopeKey: `org:${orgId}`, mimeType: "image/png" }), () => member.accessToken, 403],
    ["for another organisation's client", () => ({ scopeKey: `client:${clientId}`, mimeType: "image/png" }), () => stranger.accessToken, 404],
    ["for an unknown organisation", () => ({ scopeKey: "org:00000000-0000-4000-8000-00000000dead", mimeType: "image/png" }), () => owner.accessToken, 404],
    ["with a scope that is not one", () => ({ scopeKey: `project:${orgId}`, mimeType: "image/png" }), () => owner.accessToken, 400],
    ["with a GIF", () => ({ scopeKey: `org:${orgId}`, mimeType: "image/gif" }), () => owner.accessToken, 415],
    ["with an SVG", () => ({ scopeKey: `org:${orgId}`, mimeType: "image/svg+xml" }), () => owner.accessToken, 415],
  ])("refuses an upload %s", async (_name, body, token, status) => {
    const answer = await call("/brand-upload", body(), token());
    expect(answer.status).toBe(status);
    expect(typeof answer.json.error).toBe("string");
  });

  it("drops a GIF sent as PNG at finalize, and keeps nothing of it", async () => {
    const assetId = await uploaded(`org:${orgId}`, gif);
    const refused = await call("/brand-finalize", { assetId }, owner.accessToken);
    expect(refused.status).toBe(415);
    expect(typeof refused.json.error).toBe("string");
    expect((await call("/brand-finalize", { assetId }, owner.accessToken)).status).toBe(404);
    expect((await call("/brand-download", { assetId }, owner.accessToken)).status).toBe(404);
  });

  it("finalizes only for the uploader, once, after the bytes", async () => {
    const { assetId, uploadUrl } = await started(`org:${orgId}`);
    expect((await call("/brand-finalize", { assetId }, owner.accessToken)).status).toBe(409);
    expect((await put(uploadUrl, png)).status).toBe(200);
    expect((await put(uploadUrl, png)).status).toBe(403);
    expect((await call("/brand-finalize", { assetId }, admin.accessToken)).status).toBe(404);
    expect((await call("/brand-download", { assetId }, owner.accessToken)).status).toBe(404);
    expect((await call("/brand-finalize", { assetId }, owner.accessToken)).status).toBe(200);
    expect((await call("/brand-finalize", { assetId }, owner.accessToken)).status).toBe(409);
  });

  it("answers an unknown logo and another organisation's the same 404, and no token 401", async () => {
    const assetId = await uploaded(`org:${orgId}`, png);
    expect((await call("/brand-finalize", { assetId }, owner.accessToken)).status).toBe(200);
    const unknown = await call("/brand-download", { assetId: "00000000-0000-4000-8000-00000000beef" }, stranger.accessToken);
    const foreign = await call("/brand-download", { assetId }, stranger.accessToken);
    expect([unknown.status, foreign.status]).toEqual([404, 404]);
    expect((await call("/brand-download", { assetId })).status).toBe(401);
    expect((await call("/brand-download", { assetId: "not-a-uuid" }, owner.accessToken)).status).toBe(400);
  });

  it("keeps logo and project file addresses apart", async () => {
    const { uploadUrl } = await started(`org:${orgId}`);
    expect((await put(uploadUrl.replace("/object/brand-upload/", "/object/upload/"), png)).status).toBe(403);
    const projectId = (await createProject(owner, { organization_id: orgId })).id;
    const file = await call("/upload", { projectId, fileKind: "project_logo", mimeType: "image/png", sizeBytes: png.length }, owner.accessToken);
    expect((await put((file.json.uploadUrl as string).replace("/object/upload/", "/object/brand-upload/"), png)).status).toBe(403);
  });
});

describe("the upload limit", () => {
  let small: OwnServer;
  beforeAll(async () => {
    small = await startServer({ maxUploadBytes: 1000 });
  });
  afterAll(() => small.stop());

  it("refuses a logo larger than the service takes with 413", async () => {
    const { uploadUrl } = await started(`org:${orgId}`, "image/png", owner, small);
    const answer = await put(uploadUrl, png);
    expect(answer.status).toBe(413);
    expect(typeof answer.json.error).toBe("string");
  });
});
