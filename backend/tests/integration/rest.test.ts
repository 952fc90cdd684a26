// Tables through supabase-js and raw requests: the query grammar, answers and refusals, and that
// hostile input changes nothing.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { createProject, newUser, rest, server, signToken, userClaims, type User } from "./harness";

let owner: User;
let stranger: User;
const names = ["Alfa", "Bravo", "Charlie", "O'Brien \"quoted\"", "100% sicuro; drop table projects; --"];
const projectIds: string[] = [];

beforeAll(async () => {
  owner = await newUser("rest-owner");
  stranger = await newUser("rest-stranger");
  for (const [i, name] of names.entries()) {
    projectIds.push((await createProject(owner, { name, schema_version: i === 0 ? 1 : 2 })).id);
  }
});

async function ownCount(): Promise<number> {
  const { count, error } = await owner.client.from("projects").select("*", { count: "exact", head: true });
  expect(error).toBeNull();
  return count!;
}

describe("reads", () => {
  it("filters, orders, pages and counts as the client asks", async () => {
    const { data, error, count } = await owner.client
      .from("projects")
      .select("id, title:name, cloud_revision", { count: "exact" })
      .in("id", projectIds)
      .neq("name", "Alfa")
      .order("name", { ascending: false })
      .range(1, 2);
    expect(error).toBeNull();
    expect(count).toBe(4);
    // Descending: O'Brien, Charlie, Bravo, 100%…; the second and third.
    expect(data).toEqual([
      { id: projectIds[2], title: "Charlie", cloud_revision: 1 },
      { id: projectIds[1], title: "Bravo", cloud_revision: 1 },
    ]);
  });

  it.each([
    ["or of two conditions", (q: any) => q.or("name.eq.Alfa,name.eq.Bravo"), ["Alfa", "Bravo"]],
    ["nested and inside or", (q: any) => q.or("name.eq.Alfa,and(name.like.Ch*,schema_version.eq.2)"), ["Alfa", "Charlie"]],
    ["ilike with a wildcard", (q: any) => q.ilike("name", "%BRAV%"), ["Bravo"]],
    ["is null negated", (q: any) => q.not("organization_id", "is", null), []],
    ["a value with quotes, kept verbatim", (q: any) => q.eq("name", names[3]), [names[3]]],
    ["a value with SQL inside, kept verbatim", (q: any) => q.eq("name", names[4]), [names[4]]],
    ["in with a quoted item holding a comma", (q: any) => q.in("name", ["Alfa", "x,y"]), ["Alfa"]],
    ["gte on a number", (q: any) => q.gte("schema_version", 2).lte("schema_version", 2).eq("name", "Bravo"), ["Bravo"]],
  ])("%s", async (_name, filter, expected) => {
    const { data, error } = await filter(owner.client.from("projects").select("name").in("id", projectIds)).order("name");
    expect(error).toBeNull();
    expect((data as { name: string }[]).map((r) => r.name)).toEqual(expected);
  });

  it("answers one object for .single() and refuses none or many with PGRST116", async () => {
    const one = await owner.client.from("projects").select("name").eq("id", projectIds[1]!).single();
    expect(one.data).toEqual({ name: "Bravo" });
    const none = await owner.client.from("projects").select("name").eq("id", randomUUID()).single();
    expect(none.error?.code).toBe("PGRST116");
    expect(none.status).toBe(406);
    const many = await owner.client.from("projects").select("name").in("id", projectIds).single();
    expect(many.error?.details).toBe("The result contains 5 rows");
    const maybe = await owner.client.from("projects").select("name").eq("id", randomUUID()).maybeSingle();
    expect(maybe.error).toBeNull();
    expect(maybe.data).toBeNull();
  });

  it("shows other people's projects to nobody", async () => {
    const { data, error } = await stranger.client.from("projects").select("id").in("id", projectIds);
    expect(error).toBeNull();
    expect(data).toEqual([]);
  });

  it("keeps account tables and helpers out of reach", async () => {
    for (const path of ["/users", "/auth.users", "/sessions", "/upload_grants"]) {
      const answer = await rest(path, { token: owner.accessToken });
      expect(answer.status).toBe(404);
      expect(answer.json.code).toBe("PGRST205");
    }
    const helper = await rest("/rpc/can_read_project", { method: "POST", token: owner.accessToken, body: "{}" });
    expect(helper.json.code).toBe("PGRST202");
  });
});

describe("writes", () => {
  it("updates what an editor may and reports no row for what it may not see", async () => {
    const renamed = await owner.client.from("projects").update({ name: "Alfa 2" }).eq("id", projectIds[0]!).select("name");
    expect(renamed.data).toEqual([{ name: "Alfa 2" }]);
    const hidden = await stranger.client.from("projects").update({ name: "mine" }).eq("id", projectIds[0]!).select("name");
    expect(hidden.error).toBeNull();
    expect(hidden.data).toEqual([]);
    const deleted = await stranger.client.from("projects").delete().eq("id", projectIds[0]!).select("id");
    expect(deleted.data).toEqual([]);
    await owner.client.from("projects").update({ name: "Alfa" }).eq("id", projectIds[0]!);
  });

  it.each([
    ["the revision", { cloud_revision: 99 }],
    ["the bundle", { project_bundle: { devices: ["x"] } }],
    ["the owner", { owner_id: "00000000-0000-4000-8000-000000000000" }],
  ])("refuses to change %s outside the save procedure", async (_name, change) => {
    const { error, status } = await owner.client.from("projects").update(change).eq("id", projectIds[1]!);
    expect(status).toBe(403);
    expect(error?.code).toBe("42501");
    const { data } = await owner.client.from("projects").select("cloud_revision, project_bundle").eq("id", projectIds[1]!).single();
    expect(data).toEqual({ cloud_revision: 1, project_bundle: { devices: [] } });
  });

  it("refuses a project owned by someone else, a duplicate id, and an unknown column", async () => {
    const forOther = await stranger.client.from("projects").insert({ id: randomUUID(), owner_id: owner.id, name: "x" });
    expect(forOther.error?.code).toBe("42501");
    const duplicate = await owner.client.from("projects").insert({ id: projectIds[1], owner_id: owner.id, name: "x" });
    expect(duplicate.status).toBe(409);
    expect(duplicate.error?.code).toBe("23505");
    const unknown = await owner.client.from("projects").insert({ id: randomUUID(), owner_id: owner.id, name: "x", nope: 1 });
    expect(unknown.status).toBe(400);
    expect(unknown.error?.code).toBe("PGRST204");
    expect(await ownCount()).toBe(5);
  });

  it("inserts several rows with the columns parameter and counts them", async () => {
    const rows = [
      { id: randomUUID(), owner_id: owner.id, name: "Bulk 1", schema_version: 2 },
      { id: randomUUID(), owner_id: owner.id, name: "Bulk 2", schema_version: 1 },
    ];
    const { data, error, count } = await owner.client.from("projects").insert(rows, { count: "exact" }).select("name, schema_version");
    expect(error).toBeNull();
    expect(count).toBe(2);
    expect(data).toEqual([
      { name: "Bulk 1", schema_version: 2 },
      { name: "Bulk 2", schema_version: 1 },
    ]);
    const gone = await owner.client.from("projects").delete({ count: "exact" }).in("id", rows.map((r) => r.id));
    expect(gone.count).toBe(2);
  });

  it("upserts on the primary key, merging or ignoring duplicates", async () => {
    const id = randomUUID();
    const first = await owner.client.from("projects").upsert({ id, name: "Upsert" }).select("name");
    expect(first.data).toEqual([{ name: "Upsert" }]);
    const again = await owner.client.from("projects").upsert({ id, name: "Upsert 2" }).select("name");
    expect(again.data).toEqual([{ name: "Upsert 2" }]);
    const ignored = await owner.client.from("projects").upsert({ id, name: "x" }, { ignoreDuplicates: true }).select("name");
    expect(ignored.data).toEqual([]);
    // Merging would write the owner column, which only the save procedure may change.
    const owned = await owner.client.from("projects").upsert({ id, owner_id: owner.id, name: "y" });
    expect(owned.error?.code).toBe("42501");
    await owner.client.from("projects").delete().eq("id", id);
  });
});

describe("bad input gets a clear 4xx and changes nothing", () => {
  const cases: [string, string, number, string][] = [
    ["an unknown operator", "/projects?name=zz.1", 400, "PGRST100"],
    ["a malformed in list", "/projects?id=in.(a,b", 400, "PGRST100"],
    ["an unbalanced logic tree", "/projects?or=(name.eq.a,name.eq.b", 400, "PGRST100"],
    ["is with a non-keyword", "/projects?name=is.maybe", 400, "PGRST100"],
    ["an unknown table", "/nope", 404, "PGRST205"],
    ["a table name with SQL", "/projects;drop%20table%20projects", 404, "PGRST205"],
    ["an unknown column in select", "/projects?select=id,nope", 400, "42703"],
    ["a quoted column name with SQL", '/projects?select=%22id%22%22;drop table projects;--%22', 400, "PGRST100"],
    ["SQL in a select list", "/projects?select=id;drop table projects", 400, "PGRST100"],
    ["an unknown column in a filter", "/projects?nope=eq.1", 400, "42703"],
    ["a filter column with SQL", "/projects?id%3D1%20or%201=eq.1", 400, "PGRST100"],
    ["an unknown order column", "/projects?order=nope.desc", 400, "42703"],
    ["a bad order direction", "/projects?order=name.sideways", 400, "PGRST100"],
    ["a negative limit", "/projects?limit=-1", 400, "PGRST100"],
    ["a value of the wrong type", "/projects?schema_version=eq.two", 400, "22P02"],
    ["an embedded resource", "/projects?select=id,organizations(name)", 400, "PGRST100"],
    ["a JSON path", "/projects?select=project_bundle->devices", 400, "PGRST100"],
    ["an unknown procedure", "/rpc/drop_everything", 404, "PGRST202"],
  ];
  it.each(cases)("%s", async (_name, path, status, code) => {
    const before = await ownCount();
    const answer = await rest(path, { token: owner.accessToken });
    expect(answer.status).toBe(status);
    expect(answer.json.code).toBe(code);
    expect(typeof answer.json.message).toBe("string");
    expect(await ownCount()).toBe(before);
  });

  it.each([
    ["invalid JSON", "{nope", "PGRST102"],
    ["a JSON string", '"text"', "PGRST102"],
    ["an unknown column in the body", JSON.stringify({ id: randomUUID(), name: "x", 'x" text); drop table projects; --': 1 }), "PGRST204"],
  ])("refuses an insert with %s", async (_name, body, code) => {
    const before = await ownCount();
    const answer = await rest("/projects", { method: "POST", token: owner.accessToken, body });
    expect(answer.status).toBe(400);
    expect(answer.json.code).toBe(code);
    expect(await ownCount()).toBe(before);
  });

  it("refuses an oversized body with 413", async () => {
    const before = await ownCount();
    const bundle = "x".repeat(81 * 1024 * 1024);
    const answer = await rest("/projects", {
      method: "POST",
      token: owner.accessToken,
      body: JSON.stringify({ id: randomUUID(), owner_id: owner.id, name: "big", project_bundle: { bundle } }),
    });
    expect(answer.status).toBe(413);
    expect(answer.json.code).toBe("PGRST413");
    expect(await ownCount()).toBe(before);
  });

  it.each([
    ["a forged token", () => signToken(userClaims(owner.id, 600), "not-the-secret-but-long-enough-to-look-real")],
    ["an expired token", () => signToken(userClaims(owner.id, -1), server.settings.jwtSecret)],
    ["a token with an unknown role", () => signToken({ ...userClaims(owner.id, 600), role: "postgres" }, server.settings.jwtSecret)],
    ["a malformed token", () => "abc.def"],
  ])("answers %s with 401 PGRST301", async (_name, token) => {
    const answer = await rest(`/projects?id=eq.${projectIds[1]}`, { token: token() });
    expect(answer.status).toBe(401);
    expect(answer.json.code).toBe("PGRST301");
    const write = await rest(`/projects?id=eq.${projectIds[1]}`, { method: "PATCH", token: token(), body: '{"name":"x"}' });
    expect(write.status).toBe(401);
  });

  it("refuses another schema and an unknown media type", async () => {
    const profile = await rest("/projects", { token: owner.accessToken, headers: { "accept-profile": "auth" } });
    expect(profile.status).toBe(406);
    expect(profile.json.code).toBe("PGRST106");
    const media = await rest("/projects", { token: owner.accessToken, headers: { accept: "text/csv" } });
    expect(media.status).toBe(406);
  });

  it("answers the anonymous caller 401 on a table it may not read", async () => {
    const answer = await rest("/projects");
    expect(answer.status).toBe(401);
    expect(answer.json.code).toBe("42501");
  });
});
