// Drives the stand-in the way the page does: through the unmodified supabase-js, plus raw fetches
// where the point is the exact wire answer. The server under test is the one scripts/test started
// (its settings are in the test profile's folder); tests that need other settings start their own.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { spawn, type ChildProcess } from "node:child_process";
import { createHmac, randomUUID } from "node:crypto";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { expect } from "vitest";

const repo = resolve(new URL("../../..", import.meta.url).pathname);
const profileDir = process.env.ZUNTA_BACKEND_PROFILE ?? join(repo, ".local/backend/test");
const binary = process.env.ZUNTA_BACKEND_BIN ?? join(repo, "build/backend/zunta-backend");

export interface ServerSettings {
  jwtSecret: string;
  publishableKey: string;
  fileSigningSecret: string;
  outboxDir: string;
  filesDir: string;
  redirectAllowList: string[];
  [key: string]: unknown;
}

export interface Server {
  apiUrl: string;
  fileUrl: string;
  settings: ServerSettings;
  settingsPath: string;
}

function readJson<T>(path: string): T {
  if (!existsSync(path)) {
    throw new Error(
      `${path} is missing: the backend test profile is not running (scripts/test starts it; ` +
        "by hand: source scripts/lib/common.sh scripts/lib/backend.sh; backend_start test)",
    );
  }
  return JSON.parse(readFileSync(path, "utf8")) as T;
}

function profileServer(): Server {
  const runtime = readJson<{ apiUrl: string; fileUrl: string }>(join(profileDir, "runtime.json"));
  const settingsPath = join(profileDir, "settings.json");
  return { ...runtime, settings: readJson<ServerSettings>(settingsPath), settingsPath };
}

export const server: Server = profileServer();

// Realtime is not under test; Node 20 has no WebSocket and supabase-js insists on a transport.
class NoSocket {
  constructor() {
    throw new Error("realtime is not used by these tests");
  }
}

export function client(target: Server = server): SupabaseClient {
  return createClient(target.apiUrl, target.settings.publishableKey, {
    auth: { autoRefreshToken: false, persistSession: false, detectSessionInUrl: false },
    realtime: { transport: NoSocket as unknown as typeof WebSocket },
  });
}

export function uniqueEmail(label: string): string {
  return `${label}-${randomUUID().slice(0, 8)}@example.com`;
}

export const PASSWORD = "pw-123456";

export interface User {
  id: string;
  email: string;
  client: SupabaseClient;
  accessToken: string;
}

// A signed-up, signed-in account that has accepted the current terms (if any are published).
export async function newUser(label: string, target: Server = server): Promise<User> {
  const c = client(target);
  const email = uniqueEmail(label);
  const { data, error } = await c.auth.signUp({ email, password: PASSWORD });
  expect(error).toBeNull();
  const session = data.session;
  if (!session || !data.user) throw new Error("sign-up answered no session");
  await acceptCurrentTerms(c);
  return { id: data.user.id, email, client: c, accessToken: session.access_token };
}

export async function acceptCurrentTerms(c: SupabaseClient): Promise<void> {
  const { data, error } = await c.rpc("get_current_terms");
  expect(error).toBeNull();
  const current = (data as { version: string; content_sha256: string }[])[0];
  if (!current) return;
  const accepted = await c.rpc("accept_current_terms", {
    p_version: current.version,
    p_content_sha256: current.content_sha256,
  });
  expect(accepted.error).toBeNull();
}

// An HS256 token signed with the given secret (the server's, or another to forge one).
export function signToken(claims: Record<string, unknown>, secret: string): string {
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  const input = `${part({ alg: "HS256", typ: "JWT" })}.${part(claims)}`;
  return `${input}.${createHmac("sha256", secret).update(input).digest("base64url")}`;
}

export function userClaims(userId: string, expiresIn: number): Record<string, unknown> {
  const now = Math.floor(Date.now() / 1000);
  return { sub: userId, role: "authenticated", aud: "authenticated", iat: now, exp: now + expiresIn, session_id: randomUUID() };
}

export interface RawAnswer {
  status: number;
  headers: Headers;
  text: string;
  json: any;
}

export async function raw(url: string, init: RequestInit = {}): Promise<RawAnswer> {
  const res = await fetch(url, init);
  const text = await res.text();
  let json: unknown = undefined;
  try {
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: res.status, headers: res.headers, text, json };
}

export interface SocketAnswer {
  status: number;
  headers: Map<string, string>;
  body: Buffer;
  json: any;
}

// One request written byte for byte on its own connection (bytes that fetch would refuse or
// re-encode); the answer must arrive within `deadlineMs`, or the request fails.
export function onSocket(
  base: string,
  request: { method: string; path: Buffer | string; headers?: [string, Buffer | string][]; body?: Buffer | string },
  deadlineMs = 1_000,
): Promise<SocketAnswer> {
  const url = new URL(base);
  const body = request.body === undefined ? Buffer.alloc(0) : Buffer.from(request.body);
  const lines: Buffer[] = [Buffer.from(`${request.method} `), Buffer.from(request.path), Buffer.from(" HTTP/1.1\r\n")];
  const headers: [string, Buffer | string][] = [
    ["host", url.host],
    ["connection", "close"],
    ["content-length", String(body.length)],
    ...(request.headers ?? []),
  ];
  for (const [name, value] of headers) lines.push(Buffer.from(`${name}: `), Buffer.from(value), Buffer.from("\r\n"));
  lines.push(Buffer.from("\r\n"), body);
  return new Promise((resolveAnswer, reject) => {
    const socket = connect(Number(url.port), url.hostname);
    const chunks: Buffer[] = [];
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no answer within ${deadlineMs} ms`));
    }, deadlineMs);
    socket.on("data", (chunk: Buffer) => chunks.push(chunk));
    socket.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    socket.on("close", () => {
      clearTimeout(timer);
      const all = Buffer.concat(chunks);
      const end = all.indexOf("\r\n\r\n");
      if (end < 0) return reject(new Error("the connection closed without an answer"));
      const [statusLine, ...fields] = all.subarray(0, end).toString("latin1").split("\r\n");
      const answerHeaders = new Map(fields.map((f) => [f.slice(0, f.indexOf(":")).toLowerCase(), f.slice(f.indexOf(":") + 1).trim()]));
      const answerBody = all.subarray(end + 4);
      let json: unknown;
      try {
        json = JSON.parse(answerBody.toString("utf8"));
      } catch {
        json = undefined;
      }
      resolveAnswer({ status: Number(statusLine!.split(" ")[1]), headers: answerHeaders, body: answerBody, json });
    });
    socket.write(Buffer.concat(lines));
  });
}

// The server's bound on the nesting of outside JSON when its settings leave the default.
export const MAX_JSON_DEPTH = (server.settings.maxJsonDepth as number | undefined) ?? 64;

// JSON text of objects nested `levels` deep: {"k":{"k":…{}}}.
export function nestedObject(levels: number): string {
  return '{"k":'.repeat(Math.max(levels - 1, 0)) + "{}" + "}".repeat(Math.max(levels - 1, 0));
}

// REST with the publishable key and, when given, a user's token.
export function rest(path: string, init: RequestInit & { token?: string } = {}, target: Server = server) {
  const headers = new Headers(init.headers);
  headers.set("apikey", target.settings.publishableKey);
  if (init.token) headers.set("authorization", `Bearer ${init.token}`);
  if (init.body && !headers.has("content-type")) headers.set("content-type", "application/json");
  return raw(`${target.apiUrl}/rest/v1${path}`, { ...init, headers });
}

// The newest mail in the outbox addressed to `email`, as its verify link.
export async function mailLink(email: string, kind: "recovery" | "signup", target: Server = server): Promise<string> {
  const dir = target.settings.outboxDir;
  for (let attempt = 0; attempt < 50; attempt++) {
    if (existsSync(dir)) {
      const files = readdirSync(dir)
        .filter((f) => f.endsWith(".eml") && f.includes(`-${kind}-`))
        .sort()
        .reverse();
      for (const file of files) {
        const text = readFileSync(join(dir, file), "utf8");
        if (text.includes(`\r\nTo: ${email}\r\n`)) {
          const link = /(http\S+\/auth\/v1\/verify\?\S+)/.exec(text);
          if (link?.[1]) return link[1];
        }
      }
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no ${kind} mail for ${email} in ${dir}`);
}

export function mailCount(email: string, target: Server = server): number {
  const dir = target.settings.outboxDir;
  if (!existsSync(dir)) return 0;
  return readdirSync(dir).filter((f) => f.endsWith(".eml") && readFileSync(join(dir, f), "utf8").includes(`To: ${email}\r\n`))
    .length;
}

export interface OwnServer extends Server {
  stop(): Promise<void>;
}

// Another server on the same database with some settings changed, on free ports.
export async function startServer(overrides: Record<string, unknown>): Promise<OwnServer> {
  const dir = mkdtempSync(join(tmpdir(), "zunta-backend-test-"));
  const settings = {
    ...server.settings,
    apiPort: 0,
    filePort: 0,
    outboxDir: join(dir, "outbox"),
    filesDir: join(dir, "files"),
    ...overrides,
  } as ServerSettings;
  const settingsPath = join(dir, "settings.json");
  writeFileSync(settingsPath, JSON.stringify(settings), { mode: 0o600 });
  const child: ChildProcess = spawn(binary, ["--settings", settingsPath], { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stderr?.on("data", (chunk: Buffer) => (log += chunk.toString()));
  const ready = await new Promise<string>((resolveReady, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`the server did not start:\n${log}`)), 30_000);
    child.stdout?.on("data", (chunk: Buffer) => {
      out += chunk.toString();
      const line = /^zunta-backend ready .*$/m.exec(out);
      if (line) {
        clearTimeout(timer);
        resolveReady(line[0]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the server exited with ${code}:\n${log}`));
    });
  });
  const apiUrl = / api=(\S+)/.exec(ready)![1]!;
  const fileUrl = / files=(\S+)/.exec(ready)![1]!;
  return {
    apiUrl,
    fileUrl,
    settings,
    settingsPath,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Runs the server binary's operator command (terms publishing).
export function publishTerms(version: string, sha256: string): Promise<void> {
  return new Promise((resolveRun, reject) => {
    const child = spawn(binary, ["--settings", server.settingsPath, "publish-terms", version, sha256], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let err = "";
    child.stderr?.on("data", (chunk: Buffer) => (err += chunk.toString()));
    child.on("exit", (code) => (code === 0 ? resolveRun() : reject(new Error(err))));
  });
}

export async function createProject(owner: User, fields: Record<string, unknown> = {}) {
  const id = randomUUID();
  const { data, error } = await owner.client
    .from("projects")
    .insert({ id, owner_id: owner.id, name: "Progetto", project_bundle: { devices: [] }, schema_version: 2, ...fields })
    .select("id, cloud_revision, updated_at")
    .single();
  expect(error).toBeNull();
  return data as { id: string; cloud_revision: number; updated_at: string };
}

/** An organisation `owner` creates, with `members` added as plain members; answers its id. */
export async function createOrganization(owner: User, name: string, members: readonly User[] = []): Promise<string> {
  const created = await owner.client.rpc("create_organization", { p_name: name });
  expect(created.error).toBeNull();
  const organizationId = (created.data as { id: string }[])[0]!.id;
  for (const member of members) {
    expect((await owner.client.from("organization_members").insert({ organization_id: organizationId, user_id: member.id, role: "member" })).error).toBeNull();
  }
  return organizationId;
}
