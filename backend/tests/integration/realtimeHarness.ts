// Realtime as the page uses it: the unmodified supabase-js over the ws package (Node 20 has no
// WebSocket), and raw sockets where the point is the exact frame.
import { createClient, type RealtimeChannel, type SupabaseClient } from "@supabase/supabase-js";
import { randomUUID } from "node:crypto";
import { spawn } from "node:child_process";
import WebSocket from "ws";
import { expect } from "vitest";
import { createProject, newUser, PASSWORD, server, type Server, type User } from "./harness";

export const EVENTS_TABLE = { event: "INSERT", schema: "public", table: "project_change_events" } as const;

export interface RealtimeOptions {
  vsn?: "1.0.0" | "2.0.0";
  target?: Server;
}

/** A client whose realtime runs over `ws`, signed in as `email`. */
export async function signedIn(email: string, options: RealtimeOptions = {}): Promise<SupabaseClient> {
  const target = options.target ?? server;
  const c = createClient(target.apiUrl, target.settings.publishableKey, {
    auth: { autoRefreshToken: false, persistSession: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as unknown as typeof globalThis.WebSocket, ...(options.vsn ? { vsn: options.vsn } : {}) },
  });
  const { error } = await c.auth.signInWithPassword({ email, password: PASSWORD });
  expect(error).toBeNull();
  return c;
}

export type Status = { status: string; message: string | null };

/** Subscribes and answers the first settled status (SUBSCRIBED, CHANNEL_ERROR, TIMED_OUT, CLOSED). */
export function subscribed(channel: RealtimeChannel): Promise<Status> {
  return new Promise((resolve) => {
    channel.subscribe((status, error) => resolve({ status, message: error?.message ?? null }));
  });
}

/** Every status a channel reports, in order, and a wait for the next one of a kind. */
export function statusLog(channel: RealtimeChannel) {
  const seen: Status[] = [];
  const waiting: { status: string; from: number; done: (s: Status) => void }[] = [];
  channel.subscribe((status, error) => {
    const entry: Status = { status: String(status), message: error?.message ?? null };
    seen.push(entry);
    for (const w of [...waiting]) {
      if (w.status === entry.status && seen.length > w.from) {
        waiting.splice(waiting.indexOf(w), 1);
        w.done(entry);
      }
    }
  });
  return {
    seen,
    /** The next report of `status` after the ones seen so far. */
    next(status: string, timeoutMs = 15_000): Promise<Status> {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no ${status} within ${timeoutMs} ms; seen ${JSON.stringify(seen)}`)), timeoutMs);
        waiting.push({ status, from: seen.length, done: (s) => (clearTimeout(timer), resolve(s)) });
      });
    },
  };
}

export interface ChangeRecord {
  project_id: string;
  project_revision: number;
  client_id: string | null;
  event_type: string;
  patch_operations: unknown;
  [key: string]: unknown;
}

/** A channel on a project's events topic that collects every inserted change event it receives. */
export function eventsChannel(c: SupabaseClient, projectId: string, filter: string | null = `project_id=eq.${projectId}`, topic = `project-events:${projectId}`) {
  const records: ChangeRecord[] = [];
  const channel = c
    .channel(topic)
    .on("postgres_changes", { ...EVENTS_TABLE, ...(filter === null ? {} : { filter }) }, (payload) => {
      records.push(payload.new as ChangeRecord);
    });
  return { channel, records };
}

/** Waits until `predicate` holds, polling; fails after `timeoutMs`. */
export async function until(predicate: () => boolean, timeoutMs = 10_000, what = "the condition"): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!predicate()) {
    if (Date.now() > deadline) throw new Error(`${what} did not hold within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

export const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** A save as the sync engine makes it; answers the procedure's row. */
export async function save(user: { client: SupabaseClient }, projectId: string, expected: number, clientId: string = randomUUID()) {
  const { data, error } = await user.client.rpc("save_project_revision", {
    p_project_id: projectId,
    p_expected_revision: expected,
    p_project_bundle: { devices: [{ id: "dev-1", label: `rev ${expected + 1}` }] },
    p_schema_version: 2,
    p_project_name: null,
    p_client_id: clientId,
    p_client_type: "web",
    p_change_source: "autosync",
    p_change_summary: { categories: ["devices"] },
    p_patch_schema_version: 1,
    p_patch_operations: [{ op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1", label: `rev ${expected + 1}` } }],
  });
  expect(error).toBeNull();
  return (data as { status: string; new_revision: number | null; current_revision: number }[])[0]!;
}

export type Role = "owner" | "org-admin" | "org-member" | "editor" | "viewer" | "technician" | "stranger";
export const ROLES_WITH_ACCESS: Role[] = ["owner", "org-admin", "org-member", "editor", "viewer", "technician"];

export interface Fixture {
  users: Record<Role, User>;
  organizationId: string;
  /** The organisation project, shared with the editor, viewer and technician. */
  projectId: string;
  /** A project of the stranger's own. */
  strangerProjectId: string;
}

/** An organisation with every role, its project, and a stranger with a project of their own. */
export async function roleFixture(label: string): Promise<Fixture> {
  const names: Role[] = ["owner", "org-admin", "org-member", "editor", "viewer", "technician", "stranger"];
  const made = await Promise.all(names.map((n) => newUser(`${label}-${n}`)));
  const users = Object.fromEntries(names.map((n, i) => [n, made[i]!])) as Record<Role, User>;
  const org = await users.owner.client.rpc("create_organization", { p_name: `Studio ${label}` });
  expect(org.error).toBeNull();
  const organizationId = (org.data as { id: string }[])[0]!.id;
  const memberRole: Partial<Record<Role, string>> = { "org-admin": "admin", "org-member": "member", editor: "member", viewer: "member", technician: "member" };
  for (const [role, orgRole] of Object.entries(memberRole)) {
    const added = await users.owner.client
      .from("organization_members")
      .insert({ organization_id: organizationId, user_id: users[role as Role].id, role: orgRole });
    expect(added.error).toBeNull();
  }
  const { id: projectId } = await createProject(users.owner, { organization_id: organizationId });
  for (const role of ["editor", "viewer", "technician"] as const) {
    const shared = await users.owner.client.from("project_members").insert({ project_id: projectId, user_id: users[role].id, role });
    expect(shared.error).toBeNull();
  }
  const { id: strangerProjectId } = await createProject(users.stranger);
  return { users, organizationId, projectId, strangerProjectId };
}

// --- Raw sockets ---------------------------------------------------------------------------------

export interface RawSocket {
  ws: WebSocket;
  /** Every text frame received, parsed. */
  frames: unknown[];
  binary: Buffer[];
  closed: Promise<{ code: number; reason: string }>;
  send(frame: unknown): void;
  /** The first received frame (from now on or already seen) that `match` accepts. */
  next(match: (frame: any) => boolean, timeoutMs?: number): Promise<any>;
}

export function socketUrl(target: Server = server, query: Record<string, string> = {}): string {
  const url = new URL(`${target.apiUrl.replace(/^http/, "ws")}/realtime/v1/websocket`);
  url.searchParams.set("apikey", target.settings.publishableKey);
  url.searchParams.set("vsn", "2.0.0");
  for (const [k, v] of Object.entries(query)) url.searchParams.set(k, v);
  return url.toString();
}

/** A socket that speaks the frames itself; `headers` may set an Origin. */
export function rawSocket(url: string, headers: Record<string, string> = {}): Promise<RawSocket> {
  const ws = new WebSocket(url, { headers });
  const frames: unknown[] = [];
  const binary: Buffer[] = [];
  const waiters: { match: (f: any) => boolean; done: (f: any) => void }[] = [];
  ws.on("message", (data: Buffer, isBinary: boolean) => {
    if (isBinary) {
      binary.push(data);
      return;
    }
    const frame = JSON.parse(data.toString("utf8"));
    frames.push(frame);
    for (const w of [...waiters]) {
      if (w.match(frame)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.done(frame);
      }
    }
  });
  const closed = new Promise<{ code: number; reason: string }>((resolve) =>
    ws.on("close", (code: number, reason: Buffer) => resolve({ code, reason: reason.toString() })),
  );
  return new Promise((resolve, reject) => {
    ws.once("error", reject);
    ws.once("unexpected-response", (_req, res) => reject(Object.assign(new Error(`upgrade refused: ${res.statusCode}`), { status: res.statusCode })));
    ws.once("open", () =>
      resolve({
        ws,
        frames,
        binary,
        closed,
        send: (frame) => ws.send(typeof frame === "string" || Buffer.isBuffer(frame) ? frame : JSON.stringify(frame)),
        next(match, timeoutMs = 5_000) {
          const seen = frames.find(match);
          if (seen) return Promise.resolve(seen);
          return new Promise((done, fail) => {
            const timer = setTimeout(() => fail(new Error(`no matching frame within ${timeoutMs} ms; got ${JSON.stringify(frames)}`)), timeoutMs);
            waiters.push({ match, done: (f) => (clearTimeout(timer), done(f)) });
          });
        },
      }),
    );
  });
}

/** The upgrade's answer status when it is refused (0 when it was accepted). */
export function upgradeStatus(url: string, headers: Record<string, string> = {}): Promise<number> {
  return new Promise((resolve) => {
    const ws = new WebSocket(url, { headers });
    ws.once("unexpected-response", (_req, res) => {
      resolve(res.statusCode ?? -1);
      ws.terminate();
    });
    ws.once("open", () => {
      resolve(0);
      ws.close();
    });
    ws.once("error", () => undefined);
  });
}

/** A binary kind 3 broadcast frame as supabase-js writes it. */
export function kind3(joinRef: string, ref: string, topic: string, event: string, payload: unknown, kind = 3): Buffer {
  const body = Buffer.from(JSON.stringify(payload));
  const header = Buffer.from([kind, joinRef.length, ref.length, topic.length, event.length, 0, 1]);
  return Buffer.concat([header, Buffer.from(joinRef + ref + topic + event), body]);
}

/** Runs SQL as the database administrator of the server under test (psql). */
export function adminSql(sql: string, target: Server = server): Promise<string> {
  const db = (target.settings as unknown as { database: Record<string, string | number> }).database;
  return new Promise((resolve, reject) => {
    const child = spawn("psql", ["-X", "-q", "-tA", "-v", "ON_ERROR_STOP=1", "-c", sql], {
      env: {
        ...process.env,
        PGHOST: String(db.host),
        PGPORT: String(db.port),
        PGDATABASE: String(db.name),
        PGUSER: String(db.adminUser),
        PGPASSWORD: String(db.adminPassword),
        PGCONNECT_TIMEOUT: "5",
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    child.stdout.on("data", (d: Buffer) => (out += d.toString()));
    child.stderr.on("data", (d: Buffer) => (err += d.toString()));
    child.on("exit", (code) => (code === 0 ? resolve(out.trim()) : reject(new Error(err))));
  });
}
