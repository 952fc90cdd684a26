// The device library's tables, procedure and product images as supabase-js and the page's fetches
// meet them: paging with a count, tombstones, tokens, the refusal codes, and the image calls.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { newUser, raw, server, type User } from "./harness";
import { jpegBytes, pngBytes } from "./testImages";

let owner: User;
let member: User;
let stranger: User;
let orgScope: string;

const TABLE = "device_library_entries";
const TOMBSTONES = "device_library_tombstones";
const PAGE = 1000;

beforeAll(async () => {
  owner = await newUser("library-owner");
  member = await newUser("library-member");
  stranger = await newUser("library-stranger");
  const org = await owner.client.rpc("create_organization", { p_name: "Studio Libreria" });
  const orgId = (org.data as { id: string }[])[0]!.id;
  expect((await owner.client.from("organization_members").insert({ organization_id: orgId, user_id: member.id, role: "member" })).error).toBeNull();
  orgScope = `org:${orgId}`;
});

const personal = (user: User) => `acct:${user.id}`;

/** Every row of a table in one scope, read in ordered pages of 1,000 with the exact count. */
async function readPages(user: User, table: string, scope: string) {
  const pages: { rows: Record<string, unknown>[]; count: number | null }[] = [];
  for (let from = 0; ; from += PAGE) {
    const { data, count, error } = await user.client
      .from(table)
      .select("*", { count: "exact" })
      .eq("scope_key", scope)
      .order("entry_kind")
      .order("entry_id")
      .range(from, from + PAGE - 1);
    expect(error).toBeNull();
    pages.push({ rows: data as Record<string, unknown>[], count });
    if (data!.length < PAGE) return pages;
  }
}

function insertRows(user: User, scope: string, ids: string[], data: (id: string) => Record<string, unknown> = (id) => ({ name: id })) {
  return user.client.from(TABLE).insert(ids.map((id) => ({ scope_key: scope, entry_kind: "custom_device", entry_id: id, data: data(id), created_by: user.id })));
}

describe("entries and tombstones", () => {
  it("reads 2,500 rows in three pages, each with the count, every row once", async () => {
    const scope = personal(owner);
    const ids = Array.from({ length: 2500 }, (_, i) => `dev-${String(i).padStart(4, "0")}`);
    expect((await insertRows(owner, scope, ids)).error).toBeNull();
    const pages = await readPages(owner, TABLE, scope);
    expect(pages.map((p) => p.rows.length)).toEqual([1000, 1000, 500]);
    expect(pages.every((p) => p.count === 2500)).toBe(true);
    expect(new Set(pages.flatMap((p) => p.rows.map((r) => r.entry_id))).size).toBe(2500);
    // Another account sees none of them.
    expect((await readPages(stranger, TABLE, scope))[0]).toEqual({ rows: [], count: 0 });
  });

  it("reads the tombstones of one key across a page boundary, each once", async () => {
    const scope = orgScope;
    const before = Array.from({ length: PAGE - 2 }, (_, i) => `a-${String(i).padStart(4, "0")}`);
    expect((await insertRows(owner, scope, before)).error).toBeNull();
    expect((await owner.client.from(TABLE).delete().eq("scope_key", scope).like("entry_id", "a-%")).error).toBeNull();
    // Five versions of one key, each deleted: its tombstones are rows 999 to 1003 of the order.
    expect((await insertRows(member, scope, ["k"], () => ({ version: 0 }))).error).toBeNull();
    for (let version = 0; version < 5; version += 1) {
      if (version > 0) {
        const again = await member.client.rpc("recreate_device_library_entry", { p_scope_key: scope, p_entry_kind: "custom_device", p_entry_id: "k", p_data: { version } });
        expect(again.error).toBeNull();
      }
      expect((await member.client.from(TABLE).delete().eq("scope_key", scope).eq("entry_id", "k")).error).toBeNull();
    }
    const pages = await readPages(member, TOMBSTONES, scope);
    expect(pages.map((p) => p.rows.length)).toEqual([1000, 3]);
    const ofKey = pages.flatMap((p) => p.rows).filter((r) => r.entry_id === "k");
    expect(ofKey.map((r) => (r.deleted_data as { version: number }).version).sort()).toEqual([0, 1, 2, 3, 4]);
    expect(new Set(pages.flatMap((p) => p.rows.map((r) => r.id))).size).toBe(PAGE + 3);
  });

  it("changes nothing for a stale token, deletes with the current one and leaves the tombstone", async () => {
    const scope = personal(member);
    const inserted = await member.client.from(TABLE).insert({ scope_key: scope, entry_kind: "port_type_override", entry_id: "lan", data: { color: "#111111" }, created_by: member.id, updated_at: "2000-01-01T00:00:00Z" }).select("updated_at").single();
    expect(inserted.error).toBeNull();
    const first = (inserted.data as { updated_at: string }).updated_at;
    // The server sets the token, whatever the client sent.
    expect(Date.parse(first)).toBeGreaterThan(Date.parse("2020-01-01"));
    const updated = await member.client.from(TABLE).update({ data: { color: "#222222" }, updated_at: new Date().toISOString() }).eq("scope_key", scope).eq("entry_kind", "port_type_override").eq("entry_id", "lan").eq("updated_at", first).select("updated_at");
    expect(updated.error).toBeNull();
    const second = (updated.data as { updated_at: string }[])[0]!.updated_at;
    expect(second).not.toBe(first);

    const stale = await member.client.from(TABLE).update({ data: { color: "#333333" } }).eq("scope_key", scope).eq("entry_id", "lan").eq("updated_at", first).select("updated_at");
    expect(stale.error).toBeNull();
    expect(stale.data).toEqual([]);
    const staleDelete = await member.client.from(TABLE).delete().eq("scope_key", scope).eq("entry_id", "lan").eq("updated_at", first).select("id");
    expect(staleDelete.data).toEqual([]);
    const row = await member.client.from(TABLE).select("data").eq("scope_key", scope).eq("entry_id", "lan").single();
    expect(row.data).toEqual({ data: { color: "#222222" } });

    const deleted = await member.client.from(TABLE).delete().eq("scope_key", scope).eq("entry_id", "lan").eq("updated_at", second).select("id");
    expect(deleted.data).toHaveLength(1);
    const tombstones = await member.client.from(TOMBSTONES).select("entry_kind, entry_id, deleted_data").eq("scope_key", scope);
    expect(tombstones.data).toEqual([{ entry_kind: "port_type_override", entry_id: "lan", deleted_data: { color: "#222222" } }]);
  });

  it("brings P0001 and 23505 to the client, and re-creation answers the new token", async () => {
    const scope = personal(stranger);
    expect((await insertRows(stranger, scope, ["x"])).error).toBeNull();
    expect((await stranger.client.from(TABLE).delete().eq("scope_key", scope).eq("entry_id", "x")).error).toBeNull();

    const refused = await insertRows(stranger, scope, ["x"]);
    expect(refused.error?.code).toBe("P0001");
    expect(refused.error?.message).toContain("device_library_resurrection_refused");

    const recreated = await stranger.client.rpc("recreate_device_library_entry", { p_scope_key: scope, p_entry_kind: "custom_device", p_entry_id: "x", p_data: { name: "x" } });
    expect(recreated.error).toBeNull();
    const row = await stranger.client.from(TABLE).select("updated_at").eq("scope_key", scope).eq("entry_id", "x").single();
    expect(Date.parse(recreated.data as string)).toBe(Date.parse((row.data as { updated_at: string }).updated_at));

    expect((await insertRows(stranger, scope, ["x"])).error?.code).toBe("23505");
    const live = await stranger.client.rpc("recreate_device_library_entry", { p_scope_key: scope, p_entry_kind: "custom_device", p_entry_id: "x", p_data: {} });
    expect(live.error?.code).toBe("23505");

    const badImage = await insertRows(stranger, scope, ["y"], () => ({ images: { front: { assetId: randomUUID() } } }));
    expect(badImage.error?.code).toBe("P0001");
    expect(badImage.error?.message).toContain("library_image_ref_invalid");

    const elsewhere = await stranger.client.rpc("recreate_device_library_entry", { p_scope_key: orgScope, p_entry_kind: "custom_device", p_entry_id: "z", p_data: {} });
    expect(elsewhere.error?.code).toBe("42501");
  });
});

function imageCall(path: string, init: { token?: string; body: Uint8Array | string; json?: boolean }) {
  const headers: Record<string, string> = { "content-type": init.json ? "application/json" : "application/octet-stream" };
  if (init.token) headers.authorization = `Bearer ${init.token}`;
  const body = typeof init.body === "string" ? init.body : new Uint8Array(init.body);
  return raw(`${server.fileUrl}${path}`, { method: "POST", headers, body });
}

const upload = (scope: string, bytes: Uint8Array, token?: string) =>
  imageCall(`/library-image-upload?scope=${encodeURIComponent(scope)}`, { token, body: bytes });

async function download(assetId: string, token?: string) {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  const res = await fetch(`${server.fileUrl}/library-image-download`, { method: "POST", headers, body: JSON.stringify({ assetId }) });
  return { status: res.status, headers: res.headers, bytes: Buffer.from(await res.arrayBuffer()) };
}

describe("product images", () => {
  it("keeps a PNG and a JPEG byte for byte, typed from their bytes, with their sizes", async () => {
    for (const [bytes, type, width, height] of [
      [pngBytes(123, 45), "image/png", 123, 45],
      [jpegBytes(200, 150), "image/jpeg", 200, 150],
    ] as const) {
      const answer = await upload(personal(owner), bytes, owner.accessToken);
      expect(answer.status).toBe(200);
      expect(answer.json).toMatchObject({ widthPx: width, heightPx: height });
      const got = await download(answer.json.assetId as string, owner.accessToken);
      expect(got.status).toBe(200);
      expect(got.headers.get("content-type")).toBe(type);
      expect(got.headers.get("x-content-type-options")).toBe("nosniff");
      expect(got.bytes.equals(Buffer.from(bytes))).toBe(true);
    }
  });

  it("copies an image into the organisation, where a member reads it and an entry may show it", async () => {
    const bytes = pngBytes(64, 80);
    const mine = (await upload(personal(owner), bytes, owner.accessToken)).json as { assetId: string };
    // The member cannot read the owner's personal image, nor copy it.
    expect((await download(mine.assetId, member.accessToken)).status).toBe(404);
    const byMember = await imageCall("/library-image-copy", { token: member.accessToken, json: true, body: JSON.stringify({ assetId: mine.assetId, destScope: orgScope }) });
    expect(byMember.status).toBe(404);

    const copy = await imageCall("/library-image-copy", { token: owner.accessToken, json: true, body: JSON.stringify({ assetId: mine.assetId, destScope: orgScope }) });
    expect(copy.status).toBe(200);
    expect(copy.json).toMatchObject({ widthPx: 64, heightPx: 80 });
    const copied = copy.json.assetId as string;
    expect(copied).not.toBe(mine.assetId);
    const read = await download(copied, member.accessToken);
    expect(read.status).toBe(200);
    expect(read.bytes.equals(bytes)).toBe(true);

    const entry = { scope_key: orgScope, entry_kind: "custom_device", entry_id: `with-image-${randomUUID()}`, created_by: member.id };
    const original = await member.client.from(TABLE).insert({ ...entry, data: { images: { front: { assetId: mine.assetId } } } });
    expect(original.error?.message).toContain("library_image_ref_invalid");
    expect((await member.client.from(TABLE).insert({ ...entry, data: { images: { front: { assetId: copied } } } })).error).toBeNull();
  });

  it("refuses with the statuses and reasons the page reads", async () => {
    const png = pngBytes(64, 64);
    const noToken = await upload(personal(owner), png);
    expect([noToken.status, noToken.json.reason]).toEqual([401, "unauthenticated"]);
    expect(typeof noToken.json.error).toBe("string");

    const theirs = (await upload(personal(owner), png, owner.accessToken)).json as { assetId: string };
    const strangersDownload = await download(theirs.assetId, stranger.accessToken);
    const unknownDownload = await download(randomUUID(), stranger.accessToken);
    expect([strangersDownload.status, unknownDownload.status]).toEqual([404, 404]);
    expect(strangersDownload.bytes.equals(unknownDownload.bytes)).toBe(true);

    const intoAnother = await upload(personal(owner), png, stranger.accessToken);
    expect([intoAnother.status, intoAnother.json.reason]).toEqual([403, "forbidden"]);

    const gif = await upload(personal(owner), Buffer.from("GIF89a\x01\x00\x01\x00\x00\x00\x00;", "latin1"), owner.accessToken);
    expect([gif.status, gif.json.reason]).toEqual([415, "unsupported_type"]);

    const tooLarge = Buffer.alloc(3_145_729);
    png.copy(tooLarge);
    const large = await upload(personal(owner), tooLarge, owner.accessToken);
    expect([large.status, large.json.reason]).toEqual([413, "too_large"]);
    const justFits = Buffer.alloc(3_145_728);
    png.copy(justFits);
    expect((await upload(personal(owner), justFits, owner.accessToken)).status).toBe(200);

    const truncated = await upload(personal(owner), png.subarray(0, 20), owner.accessToken);
    expect([truncated.status, truncated.json.reason]).toEqual([400, "invalid_image"]);
    const badScope = await upload("acct:nobody", png, owner.accessToken);
    expect(badScope.status).toBe(400);
  });
});
