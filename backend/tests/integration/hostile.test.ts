// Hostile requests, as an attacker would send them: JSON nested far too deep, bytes that are not
// UTF-8 echoed into errors, requests PostgreSQL would refuse. Each answers a 4xx within a second,
// the server goes on answering, and nothing the owner can read back changes.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import {
  client,
  createProject,
  MAX_JSON_DEPTH,
  nestedObject,
  newUser,
  onSocket,
  PASSWORD,
  raw,
  rest,
  server,
  uniqueEmail,
  type User,
} from "./harness";

let owner: User;
let projectId: string;

beforeAll(async () => {
  owner = await newUser("hostile-owner");
  projectId = (await createProject(owner, { name: "Intatto" })).id;
});

// What the owner can read back: projects, their files, the account's metadata.
async function ownerView() {
  const projects = await owner.client.from("projects").select("id, name, cloud_revision, project_bundle").order("id");
  const files = await owner.client.from("project_files").select("id, status").order("id");
  const user = await owner.client.auth.getUser();
  expect(projects.error).toBeNull();
  expect(files.error).toBeNull();
  return { projects: projects.data, files: files.data, metadata: user.data.user?.user_metadata };
}

async function stillAnswers() {
  const read = await rest(`/projects?select=id&id=eq.${projectId}`, { token: owner.accessToken });
  expect(read.status).toBe(200);
  expect(read.json).toEqual([{ id: projectId }]);
  expect((await raw(`${server.fileUrl}/upload`, { method: "POST", body: "{}" })).status).toBe(401);
}

async function withinASecond<T>(work: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => (timer = setTimeout(() => reject(new Error("no answer within a second")), 1_000)));
  try {
    return await Promise.race([work, late]);
  } finally {
    clearTimeout(timer);
  }
}

const DEEP = "[".repeat(70_000) + "]".repeat(70_000);
// Where less fits (the head of a request, a file-service body): fewer levels, still past
// PostgreSQL's stack and far past any writer's.
const DEEP_SMALL = "[".repeat(25_000) + "]".repeat(25_000);

type Header = [string, Buffer | string];
const api = (token?: string): Header[] => [
  ["apikey", server.settings.publishableKey],
  ["content-type", "application/json"],
  ...(token ? ([["authorization", `Bearer ${token}`]] as Header[]) : []),
];
const files = (token?: string): Header[] => [
  ["content-type", "application/json"],
  ...(token ? ([["authorization", `Bearer ${token}`]] as Header[]) : []),
];
const saveArguments = (bundle: string) =>
  `{"p_project_id":"${projectId}","p_expected_revision":1,"p_project_bundle":${bundle},"p_schema_version":2,` +
  `"p_project_name":"x","p_client_id":null,"p_client_type":"unknown","p_change_source":"manual_save",` +
  `"p_change_summary":null,"p_patch_schema_version":null,"p_patch_operations":null}`;
const column = (count: number) => Array.from({ length: count }, () => "id").join(",");

interface Hostile {
  base: "api" | "files";
  method: string;
  path: Buffer | string;
  headers: () => Header[];
  body?: string;
  status: number;
  code?: string;
}

describe("hostile requests over a socket", () => {
  const signUpEmail = uniqueEmail("hostile-signup");
  const cases: [string, Hostile][] = [
    ["sign-up metadata 70,000 levels deep", {
      base: "api", method: "POST", path: "/auth/v1/signup", headers: () => api(),
      body: `{"email":"${signUpEmail}","password":"${PASSWORD}","data":{"k":${DEEP}}}`, status: 400, code: "validation_failed",
    }],
    ["user metadata 70,000 levels deep", {
      base: "api", method: "PUT", path: "/auth/v1/user", headers: () => api(owner.accessToken),
      body: `{"data":{"k":${DEEP}}}`, status: 400, code: "validation_failed",
    }],
    ["user metadata 70,000 levels deep without a token", {
      base: "api", method: "PUT", path: "/auth/v1/user", headers: () => api(), body: `{"data":{"k":${DEEP}}}`, status: 401,
      code: "no_authorization",
    }],
    ["anonymous procedure arguments 70,000 levels deep", {
      base: "api", method: "POST", path: "/rest/v1/rpc/get_current_terms", headers: () => api(), body: `{"p":${DEEP}}`,
      status: 400, code: "PGRST102",
    }],
    ["a saved bundle 70,000 levels deep", {
      base: "api", method: "POST", path: "/rest/v1/rpc/save_project_revision", headers: () => api(owner.accessToken),
      body: saveArguments(`{"k":${DEEP}}`), status: 400, code: "PGRST102",
    }],
    ["an inserted bundle 70,000 levels deep", {
      base: "api", method: "POST", path: "/rest/v1/projects", headers: () => api(owner.accessToken),
      body: `{"id":"${randomUUID()}","name":"deep","project_bundle":{"k":${DEEP}}}`, status: 400, code: "PGRST102",
    }],
    ["a cs filter 25,000 levels deep", {
      base: "api", method: "GET", path: `/rest/v1/projects?project_bundle=cs.${DEEP_SMALL}`, headers: () => api(owner.accessToken),
      status: 400, code: "PGRST100",
    }],
    ["a file-service call 25,000 levels deep", {
      base: "files", method: "POST", path: "/upload", headers: () => files(owner.accessToken),
      body: `{"projectId":"${projectId}","fileKind":"drawing_source","mimeType":"image/vnd.dwg","sizeBytes":1,"x":${DEEP_SMALL}}`,
      status: 400,
    }],
    ["a file-service call 25,000 levels deep without a token", {
      base: "files", method: "POST", path: "/upload", headers: () => files(), body: `{"x":${DEEP_SMALL}}`, status: 401,
    }],
    ["a select list of 1,665 columns", {
      base: "api", method: "GET", path: `/rest/v1/projects?select=${column(1665)}`, headers: () => api(owner.accessToken),
      status: 400, code: "PGRST100",
    }],
    ["a column written twice in columns", {
      base: "api", method: "POST", path: "/rest/v1/projects?columns=name,id,name", headers: () => api(owner.accessToken),
      body: `[{"id":"${randomUUID()}","name":"twice"}]`, status: 400, code: "PGRST100",
    }],
    ["a column written twice in an update's columns", {
      base: "api", method: "PATCH", path: `/rest/v1/projects?id=eq.${projectId}&columns=name,name`,
      headers: () => api(owner.accessToken), body: `{"name":"twice"}`, status: 400, code: "PGRST100",
    }],
    ["an on_conflict target that is no unique key", {
      base: "api", method: "POST", path: "/rest/v1/projects?on_conflict=name",
      headers: () => [...api(owner.accessToken), ["prefer", "resolution=merge-duplicates"]],
      body: `{"id":"${randomUUID()}","name":"Intatto"}`, status: 400, code: "PGRST100",
    }],
    ["an upsert naming one row twice", {
      base: "api", method: "POST", path: "/rest/v1/projects",
      headers: () => [...api(owner.accessToken), ["prefer", "resolution=merge-duplicates"]],
      body: (() => {
        const id = randomUUID();
        return `[{"id":"${id}","name":"a"},{"id":"${id}","name":"b"}]`;
      })(),
      status: 400, code: "21000",
    }],
    ["user metadata PostgreSQL cannot store", {
      base: "api", method: "PUT", path: "/auth/v1/user", headers: () => api(owner.accessToken),
      body: '{"data":{"k":"\\u0000"}}', status: 400, code: "validation_failed",
    }],
  ];

  it.each(cases)("%s", async (_name, hostile) => {
    const before = await ownerView();
    const answer = await onSocket(hostile.base === "api" ? server.apiUrl : server.fileUrl, {
      method: hostile.method,
      path: hostile.path,
      headers: hostile.headers(),
      body: hostile.body,
    });
    expect(answer.status).toBe(hostile.status);
    if (hostile.code) expect(answer.json.code).toBe(hostile.code);
    else expect(typeof answer.json.error).toBe("string");
    await stillAnswers();
    expect(await ownerView()).toEqual(before);
  });

  it("left no account behind for the refused sign-up", async () => {
    const { error } = await client().auth.signInWithPassword({ email: signUpEmail, password: PASSWORD });
    expect(error?.code).toBe("invalid_credentials");
  });

  // Bytes that are not UTF-8 get the answer the same request with valid bytes gets, with the
  // bytes replaced in the echo.
  const bytes = (...parts: (string | number[])[]) =>
    Buffer.concat(parts.map((p) => (typeof p === "string" ? Buffer.from(p, "latin1") : Buffer.from(p))));
  const echoes: [string, Buffer, Buffer, Header[], Header[], number][] = [
    ["a select list", bytes("/rest/v1/projects?select=%FF"), bytes("/rest/v1/projects?select=%3B"), [], [], 400],
    ["a filter name", bytes("/rest/v1/projects?%C0%AE=eq.1"), bytes("/rest/v1/projects?%3B%3B=eq.1"), [], [], 400],
    ["a table name", bytes("/rest/v1/%FFprojects"), bytes("/rest/v1/zzprojects"), [], [], 404],
    ["an auth path", bytes("/auth/v1/%FF"), bytes("/auth/v1/zz"), [], [], 404],
    ["a raw byte in a path", bytes("/rest/v1/", [0xff, 0xfe], "x"), bytes("/rest/v1/zzx"), [], [], 404],
    ["a schema header", bytes("/rest/v1/projects"), bytes("/rest/v1/projects"), [["accept-profile", Buffer.from([0xff, 0xfe])]],
      [["accept-profile", "zz"]], 406],
  ];
  it.each(echoes)("answers %s that is not UTF-8 as its valid twin", async (_name, path, twin, headers, twinHeaders, status) => {
    const before = await ownerView();
    const base = [...api(owner.accessToken)];
    const answer = await onSocket(server.apiUrl, { method: "GET", path, headers: [...base, ...headers] });
    const valid = await onSocket(server.apiUrl, { method: "GET", path: twin, headers: [...base, ...twinHeaders] });
    expect(valid.status).toBe(status);
    expect(answer.status).toBe(status);
    expect(answer.json.code).toBe(valid.json.code);
    expect(answer.body.toString("utf8")).toContain("\uFFFD");
    await stillAnswers();
    expect(await ownerView()).toEqual(before);
  });
});

describe("hostile requests through supabase-js", () => {
  const deep = (levels: number): unknown => {
    let value: unknown = {};
    for (let i = 1; i < levels; i++) value = { k: value };
    return value;
  };
  const DEEPER = 1_000;
  const cases: [string, () => PromiseLike<{ error: any; status?: number }>, number, string][] = [
    ["sign-up metadata", () => client().auth.signUp({ email: uniqueEmail("hostile-js"), password: PASSWORD, options: { data: { k: deep(DEEPER) } } }),
      400, "validation_failed"],
    ["user metadata", () => owner.client.auth.updateUser({ data: { k: deep(DEEPER) } }), 400, "validation_failed"],
    ["anonymous procedure arguments", () => client().rpc("get_current_terms", { p: deep(DEEPER) }), 400, "PGRST102"],
    ["an inserted bundle", () => owner.client.from("projects").insert({ id: randomUUID(), name: "deep", project_bundle: deep(DEEPER) }),
      400, "PGRST102"],
    ["a cs filter", () => owner.client.from("projects").select("id").contains("project_bundle", deep(DEEPER) as Record<string, unknown>), 400, "PGRST100"],
    ["a select list of 1,665 columns", () => owner.client.from("projects").select(column(1665)), 400, "PGRST100"],
    ["an on_conflict target that is no unique key", () => owner.client.from("projects").upsert({ id: randomUUID(), name: "Intatto" }, { onConflict: "name" }),
      400, "PGRST100"],
    ["an upsert naming one row twice", () => {
      const id = randomUUID();
      return owner.client.from("projects").upsert([{ id, name: "a" }, { id, name: "b" }]);
    }, 400, "21000"],
  ];
  it.each(cases)("%s", async (_name, call, status, code) => {
    const before = await ownerView();
    const answer = await withinASecond(Promise.resolve(call()));
    // Auth errors carry their status; table and procedure answers carry it beside the error.
    expect(answer.error?.status ?? answer.status).toBe(status);
    expect(answer.error?.code).toBe(code);
    await stillAnswers();
    expect(await ownerView()).toEqual(before);
  });
});

describe("the nesting bound, on both sides", () => {
  let prober: User;
  beforeAll(async () => {
    prober = await newUser("hostile-bound");
  });

  const sides = [["the deepest accepted", MAX_JSON_DEPTH], ["the shallowest refused", MAX_JSON_DEPTH + 1]] as const;

  it.each(sides)("auth: %s user update", async (_side, depth) => {
    // {"data":{"probe":…}}: the body and `data` are two of the levels.
    const answer = await raw(`${server.apiUrl}/auth/v1/user`, {
      method: "PUT",
      headers: { apikey: server.settings.publishableKey, authorization: `Bearer ${prober.accessToken}`, "content-type": "application/json" },
      body: `{"data":{"probe":${nestedObject(depth - 2)}}}`,
    });
    expect(answer.status).toBe(depth <= MAX_JSON_DEPTH ? 200 : 400);
    if (depth <= MAX_JSON_DEPTH) expect(JSON.stringify(answer.json.user_metadata.probe)).toBe(nestedObject(depth - 2));
    else expect(answer.json.code).toBe("validation_failed");
  });

  it.each(sides)("REST: %s inserted row", async (_side, depth) => {
    const id = randomUUID();
    const answer = await rest("/projects", {
      method: "POST",
      token: prober.accessToken,
      body: `{"id":"${id}","name":"bound","project_bundle":${nestedObject(depth - 1)}}`,
    });
    expect(answer.status).toBe(depth <= MAX_JSON_DEPTH ? 201 : 400);
    const { data } = await prober.client.from("projects").select("project_bundle").eq("id", id);
    expect(data).toEqual(depth <= MAX_JSON_DEPTH ? [{ project_bundle: JSON.parse(nestedObject(depth - 1)) }] : []);
  });

  it.each(sides)("REST: %s filter value", async (_side, depth) => {
    const answer = await rest(`/projects?select=id&project_bundle=cs.${encodeURIComponent(nestedObject(depth))}`, {
      token: prober.accessToken,
    });
    expect(answer.status).toBe(depth <= MAX_JSON_DEPTH ? 200 : 400);
  });

  it.each(sides)("REST: %s procedure arguments", async (_side, depth) => {
    // Past the bound the call is refused for its JSON; within it, for an argument the procedure lacks.
    const answer = await rest("/rpc/get_current_terms", { method: "POST", body: `{"p":${nestedObject(depth - 1)}}` });
    expect(answer.status).toBe(depth <= MAX_JSON_DEPTH ? 404 : 400);
    expect(answer.json.code).toBe(depth <= MAX_JSON_DEPTH ? "PGRST202" : "PGRST102");
  });

  it.each(sides)("files: %s call", async (_side, depth) => {
    const project = await createProject(prober);
    const answer = await raw(`${server.fileUrl}/upload`, {
      method: "POST",
      headers: { authorization: `Bearer ${prober.accessToken}`, "content-type": "application/json" },
      body: `{"projectId":"${project.id}","fileKind":"drawing_source","mimeType":"image/vnd.dwg","sizeBytes":1,"x":${nestedObject(depth - 1)}}`,
    });
    expect(answer.status).toBe(depth <= MAX_JSON_DEPTH ? 200 : 400);
  });
});
