// Realtime through the unmodified supabase-js (over ws), vsn 2 and vsn 1 alike: saves published
// to each subscriber whose own policy shows the row, topics open by read access whatever the
// `private` flag, tokens switched, expired or revoked, and a listener that comes back.
import type { SupabaseClient } from "@supabase/supabase-js";
import { randomUUID } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { signToken, startServer, userClaims, server, type OwnServer } from "./harness";
import {
  adminSql,
  kind3,
  rawSocket,
  socketUrl,
  upgradeStatus,
  type RawSocket,
  eventsChannel,
  pause,
  roleFixture,
  ROLES_WITH_ACCESS,
  save,
  signedIn,
  statusLog,
  subscribed,
  until,
  type ChangeRecord,
  type Fixture,
  type Role,
} from "./realtimeHarness";

let fx: Fixture;
const clients: SupabaseClient[] = [];

async function clientOf(role: Role, vsn: "1.0.0" | "2.0.0" = "2.0.0"): Promise<SupabaseClient> {
  const c = await signedIn(fx.users[role].email, { vsn });
  clients.push(c);
  return c;
}

beforeAll(async () => {
  fx = await roleFixture("rt");
});

afterAll(async () => {
  await Promise.all(clients.map((c) => c.removeAllChannels()));
});

describe("database changes", () => {
  it("an editor's save reaches every member once, typed; a stale save publishes nothing", async () => {
    const listeners: { role: Role; records: ChangeRecord[] }[] = [];
    for (const [i, role] of ROLES_WITH_ACCESS.filter((r) => r !== "editor").entries()) {
      // Every other subscriber speaks vsn 1.
      const c = await clientOf(role, i % 2 === 0 ? "2.0.0" : "1.0.0");
      const { channel, records } = eventsChannel(c, fx.projectId);
      expect(await subscribed(channel)).toEqual({ status: "SUBSCRIBED", message: null });
      listeners.push({ role, records });
    }
    const editorClientId = randomUUID();
    expect((await save(fx.users.editor, fx.projectId, 1, editorClientId)).status).toBe("ok");
    await until(() => listeners.every((l) => l.records.length === 1), 10_000, "every member's event");
    for (const { records } of listeners) {
      expect(records[0]).toMatchObject({ project_id: fx.projectId, project_revision: 2, client_id: editorClientId, event_type: "project_saved" });
      expect(records[0]!.patch_operations).toEqual([{ op: "upsert", entityType: "device", entityId: "dev-1", value: { id: "dev-1", label: "rev 2" } }]);
    }

    expect((await save(fx.users.editor, fx.projectId, 1)).status).toBe("conflict");
    expect((await save(fx.users.editor, fx.projectId, 2)).status).toBe("ok");
    await until(() => listeners.every((l) => l.records.length === 2), 10_000, "the next save's event");
    expect(listeners.map((l) => l.records.map((r) => r.project_revision))).toEqual(listeners.map(() => [2, 3]));
  });
});

describe("topics", () => {
  it("refuses a stranger on both topics, private or public, with the reason", async () => {
    const c = await clientOf("stranger");
    for (const kind of ["events", "presence"]) {
      for (const isPrivate of [true, false]) {
        const channel = c.channel(`project-${kind}:${fx.projectId}`, { config: { private: isPrivate } });
        const first = await subscribed(channel);
        expect(first).toEqual({ status: "CHANNEL_ERROR", message: "Unauthorized: you do not have access to this channel" });
        await c.removeChannel(channel);
      }
    }
  });

  it("shows a stranger none of another project's saves, on its own topic filtered on that project or unfiltered", async () => {
    const filtered = eventsChannel(await clientOf("stranger"), fx.strangerProjectId, `project_id=eq.${fx.projectId}`);
    const unfiltered = eventsChannel(await clientOf("stranger"), fx.strangerProjectId, null);
    expect((await subscribed(filtered.channel)).status).toBe("SUBSCRIBED");
    expect((await subscribed(unfiltered.channel)).status).toBe("SUBSCRIBED");
    const start = (await fx.users.owner.client.from("projects").select("cloud_revision").eq("id", fx.projectId).single()).data!.cloud_revision as number;
    for (let i = 0; i < 20; i++) expect((await save(fx.users.owner, fx.projectId, start + i)).status).toBe("ok");
    for (let i = 0; i < 3; i++) expect((await save(fx.users.stranger, fx.strangerProjectId, 1 + i)).status).toBe("ok");
    // Events reach a socket in commit order: once the stranger's own three are in, the other
    // project's twenty would have come before them.
    await until(() => unfiltered.records.length === 3, 10_000, "the stranger's own saves");
    expect(unfiltered.records.map((r) => [r.project_id, r.project_revision])).toEqual([
      [fx.strangerProjectId, 2],
      [fx.strangerProjectId, 3],
      [fx.strangerProjectId, 4],
    ]);
    expect(filtered.records).toEqual([]);
  });

  it("stops a member removed from the organisation, and a client that signed out", async () => {
    const member = await clientOf("org-member");
    const org = eventsChannel(member, fx.projectId);
    const { id: ownProject } = await (await import("./harness")).createProject(fx.users["org-member"]);
    const own = eventsChannel(member, ownProject);
    expect((await subscribed(org.channel)).status).toBe("SUBSCRIBED");
    expect((await subscribed(own.channel)).status).toBe("SUBSCRIBED");
    const revision = async () => (await fx.users.owner.client.from("projects").select("cloud_revision").eq("id", fx.projectId).single()).data!.cloud_revision as number;
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    await until(() => org.records.length === 1, 10_000, "the member's event");

    const removed = await fx.users.owner.client.from("organization_members").delete().eq("organization_id", fx.organizationId).eq("user_id", fx.users["org-member"].id);
    expect(removed.error).toBeNull();
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    expect((await save(fx.users["org-member"], ownProject, 1)).status).toBe("ok");
    await until(() => own.records.length === 1, 10_000, "the member's own save");
    expect(org.records).toHaveLength(1);
    const added = await fx.users.owner.client.from("organization_members").insert({ organization_id: fx.organizationId, user_id: fx.users["org-member"].id, role: "member" });
    expect(added.error).toBeNull();

    const viewer = await clientOf("viewer");
    const watched = eventsChannel(viewer, fx.projectId);
    const log = statusLog(watched.channel);
    await log.next("SUBSCRIBED");
    expect((await viewer.auth.signOut()).error).toBeNull();
    // The anon key replaces the token: the channel ends, and its rejoins are refused.
    expect((await log.next("CHANNEL_ERROR")).message).toBeTruthy();
    const owner = eventsChannel(await clientOf("owner"), fx.projectId);
    expect((await subscribed(owner.channel)).status).toBe("SUBSCRIBED");
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    await until(() => owner.records.length === 1, 10_000, "the owner's event");
    await pause(500);
    expect(watched.records).toEqual([]);
  });
});

describe("presence and broadcast", () => {
  const presenceTopic = () => `realtime:project-presence:${fx.projectId}`;
  const token = (role: Role) => fx.users[role].accessToken;
  const join = (s: RawSocket, jr: string, topic: string, role: Role, config: Record<string, unknown>) =>
    s.send([jr, jr, topic, "phx_join", { config: { broadcast: { self: false, ack: false }, presence: { key: "", enabled: false }, postgres_changes: [], private: true, ...config }, access_token: token(role) }]);
  const replyTo = (s: RawSocket, ref: string) => s.next((f) => Array.isArray(f) && f[1] === ref && f[3] === "phx_reply");
  const diffs = (s: RawSocket) => s.frames.filter((f: any) => f[3] === "presence_diff").map((f: any) => f[4]);

  it("keeps presence: the state before any diff, re-track, untrack, leave, close, the same key elsewhere", async () => {
    const a = await rawSocket(socketUrl());
    const b = await rawSocket(socketUrl());
    const c = await rawSocket(socketUrl(server, { vsn: "1.0.0" }));
    join(a, "1", presenceTopic(), "owner", { presence: { key: "ka", enabled: true } });
    expect((await replyTo(a, "1"))[4].status).toBe("ok");
    await a.next((f) => f[3] === "presence_state");
    // The state came right after the reply, even empty.
    expect(a.frames.map((f: any) => f[3])).toEqual(["phx_reply", "presence_state"]);
    expect((a.frames[1] as any)[4]).toEqual({});

    a.send(["1", "2", presenceTopic(), "presence", { type: "presence", event: "track", payload: { n: 1 } }]);
    expect((await replyTo(a, "2"))[4].status).toBe("ok");
    const firstJoin = await a.next((f) => f[3] === "presence_diff");
    const ref1 = firstJoin[4].joins.ka.metas[0].phx_ref;
    expect(firstJoin[4]).toEqual({ joins: { ka: { metas: [{ n: 1, phx_ref: ref1 }] } }, leaves: {} });

    join(b, "1", presenceTopic(), "editor", { presence: { key: "kb", enabled: true } });
    await replyTo(b, "1");
    const state = await b.next((f) => f[3] === "presence_state");
    expect(state[4]).toEqual({ ka: { metas: [{ n: 1, phx_ref: ref1 }] } });

    a.send(["1", "3", presenceTopic(), "presence", { type: "presence", event: "track", payload: { n: 2 } }]);
    const retrack = await b.next((f) => f[3] === "presence_diff");
    const ref2 = retrack[4].joins.ka.metas[0].phx_ref;
    expect(ref2).not.toBe(ref1);
    expect(retrack[4]).toEqual({ joins: { ka: { metas: [{ n: 2, phx_ref: ref2 }] } }, leaves: { ka: { metas: [{ n: 1, phx_ref: ref1 }] } } });

    // Another connection with the same key (vsn 1): its meta joins beside A's and leaves alone.
    c.send({ join_ref: "1", ref: "1", topic: presenceTopic(), event: "phx_join", payload: { config: { presence: { key: "ka", enabled: true } }, access_token: token("owner") } });
    const cState = await c.next((f) => f.event === "presence_state");
    expect(cState.join_ref).toBe("1");
    expect(cState.payload).toEqual({ ka: { metas: [{ n: 2, phx_ref: ref2 }] } });
    c.send({ join_ref: "1", ref: "2", topic: presenceTopic(), event: "presence", payload: { type: "presence", event: "track", payload: { n: 3 } } });
    const cJoin = await b.next((f) => f[3] === "presence_diff" && f[4].joins.ka?.metas[0].n === 3);
    const ref3 = cJoin[4].joins.ka.metas[0].phx_ref;
    c.send({ join_ref: "1", ref: "3", topic: presenceTopic(), event: "phx_leave", payload: {} });
    const cLeave = await b.next((f) => f[3] === "presence_diff" && f[4].leaves.ka?.metas[0].phx_ref === ref3);
    expect(cLeave[4].leaves).toEqual({ ka: { metas: [{ n: 3, phx_ref: ref3 }] } });
    expect(diffs(a).some((d: any) => d.leaves.ka?.metas[0].phx_ref === ref2)).toBe(false);

    a.send(["1", "4", presenceTopic(), "presence", { type: "presence", event: "untrack" }]);
    await b.next((f) => f[3] === "presence_diff" && f[4].leaves.ka?.metas[0].phx_ref === ref2);

    b.send(["1", "2", presenceTopic(), "presence", { type: "presence", event: "track", payload: { who: "b" } }]);
    const bJoin = await a.next((f) => f[3] === "presence_diff" && f[4].joins.kb !== undefined);
    b.ws.close();
    const bLeave = await a.next((f) => f[3] === "presence_diff" && f[4].leaves.kb !== undefined);
    expect(bLeave[4].leaves.kb.metas[0].phx_ref).toBe(bJoin[4].joins.kb.metas[0].phx_ref);

    // Without a key of its own, the server makes one.
    const d = await rawSocket(socketUrl());
    join(d, "1", presenceTopic(), "viewer", { presence: { key: "", enabled: true } });
    await replyTo(d, "1");
    d.send(["1", "2", presenceTopic(), "presence", { type: "presence", event: "track", payload: { who: "d" } }]);
    const dJoin = await a.next((f) => f[3] === "presence_diff" && Object.values(f[4].joins).some((v: any) => v.metas[0].who === "d"));
    expect(Object.keys(dJoin[4].joins)[0]).toMatch(/\S/);
    for (const s of [a, c, d]) s.ws.close();
  });

  it("broadcasts to the topic: self, ack, kind 3 reaching vsn 1, the REST fallback, a stranger refused", async () => {
    const sender = await rawSocket(socketUrl());
    const v1 = await rawSocket(socketUrl(server, { vsn: "1.0.0" }));
    const selfish = await rawSocket(socketUrl());
    join(sender, "1", presenceTopic(), "owner", {});
    join(selfish, "1", presenceTopic(), "editor", { broadcast: { self: true, ack: true } });
    v1.send({ join_ref: "7", ref: "7", topic: presenceTopic(), event: "phx_join", payload: { config: {}, access_token: token("viewer") } });
    await replyTo(sender, "1");
    await replyTo(selfish, "1");
    await v1.next((f) => f.event === "phx_reply");

    sender.send(kind3("1", "2", presenceTopic(), "cursor", { x: 1 }));
    expect((await replyTo(sender, "2"))[4]).toEqual({ status: "ok", response: {} });
    expect((await v1.next((f) => f.event === "broadcast")).payload).toEqual({ type: "broadcast", event: "cursor", payload: { x: 1 } });
    expect((await selfish.next((f) => f[3] === "broadcast"))[4]).toEqual({ type: "broadcast", event: "cursor", payload: { x: 1 } });

    selfish.send(kind3("1", "3", presenceTopic(), "ping", { n: 2 }));
    expect((await replyTo(selfish, "3"))[4].status).toBe("ok");
    await selfish.next((f) => f[3] === "broadcast" && f[4].event === "ping");
    await sender.next((f) => f[3] === "broadcast" && f[4].event === "ping");
    expect(sender.frames.filter((f: any) => f[3] === "broadcast" && f[4].event === "cursor")).toEqual([]);

    const post = (role: Role, topic: string) =>
      fetch(`${server.apiUrl}/realtime/v1/api/broadcast?apikey=${server.settings.publishableKey}&vsn=2.0.0`, {
        method: "POST",
        headers: { apikey: server.settings.publishableKey, authorization: `Bearer ${token(role)}`, "content-type": "application/json" },
        body: JSON.stringify({ messages: [{ topic, event: "rest", payload: { from: role }, private: true }] }),
      });
    expect((await post("technician", `project-presence:${fx.projectId}`)).status).toBe(202);
    expect((await sender.next((f) => f[3] === "broadcast" && f[4].event === "rest"))[4].payload).toEqual({ from: "technician" });
    expect((await post("stranger", `project-presence:${fx.projectId}`)).status).toBe(403);
    expect((await post("owner", "project-chat:x")).status).toBe(403);

    // supabase-js falls back to REST for a channel that has not joined.
    const viewer = await clientOf("viewer");
    await viewer.realtime.setAuth(token("viewer"));
    expect(await viewer.channel(`project-presence:${fx.projectId}`).send({ type: "broadcast", event: "late", payload: { n: 3 } })).toBe("ok");
    await sender.next((f) => f[3] === "broadcast" && f[4].event === "late");

    // A stranger cannot join, so its pushes on the topic are nobody's.
    const stranger = await rawSocket(socketUrl());
    join(stranger, "1", presenceTopic(), "stranger", {});
    expect((await replyTo(stranger, "1"))[4]).toEqual({ status: "error", response: { reason: "Unauthorized: you do not have access to this channel" } });
    stranger.send(kind3("1", "2", presenceTopic(), "spoof", {}));
    expect((await replyTo(stranger, "2"))[4]).toEqual({ status: "error", response: { reason: "unmatched topic" } });
    await pause(300);
    expect(sender.frames.filter((f: any) => f[3] === "broadcast" && f[4].event === "spoof")).toEqual([]);
    for (const s of [sender, v1, selfish, stranger]) s.ws.close();
  });
});

describe("connections and tokens", () => {
  const eventsTopic = () => `realtime:project-events:${fx.projectId}`;
  const binding = () => ({ event: "INSERT", schema: "public", table: "project_change_events", filter: `project_id=eq.${fx.projectId}` });
  const revision = async () => (await fx.users.owner.client.from("projects").select("cloud_revision").eq("id", fx.projectId).single()).data!.cloud_revision as number;
  let quick: OwnServer;

  beforeAll(async () => {
    quick = await startServer({ realtimeSilenceSeconds: 1 });
  });
  afterAll(async () => {
    await quick?.stop();
  });

  it("closes a silent socket after the limit and tells the others it left", async () => {
    const watcher = await rawSocket(socketUrl(quick));
    const silent = await rawSocket(socketUrl(quick));
    const topic = `realtime:project-presence:${fx.projectId}`;
    for (const [s, role, key] of [[watcher, "owner", "w"], [silent, "editor", "s"]] as const) {
      s.send(["1", "1", topic, "phx_join", { config: { presence: { key, enabled: true } }, access_token: fx.users[role].accessToken }]);
      await s.next((f) => f[3] === "presence_state");
    }
    silent.send(["1", "2", topic, "presence", { type: "presence", event: "track", payload: {} }]);
    await watcher.next((f) => f[3] === "presence_diff" && f[4].joins.s);
    // The watcher beats; the silent one sends nothing more.
    const beat = setInterval(() => watcher.send([null, String(Date.now()), "phoenix", "heartbeat", {}]), 300);
    try {
      expect((await silent.closed).code).toBe(1006);
      await watcher.next((f) => f[3] === "presence_diff" && f[4].leaves.s);
      expect(watcher.ws.readyState).toBe(watcher.ws.OPEN);
    } finally {
      clearInterval(beat);
      watcher.ws.close();
    }
  });

  it("carries the current join_ref after a rejoin, and ends a channel whose token expires", async () => {
    const s = await rawSocket(socketUrl());
    const join = (jr: string, accessToken: string) =>
      s.send([jr, jr, eventsTopic(), "phx_join", { config: { postgres_changes: [binding()] }, access_token: accessToken }]);
    join("1", fx.users.owner.accessToken);
    await s.next((f) => f[1] === "1" && f[3] === "phx_reply");
    join("5", fx.users.owner.accessToken);
    const reply = await s.next((f) => f[1] === "5" && f[3] === "phx_reply");
    const id = reply[4].response.postgres_changes[0].id;
    expect(typeof id).toBe("number");
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    const change = await s.next((f) => f[3] === "postgres_changes");
    expect(change[0]).toBe("5");
    expect(change[4].ids).toEqual([id]);
    expect(change[4].data).toMatchObject({ schema: "public", table: "project_change_events", type: "INSERT", columns: [], errors: null });
    expect(typeof change[4].data.record.project_revision).toBe("number");

    // A token that runs out without a refresh ends the channel.
    const short = signToken(userClaims(fx.users.owner.id, 2), server.settings.jwtSecret);
    join("9", short);
    await s.next((f) => f[1] === "9" && f[3] === "phx_reply" && f[4].status === "ok");
    const ended = await s.next((f) => f[3] === "phx_error", 6_000);
    expect(ended[0]).toBe("9");
    s.ws.close();
  });

  it("keeps deliveries across a refreshed token; a foreign one ends the channel and the rejoin succeeds", async () => {
    const c = await clientOf("editor");
    const { channel, records } = eventsChannel(c, fx.projectId);
    const log = statusLog(channel);
    await log.next("SUBSCRIBED");
    const refreshed = await c.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    await pause(300);
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    await until(() => records.length === 1, 10_000, "the event after the refresh");

    await c.realtime.setAuth(fx.users.stranger.accessToken);
    expect((await log.next("CHANNEL_ERROR")).status).toBe("CHANNEL_ERROR");
    await c.realtime.setAuth(refreshed.data.session!.access_token);
    await log.next("SUBSCRIBED", 20_000);
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    await until(() => records.length === 2, 10_000, "the event after the rejoin");
  });

  it("errors the channels when the listener's connection ends, and delivers again once it is back", async () => {
    const c = await clientOf("viewer");
    const { channel, records } = eventsChannel(c, fx.projectId);
    const log = statusLog(channel);
    await log.next("SUBSCRIBED");
    const ended = await adminSql("select count(pg_terminate_backend(pid)) from pg_stat_activity where application_name = 'zunta-backend-realtime'");
    expect(Number(ended)).toBeGreaterThan(0);
    await log.next("CHANNEL_ERROR");
    await log.next("SUBSCRIBED", 20_000);
    expect((await save(fx.users.owner, fx.projectId, await revision())).status).toBe("ok");
    await until(() => records.length === 1, 10_000, "the event after the listener came back");
  });
});

describe("what a socket may send", () => {
  const eventsTopic = () => `realtime:project-events:${fx.projectId}`;
  const ownerJoin = (s: RawSocket, jr: string, topic: string, changes: unknown[]) =>
    s.send([jr, jr, topic, "phx_join", { config: { postgres_changes: changes }, access_token: fx.users.owner.accessToken }]);
  const refusal = async (s: RawSocket, jr: string) => (await s.next((f) => f[1] === jr && f[3] === "phx_reply"))[4];
  const binding = (extra: Record<string, unknown>) => ({ event: "INSERT", schema: "public", table: "project_change_events", ...extra });

  it("refuses the upgrade without the key or with an unknown vsn; any Origin is served", async () => {
    const wrongKey = new URL(socketUrl());
    wrongKey.searchParams.set("apikey", "sb_publishable_not_this_one");
    expect(await upgradeStatus(wrongKey.toString())).toBe(401);
    expect(await upgradeStatus(socketUrl(server, { vsn: "3.0.0" }))).toBe(400);
    expect(await upgradeStatus(socketUrl(), { Origin: "https://elsewhere.example" })).toBe(0);
  });

  it.each([
    ["another table", [binding({ table: "projects" })], /only public\.project_change_events/],
    ["an ilike filter", [binding({ filter: "project_id=ilike.10000000-0000-4000-8000-000000000001" })], /only column=eq\.value/],
    ["several filters", [binding({ filter: "project_id=eq.a,client_id=eq.b" })], /several filters/],
    ["an UPDATE binding", [binding({ event: "UPDATE" })], /only INSERT/],
    ["a column selection", [binding({ select: ["id"] })], /column selection/],
    ["too many bindings", Array.from({ length: 17 }, () => binding({})), /at most 16/],
  ])("refuses a join with %s", async (_label, changes, reason) => {
    const s = await rawSocket(socketUrl());
    ownerJoin(s, "1", eventsTopic(), changes);
    const reply = await refusal(s, "1");
    expect(reply.status).toBe("error");
    expect(reply.response.reason).toMatch(reason);
    s.ws.close();
  });

  it("refuses the channel one past the bound", async () => {
    const projects = await Promise.all(Array.from({ length: 50 }, () => import("./harness").then((h) => h.createProject(fx.users.owner))));
    const s = await rawSocket(socketUrl());
    let jr = 0;
    for (const [n, { id }] of projects.entries()) {
      // Within the bound of messages per second.
      if (n % 40 === 39) await pause(1_000);
      for (const kind of ["events", "presence"]) {
        jr += 1;
        ownerJoin(s, String(jr), `realtime:project-${kind}:${id}`, []);
        expect((await refusal(s, String(jr))).status).toBe("ok");
      }
    }
    ownerJoin(s, "101", eventsTopic(), []);
    expect((await refusal(s, "101")).response.reason).toMatch(/at most 100 channels/);
    s.ws.close();
  });

  it.each([
    ["an oversized frame", (s: RawSocket) => s.send(JSON.stringify([null, "1", "phoenix", "heartbeat", { pad: "x".repeat(1024 * 1024) }])), 1009],
    ["a flood", (s: RawSocket) => Array.from({ length: 150 }, (_, i) => s.send([null, String(i), "phoenix", "heartbeat", {}])), 1008],
    ["an unknown binary kind", (s: RawSocket) => s.ws.send(kind3("1", "2", "realtime:x", "e", {}, 4)), 1003],
    ["a frame that is no JSON", (s: RawSocket) => s.ws.send("[null, "), 1007],
    ["JSON nested too deep", (s: RawSocket) => s.ws.send("[".repeat(200) + "]".repeat(200)), 1007],
  ])("closes the socket that sends %s, and only that one", async (_label, send, code) => {
    const bystander = await rawSocket(socketUrl());
    const s = await rawSocket(socketUrl());
    send(s);
    expect((await s.closed).code).toBe(code);
    bystander.send([null, "1", "phoenix", "heartbeat", {}]);
    expect((await bystander.next((f) => f[1] === "1"))[4]).toEqual({ status: "ok", response: {} });
    bystander.ws.close();
  });

  it("closes a reader that stopped reading while the others still receive", async () => {
    // The bound stays above one event (256 KiB here), as the default stays above the largest.
    const own = await startServer({ realtimeQueueBytes: 2 * 1024 * 1024 });
    try {
      const healthy = await rawSocket(socketUrl(own));
      const stalled = await rawSocket(socketUrl(own));
      const presence = `realtime:project-presence:${fx.projectId}`;
      for (const [s, key] of [[healthy, "h"], [stalled, "s"]] as const) {
        // A server just started may not follow changes yet: the join is refused until it does.
        for (let attempt = 1; ; attempt++) {
          ownerJoin(s, `1${attempt}`, eventsTopic(), [binding({ filter: `project_id=eq.${fx.projectId}` })]);
          if ((await s.next((f) => f[1] === `1${attempt}` && f[3] === "phx_reply"))[4].status === "ok") break;
          await pause(100);
        }
        s.send(["2", "2", presence, "phx_join", { config: { presence: { key, enabled: true } }, access_token: fx.users.owner.accessToken }]);
        await s.next((f) => f[1] === "2" && f[3] === "phx_reply");
      }
      stalled.send(["2", "3", presence, "presence", { type: "presence", event: "track", payload: {} }]);
      await healthy.next((f) => f[3] === "presence_diff" && f[4].joins.s);
      (stalled.ws as unknown as { _socket: { pause(): void } })._socket.pause();
      const big = "y".repeat(256 * 1024);
      let saves = 0;
      let current = (await fx.users.owner.client.from("projects").select("cloud_revision").eq("id", fx.projectId).single()).data!.cloud_revision as number;
      const left = () => healthy.frames.some((f: any) => f[3] === "presence_diff" && f[4].leaves.s);
      while (!left() && saves < 60) {
        const { data, error } = await fx.users.owner.client.rpc("save_project_revision", {
          p_project_id: fx.projectId,
          p_expected_revision: current,
          p_project_bundle: { devices: [] },
          p_patch_schema_version: 1,
          p_patch_operations: [{ op: "upsert", entityType: "device", entityId: "dev-big", value: { id: "dev-big", note: big } }],
        });
        expect(error).toBeNull();
        current = (data as { new_revision: number }[])[0]!.new_revision;
        saves += 1;
        await pause(20);
      }
      await until(left, 10_000, "the stalled reader's leave").catch((e: Error) => {
        throw new Error(`${e.message}: ${saves} saves; healthy ${healthy.ws.readyState} ${JSON.stringify(healthy.frames.map((f: any) => f[3]))}`);
      });
      const received = () => healthy.frames.filter((f: any) => f[3] === "postgres_changes").length;
      await until(() => received() >= saves, 10_000, `every event at the healthy reader (${saves} saves)`).catch((e: Error) => {
        throw new Error(`${e.message}; received ${received()}`);
      });
      healthy.ws.close();
      stalled.ws.terminate();
    } finally {
      await own.stop();
    }
  });
});
